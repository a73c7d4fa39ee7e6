// Fitting horizontal lead arcs to the part: the arc is tested with the plan's cutter and, where it gouges and
// the fragment may be trimmed, the fragment end is shortened step by step and the lead circle found again.

#include <algorithm>
#include <cmath>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathFrag.h"

namespace {

constexpr double kHalfPi = 1.57079632679489661923;

bool SameXY(const CVector2d& a, const CVector2d& b) { return a.x == b.x && a.y == b.y; }
double CrossZ(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }
// The arc from `from` around C to `to` in the sense `clockwise` sweeps more than half a turn.
bool PassesHalfTurn(const CVector2d& from, const CVector2d& C, const CVector2d& to, bool clockwise) {
  const double z = CrossZ(to - C, from - C);
  return clockwise ? !(z > 0.0) : z > 0.0;
}

// Tests a lead at the fragment's end and, where it gouges, trims the fragment by one more step and finds the
// lead there again, until it clears or the trim has reached its limit. `clear` tests the lead where it stands;
// `relocate` finds it again after the trim grew (false: no lead circle there); `restore` puts back the lead the
// fit started from when it gives up on a lead that gouged before. The result says whether a lead was found.
template <class Clear, class Relocate, class Restore>
bool TrimUntilClear(double& trim, double step, double maxTrim, bool& gouge, Clear clear, Relocate relocate,
                    Restore restore) {
  bool foundBefore = true, gougeBefore = gouge;
  for (;;) {
    if (clear()) {
      gouge = false;
      return true;
    }
    const double grown = trim + step > maxTrim ? trim : trim + step;
    if (grown == trim) {
      gouge = gougeBefore;
      if (gouge) restore();
      return foundBefore;
    }
    trim = grown;
    if (!relocate()) {
      gouge = false;
      return false;
    }
    foundBefore = gougeBefore = true;
  }
}

}  // namespace

double LeadBuilder::HorizontalLeadTrimStep(const EvaToolpathFrag& frag) const {
  const LinkParameters& link = context_.Link();
  const bool allowed = link.linkTrimmingStyle == 1 || link.linkTrimmingStyle == 2;
  if (!allowed || frag.Frag().closed) return 0.0;
  return std::min(0.1 * link.linkMaxAllowedTrimming, 0.1);
}

bool LeadBuilder::FitHorizontalLeadArc(EvaToolpathFrag& frag, HorizontalLeadArcFit& fit) {
  CVector2d &P = fit.start, &C = fit.centre, &T = fit.tangent;
  double &z0 = fit.startZ, &target = fit.targetZ, &trim = fit.trim;
  bool& gouge = fit.gouge;
  const double slope = fit.slope, r = fit.radius;
  const bool exact = fit.exact, rising = fit.rising;
  const CVector2d D = fit.seenFrom;
  // Finding the circle again may flip the side for this fit only.
  bool side = fit.side;
  if (SameXY(P, T)) {
    gouge = false;
    return false;
  }
  const double maxTrim = std::min(context_.Link().linkMaxAllowedTrimming, frag.GetLength());
  const double h0 = std::min(z0, double(context_.ReferenceHeight()));
  if (!(r > 0.0) || exact) {
    gouge = false;
    T = P;
    return false;
  }
  const double step = HorizontalLeadTrimStep(frag);
  // Moves the lead start back from the fragment's end by the trim and finds the lead there again.
  const auto relocate = [&] {
    double d = -trim;
    const CToolpathFragEnd at = frag.OffsetPosition(frag.Frag().GetEndEnd(), &d);
    P = {at.point.x, at.point.y};
    if (rising) z0 = at.point.z;
    const bool found = FindHorizontalLeadArc(frag, at, r, C, side);
    T = CircleTangentPoint(D, P, C, r, side);
    target = z0 + (rising ? HorizontalLeadPathLength(slope, P, C, T, side) : 0.0);
    return found;
  };
  if (trim > 0.0) {
    const double grown = std::min(trim + step, context_.Link().linkMaxAllowedTrimming);
    if (grown != trim) {
      trim = grown;
      relocate();
    }
  }
  const CVector2d entryP = P, entryC = C;
  const double entryZ0 = z0, entryTarget = target, entryTrim = trim;
  const auto clear = [&] {
    auto first = context_.PlanCutterProbe(h0, context_.GetLinkToolBoxSet());
    auto second = context_.PlanCutterProbe(h0, context_.GetLinkToolBoxSet());
    bool gouges = first->HeightAt(T) > target;
    bool split = false;
    if (!gouges) {
      split = PassesHalfTurn(P, C, T, side) || SameXY(T, P);
      if (split) {
        const CVector2d opposite = C * 2.0 - P;
        if (first->HeightAt(opposite) > z0 || first->HeightAt(T) > z0) {
          gouges = true;
        } else {
          const double mid = z0 + (target - z0) * 0.5;
          first->BuildArc({P, z0}, {C, (z0 + mid) * 0.5}, {opposite, mid}, side);
          second->BuildArc({opposite, mid}, {C, (mid + target) * 0.5}, {T, target}, side);
          gouges = first->IsRaised() || second->IsRaised();
        }
      } else {
        first->BuildArc({P, z0}, {C, (z0 + target) * 0.5}, {T, target}, side);
        gouges = first->IsRaised();
      }
    }
    if (gouges) return false;
    first->Begin()->Position().z = z0;
    const CVector3d last = (split ? second : first)->Last()->Position();
    T = {last.x, last.y};
    return true;
  };
  const auto restore = [&] {
    P = entryP;
    z0 = entryZ0;
    C = entryC;
    target = entryTarget;
    trim = entryTrim;
    T = P;
  };
  return TrimUntilClear(trim, step, maxTrim, gouge, clear, relocate, restore);
}

bool LeadBuilder::FitHorizontalLeadLine(EvaToolpathFrag& frag, HorizontalLeadLineFit& fit) {
  CVector2d &W = fit.end, &C = fit.centre;
  double &M = fit.top, &z = fit.endZ, &trim = fit.trim;
  int& n = fit.turns;
  CVector3d& I = fit.start;
  bool& gouge = fit.gouge;
  const double L = fit.radius, slope = fit.slope;
  const bool rising = fit.rising;
  const CVector2d X = fit.seenFrom;
  // Finding the circle again may flip the side for this fit only.
  bool side = fit.side;
  if (SameXY({I.x, I.y}, W)) return true;
  const double maxTrim = std::min(context_.Link().linkMaxAllowedTrimming, frag.GetLength());
  const double h0 = std::min({double(context_.ReferenceHeight()), M, z});
  if (!(L > 0.0)) {
    gouge = false;
    I = {W, z};
    return false;
  }
  const double step = HorizontalLeadTrimStep(frag);
  const CVector2d entryW = W, entryC = C;
  const double entryM = M, entryZ = z;
  const auto clear = [&] {
    auto first = context_.PlanCutterProbe(h0, context_.GetLinkToolBoxSet());
    auto second = context_.PlanCutterProbe(h0, context_.GetLinkToolBoxSet());
    const CVector2d start(I.x, I.y);
    bool gouges = false;
    const bool lastTurnOnly = n > 0 || PassesHalfTurn(start, C, W, side) || SameXY(start, W);
    if (lastTurnOnly) {
      // The last turn in two halves, each losing half of a turn's drop.
      const double O = (M - z) / (n + 1);
      const CVector2d opposite = C * 2.0 - W;
      if (first->HeightAt(opposite) > z + 0.5 * O || first->HeightAt(W) > z + O) {
        gouges = true;
      } else {
        first->BuildArc({W, z + O}, {C, z + 0.75 * O}, {opposite, z + 0.5 * O}, side);
        second->BuildArc({opposite, z + 0.5 * O}, {C, z + 0.25 * O}, {W, z}, side);
        gouges = first->IsRaised() || second->IsRaised();
      }
    } else if (first->HeightAt(start) > M) {
      gouges = true;
    } else {
      first->BuildArc({start, M}, {C, (M + z) * 0.5}, {W, z}, side);
      gouges = first->IsRaised();
    }
    if (gouges) return false;
    // A tested last turn starts at W itself: the lead keeps its own start, where its turns begin.
    const CVector3d p = first->Begin()->Position();
    I = lastTurnOnly ? CVector3d(I.x, I.y, M) : CVector3d(p.x, p.y, M);
    return true;
  };
  const auto relocate = [&] {
    double d = trim;
    const CToolpathFragEnd at = frag.OffsetPosition(frag.Frag().GetStartEnd(), &d);
    W = {at.point.x, at.point.y};
    if (rising) z = at.point.z;
    if (!FindHorizontalLeadArc(frag, at, L, C, side)) return false;
    if (rising) M = z + slope * kHalfPi * L;
    if (slope > 0.0) {
      I = {HelixStartPoint(n, slope, M, C, W, z, L, side), M};
    } else {
      I = {CircleTangentPoint(X, W, C, L, side), M};
    }
    return true;
  };
  const auto restore = [&] {
    W = entryW;
    C = entryC;
    M = entryM;
    z = entryZ;
    I = {W, z};
    trim = 0.0;
  };
  return TrimUntilClear(trim, step, maxTrim, gouge, clear, relocate, restore);
}
