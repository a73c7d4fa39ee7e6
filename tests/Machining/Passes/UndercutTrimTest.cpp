// Undercut trimming of horizontal pass boundaries against a reference region: copies when nothing leaves the
// region, bulges replaced by the reference boundary (the result's area against a sampled intersection of the
// two regions), near rings kept, clearing passes after the boundaries, and the give-ups as a failed outcome.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

#include "Geometry/GridVal.h"
#include "Machining/Passes/UndercutTrim.h"
#include "Machining/Passes/UndercutTrimGrid.h"
#include "Runtime/Exceptions.h"
#include "Runtime/StopPoll.h"
#include "tests/Tessellation/StopAtCheck.h"

namespace {

using Points = std::vector<CVector2d>;

// Points as the store keeps them, in single precision. The rounding goes through memory on purpose: GCC 12.2's
// SLP vectorizer at -O2 drops a double-to-float-to-double round trip held in registers.
Points AsStored(const Points& points) {
  Points out;
  for (const CVector2d& p : points) {
    volatile float x = float(p.x), y = float(p.y);
    out.push_back({x, y});
  }
  return out;
}

struct Side {
  MsArray store;
  std::vector<GridC> polylines;
  std::vector<CGridCView> views;

  explicit Side(double z) {
    store.planar = true;
    store.offset = z;
  }
  // A polyline through the points, closed by repeating the first.
  void Add(int tag, const Points& points, bool closed = true) {
    GridC p(tag);
    for (const CVector2d& q : points) {
      store.Append(CVector3f(float(q.x), float(q.y), float(store.offset)));
      p.Append(GridVal::Make(store.Count() - 1));
    }
    if (closed) {
      store.Append(CVector3f(float(points[0].x), float(points[0].y), float(store.offset)));
      p.Append(GridVal::Make(store.Count() - 1));
    }
    p.closed = closed;
    polylines.push_back(std::move(p));
  }
  // A closed boundary from `start` through moves that are straight or arcs about a centre.
  struct Move {
    CVector2d end;
    bool arc = false;
    CVector2d centre;
    bool clockwise = false;
  };
  void AddMoves(int tag, const CVector2d& start, const std::vector<Move>& moves) {
    GridC p(tag);
    auto append = [&](const CVector2d& q, int kind) {
      store.Append(CVector3f(float(q.x), float(q.y), float(store.offset)));
      p.Append(GridVal::Make(store.Count() - 1, kind));
    };
    append(start, 0);
    for (const Move& m : moves) {
      if (m.arc) append(m.centre, m.clockwise ? GridVal::kClockwiseCentre : GridVal::kCounterClockwiseCentre);
      append(m.end, 0);
    }
    p.closed = true;
    polylines.push_back(std::move(p));
  }
  std::span<const CGridCView> Views() {
    views.clear();
    for (const GridC& p : polylines) views.push_back(p.View());
    return views;
  }
};

struct Result {
  UndercutTrimOutcome outcome;
  MsArray store;
  std::vector<GridC> polylines;
  std::vector<std::pair<int, int>> map;
};

Result Trim(Side& pass, Side& reference, bool areaFlag = false, double maxUndercut = 0.01) {
  Result r;
  r.store.planar = true;
  r.store.offset = pass.store.offset;
  UndercutTrimContext context;
  context.maxUndercut = maxUndercut;
  r.outcome = TrimWaterlinePassUndercuts(context, pass.store.View(), pass.Views(), reference.store.View(),
                                         reference.Views(), r.store, r.polylines, areaFlag, r.map);
  return r;
}

Points PolylinePoints(const MsArray& store, const GridC& p) {
  Points out;
  CGridCCursor cursor(p);
  for (int i = 0; i < p.count; ++i) {
    const CVector3f q = store.Get(GridVal::Index(cursor.GetVertex(i)));
    out.push_back({q.x, q.y});
  }
  return out;
}
// The outline with every arc move laid out in fine chords, for areas and containment.
Points DensePoints(const MsArray& store, const GridC& p) {
  Points out;
  CGridCCursor cursor(p);
  auto at = [&](int i) {
    const CVector3f q = store.Get(GridVal::Index(cursor.GetVertex(i)));
    return CVector2d(q.x, q.y);
  };
  for (int i = 0; i < p.count; ++i) {
    const CGridVal w = cursor.GetVertex(i);
    if (!GridVal::IsPlanarArcCentre(w) || out.empty() || i + 1 >= p.count) {
      out.push_back(at(i));
      continue;
    }
    const CVector2d c = at(i), a = out.back(), b = at(i + 1);
    const double r = std::hypot(a.x - c.x, a.y - c.y);
    double from = std::atan2(a.y - c.y, a.x - c.x), sweep = std::atan2(b.y - c.y, b.x - c.x) - from;
    const bool clockwise = GridVal::Kind(w) == GridVal::kClockwiseCentre;
    if (clockwise && sweep >= 0) sweep -= 2 * std::numbers::pi;
    if (!clockwise && sweep <= 0) sweep += 2 * std::numbers::pi;
    constexpr int kChords = 2000;
    for (int k = 1; k < kChords; ++k) {
      const double t = from + sweep * k / kChords;
      out.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    out.push_back(b);
    ++i;
  }
  return out;
}
bool Inside(const Points& polygon, const CVector2d& p) {
  bool inside = false;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const CVector2d& a = polygon[i];
    const CVector2d& b = polygon[(i + 1) % n];
    if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) inside = !inside;
  }
  return inside;
}
double Area(const Points& polygon) {
  double twice = 0.0;
  for (size_t i = 0, n = polygon.size(); i < n; ++i)
    twice += polygon[i].x * polygon[(i + 1) % n].y - polygon[(i + 1) % n].x * polygon[i].y;
  return std::abs(twice) / 2.0;
}
// The area inside both polygons, by sampling cell centres.
double SampledIntersection(const Points& a, const Points& b, double lo, double hi, double step) {
  double area = 0.0;
  for (double x = lo + step / 2; x < hi; x += step)
    for (double y = lo + step / 2; y < hi; y += step)
      if (Inside(a, {x, y}) && Inside(b, {x, y})) area += step * step;
  return area;
}

const Points kReference = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(UndercutTrim, BoundariesInsideTheReferenceComeBackUnchanged) {
  Side pass(3.0), reference(3.0);
  pass.Add(30, {{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  pass.Add(31, {{4, 4}, {4, 5}, {5, 5}});
  pass.Add(7, {{3, 3}, {7, 3}}, false);
  reference.Add(30, kReference);
  Result r = Trim(pass, reference);
  EXPECT_EQ(r.outcome, UndercutTrimOutcome::Unchanged);
  EXPECT_EQ(r.store.values, pass.store.values);
  ASSERT_EQ(r.polylines.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.polylines[i].tag, pass.polylines[i].tag);
    EXPECT_EQ(r.polylines[i].words, pass.polylines[i].words);
  }
  EXPECT_EQ(r.map, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
}

TEST(UndercutTrim, BulgesAreReplacedByTheReferenceBoundary) {
  struct Case {
    const char* what;
    Points pass;
  };
  const Case cases[] = {
      {"one bulge", {{2, 2}, {8, 2}, {8, 4}, {12, 4}, {12, 6}, {8, 6}, {8, 8}, {2, 8}}},
      {"two bulges", {{2, 2}, {8, 2}, {8, 4}, {12, 4}, {12, 6}, {8, 6}, {8, 8}, {5, 8}, {5, 13}, {3, 13}, {3, 8}, {2, 8}}},
      {"slanted bulge", {{2, 2}, {8, 2}, {13, 5.5}, {7, 7.25}, {2, 8}}},
  };
  for (const Case& c : cases) {
    Side pass(3.0), reference(3.0);
    pass.Add(30, c.pass);
    pass.Add(5, {{3, 3}, {7, 3}}, false);
    reference.Add(30, kReference);
    for (const bool areaFlag : {false, true}) {
      Result r = Trim(pass, reference, areaFlag);
      ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed) << c.what;
      ASSERT_EQ(r.polylines.size(), areaFlag ? 2u : 1u) << c.what;
      const GridC& loop = r.polylines[0];
      EXPECT_EQ(loop.tag, 30);
      EXPECT_TRUE(loop.closed);
      const Points trimmed = PolylinePoints(r.store, loop);
      EXPECT_EQ(trimmed.front().x, trimmed.back().x);
      EXPECT_EQ(trimmed.front().y, trimmed.back().y);
      const double expected = SampledIntersection(c.pass, kReference, -1, 14, 0.01);
      EXPECT_NEAR(Area(trimmed), expected, 0.05) << c.what;
      // Nothing of the result leaves the reference region.
      for (const CVector2d& p : trimmed) {
        EXPECT_GE(p.x, -1e-5) << c.what;
        EXPECT_LE(p.x, 10 + 1e-5) << c.what;
        EXPECT_GE(p.y, -1e-5) << c.what;
        EXPECT_LE(p.y, 10 + 1e-5) << c.what;
      }
      for (const CVector3f& p : {r.store.Get(0), r.store.Get(r.store.Count() - 1)}) EXPECT_EQ(p.z, 3.0f);
      if (areaFlag) {
        // The clearing pass follows unchanged.
        EXPECT_EQ(r.polylines[1].tag, 5);
        EXPECT_FALSE(r.polylines[1].closed);
        EXPECT_EQ(PolylinePoints(r.store, r.polylines[1]), (Points{{3, 3}, {7, 3}}));
        EXPECT_EQ(r.map, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
      } else {
        EXPECT_EQ(r.map, (std::vector<std::pair<int, int>>{{0, 0}}));
      }
    }
  }
}

TEST(UndercutTrim, ABoundaryAlongTheReferenceAllRoundIsKept) {
  Side pass(1.0), reference(1.0);
  const Points ring = {{0.005, 0.005}, {9.995, 0.005}, {9.995, 9.995}, {0.005, 9.995}};
  pass.Add(30, ring);
  reference.Add(30, kReference);
  Result r = Trim(pass, reference);
  ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed);
  ASSERT_EQ(r.polylines.size(), 1u);
  Points expected = AsStored(ring);
  expected.push_back(expected[0]);
  EXPECT_EQ(PolylinePoints(r.store, r.polylines[0]), expected);
}

TEST(UndercutTrim, GiveUpsFailWithEmptyOutputs) {
  struct Case {
    const char* what;
    Points pass, reference;
    bool closed;
  };
  const Case cases[] = {
      {"reference far away", {{2, 2}, {8, 2}, {8, 8}, {2, 8}}, {{100, 100}, {110, 100}, {110, 110}, {100, 110}}, true},
      // An open boundary leaves the region and never comes back: an exit without an entry.
      {"dead end", {{5, 5}, {15, 5}}, kReference, false},
  };
  for (const Case& c : cases) {
    Side pass(2.0), reference(2.0);
    pass.Add(30, c.pass, c.closed);
    pass.Add(9, {{3, 3}, {4, 3}}, false);
    reference.Add(30, c.reference);
    Result r = Trim(pass, reference, true);
    EXPECT_EQ(r.outcome, UndercutTrimOutcome::Failed) << c.what;
    EXPECT_TRUE(r.store.values.empty()) << c.what;
    EXPECT_TRUE(r.polylines.empty()) << c.what;
    EXPECT_TRUE(r.map.empty()) << c.what;
  }
}

TEST(UndercutTrim, ABoundaryWhollyOutsideIsDropped) {
  Side pass(2.0), reference(2.0);
  pass.Add(30, {{2, 2}, {8, 2}, {8, 8}, {2, 8}});
  pass.Add(31, {{20, 2}, {24, 2}, {24, 6}});
  reference.Add(30, {{0, 0}, {30, 0}, {30, 10}, {0, 10}});
  reference.Add(31, {{18, 1}, {26, 1}, {26, 8}, {18, 8}});
  Result r = Trim(pass, reference);
  ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed);
  ASSERT_EQ(r.polylines.size(), 1u);
  EXPECT_EQ(r.polylines[0].tag, 30);
  EXPECT_EQ(r.map, (std::vector<std::pair<int, int>>{{1, -1}, {0, 0}}));
}

TEST(UndercutTrim, IslandsAndVertexCrossingsKeepTheIntersectionArea) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Points>> pass, reference;
    double area;  // of pass region and reference region
  };
  const Points outer = {{1, 1}, {19, 1}, {19, 9}, {1, 9}};
  const Case cases[] = {
      // The reference's right side has a vertex exactly where the bulge crosses it.
      {"crossing at a reference vertex",
       {{30, {{2, 2}, {8, 2}, {8, 5}, {12, 5}, {12, 7}, {8, 7}, {8, 8}, {2, 8}}}},
       {{30, {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}}},
       36 + 4},
      // A pass island reaching into a reference island: what is left is the outer minus both islands.
      {"island into an island",
       {{30, outer}, {31, {{9, 2}, {9, 4}, {11, 4}, {11, 2}}}},
       {{30, {{0, 0}, {20, 0}, {20, 10}, {0, 10}}}, {31, {{8, 3}, {8, 7}, {12, 7}, {12, 3}}}},
       18 * 8 - 16 - 2},
  };
  for (const Case& c : cases) {
    Side pass(4.0), reference(4.0);
    for (const auto& [tag, points] : c.pass) pass.Add(tag, points);
    for (const auto& [tag, points] : c.reference) reference.Add(tag, points);
    Result r = Trim(pass, reference);
    ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed) << c.what;
    // Outer loops add, islands take away.
    double area = 0.0;
    for (const GridC& p : r.polylines) area += (p.tag == 30 ? 1 : -1) * Area(PolylinePoints(r.store, p));
    EXPECT_NEAR(area, c.area, 1e-4) << c.what;
  }
}

// Arc moves on either side: a pass disc of four arcs bulging out of the reference square (with an arc island
// inside that comes back with its centre words), and a pass square bulging out of a reference disc of arcs,
// each with both sides running one way round. The result's area, arcs laid out in fine chords, equals the
// closed-form or sampled intersection.
TEST(UndercutTrim, ArcMovesAreTrimmedOnTheirArcs) {
  using Move = Side::Move;
  const auto circle = [](const CVector2d& c, double r, bool clockwise) {
    const double s = clockwise ? -1.0 : 1.0;
    return std::vector<Move>{{{c.x, c.y + s * r}, true, c, clockwise},
                             {{c.x - r, c.y}, true, c, clockwise},
                             {{c.x, c.y - s * r}, true, c, clockwise},
                             {{c.x + r, c.y}, true, c, clockwise}};
  };
  const auto oriented = [](Points points, bool clockwise) {
    if (clockwise) std::reverse(points.begin() + 1, points.end());
    return points;
  };
  for (const bool clockwise : {false, true}) {
    Side pass(2.0), reference(2.0);
    pass.AddMoves(30, {12, 5}, circle({8, 5}, 4, clockwise));
    pass.AddMoves(31, {7, 5}, circle({6, 5}, 1, !clockwise));
    reference.Add(30, oriented(kReference, clockwise));
    Result r = Trim(pass, reference);
    ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed) << clockwise;
    ASSERT_EQ(r.polylines.size(), 2u) << clockwise;
    // The island first, word by word an arc circle again; then the trimmed outer loop.
    const GridC& island = r.polylines[0];
    EXPECT_EQ(island.tag, 31);
    ASSERT_EQ(island.count, 9);
    CGridCCursor words(island);
    for (int i = 1; i < 9; i += 2) {
      EXPECT_TRUE(GridVal::IsPlanarArcCentre(words.GetVertex(i)));
      EXPECT_EQ(r.store.Get(GridVal::Index(words.GetVertex(i))), CVector3f(6, 5, 2));
    }
    const GridC& outer = r.polylines[1];
    EXPECT_EQ(outer.tag, 30);
    const Points trimmed = DensePoints(r.store, outer);
    const double segment = 16.0 * std::acos(0.5) - 2.0 * std::sqrt(12.0);
    EXPECT_NEAR(Area(trimmed), 16.0 * std::numbers::pi - segment, 1e-3) << clockwise;
    for (const CVector2d& p : trimmed) {
      EXPECT_LE(p.x, 10 + 1e-5) << clockwise;
      EXPECT_GE(p.x, 4 - 1e-5) << clockwise;
    }
  }
  for (const bool clockwise : {false, true}) {
    Side pass(1.0), reference(1.0);
    const Points square = {{2, 2}, {12, 2}, {12, 8}, {2, 8}};
    pass.Add(30, oriented(square, clockwise));
    reference.AddMoves(30, {10, 5}, circle({5, 5}, 5, clockwise));
    Result r = Trim(pass, reference);
    ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed) << clockwise;
    ASSERT_EQ(r.polylines.size(), 1u);
    const Points trimmed = DensePoints(r.store, r.polylines[0]);
    double expected = 0.0;
    constexpr double kStep = 0.01;
    for (double x = 2 + kStep / 2; x < 12; x += kStep)
      for (double y = 2 + kStep / 2; y < 8; y += kStep)
        if (std::hypot(x - 5, y - 5) <= 5) expected += kStep * kStep;
    EXPECT_NEAR(Area(trimmed), expected, 0.05) << clockwise;
    for (const CVector2d& p : trimmed) EXPECT_LE(std::hypot(p.x - 5, p.y - 5), 5 + 1e-4) << clockwise;
  }
}

// A pass island lying inside a larger reference island, its sides within the allowed undercut of the island's
// sides but outside the reference region: the island is dropped and the reference island takes its place, the
// outer boundary staying as it is.
TEST(UndercutTrim, AnIslandInsideALargerReferenceIslandIsReplacedByIt) {
  Side pass(2.0), reference(2.0);
  pass.Add(30, {{1, 1}, {29, 1}, {29, 9}, {1, 9}});
  pass.Add(31, {{10, 2}, {20, 2}, {20, 8}, {10, 8}});
  const Points island = {{9.995, 1.5}, {20.005, 1.5}, {20.005, 8.5}, {9.995, 8.5}};
  reference.Add(30, {{0, 0}, {30, 0}, {30, 10}, {0, 10}});
  reference.Add(31, island);
  Result r = Trim(pass, reference);
  ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed);
  ASSERT_EQ(r.polylines.size(), 2u);
  EXPECT_EQ(r.polylines[0].tag, 31);
  Points expected = AsStored(island);
  expected.push_back(expected[0]);
  EXPECT_EQ(PolylinePoints(r.store, r.polylines[0]), expected);
  EXPECT_EQ(r.polylines[1].tag, 30);
  EXPECT_EQ(PolylinePoints(r.store, r.polylines[1]), PolylinePoints(pass.store, pass.polylines[0]));
  EXPECT_EQ(r.map, (std::vector<std::pair<int, int>>{{1, 0}, {0, 1}}));
}

// Several reference polylines tagged 30: the last is the outer boundary, the others count as boundaries of
// their own. A bulge out of one outer region is trimmed to it; a boundary leaving one region and entering
// another cannot be closed along one reference boundary and fails.
TEST(UndercutTrim, OnlyTheLastOuterReferenceBoundaryIsTheOuterOne) {
  struct Case {
    const char* what;
    Points pass;
    UndercutTrimOutcome outcome;
    double area;
  };
  const Points left = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Points right = {{20, 0}, {30, 0}, {30, 10}, {20, 10}};
  const Case cases[] = {
      {"bulge out of the last", {{22, 2}, {28, 2}, {28, 4}, {32, 4}, {32, 6}, {28, 6}, {28, 8}, {22, 8}},
       UndercutTrimOutcome::Trimmed, 36 + 4},
      {"bulge out of the first", {{2, 2}, {8, 2}, {8, 4}, {12, 4}, {12, 6}, {8, 6}, {8, 8}, {2, 8}},
       UndercutTrimOutcome::Trimmed, 36 + 4},
      {"from one region into the other", {{5, 4}, {25, 4}, {25, 6}, {5, 6}}, UndercutTrimOutcome::Failed, 0},
  };
  for (const Case& c : cases) {
    for (const bool swapped : {false, true}) {
      Side pass(1.0), reference(1.0);
      pass.Add(30, c.pass);
      reference.Add(30, swapped ? right : left);
      reference.Add(30, swapped ? left : right);
      Result r = Trim(pass, reference);
      ASSERT_EQ(r.outcome, c.outcome) << c.what << swapped;
      if (c.outcome == UndercutTrimOutcome::Failed) {
        EXPECT_TRUE(r.polylines.empty()) << c.what;
        continue;
      }
      ASSERT_EQ(r.polylines.size(), 1u) << c.what << swapped;
      EXPECT_EQ(r.polylines[0].tag, 30);
      EXPECT_NEAR(Area(PolylinePoints(r.store, r.polylines[0])), c.area, 1e-4) << c.what << swapped;
    }
  }
}

// One pair per crossing: a C point beyond the end of its reference move by more than 0.00001 is refused in
// strict mode and kept, with its parameter beyond the move, in lenient mode; a reference move of no length is
// refused in both.
TEST(UndercutTrimCrossingPairs, StrictModeRefusesPointsBeyondTheReferenceMove) {
  struct Case {
    const char* what;
    double beyond;  // how far the C point lies past the end of the B move
    int bPolyline;
    bool strict, lenient;
  };
  const Case cases[] = {
      {"on the move", 0.0, 0, true, true},
      {"0.000005 beyond", 0.000005, 0, true, true},
      {"0.00002 beyond", 0.00002, 0, false, true},
      {"a move of no length", 0.0, 1, false, false},
  };
  for (const Case& c : cases) {
    Side pass(1.0), reference(1.0);
    const double y = 10.0 + c.beyond;
    pass.Add(30, {{5, y}, {15, y}}, false);
    reference.Add(30, kReference);
    reference.Add(31, {{10, 10}, {10, 10}}, false);
    for (const bool lenient : {false, true}) {
      undercut::TrimGrid gc(pass.store.View(), pass.Views(), reference.store.View(), reference.Views(), 0.01);
      undercut::TrimGrid gb(reference.store.View(), reference.Views(), pass.store.View(), pass.Views(), 0.01);
      undercut::TrimState state{gc, gb, {}, {}};
      // The B move ending at (10, 10): position 2 of the square, position 1 of the point pair.
      const int position = c.bPolyline == 0 ? 2 : 1;
      const int tag = c.bPolyline + 2 * position;
      const bool stored = undercut::PushBackGArrayPoints(state, 0, 1, 0.5, tag, lenient);
      EXPECT_EQ(stored, lenient ? c.lenient : c.strict) << c.what << lenient;
      if (!stored) {
        EXPECT_TRUE(state.cPositions.empty());
        continue;
      }
      ASSERT_EQ(state.bPositions.size(), 1u);
      EXPECT_EQ(state.bPositions[0].polyline, c.bPolyline);
      EXPECT_EQ(state.bPositions[0].id, position);
      // The float store holds y = 10 + beyond to about 1e-6.
      EXPECT_NEAR(state.bPositions[0].t, 1.0 + c.beyond / 10.0, 2e-7) << c.what;
      EXPECT_NEAR(state.cPositions[0].point.x, 10.0, 1e-12);
    }
  }
}

// Interior points in common, found on the line across the middle of the two polylines' common box: each
// polyline's inside stretches lie between its near intervals on that line.
TEST(UndercutTrimCrossingPairs, ShareInteriorPointComparesInsideStretchesOnTheMiddleLine) {
  struct Case {
    const char* what;
    Points c, b;
    bool shared;
  };
  const Points u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
  const Case cases[] = {
      {"overlapping bands", {{0, 0}, {10, 0}, {10, 6}, {0, 6}}, {{0, 4}, {10, 4}, {10, 10}, {0, 10}}, true},
      {"a band across a U", u, {{0, 5}, {10, 5}, {10, 8}, {0, 8}}, true},
      {"a bar in the U's notch", u, {{4, 4}, {6, 4}, {6, 9}, {4, 9}}, false},
      {"disjoint boxes", {{0, 0}, {10, 0}, {10, 4}, {0, 4}}, {{0, 5}, {10, 5}, {10, 10}, {0, 10}}, false},
      // The outer polyline has no near interval on the line, or only one at an end of it.
      {"a square wholly inside another", {{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}},
       true},
      {"a bar along the inside of one side", {{0, 0}, {20, 0}, {20, 20}, {0, 20}},
       {{0.005, 5}, {10, 5}, {10, 15}, {0.005, 15}}, true},
  };
  for (const Case& k : cases) {
    for (const bool exchanged : {false, true}) {
      Side pass(1.0), reference(1.0);
      pass.Add(30, exchanged ? k.b : k.c);
      reference.Add(30, exchanged ? k.c : k.b);
      undercut::TrimGrid gc(pass.store.View(), pass.Views(), reference.store.View(), reference.Views(), 0.01);
      undercut::TrimGrid gb(reference.store.View(), reference.Views(), pass.store.View(), pass.Views(), 0.01);
      EXPECT_EQ(undercut::ShareInteriorPoint(gc, 0, gb, 0), k.shared) << k.what << exchanged;
    }
  }
}

// A pass boundary with a notch below a reference square, at 100 mm and at 50,000 mm: the box grids keep 5 mm
// cells on the small box and stay within their cell bound on the huge one (5 mm cells there would be 10^8,
// gigabytes laid out before any stop could end them), the huge trim replaces the notch as the small one
// does, and a run stopped at its first look ends inside the trim.
TEST(UndercutTrim, AHugeBoxKeepsItsGridsBoundedAndHearsTheStop) {
  for (const double size : {100.0, 50000.0}) {
    SCOPED_TRACE(size);
    Side pass(3.0), reference(3.0);
    const double h = size / 2;
    pass.Add(30, {{-1, -1}, {h, -1}, {h, -20}, {h + 5, -20}, {h + 5, -1}, {size + 1, -1}, {size + 1, size + 1},
                  {-1, size + 1}});
    reference.Add(30, {{0, 0}, {size, 0}, {size, size}, {0, size}});
    {
      undercut::TrimGrid grid(pass.store.View(), pass.Views(), reference.store.View(), reference.Views(), 0.01);
      const BoxSetGrid& cells = grid.boundaries->grid;
      EXPECT_LE(cells.cellCount, static_cast<std::int64_t>(undercut::kMaxTrimGridCells));
      if (size < 1000) {
        EXPECT_EQ(cells.width, 5.0f);
      }
    }
    Result r = Trim(pass, reference);
    ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed);
    for (const GridC& p : r.polylines)
      for (const CVector2d& q : PolylinePoints(r.store, p)) EXPECT_GE(q.y, -1.0) << "the notch is left";

    StopAtCheck stop(1);
    bool stopped = false;
    std::thread thread([&] {
      const CStopPollScope scope(&stop);
      try {
        (void)Trim(pass, reference);
      } catch (const CPlanTerminationException&) {
        stopped = true;
      }
    });
    thread.join();
    EXPECT_TRUE(stopped);
  }
}

}  // namespace
