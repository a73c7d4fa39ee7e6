// The frag evaluator against dense sampling of the frag's moves: lengths, positions at a distance, nearest
// points; and its caches, directions and geometry output.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// A polyline of lines and quarter arcs (some rising) from a fixed seed, as vertices and as dense samples.
struct SampledPath {
  std::vector<Vertex> vertices;
  std::vector<CVector3d> samples;  // in order, about 2000 per unit of sweep or length
};

// Starts at the origin heading along +x. Lines follow the heading and arcs leave along it, so the
// path has no corners in plan. The vertices go into a stored toolpath, while the samples serve as
// an independent reference for the evaluator.
SampledPath RandomPath(std::mt19937& random, int moves) {
  std::uniform_real_distribution<double> step(0.5, 3.0), radius(0.5, 2.0), rise(-0.5, 0.5);
  SampledPath path;
  CVector3d p{0, 0, 0};
  double heading = 0.0;
  path.vertices.push_back({p, 0, 0});
  path.samples.push_back(p);
  for (int i = 0; i < moves; ++i) {
    if (random() % 2 == 0) {
      const double l = step(random), dz = rise(random);
      const CVector3d q = p + CVector3d{l * std::cos(heading), l * std::sin(heading), dz};
      // k starts at 1 because the point the move starts from is already the last sample; a
      // repeated one would add nothing but a zero-length step.
      for (int k = 1; k <= 2000; ++k) path.samples.push_back(p + (q - p) * (k / 2000.0));
      path.vertices.push_back({q, 0, 0});
      p = q;
    } else {
      const bool clockwise = random() % 2 == 0;
      const double r = radius(random), dz = rise(random);
      const double side = clockwise ? -1.0 : 1.0;
      // The centre lies square to the heading, on the left for side 1 and on the right for side
      // -1. With heading 0, radius 1 and a counter-clockwise arc it is p + (0, 1), so the arc
      // leaves p along the heading.
      const CVector3d centre = p + CVector3d{-std::sin(heading) * r * side, std::cos(heading) * r * side, 0.0};
      const double a0 = std::atan2(p.y - centre.y, p.x - centre.x);
      const double sweep = kPi / 2.0 * side;
      for (int k = 1; k <= 2000; ++k) {
        const double t = k / 2000.0, a = a0 + sweep * t;
        // Height grows in proportion to the angle swept, so a rising arc is sampled as a helix.
        path.samples.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a), p.z + dz * t});
      }
      // The end vertex is taken from the last sample, so vertices and samples meet in the same
      // point and the next move starts without a gap.
      const CVector3d q = path.samples.back();
      // An arc is stored as a centre vertex between its two end vertices, with 4 for clockwise and
      // 5 for counter-clockwise. The centre carries the height of the arc's start, not of its end.
      path.vertices.push_back({{centre.x, centre.y, p.z}, clockwise ? 4 : 5, 0});
      path.vertices.push_back({q, 0, 0});
      heading += sweep;
      p = q;
    }
  }
  return path;
}

double SampledLength(const std::vector<CVector3d>& s) {
  double length = 0.0;
  for (std::size_t i = 1; i < s.size(); ++i) length += Distance(s[i - 1], s[i]);
  return length;
}

class EvaFrag : public ToolpathTest {};

}  // namespace

TEST_F(EvaFrag, LengthsPositionsAndNearestPointsMatchDenseSampling) {
  std::mt19937 random(4711);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const SampledPath path = RandomPath(random, 6);
    // The random path has no break moves, so the cut gives one frag that covers all of it.
    const CEntityKey frag = CutIntoFrags(MakeToolpath({{path.vertices}}))[0];
    EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
    // Store points are floats: allow for their rounding.
    const double length = SampledLength(path.samples);
    EXPECT_NEAR(eva->GetLength(), length, 1e-3 * length);

    std::uniform_real_distribution<double> fraction(0.05, 0.95);
    for (int k = 0; k < 5; ++k) {
      const double wanted = fraction(random) * length;
      // Goes in as the distance to travel and comes back as the part that could not be travelled.
      // The fraction stays within 0.05 to 0.95, so the end is never reached and exactly zero must
      // remain.
      double left = wanted;
      const CToolpathFragEnd at = eva->OffsetPosition(eva->Frag().GetStartEnd(), &left);
      EXPECT_EQ(left, 0.0);
      // The sample at that distance along the dense path.
      double walked = 0.0;
      // Walks the samples until the next step would reach the wanted length, leaving i at the
      // sample just past it. Steps are below 0.002 long, so the 0.02 allowed below mainly covers
      // the differences between stored and sampled lengths.
      std::size_t i = 1;
      while (i < path.samples.size() && walked + Distance(path.samples[i - 1], path.samples[i]) < wanted)
        walked += Distance(path.samples[i - 1], path.samples[i]), ++i;
      EXPECT_LT(Distance(at.point, path.samples[i]), 0.02) << wanted;
      EXPECT_NEAR(eva->LengthBetween(eva->Frag().GetStartEnd(), at), wanted, 2e-3 * length);
    }

    std::uniform_real_distribution<double> coordinate(-6.0, 6.0);
    for (int k = 0; k < 5; ++k) {
      const CVector3d p{coordinate(random), coordinate(random), coordinate(random)};
      double best = 1e300;
      for (const CVector3d& s : path.samples) best = std::min(best, Distance(s, p));
      const CToolpathFragEnd nearest = eva->FindNearestPosition(p, false);
      // The arcs' interior candidate keeps the centre's height: within the rise of one arc of the samples.
      EXPECT_LT(Distance(nearest.point, p), best + 0.6);
      // With the height ignored, the centre's height no longer matters for arcs, so the distance
      // must agree from both sides and within a much tighter tolerance than in space.
      double bestXY = 1e300;
      for (const CVector3d& s : path.samples) bestXY = std::min(bestXY, std::hypot(s.x - p.x, s.y - p.y));
      const CToolpathFragEnd nearestXY = eva->FindNearestPosition(p, true);
      EXPECT_NEAR(std::hypot(nearestXY.point.x - p.x, nearestXY.point.y - p.y), bestXY, 2e-3);
    }
  }
}

TEST_F(EvaFrag, OffsetBeyondTheEndStopsThereAndKeepsTheExcess) {
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{{V(0, 0), V(3, 0), V(3, 4)}}}))[0];
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  // The path is 3 + 4 = 7 long, so of 10 forward 3 remain, and of 9 backward from the end 2
  // remain, still with the minus sign.
  double forward = 10.0;
  EXPECT_TRUE(eva->OffsetPosition(eva->Frag().GetStartEnd(), &forward).Equals(eva->Frag().GetEndEnd()));
  EXPECT_DOUBLE_EQ(forward, 3.0);
  double backward = -9.0;
  const CToolpathFragEnd back = eva->OffsetPosition(eva->Frag().GetEndEnd(), &backward);
  EXPECT_EQ(back.point, CVector3d(0, 0, 0));
  EXPECT_DOUBLE_EQ(backward, -2.0);
  double none = 0.0;
  const CToolpathFragEnd same = eva->OffsetPosition(eva->Frag().GetEndEnd(), &none);
  EXPECT_TRUE(same.Equals(eva->Frag().GetEndEnd()));
  EXPECT_EQ(eva->PositionAtFraction(0.0).kind, FragEndKind::Opens);
  EXPECT_EQ(eva->PositionAtFraction(1.0).kind, FragEndKind::Closes);
  // Half of the length 7 is 3.5: the first move uses up 3, and the other 0.5 goes up the second
  // move.
  EXPECT_EQ(eva->PositionAtFraction(0.5).point, CVector3d(3, 0.5, 0));
}

TEST_F(EvaFrag, DirectionsSkipZeroLengthMovesAndFollowTravelAtTheEnd) {
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{{V(0, 0), V(0, 0), V(3, 0), V(3, 4)}}}))[0];
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  // The directions are the whole move vectors, not unit vectors: the first move has no length, so
  // the start direction comes from (0, 0) to (3, 0).
  EXPECT_EQ(eva->GetStartDirection(), CVector3d(3, 0, 0));
  EXPECT_EQ(eva->GetEndDirection(), CVector3d(0, 4, 0));
}

TEST_F(EvaFrag, ProfileDiameterHasOneCachePerProfileSet) {
  // The toolpath's own loop is 2 across, its region outline 10.
  MsArray store;
  for (const CVector3f p : {CVector3f{0, 0, 0}, CVector3f{2, 0, 0}, CVector3f{0, 0, 0}, CVector3f{10, 0, 0}})
    store.Append(p);
  GridC own(30), region(31);
  // Both outlines are index lists into the one store and return to their first point: 0, 1, 0
  // spans x from 0 to 2, and 2, 3, 2 spans x from 0 to 10.
  for (int i : {0, 1, 0}) own.Append(GridVal::Make(i));
  for (int i : {2, 3, 2}) region.Append(GridVal::Make(i));
  own.closed = region.closed = true;
  const CGridCView ownView = own.View(), regionView = region.View();
  CEntityKey key;
  {
    CEntityHolderW<CTessToolpathHorizontalArea> area(Db(), key, ToolpathType::HorizontalArea);
    area->SetRegionGeometry(store.View(), &ownView, 1, &regionView, 1, CEntityKey());
    EXPECT_DOUBLE_EQ(area->profileDiameter, 10.0);
  }
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(CutIntoFrags(key)[0]);
  // The order of the three calls matters: asking for true again after false shows that the 2
  // computed in between did not overwrite the 10.
  EXPECT_DOUBLE_EQ(eva->GetProfileDiameter(true), 10.0);
  EXPECT_DOUBLE_EQ(eva->GetProfileDiameter(false), 2.0);
  EXPECT_DOUBLE_EQ(eva->GetProfileDiameter(true), 10.0);
  EXPECT_TRUE(eva->IsFlatKind());
  EvaluatorHolder<EvaToolpathFrag> mill = Evaluator(CutIntoFrags(MakeToolpath({{{V(0, 0), V(3, 0)}}}))[0]);
  // A mill toolpath has no profile to measure, and -1 is the answer for that.
  EXPECT_EQ(mill->GetProfileDiameter(false), -1.0);
}

TEST_F(EvaFrag, ClosedFragAppendsItsGeometryWithoutTheRepeatedPoint) {
  // A line, a half turn counter-clockwise about (4, 2) from (4, 0) to (4, 4), and a line back to
  // the start. The last vertex repeats the first, so four points are appended but five polyline
  // entries, the centre counting as one of each.
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{{V(0, 0), V(4, 0), Centre(4, 2, 0, 5), V(4, 4), V(0, 0)}, true}}))[0];
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  ASSERT_TRUE(eva->Frag().closed);
  WorkMsArray points;
  WorkGridC polyline;
  eva->AppendToGeometry(points, polyline);
  EXPECT_EQ(points.Count(), 4);
  EXPECT_EQ(polyline.count, 5);
  EXPECT_TRUE(polyline.closed);
  CGridCCursor cursor(polyline.View());
  EXPECT_EQ(GridVal::Kind(cursor.GetVertex(2)), GridVal::kCounterClockwiseCentre);
  // Measured to the nearest place on the loop, here (2, 0) on the first line. The distance to the
  // loop's first vertex would be about 2.24.
  EXPECT_DOUBLE_EQ(eva->DistanceToEntry({2, -1, 0}), 1.0);
}
