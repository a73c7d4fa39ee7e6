/*
 * Compares the distance, interval and hit queries of a tool box set with brute-force answers
 * worked out from a flat list of the same elements. The fixture lays out one random toolpath and,
 * for the grid run only, builds the cells; the tests then draw points, segments and arcs from a
 * seeded generator and put them to both sides. Where an answer names a place or a tag, that place
 * or tag is fed back into the brute force instead of being compared directly, because several
 * elements can be equally near.
 */
#include <gtest/gtest.h>

#include <random>

#include "Machining/BruteForceElements.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/CutterQueries/ToolBoxOwnMarks.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"

using namespace toolbox_test;

namespace {

// Both ends of a stretch count as inside. The callers skip samples whose distance is within 1e-6
// of the radius, so rounding at an end cannot decide a test.
bool InIntervals(const IntervalList& list, double t) {
  for (const CInterval& i : list)
    if (i.lo <= t && t <= i.hi) return true;
  return false;
}

// One random set of segments and level arcs, walked in full and through a grid that keeps the arcs whole.
class ToolBoxQueryTest : public ::testing::TestWithParam<bool> {
protected:
  // The list and the set must both be made from the finished paths, because the tests look up tags
  // reported by the set in the list.
  void SetUp() override {
    AddRandomChains(paths, 20240601, 120, 100.0, true);
    elements = ListElements(paths);
    // Tagged, so that the grid's entries keep the tags the filters read.
    set = paths.MakeSet(true, true, true);
    if (GetParam()) {
      set->BuildBoxes(nullptr, true, 10.0f, 0.0f);
      // Queries on an unbuilt set walk every element and still answer, so without this stop a
      // failed build would let the grid run pass with no grid in use.
      ASSERT_TRUE(set->built);
    }
  }
  // Braces evaluate from left to right, so x is drawn before y with any compiler.
  CVector2d RandomPoint() { return {where(rng), where(rng)}; }
  // A tag modulo the number of polylines is the polyline's index, so modulus n with residue k
  // keeps polyline k: with n = 3, tag 7 belongs to polyline 1. Residue -1 switches the filter off,
  // and 1e300 comes back when no element passes.
  double Nearest2d(const CVector2d& p, int modulus = 1, int residue = -1, bool arcs = true) const {
    double best = 1e300;
    for (const Element& e : elements)
      if ((arcs || !e.arc) && (residue == -1 || e.tag % modulus == residue)) best = std::min(best, PointElement2d(p, e));
    return best;
  }

  // An unbuilt set reads the points and words held here, so the paths are declared before the set
  // and destroyed after it.
  RawPaths paths;
  std::vector<Element> elements;
  std::unique_ptr<ToolBoxSetRaw> set;
  // The fixture is made anew for each test, so each starts from this seed and the full and the
  // grid run meet the same queries.
  std::mt19937 rng{99};
  std::uniform_real_distribution<double> where{-10.0, 110.0};
};

TEST_P(ToolBoxQueryTest, PointDistancesInThePlane) {
  const int n = static_cast<int>(paths.polylines.size());
  for (int i = 0; i < 150; ++i) {
    const CVector2d p = RandomPoint();
    // Every third query is unfiltered; the others ask for a single polyline.
    const int residue = i % 3 == 0 ? -1 : i % n;
    const double brute = Nearest2d(p, n, residue);
    // Neither branch below accepts -7, so a query that leaves the tag unwritten fails.
    int tag = -7;
    const double d = DistanceToToolBoxSet2d(p, 15.0, set.get(), n, residue, &tag);
    if (brute < 15.0) {
      EXPECT_NEAR(d, brute, 1e-6) << i;
      const auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.tag == tag; });
      ASSERT_NE(it, elements.end());
      EXPECT_NEAR(PointElement2d(p, *it), d, 1e-6);
      if (residue != -1) {
        EXPECT_EQ(tag % n, residue);
      }
    } else {
      // A miss returns the limit itself, without rounding. Tags are the end word times n plus the
      // polyline index, and end words start at 1, so tag 0 names no element.
      EXPECT_EQ(d, 15.0);
      EXPECT_EQ(tag, 0);
    }
  }
}

TEST_P(ToolBoxQueryTest, PointDistanceInSpaceScalesHeightsAndIgnoresArcs) {
  for (const double zScale : {1.0, 3.0, 0.0}) {
    for (int i = 0; i < 60; ++i) {
      // Heights fall between -0.5 and 5.5. The scale applies to point and element alike, and scale
      // 0 reduces the comparison to the plane.
      const CVector3d p(where(rng), where(rng), where(rng) / 20);
      double brute = 1e300;
      for (const Element& e : elements) {
        if (e.arc) continue;
        const CVector3d a(e.a.x, e.a.y, e.a.z * zScale), b(e.b.x, e.b.y, e.b.z * zScale);
        brute = std::min(brute, PointSegment3d({p.x, p.y, p.z * zScale}, a, b));
      }
      EXPECT_NEAR(DistanceToToolBoxSet3d(p, 20.0, set.get(), zScale), std::min(brute, 20.0), 1e-6);
    }
  }
}

TEST_P(ToolBoxQueryTest, PointLimitOfMinusOneCapsAtOne) {
  for (int i = 0; i < 100; ++i) {
    const CVector2d p = RandomPoint();
    const double brute = Nearest2d(p, 1, -1, false);
    // With limit -1 the point query searches as far as 1 and answers -1 for a miss: a distance of
    // 0.4 comes back as 0.4, one of 3 as -1. Height scale 0 lets the planar brute force serve as
    // reference.
    const double d = DistanceToToolBoxSet3d({p.x, p.y, 0.0}, -1.0, set.get(), 0.0);
    EXPECT_NEAR(d, brute < 1.0 ? brute : -1.0, 1e-6);
  }
}

TEST_P(ToolBoxQueryTest, SegmentDistances) {
  // One set of marks serves all forty segments, so marks left by an earlier query must not hide an
  // element from a later one.
  CToolBoxOwnMarks marks;
  for (int i = 0; i < 40; ++i) {
    const CVector2d a = RandomPoint(), b = a + CVector2d(where(rng) / 8 - 6, where(rng) / 8 - 6);
    auto along = [&](double t) { return a + (b - a) * t; };
    auto nearestAt = [&](double t, bool arcs) { return Nearest2d(along(t), 1, -1, arcs); };
    const double bruteSegments = Minimise([&](double t) { return nearestAt(t, false); });
    const double bruteAll = Minimise([&](double t) { return nearestAt(t, true); });
    CVector3f s, e;
    // This query passes over arcs while the tagged one below counts them, hence the two
    // brute-force values.
    const CToolBoxDistance plain = SegmentDistanceToToolBoxSet2d(a, b, 12.0, set.get(), &s, &e);
    if (bruteSegments < 12.0) {
      EXPECT_NEAR(plain.distance, bruteSegments, 1e-6) << i;
      // The parameter is checked by the distance found there, since another place on the segment
      // may be just as near.
      EXPECT_NEAR(nearestAt(plain.t, false), plain.distance, 1e-6);
      EXPECT_NEAR(PointSegment2d(along(plain.t), {s.x, s.y}, {e.x, e.y}), plain.distance, 1e-6);
    } else {
      // A miss shows as t = -1 here, but as tag -1 in the tagged query.
      EXPECT_EQ(plain.t, -1.0);
    }
    int tag = 0;
    const CToolBoxDistance tagged = TaggedSegmentDistanceToToolBoxSet2d(a, b, 12.0, set.get(), 1, -1, &tag);
    if (bruteAll < 12.0) {
      EXPECT_NEAR(tagged.distance, bruteAll, 1e-6) << i;
      EXPECT_NEAR(nearestAt(tagged.t, true), tagged.distance, 1e-6);
    } else {
      EXPECT_EQ(tag, -1);
    }
    // In space, with heights scaled.
    const CVector3d a3(a.x, a.y, 1.0), b3(b.x, b.y, -1.0);
    const double brute3 = Minimise([&](double t) {
      double best = 1e300;
      const CVector3d q = a3 + (b3 - a3) * t;
      for (const Element& el : elements)
        if (!el.arc) best = std::min(best, PointSegment3d({q.x, q.y, 2 * q.z}, {el.a.x, el.a.y, 2 * el.a.z},
                                                          {el.b.x, el.b.y, 2 * el.b.z}));
      return best;
    });
    const CToolBoxDistance space = SegmentDistanceToToolBoxSet3d(a3, b3, 12.0, set.get(), 2.0, nullptr, nullptr);
    EXPECT_NEAR(space.distance, std::min(brute3, 12.0), 1e-6) << i;
    // A worker's own marks meet each element once as the set's do: the same nearest place, bit for bit.
    if (set->built) {
      const CToolBoxDistance shared = SegmentDistanceToBuiltToolBoxSet3d(a3, b3, 12.0, set.get(), 2.0, marks);
      EXPECT_EQ(shared.distance, space.distance) << i;
      EXPECT_EQ(shared.t, space.t) << i;
    }
  }
}

TEST_P(ToolBoxQueryTest, SegmentLimitOfMinusOneTakesTheNearestAnywhere) {
  const CVector2d a(-50, -50), b(-40, -45);
  const double brute = Minimise([&](double t) { return Nearest2d(a + (b - a) * t, 1, -1, false); });
  // For a segment, limit -1 means no limit at all, unlike the point query, which stops at 1.
  const CToolBoxDistance d = SegmentDistanceToToolBoxSet2d(a, b, -1.0, set.get(), nullptr, nullptr);
  EXPECT_NEAR(d.distance, brute, 1e-6);
  // A segment of zero length has no nearest parameter of its own; the query answers with the
  // middle, 0.5.
  const CToolBoxDistance point = SegmentDistanceToToolBoxSet3d({1, 1, 1}, {1, 1, 1}, 4.0, set.get(), 1.0, nullptr, nullptr);
  EXPECT_EQ(point.t, 0.5);
}

TEST_P(ToolBoxQueryTest, ArcDistances) {
  for (int i = 0; i < 30; ++i) {
    const CVector2d c = RandomPoint();
    // The angle between the ends is 0.25 to 3.25 radians. Clockwise queries join the same ends the
    // other way round, so they sweep the remaining 3.03 to 6.03 and cover long arcs too.
    const double r = 3 + where(rng) / 20, a0 = where(rng) / 10, a1 = a0 + 0.5 + where(rng) / 40;
    const bool clockwise = i % 2 == 0;
    const CVector2d s = c + CVector2d(std::cos(a0), std::sin(a0)) * r, e = c + CVector2d(std::cos(a1), std::sin(a1)) * r;
    const CArc2d query(s, c, e, clockwise);
    const double brute = Minimise([&](double u) { return Nearest2d(query.PointAtFraction(u)); }, 1000);
    int tag = 0;
    const CToolBoxDistance d = ArcDistanceToToolBoxSet(query, 10.0, set.get(), 1, -1, &tag);
    if (brute < 10.0) {
      EXPECT_NEAR(d.distance, brute, 1e-6) << i;
      EXPECT_NEAR(Nearest2d(query.PointAtFraction(d.t)), d.distance, 1e-6);
    } else {
      EXPECT_EQ(d.distance, 10.0);
    }
  }
}

TEST_P(ToolBoxQueryTest, CapsuleIntervalsCoverWhatLiesWithinTheRadius) {
  for (int i = 0; i < 30; ++i) {
    const CVector3d a(where(rng), where(rng), 0.0), b(where(rng), where(rng), 1.0);
    IntervalList list = MakeIntervalList();
    // The radius of 4 applies after heights are doubled, so the brute force doubles z on both
    // sides. Arcs take no part.
    CapsuleIntervalsOnToolBoxSet(&list, a, b, 4.0, set.get(), 2.0);
    for (int k = 0; k <= 1000; ++k) {
      const double t = k / 1000.0;
      const CVector3d q = a + (b - a) * t;
      double nearest = 1e300;
      for (const Element& e : elements)
        if (!e.arc)
          nearest = std::min(nearest, PointSegment3d({q.x, q.y, 2 * q.z}, {e.a.x, e.a.y, 2 * e.a.z}, {e.b.x, e.b.y, 2 * e.b.z}));
      if (std::fabs(nearest - 4.0) < 1e-6) continue;
      EXPECT_EQ(InIntervals(list, t), nearest < 4.0) << i << " at " << t;
    }
  }
}

TEST_P(ToolBoxQueryTest, AlongSegmentIntervalsAndHits) {
  for (int i = 0; i < 30; ++i) {
    const CVector2d a = RandomPoint(), b = RandomPoint();
    IntervalList list = MakeIntervalList();
    HitList hits = MakeHitList();
    // Unlike the capsule query, this one counts arcs, so Nearest2d is used with its defaults.
    QueryToolBoxSetAlongSegment(&list, &hits, a, b, 3.0, set.get(), nullptr);
    for (int k = 0; k <= 1000; ++k) {
      const double t = k / 1000.0, nearest = Nearest2d(a + (b - a) * t);
      if (std::fabs(nearest - 3.0) < 1e-6) continue;
      EXPECT_EQ(InIntervals(list, t), nearest < 3.0) << i << " at " << t;

    }
    // Every hit inside the segment lies on its element; every crossing of the segment is a hit.
    const CSegment2d line(a, b);
    int inside = 0;
    for (const CValueIndexPair& hit : hits) {
      // Values outside 0 to 1 lie on the line beyond the segment's ends, which the brute-force
      // count leaves out as well.
      if (hit.value < 0 || hit.value > 1) continue;
      ++inside;
      const auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.tag == hit.index; });
      ASSERT_NE(it, elements.end());
      EXPECT_LT(PointElement2d(line.PointAt(hit.value), *it), 1e-5);
    }
    int brute = 0;
    for (const Element& e : elements) {
      // True strictly to the left of the line from a to b. A point on the line counts as right, so
      // a path passing through the line exactly at a sample changes side once, not twice.
      auto side = [&](const CVector2d& p) { return (b - a).x * (p.y - a.y) - (b - a).y * (p.x - a.x) > 0; };
      CVector2d previous(e.a.x, e.a.y);
      const int samples = e.arc ? 4000 : 1;
      for (int k = 1; k <= samples; ++k) {
        const CVector2d p = e.arc ? ArcPoint(e, static_cast<double>(k) / samples) : CVector2d(e.b.x, e.b.y);
        if (side(p) != side(previous)) {
          // The crossing point, between the two samples.
          const CVector2d d = p - previous, ab = b - a;
          // Solves for the place where previous + d * w meets the line. The divisor cannot be
          // zero, because the two samples lie on different sides. With a (0, 0), b (10, 0),
          // previous (4, -1) and p (4, 3), w = 10 / 40 = 0.25, the crossing is (4, 0) and u is
          // 0.4.
          const double w = (ab.x * (a.y - previous.y) - ab.y * (a.x - previous.x)) / (ab.x * d.y - ab.y * d.x);
          const double u = line.ProjectParameter(previous + d * w);
          if (u >= 0 && u <= 1) ++brute;
        }
        previous = p;
      }
    }
    // Equal counts show that no crossing is missed or reported twice, which the loop over the hits
    // alone cannot tell.
    EXPECT_EQ(inside, brute) << i;
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end()));
  }
}

TEST_P(ToolBoxQueryTest, AlongMoveIntervals) {
  for (int i = 0; i < 20; ++i) {
    const CVector2d c = RandomPoint();
    // The sweep stays between 0.13 and 2.13 radians, less than a half turn, so each chord fraction
    // belongs to one point of the arc.
    const double r = 5 + where(rng) / 10, a0 = where(rng) / 10, a1 = a0 + 0.3 + where(rng) / 60;
    const CArc2d move(c + CVector2d(std::cos(a0), std::sin(a0)) * r, c, c + CVector2d(std::cos(a1), std::sin(a1)) * r,
                      false);
    IntervalList list = MakeIntervalList();
    HitList hits = MakeHitList();
    QueryToolBoxSetAlongMove(&list, &hits, move, 2.5, set.get());
    for (int k = 0; k <= 1000; ++k) {
      // The fraction runs along the chord, not along the arc, and the intervals and hits use the
      // same scale.
      const double f = k / 1000.0, nearest = Nearest2d(move.PointAtChordFraction(f));
      if (std::fabs(nearest - 2.5) < 1e-6) continue;
      EXPECT_EQ(InIntervals(list, f), nearest < 2.5) << i << " at " << f;

    }
    for (const CValueIndexPair& hit : hits) {
      if (hit.value < 0 || hit.value > 1) continue;
      const auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.tag == hit.index; });
      ASSERT_NE(it, elements.end());
      EXPECT_LT(PointElement2d(move.PointAtChordFraction(hit.value), *it), 1e-5);
    }
  }
}

TEST_P(ToolBoxQueryTest, ExcludingGroupAndFarthestDistance) {
  const int n = static_cast<int>(paths.polylines.size());
  for (int i = 0; i < 60; ++i) {
    const CVector2d p = RandomPoint();
    const int excluded = i % n;
    double brute = 1e300;
    for (const Element& e : elements)
      if (e.tag % n != excluded) brute = std::min(brute, PointElement2d(p, e));
    // The point is narrowed to float on the way in, hence a wider tolerance than in the other
    // distance tests.
    EXPECT_NEAR(DistanceToToolBoxSetExcludingGroup(ToVector2f(p), 10.0, set.get(), n, excluded),
                std::min(brute, 10.0), 1e-5);
  }
  for (int i = 0; i < 10; ++i) {
    const CVector2d p = RandomPoint();
    double farthest = 0;
    for (const Element& e : elements) {
      auto dist = [&](const CVector2d& q) { return std::hypot(q.x - p.x, q.y - p.y); };
      farthest = std::max({farthest, dist({e.a.x, e.a.y}), dist({e.b.x, e.b.y})});
      // The farthest point of a segment is one of its ends, but an arc can bulge beyond both, so
      // its interior is searched by minimising the negated distance.
      if (e.arc) farthest = std::max(farthest, -Minimise([&](double u) { return -dist(ArcPoint(e, u)); }, 2000));
    }
    EXPECT_NEAR(MaxDistanceToToolBoxSet(p, set.get()), farthest, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(FullAndGrid, ToolBoxQueryTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Grid" : "Full"; });

}  // namespace
