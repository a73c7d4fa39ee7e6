/*
 * Writes small files of many formats and checks which type the detector gives them. The builders
 * make just enough content for formats known by their bytes, while other cases hold the word
 * opaque and can be told by file name alone. Each case also checks the error log, because a
 * rejected file must leave one line naming it and a recognised one none. Paths with no readable
 * file behind them are tested apart from the table, since their message differs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Database/ArchiveFixtureBuilder.h"
#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Plans/Loading/DatabaseFileType.h"

namespace {

using collection_testing::CArchiveFixture;
using plan_test::PlanDatabaseTest;

// Each line is an 80 column record: 72 columns of text, the section letter and a seven digit
// number, so the first ends in S0000001. The number runs on from 1 to 7 across the sections.
std::string IGESText() {
  std::string text;
  const char sections[] = {'S', 'G', 'G', 'D', 'D', 'P', 'T'};
  for (int i = 0; i < 7; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%-72s%c%07d\n", "MILLROOK TEST PART", sections[i], i + 1);
    text += line;
  }
  return text;
}

// The size follows the binary STL layout of 80 header bytes, a 4 byte count and 50 bytes per
// triangle, so one triangle gives 134 bytes.
std::string BinarySTL() {
  std::string bytes(80, ' ');
  bytes.replace(0, 6, "binary");
  const std::uint32_t count = 1;
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  bytes.append(50, '\0');
  return bytes;
}

const char kAsciiSTL[] =
    "solid cube\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n"
    " endfacet\nendsolid cube\n";

// Copies the value in the machine's own byte order, and the argument's type sets the width. The
// field count must therefore stay a std::int16_t to take up 2 bytes.
template <class T>
void Append(std::string& bytes, T value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// One CL data record of type 2000/1 with two data words, in the given record layout.
std::string CLDataFile(int layout, bool trailMatches = true) {
  const std::int16_t fields = 5;
  const std::uint32_t n = fields;
  // With five fields the lead word is 0x30018 in layout 0, 0x1e000000 in layout 1 and 22 in layout
  // 2. The 22 equals the bytes between lead and trail: 2 for the field count and 20 for five
  // words.
  const std::uint32_t lead = layout == 0 ? n * 4 + 0x30004 : layout == 1 ? (n << 26) + 0xa000000 : n * 4 + 2;
  std::string bytes;
  Append(bytes, lead);
  Append(bytes, fields);
  for (const std::int32_t word : {1, 2000, 1, 7, 9}) Append(bytes, word);
  // Layout 0 has no trail word, so trailMatches has no effect there. In the others a trail word
  // off by one is enough to have the file rejected.
  if (layout != 0) Append(bytes, trailMatches ? lead : lead + 1);
  return bytes;
}

std::string Archive(bool otherProduct, std::int32_t version) {
  CArchiveFixture fixture;
  if (otherProduct) fixture.identification = CArchiveFixture::OtherProductIdentification();
  fixture.formatVersion = version;
  // Format versions 2 and 3 both carry properties version 3.
  fixture.propertiesVersion = version == 4 ? 4 : 3;
  return fixture.Build();
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores. The file name matters too, as it is what identifies the opaque cases, in upper
// case as well as lower.
struct DetectionCase {
  const char* name;
  const char* fileName;
  std::string bytes;
  int expected;
};

class DatabaseFileTypeTest : public PlanDatabaseTest, public ::testing::WithParamInterface<DetectionCase> {
protected:
  DatabaseFileTypeTest() { RegisterDatabasePlans(); }
};

TEST_P(DatabaseFileTypeTest, DetectsTheFormat) {
  const DetectionCase& c = GetParam();
  const auto path = folder.Write(c.fileName, c.bytes);
  EXPECT_EQ(DetectDatabaseFileType(&db, CString::FromUtf8(path.string())), c.expected);
  if (c.expected == DatabaseFileType::NotLoadable)
    EXPECT_EQ(plan_test::Trimmed(ErrorLines()),
              std::vector<CString>{u"error: " + CString::FromUtf8(path.string()) +
                                   u": The format of the file was not recognised. A database has not been created."});
  else
    EXPECT_TRUE(ErrorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DatabaseFileTypeTest,
    ::testing::Values(
        DetectionCase{"OwnArchive", "part.kra", Archive(false, 4), DatabaseFileType::OwnArchive},
        // The content decides, not the extension.
        DetectionCase{"OwnArchiveNamedStl", "part.stl", Archive(false, 4), DatabaseFileType::OwnArchive},
        DetectionCase{"OtherProductArchive", "part.pwa", Archive(true, 4), DatabaseFileType::OtherProductArchive},
        DetectionCase{"OtherProductVersion3", "part.pwa", Archive(true, 3), DatabaseFileType::OtherProductArchive},
        DetectionCase{"OldOtherProductArchive", "part.pwa", Archive(true, 2), DatabaseFileType::OldOtherProductArchive},
        DetectionCase{"IGES", "part.igs", IGESText(), DatabaseFileType::IGES},
        DetectionCase{"VDA", "part.vda", "HEADER   /      20\nSENDER = 'TEST'\n", DatabaseFileType::VDA},
        DetectionCase{"CLDataLayout1", "part.cld", CLDataFile(1), DatabaseFileType::CLData},
        DetectionCase{"CLDataLayout2", "part.cld", CLDataFile(2), DatabaseFileType::CLData},
        DetectionCase{"CLDataLayout0", "part.cld", CLDataFile(0), DatabaseFileType::CLData},
        DetectionCase{"CLDataTrailWordDiffers", "part.cld", CLDataFile(1, false), DatabaseFileType::NotLoadable},
        DetectionCase{"AsciiSTL", "part.stl", kAsciiSTL, DatabaseFileType::STL},
        DetectionCase{"BinarySTL", "part.stl", BinarySTL(), DatabaseFileType::STL},
        DetectionCase{"CatiaV4", "part.model", "opaque", DatabaseFileType::CATIA},
        DetectionCase{"CatiaV4UpperCase", "PART.EXP", "opaque", DatabaseFileType::CATIA},
        DetectionCase{"CatiaV4Dlv", "part.dlv", "opaque", DatabaseFileType::CATIA},
        DetectionCase{"CatiaV5", "part.CATPart", "opaque", DatabaseFileType::CATIAv5},
        DetectionCase{"ParasolidText", "part.x_t", "opaque", DatabaseFileType::Parasolid},
        DetectionCase{"ParasolidHmf", "part.hmf", "opaque", DatabaseFileType::Parasolid},
        DetectionCase{"Macro", "run.mco", "opaque", DatabaseFileType::Macro},
        DetectionCase{"Unknown", "notes.txt", "opaque", DatabaseFileType::NotLoadable},
        DetectionCase{"SolidWithoutFacet", "part.stl", "solid nothing\nendsolid\n", DatabaseFileType::NotLoadable},
        // An empty file cannot be mapped, but it is no model rather than too large.
        DetectionCase{"EmptyFile", "empty.stl", "", DatabaseFileType::NotLoadable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlanDatabaseTest, UnreachablePathsAreReportedAsNotFound) {
  RegisterDatabasePlans();
  const CString notFound = u": The file was not found. A database has not been created.";
  // An empty path is refused without a message, while a folder, with or without a closing slash,
  // is reported like a file that does not exist.
  struct Case {
    CString path;
    bool reported;
  };
  const Case cases[] = {{CString(), false},
                        {CString::FromUtf8((folder.path() / "missing.stl").string()), true},
                        {CString::FromUtf8(folder.path().string()), true},
                        {CString::FromUtf8(folder.path().string()) + u"/", true}};
  for (const Case& c : cases) {
    // Lines pile up in the log, so without this a case would see those of the cases before it.
    log.Clear();
    EXPECT_EQ(DetectDatabaseFileType(&db, c.path), DatabaseFileType::NotLoadable) << c.path.ToUtf8();
    // The message names the file.
    EXPECT_EQ(plan_test::Trimmed(ErrorLines()),
              c.reported ? std::vector<CString>{u"error: " + c.path + notFound} : std::vector<CString>{})
        << c.path.ToUtf8();
  }
}

}  // namespace
