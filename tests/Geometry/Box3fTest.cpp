/*
 * Checks the float box: how its limits and count grow with points, other boxes and arcs, how
 * squared distance, overlap, containment and projection are measured, and how it passes through a
 * versioned record. Most expected values are small enough to be exact in float, so they are
 * compared with EXPECT_EQ. The general squared distance is also compared with a separate clamping
 * calculation on random points. Each test builds its own boxes, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Box3f.h"
#include "Runtime/Exceptions.h"

namespace {

// Both corners are counted, so this box starts with count 2; the merge test below builds on that.
CBox3f UnitCube() { return CBox3f(CVector3f(0, 0, 0), CVector3f(1, 1, 1)); }

TEST(Box3f, EmptyBoxAndAddPoint) {
  CBox3f box;
  EXPECT_EQ(box.count, 0);
  EXPECT_EQ(box.xmin, kEmptyRangeLoF);
  EXPECT_EQ(box.zmax, kEmptyRangeHiF);
  // The first point has to replace both sentinel limits on every axis, so xmin and xmax both
  // become 1.
  box.AddPoint({1, 2, 3});
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.xmin, 1);
  EXPECT_EQ(box.xmax, 1);
  EXPECT_EQ(box.ymin, 2);
  EXPECT_EQ(box.zmax, 3);
  const CBox3f once = box;
  // The count is of points added, not of distinct points: a repeated point leaves the limits alone
  // but raises the count to 2.
  box.AddPoint({1, 2, 3});
  EXPECT_EQ(box.count, 2);
  CBox3f expected = once;
  expected.count = 2;
  EXPECT_EQ(box, expected);
}

TEST(Box3f, ConstructorsFromPoints) {
  // The corners may come in any order: x values 3 and 1 give the range 1 to 3, and equal z values
  // give a range of zero width.
  const CBox3f two(CVector3f(3, -1, 5), CVector3f(1, 2, 5));
  EXPECT_EQ(two.count, 2);
  EXPECT_EQ(two.xmin, 1);
  EXPECT_EQ(two.xmax, 3);
  EXPECT_EQ(two.ymin, -1);
  EXPECT_EQ(two.ymax, 2);
  EXPECT_EQ(two.zmin, 5);
  EXPECT_EQ(two.zmax, 5);
  const CBox3f three(CVector3f(0, 0, 0), CVector3f(1, 1, 1), CVector3f(-1, 0.5f, 2));
  EXPECT_EQ(three.count, 3);
  EXPECT_EQ(three.xmin, -1);
  EXPECT_EQ(three.ymax, 1);
  EXPECT_EQ(three.zmax, 2);
}

TEST(Box3f, AddBoxIgnoresEmptyAndCopiesIntoEmpty) {
  CBox3f box = UnitCube();
  const CBox3f before = box;
  box.AddBox(CBox3f());
  EXPECT_EQ(box, before);
  CBox3f empty;
  empty.AddBox(before);
  EXPECT_EQ(empty, before);
  // The counts add up, 2 + 2 = 4. Only x and y grow, because z = 0.5 already lies within 0 to 1.
  box.AddBox(CBox3f(CVector3f(-1, 0.5f, 0.5f), CVector3f(0.5f, 3, 0.5f)));
  EXPECT_EQ(box.count, 4);
  EXPECT_EQ(box.xmin, -1);
  EXPECT_EQ(box.ymax, 3);
  EXPECT_EQ(box.zmin, 0);
  EXPECT_EQ(box.zmax, 1);
}

TEST(Box3f, SquaredDistanceOnTheBoundaryIsZero) {
  const CBox3f box = UnitCube();
  // The last point is the centre of the cube, so the distance is zero throughout the solid and not
  // just on its faces.
  const CVector3f onBox[] = {{0.5f, 0.5f, 1}, {1, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}};
  for (const auto& p : onBox) EXPECT_EQ(box.SquaredDistance(p), 0.0);
  EXPECT_EQ(box.SquaredDistance({-1, -1, 0.5f}), 2.0);
}

TEST(Box3f, SquaredDistanceOfNotANumberIsTakenFromBelow) {
  const CBox3f box = UnitCube();
  // Comparisons with NaN are false, so code that falls through to a gap of 0 would report the
  // point as inside. The NaN must reach the result instead.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(box.SquaredDistance({nan, 0.5f, 0.5f})));
}

// Brute force: the nearest point of the box is the clamped point.
double ClampedDistance(const CBox3f& box, const CVector3f& p) {
  // Gives the gap on one axis, or 0 within the range: 6 against -1 to 4 gives 2. The parameters
  // are double, so the float limits are widened before subtracting.
  auto axis = [](double v, double lo, double hi) { return v < lo ? lo - v : (v > hi ? v - hi : 0.0); };
  const double dx = axis(p.x, box.xmin, box.xmax);
  const double dy = axis(p.y, box.ymin, box.ymax);
  const double dz = axis(p.z, box.zmin, box.zmax);
  return dx * dx + dy * dy + dz * dz;
}

TEST(Box3f, SquaredDistanceMatchesClampingInAllRegions) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<float> within(0.0f, 1.0f);
  // Starting at 0.05 keeps an outside coordinate clearly beyond its face, so a point can't slip
  // into the neighbouring region.
  std::uniform_real_distribution<float> outside(0.05f, 3.0f);
  const CBox3f box(CVector3f(-1, 2, 10), CVector3f(4, 3, 10.5f));
  auto coordinate = [&](int region, float lo, float hi) {
    if (region == 0) return lo - outside(random);
    if (region == 2) return hi + outside(random);
    return lo + (hi - lo) * within(random);
  };
  // The region number holds three base-3 digits for x, y and z: 0 below, 1 within, 2 above. Region
  // 14 is 1, 1, 2, a point over the upper z face.
  for (int region = 0; region < 27; ++region) {
    for (int trial = 0; trial < 200; ++trial) {
      const CVector3f p(coordinate(region / 9, box.xmin, box.xmax), coordinate(region / 3 % 3, box.ymin, box.ymax),
                        coordinate(region % 3, box.zmin, box.zmax));
      const double expected = ClampedDistance(box, p);
      EXPECT_NEAR(box.SquaredDistance(p), expected, 1e-12 * (1 + expected)) << region;
    }
  }
}

TEST(Box3f, SquaredDistanceXY) {
  const CBox3f box = UnitCube();
  struct Case {
    CVector3f lo, hi;
    double expected;
  };
  // Only x and y count: the second box lies at z = 9 and still has distance 0. Diagonal neighbours
  // add both gaps, so 2 in x and 3 in y give 4 + 9 = 13.
  const Case cases[] = {
      {{1, 0, 5}, {2, 1, 6}, 0},     // shares an edge
      {{0.2f, 0.2f, 9}, {0.3f, 0.3f, 9}, 0},
      {{-3, 0, 0}, {-2, 1, 0}, 4},   // left
      {{3, 0, 0}, {4, 1, 0}, 4},     // right
      {{0, -4, 0}, {1, -3, 0}, 9},   // below
      {{0, 3, 0}, {1, 4, 0}, 4},     // above
      {{-3, -4, 0}, {-2, -3, 0}, 13}, {{-3, 3, 0}, {-2, 4, 0}, 8},
      {{3, -4, 0}, {4, -3, 0}, 13},   {{3, 3, 0}, {4, 4, 0}, 8},
  };
  for (const auto& c : cases) EXPECT_EQ(box.SquaredDistanceXY(CBox3f(c.lo, c.hi)), c.expected);
}

TEST(Box3f, IntersectsAndContains) {
  const CBox3f box = UnitCube();
  // The boxes share just the corner (1, 1, 1), and touching counts as intersecting.
  EXPECT_TRUE(box.Intersects(CBox3f(CVector3f(1, 1, 1), CVector3f(2, 2, 2))));
  EXPECT_FALSE(box.Intersects(CBox3f(CVector3f(1.01f, 0, 0), CVector3f(2, 1, 1))));
  EXPECT_FALSE(box.Intersects(CBox3f(CVector3f(0, 0, -2), CVector3f(1, 1, -0.5f))));
  EXPECT_TRUE(box.Contains({1, 0, 0.5f}));
  EXPECT_FALSE(box.Contains({1, 0, 1.5f}));
}

TEST(Box3f, OctantAndProjection) {
  EXPECT_EQ(Octant({0, 0, 0}), 0);
  // Only coordinates above zero set a bit. Here x and z do, giving 5, while y would add 2.
  EXPECT_EQ(Octant({0.5f, -1, 2}), 5);
  EXPECT_EQ(Octant({1, 1, 1}), 7);
  const CBox3f box = UnitCube();
  EXPECT_EQ(box.ProjectOnAxis({1, 1, 0}), CIntervalF(0, 2));
  EXPECT_EQ(box.ProjectOnAxis({-1, 0, 0}), CIntervalF(-1, 0));
  // The axis is not normalised. The lowest corner sum is -1 from y alone, the highest 0.5 + 2 =
  // 2.5 from x and z.
  EXPECT_EQ(box.ProjectOnAxis({0.5f, -1, 2}), CIntervalF(-1, 2.5f));
}

TEST(Box3f, CentreAndDiagonal) {
  const CBox3f box(CVector3f(0, 2, 0.1f), CVector3f(1, 4, 0.1f));
  EXPECT_EQ(box.Centre(), CVector3f(0.5f, 3, 0.1f));
  EXPECT_DOUBLE_EQ(UnitCube().DiagonalLength(), std::sqrt(3.0));
}

struct ArcCase {
  bool clockwise;
  CVector3f start, end;
  int count;
  float xmin, xmax, ymin, ymax;
};

TEST(Box3f, AddArcAddsTheAxisExtremesItPasses) {
  const ArcCase cases[] = {
      {false, {1, 0, 2}, {0, 1, 2}, 2, 0, 1, 0, 1},     // quarter: only the ends
      {true, {1, 0, 2}, {0, 1, 2}, 4, -1, 1, -1, 1},    // three quarters: -x and -y
      {false, {1, 0, 2}, {1, 0, 2}, 1, 1, 1, 0, 0},     // start = end: the start only
      {false, {0, -1, 2}, {0, 1, 2}, 3, 0, 1, -1, 1},   // half through +x
  };
  for (const auto& c : cases) {
    CBox3f box;
    box.AddArc(c.clockwise, c.start, CVector3f(0, 0, 2), c.end, false);
    EXPECT_EQ(box.count, c.count);
    EXPECT_EQ(box.xmin, c.xmin);
    EXPECT_EQ(box.xmax, c.xmax);
    EXPECT_EQ(box.ymin, c.ymin);
    EXPECT_EQ(box.ymax, c.ymax);
    EXPECT_EQ(box.zmin, 2);
    EXPECT_EQ(box.zmax, 2);
  }
  CBox3f skipped;
  // With the last argument true the start is left out. The quarter passes no axis extreme between
  // its ends, so only (0, 1, 0) is counted.
  skipped.AddArc(false, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, true);
  EXPECT_EQ(skipped.count, 1);
  EXPECT_EQ(skipped.xmin, 0);
}

TEST(Box3f, RecordRoundTripAndVersions) {
  const CBox3f box(CVector3f(0, 2, 0.1f), CVector3f(1, 4, 0.1f));
  const CBox3fRecord record = box.ToRecord();
  EXPECT_EQ(record.version, 2);
  EXPECT_EQ(CBox3f::FromRecord(record), box);
  CBox3fRecord old = record;
  old.version = 1;
  EXPECT_EQ(CBox3f::FromRecord(old), box);
  // Versions below the known range are refused with the same message as newer ones.
  for (int version : {0, 3, -1}) {
    CBox3fRecord bad = record;
    bad.version = version;
    try {
      CBox3f::FromRecord(bad);
      FAIL() << version;
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
    }
  }
}

}  // namespace
