// The square outline with holes at a million sites: neighbouring sites of nearly one line, whose points are stored
// at single precision, meet at a vertex a rounding short of the edge it grows from. That vertex takes the edge's
// end parameters, so the first, unperturbed attempt builds, and its vertices are the brute-force clearances.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../VoronoiDigestCases.h"

using namespace voronoi_test;

TEST(VoronoiLargeSquareSlow, BuildsAtTheFirstAttemptWithTheBruteForceClearances) {
  const Pocket pocket = SquareWithHoles(1000000);
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  ASSERT_TRUE(diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003));
  EXPECT_EQ(diagram.attempts, 1);
  for (const VoronoiEdge& e : diagram.edges) {
    if (e.kind != BisectorKind::kNone) {
      ASSERT_TRUE(e.start && e.end);
    }
  }
  std::vector<const VoronoiVertex*> live;
  for (const VoronoiVertex& v : diagram.vertices)
    if (v.kind != VoronoiKind::kRemoved) live.push_back(&v);
  // Every vertex along the stretch of side where the attempt used to fail, and a sample of the rest.
  std::vector<const VoronoiVertex*> checked;
  for (const VoronoiVertex* v : live)
    if (v->pos.x > 180.7 && v->pos.x < 180.92) checked.push_back(v);
  EXPECT_GT(checked.size(), 100u);
  std::mt19937 rng(7);
  for (int k = 0; k < 1000; ++k) checked.push_back(live[rng() % live.size()]);
  const double tol = 1e-9 * PocketSize(pocket) + 2e-7;
  for (const VoronoiVertex* v : checked) {
    ASSERT_NEAR(v->radius, Clearance(pocket, v->pos), tol) << v->pos.x << "," << v->pos.y;
    for (const VoronoiSite* s : {v->siteA, v->siteB, v->siteC}) {
      if (s) {
        ASSERT_NEAR(s->DistanceTo(v->pos), v->radius, tol) << v->pos.x << "," << v->pos.y;
      }
    }
  }
}
