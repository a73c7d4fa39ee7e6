// The STL reader: which files it recognises, what it loads from them, and the exact error it records for each
// malformed file.

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <limits>

#include "Database/DatabaseTestSupport.h"
#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Files/TextError.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/FileException.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/PlanRunState.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "STLBytes.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"

using namespace stl_testing;
using testing_support::TestDatabase;

namespace {

constexpr const char* kBadBinary = "Bad STL binary file";
constexpr const char* kBadASCII = "Bad STL ASCII file";
constexpr const char* kBadReal = "Invalid character found whilst reading a real number.";

// Ends with a line end, so copies can be joined to make a body of several facets.
const char* const kTriangleFacet =
    "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endloop\nendfacet\n";

std::string AsciiSolid(const std::string& body) { return "solid part\n" + body + "endsolid part\n"; }

struct Surface {
  std::string name;
  std::size_t vertices = 0;
  std::size_t triangles = 0;
  // Zero can stand for none because packed attribute colours have FF in their top byte: even black
  // is 0xFF000000.
  std::uint32_t colour = 0;  // 0: none
};

// Every test writes its file into the database's own folder, loads it with a progress scope and
// reads the result back through Surfaces, which reduces each stored surface to name, sizes and
// colour.
class STLFileTest : public ::testing::Test {
protected:
  STLFileTest() {
    RegisterRawSurfaceClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log_);
    db->SetLogSink(std::move(sink));
  }

  // The name is fixed, so each call replaces the file of the call before.
  CString Write(const std::string& bytes) { return CString::FromUtf8(db.folder.Write("part.stl", bytes).string()); }

  std::vector<Surface> Surfaces(const EntityList& keys) {
    std::vector<Surface> surfaces;
    for (CEntityKey key : keys) {
      EXPECT_EQ(db->GetEntityTypeNumber(key), RawSurfaceType::StereoLithography);
      CTypedDtbObjectPtrR<CTessStereoLithographySurface> surface(db.get(), key, true);
      Surface s;
      s.vertices = surface->vertices.size();
      // Triangles are counted by walking the strips, since a strip's word count does not give the
      // number directly.
      for (const CTessStrip& strip : surface->strips) ForEachStripTriangle(strip, [&](int, int, int, int) { ++s.triangles; });
      CEntityAttributesHolderR attributes(*surface, true);
      s.name = attributes->GetName().ToUtf8();
      if (CEntityKey colourKey = attributes->GetColourAt(0); !colourKey.IsNull()) {
        // Surfaces without a colour of their own show their type's default colour.
        CTypedDtbObjectPtrR<CColorDefinition> colour(db.get(), colourKey, true);
        CEntityAttributesHolderR colourAttributes(*colour, true);
        if (colourAttributes->GetName().ToUtf8() == "IGES Custom Colour") s.colour = colour->GetPackedColor();
      }
      surfaces.push_back(s);
    }
    return surfaces;
  }

  static std::vector<std::string> ErrorTexts(const CSTLFile& file) {
    std::vector<std::string> texts;
    for (const auto& message : file.Messages()) texts.push_back(message->Text().ToUtf8());
    return texts;
  }

  TestDatabase db;
  CLogLineCollector log_;
  CThreadDatabaseScope scope_{db.get()};
  CProgressScope progress_ = CProgressScope::ConstructSilent();
};

// In each row that is not recognised, the load also fails, with no surfaces and no errors: a file
// of another kind is not reported as a bad STL file.
struct LoadCase {
  const char* name;
  std::string bytes;
  bool recognised;
  bool loaded;
  std::size_t surfaces;
  std::vector<std::string> errors;  // in order, recorded during the load
};

std::vector<LoadCase> LoadCases() {
  const std::vector<Facet> one{UnitFacet()};
  // Non-finite values are tried in a vertex and in a normal separately, because just the vertex
  // makes the file bad; the NaN normal loads without a message.
  Facet nanVertex = UnitFacet();
  nanVertex.corners[1][2] = std::numeric_limits<float>::quiet_NaN();
  Facet infVertex = UnitFacet();
  infVertex.corners[2][0] = -std::numeric_limits<float>::infinity();
  Facet nanNormal = UnitFacet();
  nanNormal.normal[0] = std::numeric_limits<float>::quiet_NaN();
  // A subnormal number is tiny but finite, so it must not be refused along with NaN and infinity.
  Facet subnormal = UnitFacet();
  subnormal.corners[0][1] = std::numeric_limits<float>::denorm_min();
  // Two facets need 84 + 2 x 50 = 184 bytes; this leaves 183.
  std::string truncated = BinarySTL("part", {UnitFacet(), UnitFacet(2)});
  truncated.pop_back();
  std::string tolerated = BinarySTL("part", {UnitFacet()});
  tolerated.append(13, '\0');  // 134 + 13 = 147 <= 1.1 x 134
  // One byte more than the tolerated file: 134 + 14 = 148, above 1.1 x 134 = 147.4.
  std::string tooLong = BinarySTL("part", {UnitFacet()});
  tooLong.append(14, '\0');
  // The same tolerance with no facets: 84 + 8 = 92, within 1.1 x 84 = 92.4.
  std::string zeroWithTail = BinarySTL("part", {});
  zeroWithTail.append(8, '\0');

  // Where two errors are listed, the number error comes first and the file-level one last. A file
  // that ends within its numbers gives just the file-level error, since no wrong character was
  // met. The range rows use 1e400, which no double can hold, and 1e39, which a double holds but a
  // float, ending near 3.4e38, does not.
  return {
      {"binary plain facets", BinarySTL("part", {UnitFacet(), UnitFacet(2)}), true, true, 1, {}},
      {"binary zero facets with a small tail", zeroWithTail, true, true, 0, {}},
      {"binary zero facets, 85 bytes", BinarySTL("part", {}) + std::string(1, '\0'), true, true, 0, {}},
      {"header and count only (84 bytes)", BinarySTL("part", {}), false, false, 0, {}},
      {"binary truncated by one byte", truncated, false, false, 0, {}},
      {"binary with 10 % trailing bytes", tolerated, true, true, 1, {}},
      {"binary with more than 10 % trailing bytes", tooLong, false, false, 0, {}},
      {"binary count above the limit", BinarySTL("part", one, 10000001), false, false, 0, {}},
      {"binary count of all ones", BinarySTL("part", one, 0xFFFFFFFF), false, false, 0, {}},
      {"binary count one beyond the facets", BinarySTL("part", {UnitFacet(), UnitFacet(2)}, 3), false, false, 0, {}},
      {"binary NaN vertex", BinarySTL("part", {UnitFacet(), nanVertex}), true, false, 0, {kBadBinary}},
      {"binary infinite vertex", BinarySTL("part", {infVertex}), true, false, 0, {kBadBinary}},
      {"binary NaN normal", BinarySTL("part", {nanNormal}), true, true, 1, {}},
      {"binary subnormal vertex", BinarySTL("part", {subnormal}), true, true, 1, {}},
      {"binary header with a tab", BinarySTL("my\tpart", one), false, false, 0, {}},
      {"binary header with a control character", BinarySTL("my\x01part", one), false, false, 0, {}},
      {"binary header with DEL and high bytes", BinarySTL("part\x7f\xe9", one), true, true, 1, {}},
      {"ASCII facet", AsciiSolid(kTriangleFacet), true, true, 1, {}},
      {"ASCII upper case, words apart, no normal",
       "SOLID Part\nFACET OUTER LOOP VERTEX 0 0 0 Vertex 1 0 0 vertex 0 1 0 END LOOP End Facet END SOLID\n", true, true,
       1, {}},
      {"ASCII numbers in every form", AsciiSolid("facet normal 0 0 1 outer loop vertex 1.5e3 -.5 2D2 vertex +1 0 0 "
                                                 "vertex 0 1E-2 0 endloop endfacet\n"),
       true, true, 1, {}},
      {"ASCII text after the closing words", AsciiSolid(kTriangleFacet) + "solid second\ngarbage", true, true, 1, {}},
      {"ASCII number beyond the double range",
       AsciiSolid("facet outer loop vertex 1e400 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n"), true, false, 0,
       {kBadReal, kBadASCII}},
      {"ASCII number beyond the float range",
       AsciiSolid("facet outer loop vertex 0 1e39 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n"), true, false, 0,
       {kBadReal, kBadASCII}},
      {"ASCII number followed by a comma",
       AsciiSolid("facet outer loop vertex 0, 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n"), true, false, 0,
       {kBadReal, kBadASCII}},
      {"ASCII facet with four vertices",
       AsciiSolid("facet outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 vertex 1 1 0 endloop endfacet\n"), true,
       false, 0, {kBadASCII}},
      {"ASCII facet cut short before the closing words",
       AsciiSolid("facet outer loop vertex 0 0 0 vertex 1 0 0\n"), true, false, 0, {kBadASCII}},
      {"ASCII without the closing words", std::string("solid part\n") + kTriangleFacet, true, false, 0, {kBadASCII}},
      {"ASCII cut in a number", "solid part\nfacet outer loop vertex 0 0", true, false, 0,
       {kBadASCII}},
      {"ASCII solid line with a tab", "solid my\tpart\n" + std::string(kTriangleFacet) + "endsolid\n", false, false, 0,
       {}},
      {"ASCII solid without facets", "solid part\nendsolid part\n", false, false, 0, {}},
      {"empty file", "", false, false, 0, {}},
      {"plain text", "hello world\n", false, false, 0, {}},
  };
}

TEST_F(STLFileTest, EachFileHasItsOutcomeAndMessages) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.name);
    const CString path = Write(c.bytes);
    {
      CSTLFile file(path);
      // Recognition is a question asked of files of any format, so it must leave no messages,
      // whatever the answer.
      file.SetCollectErrors(false);
      EXPECT_EQ(file.IsSTLFile(), c.recognised);
      EXPECT_TRUE(file.Messages().empty());
    }
    // Load is called on a second reader without IsSTLFile before it, so it has to settle by itself
    // whether the file is binary, ASCII or neither.
    CSTLFile file(path);
    file.SetCollectErrors(true);
    EntityList keys(false);
    EXPECT_EQ(file.Load(db.get(), keys, progress_), c.loaded);
    EXPECT_EQ(static_cast<std::size_t>(keys.GetCount()), c.surfaces);
    EXPECT_EQ(ErrorTexts(file), c.errors);
    // The file-level error is placed at the first byte.
    if (!file.Messages().empty()) {
      // The last message is the file-level one, as a number error is recorded before it; that one
      // keeps its own position and is not checked here.
      const auto* last = dynamic_cast<const CTextError*>(file.Messages().back().get());
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->Position(), 0);
    }
    if (!c.loaded) {
      // After a failure the reader must not keep the facets it had gathered so far.
      EXPECT_EQ(file.PlainSoup().size(), 0u);
    }
  }
}

TEST_F(STLFileTest, PlainBinaryFacetsBecomeOneUncolouredSurface) {
  CSTLFile file(Write(BinarySTL("solid temp", {UnitFacet(), UnitFacet(2), UnitFacet(4)})));
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  const std::vector<Surface> surfaces = Surfaces(keys);
  ASSERT_EQ(surfaces.size(), 1u);
  EXPECT_EQ(surfaces[0].name, "Stereo Lithography");
  // The facets span x from 0 to 1, 2 to 3 and 4 to 5, so they share no corner and all 3 x 3
  // vertices remain.
  EXPECT_EQ(surfaces[0].vertices, 9u);
  EXPECT_EQ(surfaces[0].triangles, 3u);
  EXPECT_EQ(surfaces[0].colour, 0u);
  // Taking the properties moves them out of the reader, so Properties() returns null from then on.
  auto properties = file.TakeProperties();
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->kind, STLFileProperties::kBinary);
  // The whole text before the first NUL is the name, the word solid included.
  EXPECT_EQ(properties->name.ToUtf8(), "solid temp");
  EXPECT_EQ(properties->facetCount, 3);
  EXPECT_EQ(file.Properties(), nullptr);
}

TEST_F(STLFileTest, AttributeWordsFormColouredGroupsInAscendingOrder) {
  // Sorted by attribute word the facets give 0, 31 (twice), 31744 and 32768, so four surfaces,
  // although the file has them in another order. Word 0 means no colour, and its group comes first
  // under the plain name.
  CSTLFile file(Write(BinarySTL("part", {UnitFacet(0, 0x7C00), UnitFacet(2, 0x001F), UnitFacet(4, 0),
                                          UnitFacet(6, 0x8000), UnitFacet(8, 0x001F)})));
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  const std::vector<Surface> surfaces = Surfaces(keys);
  ASSERT_EQ(surfaces.size(), 4u);
  EXPECT_EQ(surfaces[0].name, "Stereo Lithography");
  EXPECT_EQ(surfaces[0].colour, 0u);
  EXPECT_EQ(surfaces[1].name, "Stereo Lithography 31");
  // The low five bits are all set: 31 x 8 = 248 = 0xF8 in the lowest byte.
  EXPECT_EQ(surfaces[1].colour, 0xFF0000F8u);
  EXPECT_EQ(surfaces[1].triangles, 2u);
  EXPECT_EQ(surfaces[2].name, "Stereo Lithography 31744");
  EXPECT_EQ(surfaces[2].colour, 0xFFF80000u);
  // Bit 15 takes no part in the colour but still names its own group.
  EXPECT_EQ(surfaces[3].name, "Stereo Lithography 32768");
  EXPECT_EQ(surfaces[3].colour, 0xFF000000u);
}

TEST_F(STLFileTest, CornerNumbersCountEveryFacetOfTheFile) {
  CSTLFile file(Write(BinarySTL("part", {UnitFacet(0, 5), UnitFacet(2, 0), UnitFacet(4, 5)})));
  file.SetCollectErrors(true);
  // The reading steps are called one by one here, recognition before reading, because the test
  // looks at the soups before they are made into surfaces.
  ASSERT_TRUE(file.IsBinarySTLFile());
  ASSERT_TRUE(file.ReadBinary(progress_));
  ASSERT_EQ(file.PlainSoup().size(), 3u);
  // A slot is three times the facet's place in the file plus the corner, whichever soup the facet
  // goes to. The plain facet is number 1 and gets 3 to 5; the coloured ones are numbers 0 and 2
  // and get 0 to 2 and 6 to 8.
  EXPECT_EQ(file.PlainSoup()[0].slot, 3);
  EXPECT_EQ(file.PlainSoup()[2].slot, 5);
  // The second corner of the facet shifted by 2, so 2 + 1 = 3.
  EXPECT_EQ(file.PlainSoup()[1].point.x, 3.0f);
  ASSERT_EQ(file.ColourGroups().size(), 1u);
  EXPECT_EQ(file.ColourGroups()[0].attribute, 5);
  std::vector<std::int32_t> slots;
  for (const CRawVertex& v : file.ColourGroups()[0].soup) slots.push_back(v.slot);
  EXPECT_EQ(slots, (std::vector<std::int32_t>{0, 1, 2, 6, 7, 8}));
}

TEST_F(STLFileTest, ASCIIPropertiesTakeTheNameWithoutSpacesAndTheCountRead) {
  CSTLFile file(Write("solid my part  \r\n" + std::string(kTriangleFacet) + kTriangleFacet + "endsolid\n"));
  ASSERT_TRUE(file.IsSTLFile());
  EXPECT_EQ(file.Properties()->kind, STLFileProperties::kASCII);
  EXPECT_EQ(file.Properties()->name.ToUtf8(), "mypart");
  // An ASCII file states no count, so -1 stands until the load has read the facets.
  EXPECT_EQ(file.Properties()->facetCount, -1);
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  // The count is of facets read, taken before cleaning, so it may exceed the triangles stored.
  EXPECT_EQ(file.Properties()->facetCount, 2);
  // Two copies of one facet: the duplicate is dropped by the cleaning.
  ASSERT_EQ(Surfaces(keys).size(), 1u);
  EXPECT_EQ(Surfaces(keys)[0].triangles, 1u);
}

TEST_F(STLFileTest, BinaryHeaderBeginningWithSolidIsReadAsBinary) {
  // ASCII files open with the same word, so it cannot decide the kind by itself. This file's
  // length, 84 + 50 = 134 bytes, is exactly that of a binary file with one facet.
  std::string header = "solid cube";
  CSTLFile file(Write(BinarySTL(header, {UnitFacet()})));
  ASSERT_TRUE(file.IsSTLFile());
  EXPECT_EQ(file.Properties()->kind, STLFileProperties::kBinary);
}

TEST_F(STLFileTest, MissingFileRaisesTheFileLayersException) {
  // The exception comes from the constructor, so a caller has to guard the making of the reader
  // and not just the load.
  EXPECT_THROW(CSTLFile(CString::FromUtf8((db.folder.path() / "absent.stl").string())), CFileException);
}

TEST_F(STLFileTest, AFailedLoadLeavesTheDatabaseUnchanged) {
  Facet bad = UnitFacet();
  // The bad corner is in the last facet, behind a coloured and a plain one, so a reader that
  // gathers or stores facets as it goes has something to undo.
  bad.corners[2][2] = std::numeric_limits<float>::infinity();
  CSTLFile file(Write(BinarySTL("part", {UnitFacet(0, 3), UnitFacet(1), bad})));
  EntityList keys(false);
  EXPECT_FALSE(file.Load(db.get(), keys, progress_));
  EntityList all(false);
  db->GetKeysOfType(all, RawSurfaceType::StereoLithography);
  EXPECT_TRUE(all.IsEmpty());
  // Either outcome is accepted: no groups at all, or groups that hold no corners.
  EXPECT_TRUE(file.ColourGroups().empty() || file.ColourGroups()[0].soup.empty());
}

// Counts the checks a load makes, and can ask the run to stop.
class CountingStatus : public CProgressStatus {
public:
  // Called by the progress code each time it asks whether to go on, so the number of calls
  // measures how often the load checks.
  bool IsStopRequested() override {
    ++checks;
    return stop;
  }
  void SetPercent(int, bool) noexcept override {}
  int checks = 0;
  bool stop = false;
};

CTimerCategory& LoadCategory() {
  // Static, so the category outlives the progress scopes that are built on it.
  static CTimerCategory primary{CTimerCategory::kPrimaryNameId};
  return primary;
}

TEST_F(STLFileTest, ProgressIsReportedInBlocksOfFacets) {
  std::vector<Facet> facets;
  for (int i = 0; i < 100000; ++i) facets.push_back(UnitFacet(static_cast<float>(i)));
  const CString path = Write(BinarySTL("part", facets));
  CountingStatus status;
  CProgressScope root(&status, LoadCategory());
  CSTLFile file(path);
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, root));
  // The bounds are loose on purpose: more than a check at the start and at the end, yet far fewer
  // than one for each of the 100000 facets.
  EXPECT_GT(status.checks, 2);
  EXPECT_LT(status.checks, 40);
  // A finished load must use up its whole share of the progress, or a scope around it would stop
  // short.
  EXPECT_FLOAT_EQ(root.Current(), 1.0f);
}

TEST_F(STLFileTest, CancellationLeavesTheLoad) {
  const CString path = Write(BinarySTL("part", {UnitFacet()}));
  CountingStatus status;
  // Set before the load, so the first check already asks for a stop; even a file of one facet has
  // to reach such a check.
  status.stop = true;
  CProgressScope root(&status, LoadCategory());
  CSTLFile file(path);
  EntityList keys(false);
  // A stop leaves Load as an exception and not as a false result, which is kept for files that are
  // refused.
  EXPECT_THROW(file.Load(db.get(), keys, root), CPlanTerminationException);
  EXPECT_TRUE(keys.IsEmpty());
}

// Changes the file on the disk once the first pass over the facets has reported its end (half of the
// reading's range), the way the main program rewrites its model file while the kernel loads it.
class ChangeFileAtHalfway : public CProgressStatus {
public:
  ChangeFileAtHalfway(std::filesystem::path path, std::function<void(int fd)> change)
      : path_(std::move(path)), change_(std::move(change)) {}
  bool IsStopRequested() override { return false; }
  // Being noexcept, this ends the program if the change throws, so the changes passed in must
  // report failures without exceptions.
  void SetPercent(int percent, bool) noexcept override {
    if (changed_ || percent < 50) return;
    // Set before the change is made, so later reports at 50 percent or above do not repeat it.
    changed_ = true;
    // Opened for writing without truncation or replacement, so the change goes to the very file
    // that the reader already has open.
    const int fd = ::open(path_.c_str(), O_WRONLY);
    if (fd < 0) return;
    change_(fd);
    ::close(fd);
  }
  bool changed_ = false;

private:
  std::filesystem::path path_;
  std::function<void(int fd)> change_;
};

TEST_F(STLFileTest, AFileChangedWhileItLoadsIsReadOnceOrRefused) {
  // Two reports in the first pass, so the change falls between the passes.
  constexpr std::uint32_t kFacets = 2 * 16384;
  std::vector<Facet> facets;
  // The shift repeats after 1000 facets, so most are duplicates that cleaning may drop; the test
  // therefore asks for more than zero triangles and not for an exact number.
  for (std::uint32_t i = 0; i < kFacets; ++i) facets.push_back(UnitFacet(static_cast<float>(i % 1000)));
  const std::string bytes = BinarySTL("part", facets);
  // A facet takes 50 bytes after the 84 of header and count: twelve floats, 48 bytes, then the
  // attribute word. The word of facet 1 is at 84 + 50 + 48 = 182.
  auto attributeAt = [](std::uint32_t facet) { return static_cast<off_t>(84 + 50 * facet + 48); };
  struct Case {
    const char* name;
    std::function<void(int fd)> change;
    bool loaded;
  };
  const Case cases[] = {
      // The words were counted as plain facets; a colour that appears later must not index a group.
      {"every attribute word coloured",
       [&](int fd) {
         // Low byte first, so the word reads as 0x7C1F.
         const std::uint8_t word[2] = {0x1F, 0x7C};
         for (std::uint32_t i = 0; i < kFacets; ++i) ASSERT_EQ(pwrite(fd, word, 2, attributeAt(i)), 2);
       },
       true},
      {"a corner made NaN",
       [&](int fd) {
         // Sixteen bytes into the last facet: 12 for the normal and 4 for the first corner's x, so
         // its y is overwritten. The first pass has gone by then, which means the second one must
         // test the values it reads as well.
         const float nan = std::numeric_limits<float>::quiet_NaN();
         ASSERT_EQ(pwrite(fd, &nan, 4, 84 + 50 * (kFacets - 1) + 16), 4);
       },
       false},
      {"cut short to its header", [](int fd) { ASSERT_EQ(ftruncate(fd, 84), 0); }, false},
      {"cut to nothing", [](int fd) { ASSERT_EQ(ftruncate(fd, 0), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, since the case before has altered the file.
    const auto path = db.folder.Write("part.stl", bytes);
    ChangeFileAtHalfway status(path, c.change);
    CProgressScope root(&status, LoadCategory());
    CSTLFile file(CString::FromUtf8(path.string()));
    EntityList keys(false);
    EXPECT_EQ(file.Load(db.get(), keys, root), c.loaded);
    // Without this a load that never reported half way would pass the first case with its file
    // untouched.
    EXPECT_TRUE(status.changed_);
    if (c.loaded) {
      const std::vector<Surface> surfaces = Surfaces(keys);
      std::size_t triangles = 0;
      for (const Surface& surface : surfaces) {
        // The facets were counted as plain before the words changed, so they stay uncoloured
        // whatever the second pass finds in those words.
        EXPECT_EQ(surface.colour, 0u);
        triangles += surface.triangles;
      }
      EXPECT_GT(triangles, 0u);
    } else {
      EXPECT_TRUE(keys.IsEmpty());
      // SetCollectErrors is not called in this test, so it also relies on a new reader collecting
      // errors from the start.
      EXPECT_EQ(ErrorTexts(file), std::vector<std::string>{kBadBinary});
    }
  }
}

// On one thread the ASCII reader reports as it goes, and the report at half way cuts the file to its first page:
// the rest is gone and the file is refused. On several the pieces may all be read by then: the file is then
// either refused or read whole, never read in part.
TEST_F(STLFileTest, AnASCIIFileCutShortWhileItLoadsIsRefusedOrReadWhole) {
  constexpr int kFacets = 40000;
  std::string body;
  // Each copy is 94 bytes, so the body is about 3.8 million bytes. Cutting the file to 4096 leaves
  // 43 complete facets, enough for a careless reader to return a partial surface.
  for (int i = 0; i < kFacets; ++i) body += kTriangleFacet;
  for (const int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    SetRawCleaningThreads(threads);
    const auto path = db.folder.Write("part.stl", AsciiSolid(body));
    ChangeFileAtHalfway status(path, [](int fd) { ASSERT_EQ(ftruncate(fd, 4096), 0); });
    CProgressScope root(&status, LoadCategory());
    CSTLFile file(CString::FromUtf8(path.string()));
    EntityList keys(false);
    const bool loaded = file.Load(db.get(), keys, root);
    // The thread count is not part of this reader, so it is put back right after the load and
    // before the checks; otherwise later tests would run with the value of the last round.
    SetRawCleaningThreads(0);
    EXPECT_TRUE(status.changed_);
    // With one thread the cut is certain to come before the rest has been read, so just this case
    // can demand a refusal.
    if (threads == 1) EXPECT_FALSE(loaded);
    if (loaded) {
      // A load that succeeds must have counted all the facets; a smaller number would mean that
      // the file was read in part.
      EXPECT_EQ(file.Properties()->facetCount, kFacets);
    } else {
      EXPECT_TRUE(keys.IsEmpty());
    }
  }
}

TEST(STLAttributeColour, FiveBitChannelsTimesEight) {
  EXPECT_EQ(CSTLFile::AttributeColour(0x7C00), 0xFFF80000u);
  EXPECT_EQ(CSTLFile::AttributeColour(0x03E0), 0xFF00F800u);
  EXPECT_EQ(CSTLFile::AttributeColour(0x001F), 0xFF0000F8u);
  // Bit 15 and the lowest bit of each channel are set. Each channel gives 1 x 8 = 0x08, and bit 15
  // changes nothing, as the top byte is FF in the other results too.
  EXPECT_EQ(CSTLFile::AttributeColour(0x8421), 0xFF080808u);
}

}  // namespace

// Asks the run to stop at the n-th check made after the file has been read, that is while the soups are
// cleaned and made into surfaces.
class StopAfterReading : public CProgressStatus {
public:
  explicit StopAfterReading(int n) : n_(n) {}
  bool IsStopRequested() override {
    // n = 0 is the check of the reading's final report.
    if (read_) ++checks_;
    // With n = 0 the first counted check already stops; in general n checks pass and the next one
    // stops the run.
    return checks_ > n_;
  }
  // Once 100 has been seen the flag stays set, so reports made while the surfaces are built cannot
  // turn the counting off again.
  void SetPercent(int percent, bool) noexcept override { read_ = read_ || percent == 100; }

private:
  int n_;
  int checks_ = 0;
  bool read_ = false;
};

// Plain facets and two colour groups: three soups, so a stop can fall in any of them after others are built.
TEST_F(STLFileTest, AStopAtAnyCheckAfterReadingLeavesTheDatabaseUnchanged) {
  std::vector<Facet> facets;
  // The attribute words cycle through 0, 0x21 and 0x42, ten facets each, which gives the three
  // surfaces expected of a finished load.
  for (int i = 0; i < 30; ++i) facets.push_back(UnitFacet(static_cast<float>(i), static_cast<std::uint16_t>(i % 3 * 0x21)));
  const CString path = Write(BinarySTL("part", facets));
  // Types are given their shared attributes at first use, which a stop leaves: made here first, so that the
  // counts show only what the load makes.
  CEntityKey earlier;
  { CEntityHolderW<CTessStereoLithographySurface> surface(db.get(), earlier, RawSurfaceType::StereoLithography); }
  // Making a colour here has the same purpose as the surface above; both are included in the
  // counts taken as the starting point.
  CreateCustomColourDefinition(db.get(), 0);
  auto counts = [&] {
    std::vector<int> n;
    for (std::int32_t type : {RawSurfaceType::StereoLithography, 5100, 2}) {
      EntityList all(false);
      db->GetKeysOfType(all, type);
      n.push_back(all.GetCount());
    }
    return n;
  };
  // Taken once, before the loop: each stopped load has to return to these same counts, so
  // leftovers cannot build up unnoticed from round to round.
  const std::vector<int> before = counts();
  int stopAt = 0;
  // Each round lets one more check pass than the last, so the stop moves through the work one
  // check at a time. The first load that finishes ends the loop, and stopAt is then the number of
  // checks made after reading.
  for (; stopAt < 200; ++stopAt) {
    SCOPED_TRACE(stopAt);
    StopAfterReading status(stopAt);
    CProgressScope root(&status, LoadCategory());
    CSTLFile file(path);
    EntityList keys(false);
    try {
      ASSERT_TRUE(file.Load(db.get(), keys, root));
      EXPECT_EQ(keys.GetCount(), 3);
      break;
    } catch (const CPlanTerminationException&) {
      // The caller's list must be empty too; a key left in it would point to a surface that was
      // taken back.
      EXPECT_TRUE(keys.IsEmpty());
      EXPECT_EQ(counts(), before);
    }
  }
  // Each soup is checked before it is built and through its cleaning.
  EXPECT_GT(stopAt, 3 * 4);
  // Reaching 200 would mean that no round finished, so the loop ran out without ever testing a
  // complete load.
  EXPECT_LT(stopAt, 200);
}
