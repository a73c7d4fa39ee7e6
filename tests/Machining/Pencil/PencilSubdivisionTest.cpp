// The subdivision to tolerance and the chaining over a V-groove whose pencil line is known: every link
// brackets the groove line within the minimum horizontal change, with contacts on the two walls, and the
// refinement is released behind the work front.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "PencilNetFixtures.h"

namespace {

using namespace pencil_testing;
using C = CPencilCell;

// Fibres at 0, 1, .., n - 1 each way (all moved by `shift`); every interior cell busy.
void GrooveNet(CPencilNet& net, GroovePlan& plan, int n, const CPencilBiTangentCriteria& k, float shift = 0.0f) {
  net.plan = &plan;
  // A layout over a width w takes trunc(w / spacing) + 3 fibres (five at least).
  const float w = static_cast<float>(n - 1), spacing = w / (static_cast<float>(n) - 2.5f);
  for (int f = 0; f < 2; ++f)
    net.weave.families[f].LayoutFibres({shift, w + shift}, spacing, {shift, w + shift}, static_cast<uint8_t>(f));
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.InitialCorners(silent);
  for (int j = 0; j < net.rows; ++j)
    for (int i = 0; i < net.columns; ++i) {
      const bool interior = 0 < i && i < net.columns - 1 && 0 < j && j < net.rows - 1;
      net.GridCell(i, j).cell.kind = interior ? C::Busy : C::Quiet;
    }
  net.BisectInitialBorders(k, silent);
}

struct GrooveCase {
  const char* name;
  double x0;
  double slope;
};

TEST(PencilSubdivisionTest, ChainsFollowTheGrooveLineWithinTheMinimumChange) {
  const GrooveCase cases[] = {{"45 degrees", 3.37, 1.0}, {"steep walls", 4.61, std::tan(M_PI / 3)},
                              {"shallow walls", 2.2, std::tan(M_PI / 6)}};
  const double minChange = 0.01;
  for (const GrooveCase& c : cases) {
    SCOPED_TRACE(c.name);
    GroovePlan plan(c.x0, c.slope, 3.0, 0.0);
    const CPencilBiTangentCriteria k(minChange, -1.0, 0.6, 0.35, 2.0, plan.pencil, -1.0, -1.0);
    const CStepCriteria s(0.01, 0.01, 2.5, 0.35, 2.0, plan.probe);
    CPencilNet net;
    GrooveNet(net, plan, 9, k);
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(net.SubdivideToTolerance(k, &s, silent));

    double yLo = 1e9, yHi = -1e9;
    int chains = 0;
    for (CPencilGridCell& g : net.gridCells) {
      // Every row is released at the end: no sub-cells, nothing queued.
      EXPECT_TRUE(g.subCells.empty());
      EXPECT_TRUE(g.pendingStack.empty());
      EXPECT_TRUE(g.cell.IsLeaf());
      if (g.cell.kind == C::Quiet) {
        EXPECT_TRUE(g.chains.empty());
        continue;
      }
      EXPECT_TRUE(g.killed);
      EXPECT_TRUE(g.chained);
      for (const CPencilChain& chain : g.chains) {
        ++chains;
        EXPECT_FALSE(chain.links.empty());
        for (const CPencilChainLink& link : chain.links) {
          ASSERT_NE(link.a, nullptr);
          ASSERT_NE(link.b, nullptr);
          EXPECT_EQ(link.pair, nullptr);
          // The two points bracket the line from either wall, within the minimum change in XY.
          EXPECT_LE(std::hypot(link.a->x - link.b->x, link.a->y - link.b->y), minChange * (1 + 1e-5));
          EXPECT_LE(std::min(link.a->x, link.b->x), c.x0);
          EXPECT_GE(std::max(link.a->x, link.b->x), c.x0);
          const CVector3f na = link.a->contact.Normal(plan.pencil), nb = link.b->contact.Normal(plan.pencil);
          EXPECT_LT(na.x * nb.x, 0.0f);
          // The keep marks hold the chain's points through the kill.
          EXPECT_NE(link.a->contact.code & 0x80000000u, 0u);
          yLo = std::min(yLo, static_cast<double>(link.a->y));
          yHi = std::max(yHi, static_cast<double>(link.a->y));
        }
      }
    }
    EXPECT_GT(chains, 0);
    // The busy cells span y in [0, 8]; the chains reach from one end of that band to the other.
    EXPECT_LE(yLo, 0.0 + 0.01);
    EXPECT_GE(yHi, 8.0 - 0.01);
  }
}

TEST(PencilSubdivisionTest, AQuadWithoutCrossingsIsSplitDownToTheCellResolution) {
  GroovePlan plan(100.0, 1.0, 3.0, 0.0);  // no groove on the net
  const CPencilBiTangentCriteria k(0.01, -1.0, 0.6, 0.35, 2.0, plan.pencil, -1.0, -1.0);
  const CStepCriteria s(0.01, 0.01, 2.5, 0.35, 2.0, plan.probe);
  CPencilNet net;
  GrooveNet(net, plan, 5, k);
  CPencilGridCell& g = net.GridCell(2, 2);
  g.Enqueue(&g.cell, true);
  CProgressScope silent = CProgressScope::ConstructSilent();
  net.SubdivideGridCell(g, k, s, silent);
  // A unit cell (diagonal 1.41) splits to quarters (0.35), below the resolution 0.6: 1 + 4 + 16 quads.
  EXPECT_EQ(g.subCells.size(), 20u);
  for (const C& sub : g.subCells) {
    if (!sub.IsLeaf()) continue;
    const double d = std::hypot(sub.corners[C::kUpperRight]->x - sub.corners[C::kLowerLeft]->x,
                                sub.corners[C::kUpperRight]->y - sub.corners[C::kLowerLeft]->y);
    EXPECT_LT(d, 0.6);
    EXPECT_EQ(sub.crossingCount, 0);
  }
  int recycled = 0, freed = 0;
  net.Kill(g, recycled, freed);
  EXPECT_EQ(freed, 20);
  EXPECT_GT(recycled, 0);
  EXPECT_TRUE(g.subCells.empty());
  EXPECT_EQ(g.points, nullptr);  // no chain keeps any
  // Killing twice is harmless.
  net.Kill(g, recycled, freed);
  EXPECT_EQ(freed, 20);
}

}  // namespace

namespace {

// The middles of every link of the net's grid cells' chains, chain by chain.
std::vector<std::vector<CVector3d>> ChainMiddles(const CPencilNet& net) {
  std::vector<std::vector<CVector3d>> out;
  for (const CPencilGridCell& g : net.gridCells)
    for (const CPencilChain& chain : g.chains) {
      std::vector<CVector3d>& line = out.emplace_back();
      for (const CPencilChainLink& link : chain.links)
        line.emplace_back((link.a->x + link.b->x) / 2.0, (link.a->y + link.b->y) / 2.0, 0.0);
    }
  return out;
}

}  // namespace

// Where the grid falls does not move the chains: the same groove under a grid shifted by a fraction of a cell
// gives chains within the step tolerance of the first.
TEST(PencilSubdivisionTest, AGridShiftedByAFractionOfACellFindsTheSameChains) {
  const double minChange = 0.01;
  for (const double angle : {0.0, M_PI / 7, M_PI / 4}) {
    SCOPED_TRACE(angle);
    std::vector<std::vector<CVector3d>> lines[2];
    for (int run = 0; run < 2; ++run) {
      GroovePlan plan(3.37, 1.0, 3.0, 0.0);
      plan.angle = angle;
      const CPencilBiTangentCriteria k(minChange, -1.0, 0.6, 0.35, 2.0, plan.pencil, -1.0, -1.0);
      const CStepCriteria s(0.01, 0.01, 2.5, 0.35, 2.0, plan.probe);
      CPencilNet net;
      GrooveNet(net, plan, 9, k, run == 0 ? 0.0f : 0.37f);
      CProgressScope silent = CProgressScope::ConstructSilent();
      ASSERT_TRUE(net.SubdivideToTolerance(k, &s, silent));
      lines[run] = ChainMiddles(net);
      ASSERT_FALSE(lines[run].empty());
      for (const auto& line : lines[run])
        for (const CVector3d& p : line)
          EXPECT_LE(std::fabs((p.x - plan.x0) * std::cos(angle) - p.y * std::sin(angle)), minChange)
              << "run " << run << " at " << p.x << ", " << p.y;
    }
    // Both lie on the line (above) and cover it alike: along the line, where both grids' busy cells reach,
    // no gap between neighbouring points is longer than a cell's diagonal (a straight line needs nothing
    // between the crossings on a cell's sides).
    for (int run = 0; run < 2; ++run) {
      std::vector<double> along;
      for (const auto& line : lines[run])
        for (const CVector3d& p : line)
          if (p.y >= 1.4 && p.y <= 7.8 && p.x >= 1.4 && p.x <= 7.8)
            along.push_back((p.x - 3.37) * std::sin(angle) + p.y * std::cos(angle));
      std::sort(along.begin(), along.end());
      ASSERT_GT(along.size(), 10u);
      for (size_t k = 1; k < along.size(); ++k) EXPECT_LE(along[k] - along[k - 1], 8.0 / 6.5 * std::sqrt(2.0)) << "run " << run;
    }
  }
}
