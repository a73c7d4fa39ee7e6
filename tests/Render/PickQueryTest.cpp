// The pick query along a view ray: each kind of element measured its own way, the modes that leave edges and
// points out, the box test that lets feeders skip surfaces, and random rays into random triangle sets against a
// brute-force nearest hit.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "Render/PickQuery.h"

namespace {

// Looking down -Z from high above, screen X along +X and screen Y along +Y.
CPickQuery DownQuery(double x, double y, int mode = 0, double tolerance = 0.5) {
  return CPickQuery({x, y, 100}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, tolerance, mode);
}

CBox3f Box(float x0, float y0, float z0, float x1, float y1, float z1) {
  CBox3f box;
  box.AddPoint({x0, y0, z0});
  box.AddPoint({x1, y1, z1});
  return box;
}

TEST(PickQuery, APointOnTheRayMeasuresZero) {
  CPickQuery query = DownQuery(1, 2);
  query.OnPoint({3, 2, 0});
  query.OnPoint({1, 2, 7});
  EXPECT_EQ(query.bestDistanceSquared, 0.0);
  EXPECT_EQ(query.bestPoint, CVector3f(1, 2, 7));
}

TEST(PickQuery, ModeTwoIgnoresPointsAndDegenerateSegmentsButNotSegments) {
  CPickQuery query = DownQuery(0, 0, 2);
  query.OnPoint({0, 0, 0});
  query.OnSegment({1, 1, 0}, {1, 1, 0});
  query.OnArc({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  EXPECT_EQ(query.bestDistanceSquared, -1.0);
  query.OnSegment({-1, 0, 0}, {3, 0, 0});
  EXPECT_EQ(query.bestDistanceSquared, 1.0) << "snapped to its start, one unit from the ray";
}

TEST(PickQuery, SegmentsSnapToTheirNearerEnd) {
  struct Case {
    CVector3f start, end;
    CVector3f snapped;
    bool inside;
  };
  // Crossing the ray a quarter along; passing it beyond the end.
  const Case cases[] = {{{-1, 0, 0}, {3, 0, 0}, {-1, 0, 0}, true}, {{2, 0, 0}, {5, 0, 0}, {2, 0, 0}, false}};
  for (const Case& c : cases) {
    CPickQuery query = DownQuery(0, 0);
    query.OnSegment(c.start, c.end);
    EXPECT_EQ(query.bestPoint, c.snapped);
    EXPECT_EQ(query.segmentPointFound, c.inside ? 1 : 0);
    if (c.inside) {
      EXPECT_NEAR(query.segmentPoint.x, 0.0f, 1e-6f);
    }
  }
}

TEST(PickQuery, EdgeOnAndDegenerateTrianglesGiveNoHit) {
  struct Case {
    CVector3f a, b, c;
  };
  const Case cases[] = {{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}, {{-1, -1, 0}, {1, 1, 0}, {2, 2, 0}}};
  for (const Case& c : cases) {
    CPickQuery query = DownQuery(0, 0);
    query.OnTriangle(c.a, c.b, c.c);
    EXPECT_EQ(query.triangleFound, 0);
    EXPECT_EQ(query.bestDistanceSquared, -1.0);
  }
  CPickQuery query = DownQuery(0.1, 0.1);
  query.OnTriangle({-1, -1, 4}, {2, -1, 4}, {-1, 2, 4});
  EXPECT_EQ(query.triangleFound, 1);
  EXPECT_NEAR(query.hitPoint.z, 4.0f, 1e-5f);
  EXPECT_NEAR(query.bestDistanceSquared, 96.0 * 96.0, 1e-3);
  EXPECT_EQ(query.bestPoint, CVector3f(-1, -1, 4)) << "the nearest vertex";
}

TEST(PickQuery, TheSameAnglesDoNotRebuildTheRotation) {
  CPickQuery query = DownQuery(0, 0);
  query.SetRotation(0, 0, 1.0f);
  EXPECT_FALSE(query.rotationIsIdentity);
  query.rotation = CQuaternion(0, 0, 1, 0);
  query.SetRotation(0, 0, 1.0f);
  EXPECT_EQ(query.rotation.z, 1.0);
  query.SetRotation(0, 0, 0);
  EXPECT_TRUE(query.rotationIsIdentity);
  EXPECT_TRUE(query.rotation.IsIdentity());
}

TEST(PickQuery, BoxesPassWheneverTheRayComesWithinTheTolerance) {
  struct Case {
    double x, y;
    CBox3f box;
    bool mayHit;
  };
  const Case cases[] = {
      {0, 0, CBox3f(), false},
      {0, 0, Box(-50, -50, -50, 50, 50, 50), true},      // through the middle, far from every edge
      {0, 0, Box(10, 10, 0, 20, 20, 1), false},          // beside it
      {9.7, 15, Box(10, 10, 0, 20, 20, 1), true},        // within the tolerance of a face
      {9.4, 15, Box(10, 10, 0, 20, 20, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(DownQuery(c.x, c.y).MayHitBox(c.box), c.mayHit) << c.x << ", " << c.y;
  // A tilted ray through a long thin box.
  const CPickQuery tilted({0, 0, 100}, {0.6, 0, -0.8}, {0.8, 0, 0.6}, {0, 1, 0}, 0.01, 0);
  EXPECT_TRUE(tilted.MayHitBox(Box(74, -1, 1, 76, 1, 2)));
}

// The nearest hit along the ray by the textbook ray-triangle intersection.
std::optional<double> HitParameter(const CVector3d& o, const CVector3d& d, const CVector3d& a, const CVector3d& b,
                                   const CVector3d& c) {
  const CVector3d e1 = b - a, e2 = c - a, p = CrossProduct(d, e2);
  const double det = e1.Dot(p);
  if (std::fabs(det) < 1e-12) return std::nullopt;
  const CVector3d s = o - a;
  const double u = s.Dot(p) / det;
  const CVector3d q = CrossProduct(s, e1);
  const double v = d.Dot(q) / det;
  if (u < 0 || v < 0 || u + v > 1) return std::nullopt;
  return e2.Dot(q) / det;
}

TEST(PickQuery, RandomRaysPickTheNearestTriangleHit) {
  std::mt19937 random(85);
  std::uniform_real_distribution<double> coordinate(-10.0, 10.0), tilt(-0.3, 0.3);
  int hits = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::array<CVector3f, 3>> triangles(30);
    for (auto& t : triangles)
      for (CVector3f& v : t) v = ToVector3f(CVector3d(coordinate(random), coordinate(random), coordinate(random)));
    const CVector3d d = UnitVector3d(CVector3d(tilt(random), tilt(random), -1.0));
    const CVector3d u = UnitVector3d(CrossProduct(CVector3d(0, 1, 0), d)), v = CrossProduct(d, u);
    const CVector3d o = CVector3d(coordinate(random) * 0.5, coordinate(random) * 0.5, 0) - d * 100.0;
    CPickQuery query(o, d, u, v, 0.1, 0);
    std::optional<double> best;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      const auto& t = triangles[i];
      query.OnTriangle(t[0], t[1], t[2]);
      const auto h = HitParameter(o, d, ToVector3d(t[0]), ToVector3d(t[1]), ToVector3d(t[2]));
      if (h && (!best || *h < *best)) {
        best = h;
        bestIndex = i;
      }
    }
    ASSERT_EQ(query.triangleFound == 1, best.has_value()) << "round " << round;
    if (!best) continue;
    ++hits;
    EXPECT_EQ(query.triangle[0], triangles[bestIndex][0]) << "round " << round;
    EXPECT_NEAR(std::sqrt(query.bestDistanceSquared), *best, 1e-3) << "round " << round;
  }
  EXPECT_GT(hits, 50);
}

}  // namespace
