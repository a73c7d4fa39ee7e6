#include "Machining/Weave/WeaveContact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Machining/FibreContactOracle.h"

namespace {

using fibre_oracle::Outline;

// ---- closed forms ----

struct VertexCase {
  const char* name;
  CCutterShape cutter;
  CVector3d p;
  double half;  // the half chord; -1: no contact
};

TEST(FibreContact, VertexHalfChordsAreTheClosedForms) {
  const double R = 3, r = 3, rf = 2, rc = 1;
  const auto ball = [&](double y, double z) { return std::sqrt(r * r - (r - z) * (r - z) - y * y); };
  const auto bull = [&](double y, double z) {
    const double rho = rf + std::sqrt(z * (2 * rc - z));
    return std::sqrt(rho * rho - y * y);
  };
  const VertexCase cases[] = {
      {"flat inside", CCutterShape(R, 0), {1, 0.5, 2}, std::sqrt(R * R - 0.25)},
      {"flat at the tip", CCutterShape(R, 0), {1, -2, 0}, std::sqrt(R * R - 4)},
      {"flat beyond", CCutterShape(R, 0), {1, 3.5, 2}, -1},
      {"flat below", CCutterShape(R, 0), {1, 0, -0.01}, -1},
      {"ball low", CCutterShape(r, r), {0, 0.5, 0.4}, ball(0.5, 0.4)},
      {"ball at the centre height", CCutterShape(r, r), {0, 1, 3}, ball(1, 3)},
      {"ball above", CCutterShape(r, r), {0, 1, 7}, std::sqrt(r * r - 1)},
      {"ball tip", CCutterShape(r, r), {2, 0, 0}, 0},
      {"bull in the corner", CCutterShape(3, 1), {0, 0.7, 0.3}, bull(0.7, 0.3)},
      {"bull at the tip", CCutterShape(3, 1), {0, 0.7, 0}, std::sqrt(rf * rf - 0.49)},
      {"bull flat only", CCutterShape(3, 1), {0, 2.5, 0}, -1},
      {"bull above", CCutterShape(3, 1), {0, 2.5, 4}, std::sqrt(9 - 6.25)},
  };
  for (const VertexCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CFibreContactTool tool(c.cutter);
    CFibreContactAccumulator acc(tool);
    const bool both = acc.AddVertex(c.p);
    if (c.half < 0) {
      EXPECT_FALSE(acc.hasLow || acc.hasHigh);
      continue;
    }
    ASSERT_TRUE(both);
    EXPECT_NEAR(acc.lowX, c.p.x - c.half, 1e-12);
    EXPECT_NEAR(acc.highX, c.p.x + c.half, 1e-12);
    EXPECT_NEAR(acc.lowOffset.x, c.half, 1e-12);
    EXPECT_NEAR(acc.lowOffset.y, c.p.y, 1e-12);
    // Unit normals leaning away from the contact towards the axis.
    EXPECT_NEAR(std::sqrt(acc.lowNormal.Dot(acc.lowNormal)), 1.0, 1e-12);
    EXPECT_LE(acc.lowNormal.x, 0.0);
    EXPECT_GE(acc.highNormal.x, 0.0);
  }
}

// A square facet [0, 10]^2 at height 1 under a flat cutter of radius 2, as two triangles, along fibres at fixed X
// (along = world Y, across = world X - fibre).
TEST(FibreContact, FacetUnderAFlatCutter) {
  const CFibreContactTool tool(CCutterShape(2, 0));
  struct Case {
    double fibreX, lo, hi;
    bool touches;
  };
  const double s3 = std::sqrt(3.0);
  for (const Case c : {Case{5, -2, 12, true}, Case{11, -s3, 10 + s3, true}, Case{0, -2, 12, true},
                       Case{-1.5, -std::sqrt(4 - 2.25), 10 + std::sqrt(4 - 2.25), true}, Case{12.5, 0, 0, false}}) {
    const auto local = [&](double x, double y) { return CVector3d(y, x - c.fibreX, 1.0); };
    CFibreContactAccumulator acc(tool);
    acc.AddTriangle(local(0, 0), local(10, 0), local(10, 10));
    acc.AddTriangle(local(0, 0), local(10, 10), local(0, 10));
    ASSERT_EQ(acc.hasLow && acc.hasHigh, c.touches) << c.fibreX;
    if (!c.touches) continue;
    EXPECT_NEAR(acc.lowX, c.lo, 1e-12) << c.fibreX;
    EXPECT_NEAR(acc.highX, c.hi, 1e-12) << c.fibreX;
  }
}

TEST(FibreContact, HeightLimitsOfElements) {
  const CFibreContactTool flat(CCutterShape(2, 0));
  {
    // A triangle at the tip level gives nothing at once; an edge there touches the flat bottom.
    CFibreContactAccumulator acc(flat);
    EXPECT_FALSE(acc.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_FALSE(acc.hasLow || acc.hasHigh);
    EXPECT_TRUE(acc.AddEdge({0, 1, 0}, {1, 1, 0}));
    EXPECT_NEAR(acc.lowX, -std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(acc.highX, 1 + std::sqrt(3.0), 1e-12);
  }
  {
    // A profile table point: a vertex at its height belongs to the segment below it.
    const Outline outline = {{{0, 0}, {3, 3}}, {{3, 3}, {5, 10}}};
    const CFibreContactTool cone(CCutterShape::ConstructProfileOnly(outline, 2, 0));
    CFibreContactAccumulator acc(cone);
    ASSERT_TRUE(acc.AddVertex({0, 0, 3}));
    EXPECT_NEAR(acc.lowX, -3, 1e-12);
    EXPECT_EQ(acc.lowSegment, 1);
    acc.Reset();
    ASSERT_TRUE(acc.AddVertex({0, 0, 3.5}));
    EXPECT_NEAR(acc.lowX, -(3 + 2 * 0.5 / 7), 1e-12);
    EXPECT_EQ(acc.lowSegment, 2);
  }
}

TEST(FibreContact, IntervalsClipToTheExtentWithoutContact) {
  const CCutterShape cutter(2, 0);
  const CFibreContactTool tool(cutter);
  CFibreContactAccumulator acc(tool);
  ASSERT_TRUE(acc.AddVertex({1, 0, 1}));  // [-1, 3]
  struct Case {
    float lo, hi;
    float wantLo, wantHi;
    bool loClipped, hiClipped;
  };
  for (const Case c : {Case{-5, 5, -1, 3, false, false}, Case{0, 5, 0, 3, true, false}, Case{-5, 2, -1, 2, false, true},
                       Case{-1, 3, -1, 3, false, false}}) {
    const CWeaveInterval i = WeaveIntervalFromContact(acc, c.lo, c.hi, {0, 1}, {1, 0}, cutter);
    EXPECT_EQ(i.lo, c.wantLo);
    EXPECT_EQ(i.hi, c.wantHi);
    EXPECT_EQ(i.loContact.code == CWeaveInterval::kNoContact, c.loClipped);
    EXPECT_EQ(i.hiContact.code == CWeaveInterval::kNoContact, c.hiClipped);
    EXPECT_EQ(i.loCell, 0);
    EXPECT_EQ(i.loMark, -1);
  }
  // The contact is encoded in world axes: along world Y the low end's offset points +Y (azimuth 1).
  const CWeaveInterval i = WeaveIntervalFromContact(acc, -5, 5, {0, 1}, {1, 0}, cutter);
  EXPECT_FLOAT_EQ(i.loContact.azimuth, 1.0f);
  EXPECT_FLOAT_EQ(i.hiContact.azimuth, 3.0f);
}

// Random edges and triangles in a fibre's frame for every cutter kind, taper included; each contact interval's
// ends equal the ends found by bisecting the overlap of the cutter solid with the element.
TEST(FibreContact, EndsMatchBisectionOfTheSolidOverlap) { EXPECT_GT(fibre_oracle::CheckAgainstBisection(20261215, 16), 40); }

// One accumulator reset between fibres, as the fills use it, answers bit for bit as a fresh one per fibre: a
// facet swept over neighbouring fibres (the same edge vectors), then facets and edges with nothing in common.
TEST(FibreContact, AReusedAccumulatorAnswersAsAFreshOne) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> along(-4, 4), across(-4.5, 4.5), height(-1.5, 7), step(0.05, 0.6);
  int both = 0;
  for (const fibre_oracle::CutterCase& c : fibre_oracle::Cutters()) {
    SCOPED_TRACE(c.name);
    const CFibreContactTool tool(c.cutter);
    CFibreContactAccumulator reused(tool);
    for (int trial = 0; trial < 60; ++trial) {
      std::array<CVector3d, 3> p;
      for (CVector3d& q : p) q = {along(random), across(random), height(random)};
      const bool edge = trial % 5 == 4;
      const int fibres = trial % 3 == 0 ? 1 : 8;
      const double shift = step(random);
      for (int f = 0; f < fibres; ++f) {
        CFibreContactAccumulator fresh(tool);
        reused.Reset();
        const bool a = edge ? fresh.AddEdge(p[0], p[1]) : fresh.AddTriangle(p[0], p[1], p[2]);
        const bool b = edge ? reused.AddEdge(p[0], p[1]) : reused.AddTriangle(p[0], p[1], p[2]);
        ASSERT_EQ(a, b) << trial << " fibre " << f;
        for (CVector3d& q : p) q.y -= shift;
        if (!a) continue;
        ++both;
        EXPECT_EQ(fresh.lowX, reused.lowX);
        EXPECT_EQ(fresh.highX, reused.highX);
        EXPECT_TRUE(fresh.lowOffset == reused.lowOffset && fresh.highOffset == reused.highOffset) << trial;
        EXPECT_TRUE(fresh.lowNormal == reused.lowNormal && fresh.highNormal == reused.highNormal) << trial;
        EXPECT_EQ(fresh.lowSegment, reused.lowSegment);
        EXPECT_EQ(fresh.highSegment, reused.highSegment);
        EXPECT_EQ(fresh.lowSlope, reused.lowSlope);
        EXPECT_EQ(fresh.highSlope, reused.highSlope);
      }
    }
  }
  EXPECT_GT(both, 500);
}

}  // namespace
