#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <numbers>
#include <random>
#include <set>
#include <utility>

#include "Machining/AreaOffsetTestSupport.h"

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

// What a region's cells hold: per cell its row, column, carried label, corner's outside mark and piece counts.
std::vector<std::vector<int64_t>> CellsOf(const CAreaOffsetEngine& engine) {
  std::vector<std::vector<int64_t>> out;
  for (size_t i = 0; i < engine.rows.size(); ++i)
    for (const CScanCell& cell : engine.rows[i]) {
      std::vector<int64_t> c{static_cast<int64_t>(i), cell.column, cell.bottomFlag, IsOutside(cell.corner) ? 1 : 0,
                             static_cast<int64_t>(cell.topEdge.size()), static_cast<int64_t>(cell.rightEdge.size())};
      for (const CSplitLine& l : cell.splitLines) c.push_back(static_cast<int64_t>(l.pieces.size()));
      out.push_back(std::move(c));
    }
  return out;
}

template <class Visit>
void ForEachPiece(CAreaOffsetEngine& engine, Visit&& visit) {
  for (CScanCellList& row : engine.rows)
    for (CScanCell& cell : row) {
      for (CScanPiece& p : cell.topEdge) visit(p);
      for (CScanPiece& p : cell.rightEdge) visit(p);
      for (CSplitLine& l : cell.splitLines)
        for (CScanPiece& p : l.pieces) visit(p);
    }
}

// Every region moved at once into an engine of its own (the first staying in the engine itself) keeps the cells a
// copy of that region alone keeps and chains into the same points, and is made of the region's own point nodes:
// a ring that spawns fronts hands them its pieces, copying none.
TEST(AreaOffsetRegions, RegionsMovedAtOnceAreEachRegionCopiedAlone) {
  const Shape shape = SquareWithIsland({0.13, 0.27}, 10.0, {5.33, 5.21}, 2.0);
  OffsetRun run(shape, 0.5f, 0.8, 0.002);
  Pass pass = run.FirstPass();
  pass = run.Next(pass);
  std::vector<CGridCCursor> cursors;
  auto previous = run.AdvanceFrom(pass, cursors);
  Chained whole = ChainOnly(run.engine, run.params, previous.get());
  ASSERT_GE(whole.regions.size(), 4u);
  run.engine.LabelPiecesByRegion(whole.chains);
  const size_t count = whole.regions.size();
  std::vector<std::vector<std::vector<int64_t>>> expectedCells(count);
  std::vector<std::vector<CVector2d>> expectedPoints(count);
  for (size_t r = 0; r < count; ++r) {
    CAreaOffsetEngine copy;
    copy.CopyFrom(run.engine, static_cast<int32_t>(r));
    expectedCells[r] = CellsOf(copy);
    const Chained alone = ChainOnly(copy, run.params, previous.get());
    ASSERT_EQ(alone.regions.size(), 1u);
    expectedPoints[r] = RegionPoints(copy, alone, 0);
  }
  std::vector<std::set<const CScanPoint*>> nodes(count);
  ForEachPiece(run.engine, [&](CScanPiece& p) {
    if (p.regionLabel >= 0 && static_cast<size_t>(p.regionLabel) < count)
      for (const CScanPoint& q : p.points) nodes[static_cast<size_t>(p.regionLabel)].insert(&q);
  });

  std::list<CAreaOffsetEngine> spawned;
  std::vector<CRegionTarget> targets;
  for (size_t r = 1; r < count; ++r) {
    spawned.emplace_back();
    spawned.back().TakeSettingsFrom(run.engine);
    targets.push_back({static_cast<int32_t>(r), &spawned.back()});
  }
  targets.push_back({0, &run.engine});
  run.engine.MoveRegions(targets);

  for (const CRegionTarget& target : targets) {
    const size_t r = static_cast<size_t>(target.label);
    SCOPED_TRACE(r);
    EXPECT_EQ(CellsOf(*target.engine), expectedCells[r]);
    std::set<const CScanPoint*> held;
    ForEachPiece(*target.engine, [&](CScanPiece& p) {
      for (const CScanPoint& q : p.points) held.insert(&q);
    });
    EXPECT_EQ(held, nodes[r]);
    const Chained alone = ChainOnly(*target.engine, run.params, previous.get());
    ASSERT_EQ(alone.regions.size(), 1u);
    EXPECT_EQ(RegionPoints(*target.engine, alone, 0), expectedPoints[r]);
  }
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

// A stand-in plan whose area criterion accepts the contacts in `detected`.
struct CriterionPlan : PlanePlan {
  double AreaStrength(const CCutterLocation& c, int) override { return detected({c.tip.x, c.tip.y}) ? 1.0 : -1.0; }
  std::function<bool(const CVector2d&)> detected;
};

// The area a criterion detects over a cover region, with a weave of step 0.5 widened by extraMargin.
struct DetectedArea {
  static constexpr float kStep = 0.5f;
  static constexpr double kTolerance = 0.002;

  DetectedArea(const Shape& cover, std::function<bool(const CVector2d&)> detected, float extraMargin,
               const std::function<void(CWeave&)>& shapeCover = {}) {
    plan.detected = std::move(detected);
    cover.AddTo(paths);
    set = paths.MakeSet(true, false, false);
    set->BuildBoxes(nullptr, true, 1.0f, 0.0f);
    engine.ConstructOverToolBoxSet(&pool, kStep, 0.0f, extraMargin, &plan, *set, nullptr);
    if (shapeCover) shapeCover(engine.weave);
    detect.mode = true;
    detect.offset = -1.0;
    detect.endpointTolerance = kTolerance;
    detect.contactNormalChangeSquared = -1.0;
    detect.maxVerticalStep = 1.0;
    detect.distanceCap = 2.0;
    CProgressScope silent = CProgressScope::ConstructSilent();
    built = engine.BuildCellsFromWeave(detect, silent);
  }
  ~DetectedArea() { engine.RecycleAllPieces(); }

  // The passes of every region; `offsetFree` tells whether any of them has a move free of set-up ends.
  Pass PassOf(const Chained& c, bool* offsetFree = nullptr) {
    Pass pass;
    if (offsetFree) *offsetFree = false;
    for (const CScanRegion& r : c.regions) {
      const double size = engine.MakePassesFromProfiles(nullptr, nullptr, pass.points, pass.polylines, r, c.chains);
      if (offsetFree && size != -1.0) *offsetFree = true;
    }
    return pass;
  }

  CriterionPlan plan;
  CScanPointList pool;
  toolbox_test::RawPaths paths;
  decltype(std::declval<toolbox_test::RawPaths&>().MakeSet(true, false, false)) set;
  CAreaOffsetEngine engine;
  COffsetParameters detect;
  bool built = false;
};

// The disc of radius 3 about (5.13, 5.27) detected over the 10 x 10 square at (0.13, 0.27).
struct DetectedDisc : DetectedArea {
  explicit DetectedDisc(float extraMargin = 0.0f)
      : DetectedArea(Square({0.13, 0.27}, 10.0),
                     [](const CVector2d& p) { return std::hypot(p.x - 5.13, p.y - 5.27) <= 3.0; }, extraMargin) {}
};

// The detected area and its offsets, as the detection plan makes them, until nothing is left (at most `most`
// offsets, stepover 0.8). Banded: before each advance the rows cover only the band the pass can reach. Without
// takeAllMoves a pass's moves through set-up ends (along the cover's border) do not count in the next one's
// distance, and a pass made of such moves alone is the last: nothing offsets it. Every offset's links must close
// into cycles.
void OffsetUntilDone(DetectedArea& d, bool banded, bool takeAllMoves, int most, std::vector<Pass>& passes) {
  CAreaOffsetEngine& engine = d.engine;
  CProgressScope silent = CProgressScope::ConstructSilent();
  bool offsetFree = true;
  passes.push_back(d.PassOf(ChainOnly(engine, d.detect, d.set.get()), &offsetFree));
  const COffsetParameters offset = COffsetParameters::ForOffset(0.8, DetectedArea::kStep, DetectedArea::kTolerance,
                                                                0.0, 1.0);
  for (int k = 1; !passes.back().polylines.empty() && (takeAllMoves || offsetFree); ++k) {
    SCOPED_TRACE(k);
    ASSERT_LE(k, most);
    std::vector<CGridCCursor> cursors;
    auto previous = PassSet(passes.back(), cursors, 1.0f, !banded, takeAllMoves);
    if (banded) {
      engine.CoverRowsNear(*previous, offset.offset, engine.weave.chordTolerance);
      previous->BuildBoxes(nullptr, true, 1.0f, 0.0f);
    }
    engine.AdvanceOffset(offset, previous.get(), silent);
    Chained c;
    ASSERT_NO_THROW(c = ChainOnly(engine, offset, previous.get()));
    passes.push_back(d.PassOf(c, &offsetFree));
  }
}

// The banded passes are the unbanded ones point for point; every point of a pass after the first lies inside the
// cover, at the stepover from the pass before (the moves that count in its distance) or on the cover's border
// (brute force).
void ExpectBandedSameAndAtStepover(const std::vector<Pass> (&runs)[2], const Shape& cover, bool takeAllMoves) {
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
    if (k == 0) continue;
    for (const auto& loop : banded)
      for (const CVector2d& p : loop) {
        const double border = cover.Distance(p);
        const Pass& before = runs[1][k - 1];
        const double distance = takeAllMoves ? before.Distance(p) : before.DistanceOutsideBreaks(p);
        EXPECT_TRUE(border <= DetectedArea::kStep || std::fabs(distance - 0.8) <= DetectedArea::kTolerance)
            << p.x << ", " << p.y;
        EXPECT_TRUE(cover.Inside(p) || border <= DetectedArea::kTolerance) << p.x << ", " << p.y;
      }
  }
}

// Area detection with a disc as the criterion traces that disc.
TEST(AreaOffsetDetection, ADiscCriterionGivesThatDisc) {
  DetectedDisc d;
  ASSERT_TRUE(d.built);
  CAreaOffsetEngine& engine = d.engine;
  Chained c = ChainOnly(engine, d.detect, d.set.get());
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
}

// Offsetting a detected area grows it: the covered side of the cells (where the criterion fails) is what the offset
// removes, so pass k of a detected disc of radius 3 lies at the stepover outside pass k - 1 (brute force over its
// segments), every point at radius 3 + k x stepover, one loop enclosing the closed-form area.
TEST(AreaOffsetDetection, OffsettingADetectedDiscGrowsItByTheStepover) {
  const double stepover = 0.8, tolerance = DetectedDisc::kTolerance;
  const float step = DetectedDisc::kStep;
  DetectedDisc d;
  ASSERT_TRUE(d.built);
  CAreaOffsetEngine& engine = d.engine;
  CProgressScope silent = CProgressScope::ConstructSilent();
  Pass pass = d.PassOf(ChainOnly(engine, d.detect, d.set.get()));
  ASSERT_EQ(pass.Loops().size(), 1u);
  const COffsetParameters offset = COffsetParameters::ForOffset(stepover, step, tolerance, 0.0, 1.0);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    std::vector<CGridCCursor> cursors;
    auto previous = PassSet(pass, cursors, 1.0f);
    engine.AdvanceOffset(offset, previous.get(), silent);
    const Chained c = ChainOnly(engine, offset, previous.get());
    ASSERT_EQ(c.regions.size(), 1u);
    Pass next = d.PassOf(c);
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
}

// Takes the open rectangle (x0, x1) x (y0, y1) out of the cover, fibre by fibre; x1 (or y1) may be a column's
// (or a row's) own coordinate, so that the intervals beyond the gap begin exactly on that fibre.
void CutCoverGap(CWeave& weave, float x0, float x1, float y0, float y1) {
  const auto cut = [](CWeaveFibre& fibre, float lo, float hi) {
    WeaveVector<CWeaveInterval> kept(fibre.intervals.get_allocator());
    for (const CWeaveInterval& v : fibre.intervals) {
      if (v.hi <= lo || v.lo >= hi) {
        kept.push_back(v);
        continue;
      }
      if (v.lo < lo) {
        kept.push_back(v);
        kept.back().hi = lo;
      }
      if (v.hi > hi) {
        kept.push_back(v);
        kept.back().lo = hi;
      }
    }
    fibre.intervals.swap(kept);
  };
  for (CWeaveFibre& row : weave.families[1].fibres)
    if (row.coordinate > y0 && row.coordinate < y1) cut(row, x0, x1);
  for (CWeaveFibre& column : weave.families[0].fibres)
    if (column.coordinate > x0 && column.coordinate < x1) cut(column, y0, y1);
}

// A gap in the cover whose right side runs along a column fibre (or whose top runs along a row fibre), so that
// the intervals beyond it begin exactly at the corners of cells: the cells round those corners still pair their
// crossings, and a disc detected elsewhere in the cover comes out as it does without the gap, point for point.
// Nothing is detected in the gap itself.
TEST(AreaOffsetDetection, ACoverGapEndingOnAFibreLeavesTheDetectedAreaAsItIs) {
  const auto disc = [](const CVector2d& p) { return std::hypot(p.x - 4.13, p.y - 4.27) <= 2.0; };
  DetectedArea plain(Square({0.13, 0.27}, 10.0), disc, 0.0f);
  ASSERT_TRUE(plain.built);
  const Pass expected = plain.PassOf(ChainOnly(plain.engine, plain.detect, plain.set.get()));
  ASSERT_EQ(expected.Loops().size(), 1u);
  const float half = 0.5f * DetectedArea::kStep;
  for (const bool onColumn : {true, false})
    for (const int shift : {0, 1}) {
      SCOPED_TRACE(testing::Message() << (onColumn ? "column" : "row") << " " << shift);
      DetectedArea gapped(Square({0.13, 0.27}, 10.0), disc, 0.0f, [&](CWeave& weave) {
        // The first column at x >= 8 and row at y >= 7.5, in the square's upper right quarter.
        int column = 0, row = 0;
        while (weave.families[0].GetFibreCoordinate(column) < 8.0f) ++column;
        while (weave.families[1].GetFibreCoordinate(row) < 7.5f) ++row;
        if (onColumn) {
          const float x1 = weave.families[0].GetFibreCoordinate(column);
          const float y0 = weave.families[1].GetFibreCoordinate(row + shift) - half;
          CutCoverGap(weave, x1 - 1.5f, x1, y0, y0 + 1.2f);
        } else {
          const float x0 = weave.families[0].GetFibreCoordinate(column - 3 + shift) - half;
          const float y1 = weave.families[1].GetFibreCoordinate(row + 2);
          CutCoverGap(weave, x0, x0 + 1.2f, y1 - 1.5f, y1);
        }
      });
      ASSERT_TRUE(gapped.built);
      Chained c;
      ASSERT_NO_THROW(c = ChainOnly(gapped.engine, gapped.detect, gapped.set.get()));
      const Pass pass = gapped.PassOf(c);
      ASSERT_EQ(pass.Loops().size(), 1u);
      ASSERT_EQ(pass.Loops()[0].size(), expected.Loops()[0].size());
      for (size_t k = 0; k < pass.Loops()[0].size(); ++k) {
        EXPECT_EQ(pass.Loops()[0][k].x, expected.Loops()[0][k].x);
        EXPECT_EQ(pass.Loops()[0][k].y, expected.Loops()[0][k].y);
      }
    }
}

// A detected disc grown past the square it was detected in, offset as the detection plan does until nothing is
// left, its weave widened by the offsets to come. The band stays inside the square, so every pass is the unbanded
// one point for point, each at the stepover from the pass before or on the square's border. Once the disc reaches
// past the square's sides (3rd offset, radius 5.4) the region left is its four corners; each pass counts whole in
// the next one's distance, its stretches along the border too, so the 4th offset leaves nothing: a corner moved
// in by the stepover from both sides lies 4.2 sqrt 2 < 6.2 from the centre.
TEST(AreaOffsetDetection, BandsOfAGrowingAreaStayInsideTheCoverItWasDetectedIn) {
  const int most = 8;
  std::vector<Pass> runs[2];
  for (int banded = 0; banded < 2; ++banded) {
    SCOPED_TRACE(banded);
    DetectedDisc d(static_cast<float>(most * 0.8));
    ASSERT_TRUE(d.built);
    ASSERT_NO_FATAL_FAILURE(OffsetUntilDone(d, banded != 0, true, most, runs[banded]));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectBandedSameAndAtStepover(runs, Square({0.13, 0.27}, 10.0), true));
  ASSERT_EQ(runs[1].size(), 5u);
  EXPECT_EQ(runs[1][2].Loops().size(), 1u);
  EXPECT_EQ(runs[1][3].Loops().size(), 4u);
  EXPECT_TRUE(runs[1].back().polylines.empty());
}

// The same disc when the passes' moves along the square's border do not count in the next distance: the corners
// then shrink from the disc alone, four loops at the 3rd and 4th offsets (radius 5.4, 6.2); at the 5th (radius 7.0)
// what is left of them, 0.07 deep (the corners lie 5 sqrt 2 from the centre), is not found by cells 0.5 wide.
TEST(AreaOffsetDetection, CornersLeftByAGrowingAreaShrinkFromItAlone) {
  const int most = 8;
  std::vector<Pass> runs[2];
  for (int banded = 0; banded < 2; ++banded) {
    SCOPED_TRACE(banded);
    DetectedDisc d(static_cast<float>(most * 0.8));
    ASSERT_TRUE(d.built);
    ASSERT_NO_FATAL_FAILURE(OffsetUntilDone(d, banded != 0, false, most, runs[banded]));
  }
  ASSERT_NO_FATAL_FAILURE(ExpectBandedSameAndAtStepover(runs, Square({0.13, 0.27}, 10.0), false));
  ASSERT_EQ(runs[1].size(), 6u);
  EXPECT_EQ(runs[1][2].Loops().size(), 1u);
  EXPECT_EQ(runs[1][3].Loops().size(), 4u);
  EXPECT_EQ(runs[1][4].Loops().size(), 4u);
  EXPECT_TRUE(runs[1].back().polylines.empty());
}

// Random detected areas over random star-shaped covers: discs that grow into each other and past the cover, and
// rings whose undetected middles shrink. Offset until nothing is left, banded and not: the links close into
// cycles at every offset and every pass point lies at the stepover from the pass before or on the cover's border.
TEST(AreaOffsetDetection, RandomDetectedAreasChainIntoCyclesAtEveryOffset) {
  std::mt19937 rng(3636);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int most = 16;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    const bool takeAllMoves = trial % 2 == 0;
    const CVector2d centre{10.37, 10.21};
    std::vector<CVector2d> outline;
    const int n = 7 + trial % 5;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * (k + 0.3 * unit(rng)) / n, r = 6.0 + 3.0 * unit(rng);
      outline.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    const Shape cover("random", {Polygon(outline)}, 0.0, 0.0);
    struct Ring {
      CVector2d c;
      double inner, outer;
    };
    std::vector<Ring> rings;
    for (int k = 0; k < 1 + trial % 3; ++k) {
      const double a = 2 * std::numbers::pi * unit(rng), at = 4.0 * unit(rng);
      const double outer = 1.0 + 2.0 * unit(rng);
      const double inner = k == 1 || trial % 4 == 3 ? outer - 0.6 - 0.4 * unit(rng) : 0.0;
      rings.push_back({{centre.x + at * std::cos(a), centre.y + at * std::sin(a)}, inner, outer});
    }
    const auto detected = [rings](const CVector2d& p) {
      for (const Ring& r : rings) {
        const double d = std::hypot(p.x - r.c.x, p.y - r.c.y);
        if (d <= r.outer && d >= r.inner) return true;
      }
      return false;
    };
    std::vector<Pass> runs[2];
    for (int banded = 0; banded < 2; ++banded) {
      SCOPED_TRACE(banded);
      DetectedArea d(cover, detected, static_cast<float>(most * 0.8));
      ASSERT_TRUE(d.built);
      ASSERT_NO_FATAL_FAILURE(OffsetUntilDone(d, banded != 0, takeAllMoves, most, runs[banded]));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectBandedSameAndAtStepover(runs, cover, takeAllMoves));
    EXPECT_GE(runs[1].size(), 3u);
  }
}

}  // namespace
