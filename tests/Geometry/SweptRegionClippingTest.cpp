/*
 * Clips segments and arcs to the region within a given distance of another segment or arc, and
 * checks which stretches of the parameter range lie inside. Hand-made cases pin tangency, parallel
 * lines and flat starts. The random plan-view tests go through a membership test written from the
 * definition of the region, and a shared checker compares that with the returned intervals. The
 * space version runs the same kind of sampling inside its own test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "Geometry/Polylines/SweptRegionClipping.h"

namespace {

// The squared length, used to compare distances without a root.
double Square(const CVector2d& v) { return v.Dot(v); }

TEST(Circles, IntersectAndTangents) {
  CVector2d p, q;
  // The circles touch in one point, and the call still succeeds with both outputs set to it.
  ASSERT_TRUE(IntersectCircles({{0, 0}, 1}, {{2, 0}, 1}, p, q));
  EXPECT_EQ(p, CVector2d(1, 0));
  EXPECT_EQ(q, CVector2d(1, 0));
  ASSERT_TRUE(IntersectCircles({{0, 0}, 1}, {{1, 0}, 1}, p, q));
  EXPECT_NEAR(p.x, 0.5, 1e-15);
  // The first output lies to the left of the direction from the first centre to the second, the
  // other to the right.
  EXPECT_NEAR(p.y, std::sqrt(0.75), 1e-15);
  EXPECT_NEAR(q.y, -std::sqrt(0.75), 1e-15);
  EXPECT_FALSE(IntersectCircles({{0, 0}, 1}, {{3, 0}, 1}, p, q));
  EXPECT_FALSE(IntersectCircles({{0, 0}, 1}, {{0, 0}, 2}, p, q));

  const CArc2d quarter({1, 0}, {0, 0}, {0, 1}, false);
  // A pair of -1 marks no crossing, as valid fractions start at 0.
  EXPECT_EQ(CircleCrossingFractions(quarter, {5, 5}, 1), std::make_pair(-1.0, -1.0));
  // The circle about (1, 1) passes through both ends of the quarter arc, so the fractions are 0
  // and 1.
  const auto [f0, f1] = CircleCrossingFractions(quarter, {1, 1}, 1);
  EXPECT_NEAR(f0, 0, 1e-12);
  EXPECT_NEAR(f1, 1, 1e-12);

  struct Case {
    bool side1;
    CVector2d p1, p2;
  };
  // Seen from the first centre towards the second, side false is the right-hand tangent, at y =
  // -1, and side true the left-hand one.
  for (const Case& c : {Case{false, {0, -1}, {4, -1}}, Case{true, {0, 1}, {4, 1}}}) {
    CVector2d a, b;
    ASSERT_TRUE(CommonTangentPoints({{0, 0}, 1}, c.side1, {{4, 0}, 1}, c.side1, false, a, b));
    EXPECT_NEAR(a.x, c.p1.x, 1e-15);
    EXPECT_NEAR(a.y, c.p1.y, 1e-15);
    EXPECT_NEAR(b.x, c.p2.x, 1e-15);
    EXPECT_NEAR(b.y, c.p2.y, 1e-15);
  }
  CVector2d a, b;
  EXPECT_FALSE(CommonTangentPoints({{0, 0}, 1}, false, {{1, 0}, 1}, true, false, a, b));  // no inner tangent
  // Opposite sides need centres at least the sum of the radii apart. A distance of 2 just meets
  // that, and both tangent points fall on the point of contact.
  ASSERT_TRUE(CommonTangentPoints({{0, 0}, 1}, false, {{2, 0}, 1}, true, true, a, b));
  EXPECT_EQ(a, b);
  ASSERT_TRUE(CommonTangentPoints({{0, 0}, 0}, false, {{2, 0}, 0}, true, false, a, b));
  EXPECT_EQ(b, CVector2d(2, 0));
}

TEST(IntervalInSegmentSweep, DocumentedCases) {
  CInterval i;
  const CSegment2d s({0, 0}, {10, 0});
  EXPECT_TRUE(IntervalInSegmentSweep(CSegment2d({2, 0}, {5, 0}), i, s, 1, false));
  EXPECT_EQ(i, CInterval(0, 1));
  EXPECT_FALSE(IntervalInSegmentSweep(CSegment2d({2, 3}, {5, 3}), i, s, 1, false));
  // A segment whose clipped interval is exactly its end point.
  EXPECT_FALSE(IntervalInSegmentSweep(CSegment2d({5, -3}, {5, -1}), i, s, 1, false));
  // The query enters the round end at x = -1, two of its six units along.
  EXPECT_TRUE(IntervalInSegmentSweep(CSegment2d({-3, 0}, {3, 0}), i, s, 1, false));
  EXPECT_DOUBLE_EQ(i.lo, 2.0 / 6.0);
  // A flat start removes the round cap, so entry moves to x = 0, halfway along.
  EXPECT_TRUE(IntervalInSegmentSweep(CSegment2d({-3, 0}, {3, 0}), i, s, 1, true));
  EXPECT_DOUBLE_EQ(i.lo, 0.5);
}

TEST(IntervalInSegmentSweep, TouchingAnEndCountsInPlanButNotInSpace) {
  CInterval i;
  // The plan-view sweep keeps the single point where a line touches its end circle; the capsule keeps nothing
  // where a line touches its end sphere.
  const CSegment2d flatEnd({0, 0}, {4, 0});
  // The vertical line meets the end circle only at (-1, 0), its own midpoint, so both interval
  // ends are 0.5.
  ASSERT_TRUE(IntervalInSegmentSweep(CSegment2d({-1, -2}, {-1, 2}), i, flatEnd, 1, false));
  EXPECT_DOUBLE_EQ(i.lo, 0.5);
  EXPECT_DOUBLE_EQ(i.hi, 0.5);
  const CSegment3d spaceEnd({0, 0, 0}, {4, 0, 0});
  EXPECT_FALSE(IntervalInSegmentSweep(CSegment3d({-1, -2, 0}, {-1, 2, 0}), i, spaceEnd, 1, false));
  // Just inside, both cross.
  EXPECT_TRUE(IntervalInSegmentSweep(CSegment2d({-0.999, -2}, {-0.999, 2}), i, flatEnd, 1, false));
  EXPECT_TRUE(IntervalInSegmentSweep(CSegment3d({-0.999, -2, 0}, {-0.999, 2, 0}), i, spaceEnd, 1, false));
}

TEST(ArcSweepClipping, WhollyInsideOrOutsideAndEntering) {
  const CSegment2d s({0, 0}, {10, 0});
  CIntervalList out;
  // Clockwise from (4, 0) the arc passes over the top of (5, 0) and rises no higher than 1, so it
  // stays within the distance of 2.
  ClipToSegmentSweep(CArc2d({4, 0}, {5, 0}, {6, 0}, true), out, s, 2, false);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], CInterval(0, 1));
  // Emptied between calls so that each size check speaks for one call alone.
  out.clear();
  ClipToSegmentSweep(CArc2d({4, 10}, {5, 10}, {6, 10}, true), out, s, 2, false);
  EXPECT_TRUE(out.empty());
  out.clear();
  // From far above down into the stadium: one interval ending at 1.
  ClipToSegmentSweep(CArc2d({0, 6}, {5, 6}, {5, 1}, false), out, s, 2, false);
  ASSERT_EQ(out.size(), 1u);
  // The arc comes down to height 2 at the point (2, 2) and ends at (5, 1), so it is still inside
  // when it finishes.
  EXPECT_EQ(out[0].hi, 1.0);
  EXPECT_GT(out[0].lo, 0.0);
}

// Membership of the swept regions, straight from their definition.
struct Region {
  std::function<bool(const CVector2d&)> inside;
  std::function<bool(const CVector2d&)> onBoundary;  // within 1e-9
};

// The lambdas capture by value, so the region stays usable after the arguments are gone.
Region SegmentRegion(const CSegment2d& s, double a, bool flat) {
  Region r;
  r.inside = [=](const CVector2d& p) {
    // The projection is not clamped, so a negative parameter means the point lies behind the
    // start; a flat start leaves those points out.
    return s.Closest(p).distanceSquared <= a * a && (!flat || s.ProjectParameter(p) >= 0);
  };
  r.onBoundary = [=](const CVector2d& p) {
    if (std::fabs(std::sqrt(s.Closest(p).distanceSquared) - a) <= 1e-9) return true;
    // Multiplying the parameter by the length gives the distance from the cap's line, in the same
    // units as the tolerance.
    return flat && std::fabs(s.ProjectParameter(p)) * std::sqrt(s.lengthSquared) <= 1e-9;
  };
  return r;
}

Region ArcRegion(const CArc2d& arc, double a, bool flat) {
  // The flat start counts only while the distance is less than the radius; from there on the cap
  // is taken as round.
  const bool flatStart = flat && a < arc.radius;
  const CVector2d start = arc.start, end = arc.end;
  // The direction of travel at the start: a quarter turn from the radius, to the right for a
  // clockwise arc and to the left otherwise.
  const CVector2d tangent = arc.clockwise ? PerpRight(UnitVector2d(start - arc.centre)) : PerpLeft(UnitVector2d(start - arc.centre));
  Region r;
  auto distance = [=](const CVector2d& p) { return std::sqrt(arc.Closest(p).distanceSquared); };
  r.inside = [=](const CVector2d& p) {
    if (distance(p) > a) return false;
    if (!flatStart) return true;
    const double f = arc.FractionOf(p);
    const bool inSector = f >= 0 && f <= 1;
    // Outside the arc's sector only the disc about the far end belongs to the region, which shuts
    // out the round cap at the start.
    return inSector || Square(p - end) <= a * a;
  };
  r.onBoundary = [=](const CVector2d& p) {
    if (std::fabs(distance(p) - a) <= 1e-9) return true;
    return flatStart && std::fabs((p - start).Dot(tangent)) <= 1e-9;
  };
  return r;
}

// Every interval end strictly inside the move lies on the region's boundary, and samples between the ends are
// inside exactly when an interval holds them.
void ExpectIntervalsMatch(const Region& region, const std::function<CVector2d(double)>& at, const CIntervalList& intervals,
                          const char* what, int k) {
  for (const auto& i : intervals) {
    EXPECT_LE(i.lo, i.hi) << what << " " << k;
    // Ends at 0 or 1 can simply be the limits of the query, with no boundary there, so they are
    // passed over.
    for (double t : {i.lo, i.hi})
      if (t > 1e-12 && t < 1 - 1e-12) {
        EXPECT_TRUE(region.onBoundary(at(t))) << what << " " << k << " end " << t;
      }
  }
  for (int j = 0; j <= 400; ++j) {
    // Midpoints of 401 equal steps, so no sample falls on 0 or 1.
    const double t = (j + 0.5) / 401.0;
    bool nearEnd = false, inInterval = false;
    for (const auto& i : intervals) {
      nearEnd = nearEnd || std::fabs(t - i.lo) < 1e-6 || std::fabs(t - i.hi) < 1e-6;
      inInterval = inInterval || (i.lo <= t && t <= i.hi);
    }
    const CVector2d p = at(t);
    // So close to an end or to the boundary, rounding could decide either way, so these samples
    // are skipped.
    if (nearEnd || region.onBoundary(p)) continue;
    if (inInterval != region.inside(p)) {
      std::string list;
      for (const auto& i : intervals) list += " [" + std::to_string(i.lo) + ", " + std::to_string(i.hi) + "]";
      // FAIL returns from this function only: one bad sample is reported for the case, and the
      // caller goes on to the next.
      FAIL() << what << " case " << k << " t " << t << " intervals" << list << " point " << p.x << ", " << p.y;
    }
  }
}

CArc2d RandomArc(std::mt19937& rng, double maxSweep) {
  std::uniform_real_distribution<double> u(0, 1);
  const CVector2d c(6 * u(rng) - 3, 6 * u(rng) - 3);
  // The radius runs from 1 to 5 and the sweep from 0.2 up to the given limit, so neither shrinks
  // to nothing.
  const double r = 1 + 4 * u(rng), a0 = 2 * M_PI * u(rng), sweep = 0.2 + (maxSweep - 0.2) * u(rng);
  const bool clockwise = rng() % 2;
  const double a1 = clockwise ? a0 - sweep : a0 + sweep;
  return CArc2d(c + CVector2d(std::cos(a0), std::sin(a0)) * r, c, c + CVector2d(std::cos(a1), std::sin(a1)) * r,
                clockwise);
}

// With a flat start the region is the swept band and the round far end; that reading holds while the far end's
// disc does not reach behind the flat cap, so the tests keep a below that reach.
double FlatLimit(const CArc2d& arc) {
  const CVector2d radial = UnitVector2d(arc.start - arc.centre);
  // The projection equals the radius times the sine of the sweep, positive for sweeps under a half
  // turn. A quarter arc of radius 1 gives 1, so the limit is 0.9.
  return 0.9 * (arc.end - arc.start).Dot(arc.clockwise ? PerpRight(radial) : PerpLeft(radial));
}
// On a straight sweep the far disc reaches the cap when the distance equals the length.
double FlatLimit(const CSegment2d& s) { return 0.9 * std::sqrt(s.lengthSquared); }

CSegment2d RandomSegment(std::mt19937& rng, double extent) {
  std::uniform_real_distribution<double> u(-extent, extent);
  return CSegment2d({u(rng), u(rng)}, {u(rng), u(rng)});
}

TEST(SweptRegionClipping, ArcQueriesAgreeWithSampledDistances) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 400; ++k) {
    const CArc2d query = RandomArc(rng, 0.95 * M_PI);
    const bool flat = k % 2;
    // Must read the parameter the way the arc clipping writes it, by chord fraction; otherwise the
    // samples would land on different points.
    auto at = [&](double t) { return query.PointAtChordFraction(t); };
    {
      const CSegment2d s = RandomSegment(rng, 5);
      double a = 0.3 + 2.5 * u(rng);
      if (flat) a = std::min(a, FlatLimit(s));
      CIntervalList out;
      ClipToSegmentSweep(query, out, s, a, flat);
      ExpectIntervalsMatch(SegmentRegion(s, a, flat), at, out, "arc in segment sweep", k);
    }
    {
      const CArc2d other = RandomArc(rng, 0.95 * M_PI);
      // From 0.1 to 1.3 times the radius, so bands that stop short of the arc's centre and ones
      // that reach past it both occur.
      double a = other.radius * (0.1 + 1.2 * u(rng));
      // At or above the radius the flat start has no effect, so no limit is needed there.
      if (flat && a < other.radius) a = std::min(a, FlatLimit(other));
      CIntervalList out;
      ClipToArcSweep(query, out, other, a, flat);
      ExpectIntervalsMatch(ArcRegion(other, a, flat), at, out, "arc in arc sweep", k);
    }
  }
}

TEST(SweptRegionClipping, SegmentQueriesAgreeWithSampledDistances) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 400; ++k) {
    const CSegment2d query = RandomSegment(rng, 8);
    const bool flat = k % 2;
    auto at = [&](double t) { return query.PointAt(t); };
    {
      const CArc2d other = RandomArc(rng, 0.95 * M_PI);
      double a = other.radius * (0.1 + 1.2 * u(rng));
      if (flat && a < other.radius) a = std::min(a, FlatLimit(other));
      CIntervalList out;
      ClipToArcSweep(query, out, other, a, flat);
      // The trace is attached to failures raised in this block, which gives the geometry needed to
      // repeat a random case.
      SCOPED_TRACE(testing::Message() << "sweep arc " << other.start.x << "," << other.start.y << " c " << other.centre.x << ","
                                      << other.centre.y << " e " << other.end.x << "," << other.end.y << " cw "
                                      << other.clockwise << " a " << a << " query " << query.p0.x << "," << query.p0.y
                                      << " -> " << query.p1.x << "," << query.p1.y);
      ExpectIntervalsMatch(ArcRegion(other, a, flat), at, out, "segment in arc sweep", k);
    }
    {
      const CSegment2d s = RandomSegment(rng, 5);
      double a = 0.3 + 2.5 * u(rng);
      if (flat) a = std::min(a, FlatLimit(s));
      CInterval i;
      CIntervalList out;
      // The region around a segment is convex, so a straight query has at most one stretch inside.
      // It goes into a list to share the checker with the arc sweeps, where there can be more.
      if (IntervalInSegmentSweep(query, i, s, a, flat)) out.push_back(i);
      ExpectIntervalsMatch(SegmentRegion(s, a, flat), at, out, "segment in segment sweep", k);
    }
  }
}

TEST(SweptRegionClipping, SegmentInCapsule3d) {
  std::mt19937 rng(13);
  std::uniform_real_distribution<double> u(-4, 4), w(0.3, 2.5);
  for (int k = 0; k < 300; ++k) {
    const CSegment3d s({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)});
    const CSegment3d q({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)});
    const double a = w(rng);
    const bool flat = k % 2;
    CInterval i;
    const bool found = IntervalInSegmentSweep(q, i, s, a, flat);
    auto inside = [&](double t) {
      const CVector3d p = q.p0 + q.dir * t;
      return s.Closest(p).distanceSquared <= a * a && (!flat || s.ProjectParameter(p) >= 0);
    };
    for (int j = 0; j <= 400; ++j) {
      const double t = (j + 0.5) / 401.0;
      // The interval is read only after a hit, because its contents mean nothing otherwise.
      if (found && (std::fabs(t - i.lo) < 1e-6 || std::fabs(t - i.hi) < 1e-6)) continue;
      const bool in = found && i.lo <= t && t <= i.hi;
      ASSERT_EQ(in, inside(t)) << k << " t " << t;
    }
  }
}

TEST(IntervalInSegmentSweep, CapsuleEdgeCases) {
  CInterval i;
  // With both ends equal, the capsule shrinks to a sphere.
  const CSegment3d point({0, 0, 0}, {0, 0, 0});
  // A line that only touches the end sphere is no crossing in 3D.
  EXPECT_FALSE(IntervalInSegmentSweep(CSegment3d({-2, 1, 0}, {2, 1, 0}), i, point, 1, false));
  EXPECT_TRUE(IntervalInSegmentSweep(CSegment3d({-2, 0.5, 0}, {2, 0.5, 0}), i, point, 1, false));
  // Parallel to the axis and inside the cylinder: the end spheres decide, either direction.
  const CSegment3d axis({0, 0, 0}, {0, 0, 4});
  ASSERT_TRUE(IntervalInSegmentSweep(CSegment3d({0.5, 0, -4}, {0.5, 0, 8}), i, axis, 1, false));
  // The query covers 12 units from z = -4. Half a unit off the axis, the unit sphere reaches the
  // square root of 0.75 beyond the end, so entry is at z = -0.866, a parameter of about 0.261.
  EXPECT_NEAR(i.lo * 12 - 4, -std::sqrt(0.75), 1e-12);
  EXPECT_NEAR(i.hi * 12 - 4, 4 + std::sqrt(0.75), 1e-12);
  ASSERT_TRUE(IntervalInSegmentSweep(CSegment3d({0.5, 0, 8}, {0.5, 0, -4}), i, axis, 1, true));
  // Run the other way, the height is 8 - 12t, so the cut at z = 0 gives an upper end of 2/3.
  EXPECT_NEAR(8 - i.hi * 12, 0, 1e-12) << "the flat start cuts at the axis start";
  EXPECT_FALSE(IntervalInSegmentSweep(CSegment3d({2, 0, -4}, {2, 0, 8}), i, axis, 1, false));
}

TEST(SweptRegionClipping, RecordsOnTheChordRangeEndsAreNotKept) {
  // A segment crossing the query's circle exactly at the arc's start point gives chord parameter -1.
  const CArc2d quarter({1, 0}, {0, 0}, {0, 1}, false);  // chord range (-0.7071, 0.7071)
  CArcCrossingList records;
  const CArc2d half({1, 0}, {0, 0}, {-1, 0}, false);      // chord range (-1, 1)
  // The crossing at (1, 0) is the start of the half arc, so its parameter equals the end of the
  // range and is dropped.
  CrossSegment(half, records, CSegment2d({2, 0}, {0.5, 0}));
  EXPECT_TRUE(records.empty());
  // The line y = 0.5 meets the circle at (0.866, 0.5), a chord parameter of about -0.259, well
  // inside the range. The segment stops at x = 0, before the second crossing.
  CrossSegment(quarter, records, CSegment2d({2, 0.5}, {0, 0.5}));
  EXPECT_EQ(records.size(), 1u);
}

}  // namespace
