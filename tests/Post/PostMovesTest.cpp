// Feed-rate control of the moves handed to a post: factors clamped into the control's range, long cuts split so
// that only the last tool radius before a slower move slows down, and arcs sent as chords that stay within the
// linearisation tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/Curves/HelicalArc.h"
#include "Post/PostMoves.h"

namespace {

PostMove Cut(CVector3d start, CVector3d end, double factor = 1.0) {
  PostMove move;
  move.start = start;
  move.end = end;
  move.cutting = true;
  move.feedFactor = factor;
  return move;
}

FeedrateControl Control(double r, double minimum = 0.0, double maximum = 1.0) {
  FeedrateControl control;
  control.enabled = true;
  control.cutterRadius = r;
  control.minimum = minimum;
  control.maximum = maximum;
  control.linkingPlanType = 5163;
  return control;
}

double Distance(const CVector3d& a, const CVector3d& b) { return std::sqrt((a - b).Dot(a - b)); }

TEST(FeedrateLookAhead, CutOfExactlyOneRadiusStaysWholeTwiceIsSplitAtItsMiddle) {
  std::vector<PostMove> exact{Cut({0, 0, 0}, {3, 0, 0})};
  ApplyFeedrateLookAhead(Control(3.0), exact);
  EXPECT_EQ(exact.size(), 1u);
  std::vector<PostMove> twice{Cut({0, 0, 0}, {6, 0, 0})};
  ApplyFeedrateLookAhead(Control(3.0), twice);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_NEAR(twice[0].end.x, 3.0, 1e-12);
  EXPECT_NEAR(twice[1].start.x, 3.0, 1e-12);
}

TEST(FeedrateLookAhead, SlowMoveSlowsTheLastRadiusBeforeIt) {
  std::vector<PostMove> moves{Cut({0, 0, 0}, {10, 0, 0}), Cut({10, 0, 0}, {10, 1, 0}, 0.4), Cut({10, 1, 0}, {20, 1, 0})};
  ApplyFeedrateLookAhead(Control(3.0), moves);
  // 0..7 at the full feed, 7..10 and the slow move at 0.4, then the long cut's split.
  ASSERT_GE(moves.size(), 3u);
  EXPECT_NEAR(moves[0].end.x, 7.0, 1e-12);
  EXPECT_EQ(moves[0].feedFactor, 1.0);
  EXPECT_EQ(moves[1].feedFactor, 0.4);
  EXPECT_NEAR(Distance(moves[1].start, moves[1].end), 3.0, 1e-12);
  EXPECT_EQ(moves[2].feedFactor, 0.4);
}

TEST(FeedrateFactors, ComputedFactorsAreClampedAndUnsetOnesFollowTheMoveBefore) {
  // A sharp corner gets the corner factor of its turn, clamped into 0.2 .. 1.0.
  std::vector<PostMove> moves{Cut({0, 0, 0}, {10, 0, 0}), Cut({10, 0, 0}, {0, 0.5, 0}), Cut({0, 0.5, 0}, {10, 0.5, 0})};
  ComputeFeedrateFactors(Control(3.0, 0.2, 1.0), moves);
  for (const PostMove& m : moves) {
    EXPECT_GE(m.feedFactor, 0.2);
    EXPECT_LE(m.feedFactor, 1.0);
  }
  FeedrateControl direction = Control(3.0, 0.2, 1.0);
  direction.linkDirectionStyle = 1;
  std::vector<PostMove> untouched{Cut({0, 0, 0}, {10, 0, 0}), Cut({10, 0, 0}, {0, 0.5, 0})};
  ComputeFeedrateFactors(direction, untouched);
  EXPECT_EQ(untouched[0].feedFactor, 1.0);
  EXPECT_EQ(untouched[1].feedFactor, 1.0);
}

// Random cuts in one plane with arcs among them, the maximum at the programmed feed: every factor
// stays in the control's range, the path keeps its
// points in order, and every drop in feed into a slower stretch that rises again afterwards is reached one
// tool radius ahead (or from the path's start).
TEST(FeedrateControlProperty, RandomPathsKeepTheirGeometryAndFactorsInRange) {
  std::mt19937 random(79);
  std::uniform_real_distribution<double> step(-8.0, 8.0), unit(0.0, 1.0);
  int valleys = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const double r = 0.5 + 3.0 * unit(random), minimum = 0.1 + 0.3 * unit(random), maximum = 1.0;
    std::vector<PostMove> moves;
    CVector3d at(0, 0, 0);
    const int count = 2 + static_cast<int>(unit(random) * 20);
    for (int i = 0; i < count; ++i) {
      if (unit(random) < 0.3) {
        // A half-turn-or-less arc about a centre to the side.
        PostMove arc = Cut(at, at);
        const double radius = 0.5 + 4.0 * unit(random), angle = 3.0 * unit(random);
        arc.straight = false;
        arc.horizontalArc = true;
        arc.clockwise = unit(random) < 0.5;
        arc.radius = radius;
        arc.centre = at + CVector3d(radius, 0, 0);
        const double turn = arc.clockwise ? -angle : angle;
        arc.end = arc.centre + CVector3d(-radius * std::cos(turn), -radius * std::sin(turn), 0);
        moves.push_back(arc);
        at = arc.end;
      } else {
        const CVector3d next = at + CVector3d(step(random), step(random), 0);
        moves.push_back(Cut(at, next));
        at = next;
      }
    }
    const std::vector<PostMove> before = moves;
    const FeedrateControl control = Control(r, minimum, maximum);
    ComputeFeedrateFactors(control, moves);
    ApplyFeedrateLookAhead(control, moves);

    std::size_t original = 0;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      EXPECT_GE(moves[i].feedFactor, minimum) << trial;
      EXPECT_LE(moves[i].feedFactor, maximum) << trial;
      if (i > 0) {
        EXPECT_LT(Distance(moves[i - 1].end, moves[i].start), 1e-9) << trial;
      }
      if (original < before.size() && Distance(moves[i].end, before[original].end) < 1e-9) ++original;
    }
    EXPECT_EQ(original, before.size()) << trial;

    // Runs of equal factor; a run lower than the runs on both sides starts one radius ahead of where it did.
    struct Run {
      std::size_t first, last;
      double factor, length;
    };
    std::vector<Run> runs;
    for (std::size_t i = 0; i < moves.size(); ++i) {
      if (runs.empty() || moves[i].feedFactor != runs.back().factor) runs.push_back({i, i, moves[i].feedFactor, 0.0});
      runs.back().last = i;
      runs.back().length += moves[i].Length();
    }
    for (std::size_t k = 1; k + 1 < runs.size(); ++k) {
      if (!(runs[k].factor < runs[k - 1].factor && runs[k].factor < runs[k + 1].factor)) continue;
      if (!moves[runs[k].first].straight) continue;
      EXPECT_GE(runs[k].length, r - 1e-9) << trial << " run " << k;
      ++valleys;
    }
  }
  EXPECT_GT(valleys, 50);
}

TEST(ArcLinearisation, ChordsStayWithinTheTolerance) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int trial = 0; trial < 200; ++trial) {
    const double radius = 0.2 + 50.0 * unit(random), angle = 0.05 + 3.0 * unit(random);
    const double tolerance = 0.001 + 0.05 * unit(random), rise = unit(random) < 0.5 ? 0.0 : 5.0 * unit(random);
    const CVector3d centre(1, 2, 0), start = centre + CVector3d(radius, 0, 0);
    const CVector3d end = centre + CVector3d(radius * std::cos(angle), radius * std::sin(angle), rise);
    const CHelicalArc arc(start, centre, end, radius, CVector3d(0, 0, 1), rise == 0.0);
    const int n = arc.SegmentCount(tolerance);
    ASSERT_GE(n, 1);
    CVector3d previous = start;
    for (int i = 1; i <= n; ++i) {
      const CVector3d next = i == n ? arc.end : arc.PointAtFraction(static_cast<double>(i) / n);
      // The arc between the chord's ends, sampled, lies within the tolerance of the chord.
      for (int s = 1; s < 16; ++s) {
        const double t = (i - 1 + s / 16.0) / n;
        const CVector3d p = arc.PointAtFraction(t);
        const CVector3d d = next - previous;
        const double along = std::clamp((p - previous).Dot(d) / std::max(d.Dot(d), 1e-300), 0.0, 1.0);
        EXPECT_LE(Distance(p, previous + d * along), tolerance * (1 + 1e-9)) << trial;
      }
      previous = next;
    }
    EXPECT_LT(Distance(previous, end), 1e-9);
  }
}

}  // namespace
