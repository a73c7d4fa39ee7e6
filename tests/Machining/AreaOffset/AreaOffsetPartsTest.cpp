#include <gtest/gtest.h>

#include <map>
#include <random>

#include "Machining/AreaOffsetTestSupport.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"

using namespace area_offset_test;

namespace {

// A 5 x 5 fibre weave over [0, 4] x [0, 4], one apart, with no interval.
CWeave UnitGridWeave() {
  CWeave w = CWeave::ConstructEmpty();
  w.families[0].LayoutFibres({0.0f, 4.0f}, 2.0f, {0.0f, 4.0f}, 0);
  w.families[1].LayoutFibres({0.0f, 4.0f}, 2.0f, {0.0f, 4.0f}, 1);
  return w;
}

// An engine over that weave with a plane to drop on.
struct GridEngine {
  PlanePlan plan;
  CScanPointList pool;
  CAreaOffsetEngine engine;
  GridEngine() {
    engine.weave = UnitGridWeave();
    engine.plan = &plan;
    engine.pointPool = &pool;
  }
  ~GridEngine() { engine.RecycleAllPieces(); }
};

struct TopPiece {
  float from, to;
  int startKind, endKind;
};

const CScanCell* StoredCell(const CAreaOffsetEngine& e, int row, int column) {
  for (const CScanCell& c : e.rows[static_cast<size_t>(row)])
    if (c.column == column) return &c;
  return nullptr;
}

// One interval on the row fibre y = 1 and what the cells of that row carry on their top edges.
TEST(AreaOffsetSetUp, IntervalsBecomeTopEdgePieces) {
  struct Case {
    const char* name;
    float lo, hi;
    bool kind4;
    std::map<int, std::vector<TopPiece>> byColumn;
  };
  const Case cases[] = {
      {"inside one edge", 1.2f, 1.7f, false, {{2, {{1.2f, 1.7f, 1, 1}}}}},
      {"over a whole edge", 0.5f, 2.5f, false, {{1, {{0.5f, 1.0f, 1, 0}}}, {2, {}}, {3, {{2.0f, 2.5f, 0, 1}}}}},
      {"from the left corner", 1.0f, 1.5f, false, {{2, {{1.0f, 1.5f, 0, 1}}}}},
      {"to the right corner", 1.5f, 2.0f, false, {{2, {{1.5f, 2.0f, 1, 0}}}, {3, {{2.0f, 2.0f, 0, 1}}}}},
      {"set-up ends", 1.2f, 1.7f, true, {{2, {{1.2f, 1.7f, 4, 4}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridEngine grid;
    CAreaOffsetEngine& engine = grid.engine;
    engine.weave.families[1][1].intervals.push_back(CWeaveInterval::Plain(c.lo, c.hi));
    engine.SetUp(c.kind4);
    for (const auto& [column, pieces] : c.byColumn) {
      SCOPED_TRACE(column);
      const CScanCell* cell = StoredCell(engine, 1, column);
      ASSERT_NE(cell, nullptr);
      ASSERT_EQ(cell->topEdge.size(), pieces.size());
      auto it = cell->topEdge.begin();
      for (const TopPiece& want : pieces) {
        EXPECT_EQ(it->points.front().location.tip.x, want.from);
        EXPECT_EQ(it->points.back().location.tip.x, want.to);
        EXPECT_EQ(it->start.kind, want.startKind);
        EXPECT_EQ(it->end.kind, want.endKind);
        // Real ends of a region measured against nothing carry the outside mark unless they are set-up ends.
        EXPECT_EQ(IsOutside(it->points.front().location), want.startKind == 1);
        EXPECT_EQ(IsOutside(it->points.back().location), want.endKind == 1);
        ++it;
      }
    }
    // Column 0 never lies inside; row 0 carries no right edges.
    for (const CScanCell& cell : engine.rows[1])
      if (cell.column == 0) {
        EXPECT_FALSE(cell.CornerInside());
      }
    for (const CScanCell& cell : engine.rows[0]) EXPECT_TRUE(cell.rightEdge.empty());
    engine.RecycleAllPieces();
  }
}

TEST(AreaOffsetSetUp, AnEmptyWeaveStoresNothingAndChainsNothing) {
  GridEngine grid;
  CAreaOffsetEngine& engine = grid.engine;
  engine.SetUp(false);
  EXPECT_EQ(engine.StoredCellCount(), 0u);
  EXPECT_EQ(engine.Reset(), 0);
  std::vector<CScanChain> chains;
  std::vector<CScanRegion> regions;
  EXPECT_EQ(engine.CollectScanPieces(chains), 0);
  engine.ScanPiecesToProfiles(regions, chains);
  EXPECT_TRUE(chains.empty());
  EXPECT_TRUE(regions.empty());
}

// Hand-made cells: one cell whose top edge carries the pieces the test links.
struct OneCell : GridEngine {
  OneCell() {
    engine.rows.resize(5);
    engine.rows[1].emplace_back();
    engine.rows[1].back().column = 1;
    engine.rows[1].back().row = 1;
  }
  CScanPiece& Add(double x0, double x1, int kind) {
    CScanPieceList& top = engine.rows[1].back().topEdge;
    CCutterLocation a, b;
    a.tip = {x0, 1.0, 0.0};
    b.tip = {x1, 1.0, 0.0};
    top.AddPiece(a, true, b, true, kind == 4, &pool);
    return top.back();
  }
};

TEST(AreaOffsetChains, TwoLinkedCrossingsMakeOneChainAndAThreeWordPolyline) {
  for (const int kind : {1, 4}) {
    SCOPED_TRACE(kind);
    OneCell f;
    CScanPiece& p = f.Add(0.2, 0.7, kind);
    p.start.next = &p;
    p.start.nextAtStart = false;
    p.end.next = &p;
    p.end.nextAtStart = true;
    std::vector<CScanChain> chains;
    std::vector<CScanRegion> regions;
    EXPECT_EQ(f.engine.CollectScanPieces(chains), 2);
    f.engine.ScanPiecesToProfiles(regions, chains);
    ASSERT_EQ(chains.size(), 1u);
    ASSERT_EQ(regions.size(), 1u);
    WorkMsArray points;
    std::vector<WorkGridC> polylines;
    ToolpathBuilder builder;
    const double size = f.engine.MakePassesFromProfiles(nullptr, nullptr, points, polylines, regions[0], chains);
    ASSERT_EQ(polylines.size(), 1u);
    ASSERT_EQ(polylines[0].words.size(), 3u);
    EXPECT_EQ(polylines[0].words[0], polylines[0].words[2]);
    // Only set-up ends: nothing of the region is an offset profile, and every word carries the break marker.
    if (kind == 4) {
      EXPECT_EQ(size, -1.0);
      for (const CGridVal w : polylines[0].words) EXPECT_EQ(GridVal::Marker(w), 4);
    } else {
      EXPECT_NEAR(size, 0.5, 1e-6);
      EXPECT_EQ(f.engine.MakePassesFromProfiles(&builder, nullptr, points, polylines, regions[0], chains), -0.5);
    }
  }
}

TEST(AreaOffsetChains, LinksThatDoNotCloseRaiseTheAlgorithmFailure) {
  OneCell f;
  CScanPiece& a = f.Add(0.2, 0.4, 1);
  CScanPiece& b = f.Add(0.6, 0.8, 1);
  a.start.next = &a;  // a's start leads to a's end, which leads to b's start, which leads back to a's end
  a.start.nextAtStart = false;
  a.end.next = &b;
  a.end.nextAtStart = true;
  b.start.next = &a;
  b.start.nextAtStart = false;
  b.end.next = &b;
  b.end.nextAtStart = true;
  std::vector<CScanChain> chains;
  try {
    f.engine.CollectScanPieces(chains);
    FAIL() << "no failure";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8004);
    EXPECT_EQ(e.Line(), 43);
  }
}

// Four crossings around a unit sub-cell: the search tests only (C2, C3); the fixed order joins C0 to C3.
TEST(AreaOffsetPairing, FourCrossingsPairBySearchOrInTheFixedOrder) {
  struct Case {
    const char* name;
    std::vector<CVector3d> blocker;  // the reference set's polyline
    int nextOf0, nextOf2;
  };
  const Case cases[] = {
      {"connection clear of the set", {{20, 20, 0}, {21, 20, 0}}, 1, 3},
      {"connection through the set", {{0.5, -1, 0}, {0.5, 2, 0}}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneCell f;
    std::vector<CScanPiece*> pieces;
    const double xs[4][2] = {{0.9, 1.0}, {0.6, 0.7}, {0.3, 0.4}, {0.05, 0.1}};
    for (const auto& x : xs) pieces.push_back(&f.Add(x[0], x[1], 1));
    CSubCell s;
    for (int k = 0; k < 4; ++k) s.crossings.push_back({pieces[static_cast<size_t>(k)], true});
    toolbox_test::RawPaths paths;
    paths.AddChain(c.blocker);
    auto set = paths.MakeSet(true, false, true);
    COffsetParameters params = COffsetParameters::ForOffset(0.3, 1.0, 0.001, 0.0, 1.0);
    s.PairCrossings(params, set.get(), nullptr, f.engine);
    EXPECT_EQ(pieces[0]->start.next, pieces[static_cast<size_t>(c.nextOf0)]);
    EXPECT_EQ(pieces[2]->start.next, pieces[static_cast<size_t>(c.nextOf2)]);
  }
  // Two crossings: C0 to C1.
  OneCell f;
  CScanPiece& a = f.Add(0.2, 0.3, 1);
  CScanPiece& b = f.Add(0.6, 0.7, 1);
  CSubCell s;
  s.crossings = {{&a, false}, {&b, true}};
  s.PairCrossings(COffsetParameters::ForOffset(0.3, 1.0, 0.001, 0.0, 1.0), nullptr, nullptr, f.engine);
  EXPECT_EQ(a.end.next, &b);
  EXPECT_TRUE(a.end.nextAtStart);
}

// A rectangle whose sides disagree about a corner holds an odd number of crossings: the run fails with the
// algorithm failure instead of pairing past the last crossing.
TEST(AreaOffsetPairing, AnOddNumberOfCrossingsIsTheAlgorithmFailure) {
  for (const int count : {1, 3, 5}) {
    SCOPED_TRACE(count);
    OneCell f;
    CSubCell s;
    for (int k = 0; k < count; ++k) s.crossings.push_back({&f.Add(0.1 + 0.15 * k, 0.15 + 0.15 * k, 1), true});
    try {
      s.PairCrossings(COffsetParameters::ForOffset(0.3, 1.0, 0.001, 0.0, 1.0), nullptr, nullptr, f.engine);
      FAIL() << "no failure";
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), 8004);
    }
  }
}

TEST(AreaOffsetPairing, SplitRequestsKeepAwayFromTheRangeEnds) {
  struct Case {
    double ax, ay, bx, by;
    bool constantX;
    double coordinate;
  };
  // h = 0.1: a coordinate closer than 0.051 to an end moves to 0.09 from it, or to the middle.
  const Case cases[] = {
      {0.2, 0.5, 0.6, 0.5, true, 0.4},  // same y: a line of constant x midway
      {0.3, 0.2, 0.3, 0.4, false, 0.3},  // same x: a line of constant y
      {0.0, 0.5, 0.08, 0.5, true, 0.09},
      {0.96, 0.5, 1.0, 0.5, true, 0.91},
  };
  for (const Case& c : cases) {
    CSubCell s;
    s.xLo = 0.0;
    s.xHi = 1.0;
    s.yLo = 0.0;
    s.yHi = 1.0;
    COffsetParameters params = COffsetParameters::ForOffset(0.3, 1.0, 0.001, 0.1, 1.0);
    CCutterLocation a, b;
    a.tip = {c.ax, c.ay, 0};
    b.tip = {c.bx, c.by, 0};
    CSplitRequest r;
    s.PlaceSplit(r, false, a, b, params);
    EXPECT_EQ(r.constantX, c.constantX);
    EXPECT_NEAR(r.coordinate, c.coordinate, 1e-12);
  }
  // A sub-cell narrower than 1.8 h: the middle.
  CSubCell narrow;
  narrow.xLo = 0.0;
  narrow.xHi = 0.15;
  narrow.yLo = 0.0;
  narrow.yHi = 1.0;
  CCutterLocation a, b;
  a.tip = {0.0, 0.5, 0};
  b.tip = {0.02, 0.5, 0};
  CSplitRequest r;
  narrow.PlaceSplit(r, false, a, b, COffsetParameters::ForOffset(0.3, 1.0, 0.001, 0.1, 1.0));
  EXPECT_NEAR(r.coordinate, 0.075, 1e-12);
}

// Random star-shaped regions with islands, refined with no minimum step: the links close into cycles at every
// offset, every chain is listed in exactly one region, and every crossing lies at the stepover.
TEST(AreaOffsetPlane, RandomRegionsChainIntoCyclesEachInOneRegion) {
  std::mt19937 rng(36);
  std::uniform_real_distribution<double> radius(5.0, 9.0), unit(0.0, 1.0);
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const CVector2d centre{10.37, 10.21};
    std::vector<CVector2d> outline;
    const int n = 7 + trial % 5;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * (k + 0.3 * unit(rng)) / n, r = radius(rng);
      outline.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    Shape shape("random", {Polygon(outline)}, 0.0, 0.0);
    const int islands = trial % 4;
    for (int k = 0; k < islands; ++k) {
      const double a = 2 * std::numbers::pi * (k + 0.5) / std::max(islands, 1);
      shape.loops.push_back(Circle({centre.x + 2.4 * std::cos(a), centre.y + 2.4 * std::sin(a)}, 0.8 + 0.3 * unit(rng), true));
    }
    OffsetRun run(shape, 0.4f, 0.7, 0.002);
    Pass pass = run.FirstPass();
    EXPECT_EQ(pass.chains, 1 + islands);
    for (int k = 0; k < 30 && !pass.polylines.empty(); ++k) {
      for (const int listed : pass.listings) EXPECT_EQ(listed, 1);
      Pass next = run.Next(pass);
      for (const auto& loop : next.Loops())
        for (const CVector2d& p : loop) EXPECT_NEAR(pass.Distance(p), 0.7, 0.002);
      pass = std::move(next);
    }
    EXPECT_TRUE(pass.polylines.empty());
  }
}

// Every cell corner is dropped at most once while the region is set up and offset.
TEST(AreaOffsetPlane, CornersAreDroppedAtMostOncePerCell) {
  struct CountingPlan : PlanePlan {
    CCutterLocation DropCutterAt(const CVector2d& p) override {
      ++at[{p.x, p.y}];
      return PlanePlan::DropCutterAt(p);
    }
    std::map<std::pair<double, double>, int> at;
  };
  const Shape shape = Disc({5.13, 5.27}, 5.0);
  OffsetRun run(shape, 0.5f, 0.8, 0.002);
  CountingPlan counting;
  run.engine.plan = &counting;
  run.engine.SetUp(false);
  Pass pass = run.FirstPass();
  for (int k = 0; k < 3; ++k) pass = run.Next(pass);
  std::map<std::pair<double, double>, bool> corners;
  for (int j = 0; j < run.engine.ColumnCount(); ++j)
    for (int i = 0; i < run.engine.RowCount(); ++i) corners[{run.engine.ColumnX(j), run.engine.RowY(i)}] = true;
  int counted = 0;
  for (const auto& [p, count] : counting.at)
    if (corners.count(p)) {
      EXPECT_LE(count, 1) << p.first << ", " << p.second;
      ++counted;
    }
  EXPECT_GT(counted, 50);
}

// Midpoint bounds make curved offsets split their cells; a subdivision limit refuses the splits and counts
// each refusal in the plan.
TEST(AreaOffsetField, SubdivisionLimitRefusesSplitsAndCountsThem) {
  for (const int limit : {-1, 1}) {
    SCOPED_TRACE(limit);
    const Shape shape = Disc({5.13, 5.27}, 5.0);
    OffsetRun run(shape, 0.5f, 0.8, 0.002);
    run.params.nearMidpointBound = 0.8 + 0.005;
    run.params.cellSubdivisionLimit = limit;
    Pass pass = run.FirstPass();
    pass = run.Next(pass);
    size_t lines = 0;
    for (const CScanCellList& row : run.engine.rows)
      for (const CScanCell& cell : row) lines += cell.splitLines.size();
    if (limit == -1) {
      EXPECT_GT(lines, 0u);
      EXPECT_EQ(run.plan.refused, 0);
    } else {
      EXPECT_EQ(lines, 0u);
      EXPECT_GT(run.plan.refused, 0);
    }
    for (const auto& loop : pass.Loops()) EXPECT_FALSE(loop.empty());
  }
}

// A line piece cut at a short segment whose far point is the line's own end: when that end lies in an uncovered
// stretch (outside, its record open), the part ending there must end really, or the sub-cell at that corner
// holds an odd number of crossings and its chain cannot close.
TEST(AreaOffsetSplit, AShortSegmentToAnOutsideLineEndEndsReally) {
  for (const bool outsideAtStart : {false, true}) {
    SCOPED_TRACE(outsideAtStart);
    GridEngine f;
    CScanPiece line;
    for (const double y : {1.0, 1.4, 1.4005}) {
      CScanPoint p;
      p.location.tip = {1.0, outsideAtStart ? 2.8 - y : y, 0.0};
      p.value = 0.1f;
      f.engine.PushPoint(line.points, line.points.end(), p);
    }
    CScanPoint& far = outsideAtStart ? line.points.front() : line.points.back();
    far.value = -0.1f;
    MarkOutside(far.location);
    std::vector<CShortSegment> shorts{{outsideAtStart ? std::next(line.points.begin()) : std::prev(line.points.end()), {}}};
    CScanPieceList out;
    AppendSplitPiece(out, std::move(line), shorts, f.engine);
    ASSERT_FALSE(out.empty());
    for (const CScanPiece& p : out) {
      EXPECT_FALSE(p.start.kind == 0 && IsOutside(p.points.front().location)) << "an open start outside";
      EXPECT_FALSE(p.end.kind == 0 && IsOutside(p.points.back().location)) << "an open end outside";
    }
    for (CScanPiece& p : out) f.engine.RecyclePoints(p.points);
  }
}

}  // namespace
