// The planar layout of grid passes: raster, radial and spiral lines, the growing and joining of the pieces
// that lie inside the boundaries, the grid they become, and arc chords; checked against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Machining/Passes/GridPassLayout.h"
#include "Runtime/NumericHelpers.h"

namespace {

// Drops the height, as the layout is planar. Stored vertices are compared to about 1e-5 in these
// tests, the numbers in the line records much more closely.
CVector2d At(const GridLineStore& store, int line, int position) {
  const CVector3d p = store.Vertex(line, position);
  return {p.x, p.y};
}

TEST(RasterLayout, LinesAreCentredAcrossTheExtentOneStepoverApart) {
  struct Case {
    float uMin, uMax;
    double stepover;
    std::vector<double> offsets;
  };
  const Case cases[] = {
      {0, 10, 3, {0.5, 3.5, 6.5, 9.5}},
      {2, 11, 3, {2, 5, 8, 11}},  // an exact multiple puts the outer lines on the extent
      {4, 4, 1, {4}},
  };
  for (const Case& c : cases) {
    GridLineStore store;
    // The last four arguments are the extent along the lines and then across them. Lines at angle
    // 0 run towards -X, so X from 0 to 10 is -10 to 0 along them.
    LayOutRasterLines(store, 0.0, c.stepover, 0.0, -10, 0, c.uMin, c.uMax);
    ASSERT_EQ(store.lines.size(), c.offsets.size());
    ASSERT_EQ(store.records.size(), c.offsets.size());
    for (std::size_t i = 0; i < c.offsets.size(); ++i) {
      // A record describes its line by nx * x + ny * y = d. At angle 0 the normal is (0, 1), which
      // makes d the line's Y.
      EXPECT_NEAR(store.records[i].d, c.offsets[i], 1e-9);
      EXPECT_NEAR(store.records[i].nx, 0.0, 1e-12);
      EXPECT_EQ(store.records[i].ny, 1.0);
      // Angle 0 runs towards -X, one unit beyond the extent [0, 10] in X at both ends.
      EXPECT_NEAR(At(store, int(i), 0).x, 11.0, 1e-5);
      EXPECT_NEAR(At(store, int(i), 1).x, -1.0, 1e-5);
      EXPECT_NEAR(At(store, int(i), 0).y, c.offsets[i], 1e-5);
    }
  }
}

TEST(RasterLayout, EmptyExtentGivesNoLinesAndNegativeExtensionCountsAsNone) {
  GridLineStore empty;
  // Each minimum lies above its maximum, so there is no extent to lay lines across and the store
  // stays empty.
  LayOutRasterLines(empty, 0.3, 1.0, 0.0, 99999.99f, -8.88888e28f, 99999.99f, -8.88888e28f);
  EXPECT_TRUE(empty.lines.empty());

  GridLineStore store;
  // An extension of -3 leaves the end at 11, which is the extent's 10 plus the fixed one unit,
  // instead of pulling it back to 8. The extension of 2 below is added on top of that unit and
  // gives 13.
  LayOutRasterLines(store, 0.0, 5.0, -3.0, -10, 0, 0, 0);
  ASSERT_EQ(store.lines.size(), 1u);
  EXPECT_NEAR(At(store, 0, 0).x, 11.0, 1e-5);
  GridLineStore extended;
  LayOutRasterLines(extended, 0.0, 5.0, 2.0, -10, 0, 0, 0);
  EXPECT_NEAR(At(extended, 0, 0).x, 13.0, 1e-5);
}

// The lines run along v, and u, a quarter turn from it, is the direction they are stepped in. At
// 30 degrees v is about (-0.866, -0.5) and u about (-0.5, 0.866).
TEST(RasterLayout, AngledLinesRunAlongTheirDirection) {
  const double a = DegreesToRadians(30);
  const RasterDirections dir = RasterDirectionsOf(a);
  EXPECT_NEAR(dir.v.x, -std::cos(a), 1e-12);
  EXPECT_NEAR(dir.v.y, -std::sin(a), 1e-12);
  EXPECT_NEAR(dir.u.x, -std::sin(a), 1e-12);
  EXPECT_NEAR(dir.u.y, std::cos(a), 1e-12);
  GridLineStore store;
  LayOutRasterLines(store, a, 1.0, 0.0, 0, 4, 0, 2);
  ASSERT_EQ(store.lines.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const GridLineRecord& r = store.records[std::size_t(i)];
    // Both vertices of a line must satisfy the equation in its record, so vertices and records
    // have to be laid out from the same directions.
    for (int k = 0; k < 2; ++k) {
      const CVector2d p = At(store, i, k);
      EXPECT_NEAR(r.nx * p.x + r.ny * p.y, r.d, 1e-5);
    }
  }
}

struct RadialCase {
  const char* name;
  double start, end;  // degrees
  double span;        // degrees
  bool ring;          // the last line would repeat the first
};

// When the start is above the end, the span is taken through a full turn: from 90 to 0 is 360 - 90
// = 270 degrees, and equal angles mean a whole turn. The span is then cut into equal steps no
// wider than the stepover allows at the far radius.
TEST(RadialLayout, AnglesAreNormalisedAndDividedEvenly) {
  const RadialCase cases[] = {
      {"full turn", 0, 360, 360, true},
      {"start above end, start not negative", 90, 0, 270, false},
      {"start above end, start negative", -90, -180, 270, false},
      {"equal angles", 45, 45, 360, true},
      {"quarter", 0, 90, 90, false},
  };
  for (const RadialCase& c : cases) {
    RadialLayout layout;
    layout.focus = {5, 5};
    layout.farRadius = 20;
    layout.stepover = 1.0;
    layout.startAngle = DegreesToRadians(c.start);
    layout.endAngle = DegreesToRadians(c.end);
    GridLineStore store;
    LayOutRadialLines(store, layout);
    const double span = DegreesToRadians(c.span);
    // The angle under which one stepover is seen at the far radius, about 0.04999 radians here. A
    // full turn holds 125.7 of them, so 126 steps and, being a ring, 126 lines; a quarter holds
    // 31.4, so 32 steps and 33 lines.
    const double delta0 = 2 * std::atan(0.5 / 20);
    // The small subtraction keeps rounding from adding a step when the span is an exact multiple.
    const double h = std::ceil(span / delta0 - 1e-12);
    ASSERT_EQ(store.lines.size(), std::size_t(c.ring ? h : h + 1)) << c.name;
    std::vector<double> angles;
    for (int i = 0; i < int(store.lines.size()); ++i) {
      const CVector2d a = At(store, i, 0), b = At(store, i, 1);
      EXPECT_NEAR(std::hypot(b.x - 5, b.y - 5), 20.0, 1e-4) << c.name;
      EXPECT_NEAR(std::hypot(a.x - 5, a.y - 5), 0.0, 1e-5) << c.name;
      // The record's normal is a quarter turn ahead of the line's direction, so taking a quarter
      // turn off gives the direction.
      angles.push_back(std::atan2(store.records[std::size_t(i)].ny, store.records[std::size_t(i)].nx) - kHalfPi);
    }
    for (std::size_t i = 1; i < angles.size(); ++i) {
      // atan2 jumps by a full turn somewhere along the fan; the loop below brings such a step back
      // to its positive value.
      double step = angles[i] - angles[i - 1];
      while (step < 0) step += kTwoPi;
      EXPECT_NEAR(step, span / h, 1e-9) << c.name;
      EXPECT_LE(step, delta0 + 1e-12) << c.name;
    }
  }
}

// The extension lengthens a line at both ends, but the inner end never passes the focal point: a
// close radius of 1 less 2 stops at 0, while 3 less 2 gives 1. The outer end goes from 10 to 12.
// The first line has angle 0, so its X is the radius.
TEST(RadialLayout, InnerEndStopsAtTheFocalPointAndExtensionGrowsTheOuterEnd) {
  RadialLayout layout;
  layout.farRadius = 10;
  layout.closeRadius = 1.0;
  layout.extension = 2.0;
  layout.startAngle = 0;
  layout.endAngle = DegreesToRadians(10);
  GridLineStore store;
  LayOutRadialLines(store, layout);
  ASSERT_FALSE(store.lines.empty());
  EXPECT_NEAR(At(store, 0, 0).x, 0.0, 1e-6);
  EXPECT_NEAR(At(store, 0, 1).x, 12.0, 1e-5);
  layout.closeRadius = 3.0;
  GridLineStore farther;
  LayOutRadialLines(farther, layout);
  EXPECT_NEAR(At(farther, 0, 0).x, 1.0, 1e-6);
}

// Two-vertex lines from x = 0 to x = 20 with pieces at given x ranges.
struct LinearFixture {
  GridLineStore store;
  GridSegments segments;
  LinearFixture() { store.AddLine({0, 0}, {20, 0}); }
  // Replaces whatever pieces were there. Both ends of a piece carry vertex number 1, because a
  // line of two vertices has a single chord, and the clip attribute starts at 1.
  void Pieces(std::vector<std::pair<double, double>> ranges) {
    segments.assign(1, {});
    for (auto [a, b] : ranges)
      segments[0].push_back({{1, {a, 0, 0}, FragEndKind::Interior}, {1, {b, 0, 0}, FragEndKind::Interior}, 1, 1});
  }
  // The cases compare these values without a tolerance, which works because their numbers, such as
  // 5.5625, are exact in binary.
  std::vector<std::pair<double, double>> Ranges() const {
    std::vector<std::pair<double, double>> r;
    for (const GridSegment& s : segments[0]) r.push_back({s.start.point.x, s.end.point.x});
    return r;
  }
};

// Each piece grows by the extension at both ends, and pieces merge only when they then overlap.
// With an extension of 1, a gap of 2 leaves two pieces touching at 6, while a gap of 1.5 makes one
// piece.
TEST(LinearSegments, ExtensionGrowsPiecesAndMergesCloseOnes) {
  using R = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    double e;
    R pieces, expected;
  };
  const Case cases[] = {
      {"no extension", 0, {{2, 5}, {6, 9}}, {{2, 5}, {6, 9}}},
      {"negative extension", -1, {{2, 5}}, {{2, 5}}},
      {"single piece", 1, {{5, 8}}, {{4, 9}}},
      {"clamped to the line ends", 1.5, {{1, 19}}, {{0, 20}}},
      {"gap of exactly twice the extension", 1, {{3, 5}, {7, 9}}, {{2, 6}, {6, 10}}},
      {"smaller gap merges", 1, {{3, 5}, {6.5, 9}}, {{2, 10}}},
  };
  for (const Case& c : cases) {
    LinearFixture f;
    f.Pieces(c.pieces);
    ExtendLinearSegments(f.segments, f.store, c.e);
    EXPECT_EQ(f.Ranges(), c.expected) << c.name;
  }
  // An end that is clamped also changes its kind, from an interior end to the one that opens or
  // closes the line.
  LinearFixture f;
  f.Pieces({{1, 19}});
  ExtendLinearSegments(f.segments, f.store, 1.5);
  EXPECT_EQ(f.segments[0][0].start.kind, FragEndKind::Opens);
  EXPECT_EQ(f.segments[0][0].end.kind, FragEndKind::Closes);
}

// The join distance itself still joins: 5.5 - 5 = 0.5 does, 0.5625 does not. In the chain each gap
// is judged on its own, so the gaps of 1 close one after the other and the gap of 2 stays.
TEST(LinearSegments, GapsUpToTheJoinDistanceAreJoined) {
  using R = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    double gap;
    R pieces, expected;
  };
  const Case cases[] = {
      {"exactly the join distance", 0.5, {{2, 5}, {5.5, 9}}, {{2, 9}}},
      {"longer", 0.5, {{2, 5}, {5.5625, 9}}, {{2, 5}, {5.5625, 9}}},
      {"chain", 1.0, {{1, 2}, {3, 4}, {5, 6}, {8, 9}}, {{1, 6}, {8, 9}}},
  };
  for (const Case& c : cases) {
    LinearFixture f;
    f.Pieces(c.pieces);
    JoinSegmentGaps(f.segments, f.store, c.gap);
    EXPECT_EQ(f.Ranges(), c.expected) << c.name;
  }
  // Equal ends are always joined, and the clip attributes combine.
  LinearFixture f;
  f.Pieces({{2, 5}, {5, 9}});
  // The other piece keeps its 1, so the 3 expected below shows that both attributes reach the
  // joined piece.
  f.segments[0][0].clipAttribute = 2;
  JoinSegmentGaps(f.segments, f.store, 1e-9);
  ASSERT_EQ(f.segments[0].size(), 1u);
  EXPECT_EQ(f.segments[0][0].clipAttribute, 3);
}

TEST(LinearSegments, PiecesBecomePolylinesAndLinesWithoutPiecesNoGroup) {
  GridLineStore store;
  store.AddLine({0, 0}, {10, 0});
  store.AddLine({0, 1}, {10, 1});
  store.AddLine({0, 2}, {10, 2});
  store.records = {{0, 1, 0}, {0, 1, 1}, {0, 1, 2}};
  GridSegments segments(3);
  segments[0].push_back({store.LineStart(0), store.LineEnd(0), 0, 1});
  segments[2].push_back({{1, {1, 2, 0}, 1}, {1, {3, 2, 0}, 1}, 0, 1});
  segments[2].push_back({{1, {5, 2, 0}, 1}, store.LineEnd(2), 0, 1});
  GridPassGrid grid;
  SegmentsToPolylines(segments, store, grid);
  ASSERT_EQ(grid.groups.size(), 2u);
  ASSERT_EQ(grid.records.size(), 2u);
  EXPECT_EQ(grid.groups[0].size(), 1u);
  ASSERT_EQ(grid.groups[1].size(), 2u);
  // Each polyline has its own copy of the line's record; a d of 2 shows that this one came from
  // the line at Y = 2.
  EXPECT_EQ(grid.records[1][1].d, 2.0);
  EXPECT_EQ(grid.groups[1][1].count, 2);
  EXPECT_EQ(grid.Vertex(grid.groups[1][1], 0).x, 5.0);
  EXPECT_EQ(grid.Vertex(grid.groups[1][1], 1).x, 10.0);
}

// The radius grows from 1 to 9 by 2 per turn, which makes exactly four turns.
SpiralLayout Spiral(bool clockwise) {
  SpiralLayout s;
  s.focus = {3, -2};
  s.closeRadius = 1.0;
  s.farRadius = 9.0;
  s.stepover = 2.0;
  s.spiralLinearisationTolerance = 0.01;
  s.clockwise = clockwise;
  return s;
}

// The spiral angle of a point of the layout, from its radius.
double PhiOf(const SpiralLayout& s, const CVector2d& p) {
  return (std::hypot(p.x - s.focus.x, p.y - s.focus.y) - s.closeRadius) / (s.stepover / kTwoPi);
}

// The layout stores one line per turn. Each chord's midpoint is compared with the spiral's point
// at the mean of the two end angles, which are recovered from the radii of the vertices.
TEST(SpiralLayout, ChordMidpointsStayWithinTheToleranceAndTurnsStartOnWholeTurns) {
  for (bool clockwise : {true, false}) {
    const SpiralLayout s = Spiral(clockwise);
    GridLineStore store;
    LayOutSpiralTurns(store, s);
    ASSERT_EQ(store.lines.size(), 4u);
    double worst = 0;
    for (int t = 0; t < int(store.lines.size()); ++t) {
      const int n = store.VertexCount(t);
      const CVector2d first = At(store, t, 0);
      // Whole turns lie on the line through the focus parallel to X, on the -X side when clockwise.
      EXPECT_NEAR(first.y, s.focus.y, 1e-5);
      EXPECT_NEAR(first.x, s.focus.x + (clockwise ? -1 : 1) * (s.closeRadius + t * s.stepover), 1e-5);
      if (t > 0) {
        // Neighbouring turns share this vertex exactly, so a path crossing from one turn to the
        // next has no gap.
        EXPECT_EQ(At(store, t - 1, store.VertexCount(t - 1) - 1).x, first.x);
      }
      for (int k = 1; k < n; ++k) {
        const CVector2d a = At(store, t, k - 1), b = At(store, t, k);
        double pa = PhiOf(s, a), pb = PhiOf(s, b);
        const double phi = 0.5 * (pa + pb), r = s.closeRadius + s.stepover / kTwoPi * phi;
        const double x = r * std::cos(phi), y = r * std::sin(phi);
        // A clockwise spiral is the counterclockwise one mirrored in X about the focus.
        const CVector2d exact{clockwise ? s.focus.x - x : s.focus.x + x, s.focus.y + y};
        worst = std::max(worst, std::hypot(0.5 * (a.x + b.x) - exact.x, 0.5 * (a.y + b.y) - exact.y));
      }
    }
    EXPECT_LE(worst, s.spiralLinearisationTolerance + 1e-4);
    // The last vertex is the first to reach the far radius.
    const int last = int(store.lines.size()) - 1, n = store.VertexCount(last);
    EXPECT_GE(std::hypot(At(store, last, n - 1).x - s.focus.x, At(store, last, n - 1).y - s.focus.y), 9.0 - 1e-5);
    EXPECT_LT(std::hypot(At(store, last, n - 2).x - s.focus.x, At(store, last, n - 2).y - s.focus.y), 9.0);
    // Outer turns need more vertices.
    EXPECT_GT(store.VertexCount(2), store.VertexCount(0));
  }
}

// With both radii equal there is no ring to fill, and the store stays empty rather than holding a
// turn of no length.
TEST(SpiralLayout, FarRadiusNotBeyondTheCloseRadiusGivesNothing) {
  SpiralLayout s = Spiral(true);
  s.farRadius = s.closeRadius;
  GridLineStore store;
  LayOutSpiralTurns(store, s);
  EXPECT_TRUE(store.lines.empty());
}

// A piece belongs to a single turn, so a gap across turns is not closed by merging. The piece
// before it grows to its turn's end, a skipped turn gets a piece of its full length, and the piece
// after it starts at its turn's start.
TEST(SpiralLayout, ShortGapsAreJoinedAcrossTurns) {
  const SpiralLayout s = Spiral(false);
  GridLineStore store;
  LayOutSpiralTurns(store, s);
  ASSERT_EQ(store.lines.size(), 4u);
  // An end names the chord it lies on by the chord's later vertex, so vertex 0 counts as part of
  // chord 1.
  auto position = [&](int turn, int vertex, int kind) {
    return CToolpathFragEnd(vertex < 1 ? 1 : vertex, store.Vertex(turn, vertex), kind);
  };
  const int n0 = store.VertexCount(0);
  GridSegments segments(4);
  // A piece ending one vertex before the end of turn 0, the next one vertex after the start of turn 2.
  segments[0].push_back({store.LineStart(0), position(0, n0 - 2, FragEndKind::Closes), 0, 1});
  segments[2].push_back({position(2, 1, FragEndKind::Closes), store.LineEnd(2), 0, 1});
  segments[3].push_back({position(3, 2, FragEndKind::Closes), store.LineEnd(3), 0, 1});
  // Joining changes the segments in place, so the second run needs its own copy taken before the
  // first.
  GridSegments far = segments;
  // The first gap runs over the whole of turn 1 and one chord on either side; the 1.0 added to the
  // limit leaves room for those two chords.
  const double turn1 = store.PathLength(1, store.LineStart(1), store.LineEnd(1));
  JoinSpiralSegmentGaps(segments, store, turn1 + 1.0);
  ASSERT_EQ(segments[1].size(), 1u);
  EXPECT_TRUE(segments[0][0].end.Equals(store.LineEnd(0)));
  EXPECT_TRUE(segments[1][0].start.Equals(store.LineStart(1)));
  EXPECT_TRUE(segments[1][0].end.Equals(store.LineEnd(1)));
  EXPECT_TRUE(segments[2][0].start.Equals(store.LineStart(2)));
  // The gap into turn 3 is two chords long: short enough as well.
  EXPECT_TRUE(segments[3][0].start.Equals(store.LineStart(3)));
  // This limit is shorter than the gaps, so turn 1 stays empty and no end moves.
  JoinSpiralSegmentGaps(far, store, 1e-3);
  EXPECT_TRUE(far[1].empty());
  EXPECT_FALSE(far[0][0].end.Equals(store.LineEnd(0)));
}

// The returned points leave out the start and finish on the given end exactly. From the same start
// to the same end, the arc covers a quarter turn counterclockwise and three quarters clockwise.
TEST(ArcChords, ChordsStayWithinTheToleranceAndEndOnTheArcEnd) {
  struct Case {
    double radius, tolerance;
    bool clockwise;
  };
  for (const Case c : {Case{5, 0.01, false}, Case{5, 0.01, true}, Case{40, 0.001, false}}) {
    const CVector2d centre{1, 2}, start{1 + c.radius, 2}, end{1, 2 + c.radius};
    const std::vector<CVector2d> points = ArcChordPoints(start, centre, end, c.clockwise, c.tolerance);
    EXPECT_EQ(points.back().x, end.x);
    EXPECT_EQ(points.back().y, end.y);
    CVector2d a = start;
    for (const CVector2d& b : points) {
      const CVector2d mid{0.5 * (a.x + b.x) - centre.x, 0.5 * (a.y + b.y) - centre.y};
      // The midpoint of a chord is where it lies farthest inside the arc, so the radius less the
      // midpoint's distance from the centre is the chord's error.
      EXPECT_LE(c.radius - std::hypot(mid.x, mid.y), c.tolerance + 1e-12);
      EXPECT_NEAR(std::hypot(b.x - centre.x, b.y - centre.y), c.radius, 1e-9);
      a = b;
    }
  }
  // A radius within the tolerance: one chord per quarter turn begun.
  EXPECT_EQ(ArcChordPoints({0.005, 0}, {0, 0}, {-0.005, 0}, false, 0.01).size(), 3u);
}

}  // namespace
