// Archive records of the tessellated entities: current versions round-trip, older versions read from byte
// fixtures, and corrupt records are refused with the archive error.

#include <gtest/gtest.h>

#include <limits>

#include <array>
#include <cstring>

#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessStrip.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "TessTestSupport.h"

using namespace tess_testing;

namespace {

// Records are either laid out by hand with ByteFixture or produced by an entity's Write, then read
// through a MemoryEntityArchive into another entity whose fields are compared. A check that no
// bytes are left catches a stored value the reader forgets. Except for the oversized strip count,
// refusals go through ExpectArchiveError, which checks the message id as well as the exception
// type. The surface tests share the sample made by FillFullSurface.
struct GeometryVersionCase {
  std::int32_t version;
  bool expectContext;
  bool expectInexact;
};

// Lays out the fields in the order the given version stores them. Version 5 gives 4 + 8 + 4 + 32 +
// 4 + 4 = 56 bytes; version 1 has an extra double before the box and ends after the old reference.
// Versions outside 1 to 5 also get a body, which the refusal test uses.
ByteFixture GeometryRecord(std::int32_t version, std::int32_t inexactValue) {
  ByteFixture f;
  f.Int(version).TessBase().Int(41);  // sourceKey
  if (version == 1) f.Double(123.5);
  f.Box(SampleBox());
  // Versions 3 and 4 carry both references, 77 before 42, so a reader that took them in the wrong
  // order would return 77 as the context key.
  if (version <= 4) f.Int(77);  // the old second reference
  if (version >= 3) f.Int(42);  // contextKey
  if (version >= 4) f.Int(inexactValue);
  return f;
}

}  // namespace

class GeometryBaseVersions : public ::testing::TestWithParam<GeometryVersionCase> {};

TEST_P(GeometryBaseVersions, OldRecordsReadTheirFieldsAndDefaultTheRest) {
  const GeometryVersionCase c = GetParam();
  CTessGeometryBase entity(5012);
  MemoryEntityArchive in0 = GeometryRecord(c.version, 7).Archive();
  entity.Read(in0);
  // Also proves that the values with no field to check, the double of version 1 and the reference
  // 77, were consumed.
  EXPECT_EQ(in0.Left(), 0u);
  EXPECT_EQ(entity.sourceKey, CEntityKey(41));
  EXPECT_EQ(entity.box, SampleBox());
  EXPECT_EQ(entity.contextKey, CEntityKey(c.expectContext ? 42 : 0));
  EXPECT_EQ(entity.inexact, c.expectInexact);  // 7 is true like 1

  // Whatever it was read from, it is written back as the current version.
  MemoryEntityArchive out;
  entity.Write(out);
  EXPECT_EQ(out.Bytes().size(), GeometryRecord(5, 1).bytes.size());
  EXPECT_EQ(out.Bytes()[0], 5);
  CTessGeometryBase back(5012);
  MemoryEntityArchive in = out.Reader();
  back.Read(in);
  EXPECT_EQ(back.contextKey, entity.contextKey);
  EXPECT_EQ(back.inexact, entity.inexact);
}

INSTANTIATE_TEST_SUITE_P(AllVersions, GeometryBaseVersions,
                         ::testing::Values(GeometryVersionCase{1, false, false}, GeometryVersionCase{2, false, false},
                                           GeometryVersionCase{3, true, false}, GeometryVersionCase{4, true, true},
                                           GeometryVersionCase{5, true, true}));

// Compares raw bytes, not fields read back, so a layout change made in step in Write and Read
// still fails here.
TEST(TessBaseRecords, CurrentGeometryRecordHasTheStoredLayout) {
  CTessGeometryBase entity(5012);
  entity.sourceKey = 41;
  entity.contextKey = 42;
  entity.box = SampleBox();
  entity.inexact = true;
  MemoryEntityArchive out;
  entity.Write(out);
  ByteFixture expected;
  expected.Int(5).TessBase().Int(41).Box(SampleBox()).Int(42).Int(1);
  EXPECT_EQ(out.Bytes(), expected.bytes);
}

TEST(TessBaseRecords, UnknownVersionsAreRefused) {
  for (std::int32_t version : {0, 6, -1}) {
    CTessGeometryBase entity(5012);
    ExpectArchiveError(entity, GeometryRecord(version, 0).Archive());
  }
  CTessGeometryBase entity(5012);
  ByteFixture badTessBase;
  // The outer version 5 is valid, so the refusal has to come from the nested base record, whose
  // version is 2 instead of 1.
  badTessBase.Int(5).Int(2).EntityBase();
  ExpectArchiveError(entity, badTessBase.Archive());
  CTessAreaBase area(5045);
  ByteFixture badArea;
  badArea.Int(2);
  ExpectArchiveError(area, badArea.Archive());
}

TEST(TessStripRecords, RoundTripAndResize) {
  CTessStrip empty;
  empty.box = SampleBox();
  CTessStrip read;
  // The target starts with more words than the record holds, here five against none and later ten
  // against three, so a Read that overwrote without shrinking would leave old words behind.
  read.words = {1, 2, 3, 4, 5};
  RoundTrip(empty, read);
  EXPECT_TRUE(read.words.empty());
  EXPECT_EQ(read.box, SampleBox());

  CTessStrip strip;
  strip.words = {StripWord::Make(5, 2), 6, 7};
  CTessStrip longer;
  longer.words.assign(10, 9);
  RoundTrip(strip, longer);
  EXPECT_EQ(longer.words, strip.words);
}

TEST(TessStripRecords, CorruptCountsAreRefused) {
  CTessStrip strip;
  ByteFixture negative;
  negative.Int(1).Int(-4);
  ExpectArchiveError(strip, negative.Archive());
  ByteFixture wrongVersion;
  wrongVersion.Int(2).Int(0).Box(CBox3f());
  ExpectArchiveError(strip, wrongVersion.Archive());
  // A count far beyond the bytes runs out of bytes instead of sizing memory by it.
  ByteFixture huge;
  huge.Int(1).Int(0x7fffffff).Int(1);
  MemoryEntityArchive archive = huge.Archive();
  EXPECT_THROW(strip.Read(archive), CEntityArchiveException);
}

// The first word of a primitive holds a vertex index and a kind; plain index words after it
// continue that primitive. Kind 7 yields no triangles and raises no error.
TEST(StripWalk, DecodesEachPrimitiveKind) {
  const auto triangles = [](std::vector<std::uint32_t> words) {
    CTessStrip s;
    s.words = std::move(words);
    std::vector<std::array<int, 3>> out;
    ForEachStripTriangle(s, [&](int, int a, int b, int c) { out.push_back({a, b, c}); });
    return out;
  };
  const auto visits = [](std::vector<std::uint32_t> words) {
    CTessStrip s;
    s.words = std::move(words);
    std::vector<int> out;
    ForEachStripVisit(s, [&](int i) { out.push_back(i); });
    return out;
  };
  using T = std::vector<std::array<int, 3>>;
  // a..f = 10..15
  EXPECT_EQ(triangles({StripWord::Make(10, 3), 11, 12, 13}), (T{{10, 11, 12}, {10, 12, 13}}));
  // The fan visits its third vertex first, then the hub 10, then 11 and 13, naming each once
  // although 10 and 12 belong to both triangles.
  EXPECT_EQ(visits({StripWord::Make(10, 3), 11, 12, 13}), (std::vector<int>{12, 10, 11, 13}));
  // The second triangle swaps its first two corners to keep the winding: the shared edge runs 11
  // to 12 in the first triangle and 12 to 11 in the second.
  EXPECT_EQ(triangles({StripWord::Make(10, 2), 11, 12, 13}), (T{{10, 11, 12}, {12, 11, 13}}));
  EXPECT_EQ(visits({StripWord::Make(10, 2), 11, 12, 13}), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(triangles({StripWord::Make(10, 1), 11, 12, 13, 14, 15, 16}), (T{{10, 11, 12}, {13, 14, 15}}));
  EXPECT_EQ(triangles({StripWord::Make(10, 4), 11, 12}), (T{{10, 11, 12}}));
  // Words before the first kind byte belong to no primitive.
  EXPECT_EQ(triangles({1, 2, 3, StripWord::Make(5, 2), 6, 7, 8}), (T{{5, 6, 7}, {7, 6, 8}}));
  EXPECT_TRUE(triangles({StripWord::Make(1, 7), 2, 3}).empty());
}

namespace {

// Leaves regionZeroStrips empty and gives untrimmedStrips two entries, so a mix-up with another
// strip list shows in the sizes. The parameter points match the vertices in number, which the
// reader insists on.
void FillFullSurface(CFullTriangulatedSurface& s) {
  s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
  CTessStrip strip;
  strip.words = {StripWord::Make(0, 2), 1, 2, 3};
  s.strips = {strip};
  s.untrimmedStrips = {strip, strip};
  s.regionTwoStrips = {strip};
  s.parameterPoints = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  s.uRange = {0, 1};
  s.vRange = {0, 2};
  s.isTrimmed = true;
  GridC curve(5);
  for (int i = 0; i < 3; ++i) curve.AppendContiguous(static_cast<CGridVal>(i));
  s.trimCurveSets = {{curve}, {}};
  s.producerKey = 99;
  s.maxDeviation = 0.25;
  s.outOfToleranceCount = 3;
  // Has to run last: the boxes are derived from the points and strips set above.
  s.RecomputeBoxes();
}

}  // namespace

TEST(TriangulatedSurfaceRecords, FullSurfaceRoundTripsEveryField) {
  CFullTriangulatedSurface s;
  FillFullSurface(s);
  CFullTriangulatedSurface r;
  RoundTrip(s, r);
  EXPECT_EQ(r.points.size(), 4u);
  EXPECT_EQ(r.points[3], s.points[3]);
  ASSERT_EQ(r.strips.size(), 1u);
  EXPECT_EQ(r.strips[0].words, s.strips[0].words);
  EXPECT_EQ(r.strips[0].box, s.strips[0].box);
  EXPECT_EQ(r.untrimmedStrips.size(), 2u);
  EXPECT_EQ(r.regionTwoStrips.size(), 1u);
  EXPECT_TRUE(r.regionZeroStrips.empty());
  EXPECT_EQ(r.parameterPoints[3], (CVector2d{1, 1}));
  EXPECT_EQ(r.vRange.hi, 2.0);
  EXPECT_TRUE(r.isTrimmed);
  ASSERT_EQ(r.trimCurveSets.size(), 2u);
  EXPECT_EQ(r.trimCurveSets[0][0].count, 3);
  EXPECT_EQ(r.producerKey, CEntityKey(99));
  EXPECT_EQ(r.maxDeviation, 0.25);
  EXPECT_EQ(r.outOfToleranceCount, 3);
  EXPECT_EQ(r.box, s.box);
}

TEST(TriangulatedSurfaceRecords, VersionOneFullSurfaceHasNoProducer) {
  CFullTriangulatedSurface s;
  FillFullSurface(s);
  MemoryEntityArchive out;
  s.Write(out);
  // The old record is the current one with version 1 and without the final reference.
  std::vector<std::uint8_t> bytes(out.Bytes().begin(), out.Bytes().end() - 4);
  bytes[0] = 1;
  CFullTriangulatedSurface r;
  // A non-zero key beforehand, so the zero expected below proves that Read clears the field
  // instead of leaving it alone.
  r.producerKey = 5;
  MemoryEntityArchive in(bytes);
  r.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(r.producerKey, CEntityKey(0));
  EXPECT_EQ(r.trimCurveSets.size(), 2u);
}

TEST(TriangulatedSurfaceRecords, TrimmedFlagIsStoredAsOne) {
  CFullTriangulatedSurface s;
  FillFullSurface(s);
  MemoryEntityArchive out;
  s.Write(out);
  MemoryEntityArchive plain;
  // The qualified name forces the base class writer whatever the object's real class, so the
  // length of the plain part can be measured.
  static_cast<const CTriangulatedSurface&>(s).CTriangulatedSurface::Write(plain);
  // Version, plain surface record, parameter point count, four points of two doubles, then two
  // ranges of two doubles: the flag sits 104 bytes past the length of the plain record.
  const std::size_t flagAt = 4 + plain.Bytes().size() + 4 + 4 * 16 + 4 * 8;
  std::int32_t flag = 0;
  std::memcpy(&flag, out.Bytes().data() + flagAt, 4);
  EXPECT_EQ(flag, 1);
}

TEST(TriangulatedSurfaceRecords, PlainBadAndViewClassesRoundTrip) {
  CBadTriangulatedSurface bad;
  bad.points = {{1, 2, 3}};
  bad.maxDeviation = -1.0;
  bad.outOfToleranceCount = -1;
  CBadTriangulatedSurface badRead;
  RoundTrip(bad, badRead);
  EXPECT_EQ(badRead.GetTypeNumber(), 5046);
  EXPECT_EQ(badRead.points.size(), 1u);
  EXPECT_EQ(badRead.outOfToleranceCount, -1);

  CUntrimmedTriangulatedSurface view;
  view.surfaceKey = 17;
  CUntrimmedTriangulatedSurface viewRead;
  RoundTrip(view, viewRead);
  EXPECT_EQ(viewRead.surfaceKey, CEntityKey(17));

  CTriangulatedSurfacePCurve pcurve;
  pcurve.surfaceKey = 18;
  pcurve.curveSetIndex = 2;
  CTriangulatedSurfacePCurve pcurveRead;
  RoundTrip(pcurve, pcurveRead);
  EXPECT_EQ(pcurveRead.surfaceKey, CEntityKey(18));
  EXPECT_EQ(pcurveRead.curveSetIndex, 2);
}

TEST(TriangulatedSurfaceRecords, StripIndexesBeyondThePointsAreRefused) {
  CTriangulatedSurface s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  CTessStrip strip;
  // Three points allow indexes 0 to 2, so 3 is the first one out of range. Write stores it
  // unchecked; the refusal comes on reading.
  strip.words = {StripWord::Make(0, 1), 1, 3};
  s.strips = {strip};
  MemoryEntityArchive out;
  s.Write(out);
  CTriangulatedSurface r;
  ExpectArchiveError(r, out.Reader());

  // Parameter points that do not run parallel to the vertices.
  CFullTriangulatedSurface full;
  FillFullSurface(full);
  full.parameterPoints.pop_back();
  MemoryEntityArchive fullOut;
  full.Write(fullOut);
  CFullTriangulatedSurface fullRead;
  ExpectArchiveError(fullRead, fullOut.Reader());
}

TEST(TriangulatedSurfaceRecords, StoredBoxesMustHoldThePointsAndThePointsMustBeNumbers) {
  CTriangulatedSurface s;
  s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {4, 4, 9}};
  CTessStrip strip;
  strip.words = {StripWord::Make(0, 2), 1, 2, 3};
  s.strips = {strip};
  s.RecomputeBoxes();
  const CTessStrip right = s.strips[0];
  const CBox3f rightBox = s.box;
  // The stored boxes miss the far point: read back, they hold it again.
  s.box = CBox3f(CVector3f{0, 0, 0}, CVector3f{1, 1, 0});
  s.strips[0].box = s.box;
  CTriangulatedSurface read;
  RoundTrip(s, read);
  EXPECT_EQ(read.box, rightBox);
  EXPECT_EQ(read.strips[0].box, right.box);

  // A wrong box is corrected on reading, as above, but a coordinate that is not finite makes the
  // reader refuse the record.
  s.points[3].z = std::numeric_limits<float>::infinity();
  MemoryEntityArchive out;
  s.Write(out);
  CTriangulatedSurface refused;
  ExpectArchiveError(refused, out.Reader());
}

TEST(TriangulatedSurfaceBoxes, StripsWithoutWordsOrWithoutStripsGiveEmptyBoxes) {
  CTriangulatedSurface s;
  s.points = {{0, 0, 0}, {5, 5, 5}};
  s.box = SampleBox();
  // The box grows from the vertices the strips use, not from the point list: two points without a
  // strip leave it empty, and the earlier sample box is discarded.
  s.RecomputeBoxes();
  EXPECT_TRUE(s.box.IsEmpty());
  CTessStrip strip;
  strip.words = {StripWord::Make(0, 2), 1, 0};
  s.strips = {strip};
  s.RecomputeBoxes();
  // Vertices are counted per visit: the words name 0, 1 and 0 again, so two points give a count of
  // 3.
  EXPECT_EQ(s.box.count, 3);
  EXPECT_EQ(s.box.xmax, 5.0f);
}
