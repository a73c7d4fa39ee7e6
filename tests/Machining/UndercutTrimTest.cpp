// Undercut trimming of horizontal pass boundaries against a reference region: copies when nothing leaves the
// region, bulges replaced by the reference boundary (the result's area against a sampled intersection of the
// two regions), near rings kept, clearing passes after the boundaries, and the give-ups as a failed outcome.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/UndercutTrim.h"

namespace {

using Points = std::vector<CVector2d>;

// Feeds a pass region and a reference region to the undercut trimmer and measures what comes back.
// A Side owns the points and polylines of one region; Trim passes the views of two of them on and
// gathers the outcome, new geometry and index map in a Result. The remaining helpers turn an
// output polyline into plain points and find areas independently of the trimmer, by the shoelace
// sum or by sampling. The views list is rebuilt on each request, so a span from Views holds until
// the next call, and polylines have to be added before it.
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
      // The repeated point is stored again under an index of its own, so a square takes five
      // stored points and five words.
      store.Append(CVector3f(float(points[0].x), float(points[0].y), float(store.offset)));
      p.Append(GridVal::Make(store.Count() - 1));
    }
    p.closed = closed;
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
  // Pairs of input index and output index, with -1 as the output of a boundary that was dropped.
  std::vector<std::pair<int, int>> map;
};

// The output store is put on the pass's plane before the call. With areaFlag set, open clearing
// passes are carried over behind the trimmed boundaries; without it a trimmed result leaves them
// out.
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

// Coordinates come back as floats widened to double, so comparing them exactly needs expected
// values that were rounded to float as well.
Points PolylinePoints(const MsArray& store, const GridC& p) {
  Points out;
  CGridCCursor cursor(p);
  for (int i = 0; i < p.count; ++i) {
    const CVector3f q = store.Get(GridVal::Index(cursor.GetVertex(i)));
    out.push_back({q.x, q.y});
  }
  return out;
}
bool Inside(const Points& polygon, const CVector2d& p) {
  bool inside = false;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const CVector2d& a = polygon[i];
    const CVector2d& b = polygon[(i + 1) % n];
    // Counts the edges crossed to the right of the point; an odd number means inside. The first
    // condition holds only when the ends differ in y, so the division never meets a zero, and a
    // vertex at the point's height is not counted twice.
    if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) inside = !inside;
  }
  return inside;
}
// Works for either winding, and for a polyline that repeats its first point: the extra edge from
// that point to itself adds zero.
double Area(const Points& polygon) {
  double twice = 0.0;
  for (size_t i = 0, n = polygon.size(); i < n; ++i)
    twice += polygon[i].x * polygon[(i + 1) % n].y - polygon[(i + 1) % n].x * polygon[i].y;
  return std::abs(twice) / 2.0;
}
// The area inside both polygons, by sampling cell centres.
double SampledIntersection(const Points& a, const Points& b, double lo, double hi, double step) {
  // With lo = -1 and a step of 0.01 the centres lie half a cell off whole coordinates, so the
  // straight edges of the test shapes do not run through them.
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
  // Equal values and equal words mean that even the point indices are the same. The open pass is
  // kept here although areaFlag is off, unlike in a trimmed result.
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
  // The first shape is a square of 36 with a bulge from x = 8 to 12; cut at x = 10 it keeps 2 x 2
  // of it, 40 in all. The second keeps another 4 below y = 10. The slanted one crosses x = 10 at y
  // = 3.4 and y = 6.375, away from any vertex.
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
      // The range from -1 to 14 covers every pass shape, the furthest of which reaches 13.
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
  // Runs 0.005 inside the reference, closer than the allowed undercut of 0.01. The outcome is then
  // Trimmed rather than Unchanged, yet the ring must keep its own points and not take over the
  // reference's corners.
  const Points ring = {{0.005, 0.005}, {9.995, 0.005}, {9.995, 9.995}, {0.005, 9.995}};
  pass.Add(30, ring);
  reference.Add(30, kReference);
  Result r = Trim(pass, reference);
  ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed);
  ASSERT_EQ(r.polylines.size(), 1u);
  Points expected;
  for (const CVector2d& p : ring) expected.push_back({float(p.x), float(p.y)});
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
    // The area flag is on and a clearing pass is present, so empty outputs show that a failure
    // does not hand back that pass either.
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
  // This reference island covers x from 18 to 26 and y from 1 to 8, which takes in the whole pass
  // triangle. The triangle is therefore outside the region although it lies within the outer
  // boundary.
  reference.Add(31, {{18, 1}, {26, 1}, {26, 8}, {18, 8}});
  Result r = Trim(pass, reference);
  ASSERT_EQ(r.outcome, UndercutTrimOutcome::Trimmed);
  ASSERT_EQ(r.polylines.size(), 1u);
  EXPECT_EQ(r.polylines[0].tag, 30);
  // The dropped boundary is entered first, ahead of the kept one.
  EXPECT_EQ(r.map, (std::vector<std::pair<int, int>>{{1, -1}, {0, 0}}));
}

TEST(UndercutTrim, IslandsAndVertexCrossingsKeepTheIntersectionArea) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Points>> pass, reference;
    double area;  // of pass region and reference region
  };
  const Points outer = {{1, 1}, {19, 1}, {19, 9}, {1, 9}};
  // First case: the square of 36 plus the 2 x 2 of the bulge up to x = 10, whose lower edge meets
  // the vertex (10, 5). Second: the outer is 18 x 8 = 144, the reference island takes 16, and of
  // the pass island's 4 an area of 2 overlaps it, so 2 more go and 126 remain.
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
    // Area has no sign, so the tag decides: 30 adds and any other tag subtracts.
    for (const GridC& p : r.polylines) area += (p.tag == 30 ? 1 : -1) * Area(PolylinePoints(r.store, p));
    // Much tighter than the 0.05 used with sampling, because these areas are worked out exactly.
    EXPECT_NEAR(area, c.area, 1e-4) << c.what;
  }
}

}  // namespace
