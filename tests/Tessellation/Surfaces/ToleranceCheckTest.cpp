// The tolerance check: samples against their own and neighbouring triangles, the collect threshold, the
// bounded refinement of collected samples, the cell ranges, angles, areas and altitudes, and the point
// location queries on its triangles.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "Tessellation/Entities/TessToleranceCheck.h"

using namespace surface_testing;

namespace {

// A flat patch lifted by h(u, v) over the parameter plane, so that each sample's deviation is known.
std::unique_ptr<ClosedFormSurface> Lifted(std::function<double(double, double)> h) {
  return std::make_unique<ClosedFormSurface>(CInterval{-100, 100}, CInterval{-100, 100},
                                             [h](double u, double v) { return CVector3d(u, v, h(u, v)); });
}

const CVector3f kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 0};
const CVector2d kUA{0, 0}, kUB{1, 0}, kUC{0, 1};

}  // namespace

TEST(ToleranceCheck, NothingMeasuredGivesZeroAndNoCount) {
  CTessToleranceCheck check(1, 0.1);
  int count = -7;
  EXPECT_EQ(check.MaxDeviation(&count), 0.0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(CTessToleranceCheck().MaxDeviation(), 0.0);
}

TEST(ToleranceCheck, SampleAtTheThresholdIsKeptNotCollected) {
  auto surface = Lifted([](double, double) { return 0.5; });
  CTessToleranceCheck check(1, 0.5);
  check.MeasureTriangle(kUA, kUB, kUC, kA, kB, kC, *surface, nullptr, nullptr, nullptr);
  check.MeasureTriangle(kUA, kUB, kUC, kA, kB, kC, *surface, nullptr, nullptr, nullptr);
  EXPECT_EQ(check.CollectedCount(), 0u);
  EXPECT_EQ(check.KeptMaximum(), 0.25);
  int count = -1;
  EXPECT_EQ(check.MaxDeviation(&count), 0.5);
  EXPECT_EQ(count, 0);
}

TEST(ToleranceCheck, SamplesBeyondTheThresholdAreCollectedAndRefined) {
  auto surface = Lifted([](double, double) { return 0.5; });
  CTessToleranceCheck check(1, 0.1);
  check.MeasureTriangle(kUA, kUB, kUC, kA, kB, kC, *surface, nullptr, nullptr, nullptr);
  EXPECT_EQ(check.CollectedCount(), 4u);
  int count = 0;
  EXPECT_EQ(check.MaxDeviation(&count), 0.5);
  // Refinement stops once the running maximum exceeds the next key, so equal keys are all walked.
  EXPECT_EQ(count, 4);
}

TEST(ToleranceCheck, NeighbourAcrossAnEdgeCanOnlyLowerTheSample) {
  // A ridge along the edge B-C: its midpoint lies on the neighbour's plane, not on the own triangle's.
  auto surface = Lifted([](double u, double v) { return u + v >= 0.999 && u + v <= 1.001 ? 0.3 : 0.0; });
  const CVector3f raised{1, 1, 0.6f};
  CTessToleranceCheck alone, withNeighbour;
  alone.MeasureTriangle(kUA, kUB, kUC, kA, kB, kC, *surface, nullptr, nullptr, nullptr);
  withNeighbour.MeasureTriangle(kUA, kUB, kUC, kA, kB, kC, *surface, &raised, nullptr, nullptr);
  EXPECT_NEAR(alone.MaxDeviation(), 0.3, 1e-6);
  EXPECT_LT(withNeighbour.MaxDeviation(), alone.MaxDeviation());
}

TEST(ToleranceCheck, NotANumberIsNeverWithinTolerance) {
  auto surface = Lifted([](double, double) { return std::nan(""); });
  CTessToleranceCheck check(1, 0.1);
  check.MeasureTriangle(kUA, kUB, kUC, kA, kB, kC, *surface, nullptr, nullptr, nullptr);
  EXPECT_TRUE(std::isnan(check.MaxDeviation()));
}

TEST(ToleranceCheck, RefinementIsBoundedByTheNumberOfTriangleVisits) {
  // Two million records and a thousand collected samples of one key: limit 500, so 501 are refined.
  auto surface = Lifted([](double u, double v) { return 4.5 * (u - v) * (u - v); });
  CTessToleranceCheck check(1, 0.1);
  const CVector2d q1{0, 0}, q2{1, 0}, q3{0, 1}, q4{1, 1};
  const CVector3f p1{0, 0, 0}, p2{1, 0, 0}, p3{0, 1, 0}, p4{1, 1, 0};
  check.AddTriangle(p3, p4, p1);
  check.AddTriangle(p2, p4, p1);
  for (int i = 2; i < 2000000; ++i) check.AddTriangle({1000, 1000, 1000}, {1001, 1000, 1000}, {1000, 1001, 1000});
  for (int i = 0; i < 500; ++i) check.MeasureQuad(q1, q2, q3, q4, p1, p2, p3, p4, *surface);
  ASSERT_EQ(check.CollectedCount(), 1000u);
  ASSERT_EQ(check.Triangles().size(), 2000000u);
  int count = 0;
  EXPECT_EQ(check.MaxDeviation(&count), 0.5);
  EXPECT_EQ(count, 501);
}

TEST(ToleranceCheck, CellRangeRunsFromOneBelowToTwoAbove) {
  CTessToleranceCheck check(1);
  check.AddTriangle({0.2f, 0.5f, 0.5f}, {0.7f, 0.5f, 0.5f}, {0.5f, 0.6f, 0.5f});
  const CCheckTriangle& t = check.Triangles().at(0);
  EXPECT_EQ(t.lowX, -1);
  EXPECT_EQ(t.highX, 2);
  struct Case {
    double x;
    bool held;
  };
  for (const Case& c : {Case{-1.0, true}, Case{-1.0001, false}, Case{0.5, true}, Case{2.9999, true},
                        Case{3.0, false}}) {
    const double d = check.DistanceToTriangles({c.x, 0.5, 0.5}, 0.0);
    EXPECT_EQ(d != -1.0, c.held) << c.x;
  }
}

TEST(ToleranceCheck, PointTriangleDistanceUsesTheFootOrTheEdges) {
  struct Case {
    CVector3f a, b, c;
    CVector3d p;
    double d2;
  };
  const Case cases[] = {
      {kA, kB, kC, {0.25, 0.25, 2}, 4},          // foot inside
      {kA, kB, kC, {2, 0, 0}, 1},                // beyond vertex B
      {kA, kB, kC, {0.5, -1, 0}, 1},             // beside edge A-B
      {kA, kB, {2, 0, 0}, {0.5, 1, 0}, 1},       // degenerate: edges only
      {kA, kA, kA, {0, 3, 4}, 25},               // a point triangle
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(PointTriangleDistance2(c.a, c.b, c.c, c.p), c.d2);
}

TEST(ToleranceCheck, AnglesAreasAndAltitudes) {
  CTessToleranceCheck angles(2);
  angles.AddTriangle({0, 0, 0}, {0, 0, 0}, {1, 0, 0});
  EXPECT_EQ(angles.MinAngle(), 0.0);
  CTessToleranceCheck right(2);
  right.AddTriangle({0, 0, 0}, {4, 0, 0}, {0, 3, 0});
  EXPECT_NEAR(right.MinAngle(), std::atan2(3.0, 4.0) * 180 / kPi, 1e-5);
  EXPECT_EQ(CTessToleranceCheck().MinAngle(), 360.0);

  EXPECT_EQ(SignedParameterArea({0, 0}, {1, 0}, {0, 1}), 0.5);
  EXPECT_EQ(SignedParameterArea({0, 0}, {0, 1}, {1, 0}), -0.5);
  EXPECT_NEAR(TriangleMinAltitude({0, 0, 0}, {3, 0, 0}, {0, 4, 0}), 2.4, 1e-12);
  EXPECT_EQ(TriangleMinAltitude({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), 0.0);

  auto flat = Lifted([](double, double) { return 0.0; });
  CTessToleranceCheck quad;
  // Corners 1 (0,0), 2 (1,0), 3 (0,1), 4 (1,1): both triangles counter-clockwise.
  quad.MeasureQuad({0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, *flat);
  EXPECT_EQ(std::abs(quad.ParameterArea()), 1.0);
  EXPECT_EQ(quad.MaxDeviation(), 0.0);
}

TEST(ToleranceCheck, ParameterNearnessShrinksWithSmallExtents) {
  CTessToleranceCheck check(CVector2d{0.5, 4.0});
  EXPECT_DOUBLE_EQ(check.UTolerance(), 0.225);
  EXPECT_DOUBLE_EQ(check.VTolerance(), 0.45);
}

TEST(PointLocation, SeamHintChoosesTheParameterSideWhateverIsNearer) {
  CTessToleranceCheck check(CVector2d{1, 1});
  check.AddTriangleWithParameters(kA, kB, kC, {0.0, 0.0}, {0.1, 0.0}, {0.0, 0.1});
  check.AddTriangleWithParameters({0, 0, 0.001f}, {1, 0, 0.001f}, {0, 1, 0.001f}, {1.0, 0.0}, {1.1, 0.0},
                                  {1.0, 0.1});
  std::int32_t triangle = -1;
  check.ClosestPointWithParameters({0.2, 0.2, 0.0}, {1.0, 0.0}, &triangle, nullptr, nullptr, nullptr);
  EXPECT_EQ(triangle, 1);
  check.ClosestPointWithParameters({0.2, 0.2, 0.001}, {0.0, 0.0}, &triangle, nullptr, nullptr, nullptr);
  EXPECT_EQ(triangle, 0);
  // Without a hint near either, the nearer in space wins.
  check.ClosestPointWithParameters({0.2, 0.2, 0.0}, {0.5, 0.5}, &triangle, nullptr, nullptr, nullptr);
  EXPECT_EQ(triangle, 0);
}

TEST(PointLocation, VertexTiesKeepTheFirstEdgeCandidate) {
  CTessToleranceCheck check(1);
  check.AddTriangle(kA, kB, kC);
  std::int32_t triangle = -1;
  double w1 = -1, w2 = -1;
  bool onEdge = false;
  const CVector3d p = check.ClosestPoint({1, 0, 0}, &triangle, &w1, &w2, &onEdge);
  EXPECT_EQ(triangle, 0);
  EXPECT_EQ(w1, 1.0);
  EXPECT_EQ(w2, 0.0);
  EXPECT_TRUE(onEdge);
  EXPECT_EQ(p.x, 1.0);
}

TEST(PointLocation, ParameterQueriesGiveEdgeOrInteriorWeights) {
  CTessToleranceCheck check(CVector2d{1, 1});
  check.AddTriangleWithParameters(kA, kB, kC, kUA, kUB, kUC);
  struct Case {
    CVector2d query;
    double w1, w2;
    bool onEdge;
  };
  // Edge 2-0 runs from (0, 1) to (0, 0): t = 0.25 is (0, 0.75).
  const Case cases[] = {{{0.0, 0.75}, 0.0, 0.75, true}, {{0.5, 0.0}, 0.5, 0.0, true}, {{0.25, 0.25}, 0.25, 0.25, false}};
  for (const Case& c : cases) {
    std::int32_t triangle = -1;
    double w1 = -1, w2 = -1;
    bool onEdge = !c.onEdge;
    check.LocateParameter(c.query, &triangle, &w1, &w2, &onEdge);
    EXPECT_EQ(triangle, 0);
    EXPECT_NEAR(w1, c.w1, 1e-12);
    EXPECT_NEAR(w2, c.w2, 1e-12);
    EXPECT_EQ(onEdge, c.onEdge);
  }
  check.LocateParameter({0.3, 0.3}, nullptr, nullptr, nullptr, nullptr);
}

TEST(PointLocation, QueryOutsideEveryRangeVisitsAllTriangles) {
  CTessToleranceCheck check(1);
  check.AddTriangle(kA, kB, kC);
  check.AddTriangle({10, 0, 0}, {11, 0, 0}, {10, 1, 0});
  std::int32_t triangle = -1;
  const CVector3d p = check.ClosestPoint({30, 0, 0}, &triangle, nullptr, nullptr, nullptr);
  EXPECT_EQ(triangle, 1);
  EXPECT_EQ(p.x, 11.0);
  // A check without triangles writes nothing.
  CTessToleranceCheck empty(1);
  triangle = 42;
  empty.ClosestPoint({0, 0, 0}, &triangle, nullptr, nullptr, nullptr);
  EXPECT_EQ(triangle, 42);
}
