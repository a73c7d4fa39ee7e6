// Polyline entities and boundaries: their records old and new, the copy through a work plane, and the
// boundary builders.

#include <gtest/gtest.h>

#include <cmath>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "TessTestSupport.h"

using namespace tess_testing;
using testing_support::TestDatabase;

namespace {

// Builds a version 2 record by hand, so the reader of the old layout is tested without a writer
// for it. After the header come the box, the point count and three floats per point, then zero or
// one polyline. With no words the polyline count is 0 and the record ends there; otherwise the
// words are followed by the tag 9 and the box again.
ByteFixture OldLinearRecord(const CBox3f& box, const std::vector<CVector3f>& points, std::vector<CGridVal> words) {
  ByteFixture f;
  f.Int(2);
  f.Int(5).TessBase().Int(0).Box(box).Int(0).Int(0);
  f.Int(static_cast<std::int32_t>(points.size()));
  for (const CVector3f& p : points) f.Float(p.x).Float(p.y).Float(p.z);
  f.Int(words.empty() ? 0 : 1);
  if (!words.empty()) {
    f.Int(2).Int(static_cast<std::int32_t>(words.size()));
    for (CGridVal w : words) f.Int(static_cast<std::int32_t>(w));
    f.Int(9).Box(box);
  }
  return f;
}

// Takes the index words as they stand, so a test can also pass indexes that are out of order or
// past the store.
GridC Polyline(std::vector<CGridVal> words, std::int32_t tag = 3) {
  GridC p(CGridValSpan{words.data(), static_cast<std::int32_t>(words.size())});
  p.tag = tag;
  return p;
}

}  // namespace

// The two polylines differ on purpose: 0, 1, 2 runs consecutively and carries an arc centre on its
// middle word, while 2, 1 runs backwards. Both forms must survive the same record, together with
// their tags.
TEST(LinearRecords, CurrentVersionRoundTrips) {
  CTessLinearBase entity(5076);
  for (const CVector3f& p : {CVector3f{0, 0, 1}, CVector3f{1, 0, 1}, CVector3f{1, 1, 1}}) entity.points.Append(p);
  entity.polylines.push_back(Polyline({0, GridVal::Make(1, 4), 2}));
  entity.polylines.push_back(Polyline({2, 1}, 7));
  CTessLinearBase read(5076);
  RoundTrip(entity, read);
  EXPECT_EQ(read.points.values, entity.points.values);
  ASSERT_EQ(read.polylines.size(), 2u);
  EXPECT_EQ(read.polylines[0].GetVertex(1), GridVal::Make(1, 4));
  EXPECT_EQ(read.polylines[1].tag, 7);
}

// Old records hold three floats per point whatever the type, so the reader itself decides whether
// to keep a planar store. With a box flat at z = 2.5, types 5036 and 5113 become planar and 5076
// does not.
TEST(LinearRecords, VersionTwoPlanarStoreDependsOnTheType) {
  CBox3f flat;
  flat.AddPoint({0, 0, 2.5f});
  flat.AddPoint({4, 3, 2.5f});
  const std::vector<CVector3f> points{{0, 0, 2.5f}, {4, 3, 2.5f}, {0, 0, 2.5f}};
  struct Case {
    std::int32_t type;
    bool planar;
  };
  for (const Case c : {Case{5036, true}, Case{5076, false}, Case{5113, true}}) {
    CTessLinearBase entity(c.type);
    MemoryEntityArchive in = OldLinearRecord(flat, points, {0, 1, 0}).Archive();
    entity.Read(in);
    SCOPED_TRACE(c.type);
    EXPECT_EQ(entity.points.planar, c.planar);
    EXPECT_EQ(entity.points.Count(), 3);
    // The full point must come back in both forms. In a planar store the z of 2.5 can only come
    // from the shared offset.
    EXPECT_EQ(entity.points.Get(1), (CVector3f{4, 3, 2.5f}));
    if (c.planar) {
      EXPECT_EQ(entity.points.offset, 2.5);
    }
    ASSERT_EQ(entity.polylines.size(), 1u);
    EXPECT_TRUE(entity.polylines[0].closed);  // the repeated first index closes it
    EXPECT_EQ(entity.polylines[0].tag, 9);
    EXPECT_EQ(entity.box, flat);
  }
  // A boundary with a box that is not flat keeps three floats per point.
  CBox3f tall = flat;
  // Only the box changes here, to z from 2.5 to 7; the points still lie in one plane. So the box
  // decides the form of the store, not the points.
  tall.AddPoint({0, 0, 7});
  CTessLinearBase boundary(5036);
  MemoryEntityArchive in = OldLinearRecord(tall, points, {0, 1}).Archive();
  boundary.Read(in);
  EXPECT_FALSE(boundary.points.planar);
}

// With no points the store is still planar, but its offset is 999.99 and not the box's z of 1. The
// version 1 record below carries neither points nor polylines, so the entity must come out of it
// with an empty polyline list.
TEST(LinearRecords, EmptyAndVersionOneRecords) {
  CTessLinearBase empty(5036);
  CBox3f flat;
  flat.AddPoint({1, 1, 1});
  MemoryEntityArchive in = OldLinearRecord(flat, {}, {}).Archive();
  empty.Read(in);
  EXPECT_TRUE(empty.points.planar);
  EXPECT_EQ(empty.points.offset, 999.99);
  EXPECT_EQ(empty.points.Count(), 0);

  ByteFixture v1;
  v1.Int(1).Int(5).TessBase().Int(33).Box(flat).Int(44).Int(1);
  CTessLinearBase entity(5012);
  MemoryEntityArchive in1 = v1.Archive();
  entity.Read(in1);
  EXPECT_EQ(entity.sourceKey, CEntityKey(33));
  EXPECT_TRUE(entity.inexact);
  EXPECT_TRUE(entity.polylines.empty());
}

// Writing does not check the indexes, so the bad polyline gets into the archive and the error has
// to come from reading it back. The old layout must refuse the same fault.
TEST(LinearRecords, VerticesBeyondTheStoreAreRefused) {
  CTessLinearBase entity(5076);
  entity.points.Append({0, 0, 0});
  entity.points.Append({1, 0, 0});
  // Two points allow indexes 0 and 1 only, so both 5 and 3 are out of range.
  entity.polylines.push_back(Polyline({0, 1, 5, 3}));  // not consecutive: stored in full
  MemoryEntityArchive out;
  entity.Write(out);
  CTessLinearBase read(5076);
  ExpectArchiveError(read, out.Reader());

  CBox3f box;
  CTessLinearBase old(5076);
  ExpectArchiveError(old, OldLinearRecord(box, {{0, 0, 0}}, {0, 0x00FFFFFF}).Archive());
  ByteFixture negative;
  // The last number is the point count. A count of -3 has to be refused before it is used as a
  // size.
  negative.Int(2).Int(5).TessBase().Int(0).Box(box).Int(0).Int(0).Int(-3);
  ExpectArchiveError(old, negative.Archive());
  ByteFixture unknown;
  unknown.Int(4);
  ExpectArchiveError(old, unknown.Archive());
}

// The same value 12 is written through both classes, yet a boundary comes back with 0 and a
// toolpath with 12. Anyone who shares more of their reading code must keep this difference.
TEST(BoundaryRecords, PerpendicularIsReadAndTheToolpathValueReset) {
  CTessBoundary boundary;
  boundary.perpendicular = false;
  boundary.toolpathValue = 12;
  CTessBoundary read;
  RoundTrip(boundary, read);
  EXPECT_FALSE(read.IsPerpendicular());
  EXPECT_EQ(read.toolpathValue, 0);

  CTessToolpath toolpath(5076);
  toolpath.toolpathValue = 12;
  CTessToolpath toolpathRead(5076);
  RoundTrip(toolpath, toolpathRead);
  EXPECT_EQ(toolpathRead.toolpathValue, 12);

  ByteFixture v4;
  v4.Int(4);
  ExpectArchiveError(read, v4.Archive());
}

// SetUp registers the entity classes before a test body creates entities of those types.
// GoogleTest builds a new fixture for each test, so no entity passes from one test to the next
// through db.
class PolylineCopyTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTessellationEntityClasses(); }

  // The steps are one flat list with five numbers to a step: a kind, then its four values. In
  // these tests 0 is a rotation by an axis and degrees, 1 a translation, 2 a scale and 3 a mirror.
  // For example, 1, 1, 2, 3, 0 moves by (1, 2, 3), and ten numbers make two steps.
  CEntityKey WorkPlane(const std::vector<double>& steps) { return CreateWorkPlane(db.get(), steps); }

  // A closed outline of two half circles about (5, 0), a clockwise and a counter-clockwise one.
  CEntityKey Source() {
    CEntityKey key;
    CEntityHolderW<CTessSimpleCurve> curve(db.get(), key, CTessSimpleCurve::kTypeNumber);
    // The centre (5, 0, 0) is stored twice, as points 1 and 3, so that each arc has its own centre
    // index and the indexes run on without a jump.
    for (const CVector3f& p : {CVector3f{0, 0, 0}, CVector3f{5, 0, 0}, CVector3f{10, 0, 0}, CVector3f{5, 0, 0}})
      curve->points.Append(p);
    GridC p(4);
    p.AppendContiguous(0);
    p.AppendContiguous(GridVal::Make(1, 4));
    p.AppendContiguous(GridVal::Make(2, 0, 4));  // a break marker that the copy must keep
    p.AppendContiguous(GridVal::Make(3, 5));
    p.AppendContiguous(GridVal::Make(0));
    // Set by hand, because this curve is built in memory and does not pass through the old record
    // reader, which closes a polyline whose first index is repeated at the end.
    p.closed = true;
    curve->polylines.push_back(p);
    return key;
  }

  // Plain values taken out of the copied entity, so a test can check them after the holders inside
  // Copy have gone.
  struct Copied {
    std::vector<CVector3f> points;
    std::vector<CGridVal> words;
    bool closed;
    CBox3f box;
  };

  // Copies the source into a new curve through the work plane and returns what the tests compare.
  // The points are the whole store, not only those the polyline visits, and the words are those of
  // the first polyline.
  Copied Copy(CEntityKey source, CEntityKey workPlane) {
    CEntityKey key;
    CEntityHolderW<CTessSimpleCurve> copy(db.get(), key, CTessSimpleCurve::kTypeNumber);
    CTypedDtbObjectPtrR<CTessSimpleCurve> from(db.get(), source, true);
    copy->CopyFrom(*from, &workPlane);
    Copied c;
    for (int i = 0; i < copy->points.Count(); ++i) c.points.push_back(copy->points.Get(i));
    const GridC& p = copy->polylines.at(0);
    for (int k = 0; k < p.count; ++k) c.words.push_back(p.GetVertex(k));
    c.closed = p.closed;
    c.box = copy->box;
    // EXPECT and not ASSERT, since a fatal GoogleTest assertion needs a function that returns
    // void. The copy must not keep a link to its source.
    EXPECT_TRUE(copy->sourceKey.IsNull());
    return c;
  }

  TestDatabase db;
};

TEST_F(PolylineCopyTest, TranslationKeepsOrderKindsMarkersAndClosure) {
  const Copied c = Copy(Source(), WorkPlane({1, 1, 2, 3, 0}));
  ASSERT_EQ(c.points.size(), 4u);
  EXPECT_EQ(c.points[0], (CVector3f{1, 2, 3}));
  EXPECT_EQ(c.points[2], (CVector3f{11, 2, 3}));
  EXPECT_EQ(c.words, (std::vector<CGridVal>{0, GridVal::Make(1, 4), GridVal::Make(2, 0, 4), GridVal::Make(3, 5), 0}));
  EXPECT_TRUE(c.closed);
  // The box follows the arcs: both half circles run over the top to y = 2 + 5.
  EXPECT_FLOAT_EQ(c.box.ymax, 7.0f);
  // Neither arc dips below the line through the centres, so ymin stays at 2. A box made from the
  // vertices alone would have ymax at 2 as well.
  EXPECT_FLOAT_EQ(c.box.ymin, 2.0f);
}

// What counts is the orientation seen in the XY plane, not in space. A scale by -1 mirrors space
// but takes (x, y) to (-x, -y), a half turn, so the senses stay. One mirror in x flips them, and a
// second flips them back.
TEST_F(PolylineCopyTest, ArcSensesSwapOnlyWhenTheXYOrientationFlips) {
  struct Case {
    std::vector<double> steps;
    bool swapped;
  };
  const Case cases[] = {
      {{3, 1, 0, 0, 0}, true},               // vertical mirror
      {{0, 0, 0, 1, 90}, false},             // rotation about Z
      {{2, -1, -1, -1, 0}, false},           // negative uniform scale: XY turns half round, no mirror
      {{3, 1, 0, 0, 0, 3, 0, 1, 0, 0}, false},  // two mirrors
  };
  const CEntityKey source = Source();
  for (const Case& c : cases) {
    const Copied copied = Copy(source, WorkPlane(c.steps));
    SCOPED_TRACE(c.steps.size());
    // The source has kind 4 on word 1 and kind 5 on word 3, so a swap must exchange the two, and
    // the break marker between them must stay where it was.
    EXPECT_EQ(GridVal::Kind(copied.words[1]), c.swapped ? 5 : 4);
    EXPECT_EQ(GridVal::Kind(copied.words[3]), c.swapped ? 4 : 5);
    EXPECT_EQ(GridVal::Marker(copied.words[2]), 4);
    EXPECT_TRUE(copied.closed);
  }
}

// A quarter turn about X takes the arcs out of the XY plane, where the planar arc kinds no longer
// describe them. They become runs of chords, hence more than ten points from a source of four.
TEST_F(PolylineCopyTest, RotationOutOfThePlaneReplacesArcsByChords) {
  const Copied c = Copy(Source(), WorkPlane({0, 1, 0, 0, 90}));
  ASSERT_GT(c.points.size(), 10u);
  for (CGridVal w : c.words) EXPECT_FALSE(GridVal::IsPlanarArcCentre(w));
  // Every chord point lies on one of the two circles of radius 5 about (5, 0, 0), now in the XZ plane.
  for (const CVector3f& p : c.points) {
    EXPECT_NEAR(p.y, 0.0f, 1e-6);
    const double r = std::hypot(p.x - 5.0, p.z);
    // The second condition lets the centre (5, 0, 0) remain in the store, which is read here in
    // full even if no word refers to it.
    EXPECT_TRUE(std::fabs(r - 5.0) < 1e-4 || (p.x == 5.0f && p.z == 0.0f)) << p.x << " " << p.z;
  }
}

// Two ways to fail: a null key, and a key that exists but names a curve instead of a work plane.
TEST_F(PolylineCopyTest, MissingWorkPlaneFailsAsATypedReference) {
  const CEntityKey source = Source();
  CEntityKey key;
  CEntityHolderW<CTessSimpleCurve> copy(db.get(), key, CTessSimpleCurve::kTypeNumber);
  CTypedDtbObjectPtrR<CTessSimpleCurve> from(db.get(), source, true);
  const CEntityKey none;
  EXPECT_THROW(copy->CopyFrom(*from, &none), CExceptionSourceLocation);
  EXPECT_THROW(copy->CopyFrom(*from, &source), CExceptionSourceLocation);
}

class BoundaryBuilderTest : public PolylineCopyTest {
protected:
  // The maker is set through a free function and outlives the fixture. One test installs a lambda
  // that refers to its own local variable, so it must be removed before the next test runs.
  void TearDown() override { SetBoundaryFragMaker(nullptr); }

  // Reads the points in the order the polyline visits them, so a closing vertex shows up again at
  // the end. Words are appended to the caller's vector, which must be cleared before it is used
  // again.
  std::vector<CVector3f> Points(CEntityKey key, std::vector<CGridVal>* words = nullptr, bool* closed = nullptr) {
    CTypedDtbObjectPtrR<CTessBoundary> b(db.get(), key, true);
    std::vector<CVector3f> out;
    const GridC& p = b->polylines.at(0);
    for (int k = 0; k < p.count; ++k) {
      out.push_back(b->points.Get(GridVal::Index(p.GetVertex(k))));
      if (words) words->push_back(p.GetVertex(k));
    }
    if (closed) *closed = p.closed;
    return out;
  }
};

TEST_F(BoundaryBuilderTest, BoxBecomesRectangleOrCircle) {
  CBox3f box;
  box.AddPoint({0, 0, 3});
  box.AddPoint({10, 4, 5});
  bool closed = false;
  std::vector<CGridVal> words;
  const std::vector<CVector3f> rect = Points(CreateBoundaryFromBox(db.get(), box, false), &words, &closed);
  // The box spans z from 3 to 5, but the boundary lies at z = 0. The corners run clockwise seen
  // from above.
  EXPECT_EQ(rect, (std::vector<CVector3f>{{0, 0, 0}, {0, 4, 0}, {10, 4, 0}, {10, 0, 0}, {0, 0, 0}}));
  EXPECT_TRUE(closed);

  words.clear();
  const CEntityKey circleKey = CreateBoundaryFromBox(db.get(), box, true);
  const std::vector<CVector3f> circle = Points(circleKey, &words, &closed);
  // One start vertex, then a centre and an end for each of four quarter arcs: 1 + 4 * 2 = 9. The
  // radius is half the shorter side, 4 / 2 = 2, about (5, 2), so the first vertex is (7, 2) and
  // the box starts at x = 3.
  ASSERT_EQ(circle.size(), 9u);
  EXPECT_EQ(circle[0], (CVector3f{7, 2, 0}));
  EXPECT_EQ(circle[1], (CVector3f{5, 2, 0}));
  EXPECT_EQ(GridVal::Kind(words[1]), 4);
  EXPECT_EQ(circle[2], (CVector3f{5, 0, 0}));
  EXPECT_EQ(circle[8], circle[0]);
  CTypedDtbObjectPtrR<CTessBoundary> b(db.get(), circleKey, true);
  EXPECT_FLOAT_EQ(b->box.xmin, 3.0f);
  EXPECT_FLOAT_EQ(b->box.ymax, 4.0f);

  // A box without height gives radius 0. The result is then five equal vertices at the middle, not
  // nine with arcs of no size.
  CBox3f thin;
  thin.AddPoint({0, 2, 0});
  thin.AddPoint({10, 2, 0});
  const std::vector<CVector3f> degenerate = Points(CreateBoundaryFromBox(db.get(), thin, true));
  ASSERT_EQ(degenerate.size(), 5u);
  for (const CVector3f& p : degenerate) EXPECT_EQ(p, (CVector3f{5, 2, 0}));
}

TEST_F(BoundaryBuilderTest, RepeatedLastPointBecomesTheClosingVertex) {
  MsArray store;
  for (const CVector3f& p : {CVector3f{0, 0, 4}, CVector3f{1, 0, 4}, CVector3f{1, 1, 4}, CVector3f{0, 0, 4}})
    store.Append(p);
  // The four indexes all differ; only the coordinates of points 3 and 0 agree. The builder
  // therefore has to compare points, not indexes, to find the polyline closed.
  const GridC polyline = Polyline({0, 1, 2, 3}, 6);
  bool closed = false;
  const std::vector<CVector3f> points = Points(CreateBoundaryFromPolyline(db.get(), store.View(), polyline.View()),
                                               nullptr, &closed);
  EXPECT_EQ(points, (std::vector<CVector3f>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}));
  EXPECT_TRUE(closed);
}

// The closing test compares the first and last points: an index past the store must be refused before it.
TEST_F(BoundaryBuilderTest, AnIndexPastTheStoreIsRefusedBeforeAnyPointIsRead) {
  MsArray store;
  for (const CVector3f& p : {CVector3f{0, 0, 0}, CVector3f{1, 0, 0}}) store.Append(p);
  // The bad index stands once in last place and once in first, the two ends that the closing test
  // looks up.
  for (const std::vector<CGridVal>& indexes : {std::vector<CGridVal>{0, 1, 7}, std::vector<CGridVal>{9, 0, 1}}) {
    const GridC polyline = Polyline(indexes, 6);
    EXPECT_THROW(CreateBoundaryFromPolyline(db.get(), store.View(), polyline.View()), CExceptionSourceLocation);
  }
}

TEST_F(BoundaryBuilderTest, CurveIsRotatedFlattenedAndNamed) {
  const CEntityKey curve = Source();
  {
    // The inner block ends the write holder before the builder reads the name from the same curve.
    CEntityAttributesHolderW attributes(db.get(), curve, true);
    attributes->SetName(u"Outline");
  }
  const CEntityKey key = CreateBoundaryFromCurve(db.get(), curve, false, CQuaternion());
  std::vector<CGridVal> words;
  const std::vector<CVector3f> points = Points(key, &words);
  // The default quaternion leaves the point in place, and the arc keeps its kind.
  EXPECT_EQ(points[2], (CVector3f{10, 0, 0}));
  EXPECT_EQ(GridVal::Kind(words[1]), 4);
  CEntityAttributesHolderR attributes(db.get(), key, true);
  EXPECT_EQ(attributes->GetName().str(), u"Outline");
}

// Without a maker both builders must throw. Once one is set, BoundaryFromBox creates the boundary,
// hands its key to the maker and returns the maker's key, here 4242, rather than the boundary's
// own.
TEST_F(BoundaryBuilderTest, FragBuildersNeedTheToolpathSubsystem) {
  CBox3f box;
  box.AddPoint({0, 0, 0});
  box.AddPoint({1, 1, 0});
  EXPECT_THROW(BoundaryFromBox(db.get(), box, false), CExceptionSourceLocation);
  EXPECT_THROW(BoundaryFromFrag(db.get(), CEntityKey(1), CQuaternion()), CExceptionSourceLocation);
  CEntityKey seen;
  SetBoundaryFragMaker([&](CEntityDatabase*, CEntityKey boundary) {
    seen = boundary;
    return CEntityKey(4242);
  });
  EXPECT_EQ(BoundaryFromBox(db.get(), box, true), CEntityKey(4242));
  EXPECT_EQ(db->GetEntityTypeNumber(seen), CTessBoundary::kTypeNumber);
}
