// Ramp entries into closed frags: a helix beside the profile's start where it fits, otherwise a ramp along the
// profile (or along a larger neighbour of a small profile), and the link from the previous frag to the ramp's top.

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <cmath>

#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

CVector2d Plan(const CVector3d& p) { return {p.x, p.y}; }

CVector2d UnitXY(const CVector3d& d) {
  // A direction with no XY part gives the zero vector instead of a division by zero.
  double l = std::sqrt(d.x * d.x + d.y * d.y);
  if (l == 0.0) l = 1.0;
  return {d.x / l, d.y / l};
}

// w turned a quarter in the sense of motion (clockwise when s).
CVector2d QuarterOn(const CVector2d& w, bool s) { return s ? CVector2d(w.y, -w.x) : CVector2d(-w.y, w.x); }

}  // namespace

// Leads down onto the helix circle at Q by a vertical quarter circle of radius L wrapped around
// the circle of radius r. The quarter circle covers a horizontal run of L, which is an angle of L
// / r: with L 20 and r 3 that is 6.67 radians, one full turn and about 0.38 more. Returns the top
// point, where the link must arrive. r must not be zero.
CVector3d AddApproachHelix(ToolpathBuilder& builder, const CVector3d& Q, const CVector2d& C, double r, bool s, double L) {
  const CVector2d v = Plan(Q) - C;
  const double a = L / r;
  const int n = static_cast<int>(a / kTwoPi);
  const double g = a - kTwoPi * n;
  // h points against the motion, so w is v turned back by the part turn g, and the arcs from W run
  // forward to Q.
  const CVector2d h = s ? CVector2d(-v.y, v.x) : CVector2d(v.y, -v.x);
  const CVector2d w = v * std::cos(g) + h * std::sin(g);
  const CVector3d W = MakeVector3d(C + w, Q.z);
  const CVector3d E(W.x, W.y, Q.z + L);
  builder.AddPoint(E, true, 25, true);
  const CVector3d centre = MakeVector3d(C, Q.z);
  // All arcs share this one state and change it as they go, so they must be added in travel order.
  RollingArcState roll{.reference = E, .last = E, .circleCentre = E, .horizontalOffset = 0.0, .angle = kHalfPi};
  auto arc = [&](const CVector3d& from, const CVector3d& to) {
    builder.AddRollingArc({.start = from,
                           .end = to,
                           .centre = centre,
                           .radius = r,
                           .clockwise = s,
                           .circleRadius = L,
                           .verticalDirection = 0,
                           .descending = true},
                          roll);
  };
  for (int turn = 0; turn < n; ++turn) {
    CVector2d q = w;
    CVector3d from = W;
    for (int k = 0; k < 4; ++k) {
      q = QuarterOn(q, s);
      // The fourth quarter ends on W itself and not on the turned vector, so rounding can't leave
      // a gap between turns.
      const CVector3d to = k == 3 ? W : MakeVector3d(C + q, Q.z);
      arc(from, to);
      from = to;
    }
  }
  // With a whole number of turns W falls on Q and no part turn is left to add.
  if (!(Plan(W) == Plan(Q))) arc(W, Q);
  builder.EndProfile();
  return E;
}

// Puts the circle through the frag's start, first on the side that suits the turning sense, then
// on the other, and accepts a side with enough room around the centre. The outputs are written
// even when the result is false, so callers must test the result before using them.
bool FragLinker::PlaceHelix(EvaTessToolpathAreaClear* area, CEntityKey fragKey, CVector2d& centre, double& radius,
                            bool& sense) {
  const LinkParameters& link = host_->link;
  radius = double(link.helixDiameter) * 0.5;
  sense = link.linkReverseDirection;
  // A helix of no width or no drop per turn would be a plunge or never come down: the profile ramp is used.
  if (!(radius > 0.0) || !(link.dropPerHelixRevolution > 0.0f)) return false;
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, fragKey);
  const CVector2d S = Plan(frag->Frag().GetStartPoint());
  const CVector2d T = UnitXY(frag->GetStartDirection());
  // For a clockwise helix the centre lies to the right of the start direction, so that the circle
  // runs along the profile where they touch.
  const CVector2d N = sense ? CVector2d(T.y, -T.x) : CVector2d(-T.y, T.x);
  centre = S + N * radius;
  if (host_->passesAxiallyOffset && host_->passKind == LinkPassKind::HorizontalArea) {
    // Offset flats lie inside the profiles of their source toolpath: the helix must stay inside them.
    const CTypedDtbObjectPtrR<CTessToolpath> source(database_, frag->Frag().GetSourceKeyRef(), true);
    if (SignedDistanceToToolpath(ToVector2f(centre), *source.get()) >= radius) return true;
    centre = S - N * radius;
    return SignedDistanceToToolpath(ToVector2f(centre), *source.get()) >= radius;
  }
  // Without an area there is nothing to measure room against, so the caller turns to the profile
  // ramp.
  if (!area) return false;
  // The room may fall short by this small tolerance: a radius of 5 is accepted from about 4.9988.
  const double accept = radius - double(0.0012f);
  if (SignedDistanceToToolBoxSet(centre, radius + 1.0, area) >= accept) return true;
  centre = S - N * radius;
  return SignedDistanceToToolBoxSet(centre, radius + 1.0, area) >= accept;
}

// A null key means that no ramp was stored; callers test for it before spooling.
CEntityKey FragLinker::WriteHelixRamp(const CHelixRamp& helix, double drop) {
  if (!(drop > 0.0)) return CEntityKey();
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  builder.AddHelix(helix.start, helix.startZ, helix.end, helix.endZ, helix.centre, helix.radius, helix.sense, drop,
                   false);
  return output_.StoreBuilder(builder, ToolpathType::RampDown);
}

CEntityKey FragLinker::WriteProfileRamp(const EvaToolpathFrag& frag, const CProfileRamp& ramp) {
  if (ramp.steps.empty()) return CEntityKey();
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  AddRampDownMoves(builder, frag, ramp.steps, ramp.top, ramp.reversed);
  return output_.StoreBuilder(builder, ToolpathType::RampDown);
}

// The link to the top is spooled at once, while the helix is only stored and handed back in
// rampKey, to be spooled after it. The start, end and heights are all set here, so what the caller
// had put in them doesn't matter.
void FragLinker::LinkToHelixRamp(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record, CHelixRamp& helix,
                                 CEntityKey& rampKey, bool includeFrom, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, toKey);
  const CVector2d S = Plan(to->Frag().GetStartPoint());
  LinkToRampTop(fromKey, MakeVector3d(S, record.Height), helix.centre, helix.radius, helix.sense, record, includeFrom,
                progress);
  helix.start = helix.end = S;
  helix.startZ = record.Height;
  helix.endZ = LinkContext::FragLevelZ(*to);
  rampKey = WriteHelixRamp(helix, double(host_->link.dropPerHelixRevolution));
}

// Spools nothing: the link's keys are gathered in result and the ramp is returned in rampKey,
// which lets LinkToRampStart still discard them if a later link fails.
void FragLinker::LinkToProfileRamp(EntityList& result, CEntityKey fromKey, CEntityKey toKey, bool reverse,
                                   const LinkRecord& record, CEntityKey& rampKey, bool includeFrom,
                                   CProgressScope& progress) {
  const LinkParameters& link = host_->link;
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, fromKey);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, toKey);
  CProfileRamp ramp;
  ramp.top = record.Height;
  const double level = LinkContext::FragLevelZ(*to);
  // The link ends this far above the first step's position. With a record height of 12 and a level
  // of 4, h is 8, and a position at level 4 is reached at 12.
  const double h = ramp.top - level;
  const int n = ::RampStepCount(ramp.top, level, link.profileRampDropPerStep);
  ramp.reversed = BuildRampSteps(*to, n, link.profileRampScanForward, ramp.steps, reverse);
  const CToolpathFragEnd R0 = ramp.steps.empty() ? to->Frag().GetStartEnd() : ramp.steps.front().position;
  if (to->Frag().closed) {
    BuildLeadOutLinkLeadIn(result, fromKey, from->Frag().GetEndEnd(), toKey, R0, h, record, includeFrom, progress);
  } else {
    BuildLeadOutAndLinkToPoint(result, fromKey, CVector3d(R0.point.x, R0.point.y, R0.point.z + h), record, includeFrom,
                               progress);
  }
  rampKey = WriteProfileRamp(*to, ramp);
}

// Brings the tool to Q, the top of the helix. With a lead-in radius the link ends at the top of an
// approach helix instead; with a radius of zero it goes straight to Q.
void FragLinker::LinkToRampTop(CEntityKey fromKey, const CVector3d& Q, const CVector2d& C, double r, bool s,
                               const LinkRecord& record, bool includeFrom, CProgressScope& progress) {
  const double L = host_->link.linkVerticalLeadInRadius;
  EntityList keys(false);
  if (L != 0.0) {
    ToolpathBuilder builder;
    SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
    const CVector3d E = AddApproachHelix(builder, Q, C, r, s, L);
    // The approach has to be built before the link, because the link needs its top point or its
    // key, but it is spooled after the link.
    const CEntityKey A = output_.StoreBuilder(builder, ToolpathType::RampDown);
    if (host_->link.retractStyleNonZero) {
      // The kind is changed on a copy, as the caller still uses its own record.
      LinkRecord pair = record;
      pair.Kind = 2;
      output_.SpoolFrag(LinkFragPair(fromKey, A, pair, includeFrom, progress), progress);
      return;
    }
    BuildLeadOutAndLinkToPoint(keys, fromKey, E, record, includeFrom, progress);
    for (const CEntityKey k : keys) output_.SpoolFrag(k, progress);
    output_.SpoolFrag(A, progress);
    return;
  }
  BuildLeadOutAndLinkToPoint(keys, fromKey, Q, record, includeFrom, progress);
  for (const CEntityKey k : keys) output_.SpoolFrag(k, progress);
}
