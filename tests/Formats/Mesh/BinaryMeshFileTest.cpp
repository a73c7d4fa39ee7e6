// The DMT and TTR readers: which files they recognise, what each loads, and what a bad block or count does.

#include <gtest/gtest.h>

#include <limits>

#include "MeshReaderTestSupport.h"
#include "Formats/Mesh/DMTFile.h"
#include "Formats/Mesh/TTRFile.h"

using namespace mesh_testing;

namespace {

// Builds DMT and TTR files in memory, writes them to disk and reads them back through the readers,
// comparing the surfaces stored in the database with the model that went in. Most tests go through
// Run, which asks for recognition and loading separately and checks on each call that the database
// gained exactly the surfaces reported. The case tables then change one thing at a time in a good
// file, in the header, a count, an index or a coordinate.
class BinaryMeshFileTest : public MeshReaderTest {
protected:
  struct Outcome {
    bool recognised = false;
    bool loaded = false;
    std::vector<StoredMesh> meshes;
  };

  // The recognition test comes in as a member function pointer, because the two readers name
  // theirs differently; this lets both formats share the same checks.
  template <class Reader, class Test>
  Outcome Run(const std::string& bytes, Test isFile) {
    Outcome outcome;
    const CString path = Write("part.bin", bytes);
    {
      // Recognition gets its own reader, destroyed before the load starts, so the load below
      // cannot depend on anything recognition left in the object.
      Reader file(path);
      outcome.recognised = (file.*isFile)();
    }
    Reader file(path);
    EntityList keys(false);
    // Table tests call Run many times on one database, so surfaces from earlier rows are still
    // there and only the difference counts.
    const int before = RawSurfacesInDatabase();
    // Load runs even when recognition said no, so a row with both flags false shows that the load
    // refuses the file by itself.
    outcome.loaded = file.Load(db.get(), keys, progress_);
    outcome.meshes = Meshes(keys);
    if (!outcome.loaded) {
      EXPECT_EQ(keys.GetCount(), 0);
    }
    // On success this demands one new surface for each key. On failure the keys are empty, so the
    // count must be back at its starting value, even if a good block came before the bad one.
    EXPECT_EQ(RawSurfacesInDatabase(), before + keys.GetCount()) << "a failed load must leave nothing behind";
    return outcome;
  }
  Outcome RunDMT(const std::string& bytes) { return Run<CDMTFile>(bytes, &CDMTFile::IsDMTFile); }
  Outcome RunTTR(const std::string& bytes) { return Run<CTTRFile>(bytes, &CTTRFile::IsTTRFile); }
};

// Makes triangles that share no points, so the model's points are already in the corner order of a
// TTR file. Triangle 1, for example, uses points 3, 4 and 5.
Model Triangles(int count) {
  Model m;
  for (int i = 0; i < count; ++i) {
    m.points.push_back({double(i), 0, 0});
    m.points.push_back({double(i) + 1, 0, 0});
    m.points.push_back({double(i), 1, 0.5});
    m.triangles.push_back({3 * i, 3 * i + 1, 3 * i + 2});
  }
  return m;
}

TEST_F(BinaryMeshFileTest, LittleEndianFloatsAndBigEndianDoublesLoadTheSameTriangles) {
  Model m = SteppedGrid(4, 2.0, 0.25);
  m.points[3][0] = 0.1;  // not a float: the double file holds more digits than the surface keeps
  // One flag drives both byte order and precision: false writes little-endian floats, true
  // big-endian doubles. Both files must give the same surfaces, in block order.
  for (const bool big : {false, true}) {
    SCOPED_TRACE(big);
    const Outcome o = RunDMT(DMTFileBytes("grid", big, big, {{m}, {Square(1.0)}}));
    EXPECT_TRUE(o.recognised);
    ASSERT_TRUE(o.loaded);
    ASSERT_EQ(o.meshes.size(), 2u);
    EXPECT_TRUE(o.meshes[0] == Expected(m));
    EXPECT_TRUE(o.meshes[1] == Expected(Square(1.0)));
  }
}

TEST_F(BinaryMeshFileTest, HeaderGoesToTheProperties) {
  const CString path = Write("part.dmt", DMTFileBytes("line one\r\nline two", true, false, {{Square()}}));
  CDMTFile file(path);
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  const auto properties = file.TakeProperties();
  ASSERT_TRUE(properties);
  EXPECT_EQ(properties->title.ToUtf8(), "line one\r\nline two");
  EXPECT_FALSE(properties->littleEndian);
  EXPECT_FALSE(properties->doubleReals);
  EXPECT_EQ(properties->blockCount, 1);
  // Nothing passed in this test sets 33 or 44; they must agree with the words DMTFileBytes puts in
  // the header.
  EXPECT_EQ(properties->headerWord3, 33);
  EXPECT_EQ(properties->headerWord4, 44);
}

TEST_F(BinaryMeshFileTest, IndexWidthFollowsTheTriangleCountWhateverThePoints) {
  // The two counts lie on either side of the largest signed 16-bit value, where indices grow from
  // two bytes to four.
  for (const int count : {32767, 32768}) {
    SCOPED_TRACE(count);
    // Three points serve every triangle: the width is the triangle count's alone.
    Model m{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<Triangle>(static_cast<std::size_t>(count), {0, 1, 2})};
    const std::string bytes = DMTFileBytes("wide", false, false, {{m}});
    const std::size_t indexBytes = count <= 32767 ? 2 : 4;
    // Pins the size of the written file before the reader sees it, so a writer and reader that
    // share a wrong index width cannot agree unnoticed. The indices take 32767 * 3 * 2 = 196602
    // bytes in the first file and 32768 * 3 * 4 = 393216 in the second.
    EXPECT_EQ(bytes.size(), DMTHeader("wide", false, false, 1).size() + 12 + 3 * 12 + count * 3 * indexBytes + 2);
    const Outcome o = RunDMT(bytes);
    ASSERT_TRUE(o.loaded);
    ASSERT_EQ(o.meshes.size(), 1u);
    EXPECT_EQ(o.meshes[0].triangles.size(), static_cast<std::size_t>(count));
  }
}

TEST_F(BinaryMeshFileTest, DMTCases) {
  const Model square = Square();
  // Every block below starts as the same good square of four points and two triangles and differs
  // in one respect, so a refusal can be put down to that change.
  DMTBlock extras{square};
  extras.extras = true;
  DMTBlock badEnd{square};
  badEnd.endWord = 999;
  DMTBlock pointsBeyondFile{square};
  // Only the declared count changes; the data still holds four points. The fifth float point asks
  // for 12 bytes that were never written for it.
  pointsBeyondFile.pointCount = 5;
  DMTBlock hugePoints{square};
  // At 12 bytes a point this declares about 25.8 GB, a size that would wrap in 32-bit arithmetic
  // and must be refused without being allocated.
  hugePoints.pointCount = std::numeric_limits<std::int32_t>::max();
  DMTBlock hugeTriangles{square};
  hugeTriangles.triangleCount = std::numeric_limits<std::int32_t>::max();
  DMTBlock negativePoints{square};
  negativePoints.pointCount = -1;
  DMTBlock negativeTriangles{square};
  negativeTriangles.triangleCount = -2;
  Model beyond = square;
  beyond.triangles[1][2] = 4;  // one past the points
  Model belowZero = square;
  belowZero.triangles[0][1] = -1;
  Model nan = square;
  nan.points[2][1] = std::numeric_limits<double>::quiet_NaN();
  Model huge = square;
  huge.points[1][0] = 1e300;  // a double no float can hold
  // The first NUL is the 83rd byte, one past the last place where the terminator of an
  // 81-character title can stand.
  std::string noTitleEnd(82, 'd');
  noTitleEnd += std::string(19, '\0');

  struct Case {
    const char* name;
    std::string bytes;
    bool recognised;
    bool loaded;
    std::size_t meshes;
  };
  // Header faults clear both flags, while faults in the blocks leave the file recognised but not
  // loaded. Several rows put a good square before the bad block, so a reader that kept the
  // surfaces read so far would fail them. A negative block count loads like zero blocks.
  const Case cases[] = {
      {"no blocks", DMTFileBytes("empty", false, false, {}), true, true, 0},
      {"negative block count", DMTHeader("none", false, false, -3), true, true, 0},
      {"extras after every point", DMTFileBytes("extras", false, false, {extras}), true, true, 1},
      {"title of 81 characters", DMTFileBytes(std::string(81, 't'), false, false, {{square}}), true, true, 1},
      {"title of 82 characters", DMTFileBytes(std::string(82, 't'), false, false, {{square}}), false, false, 0},
      {"title without NUL", noTitleEnd, false, false, 0},
      {"tab in the title", DMTFileBytes("a\tb", false, false, {{square}}), false, false, 0},
      {"header cut short", DMTHeader("cut", false, false, 0).substr(0, 20), false, false, 0},
      {"end word other than 1000", DMTFileBytes("end", false, false, {{square}, badEnd}), true, false, 0},
      {"more blocks than the file holds", DMTHeader("more", false, false, 2) + DMTBlockBytes({square}, false, false),
       true, false, 0},
      {"block count 2^31 - 1", DMTHeader("many", false, false, std::numeric_limits<std::int32_t>::max()) +
       DMTBlockBytes({square}, false, false), true, false, 0},
      {"point count beyond the file", DMTFileBytes("p", false, false, {pointsBeyondFile}), true, false, 0},
      {"point count 2^31 - 1", DMTFileBytes("p", false, false, {{square}, hugePoints}), true, false, 0},
      {"triangle count 2^31 - 1", DMTFileBytes("t", false, false, {hugeTriangles}), true, false, 0},
      {"negative point count", DMTFileBytes("p", false, false, {negativePoints}), true, false, 0},
      {"negative triangle count", DMTFileBytes("t", false, false, {negativeTriangles}), true, false, 0},
      {"index at the point count", DMTFileBytes("i", false, false, {{square}, {beyond}}), true, false, 0},
      {"index below zero", DMTFileBytes("i", true, false, {{belowZero}}), true, false, 0},
      {"NaN point", DMTFileBytes("n", false, false, {{square}, {nan}}), true, false, 0},
      {"double beyond the float range", DMTFileBytes("h", false, true, {{huge}}), true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunDMT(c.bytes);
    EXPECT_EQ(o.recognised, c.recognised);
    EXPECT_EQ(o.loaded, c.loaded);
    EXPECT_EQ(o.meshes.size(), c.meshes);
  }
}

TEST_F(BinaryMeshFileTest, TTRTrianglesBecomeOneSurfaceOfTheirCorners) {
  const Model m = SteppedGrid(3, 2.0, 0.5);
  const Outcome o = RunTTR(TTRFileBytes("stepped", m));
  EXPECT_TRUE(o.recognised);
  ASSERT_TRUE(o.loaded);
  ASSERT_EQ(o.meshes.size(), 1u);
  // The corners are the points, in order; triangle k is corners 3k, 3k+1, 3k+2.
  Model corners;
  for (const Triangle& t : m.triangles) {
    // Taken before the three corners are added, so it is the index of the first of them: 0 for the
    // first triangle, 3 for the second.
    const auto first = static_cast<std::int32_t>(corners.points.size());
    for (std::int32_t i : t) corners.points.push_back(m.points[static_cast<std::size_t>(i)]);
    corners.triangles.push_back({first, first + 1, first + 2});
  }
  EXPECT_TRUE(o.meshes[0] == Expected(corners));
}

TEST_F(BinaryMeshFileTest, TTRTitleAndCountGoToTheProperties) {
  const std::string title(80, 'T');
  CTTRFile file(Write("part.ttr", TTRFileBytes(title, Triangles(2))));
  EntityList keys(false);
  ASSERT_TRUE(file.Load(db.get(), keys, progress_));
  const auto properties = file.TakeProperties();
  // Eighty characters without a NUL are the whole title.
  EXPECT_EQ(properties->title.ToUtf8(), title);
  EXPECT_EQ(properties->triangleCount, 2);
}

TEST_F(BinaryMeshFileTest, TTRCases) {
  const Model two = Triangles(2);
  Model nan = two;
  // Point 4 belongs to the second triangle, so the bad coordinate, an infinity, comes after a
  // complete good triangle.
  nan.points[4][2] = std::numeric_limits<double>::infinity();
  const std::string headerOnly = TTRFileBytes("none", {}, 0);
  struct Case {
    const char* name;
    std::string bytes;
    bool recognised;
    bool loaded;
    std::size_t meshes;
    std::size_t triangles;
  };
  // The wrong-magic row swaps bytes in place and keeps the file's length, so only the content can
  // cause the refusal. A count of 3 over two triangles is found at loading, not at recognition.
  const Case cases[] = {
      {"two triangles", TTRFileBytes("two", two), true, true, 1, 2},
      {"no triangles and one byte after the header", headerOnly + '\0', true, true, 1, 0},
      {"header alone (120 bytes)", headerOnly, false, false, 0, 0},
      {"wrong magic", "x" + TTRFileBytes("m", two).substr(1, 79) + "BRTX" + TTRFileBytes("m", two).substr(84), false,
       false, 0, 0},
      {"first reserved word set", TTRFileBytes("r", two, kFromModel, 1, 0), false, false, 0, 0},
      {"second reserved word set", TTRFileBytes("r", two, kFromModel, 0, -1), false, false, 0, 0},
      {"fewer corners than the count", TTRFileBytes("c", two, 3), true, false, 0, 0},
      {"count 2^31 - 1", TTRFileBytes("c", two, std::numeric_limits<std::int32_t>::max()), true, false, 0, 0},
      {"negative count", TTRFileBytes("c", two, -1), true, false, 0, 0},
      {"infinite corner", TTRFileBytes("i", nan), true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunTTR(c.bytes);
    EXPECT_EQ(o.recognised, c.recognised);
    EXPECT_EQ(o.loaded, c.loaded);
    // Must stop the test on a mismatch, since the code below indexes the first mesh.
    ASSERT_EQ(o.meshes.size(), c.meshes);
    // A TTR file with a count of zero still yields one surface, with no triangles, whereas a DMT
    // file without blocks yields none.
    if (c.meshes == 1) {
      EXPECT_EQ(o.meshes[0].triangles.size(), c.triangles);
    }
  }
}

}  // namespace
