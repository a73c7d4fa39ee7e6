#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Machining/DropCutterOracle.h"
#include "Machining/CutterQueries/DropCutterQuery.h"

namespace {

using drop_oracle::Triangle;

constexpr double kStart = -1000.0;

CDropCutterQuery QueryAt(double x, double y, const CCutterShape& cutter, double z = kStart) {
  return CDropCutterQuery(x, y, z, cutter);
}

void ExpectNear(const CVector3d& got, const CVector3d& want, double tolerance = 1e-12) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(DropCutterQuery, StartsAsTheCallerSetsIt) {
  const CCutterShape ball(5, 5);
  const CDropCutterQuery q = QueryAt(1, 2, ball, 3);
  EXPECT_EQ(q.contactPoint, CVector3d(1, 2, 3));
  EXPECT_EQ(q.contactNormal, CVector3d(0, 0, 1));
  EXPECT_EQ(q.profileSegment, 0);
  EXPECT_FALSE(q.onCornerArc || q.onBulge || q.alwaysFacets || q.smoothing);
  EXPECT_EQ(q.ReachHeight(0), 0.0);
  EXPECT_EQ(q.ReachHeight(25), 5.0);
  EXPECT_EQ(q.ReachHeight(25.0001), -1.0);
}

TEST(DropCutterQuery, VertexContacts) {
  const double s75 = std::sqrt(0.75);
  struct Case {
    const char* name;
    CCutterShape cutter;
    CVector3f vertex;
    bool inclusive;
    bool raised;
    double z;
    CVector3d normal;
    bool corner;
    int32_t segment;
  };
  const std::vector<CutterProfileSegment> shank = {{{5, 0}, {6, 10}}};
  const Case cases[] = {
      {"ball over a vertex on its axis", CCutterShape(5, 5), {0, 0, 2}, false, true, 2, {0, 0, 1}, true, 0},
      {"flat rim, strict search", CCutterShape(5, 0), {5, 0, 1}, false, true, 1, {0, 0, 1}, false, 0},
      {"flat rim, inclusive search, one-point table", CCutterShape(5, 0), {5, 0, 1}, true, false, kStart, {0, 0, 1},
       false, 0},
      {"flat rim, inclusive search, on the flank", CCutterShape::ConstructWithProfile(5, 0, shank, 1, 0), {5, 0, 1},
       true, true, 1, CVector3d(-10, 0, 1) / std::sqrt(101.0), false, 1},
      {"corner at 4.5", CCutterShape(5, 1), {4.5, 0, 0}, false, true, -(1 - s75), {-0.5, 0, s75}, true, 0},
      {"beyond the table", CCutterShape(5, 1), {5.01f, 0, 0}, false, false, kStart, {0, 0, 1}, false, 0},
      {"flat bottom of a bull", CCutterShape(5, 1), {0, 3.5, 7}, false, true, 7, {0, 0, 1}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDropCutterQuery q = QueryAt(0, 0, c.cutter);
    q.DropOnVertex(c.vertex, false, c.inclusive);
    EXPECT_NEAR(q.z, c.z, 1e-15);
    if (!c.raised) {
      EXPECT_EQ(q.contactPoint, CVector3d(0, 0, kStart));
      continue;
    }
    EXPECT_EQ(q.contactPoint, drop_oracle::D(c.vertex));
    ExpectNear(q.contactNormal, c.normal);
    EXPECT_EQ(q.onCornerArc, c.corner);
    EXPECT_EQ(q.profileSegment, c.segment);
  }
}

TEST(DropCutterQuery, VertexOnTheAxisOfATabledPieceHasAFiniteNormal) {
  // A drill point: a cone from the axis; a vertex right under the tip.
  const std::vector<CutterProfileSegment> point = {{{0, 0}, {3, 2}}, {{3, 2}, {3, 10}}};
  const CCutterShape drill = CCutterShape::ConstructProfileOnly(point, 2, 0);
  CDropCutterQuery q = QueryAt(1, 1, drill);
  q.DropOnVertex({1, 1, 4}, false, false);
  EXPECT_EQ(q.z, 4.0);
  EXPECT_EQ(q.profileSegment, 1);
  EXPECT_TRUE(std::isfinite(q.contactNormal.x) && std::isfinite(q.contactNormal.y));
  EXPECT_EQ(q.contactNormal, CVector3d(0, 0, 1));
  // A profile-defined tool never uses the analytic part: off the axis the cone lifts it.
  CDropCutterQuery off = QueryAt(0, 0, drill);
  off.DropOnVertex({1.5, 0, 4}, false, false);
  EXPECT_DOUBLE_EQ(off.z, 3.0);
  EXPECT_EQ(off.profileSegment, 1);
}

TEST(DropCutterQuery, SmoothingLeavesTheCuttingPartOfVerticesToTheEdgeRecords) {
  const CCutterShape bull(5, 1);
  CDropCutterQuery q = QueryAt(0, 0, bull);
  q.smoothing = true;
  q.DropOnVertex({1, 0, 3}, false, false);
  EXPECT_EQ(q.z, kStart);
  q.DropOnVertex({1, 0, 3}, true, false);
  EXPECT_EQ(q.z, 3.0);
}

TEST(DropCutterQuery, EdgeContacts) {
  const CCutterShape flat(5, 0);
  {
    // A level edge at plan distance 3 under the flat: its height, at the foot of the perpendicular.
    CDropCutterQuery q = QueryAt(0, 0, flat);
    q.DropOnEdge({-10, 3, 2}, {10, 3, 2}, false);
    EXPECT_EQ(q.z, 2.0);
    ExpectNear(q.contactPoint, {0, 3, 2});
    EXPECT_EQ(q.contactNormal, CVector3d(0, 0, 1));
    EXPECT_FALSE(q.onCornerArc);
  }
  {
    // A sloped edge under the flat rests on the rim where the edge crosses it.
    CDropCutterQuery q = QueryAt(0, 0, flat);
    q.DropOnEdge({-10, 3, 0}, {10, 3, 2}, false);
    EXPECT_NEAR(q.z, 0 + 2 * (4 + 10) / 20.0, 1e-12);  // at x = 4 on the rim circle
    ExpectNear(q.contactPoint, {4, 3, 1.4});
    EXPECT_TRUE(q.onCornerArc);
    const CVector3d n = q.contactNormal, edge(20, 0, 2), rim(-3, 4, 0);
    EXPECT_NEAR(n.Dot(edge), 0, 1e-12);
    EXPECT_NEAR(n.Dot(rim), 0, 1e-12);
    EXPECT_NEAR(n.Dot(n), 1, 1e-12);
  }
  {
    // A ball over a level edge at plan distance e < c.
    const double c = 4, e = 2.5;
    const CCutterShape ball(c, c);
    CDropCutterQuery q = QueryAt(0, 0, ball);
    q.DropOnEdge({-10, float(e), 1}, {10, float(e), 1}, false);
    EXPECT_NEAR(q.z, 1 - (c - std::sqrt(c * c - e * e)), 1e-12);
    EXPECT_TRUE(q.onCornerArc);
  }
  {
    // A vertical edge belongs to its vertices.
    CDropCutterQuery q = QueryAt(0, 0, flat);
    q.DropOnEdge({1, 1, 0}, {1, 1, 9}, false);
    EXPECT_EQ(q.z, kStart);
  }
}

TEST(DropCutterQuery, EdgeAndFacetOrderDoNotMatter) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> coordinate(-4, 4);
  const CCutterShape cutters[] = {CCutterShape(3, 3), CCutterShape(3, 0), CCutterShape(3, 1)};
  for (const CCutterShape& cutter : cutters) {
    for (int trial = 0; trial < 200; ++trial) {
      const CVector3f p(coordinate(random), coordinate(random), coordinate(random));
      const CVector3f q(coordinate(random), coordinate(random), coordinate(random));
      const CVector3f r(coordinate(random), coordinate(random), coordinate(random));
      CDropCutterQuery a = QueryAt(0, 0, cutter), b = QueryAt(0, 0, cutter);
      a.DropOnEdge(p, q, false);
      b.DropOnEdge(q, p, false);
      EXPECT_EQ(a.z, b.z);
      CDropCutterQuery c = QueryAt(0, 0, cutter), d = QueryAt(0, 0, cutter);
      c.DropOnFacet(p, q, r, false);
      d.DropOnFacet(p, r, q, false);  // the other way round in plan
      EXPECT_EQ(c.z, d.z);
      EXPECT_EQ(c.contactPoint, d.contactPoint);
    }
  }
}

// An edge that lifts the cutter from far below lifts it to the same rest and contact from any start below that
// rest, however close, and leaves a start at or above it alone: nothing the edge can lift is passed over as too low.
// A drop from a start just below where a primitive alone rests reaches that rest with the same contact, and one
// from the rest or above stays put: what tells beforehand that a primitive cannot lift the cutter must not refuse
// one that lifts it by a hair.
TEST(DropCutterQuery, PrimitivesLiftToTheirRestFromEveryStartBelowIt) {
  const std::vector<CutterProfileSegment> flank = {{{3, 3}, {4, 6}}};
  struct Case {
    const char* name;
    CCutterShape cutter;
    bool tableOnly;
  };
  const Case cases[] = {{"ball", CCutterShape(3, 3), false},
                        {"ball with a flank", CCutterShape::ConstructWithProfile(3, 3, flank, 1, 0), false},
                        {"flank only", CCutterShape::ConstructWithProfile(3, 3, flank, 1, 0), true},
                        {"bull", CCutterShape(3, 1), false},
                        {"flat", CCutterShape(3, 0), false}};
  enum Primitive { kEdge, kVertex, kFacet };
  // A random facet seldom holds the contact of its plane: it gets more trials.
  struct Kind {
    Primitive primitive;
    const char* name;
    int trials, lifts;
  };
  const Kind primitives[] = {{kEdge, "edge", 2000, 500}, {kVertex, "vertex", 2000, 500}, {kFacet, "facet", 8000, 300}};
  const double belows[] = {1e-14, 1e-12, 1e-9, 1e-6, 1e-3, 0.1, 2.0};
  std::mt19937 random(4099);
  std::uniform_real_distribution<float> coordinate(-4.5f, 4.5f), unit(0, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [primitive, name, trials, lifts] : primitives) {
      SCOPED_TRACE(name);
      int lifted = 0;
      for (int trial = 0; trial < trials; ++trial) {
        CVector3f p(coordinate(random), coordinate(random), coordinate(random));
        CVector3f q(coordinate(random), coordinate(random), coordinate(random));
        CVector3f r(coordinate(random), coordinate(random), coordinate(random));
        if (unit(random) < 0.2f) r.z = q.z = p.z;  // level
        if (unit(random) < 0.2f) {
          // Grazing the rim: the nearest plan point a hair inside or outside the reach.
          const double a = unit(random) * 6.3, rim = c.cutter.profileTable.back().x * (1.0 + (unit(random) - 0.5) * 1e-6);
          const CVector2d n(std::cos(a), std::sin(a));
          p = CVector3f(float(rim * n.x - 5 * n.y), float(rim * n.y + 5 * n.x), p.z);
          q = CVector3f(float(rim * n.x + 5 * n.y), float(rim * n.y - 5 * n.x), q.z);
          r = CVector3f(float(rim * n.x * 1.5), float(rim * n.y * 1.5), r.z);
          if (primitive == kVertex) p = CVector3f(float(rim * n.x), float(rim * n.y), p.z);
        }
        // A copy: clang before 16 cannot capture a structured binding.
        const auto drop = [&, kind = primitive](CDropCutterQuery& query) {
          if (kind == kEdge) query.DropOnEdge(p, q, c.tableOnly);
          else if (kind == kVertex) query.DropOnVertex(p, false, false);
          else query.DropOnFacet(p, q, r, c.tableOnly);
        };
        CDropCutterQuery rest = QueryAt(0, 0, c.cutter);
        drop(rest);
        if (rest.z == kStart) continue;
        ++lifted;
        for (const double below : belows) {
          CDropCutterQuery from = QueryAt(0, 0, c.cutter, rest.z - below);
          if (!(from.z < rest.z)) continue;
          drop(from);
          ASSERT_EQ(from.z, rest.z) << trial << " from " << below << " below";
          ASSERT_EQ(from.contactPoint, rest.contactPoint) << trial;
          ASSERT_EQ(from.contactNormal, rest.contactNormal) << trial;
          ASSERT_EQ(from.profileSegment, rest.profileSegment) << trial;
        }
        for (const double above : {0.0, 1e-12}) {
          CDropCutterQuery from = QueryAt(0, 0, c.cutter, rest.z + above);
          drop(from);
          ASSERT_EQ(from.z, rest.z + above) << trial;
        }
      }
      EXPECT_GT(lifted, lifts);
    }
  }
}

TEST(DropCutterQuery, LevelFacets) {
  const CCutterShape bull(5, 1);
  CDropCutterQuery over = QueryAt(1, 1, bull);
  over.DropOnFacet({0, 0, 2}, {4, 0, 2}, {0, 4, 2}, true);  // tableOnly does not hide the axis' own facet
  EXPECT_EQ(over.z, 2.0);
  EXPECT_EQ(over.contactPoint, CVector3d(1, 1, 2));
  CDropCutterQuery beside = QueryAt(5, 5, bull);
  beside.DropOnFacet({0, 0, 2}, {4, 0, 2}, {0, 4, 2}, false);
  EXPECT_EQ(beside.z, kStart);  // its edges carry it there
  CCutterShape bulged(5, 0);
  bulged.SetFlatBulge(0.1);
  CDropCutterQuery low = QueryAt(1, 1, bulged);
  low.DropOnFacet({0, 0, 2}, {4, 0, 2}, {0, 4, 2}, false);
  EXPECT_DOUBLE_EQ(low.z, 2.5);
  EXPECT_TRUE(low.onBulge);
}

TEST(DropCutterQuery, TiesKeepTheFirstContact) {
  const CCutterShape flat(5, 0);
  CDropCutterQuery q = QueryAt(0, 0, flat);
  q.DropOnVertex({1, 0, 3}, false, false);
  q.DropOnVertex({0, 1, 3}, false, false);
  EXPECT_EQ(q.contactPoint, CVector3d(1, 0, 3));
  EXPECT_FALSE(q.RaiseTo(3, true));
  EXPECT_FALSE(q.onBulge);
  EXPECT_TRUE(q.RaiseTo(3.5, true));
  EXPECT_TRUE(q.onBulge);
}

TEST(DropCutterQuery, BoxCanRaise) {
  CCutterShape bulged(5, 0);
  bulged.SetFlatBulge(0.1);  // reaches 0.5 below the tip
  const CDropCutterQuery q = QueryAt(0, 0, bulged, 10);
  EXPECT_TRUE(q.BoxCanRaise(CBox3f()));
  EXPECT_TRUE(q.BoxCanRaise(CBox3f({5, 5, 0}, {6, 6, 9.5f})));    // top exactly z - depth
  EXPECT_FALSE(q.BoxCanRaise(CBox3f({5, 5, 0}, {6, 6, 9.4f})));
  EXPECT_FALSE(q.BoxCanRaise(CBox3f({5.1f, -1, 0}, {6, 1, 20})));  // beyond the reach in x
  EXPECT_TRUE(q.BoxCanRaise(CBox3f({4.9f, 4.9f, 0}, {6, 6, 20})));  // a square test, not a circle
}

TEST(DropCutterQuery, CorrectCornerContactPutsTheRealCutterOnTheContact) {
  CCutterShape bull(5, 1);
  bull.SetFlatBulge(0.1);
  CDropCutterQuery q = QueryAt(0, 0, bull);
  q.contactPoint = {4.5, 0, 2};
  q.onBulge = true;
  q.CorrectCornerContact(false);
  const double s = std::sqrt(0.75);
  EXPECT_DOUBLE_EQ(q.z, 2 - (1 - s));  // the corner stands 1 - sqrt(0.75) above the tip there
  EXPECT_TRUE(q.onCornerArc);
  EXPECT_FALSE(q.onBulge);
  ExpectNear(q.contactNormal, {-0.5, 0, s});
  q.contactPoint = {3, 0, 2};
  q.contactNormal = {0.6, 0, 0.8};
  q.CorrectCornerContact(true);
  EXPECT_EQ(q.z, 2.0);
  EXPECT_EQ(q.contactNormal, CVector3d(0.6, 0, 0.8));
}

TEST(DropCutterQuery, ShoveOnAFlatPatchTakesTheMarginAndNoMore) {
  const CCutterShape ball(2, 2);
  // A level patch with no lift: its parameters are the plane barycentric weights.
  const CVector3f v0(0, 0, 1), v1(10, 0, 1), v2(0, 10, 1);
  struct Case {
    double x;
    bool accepted;
  };
  for (const Case c : {Case{11.0, true}, Case{12.0, false}, Case{-0.9, true}}) {
    CDropCutterQuery q = QueryAt(c.x, 0.5, ball);
    EXPECT_EQ(q.ShoveOnQuadric(v0, v1, v2, 0, 1, 0, 1, 0, 1), c.accepted) << c.x;
    EXPECT_NEAR(q.z, c.accepted ? 1.0 : kStart, 1e-14);
    if (c.accepted) {
      ExpectNear(q.contactPoint, {c.x, 0.5, 1.0});
      ExpectNear(q.contactNormal, {0, 0, 1});
    }
  }
}

// Every primitive of a triangle against the brute force, for each kind of cutter.
TEST(DropCutterQuery, TrianglePrimitivesEqualTheBruteForce) {
  struct Kind {
    const char* name;
    double R, c;
  };
  const Kind kinds[] = {{"ball", 3, 3}, {"flat", 3, 0}, {"bull", 3, 1}, {"thin bull", 3, 0.25}};
  std::mt19937 random(2027);
  std::uniform_real_distribution<float> coordinate(-4, 4), unit(0, 1);
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const CCutterShape cutter(kind.R, kind.c);
    const drop_oracle::Cutter oracle{kind.R, kind.c};
    int raised = 0;
    for (int trial = 0; trial < 3000; ++trial) {
      Triangle t;
      for (auto& p : t.p) p = CVector3f(coordinate(random), coordinate(random), coordinate(random));
      const float pick = unit(random);
      if (pick < 0.15f) t.p[2].z = t.p[1].z = t.p[0].z;  // level
      else if (pick < 0.25f) t.p[1].z = t.p[0].z;        // a level edge
      else if (pick < 0.3f) t.p[2] = CVector3f(t.p[1].x, t.p[1].y, t.p[1].z + 1);  // vertical
      const double x = coordinate(random), y = coordinate(random);
      CDropCutterQuery q = QueryAt(x, y, cutter);
      for (int i = 0; i < 3; ++i) {
        q.DropOnVertex(t.p[i], false, false);
        q.DropOnEdge(t.p[i], t.p[(i + 1) % 3], false);
      }
      q.DropOnFacet(t.p[0], t.p[1], t.p[2], false);
      const auto expected = drop_oracle::Drop(oracle, x, y, {t});
      if (!expected) {
        EXPECT_EQ(q.z, kStart) << trial;
        continue;
      }
      ++raised;
      ASSERT_NEAR(q.z, *expected, 1e-9) << trial << " at " << x << ", " << y;
      // The contact lies on the triangle's plane side and on the cutter's surface.
      const double r = std::hypot(q.contactPoint.x - x, q.contactPoint.y - y);
      EXPECT_NEAR(q.contactPoint.z - q.z, oracle.Under(std::min(r, kind.R)), 1e-9) << trial;
    }
    EXPECT_GT(raised, 1000);
  }
}

}  // namespace
