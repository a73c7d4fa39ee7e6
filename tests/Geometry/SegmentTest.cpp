#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Curves/Segment.h"

namespace {

TEST(Segment, DegenerateSegmentAnswersTheMiddle) {
  const CSegment2d point({2, 3}, {2, 3});
  EXPECT_EQ(point.ProjectParameter({7, 7}), 0.5);
  const CClosestParam c = point.Closest({5, 7});
  EXPECT_EQ(c.t, 0.5);
  EXPECT_EQ(c.distanceSquared, 25.0);
  // Exactly the stored point, not (1 - t) p + t p rounded.
  const CSegment2d odd({0.1, 0.7}, {0.1, 0.7});
  EXPECT_EQ(odd.PointAt(0.3), CVector2d(0.1, 0.7));
  const CSegment3d point3({1, 1, 1}, {1, 1, 1});
  EXPECT_EQ(point3.ProjectParameter({0, 0, 0}), 0.5);
  EXPECT_EQ(point3.Closest({1, 1, 3}).distanceSquared, 4.0);
  EXPECT_EQ(point.CircleParameters({0, 0}, 1), std::make_pair(0.5, -1.0));
  EXPECT_EQ(point3.SphereParameters({0, 0, 0}, 1), std::make_pair(0.5, -1.0));
  double t = 7;
  EXPECT_FALSE(point.CrossingParameter(CSegment2d({0, 0}, {5, 5}), t));
  EXPECT_EQ(t, 7);
}

TEST(Segment, ProjectionIsUnclampedButClosestIsClamped) {
  const CSegment2d s({0, 0}, {2, 0});
  EXPECT_EQ(s.ProjectParameter({4, 1}), 2.0);
  const CClosestParam c = s.Closest({4, 1});
  EXPECT_EQ(c.t, 1.0);
  EXPECT_EQ(c.distanceSquared, 5.0);
  EXPECT_EQ(s.Closest({-1, 0}).t, 0.0);
}

struct CrossingCase {
  CVector2d a, b;
  bool crosses;
  double t;
};

TEST(Segment, CrossingParameter) {
  const CSegment2d s({0, 0}, {1, 0});
  const CrossingCase cases[] = {
      {{0.5, 0}, {0.5, 1}, true, 0.5},     // end on the line, other end above
      {{0.5, 0}, {0.5, -1}, false, 0},     // end on the line, other end below
      {{3, -1}, {3, 1}, true, 3.0},        // beyond the end: unclamped
      {{0, 1}, {1, 2}, false, 0},          // both above
      {{-1, 1}, {1, -1}, true, 0.0},
  };
  for (const auto& c : cases) {
    double t = -99;
    EXPECT_EQ(s.CrossingParameter(CSegment2d(c.a, c.b), t), c.crosses);
    if (c.crosses) {
      EXPECT_DOUBLE_EQ(t, c.t);
    }
  }
}

struct IntersectCase {
  CVector2d a, b, c, d;
  bool meets;
  double t;
};

TEST(Segment, IntersectsClosedSegments) {
  const IntersectCase cases[] = {
      {{0, 0}, {1, 0}, {1, 0}, {2, 0}, true, 1.0},       // touching collinear
      {{0, 0}, {1, 0}, {1.5, 0}, {2, 0}, false, 0},      // collinear with a gap
      {{0, 0}, {0, 1}, {0, 2}, {0, 3}, false, 0},        // vertical collinear with a gap
      {{0, 0}, {0, 2}, {0, 1}, {0, 3}, true, 0.5},       // vertical overlap
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, false, 0},        // diagonal collinear with a gap
      {{0, 0}, {2, 2}, {1, 1}, {3, 3}, true, 0.5},       // diagonal overlap
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, 0.5},       // proper crossing
      {{0, 0}, {2, 0}, {1, 0}, {1, 5}, true, 0.5},       // T touch
      {{0, 0}, {2, 0}, {1, 0.1}, {1, 5}, false, 0},      // misses
      {{5, 5}, {5, 5}, {0, 0}, {2, 2}, false, 0},        // a point on the other's line, beyond it
      {{1, 1}, {1, 1}, {0, 0}, {2, 2}, true, 0.5},       // a point on the other segment
      {{0, 0}, {2, 2}, {5, 5}, {5, 5}, false, 0},
      {{0, 0}, {2, 2}, {1, 1}, {1, 1}, true, 0.5},
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}, true, 0.5},       // the same point twice
      {{1, 1}, {1, 1}, {1, 2}, {1, 2}, false, 0},
  };
  for (const auto& c : cases) {
    const CSegment2d s(c.a, c.b), o(c.c, c.d);
    EXPECT_EQ(s.Intersects(o), c.meets);
    double t = -1;
    EXPECT_EQ(s.Intersects(o, &t), c.meets);
    if (c.meets) {
      EXPECT_DOUBLE_EQ(t, c.t);
    }
  }
}

TEST(Segment, ClosestLineParameters) {
  struct Case {
    CVector2d a, b, c, d;
    double s, t;
  };
  const Case cases[] = {
      {{0, 0}, {1, 0}, {0, 0}, {1, 0}, 0.5, 0.5},    // identical: middle of the overlap
      {{0, 0}, {1, 0}, {2, 1}, {3, 1}, 2, 0},        // parallel, apart: s is not clamped
      {{0, 0}, {2, 0}, {1, -1}, {1, 1}, 0.5, 0.5},   // crossing
      {{0, 0}, {2, 0}, {3, 3}, {3, 3}, 1.5, 0.5},    // second line a point
      {{1, 1}, {1, 1}, {0, 0}, {4, 0}, 0.5, 0.25},   // first line a point
      {{1, 1}, {1, 1}, {0, 0}, {0, 0}, 0.5, 0.5},    // both points
  };
  for (const auto& c : cases) {
    const auto [s, t] = ClosestLineParameters(c.a, c.b, c.c, c.d);
    EXPECT_DOUBLE_EQ(s, c.s);
    EXPECT_DOUBLE_EQ(t, c.t);
  }
}

TEST(Segment, ClosestToSegmentPairsThePointWithItsNearestOnTheOther) {
  // The lines cross at s = 0.3 beyond the other's start; the true nearest pair is (4, 0) with (4, 1).
  const CClosestParam c = CSegment2d({0, 0}, {10, 0}).ClosestToSegment(CSegment2d({4, 1}, {6, 3}));
  EXPECT_DOUBLE_EQ(c.t, 0.4);
  EXPECT_DOUBLE_EQ(c.distanceSquared, 1.0);
  // Tie between the two ends goes to the far end.
  const CClosestParam tie = CSegment2d({0, 0}, {0, 2}).ClosestToSegment(CSegment2d({1, -5}, {1, 7}));
  EXPECT_EQ(tie.distanceSquared, 1.0);
}

TEST(Segment, PointToSegmentDistances) {
  EXPECT_EQ(SquaredDistancePointToSegment2d({3, 4}, {0, 0}, {0, 0}), 25.0);
  EXPECT_EQ(SquaredDistancePointToSegment2d({1, 4}, {0, 0}, {2, 0}), 16.0);
  EXPECT_EQ(SquaredDistancePointToSegment2d({5, 4}, {0, 0}, {2, 0}), 25.0);
  EXPECT_EQ(SquaredDistancePointToSegment({1, 0, 2}, {0, 0, 0}, {0, 0, 0}), 5.0);
  EXPECT_EQ(SquaredDistancePointToSegment({-1, 0, 2}, {0, 0, 0}, {0, 0, 4}), 1.0);
}

TEST(Segment, CircleAndSphereParameters) {
  const auto [tc, h] = CSegment2d({0, 0}, {2, 0}).CircleParameters({1, 1}, 1);
  EXPECT_EQ(tc, 0.5);
  EXPECT_EQ(h, 0.0);
  const auto [tc2, h2] = CSegment2d({0, 0}, {2, 0}).CircleParameters({1, 0}, 1);
  EXPECT_EQ(tc2 - std::sqrt(h2), 0.0);
  EXPECT_EQ(tc2 + std::sqrt(h2), 1.0);
  const auto [ts, hs] = CSegment3d({0, 0, 0}, {0, 0, 4}).SphereParameters({0, 3, 2}, 5);
  EXPECT_EQ(ts, 0.5);
  EXPECT_EQ(hs, 1.0);  // half chord 4 = sqrt(1) * length 4
}

TEST(Segment, LerpAndPointTowardsMidpoint) {
  EXPECT_EQ(LerpVector3d({0.1, 0.2, 0.3}, {0.1, 0.2, 0.3}, 0.7), CVector3d(0.1, 0.2, 0.3));
  EXPECT_EQ(LerpVector3d({0, 0, 0}, {2, 4, 6}, 0.5), CVector3d(1, 2, 3));
  const CVector3d c(1, 2, 3);
  EXPECT_EQ(PointTowardsMidpoint(c, c, c, 2.5, true), CVector3d(1, 2, 5.5));
  EXPECT_EQ(PointTowardsMidpoint(c, c, c, 2.5, false), CVector3d(1, 2, 0.5));
  // distance -1 keeps p's own distance from c; the direction is that of the midpoint of p and q.
  const CVector3d towards = PointTowardsMidpoint({3, 0, 0}, {0, 0, 0}, {0, 3, 0}, -1.0, true);
  EXPECT_NEAR(towards.x, 3 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(towards.y, 3 / std::sqrt(2.0), 1e-15);
  EXPECT_EQ(PointTowardsMidpoint({4, 0, 0}, {0, 0, 0}, {4, 0, 0}, 2, true), CVector3d(2, 0, 0));
}

TEST(Segment, ProfileAngleAtHeight) {
  EXPECT_DOUBLE_EQ(ProfileAngleAtHeight(1, 1), M_PI / 2);
  EXPECT_DOUBLE_EQ(ProfileAngleAtHeight(0.5, 1), M_PI / 3);
  EXPECT_DOUBLE_EQ(ProfileAngleAtHeight(1.5, 1), 2 * M_PI / 3);
  EXPECT_DOUBLE_EQ(ProfileAngleAtHeight(2, 1), M_PI);
  EXPECT_EQ(ProfileAngleAtHeight(0, 1), 0.0);
}

// Brute force over dense samples of one segment with the exact distance to the other.
double SampledSegmentDistance(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& d) {
  double best = 1e300;
  for (int i = 0; i <= 4000; ++i) best = std::min(best, SquaredDistancePointToSegment(a + (b - a) * (i / 4000.0), c, d));
  for (int i = 0; i <= 4000; ++i) best = std::min(best, SquaredDistancePointToSegment(c + (d - c) * (i / 4000.0), a, b));
  return best;
}

TEST(Segment, ClosestPointsMatchDenseSampling) {
  std::mt19937 random(20261215);
  std::uniform_real_distribution<double> coordinate(-5, 5);
  auto p3 = [&] { return CVector3d(coordinate(random), coordinate(random), coordinate(random)); };
  for (int trial = 0; trial < 300; ++trial) {
    const CVector3d a = p3(), b = p3(), c = p3(), d = p3(), q = p3();
    const CSegment3d s(a, b);
    // Point queries: the returned parameter is the sampled minimum's.
    double best = 1e300, bestT = 0;
    for (int i = 0; i <= 20000; ++i) {
      const double t = i / 20000.0;
      const CVector3d e = q - (a + (b - a) * t);
      if (e.Dot(e) < best) best = e.Dot(e), bestT = t;
    }
    const CClosestParam cp = s.Closest(q);
    EXPECT_NEAR(cp.distanceSquared, best, 1e-6) << trial;
    EXPECT_NEAR(cp.t, bestT, 1e-3) << trial;

    const double expected3 = SampledSegmentDistance(a, b, c, d);
    EXPECT_NEAR(s.ClosestToSegment(CSegment3d(c, d)).distanceSquared, expected3, 1e-5 * (1 + expected3)) << trial;

    const CVector3d a2(a.x, a.y, 0), b2(b.x, b.y, 0), c2(c.x, c.y, 0), d2(d.x, d.y, 0);
    const double expected2 = SampledSegmentDistance(a2, b2, c2, d2);
    const CClosestParam r2 = CSegment2d({a.x, a.y}, {b.x, b.y}).ClosestToSegment(CSegment2d({c.x, c.y}, {d.x, d.y}));
    EXPECT_NEAR(r2.distanceSquared, expected2, 1e-5 * (1 + expected2)) << trial;
    const CVector3d onThis = a2 + (b2 - a2) * r2.t;
    EXPECT_NEAR(SquaredDistancePointToSegment(onThis, c2, d2), r2.distanceSquared, 1e-9 * (1 + expected2));
  }
}

TEST(Segment, ClosestToParallelAndDegenerateSegments) {
  struct Case {
    CVector3d a, b, c, d;
    double distanceSquared3d, distanceSquared2d;  // the 2D case drops z
  };
  const Case cases[] = {
      {{0, 0, 0}, {4, 0, 0}, {1, 1, 0}, {3, 1, 0}, 1, 1},    // parallel overlap
      {{0, 0, 0}, {4, 0, 0}, {6, 1, 0}, {9, 1, 0}, 5, 5},    // parallel apart
      {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {2, 3, 0}, 9, 9},    // other degenerate, inside
      {{0, 0, 0}, {4, 0, 0}, {7, 4, 0}, {7, 4, 0}, 25, 25},  // other degenerate, beyond
      {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 4}, 2, 2},    // this degenerate
      {{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, 2, 1},    // this degenerate, 2D projection inside
      // Short and perpendicular: the determinant is tiny, yet the lines are not parallel.
      {{0, 0, 0}, {0.001, 0, 0}, {0, 1, 0}, {0, 1.001, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(CSegment3d(c.a, c.b).ClosestToSegment(CSegment3d(c.c, c.d)).distanceSquared, c.distanceSquared3d);
    const CSegment2d s({c.a.x, c.a.y}, {c.b.x, c.b.y}), o({c.c.x, c.c.y}, {c.d.x, c.d.y});
    EXPECT_DOUBLE_EQ(s.ClosestToSegment(o).distanceSquared, c.distanceSquared2d);
  }
}

}  // namespace
