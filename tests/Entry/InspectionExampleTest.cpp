// The bundled inspection example through kernel-run: five vectors on the stepped block, loaded from a kernel
// archive, become the point table for the control (compared byte for byte); the table filled in as a control
// would, read by a results plan with a calibration vector and an offset, gives the two results the signed
// deviation formula predicts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Database/TessCollection.h"
#include "Files/MemoryMappedFile.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "tests/Entry/KernelDatabaseTest.h"
#include "tests/support/ToolRun.h"

#ifdef MILLROOK_KERNEL_RUN

namespace {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

// T1 names the section [TS632] that follows, so the two have to be renamed together.
const char* const kProbes =
    "[Parameter]\r\nSicherheit/Safety=2\r\n[Tastertypen/Probetypes]\r\nT1=TS632\r\nT2=#\r\n"
    "[TS632]\r\nP1=3,0,0\r\nP2=3,0,40\r\nP3=#\r\n";
const char* const kHeader = "; TS632 probing table\r\nNR  NAME   X1 Y1 Z1 X2 Y2 Z2 XM YM ZM\r\n";

// Only the first occurrence is replaced. A missing placeholder fails the test but returns the text
// unchanged, so the caller runs on and every further missing placeholder is reported too.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Holds both what an archive gave and what the test predicts. Both sides fill it by position in
// braces, so the order of the fields matters.
struct Measured {
  std::string name, label;
  double deviation = 0.0;
  bool oversize = false, inTolerance = false;
};

// The test's own database only writes the vectors and reads the results. The kernel under test
// runs in another process, and the two exchange nothing but files.
class InspectionExample : public KernelDatabaseTest {
protected:
  // kernel-run beside its own Inspection folder: a copy of the program with the kernel linked in.
  std::filesystem::path Install() {
    const std::filesystem::path program = MILLROOK_KERNEL_RUN;
    const std::filesystem::path copy = install.path() / "kernel-run";
    // copy_file throws if the target exists, so a test can install only once into its folder.
    std::filesystem::copy_file(program, copy);
    std::filesystem::create_symlink(program.parent_path() / "libkernel.so", install.path() / "libkernel.so");
    std::filesystem::create_directories(install.path() / "Inspection");
    install.Write("Inspection/KSTMInspect.ini", kProbes);
    install.Write("Inspection/KSTMInspect.chk", kHeader);
    return copy;
  }

  // Pointing down, of zero length, excluded, then two the probe reaches: "C1" on the upper step and one
  // without a label, tilted, on the lower step.
  void WriteVectors(const std::filesystem::path& path) {
    struct Row {
      CVector3f outer, surface;
      bool excluded;
      const char16_t* label;
    };
    // Outer point first, then surface point; their difference is the direction. The first row
    // gives (0, 0, -10), the second zero, "C1" (0, 0, 30) and the last (3, 3, 4).
    const Row rows[] = {{{10, 10, 30}, {10, 10, 40}, false, u""},
                        {{10, 30, 40}, {10, 30, 40}, false, u""},
                        {{20, 20, 60}, {20, 20, 40}, true, u""},
                        {{30, 50, 70}, {30, 50, 40}, false, u"C1"},
                        {{78, 18, 24}, {75, 15, 20}, false, u""}};
    const CEntityKey collection = Create(CollectionType::InspectionVector);
    for (const Row& row : rows) {
      CEntityKey key;
      {
        // The holder fills in the key, which is empty until then. The inner scope ends the write
        // access before the key goes into the collection.
        CEntityHolderW<CInspectionVector> v(&db, key, CInspectionVector::kTypeNumber);
        v->outerPoint = row.outer;
        v->surfacePoint = row.surface;
        v->excluded = row.excluded;
        v->taskLabel = row.label;
      }
      CTypedDtbObjectPtrW<CInspectionVectorCollection>(&db, collection, true)->Add(key);
    }
    // The archive works on the mapped file, so the file is declared first and destroyed last.
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
    EntityArchiveFile archive(&db, &file, 0);
    ASSERT_TRUE(archive.Open());
    archive.WriteEntities(collection, true);
  }

  testing_support::ToolRun Run(const std::filesystem::path& program, const std::string& macro, const std::string& name) {
    const std::filesystem::path path = folder.Write(name, macro);
    return testing_support::RunTool(program.string(), folder, {path.string()});
  }

  // The results an archive holds, by name.
  std::vector<Measured> ReadResults(const std::filesystem::path& path) {
    CMemoryMappedFile file =
        CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()), CMemoryMappedFile::ReadPattern::Whole);
    EntityArchiveFile archive(&db, &file);
    EXPECT_TRUE(archive.Open());
    archive.LoadAll();
    std::vector<Measured> results;
    // Walks only the keys this archive loaded. The database also holds the vectors written earlier
    // and whatever former calls loaded.
    for (const auto& [index, key] : archive.LoadedKeys()) {
      // Other entity types are skipped, so an archive without results gives an empty list rather
      // than a failure.
      if (db.GetEntityTypeNumber(key) != CInspectionResult::kTypeNumber) continue;
      Measured m;
      {
        const CTypedDtbObjectPtrR<CInspectionResult> r(&db, key, true);
        // The name stays empty here because it belongs to the entity's attributes, read below once
        // access to the result has ended. An entity without attributes keeps the empty name.
        m = {"", r->GetLabel().ToUtf8(), r->GetDeviation(), r->IsOversize(), r->IsInTolerance()};
      }
      const CEntityAttributesHolderR attributes(&db, key, true);
      if (attributes) m.name = attributes->GetName().ToUtf8();
      results.push_back(m);
    }
    // The test compares by position with rows in table order. Names sort as text, so "10" would
    // come before "2".
    std::sort(results.begin(), results.end(), [](const Measured& a, const Measured& b) { return a.name < b.name; });
    return results;
  }

  TempFolder install;
};

// Runs of blanks count as one separator, so column padding vanishes and a carriage return left by
// getline joins no token. An empty column gives no token at all.
std::vector<std::string> Tokens(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

TEST_F(InspectionExample, WritesTheTableAndReadsTheFilledTableBack) {
  const std::filesystem::path program = Install();
  const std::filesystem::path vectors = folder / "vectors.kra", table = folder / "part.tab";
  WriteVectors(vectors);
  // If the example cannot be read the text stays empty, and each replacement below then reports
  // its placeholder.
  std::ifstream in(kSource / "examples" / "inspection.mco.in");
  std::stringstream text;
  text << in.rdbuf();
  const std::string model = (kSource / "examples" / "stepped_block.stl").string();
  std::string macro = Replaced(text.str(), "@MODEL@", model);
  macro = Replaced(macro, "@VECTORS@", vectors.string());
  macro = Replaced(macro, "@TABLE@", table.string());
  macro = Replaced(macro, "@RESULTS@", (folder / "unfilled.kra").string());
  const testing_support::ToolRun first = Run(program, macro, "inspection.mco");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out.find("\n100 "), std::string::npos) << "the run reported a status:\n" << first.out;

  ASSERT_TRUE(std::filesystem::exists(table)) << first.out << first.err;
  const std::string written = ReadFileBytes(table);
  EXPECT_EQ(written, ReadFileBytes(kSource / "tests" / "Entry" / "golden" / "InspectionTable.expected"));
  EXPECT_TRUE(ReadResults(folder / "unfilled.kra").empty());  // nothing measured yet

  // The control's measurements: 0.05 beyond the first point along its direction, 0.03 inside the second.
  const double calibration[3] = {0.01, -0.02, 0.005}, offset = 0.03;
  // One value per point the probe reaches, in table order, picked by the count of rows filled so
  // far.
  const double along[2] = {0.05, -0.03};
  std::istringstream lines(written);
  std::string filled;
  std::vector<Measured> expected;
  int measured = 0;
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> t = Tokens(line);
    // Tokens 0 and 1 are the number and the name, 2 to 4 the start point, 5 to 7 the end point.
    // The column header has enough tokens but starts with "N", so it is passed over.
    if (line.size() > 8 && (line[0] == '1' || line[0] == '2') && t.size() >= 8) {
      const CVector3f s(std::stof(t[2]), std::stof(t[3]), std::stof(t[4])), e(std::stof(t[5]), std::stof(t[6]), std::stof(t[7]));
      // The signed deviation worked out here: the nominal point moved by the calibration vector and by the
      // offset along the unit direction towards the start point; positive on the start side.
      double n[3] = {double(s.x) - e.x, double(s.y) - e.y, double(s.z) - e.z};
      const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      double nominal[3], m[3], v[3];
      for (int k = 0; k < 3; ++k) {
        n[k] /= nl;
        nominal[k] = (&e.x)[k] + calibration[k] + n[k] * offset;
        m[k] = (&e.x)[k] + n[k] * along[measured];
        v[k] = m[k] - nominal[k];
      }
      const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      // The result is the full length of v with the sign of its projection, not the projection
      // itself. For direction (0, 0, 1) and 0.05, v is (-0.01, 0.02, 0.015), giving +0.0269. For
      // direction (3, 3, 4) and -0.03 it gives about -0.0626, which is undersize and out of
      // tolerance.
      const double d = n[0] * v[0] + n[1] * v[1] + n[2] * v[2] < 0 ? -length : length;
      // The label is the ninth token and is absent for the unlabelled point. The reading macro
      // passes no tolerance, so the bounds -0.01 and 0.15 are stated here by hand.
      expected.push_back({t[1], t.size() > 8 ? t[8] : "", d, d >= 0, d >= -0.01 && d <= 0.15});
      std::string values;
      for (int k = 0; k < 3; ++k) values += " " + std::to_string(m[k]);
      values += " 0 0 0 1";
      // The blank measurement columns are found as the first run of 77 spaces.
      const std::size_t field = line.find(std::string(77, ' '));
      ASSERT_NE(field, std::string::npos) << line;
      // Overwrites exactly as many characters as it inserts, so the line keeps its length and a
      // label behind the blanks keeps its column.
      line.replace(field, values.size(), values);
      ++measured;
    }
    // Lines that are not measured pass through unchanged; getline removed the line feed, so it is
    // put back.
    filled += line + "\n";
  }
  ASSERT_EQ(measured, 2);
  // Overwrites the table under the same path, which the second macro reads.
  folder.Write("part.tab", filled);

  // The calibration vector and offset repeat the constants used for the prediction and must change
  // with them. File names carry an escaped pair of quotes, because the parameter's text itself has
  // to be quoted. The results reach the archive plan through output 7502, while "main" returns
  // only the box.
  const std::string reading =
      "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
      "entity ekModel = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + model + "\\\"\"], false);\n"
      "entity ekTop = CreatePlan(5155, [s: \"Entities\"], [e: ekModel], [s: ], [s: ], false);\n"
      "entity ekSurfaces = CreatePlan(5156, [s: \"Geometry\"], [e: ekTop], [s: ], [s: ], false);\n"
      "entity ekBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekSurfaces], [s: ], [s: ], false);\n"
      "entity ekResults = CreatePlan(5220, [s: ], [e: ], [s: \"InspectionResultsFileName\", "
      "\"InspectionResultsCalibrationVectorX\", \"InspectionResultsCalibrationVectorY\", "
      "\"InspectionResultsCalibrationVectorZ\", \"InspectionOffset\"], [s: \"\\\"" + table.string() +
      "\\\"\", \"0.01\", \"-0.02\", \"0.005\", \"0.03\"], false);\n"
      "entity ekArchive = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekResults, "
      "GetPlanOutput(ekResults, 7502)], [s: \"FileName\"], [s: \"\\\"" + (folder / "results.kra").string() +
      "\\\"\"], false);\nreturn [e: ekBox];\n}\n";
  const testing_support::ToolRun second = Run(program, reading, "results.mco");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out.find("\n100 "), std::string::npos) << "the run reported a status:\n" << second.out;
  const std::vector<Measured> results = ReadResults(folder / "results.kra");
  // Stops here on a wrong count, since the loop indexes both lists.
  ASSERT_EQ(results.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(results[i].name, expected[i].name);
    EXPECT_EQ(results[i].label, expected[i].label);
    // Leaves room for rounding: floats near 75 lie about 7.6e-6 apart, and the filled table
    // carries six decimals.
    EXPECT_NEAR(results[i].deviation, expected[i].deviation, 2e-5) << results[i].name;
    EXPECT_EQ(results[i].oversize, expected[i].oversize) << results[i].name;
    EXPECT_EQ(results[i].inTolerance, expected[i].inTolerance) << results[i].name;
  }
}

}  // namespace

#endif
