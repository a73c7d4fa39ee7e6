// The bundled hole detection example through `entry` by kernel-run, on the drilled IGES plate: the archive the
// example writes holds the holes as built (through holes from both faces, the stepped and drill-pointed holes
// as composites, the split bore as one hole); then the detected holes handed to a drilling data plan by a
// macro are drilled by a spot drilling cycle, every plunge on a built hole's axis, and the posted program runs
// through LinuxCNC's rs274 with its feed moves at the holes only.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "HoleDatabaseTest.h"
#include "HolePlate.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DatabasePlans.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Holes/HoleData.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/support/LinuxCncInterpreter.h"
#include "tests/support/ToolRun.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace plan_test;
// Set at build time, so the example and the post are found from whatever directory the test starts
// in.
const fs::path kSource = MILLROOK_SOURCE_DIR;

// The holes of hole_plate::DrilledPlate as built: axis (x, 20), top at z 20, floor.
struct BuiltHole {
  double x, diameter, floor;
};
// The second floor works out as 8 - 1.803 = 6.197; the other holes go down to z 0. An entry's
// position here is also its index in the plunge counters of the test.
constexpr BuiltHole kBuilt[] = {{8, 8, 0}, {23, 6, 8 - 3 / 1.6642794823505179}, {38, 12, 0}, {53, 10, 0}};
// The spot drill is narrower than the narrowest hole: the cycle leaves out a hole whose wall it would cut.
constexpr double kSpotDepth = 5, kClearance = 1, kDrill = 5;

// A file that cannot be opened gives an empty string without an error. For the example macro, Fill
// then reports the missing placeholder.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every place of `key`, the example's comment included.
void Fill(std::string& text, const std::string& key, const std::string& value) {
  // A failed assertion leaves only this function; the caller goes on with the text unfilled.
  ASSERT_NE(text.find(key), std::string::npos) << key;
  // The search resumes behind the inserted value, so a value that contains the key cannot make the
  // loop endless.
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
}

// Fixed notation with six decimals and no exponent: 5 becomes 5.000000, and 1e-7 becomes 0.000000.
std::string Number(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}


// The axis points out of the hole at its top, away from the floor: up for a top at z 20, down for
// a through hole seen from z 0. For a composite, the diameter is that of its first section.
struct Detected {
  CVector3d top, axis;
  double depth, diameter;
};

class DetectHolesExample : public HoleDatabaseTest {
protected:
  // The loader needs these classes to rebuild the archived entities in this process; kernel-run is
  // a separate process and gets nothing from here.
  DetectHolesExample() {
    RegisterTessellationEntityClasses();
    RegisterDatabasePlans();
  }

  fs::path WritePlate() {
    const fs::path path = folder.path() / "plate.igs";
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // tool reads it. The macro and settings files below depend on the same thing.
    std::ofstream(path) << hole_plate::DrilledPlate().file.Text();
    return path;
  }

  // Each call writes the plate again to the same path, which is harmless between runs because the
  // content is the same.
  std::string Example(const fs::path& archive) {
    std::string macro = ReadText(kSource / "examples" / "detect_holes.mco.in");
    Fill(macro, "@MODEL@", WritePlate().string());
    Fill(macro, "@ARCHIVE@", archive.string());
    return macro;
  }

  // Checks nothing itself: the caller must look at the exit code. A second run under the same name
  // would overwrite the first macro.
  testing_support::ToolRun Run(const std::string& name, const std::string& macro) {
    const fs::path path = folder.path() / name;
    std::ofstream(path) << macro;
    return testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", path.string()});
  }

  // The archived hole data output: the loader's keys searched for the one collection of hole collections.
  EntityList LoadHoleData(const fs::path& archive) {
    const CEntityKey loader = Create(CDatabaseLoaderPlan::kTypeNumber);
    Edit<CDatabaseLoaderPlan>(loader, [&](CDatabaseLoaderPlan& plan) {
      plan.SetDefaultExpression(ParameterId::FileName, u"\"" + CString::FromUtf8(archive.string()) + u"\"");
      EXPECT_TRUE(plan.AddOutput(ParameterId::Geometry, 5106));
    });
    EvaDatabaseLoaderPlan evaluator(&db, loader);
    EXPECT_TRUE(evaluator.Run(nullptr));
    EntityList loaded;
    {
      // The key list is copied out so that both read holders are released at the end of the block,
      // before the database is asked about the keys.
      const CEntityHolderR<CPlanBase> plan(&db, loader, true);
      const CEntityHolderR<CEntityCollection> geometry(&db, plan->GetOutputKey(ParameterId::Geometry), true);
      loaded = geometry->members;
    }
    EntityList found;
    // The loaded list is flat and holds nested entities too, so the output is picked by type. With
    // no match the result is empty, with several the last one wins; the count check reports both.
    int outputs = 0;
    for (const CEntityKey& key : loaded)
      if (db.GetEntityTypeNumber(key) == 5107) ++outputs, found = Members(key);
    EXPECT_EQ(outputs, 1);
    return found;
  }

  Detected HoleOf(CEntityKey key) {
    const CTypedDtbObjectPtrR<CHoleData> hole(&db, key, true);
    return {hole->GetTopCentre(), hole->GetAxis(), hole->GetDepth(), hole->GetDiameter()};
  }
  Detected CompositeOf(CEntityKey key) {
    const CTypedDtbObjectPtrR<CCompositeHoleData> hole(&db, key, true);
    // The axis is derived from the first two points: with z 20 and then z 8, along is (0, 0, 12)
    // and the axis (0, 0, 1). The points must differ, or the division is by zero.
    const CVector3d top = hole->GetFirstPoint(), along = top - hole->GetPoint(1);
    return {top, along / std::sqrt(along.Dot(along)), hole->GetTotalLength(), hole->GetSectionDiameter(0)};
  }
};

// Compares x and y and ignores z, so the same lookup serves tops, floors and feed moves. The holes
// are 15 apart, so the small tolerances used here cannot match two. Gives null when no hole is
// near.
const BuiltHole* BuiltAt(const CVector3d& p, double tolerance) {
  for (const BuiltHole& h : kBuilt)
    if (std::hypot(p.x - h.x, p.y - 20) <= tolerance) return &h;
  return nullptr;
}

TEST_F(DetectHolesExample, ArchivedHoleDataHoldsTheHolesAsBuiltAndTheirSpotDrillingPlungesOnTheAxes) {
  const fs::path archive = folder.path() / "holes.kra";
  const testing_support::ToolRun detection = Run("detect_holes.mco", Example(archive));
  ASSERT_EQ(detection.exitCode, 0) << detection.out << detection.err;
  // The leading line break ties the code to the start of a line, so equal digits inside a
  // coordinate do not count.
  EXPECT_NE(detection.out.find("\n800"), std::string::npos) << detection.out << detection.err;
  EXPECT_EQ(detection.out.find("\n100 "), std::string::npos) << detection.out;
  ASSERT_TRUE(fs::exists(archive)) << detection.err;

  const EntityList output = LoadHoleData(archive);
  // Downward through holes, upward through holes, the composites last.
  ASSERT_EQ(output.GetCount(), 3);
  EXPECT_EQ(db.GetEntityTypeNumber(output[2]), 5099);
  EXPECT_EQ(NameOf(output[2]), "Composite Hole Data");
  std::string instance;
  std::vector<Detected> drilled;
  // Each plain through hole appears in both groups, once from each face: group 0 has tops at z 0
  // and axis -z, group 1 tops at z 20 and axis +z. Only group 1 is passed on, so no hole is
  // drilled twice.
  for (int group : {0, 1}) {
    SCOPED_TRACE(group);
    const EntityList holes = Members(output[group]);
    EXPECT_EQ(NameOf(output[group]).rfind("Through Hole Data (2 holes)", 0), 0u) << NameOf(output[group]);
    ASSERT_EQ(holes.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
      const Detected h = HoleOf(holes[i]);
      const BuiltHole* built = BuiltAt(h.top, 1e-3);
      ASSERT_NE(built, nullptr);
      EXPECT_EQ(built->x == 8 || built->x == 53, true) << built->x;
      EXPECT_NEAR(h.top.z, group == 0 ? 0 : 20, 1e-3);
      EXPECT_NEAR(h.axis.z, group == 0 ? -1 : 1, 1e-9);
      EXPECT_NEAR(h.depth, 20, 1e-3);
      EXPECT_NEAR(h.diameter, built->diameter, 1e-3);
      // "HD<instance>-<counter> (...": one instance for the whole run.
      const std::string name = NameOf(holes[i]);
      ASSERT_EQ(name.rfind("HD", 0), 0u) << name;
      // "HD3-0 (8.000" gives "HD3". The first name sets the value that the names of both groups
      // must match.
      const std::string run = name.substr(0, name.find('-'));
      if (instance.empty()) instance = run;
      EXPECT_EQ(run, instance) << name;
      if (group == 1) drilled.push_back(h);
    }
  }
  const EntityList composites = Members(output[2]);
  ASSERT_EQ(composites.GetCount(), 2);
  for (const CEntityKey& key : composites) {
    EXPECT_EQ(NameOf(key).rfind("CH", 0), 0u) << NameOf(key);
    const Detected h = CompositeOf(key);
    const BuiltHole* built = BuiltAt(h.top, 1e-3);
    ASSERT_NE(built, nullptr);
    EXPECT_NEAR(h.top.z, 20, 1e-3);
    EXPECT_NEAR(h.diameter, built->diameter, 1e-3);
    // For the hole at x 23 this is 20 - 6.197 = 13.803, measured over all its sections.
    EXPECT_NEAR(h.depth, 20 - built->floor, 1e-3);
    drilled.push_back(h);
  }
  ASSERT_EQ(drilled.size(), 4u);

  // The detected holes from above handed to a drilling data plan, spot drilled and posted.
  std::string data;
  // Each hole becomes one line of nine numbers: top, axis, depth, and the diameter in both last
  // places. A line break at the end of the text marks the start of a new hole, where no comma is
  // put before the number.
  for (const Detected& h : drilled) {
    if (!data.empty()) data += ",\n";
    for (double v : {h.top.x, h.top.y, h.top.z, h.axis.x, h.axis.y, h.axis.z, h.depth, h.diameter, h.diameter})
      data += (data.empty() || data.back() == '\n' ? "" : ", ") + Number(v);
  }
  const fs::path tape = folder.path() / "holes.ngc";
  // The second macro repeats the detection into another archive, but its drilling plan takes the
  // numbers measured above.
  std::string drilling = Example(folder.path() / "again.kra");
  // Replaces the example's return with a chain in which each plan takes the one before it: data,
  // cycle, link, post. The added lines use the example's own ekPlan2, ekBox and bDisplayDialogs,
  // so renaming one of those there breaks this run.
  Fill(drilling, "return ekBox;",
       "entity ekData = CreatePlan(5221, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], bDisplayDialogs);\n"
       "AddNewFormatDrillingDataToPlan(ekData, [r: " + data + "]);\n"
       "entity ekPlans = CreateCollection([e: ekData]);\n"
       "entity ekOfPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], bDisplayDialogs);\n"
       "entity ekCycle = CreatePlan(5222, [s: \"DrillingPlansIn\", \"ConstraintBoundaries\", \"Surfaces\"], [e: "
       "ekOfPlans, ekBox, ekPlan2], [s: \"DrillingCycleType\", \"DrillingDepth\", \"DrillingSetUpClearance\", "
       "\"FluteDiameter\"], [s: \"0\", \"" + Number(kSpotDepth) + "\", \"" + Number(kClearance) + "\", \"" +
       Number(kDrill) + "\"], bDisplayDialogs);\n"
       "entity ekLink = CreatePlan(5223, [s: \"MachiningPasses\"], [e: ekCycle], [s: \"LinkSafeZ\", "
       "\"LinkZClearance\", \"ToolpathToolNumber\", \"ToolpathSpindleSpeed\", \"FeedrateCutting\"], [s: "
       "\"60.0000\", \"60.0000\", \"1\", \"3000\", \"200\"], bDisplayDialogs);\n"
       "entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: ekLink], [s: \"PostProcessorName\", "
       "\"FileName\"], [s: \"\\\"LinuxCNCDrilling\\\"\", \"\\\"" + tape.string() + "\\\"\"], bDisplayDialogs);\n"
       "return [e: ekLink];");
  const fs::path post = kSource / "kernel" / "Post" / "posts" / "linuxcnc.mco";
  const fs::path settings = folder.path() / "kernel-settings.ini";
  // The section name must equal the PostProcessorName given in the macro, since that is how the
  // plan's post is tied to this file.
  std::ofstream(settings) << "[PostProcessors\\LinuxCNCDrilling]\nType=3\nDescription=LinuxCNCDrilling\nFilename="
                          << post.string() << "\n";
  setenv("MILLROOK_KERNEL_SETTINGS", settings.string().c_str(), 1);
  const testing_support::ToolRun drilledRun = Run("drill_holes.mco", drilling);
  // Cleared before the assertion, which may leave the test early and would otherwise pass the
  // setting on to later tests.
  unsetenv("MILLROOK_KERNEL_SETTINGS");
  ASSERT_EQ(drilledRun.exitCode, 0) << drilledRun.out << drilledRun.err;

  // Every streamed feed move on a built hole's axis, between its floor and the clearance; every hole plunged.
  std::istringstream lines(drilledRun.out);
  std::vector<int> deepest(std::size(kBuilt), 0);
  int feeds = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int code = 0, feed = 0;
    CVector3d p;
    // Lines without five leading numbers are skipped, and so are other codes and moves with no
    // feed. The feed is read as an integer, so a feed below 1 would count as none.
    if (!(fields >> code >> p.x >> p.y >> p.z >> feed) || code != 400 || feed == 0) continue;
    ++feeds;
    const BuiltHole* built = BuiltAt(p, 1e-4);
    ASSERT_NE(built, nullptr) << line;
    EXPECT_GE(p.z, built->floor - 1e-4) << line;
    EXPECT_LE(p.z, 20 + kClearance + 1e-4) << line;
    // A full plunge ends at z 20 - 5 = 15. The pointer's distance from the start of the array is
    // the hole's index; the assertion above has ruled out null.
    if (std::fabs(p.z - (20 - kSpotDepth)) <= 1e-4) ++deepest[static_cast<std::size_t>(built - kBuilt)];
  }
  EXPECT_GT(feeds, 0) << drilledRun.out << drilledRun.err;
  // Here one or more moves may end at full depth; the posted program below is held to exactly one
  // per hole.
  for (std::size_t i = 0; i < std::size(kBuilt); ++i) EXPECT_GE(deepest[i], 1) << "hole at x " << kBuilt[i].x;

  ASSERT_TRUE(fs::exists(tape)) << drilledRun.out << drilledRun.err;
  const linuxcnc::Interpretation nc = linuxcnc::Interpret(folder, tape);
  // Skips just the interpreter part: everything checked up to here still counts, and an earlier
  // failure stays a failure.
  if (nc.exitCode == -1) GTEST_SKIP() << "rs274 is not unpacked (scripts/setup.sh)";
  EXPECT_EQ(nc.exitCode, 0) << nc.err << ReadText(tape);
  std::vector<int> plunged(std::size(kBuilt), 0);
  // Each end of a feed move must lie on a built axis, so a feed move between holes fails here.
  for (const CVector3d& p : nc.feedEnds) {
    const BuiltHole* built = BuiltAt(p, 1e-4);
    ASSERT_NE(built, nullptr) << p.x << " " << p.y << " " << p.z;
    if (std::fabs(p.z - (20 - kSpotDepth)) <= 1e-4) ++plunged[static_cast<std::size_t>(built - kBuilt)];
  }
  for (std::size_t i = 0; i < std::size(kBuilt); ++i) EXPECT_EQ(plunged[i], 1) << "hole at x " << kBuilt[i].x;
}

}  // namespace
