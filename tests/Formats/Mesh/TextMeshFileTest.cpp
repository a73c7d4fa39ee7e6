// The TRI and RAW readers: which files they recognise, what each loads, the errors they record and what a
// malformed number or count does.

#include <gtest/gtest.h>

#include "MeshReaderTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Formats/Mesh/RAWFile.h"
#include "Formats/Mesh/TRIFile.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"

using namespace mesh_testing;

namespace {

constexpr const char* kBadReal = "Invalid character found whilst reading a real number.";
constexpr const char* kBadInteger = "Invalid character found whilst reading an integer number.";

class TextMeshFileTest : public MeshReaderTest {
protected:
  struct Outcome {
    bool recognised = false;
    bool loaded = false;
    std::vector<StoredMesh> meshes;
    std::vector<std::string> names;
    std::vector<std::string> errors;
  };

  template <class Reader, class Test>
  Outcome Run(const std::string& bytes, Test isFile) {
    Outcome outcome;
    const CString path = Write("part.txt", bytes);
    {
      Reader file(path);
      file.SetCollectErrors(false);
      outcome.recognised = (file.*isFile)();
      EXPECT_TRUE(file.Messages().empty()) << "recognition records nothing";
    }
    Reader file(path);
    file.SetCollectErrors(true);
    EntityList keys(false);
    const int before = RawSurfacesInDatabase();
    outcome.loaded = file.Load(db.get(), keys, progress_);
    outcome.meshes = Meshes(keys);
    for (CEntityKey key : keys) {
      CTypedDtbObjectPtrR<CTessRawSurface> surface(db.get(), key, true);
      CEntityAttributesHolderR attributes(*surface, true);
      outcome.names.push_back(attributes.IsNull() ? std::string() : attributes->GetName().ToUtf8());
    }
    outcome.errors = ErrorTexts(file);
    if (!outcome.loaded) {
      EXPECT_EQ(keys.GetCount(), 0);
    }
    EXPECT_EQ(RawSurfacesInDatabase(), before + keys.GetCount()) << "a failed load must leave nothing behind";
    return outcome;
  }
  Outcome RunTRI(const std::string& bytes) { return Run<CTRIFile>(bytes, &CTRIFile::IsTRIFile); }
  Outcome RunRAW(const std::string& bytes) { return Run<CRAWFile>(bytes, &CRAWFile::IsRAWFile); }
};

TEST_F(TextMeshFileTest, TRISurfacesKeepTheirPointsAndOneBasedTriangles) {
  const Model grid = SteppedGrid(3, 2.0, 0.3);
  const Outcome o = RunTRI(TRIText("Two patches", {grid, Square(1.5)}));
  EXPECT_TRUE(o.recognised);
  ASSERT_TRUE(o.loaded);
  ASSERT_EQ(o.meshes.size(), 2u);
  EXPECT_TRUE(o.meshes[0] == Expected(grid));
  EXPECT_TRUE(o.meshes[1] == Expected(Square(1.5)));
  EXPECT_TRUE(o.errors.empty());
}

TEST_F(TextMeshFileTest, TRIHeaderGoesToTheProperties) {
  CTRIFile file(Write("part.tri", TRIText("Stepped block, 1 surface", {Square()})));
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  const auto properties = file.TakeProperties();
  EXPECT_EQ(properties->title.ToUtf8(), "Stepped block, 1 surface");
  EXPECT_EQ(properties->surfaceCount, 1);
}

TEST_F(TextMeshFileTest, TRICases) {
  const Model square = Square();
  // The five integers and the 31 reals may be spread over any number of lines.
  std::string spread = TRISurface(1, square);
  for (std::size_t at = spread.find("0 0 4 2 0"); at != std::string::npos && at < spread.find("0 0 1 0 0"); ++at)
    if (spread[at] == ' ') spread[at] = '\n';
  std::string withNan = TRISurface(1, square);
  withNan.replace(withNan.find("1 1 0 0 0 1"), 1, "nan");
  std::string tooLarge = TRISurface(1, square);
  tooLarge.replace(tooLarge.find("1 1 0 0 0 1"), 1, "1e999");
  std::string beyondFloat = TRISurface(1, square);
  beyondFloat.replace(beyondFloat.find("1 1 0 0 0 1"), 1, "1e39");
  std::string badNumber = TRISurface(1, square);
  badNumber.replace(badNumber.find("1 1 0 0 0 1"), 1, "1,5");
  std::string badIndex = TRISurface(1, square);
  badIndex.replace(badIndex.rfind("1 3 4"), 5, "1 3 x");
  std::string cutLast = TRISurface(1, square);
  cutLast.resize(cutLast.size() - 2);  // the last triangle lacks its last number

  struct Case {
    const char* name;
    std::string bytes;
    bool recognised;
    bool loaded;
    std::vector<std::size_t> triangles;  // per surface loaded
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"no surfaces", "Empty\n*0\n", true, true, {}, {}},
      {"no points, no triangles", TRIHeader("t", 1) + TRISurface(1, {}), true, true, {0}, {}},
      {"no points but triangles", TRIHeader("t", 1) + TRISurface(1, {}, 0, 1) + "1 2 3\n", true, false, {}, {}},
      {"triangle 1 2 3 uses the first three points",
       TRIHeader("t", 1) + TRISurface(1, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}}}), true, true, {1}, {}},
      {"missing last number reads 0", TRIHeader("t", 1) + cutLast, true, false, {}, {}},
      {"items spread over lines", TRIHeader("t", 1) + spread, true, true, {2}, {}},
      {"fewer surface records than the count", TRIHeader("t", 2) + TRISurface(1, square), true, false, {}, {}},
      {"triangle number above the points", TRIHeader("t", 1) + TRISurface(1, {square.points, {{0, 1, 4}}}), true, false,
       {}, {}},
      {"point count beyond the text", TRIHeader("t", 1) + TRISurface(1, square, 2147483647), true, false, {}, {}},
      {"triangle count beyond the text", TRIHeader("t", 1) + TRISurface(1, square, kFromModel, 2147483647), true,
       false, {}, {}},
      {"negative point count", TRIHeader("t", 1) + TRISurface(1, {}, -1, 0), true, false, {}, {}},
      {"negative triangle count", TRIHeader("t", 1) + TRISurface(1, square, kFromModel, -3), true, false, {}, {}},
      {"nan as a coordinate", TRIHeader("t", 1) + withNan, true, false, {}, {}},
      {"coordinate beyond the double range", TRIHeader("t", 1) + tooLarge, true, false, {}, {kBadReal}},
      {"coordinate beyond the float range", TRIHeader("t", 1) + beyondFloat, true, false, {}, {kBadReal}},
      {"number followed by a comma", TRIHeader("t", 1) + badNumber, true, false, {}, {kBadReal}},
      {"letter in a triangle number", TRIHeader("t", 1) + badIndex, true, false, {}, {kBadInteger}},
      {"second surface fails after the first", TRIHeader("t", 2) + TRISurface(1, square) + badIndex, true, false, {},
       {kBadInteger}},
      {"no star after the title", "title\n2 @1 @2\n", false, false, {}, {}},
      {"negative count", "title\n*-1\n", false, false, {}, {}},
      {"count 2^31 - 1", "title\n*2147483647 @1 @2\n", false, false, {}, {}},
      {"entry outside the count", "title\n*2 @1 @3\n", false, false, {}, {}},
      {"entry zero", "title\n*1 @0\n", false, false, {}, {}},
      {"missing entry", "title\n*2 @1\n", false, false, {}, {}},
      {"empty file", "", false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunTRI(c.bytes);
    EXPECT_EQ(o.recognised, c.recognised);
    EXPECT_EQ(o.loaded, c.loaded);
    std::vector<std::size_t> triangles;
    for (const StoredMesh& m : o.meshes) triangles.push_back(m.triangles.size());
    EXPECT_EQ(triangles, c.triangles);
    EXPECT_EQ(o.errors, c.errors);
  }
}

TEST_F(TextMeshFileTest, RAWSolidsKeepTheirTrianglesAndNames) {
  const Model grid = SteppedGrid(3, 2.0, 0.3);
  const Outcome o = RunRAW(RAWText({{"first solid", grid}, {"second", Square(2.0)}}));
  EXPECT_TRUE(o.recognised);
  ASSERT_TRUE(o.loaded);
  ASSERT_EQ(o.meshes.size(), 2u);
  EXPECT_EQ(CornerTriangles(o.meshes[0]), CornerTriangles(Expected(grid)));
  EXPECT_EQ(CornerTriangles(o.meshes[1]), CornerTriangles(Expected(Square(2.0))));
  EXPECT_EQ(o.names, (std::vector<std::string>{"first solid", "second"}));
}

TEST_F(TextMeshFileTest, RAWVertexCountNotAMultipleOfThreeIsReducedAndReported) {
  std::string ten = "one\n0 0 0 1 0 0 0 1 0\n\nten\n";
  for (int v = 0; v < 10; ++v) ten += std::to_string(v) + " 0 " + std::to_string(v % 3) + "\n";
  CRAWFile file(Write("part.raw", ten));
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  const std::vector<StoredMesh> meshes = Meshes(keys);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[1].triangles.size(), 3u);
  EXPECT_EQ(ErrorTexts(file), std::vector<std::string>{"Invalid number of vertices (10). Reduced to 9"});
  const auto properties = file.TakeProperties();
  ASSERT_EQ(properties->solids.size(), 2u);
  EXPECT_EQ(properties->solids[0].name.ToUtf8(), "one");
  EXPECT_EQ(properties->solids[0].triangles, 1);
  EXPECT_EQ(properties->solids[1].name.ToUtf8(), "ten");
  EXPECT_EQ(properties->solids[1].triangles, 3);
}

TEST_F(TextMeshFileTest, RAWCases) {
  const std::string triangle = "0 0 0 1 0 0 0 1 0\n";
  struct Case {
    const char* name;
    std::string bytes;
    bool recognised;
    bool loaded;
    std::vector<std::string> names;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"one line of nine numbers", "part\n" + triangle, true, true, {"part"}, {}},
      {"name with spaces ends at a tab", "my part\t\n" + triangle, true, true, {"my part"}, {}},
      {"blank lines before and between solids", "\n\n  \r\nfirst\n" + triangle + "\n \n second\n" + triangle, true,
       true, {"first", "second"}, {}},
      {"numbers spread over lines", "part\n0\n0 0\n1 0\n0 0 1\n0\n", true, true, {"part"}, {}},
      {"name directly after a name mid-file", "first\n" + triangle + "lonely\nsecond\n" + triangle, true, false, {}, {}},
      {"name at the end", "first\n" + triangle + "trailing name\n", true, true, {"first"}, {}},
      // The rest of the line after the broken number is read as the next name line.
      {"bad number ends the solid", "first\n" + triangle + "0 0 0 1,0 0 0 1 0\n", true, true, {"first"}, {kBadReal}},
      {"bad number, then a solid", "first\n" + triangle + "0 0 0 1 0 0 0 1 0x\nsecond\n" + triangle, true, true,
       {"first", "second"}, {kBadReal}},
      {"coordinate beyond the float range", "first\n" + triangle + "0 0 1e39 1 0 0 0 1 0\n", true, true, {"first"},
       {kBadReal}},
      {"nan as a coordinate", "first\nnan 0 0 1 0 0 0 1 0\n", false, false, {}, {}},
      // Not recognised; a load finds no whole triangle and reaches the end of the data.
      {"eight numbers", "part\n0 0 0 1 0 0 0 1\n", false, true, {}, {}},
      {"empty first line only", "\n\n", false, true, {}, {}},
      {"empty file", "", false, true, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunRAW(c.bytes);
    EXPECT_EQ(o.recognised, c.recognised);
    EXPECT_EQ(o.loaded, c.loaded);
    EXPECT_EQ(o.names, c.names);
    std::vector<std::string> errors = o.errors;
    // The vertex-count report that follows a broken number is the solid's own.
    std::erase_if(errors, [](const std::string& e) { return e.rfind("Invalid number of vertices", 0) == 0; });
    EXPECT_EQ(errors, c.errors);
  }
}

// 600,000 triangles in one solid: two entities of the solid's name, 512000 facets and the rest.
TEST_F(TextMeshFileTest, RAWLargeSolidIsCutIntoRunsOfTheEntityLimit) {
  std::string text = "big solid\n";
  text.reserve(600000 * 3 * 16);
  for (int t = 0; t < 600000; ++t) {
    const std::string x = std::to_string(t % 1000), y = std::to_string(t / 1000);
    text += x + " " + y + " 0\n" + x + ".5 " + y + " 0\n" + x + " " + y + ".5 1\n";
  }
  const Outcome o = RunRAW(text);
  ASSERT_TRUE(o.loaded);
  ASSERT_EQ(o.meshes.size(), 2u);
  EXPECT_EQ(o.meshes[0].triangles.size(), 512000u);
  EXPECT_EQ(o.meshes[1].triangles.size(), 600000u - 512000u);
  EXPECT_EQ(o.names, (std::vector<std::string>{"big solid", "big solid"}));
}

}  // namespace
