// Trimming on the net's grid: loops snapped and cut at the grid lines, their events per cell, cut cells
// triangulated, whole cells marked; judged against the loops' own areas and point-in-loop tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ClosedFormSurfaces.h"
#include "NetFixtures.h"
#include "TrimFixtures.h"
#include "Tessellation/Surfaces/CellTrimGrid.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"
#include "Tessellation/TessellationClasses.h"

using namespace surface_testing;

namespace {

using Loop = std::vector<CVector2d>;

// Repeats the first point at the end, which Shoelace and InsideLoop need because they walk the
// pairs (i - 1, i) and add no closing side themselves. The loop must not be empty. It is taken by
// value, so the caller's copy stays open.
Loop Closed(Loop loop) {
  loop.push_back(loop.front());
  return loop;
}

// Counter-clockwise when u0 < u1 and v0 < v1, five points with the closing one.
Loop Rectangle(double u0, double v0, double u1, double v1) { return Closed({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}); }

// A regular polygon inscribed in the circle, counter-clockwise, with corners + 1 points. Its area
// is a little below pi r^2, so the tests compare with Shoelace of the loop instead.
Loop Circle(double cu, double cv, double r, int corners = 48, double phase = 0.1) {
  Loop loop;
  for (int i = 0; i < corners; ++i) {
    const double a = phase + 2 * kPi * i / corners;
    loop.push_back({cu + r * std::cos(a), cv + r * std::sin(a)});
  }
  return Closed(loop);
}

// Positive for a counter-clockwise loop, negative for a clockwise one. Rectangle(0.1, 0.1, 0.9,
// 0.9) gives 0.64.
double Shoelace(const Loop& loop) {
  double twice = 0;
  for (std::size_t i = 1; i < loop.size(); ++i) twice += loop[i - 1].x * loop[i].y - loop[i - 1].y * loop[i].x;
  return twice / 2;
}

// Even-odd test with a ray towards larger u, so the loop's direction does not matter.
bool InsideLoop(const Loop& loop, const CVector2d& p) {
  bool inside = false;
  for (std::size_t i = 1; i < loop.size(); ++i) {
    const CVector2d &a = loop[i - 1], &b = loop[i];
    // The strict comparison on both ends counts a corner at the ray's height for one side of it
    // and not twice. It also skips horizontal sides, so the division by b.y - a.y never meets
    // zero.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// Positive when a, b, c turn counter-clockwise in (u, v).
double SignedArea(const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// What Measure finds in a finished trim. A correct one has the region's area and zero in both
// counts. Area alone could hide a missing piece offset by an extra one, which the count of outside
// centres reveals.
struct GridOutcome {
  double area = 0;           // (u, v) area of the whole cells and the cut cells' triangles
  int outside = 0;           // triangles or whole cells whose centre lies outside the region
  int inverted = 0;          // cut-cell triangles turning the wrong way
};

// Builds structures from plain (u, v) loops and measures the result with the independent helpers
// above, so expected values do not depend on the trimming code.
class TrimmedGridRoadTest : public TrimDatabaseTest {
protected:

  // A structure over the plane with the grid values in both directions (net lines at each of them), the
  // exterior loop (none when empty) and the interior loops as pcurves.
  std::unique_ptr<CTessTrimSurfaceStructure> Structure(const std::vector<double>& grid, const Loop& exterior,
                                                       const std::vector<Loop>& interiors, double limit = -1.0) {
    // Without an exterior loop the key stays null and the surface has interior boundaries alone.
    const CEntityKey outer = exterior.empty() ? CEntityKey() : Curve();
    std::vector<CEntityKey> inner;
    EntityList pcurves(false);
    if (!exterior.empty()) pcurves.Append(PCurveThrough(db.get(), outer, exterior));
    for (const Loop& loop : interiors) {
      // Every interior gets a curve of its own. The pcurve names that curve as its source, which
      // is how the structure later pairs it with its boundary.
      inner.push_back(Curve());
      pcurves.Append(PCurveThrough(db.get(), inner.back(), loop));
    }
    // Kept in the fixture because the tests pass the surface to the structure again after this
    // method returns. The next call replaces it, so each test loop lets go of its structure before
    // asking for another.
    trimmed = std::make_unique<TestTrimmedSurface>(Plane(1).release(), db.get(), outer, inner);
    auto s = std::make_unique<CTessTrimSurfaceStructure>(db.get(), *trimmed, MakeHandNet(db.get(), FullNet(grid, grid)),
                                                         pcurves, CTrimSurfaceSettings{0.01, -1, -1, 1000});
    // The grid is read here, so callers can go straight to the loops. With the default limit of -1
    // loop points are not pulled to nearby grid values, which keeps areas comparable to 1e-9.
    s->ExtractGrid(limit);
    return s;
  }

  // The region inside the exterior (the whole box without one) and outside every interior loop.
  static bool InRegion(const Loop& exterior, const std::vector<Loop>& interiors, const CVector2d& p) {
    // An empty exterior counts as the whole box. Points exactly on a loop may fall either way,
    // which is why Measure tests centres and not corners.
    if (!exterior.empty() && !InsideLoop(exterior, p)) return false;
    for (const Loop& hole : interiors)
      if (InsideLoop(hole, p)) return false;
    return true;
  }

  // Adds up what the trim kept, whole cells first and the strips of the cut cells after, and tests
  // the centre of each piece against the loops. Patches and strips index the same gridParams.
  static GridOutcome Measure(const CTessTrimSurfaceStructure& s, const Loop& exterior, const std::vector<Loop>& interiors) {
    GridOutcome out;
    const auto& P = s.gridParams;
    for (const CTessGridPatch& patch : s.patches)
      for (int a = 0; a + 1 < patch.nu; ++a)
        for (int b = 0; b + 1 < patch.nv; ++b) {
          const int state = GridWord::State(patch.Word(a, b));
          // Cells in another state, such as cut ones, are skipped. Counting a cut cell here would
          // add its area twice, since its triangles follow in the strips.
          if (state != GridWord::kPresent) continue;
          // The two opposite corner nodes are enough, as a grid cell is an axis-parallel box in
          // (u, v).
          const CVector2d lo = P[GridWord::Index(patch.Word(a, b))], hi = P[GridWord::Index(patch.Word(a + 1, b + 1))];
          out.area += (hi.x - lo.x) * (hi.y - lo.y);
          out.outside += !InRegion(exterior, interiors, (lo + hi) / 2);
        }
    for (const CTessStrip& strip : s.strips)
      ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
        // Strip triangles are expected to turn clockwise in (u, v), so their signed area is
        // negative and subtracting it adds to the total. One that turns the other way reduces the
        // total and is counted as inverted, unless its area is within rounding of zero.
        const double area = SignedArea(P[a], P[b], P[c]);
        out.area -= area;
        out.inverted += area > 1e-15;
        // The centre of a triangle with almost no area lies practically on a boundary, where the
        // inside test is decided by rounding, so such triangles are left out.
        if (std::abs(area) > 1e-12) out.outside += !InRegion(exterior, interiors, (P[a] + P[b] + P[c]) / 3);
      });
    return out;
  }

  std::unique_ptr<TestTrimmedSurface> trimmed;
};

// Quarters and eighths are exact in binary, so the tests can compare grid values and nodes with
// ==.
const std::vector<double> kQuarters = {0, 0.25, 0.5, 0.75, 1};
const std::vector<double> kEighths = {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1};

}  // namespace

// A value beyond the range is clamped to the nearest end whatever the tolerance, and the distance
// is reported as overshoot: -0.5 becomes 0 with 0.5. Inside the range the tolerance is inclusive
// and a tie goes to the lower value: 0.5 with tolerance 0.5 becomes 0. With 0.1 it stays 0.5.
TEST(SnapToGridValues, NearestValueWithinTheToleranceClampedIntoTheRange) {
  const TrimArray<double> values{0.0, 1.0, 2.0};
  struct Case {
    double x, tolerance, snapped, overshoot;
  };
  for (const Case& c : {Case{-0.5, 0.1, 0.0, 0.5}, Case{2.25, 0.1, 2.0, 0.25}, Case{1.05, 0.1, 1.0, 0},
                        Case{0.95, 0.1, 1.0, 0}, Case{0.5, 0.5, 0.0, 0}, Case{0.5, 0.1, 0.5, 0}, Case{1.0, -1, 1.0, 0}}) {
    double overshoot = 0;
    EXPECT_EQ(SnapToGridValues(values, c.tolerance, c.x, overshoot), c.snapped) << c.x;
    EXPECT_EQ(overshoot, c.overshoot) << c.x;
  }
}

// Loops on a quarter grid: kinds, how many points they get (closing word included) and the overshoot.
TEST_F(TrimmedGridRoadTest, LoopsArePlacedOnTheGrid) {
  const CVector2d node(0.5, 0.5);
  struct Case {
    const char* name;
    bool exterior;
    Loop loop;
    // The expected tag: 7 for a loop cut by or lying on grid lines, 8 for an exterior and 9 for an
    // interior that stays within one cell.
    std::int32_t kind;
    std::size_t words;  // 0: the loop is refused
    double overshoot;
    // -1 leaves the number of points at the node unchecked.
    int pointsAtNode = -1;
  };
  // The word counts follow from corners plus crossings plus the closing word. The rectangle passes
  // 8 grid nodes, so 9. The triangle has 3 corners, the node (0.5, 0.5) and one crossing on each
  // other side, so 7. The loop from below has v = -0.5 clamped to 0, and 3 corners, 2 crossings
  // and the closing word make 6.
  const Case cases[] = {
      {"rectangle on grid lines", true, Rectangle(0.25, 0.25, 0.75, 0.75), 7, 9, 0},
      {"small circle, exterior", true, Circle(0.6, 0.6, 0.05, 12), 8, 13, 0},
      {"small circle, interior", false, Circle(0.6, 0.6, 0.05, 12), 9, 13, 0},
      {"segment through a node", true, Closed({{0.3, 0.3}, {0.7, 0.7}, {0.7, 0.3}}), 7, 7, 0, 1},
      {"closing repeats", true, {{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.4}, {0.3, 0.4}, {0.3, 0.3 + 1e-9}, {0.3, 0.3}}, 7, 7, 0},
      {"a point below the grid", true, Closed({{0.3, -0.5}, {0.7, 0.2}, {0.3, 0.2}}), 7, 6, 0.5},
      {"collapsed exterior", true, Closed({{0.5, 0.1}, {0.5, 0.6}, {0.5, 0.3}}), 0, 0, 0},
      {"collapsed interior", false, Closed({{0.1, 0.3}, {0.6, 0.3}, {0.3, 0.3}}), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log grows through all cases, so each case compares the counts from before and after.
    const int exteriorBefore = db.CountContaining("Discarding degenerate exterior pcurve");
    const int interiorBefore = db.CountContaining("Discarding degenerate interior pcurve");
    // Snapping puts the crossings of a segment through a node exactly on it.
    auto s = c.exterior ? Structure(kQuarters, c.loop, {}, 0.001) : Structure(kQuarters, {}, {c.loop}, 0.001);
    s->hasExterior = c.exterior;
    const bool built = s->BuildLoops(*s->surface, false);
    // A refused exterior makes BuildLoops fail. A refused interior is logged and dropped, and the
    // call still succeeds.
    EXPECT_EQ(built, c.words != 0 || !c.exterior);
    EXPECT_EQ(s->maxRangeExcess, c.overshoot);
    EXPECT_EQ(db.CountContaining("Discarding degenerate exterior pcurve") - exteriorBefore, c.words == 0 && c.exterior ? 1 : 0);
    EXPECT_EQ(db.CountContaining("Discarding degenerate interior pcurve") - interiorBefore, c.words == 0 && !c.exterior ? 1 : 0);
    if (c.words == 0) {
      EXPECT_TRUE(s->trimLoops.empty());
      continue;
    }
    ASSERT_EQ(s->trimLoops.size(), 1u);
    EXPECT_EQ(s->trimLoops[0].tag, c.kind);
    EXPECT_EQ(s->trimLoops[0].words.size(), c.words);
    EXPECT_EQ(s->trimLoops[0].words.front(), s->trimLoops[0].words.back());
    if (c.pointsAtNode >= 0) {
      int atNode = 0;
      // The closing word is left out, or a loop starting at the node would count it twice. The
      // segment crosses a u line and a v line at the node, yet one point is expected there.
      for (std::size_t k = 0; k + 1 < s->trimLoops[0].words.size(); ++k)
        atNode += s->gridParams[GridVal::Index(s->trimLoops[0].words[k])] == node;
      EXPECT_EQ(atNode, c.pointsAtNode);
    }
    // Every point lies on or above v = 0, the one clamped from below included. The plane of side 1
    // maps u to x unchanged, so each model point must match the (u, v) at the same index, rounded
    // to float.
    for (const CVector2d& uv : s->gridParams) {
      EXPECT_GE(uv.y, 0.0);
      EXPECT_EQ(s->gridPoints[&uv - s->gridParams.data()].x, static_cast<float>(uv.x));
    }
  }
}

// The labels are swapped on purpose: the small circle is given as the exterior and the rectangle
// around it as an interior. The calls go in order: loops are built, then oriented, then the
// exterior is checked against the others.
TEST_F(TrimmedGridRoadTest, LoopsTurnTheAgreedWayAndAMislabelledExteriorIsRelabelled) {
  const Loop small = Circle(0.5, 0.5, 0.1), large = Rectangle(0.1, 0.1, 0.9, 0.9);
  auto s = Structure(kQuarters, small, {large});
  ASSERT_TRUE(s->BuildLoops(*s->surface, false));
  s->OrientLoops();
  s->CheckExteriorLoop();
  EXPECT_EQ(db.CountContaining("Relabelling mislabelled exterior pcurve."), 1);
  ASSERT_EQ(s->trimLoops.size(), 2u);
  // The words end with the closing one, so the collected points form a closed loop as Shoelace
  // needs.
  auto area = [&](const CBoxedVertexList& loop) {
    Loop uv;
    for (CGridVal w : loop.words) uv.push_back(s->gridParams[GridVal::Index(w)]);
    return Shoelace(uv);
  };
  // The large loop is now the exterior, clockwise; the circle an interior, counter-clockwise.
  EXPECT_NEAR(area(s->trimLoops[0]), -0.64, 1e-12);
  EXPECT_GT(area(s->trimLoops[1]), 0);
}

// A bounded surface names no exterior: the loop holding the others becomes it; none holding all is 152.
TEST_F(TrimmedGridRoadTest, BoundedSurfaceChoosesItsExterior) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    bool exterior;
    // Indexes the loops as given. It also picks the words copied before the choice, so with two
    // loops apart it merely needs to be a valid index.
    std::size_t exteriorLoop;  // of the given loops
    int noExterior, assumed;   // messages 152 and 318
  };
  const Case cases[] = {
      {"outer second", {Circle(0.5, 0.5, 0.1), Rectangle(0.1, 0.1, 0.9, 0.9)}, true, 1, 0, 0},
      {"two apart", {Circle(0.3, 0.5, 0.1), Circle(0.7, 0.5, 0.1)}, false, 0, 1, 0},
      {"a single loop, counter-clockwise", {Rectangle(0.1, 0.1, 0.9, 0.9)}, true, 0, 0, 0},
      {"a single loop, clockwise", {Closed({{0.1, 0.1}, {0.1, 0.9}, {0.9, 0.9}, {0.9, 0.1}})}, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int noneBefore = db.CountContaining("No exterior pcurve found"),
              assumedBefore = db.CountContaining("Assuming single boundary pcurve is exterior");
    auto s = Structure(kQuarters, {}, c.loops);
    // The second argument is true in this test, where no exterior is named, and false in the tests
    // above.
    ASSERT_TRUE(s->BuildLoops(*s->surface, true));
    // Copied before the choice, because the chosen loop moves to the front of trimLoops.
    const std::vector<CGridVal> expected = s->trimLoops[c.exteriorLoop].words;
    // True is expected even when no loop holds the others. That outcome is logged as 152 and every
    // loop remains an interior.
    EXPECT_TRUE(s->ChooseBoundedSurfaceExterior(*trimmed));
    EXPECT_EQ(s->hasExterior, c.exterior);
    // The surface and the structure must agree after the choice: the chosen loop leaves the
    // interiors in both and becomes the exterior in both.
    EXPECT_EQ(trimmed->ExteriorBoundaryIndicator(), c.exterior ? 1 : 0);
    EXPECT_EQ(trimmed->InteriorBoundaryCount(), static_cast<int>(c.loops.size()) - (c.exterior ? 1 : 0));
    EXPECT_EQ(s->exteriorPCurve ? 1 : 0, c.exterior ? 1 : 0);
    EXPECT_EQ(s->interiorPCurves.size(), c.loops.size() - (c.exterior ? 1 : 0));
    // The loop at the front has the same words as before, so it has been moved but not reversed.
    // That holds for the clockwise single loop too, which differs just in logging message 318.
    if (c.exterior) {
      EXPECT_EQ(s->trimLoops[0].words, expected);
    }
    EXPECT_EQ(db.CountContaining("No exterior pcurve found") - noneBefore, c.noExterior);
    EXPECT_EQ(db.CountContaining("Assuming single boundary pcurve is exterior") - assumedBefore, c.assumed);
  }
}

// Events per cell on a 2 x 2 grid of unit cells from loops already placed (every crossing a vertex).
TEST(CellTrimGrid, EventsOfPlacedLoops) {
  const double values[] = {0, 1, 2};
  struct Expect {
    int i, j;
    // Kind 1 is an entry, 2 an exit, 4 a whole exterior and 5 a whole interior. The position runs
    // clockwise round the cell from its low corner: 0 to 1 up the low u side, 1 to 2 along the
    // high v side, 2 to 3 down the high u side, 3 to 4 back along the low v side. In cell (0, 0)
    // the point (1, 0.5) is thus 2.5. Whole loops have position 10, beyond every crossing.
    std::vector<std::pair<int, double>> records;  // kind and position
    // Expected for a side on the border of the grid and for a side a loop runs along, as in cell
    // (1, 0) of the third case. A loop that merely crosses a side leaves it open.
    bool lowUBlocked, lowVBlocked;
  };
  struct Case {
    const char* name;
    Loop loop;
    std::int32_t tag;
    std::vector<Expect> cells;
  };
  const Case cases[] = {
      {"diagonal turn at a node",
       Closed({{0.5, 0.5}, {1, 1}, {1.5, 1.5}, {1.5, 1}, {1.5, 0.5}, {1, 0.5}}), 7,
       {{0, 0, {{2, 2.0}, {1, 2.5}}, true, true},
        {0, 1, {}, true, false},
        {1, 0, {{2, 0.5}, {1, 1.5}}, false, true},
        {1, 1, {{1, 0.0}, {2, 3.5}}, false, false}}},
      {"touch and return", Closed({{0.2, 0.2}, {0.5, 1}, {0.8, 0.2}}), 7, {{0, 0, {{2, 1.5}, {1, 1.5}}, true, true}}},
      {"along a grid line",
       Closed({{0.5, 0.5}, {1, 0.5}, {1, 1}, {1, 1.5}, {0.5, 1.5}, {0.5, 1}}), 7,
       {{0, 0, {{1, 1.5}, {2, 2.5}}, true, true},
        {0, 1, {{1, 2.5}, {2, 3.5}}, true, false},
        {1, 0, {}, true, true},
        {1, 1, {}, true, false}}},
      {"touching the last u value", Closed({{1.5, 0.2}, {2, 0.5}, {1.5, 0.8}}), 7, {{1, 0, {{1, 2.5}, {2, 2.5}}, false, true}}},
      {"whole exterior", Circle(1.5, 0.5, 0.1, 8), 8, {{1, 0, {{4, 10.0}}, false, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellTrimGrid grid;
    grid.SetUp(values, 0, 2, values, 0, 2);
    CBoxedVertexList loop;
    loop.tag = c.tag;
    // Word k refers to point k of the loop. The last point, a copy of the first, gets no word of
    // its own. The first word is repeated instead, since a loop is closed by its words.
    for (std::size_t k = 0; k + 1 < c.loop.size(); ++k) loop.words.push_back(GridVal::Make(static_cast<int>(k)));
    loop.words.push_back(loop.words.front());
    grid.AddLoop(loop, c.loop, 0);
    for (const Expect& e : c.cells) {
      SCOPED_TRACE(testing::Message() << "cell " << e.i << ", " << e.j);
      const TrimCell& cell = grid.Cell(e.i, e.j);
      std::vector<std::pair<int, double>> got;
      // The comparison covers the order as well: records are expected by rising position.
      for (const CellTrimRecord& r : cell.records) got.emplace_back(r.kind, r.position);
      EXPECT_EQ(got, e.records);
      EXPECT_EQ(cell.lowUBlocked, e.lowUBlocked);
      EXPECT_EQ(cell.lowVBlocked, e.lowVBlocked);
    }
  }
}

// The exit is added after both whole loops but must come out before them. Crossings are ordered by
// position, 0.5 and then 2.5, and the whole loops follow in the order of their loop numbers.
TEST(CellTrimGrid, WholeLoopsFollowTheCrossingsInLoopOrder) {
  const double values[] = {0, 1};
  CellTrimGrid grid;
  grid.SetUp(values, 0, 1, values, 0, 1);
  grid.AddEvent(0, 0, {0, 0.5}, 3, 0, true);
  const Loop hole = Circle(0.3, 0.3, 0.1, 6), outer = Circle(0.7, 0.7, 0.1, 6);
  // Six corners and the closing word, tagged 9 as a whole interior. The same words serve the
  // second loop, which has six corners too, once the tag is set to 8.
  CBoxedVertexList loop{{0, 1, 2, 3, 4, 5, 0}, 9, {}};
  grid.AddLoop(loop, hole, 1);
  loop.tag = 8;
  grid.AddLoop(loop, outer, 2);
  grid.AddEvent(0, 0, {1, 0.5}, 7, 0, false);
  std::vector<std::pair<int, int>> got;  // kind and loop
  for (const CellTrimRecord& r : grid.Cell(0, 0).records) got.emplace_back(r.kind, r.loop);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {5, 1}, {4, 2}}));
}

// Records of a cell must come in pairs and alternate between entry and exit. The repair may swap a
// neighbouring exit and entry that are out of order, and refuses what it cannot settle that way.
TEST(CellTrimGrid, RepairOfACellsRecords) {
  using R = CellTrimRecord;
  struct Case {
    const char* name;
    std::vector<CellTrimRecord> records;  // loop, vertex, kind, position
    bool repaired;
    std::vector<std::pair<int, double>> after;  // kind and position
  };
  // In the second case the exit at vertex 7 and the entry at vertex 8 are neighbours on one loop.
  // The entry takes the exit's position 1.0 and goes before it, which restores the alternation.
  // With vertices 7 and 9 the same swap is refused. An odd count can never pair up, and whole
  // loops need no partner.
  const Case cases[] = {
      {"alternating", {{0, 1, R::kEntry, 0.5}, {0, 4, R::kExit, 1.5}}, true, {{1, 0.5}, {2, 1.5}}},
      {"two exits in a row, the entry one vertex on",
       {{0, 0, R::kEntry, 0.2}, {0, 3, R::kExit, 0.5}, {0, 7, R::kExit, 1.0}, {0, 8, R::kEntry, 1.2}},
       true,
       {{1, 0.2}, {2, 0.5}, {1, 1.0}, {2, 1.0}}},
      {"not consecutive vertices",
       {{0, 0, R::kEntry, 0.2}, {0, 3, R::kExit, 0.5}, {0, 7, R::kExit, 1.0}, {0, 9, R::kEntry, 1.2}}, false, {}},
      {"odd count", {{0, 1, R::kEntry, 0.5}, {0, 4, R::kExit, 1.5}, {0, 6, R::kEntry, 2.5}}, false, {}},
      {"whole loops only", {{1, 0, R::kWholeInterior, 10.0}}, true, {{5, 10.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrimArray<CellTrimRecord> records(c.records.begin(), c.records.end(), ThreadHeapAllocator<CellTrimRecord>());
    EXPECT_EQ(CellTrimGrid::RepairCellRecords(records), c.repaired);
    // A refused cell is checked by the return value alone. What is left in its records is not
    // compared.
    if (!c.repaired) continue;
    std::vector<std::pair<int, double>> got;
    for (const CellTrimRecord& r : records) got.emplace_back(r.kind, r.position);
    EXPECT_EQ(got, c.after);
  }
}

// Whole trims on the plane: the cells and triangles cover exactly the region between the loops.
TEST_F(TrimmedGridRoadTest, CutCellsAndWholeCellsCoverTheRegion) {
  struct Case {
    const char* name;
    std::vector<double> grid;
    Loop exterior;
    std::vector<Loop> interiors;
  };
  // Several names give positions round a cell. For the notch, the side u = 0.25 of the cell from v
  // = 0.25 to 0.5 is crossed at (0.325 - 0.25) / 0.25 = 0.3 and (0.425 - 0.25) / 0.25 = 0.7. The
  // sliver has an area of 8e-7, still far above the 1e-9 allowed below, so losing it would be
  // noticed.
  const Case cases[] = {
      {"the box itself", kEighths, Rectangle(0, 0, 1, 1), {}},
      {"a disc", kEighths, Circle(0.5, 0.5, 0.3), {}},
      {"a square with two round holes", kEighths, Rectangle(0.1, 0.1, 0.9, 0.9), {Circle(0.3, 0.5, 0.12), Circle(0.68, 0.4, 0.15)}},
      {"two holes touching at a point", kEighths, Rectangle(0.1, 0.1, 0.9, 0.9),
       {Closed({{0.2, 0.2}, {0.3, 0.5}, {0.5, 0.5}, {0.45, 0.3}}), Closed({{0.5, 0.5}, {0.8, 0.6}, {0.75, 0.8}})}},
      {"along grid lines", kEighths, Rectangle(0.25, 0.25, 0.75, 0.625), {}},
      {"through grid nodes", kEighths, Closed({{0.5, 0.125}, {0.875, 0.5}, {0.5, 0.875}, {0.125, 0.5}}), {}},
      {"a sliver", kEighths, Rectangle(0.1, 0.5, 0.9, 0.500001), {}},
      {"a piece across cells, in at 0.5 and out at 2.5", kQuarters, Rectangle(0.1, 0.1, 0.9, 0.375), {}},
      {"a notch into a cell, in at 0.3 and out at 0.7", kQuarters, Rectangle(0.1, 0.1, 0.9, 0.9), {Rectangle(0.2, 0.325, 0.3, 0.425)}},
      {"the exterior inside one cell", kQuarters, Circle(0.6, 0.6, 0.08), {}},
      {"a hole inside one cell", kQuarters, Rectangle(0.1, 0.1, 0.9, 0.9), {Circle(0.6, 0.6, 0.08)}},
      {"a band cutting cells in two", kQuarters, Rectangle(0.1, 0.1, 0.9, 0.9), {Rectangle(0.3, 0.6, 0.85, 0.65)}},
      {"interiors only", kEighths, {}, {Circle(0.5, 0.5, 0.2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Structure(c.grid, c.exterior, c.interiors);
    s->BuildTrimRegions(*trimmed);
    EXPECT_TRUE(s->loopsBuilt);
    EXPECT_EQ(s->failedCells, 0);
    // Subtracting the holes is right because they lie inside the exterior and do not overlap. The
    // two touching ones share a single point. Without an exterior the region starts as the unit
    // box.
    double expected = c.exterior.empty() ? 1.0 : std::abs(Shoelace(c.exterior));
    for (const Loop& hole : c.interiors) expected -= std::abs(Shoelace(hole));
    const GridOutcome got = Measure(*s, c.exterior, c.interiors);
    EXPECT_NEAR(got.area, expected, 1e-9);
    EXPECT_EQ(got.outside, 0);
    EXPECT_EQ(got.inverted, 0);
  }
}

// Random simple loops (stars of up to 200 corners) as exteriors and holes: every run either covers the region
// or counts its failed cells; none crashes.
TEST_F(TrimmedGridRoadTest, RandomStarLoops) {
  int failedRuns = 0;
  // Each seed starts its own generator, so a failing seed can be run alone. Even seeds use the
  // star as the exterior, odd ones as a hole in a large rectangle.
  for (unsigned seed = 0; seed < 1000; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    // From 3 to 200 corners.
    const int corners = 3 + static_cast<int>(unit(random) * 198);
    const bool hole = seed % 2 == 1;
    // The centre lies between 0.35 and 0.65 and the radius stays below 0.3, so the star keeps
    // within 0.05 and 0.95. It therefore fits inside both the grid and the rectangle from 0.02 to
    // 0.98.
    const CVector2d centre(0.35 + 0.3 * unit(random), 0.35 + 0.3 * unit(random));
    Loop star;
    for (int k = 0; k < corners; ++k) {
      // The random part of the angle is less than one step, so the angles rise strictly from
      // corner to corner and the loop cannot cross itself.
      const double a = 2 * kPi * (k + 0.8 * unit(random)) / corners, r = 0.05 + 0.25 * unit(random);
      star.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    star = Closed(star);
    const Loop exterior = hole ? Rectangle(0.02, 0.02, 0.98, 0.98) : star;
    const std::vector<Loop> interiors = hole ? std::vector<Loop>{star} : std::vector<Loop>{};
    auto s = Structure(kEighths, exterior, interiors);
    s->BuildTrimRegions(*trimmed);
    // A run that reports its own failure has no complete area to measure, so it is counted and
    // skipped. The check after the loop still requires that count to be zero.
    if (!s->loopsBuilt || s->failedCells != 0) {
      ++failedRuns;
      continue;
    }
    double expected = std::abs(Shoelace(exterior));
    for (const Loop& h : interiors) expected -= std::abs(Shoelace(h));
    const GridOutcome got = Measure(*s, exterior, interiors);
    // ASSERT ends the test at the first wrong seed and prints it, where EXPECT would go on through
    // the rest of the 1000.
    ASSERT_NEAR(got.area, expected, 1e-9) << seed;
    ASSERT_EQ(got.outside, 0) << seed;
    ASSERT_EQ(got.inverted, 0) << seed;
  }
  EXPECT_EQ(failedRuns, 0);
}
