/*
 * Builds grids over small toolpaths and inspects what they hold: the entries of the cells, the
 * pooled points, the stamps and the log lines. An element that crosses several cells has an entry
 * in each, and these share one stamp, so that a query walking all the cells meets the element
 * once. Other tests drive the limits: a memory budget that forces wider cells or no grid, stamps
 * that wrap round, tags too large for their type. Random toolpaths are then set against dense
 * sampling and against a second run of the counting pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "Machining/CutterQueries/ToolBoxGridVisitors.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Runtime/SystemQueries.h"
#include "support/MacroHarness.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Runtime/NumericHelpers.h"
#include "Machining/ToolBoxFixtures.h"

using namespace toolbox_test;

namespace {

// Builds the grid over [0, 100] x [0, 100] with boxes a bit over `width` wide.
void BuildSquare(ToolBoxSet& set, float width, bool keepArcs = false) {
  // The box is passed in directly, so the number of cells depends on the width and not on the
  // toolpath: width 30 gives 3 columns, and width 2.5 gives 39, not 40, because the boxes come out
  // slightly wider than asked.
  const float x[2] = {0.0f, 100.0f}, y[2] = {0.0f, 100.0f}, z[2] = {-100.0f, 100.0f};
  set.BuildGrid(nullptr, x, y, z, width, keepArcs, CQuaternion());
}

// An element appears once for each cell that holds it. The pointers lead into the set's own
// storage and are good only while that grid stands.
std::vector<const CToolBoxSegment*> SegmentEntries(const ToolBoxSet& set) {
  std::vector<const CToolBoxSegment*> all;
  for (const auto& cell : set.cellSegments)
    for (const CToolBoxSegment* e = cell.begin; e != cell.end; ++e) all.push_back(e);
  return all;
}

// Counts the visits per element of one cell walk.
struct VisitCounter : ToolBoxVisitorDefaults {
  // Whole arcs go to AddArc instead of arriving as chords through AddSegment.
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  CToolBoxCellQuery query;
  // Keyed by the start point in the plane, so elements starting at the same place would share a
  // count; the tests that use it lay out a single segment.
  std::map<std::pair<float, float>, int> visits;
  CToolBoxCellQuery CellQuery() const { return query; }
  void AddSegment(const CVector3f& p, const CVector3f&, bool, int) { ++visits[{p.x, p.y}]; }
  void AddArc(bool, const CVector3f& s, const CVector3f&, const CVector3f&, bool, int) { ++visits[{s.x, s.y}]; }
};

// Both segments fall into the first cell. An element with a single entry cannot be met twice by
// one query, so its stamp pointer stays null.
TEST(ToolBoxSet, OneCellToolpathNeedsNoStamps) {
  RawPaths paths;
  paths.AddChain({{10, 10, 0}, {12, 11, 0}, {13, 14, 1}});
  auto set = paths.MakeSet();
  BuildSquare(*set, 40.0f);
  ASSERT_TRUE(set->built);
  EXPECT_TRUE(set->stamps.empty());
  for (const auto* e : SegmentEntries(*set)) EXPECT_EQ(e->stamp, nullptr);
  EXPECT_EQ(set->pointsUsed, 3);
  EXPECT_EQ(set->stamp, 1u);
}

TEST(ToolBoxSet, SegmentOverThreeCellsSharesOneStampAndPoolPair) {
  RawPaths paths;
  paths.AddChain({{5, 50, 0}, {95, 50, 0}});
  auto set = paths.MakeSet();
  BuildSquare(*set, 30.0f);  // 3 x 3 cells
  ASSERT_EQ(set->grid.columns, 3);
  const auto entries = SegmentEntries(*set);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_NE(entries[0]->stamp, nullptr);
  for (const auto* e : entries) {
    EXPECT_EQ(e->stamp, entries[0]->stamp);
    // The entries point to the same pair in the pool, so the coordinates are stored once, not
    // three times.
    EXPECT_EQ(e->points, entries[0]->points);
  }
  EXPECT_EQ(set->stamps.size(), 1u);
  VisitCounter counter;
  // The query runs along the segment through all three cells: the first one visited marks the
  // stamp, and the other two entries are then passed over.
  counter.query = {{0, 50}, {100, 50}, 5.0f};
  TraverseToolBoxCells(counter, set.get(), -1);
  EXPECT_EQ(counter.visits.size(), 1u);
  EXPECT_EQ(counter.visits.begin()->second, 1);
  // The next query meets it again.
  TraverseToolBoxCells(counter, set.get(), -1);
  EXPECT_EQ(counter.visits.begin()->second, 2);
}

TEST(ToolBoxSet, ConsecutiveSegmentsShareTheirCommonPoint) {
  RawPaths paths;
  paths.AddChain({{10, 10, 0}, {60, 10, 0}, {90, 90, 0}});
  auto set = paths.MakeSet();
  BuildSquare(*set, 20.0f);
  ASSERT_TRUE(set->built);
  // Two segments have four ends, but the second starts on the pool point where the first one
  // stops.
  ASSERT_EQ(set->pointsUsed, 3);
  EXPECT_EQ(set->points[0], CVector3f(10, 10, 0));
  EXPECT_EQ(set->points[1], CVector3f(60, 10, 0));
  EXPECT_EQ(set->points[2], CVector3f(90, 90, 0));
}

TEST(ToolBoxSet, AutomaticWidthFollowsTheSmallerExtent) {
  struct Case {
    float xExtent, yExtent, width;
  };
  // The width of 16 is the smaller extent, 8000, divided by 500. For the smaller extent of 500 the
  // same division would give 1, and the width comes out as 10.
  for (const Case c : {Case{3000, 500, 10}, Case{20000, 8000, 16}}) {
    RawPaths paths;
    // BuildBoxes widens the box by margin + 1 on every side.
    paths.AddChain({{0, 0, 0}, {c.xExtent - 2.0, c.yExtent - 2.0, 0}});
    auto set = paths.MakeSet();
    // Width -1 asks for the automatic choice. With margin 0 the box grows by 1 on each side, which
    // restores the 2 taken off above: 2998 becomes 3000.
    set->BuildBoxes(nullptr, false, -1.0f, 0.0f);
    EXPECT_EQ(set->grid.width, c.width) << c.xExtent;
  }
}

// The memory budget for the length of one test.
class BudgetScope {
public:
  // Installs the function first and sets its figure afterwards, which is in order because nothing
  // asks for the budget in between. The former function is kept and put back at the end of the
  // scope, so later tests see the usual budget.
  explicit BudgetScope(uint64_t bytes) : previous_(SetMemoryBudgetFunction(&Budget)) { budget_ = bytes; }
  ~BudgetScope() { SetMemoryBudgetFunction(previous_); }

private:
  static uint64_t Budget() { return budget_; }
  // Static because the budget function is a plain function pointer and carries no object. Scopes
  // therefore share this figure, and only one may be alive at a time.
  static inline uint64_t budget_ = 0;
  MemoryBudgetFunction previous_;
};

TEST(ToolBoxSet, GridWidensUntilItFitsTheBudget) {
  // One segment across every column: its entries, not its points, overrun the budget of the finest grid.
  RawPaths paths;
  paths.AddChain({{0.5, 50, 0}, {99.5, 50, 0}});
  MacroLogCapture log;
  ToolBoxSetRaw set(paths.store.View(), paths.Cursors(), -1.0, true, false, false);
  // Enough for the bare minimum of 99 x 99 cells and 2 points, plus 100 bytes. The first check
  // therefore passes, and only the entries of the segment in its many columns exceed the budget.
  BudgetScope budget(ToolBoxMemoryMinimum(99 * 99, 2) + 100);
  BuildSquare(set, 1.0f);
  ASSERT_TRUE(set.built);
  EXPECT_FLOAT_EQ(set.grid.width, 2.5f);
  EXPECT_EQ(set.grid.columns, 39);
  const auto lines = log.Lines();
  auto count = [&](const char* start) {
    // Searching backwards from position 0 can match only at the start, so this counts the lines
    // that begin with the text.
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  EXPECT_EQ(count("Tool Box memory minimum "), 1);
  // One refusal is expected, so the step from width 1 to 2.5 is taken in a single go.
  EXPECT_EQ(count("Tool Box memory requirement too large: "), 1);
  EXPECT_EQ(count("No tool box set"), 0);
}

TEST(ToolBoxSet, NoGridWarnsAndQueriesStillSeeEveryElement) {
  RawPaths paths;
  paths.AddChain({{10, 10, 0}, {60, 10, 0}});
  MacroLogCapture log;
  ToolBoxSetRaw set(paths.store.View(), paths.Cursors(), -1.0, true, false, false);
  BudgetScope budget(10);
  BuildSquare(set, 1.0f);
  EXPECT_FALSE(set.built);
  const auto lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "No tool box set was created - warning: very slow.");
  // The minimum did not fit: one attempt only.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Maximum Tool Box memory available: ", 0) == 0; }),
            1);
  VisitCounter counter;
  // The query reaches 1 round the origin, while the segment begins about 14 away. It is visited
  // all the same, because without cells the walk passes every element on.
  counter.query = {{0, 0}, {0, 0}, 1.0f};
  TraverseToolBoxCells(counter, &set, -1);
  EXPECT_EQ(counter.visits.size(), 1u);
}

TEST(ToolBoxSet, StampWrapClearsEveryStamp) {
  RawPaths paths;
  paths.AddChain({{5, 50, 0}, {95, 50, 0}});
  auto set = paths.MakeSet();
  BuildSquare(*set, 30.0f);
  ASSERT_EQ(set->stamps.size(), 1u);
  set->stamps[0] = -1;
  // One step short of the largest value: the next stamp is 0xFFFFFFFF, which reads as -1 when
  // signed.
  set->stamp = 0xFFFFFFFEu;
  set->NextQueryStamp();
  EXPECT_EQ(set->CurrentStamp(), -1);
  EXPECT_EQ(set->stamps[0], -1);  // a stale -1 would now hide the element
  set->NextQueryStamp();
  // The wrap passes over 0 and goes on at 1. Cleared stamps hold 0, so they must not equal the
  // stamp of the query that follows.
  EXPECT_EQ(set->stamp, 1u);
  EXPECT_EQ(set->stamps[0], 0);
  // A stamp past INT_MAX is no signed overflow: it runs on to the negative patterns.
  set->stamp = 0x7FFFFFFFu;
  set->NextQueryStamp();
  EXPECT_EQ(set->CurrentStamp(), INT32_MIN);
}

TEST(ToolBoxSet, TaggedKeysNameThePolylineAndTheEndWord) {
  RawPaths paths;
  paths.AddChain({{10, 10, 0}, {20, 10, 0}, {30, 10, 0}});
  paths.AddChain({{10, 80, 0}, {20, 80, 0}});
  paths.AddChain({{80, 80, 0}, {90, 80, 0}, {90, 90, 0}, {80, 90, 0}});
  auto set = paths.MakeSet(true, true);
  BuildSquare(*set, 20.0f);
  std::set<std::pair<int, int>> named;
  // With three polylines the tag is 3 times the end word plus the polyline index: the last segment
  // of the third chain has tag 3 * 3 + 2 = 11, read back as (2, 3). The set drops the repeats from
  // segments lying in several cells.
  for (const auto* e : SegmentEntries(*set)) named.insert({e->key.Tag() % 3, e->key.Tag() / 3});
  const std::set<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {1, 1}, {2, 1}, {2, 2}, {2, 3}};
  EXPECT_EQ(named, expected);
}

TEST(ToolBoxSet, FragBreakSkipsTheMoveEndingOnIt) {
  // a-b-C-d-e, C a planar centre, d carrying the break marker.
  for (const bool takeAll : {false, true}) {
    RawPaths paths;
    const int a = paths.Point(10, 10, 0), b = paths.Point(20, 10, 0), c = paths.Point(20, 20, 0),
              d = paths.Point(30, 20, 0), e = paths.Point(40, 20, 0);
    paths.Add({GridVal::Make(a), GridVal::Make(b), GridVal::Make(c, 5), GridVal::Make(d, 0, 4), GridVal::Make(e)});
    auto set = paths.MakeSet(takeAll);
    // The box is known from construction, before any grid is built, and reaches the last point
    // whether or not the break is obeyed.
    EXPECT_EQ(set->box.xmax, 40.0f);
    BuildSquare(*set, 200.0f, true);
    ASSERT_TRUE(set->built);
    if (!takeAll) {
      // a, b for the segment, then d again for d-e.
      EXPECT_EQ(set->pointsUsed, 4);
      EXPECT_TRUE(set->arcs.empty());
      EXPECT_EQ(set->segments.size(), 2u);
    } else {
      // With the break ignored the arc from b to d is kept, and each move starts on the pool point
      // that ended the one before: a, b, the centre, d and e.
      EXPECT_EQ(set->pointsUsed, 5);
      EXPECT_EQ(set->arcs.size(), 1u);
    }
  }
}

TEST(ToolBoxSet, EmptyAndOneWordPolylinesBuildNothing) {
  RawPaths none;
  auto empty = none.MakeSet();
  empty->BuildBoxes(nullptr, false, -1.0f, 0.0f);
  EXPECT_FALSE(empty->built);
  EXPECT_TRUE(empty->box.IsEmpty());
  RawPaths single;
  single.Add({GridVal::Make(single.Point(1, 1, 1))});
  auto one = single.MakeSet();
  // A single word makes no move, so its point does not enter the box either.
  EXPECT_TRUE(one->box.IsEmpty());
}

TEST(ToolBoxSet, BuiltSetNoLongerReadsTheCallersData) {
  auto paths = std::make_unique<RawPaths>();
  paths->AddChain({{10, 10, 0}, {60, 10, 0}});
  auto set = paths->MakeSet();
  set->BuildBoxes(nullptr, false, 20.0f, 0.0f);
  ASSERT_TRUE(set->built);
  // Frees the points and words before the walk below, so the set has to answer from its own
  // copies.
  paths.reset();
  EXPECT_EQ(set->polylineCount, 0);
  VisitCounter counter;
  counter.query = {{10, 10}, {10, 10}, 1.0f};
  TraverseToolBoxCells(counter, set.get(), -1);
  EXPECT_EQ(counter.visits.size(), 1u);
}

TEST(ToolBoxSet, TagsThatWouldOverflowAreRefused) {
  // 70000 polylines of 40000 words would need tags beyond 32 bits.
  std::vector<CGridCCursor> cursors(70000);
  // The counts multiply to 2,800,000,000, above the signed 32-bit maximum of 2,147,483,647. The
  // cursors get a count but no words, so the refusal has to come before any vertex is read.
  for (auto& c : cursors) c.count = 40000;
  const CMsArrayView none;
  EXPECT_THROW(ToolBoxSetRaw(none, cursors, -1.0, true, false, false), CException);
}

TEST(ToolBoxSet, CutterForQueriesTakesOffTheRadialExcess) {
  RawPaths paths;
  auto set = paths.MakeSet();
  set->cutter.radius = 5.0;
  set->cutter.cornerRadius = 1.0;
  set->thicknessExcess = 0.5;
  const CCutterShape shape = set->QueryCutterShape();
  // 5.0 less the excess of 0.5. The shape is worked out at each call, so changing the excess below
  // takes effect without a rebuild.
  EXPECT_EQ(shape.radius, 4.5);
  EXPECT_EQ(shape.kind, CCutterShape::CornerRadiused);
  set->thicknessExcess = 0.0;
  EXPECT_EQ(set->QueryCutterShape().radius, 5.0);
}

// Every (element, cell) pair of a brute-force assignment: the cells whose rectangle the segment meets.
TEST(ToolBoxSet, CellsHoldEverySegmentThatCrossesThem) {
  RawPaths paths;
  AddRandomChains(paths, 11, 300, 100.0, false);
  auto set = paths.MakeSet();
  BuildSquare(*set, 7.0f);
  ASSERT_TRUE(set->built);
  const BoxSetGrid& g = set->grid;
  for (int c = 0; c < g.columns; ++c)
    for (int r = 0; r < g.rows; ++r) {
      // A multiset keeps repeats, so the count of 1 demanded below also catches a segment stored
      // twice in the same cell.
      std::multiset<std::tuple<float, float, float, float>> stored;
      // Cells are stored row by row: with 3 columns, column 2 of row 1 is cell 5.
      const auto& cell = set->cellSegments[r * g.columns + c];
      for (const CToolBoxSegment* e = cell.begin; e != cell.end; ++e) stored.insert({e->points[0].x, e->points[0].y, e->points[1].x, e->points[1].y});
      // Sorted by their lowest height in the cell.
      for (const CToolBoxSegment* e = cell.begin; e + 1 < cell.end; ++e) EXPECT_LE(e->key.Height(), e[1].key.Height());
      for (const auto& cursor : paths.Cursors()) {
        CGridCCursor walk = cursor;
        for (int j = 1; j < walk.Count(); ++j) {
          const CVector3f p = paths.store.Get(GridVal::Index(walk.GetVertex(j - 1)));
          const CVector3f q = paths.store.Get(GridVal::Index(walk.GetVertex(j)));
          // Densely sampled: a sample strictly inside the cell means the segment must be stored there.
          bool inside = false;
          for (int s = 0; s <= 200 && !inside; ++s) {
            const double t = s / 200.0, x = p.x + t * (q.x - p.x), y = p.y + t * (q.y - p.y);
            // The margin of 1e-6 leaves out samples on a border, where rounding could place the
            // segment in either neighbour.
            inside = x > g.xBounds[c] + 1e-6 && x < g.xBounds[c + 1] - 1e-6 && y > g.yBounds[r] + 1e-6 &&
                     y < g.yBounds[r + 1] - 1e-6;
          }
          if (inside) {
            EXPECT_EQ(stored.count({p.x, p.y, q.x, q.y}), 1u) << c << " " << r;
          }
        }
      }
    }
}

// The count and the fill must agree on every box: the fill checks it and raises otherwise.
TEST(ToolBoxSet, CountAndFillAgreeOnRandomSets) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    RawPaths paths;
    AddRandomChains(paths, seed, 400, 100.0, true);
    for (const bool keepArcs : {false, true}) {
      auto set = paths.MakeSet(true, false, true, 0.01);
      ASSERT_NO_THROW(BuildSquare(*set, 3.0f, keepArcs));
      ASSERT_TRUE(set->built);
      // Repeats the counting pass by hand. It has to use the set's own arc tolerance and the
      // unturned orientation given to BuildSquare, because both affect which chords fall into
      // which cell.
      CToolBoxCounter counter(&set->grid, CQuaternion(), set->arcTolerance);
      // The visitor adds to these counts by cell, so they need their full size and zeros before
      // the walk.
      counter.cellSegmentCounts.assign(set->grid.cellCount, 0);
      counter.cellArcCounts.assign(set->grid.cellCount, 0);
      CToolBoxCountVisitor visitor(&counter, &set->grid, set->arcTolerance, -1);
      TraverseToolBoxSet(visitor, set.get(), -1, CQuaternion(), false);
      for (int k = 0; k < set->grid.cellCount; ++k) {
        EXPECT_EQ(set->cellSegments[k].end - set->cellSegments[k].begin, counter.cellSegmentCounts[k]);
        EXPECT_EQ(set->cellArcs[k].end - set->cellArcs[k].begin, counter.cellArcCounts[k]);
      }
      // Arcs remain as arcs only when asked for; otherwise they are filed as chords among the
      // segments.
      EXPECT_EQ(keepArcs, !set->arcs.empty());
    }
  }
}

// Arc moves of frags stay whole on a grid that keeps arcs only where no rotation applies: the grid holds
// rotated moves, so under a rotation they become rotated chords like the straight moves.
TEST(ToolBoxSet, RotatedFragArcsBecomeRotatedChords) {
  const CQuaternion quarter(CVector3d(0, 0, 1), kHalfPi);
  for (const bool rotated : {false, true}) {
    EvaToolBoxFrags set(nullptr, CEntityKey(), 0);
    auto frag = std::make_unique<ListedFrag>();
    frag->moves = {ListedFrag::Planar({60, 50, 0}, {50, 50, 0}, {50, 60, 0}, false)};
    set.frags.push_back(std::move(frag));
    // Set before the build, which needs it to divide the turned arc into chords.
    set.arcTolerance = 0.1;
    // The start lies about 78 from the origin, so a turn about the z axis cannot carry it out of
    // this box.
    const float x[2] = {-100, 100}, y[2] = {-100, 100}, z[2] = {-1, 1};
    set.BuildGrid(nullptr, x, y, z, 20.0f, true, rotated ? quarter : CQuaternion());
    ASSERT_TRUE(set.built);
    EXPECT_EQ(set.arcs.empty(), rotated);
    if (rotated) {
      // The arc's start (60, 50) as the rotation turns it.
      ASSERT_FALSE(set.segments.empty());
      const CVector3f start = ToVector3f(quarter.Rotate(CVector3d(60, 50, 0)));
      bool found = false;
      // Compared without tolerance, so the pool must hold the start turned in double precision and
      // only then narrowed to float, as done above.
      for (const auto& p : set.points) found = found || p == start;
      EXPECT_TRUE(found);
    }
  }
}

}  // namespace

