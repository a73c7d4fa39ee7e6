#include <gtest/gtest.h>

#include <numbers>

#include "AreaOffsetTestSupport.h"

using namespace area_offset_test;

namespace {

struct Chained {
  std::vector<CScanChain> chains;
  std::vector<CScanRegion> regions;
};

Chained ChainOnly(CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  engine.Reset();
  engine.BuildOffsetField(params, set, nullptr, silent);
  Chained c;
  engine.CollectScanPieces(c.chains);
  engine.ScanPiecesToProfiles(c.regions, c.chains);
  return c;
}

std::vector<CVector2d> RegionPoints(CAreaOffsetEngine& engine, const Chained& c, size_t region) {
  WorkMsArray points;
  std::vector<WorkGridC> polylines;
  engine.MakePassesFromProfiles(nullptr, nullptr, points, polylines, c.regions[region], c.chains);
  std::vector<CVector2d> out;
  for (int k = 0; k < points.Count(); ++k) out.push_back({points.Get(k).x, points.Get(k).y});
  std::sort(out.begin(), out.end(), [](const CVector2d& a, const CVector2d& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  return out;
}

// A square with an island off its centre splits into separate regions (four corners, one pinched in two); each region copied into an engine of its own
// chains there into that region alone, point for point, and the copies offset on independently.
TEST(AreaOffsetRegions, LabelledRegionsCopyIntoEnginesOfTheirOwn) {
  const Shape shape = SquareWithIsland({0.13, 0.27}, 10.0, {5.33, 5.21}, 2.0);
  OffsetRun run(shape, 0.5f, 0.8, 0.002);
  Pass pass = run.FirstPass();
  pass = run.Next(pass);
  std::vector<CGridCCursor> cursors;
  auto previous = run.AdvanceFrom(pass, cursors);
  Chained whole = ChainOnly(run.engine, run.params, previous.get());
  ASSERT_GE(whole.regions.size(), 4u);
  run.engine.LabelPiecesByRegion(whole.chains);
  for (size_t r = 0; r < whole.regions.size(); ++r) {
    SCOPED_TRACE(r);
    const std::vector<CVector2d> expected = RegionPoints(run.engine, whole, r);
    CAreaOffsetEngine copy;
    copy.CopyFrom(run.engine, static_cast<int32_t>(r));
    Chained alone = ChainOnly(copy, run.params, previous.get());
    ASSERT_EQ(alone.regions.size(), 1u);
    ASSERT_EQ(alone.chains.size(), whole.regions[r].size());
    EXPECT_EQ(RegionPoints(copy, alone, 0), expected);
    copy.RecycleAllPieces();
  }
  // A label no piece carries keeps no piece.
  run.engine.KeepRegion(99);
  for (const CScanCellList& row : run.engine.rows)
    for (const CScanCell& cell : row) EXPECT_FALSE(cell.HasPieces());
}

// Removing an island's chain closes its crossings: chained again, the region is the outer boundary alone, point
// for point; removing nothing changes nothing.
TEST(AreaOffsetRegions, RemovedChainsCloseAsIfNeverFound) {
  const Shape shape = SquareWithIsland({0.13, 0.27}, 10.0, {5.33, 5.21}, 1.2);
  for (const bool removeIsland : {false, true}) {
    SCOPED_TRACE(removeIsland);
    OffsetRun run(shape, 0.5f, 0.8, 0.002);
    Chained first = ChainOnly(run.engine, run.first, run.boundarySet.get());
    ASSERT_EQ(first.chains.size(), 2u);
    ASSERT_EQ(first.regions.size(), 1u);
    std::vector<int32_t> island;
    int32_t outer = -1;
    for (size_t c = 0; c < first.chains.size(); ++c) {
      const CVector3d at = first.chains[c].firstPiece->points.front().location.tip;
      if (std::hypot(at.x - 5.33, at.y - 5.21) < 2.0) island.push_back(static_cast<int32_t>(c));
      else outer = static_cast<int32_t>(c);
    }
    ASSERT_EQ(island.size(), 1u);
    const std::vector<CVector2d> outerPoints = RegionPoints(run.engine, Chained{first.chains, std::vector<CScanRegion>{CScanRegion{outer}}}, 0);
    const std::vector<CVector2d> allPoints = RegionPoints(run.engine, first, 0);
    run.engine.RemoveChains(removeIsland ? island : std::vector<int32_t>{});
    Chained again = ChainOnly(run.engine, run.first, run.boundarySet.get());
    ASSERT_EQ(again.regions.size(), 1u);
    EXPECT_EQ(again.chains.size(), removeIsland ? 1u : 2u);
    EXPECT_EQ(RegionPoints(run.engine, again, 0), removeIsland ? outerPoints : allPoints);
  }
}

// An island whose chain is removed before offsetting is not wrapped by any later pass: every offset is the square's
// alone, one loop at the stepover from the pass before, enclosing the square's closed-form area, whether or not it
// runs over the island.
TEST(AreaOffsetRegions, AnIslandRemovedBeforeOffsettingIsNotWrapped) {
  const double side = 10.0, stepover = 0.8;
  const float step = 0.5f;
  const Shape shape = SquareWithIsland({0.13, 0.27}, side, {5.33, 5.21}, 1.2);
  OffsetRun run(shape, step, stepover, 0.002);
  Chained first = ChainOnly(run.engine, run.first, run.boundarySet.get());
  ASSERT_EQ(first.chains.size(), 2u);
  std::vector<int32_t> island;
  for (size_t c = 0; c < first.chains.size(); ++c) {
    const CVector3d at = first.chains[c].firstPiece->points.front().location.tip;
    if (std::hypot(at.x - 5.33, at.y - 5.21) < 2.0) island.push_back(static_cast<int32_t>(c));
  }
  ASSERT_EQ(island.size(), 1u);
  run.engine.RemoveChains(island);
  Pass pass = run.FirstPass();
  ASSERT_EQ(pass.chains, 1);
  const double cellArea = double(step) * step;
  for (int k = 1; k <= 5; ++k) {
    SCOPED_TRACE(k);
    Pass next = run.Next(pass);
    ASSERT_EQ(next.chains, 1);
    ASSERT_EQ(next.regions, 1);
    for (const auto& loop : next.Loops())
      for (const CVector2d& p : loop) EXPECT_NEAR(pass.Distance(p), stepover, 0.002) << p.x << ", " << p.y;
    const double inner = side - 2 * k * stepover;
    EXPECT_LE(std::fabs(next.Area()), inner * inner + 1e-6);
    EXPECT_GE(std::fabs(next.Area()), inner * inner - 4 * cellArea);
    pass = std::move(next);
  }
}

// Area detection with a disc as the criterion traces that disc.
TEST(AreaOffsetDetection, ADiscCriterionGivesThatDisc) {
  struct DiscPlan : PlanePlan {
    double AreaStrength(const CCutterLocation& c, int) override {
      return std::hypot(c.tip.x - 5.13, c.tip.y - 5.27) <= 3.0 ? 1.0 : -1.0;
    }
  };
  DiscPlan plan;
  CScanPointList pool;
  toolbox_test::RawPaths paths;
  Square({0.13, 0.27}, 10.0).AddTo(paths);
  auto set = paths.MakeSet(true, false, false);
  set->BuildBoxes(nullptr, true, 1.0f, 0.0f);
  CAreaOffsetEngine engine;
  engine.ConstructOverToolBoxSet(&pool, 0.5f, 0.0f, 0.0f, &plan, *set, nullptr);
  COffsetParameters detect;
  detect.mode = true;
  detect.offset = -1.0;
  detect.endpointTolerance = 0.002;
  detect.contactNormalChangeSquared = -1.0;
  detect.maxVerticalStep = 1.0;
  detect.distanceCap = 2.0;
  CProgressScope silent = CProgressScope::ConstructSilent();
  ASSERT_TRUE(engine.BuildCellsFromWeave(detect, silent));
  Chained c = ChainOnly(engine, detect, set.get());
  ASSERT_EQ(c.regions.size(), 1u);
  WorkMsArray points;
  std::vector<WorkGridC> polylines;
  engine.MakePassesFromProfiles(nullptr, nullptr, points, polylines, c.regions[0], c.chains);
  ASSERT_EQ(polylines.size(), 1u);
  ASSERT_GT(points.Count(), 20);
  double area = 0.0;
  const auto& w = polylines[0].words;
  for (size_t k = 1; k < w.size(); ++k) {
    const CVector3f a = points.Get(GridVal::Index(w[k - 1])), b = points.Get(GridVal::Index(w[k]));
    EXPECT_NEAR(std::hypot(b.x - 5.13, b.y - 5.27), 3.0, 0.0021);
    area += 0.5 * (double(a.x) * b.y - double(a.y) * b.x);
  }
  EXPECT_NEAR(std::fabs(area), std::numbers::pi * 9.0, 2 * std::numbers::pi * 3.0 * 0.5 * 0.5 / 12.0);
  engine.RecycleAllPieces();
}

// Offsetting a detected area grows it: the covered side of the cells (where the criterion fails) is what the offset
// removes, so pass k of a detected disc of radius 3 lies at the stepover outside pass k - 1 (brute force over its
// segments), every point at radius 3 + k x stepover, one loop enclosing the closed-form area.
TEST(AreaOffsetDetection, OffsettingADetectedDiscGrowsItByTheStepover) {
  struct DiscPlan : PlanePlan {
    double AreaStrength(const CCutterLocation& c, int) override {
      return std::hypot(c.tip.x - 5.13, c.tip.y - 5.27) <= 3.0 ? 1.0 : -1.0;
    }
  };
  const double stepover = 0.8, tolerance = 0.002;
  const float step = 0.5f;
  DiscPlan plan;
  CScanPointList pool;
  toolbox_test::RawPaths paths;
  Square({0.13, 0.27}, 10.0).AddTo(paths);
  auto set = paths.MakeSet(true, false, false);
  set->BuildBoxes(nullptr, true, 1.0f, 0.0f);
  CAreaOffsetEngine engine;
  engine.ConstructOverToolBoxSet(&pool, step, 0.0f, 0.0f, &plan, *set, nullptr);
  COffsetParameters detect;
  detect.mode = true;
  detect.offset = -1.0;
  detect.endpointTolerance = tolerance;
  detect.contactNormalChangeSquared = -1.0;
  detect.maxVerticalStep = 1.0;
  detect.distanceCap = 2.0;
  CProgressScope silent = CProgressScope::ConstructSilent();
  ASSERT_TRUE(engine.BuildCellsFromWeave(detect, silent));
  const auto passOf = [&](const Chained& c) {
    Pass pass;
    for (const CScanRegion& r : c.regions)
      engine.MakePassesFromProfiles(nullptr, nullptr, pass.points, pass.polylines, r, c.chains);
    return pass;
  };
  Pass pass = passOf(ChainOnly(engine, detect, set.get()));
  ASSERT_EQ(pass.Loops().size(), 1u);
  const COffsetParameters offset = COffsetParameters::ForOffset(stepover, step, tolerance, 0.0, 1.0);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    std::vector<CGridCCursor> cursors;
    auto previous = PassSet(pass, cursors, 1.0f);
    engine.AdvanceOffset(offset, previous.get(), silent);
    const Chained c = ChainOnly(engine, offset, previous.get());
    ASSERT_EQ(c.regions.size(), 1u);
    Pass next = passOf(c);
    ASSERT_EQ(next.Loops().size(), 1u);
    const double radius = 3.0 + k * stepover;
    // The detected disc's chords across cells of diagonal d lie up to d^2 / (8 r) inside its circle; each offset
    // carries that in and may add its tolerance.
    const double cellDiagonal2 = 2.0 * double(step) * step;
    const double sagitta = cellDiagonal2 / (8.0 * 3.0);
    for (const CVector2d& p : next.Loops()[0]) {
      EXPECT_NEAR(pass.Distance(p), stepover, tolerance) << p.x << ", " << p.y;
      const double r = std::hypot(p.x - 5.13, p.y - 5.27);
      EXPECT_LE(r, radius + k * tolerance) << p.x << ", " << p.y;
      EXPECT_GE(r, radius - sagitta - k * tolerance) << p.x << ", " << p.y;
    }
    EXPECT_NEAR(std::fabs(next.Area()), std::numbers::pi * radius * radius,
                2 * std::numbers::pi * radius * cellDiagonal2 / (8.0 * radius) + 1e-6);
    pass = std::move(next);
  }
  engine.RecycleAllPieces();
}

// A detected disc grown past the square it was detected in, offset as the detection plan does: before each advance
// the rows cover only the band the pass can reach (its weave widened by the offsets to come). The band stays
// inside the square, so the passes are the unbanded ones point for point; once the disc reaches past the square's
// sides the region left is its four corners, every pass point at the stepover from the pass before or on the
// square's border (brute force).
TEST(AreaOffsetDetection, BandsOfAGrowingAreaStayInsideTheCoverItWasDetectedIn) {
  struct DiscPlan : PlanePlan {
    double AreaStrength(const CCutterLocation& c, int) override {
      return std::hypot(c.tip.x - 5.13, c.tip.y - 5.27) <= 3.0 ? 1.0 : -1.0;
    }
  };
  const double stepover = 0.8, tolerance = 0.002;
  const float step = 0.5f;
  const int offsets = 3;
  const Shape square = Square({0.13, 0.27}, 10.0);
  std::vector<Pass> runs[2];
  for (int banded = 0; banded < 2; ++banded) {
    SCOPED_TRACE(banded);
    DiscPlan plan;
    CScanPointList pool;
    toolbox_test::RawPaths paths;
    square.AddTo(paths);
    auto set = paths.MakeSet(true, false, false);
    set->BuildBoxes(nullptr, true, 1.0f, 0.0f);
    CAreaOffsetEngine engine;
    engine.ConstructOverToolBoxSet(&pool, step, 0.0f, static_cast<float>(offsets * stepover), &plan, *set, nullptr);
    COffsetParameters detect;
    detect.mode = true;
    detect.offset = -1.0;
    detect.endpointTolerance = tolerance;
    detect.contactNormalChangeSquared = -1.0;
    detect.maxVerticalStep = 1.0;
    detect.distanceCap = 2.0;
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(engine.BuildCellsFromWeave(detect, silent));
    const auto passOf = [&](const Chained& c) {
      Pass pass;
      for (const CScanRegion& r : c.regions)
        engine.MakePassesFromProfiles(nullptr, nullptr, pass.points, pass.polylines, r, c.chains);
      return pass;
    };
    runs[banded].push_back(passOf(ChainOnly(engine, detect, set.get())));
    const COffsetParameters offset = COffsetParameters::ForOffset(stepover, step, tolerance, 0.0, 1.0);
    for (int k = 1; k <= offsets; ++k) {
      SCOPED_TRACE(k);
      std::vector<CGridCCursor> cursors;
      auto previous = PassSet(runs[banded].back(), cursors, 1.0f, !banded);
      if (banded) {
        engine.CoverRowsNear(*previous, offset.offset, engine.weave.chordTolerance);
        previous->BuildBoxes(nullptr, true, 1.0f, 0.0f);
      }
      engine.AdvanceOffset(offset, previous.get(), silent);
      runs[banded].push_back(passOf(ChainOnly(engine, offset, previous.get())));
    }
    engine.RecycleAllPieces();
  }
  ASSERT_EQ(runs[0].size(), runs[1].size());
  for (size_t k = 0; k < runs[0].size(); ++k) {
    SCOPED_TRACE(k);
    const auto &plain = runs[0][k].Loops(), &banded = runs[1][k].Loops();
    ASSERT_EQ(plain.size(), banded.size());
    for (size_t l = 0; l < plain.size(); ++l) {
      ASSERT_EQ(plain[l].size(), banded[l].size());
      for (size_t q = 0; q < plain[l].size(); ++q) {
        EXPECT_NEAR(plain[l][q].x, banded[l][q].x, 1e-6);
        EXPECT_NEAR(plain[l][q].y, banded[l][q].y, 1e-6);
      }
    }
  }
  const Pass& corners = runs[1].back();
  EXPECT_EQ(corners.Loops().size(), 4u);
  for (const auto& loop : corners.Loops())
    for (const CVector2d& p : loop) {
      const bool onBorder = square.Distance(p) <= step;
      EXPECT_TRUE(onBorder || std::fabs(runs[1][offsets - 1].Distance(p) - stepover) <= tolerance) << p.x << ", " << p.y;
      EXPECT_TRUE(square.Inside(p) || square.Distance(p) <= tolerance) << p.x << ", " << p.y;
    }
}

}  // namespace
