#include "Tessellation/Surfaces/tracktrace.h"

#include <algorithm>

#include "Evaluator/EvaSurface.h"
#include "Geometry/Curves/Segment.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Evaluators/CurveTessellation.h"

namespace {

constexpr int kGuard = 1000;
constexpr double kFirstFrontLo = 0.801599994301796;
constexpr double kFirstFrontHi = 0.19840000569820404;

// Tolerance record positions.
enum : int {
  kToleranceSq = 1,
  kMaxSegmentSq = 3,
  kLargeSegment = 4,
  kLargeSegmentSq = 5,
  kLargeToleranceSq = 7,
  kAngleCos = 11,
  kMaxTangentSegmentSq = 15,
  kTangentAngleCos = 17,
};

double Length2(const CVector3d& v) { return v.Dot(v); }

// Squared cosine between a and b; 1 when either is not longer than the tolerance.
double Cos2(const CVector3d& a, const CVector3d& b, double tol2) {
  const double aa = Length2(a), bb = Length2(b);
  if (!(aa > tol2 && bb > tol2)) return 1.0;
  const double ab = a.Dot(b);
  return ab * ab / (aa * bb);
}

class CIsoLineTracker {
public:
  CIsoLineTracker(EvaSurface& surface, const CTessTolerances& tol, const CIsoLineTrace& trace, double fixed)
      : surface_(surface), tol_(tol), trace_(trace), fixed_(fixed) {}

  void Start(double front) {
    SetAt(n_[0], trace_.interval.lo);
    SetAt(n_[1], front);
    for (int i = 2; i <= 6; ++i) n_[i] = n_[1];
  }

  // Searches this line's next step; its end parameter.
  double Propose(double front) {
    int halvings = 0;
    if (!CheckStep()) {
      for (;;) {
        if (T(n_[4]) - T(n_[0]) < trace_.minStep) break;
        HalveStep();
        if (++halvings > kGuard) ThrowAtSourceLocation("Tessellation\\tracktrace", 269, MessageId::GenericAlgorithmFailure);
        if (CheckStep()) break;
      }
    }
    if (halvings == 0) {
      int doublings = 0;
      while (T(n_[4]) < front && CheckDoubledStep()) {
        n_[1] = n_[2];
        n_[2] = n_[4];
        n_[3] = n_[5];
        n_[4] = n_[6];
        if (++doublings > kGuard) ThrowAtSourceLocation("Tessellation\\TessNet", 270, MessageId::GenericAlgorithmFailure);
      }
    }
    return T(n_[4]);
  }

  // Emits the point at the common front and seeds the next step.
  const CNetNode& Advance(double front) {
    MoveTo(n_[4], front);
    const double s = T(n_[4]) - T(n_[0]);
    MoveTo(n_[6], Candidate(T(n_[4]) + s, s));
    emitted_ = n_[4];
    n_[0] = n_[4];
    n_[2] = n_[5];
    n_[4] = n_[6];
    return emitted_;
  }

private:
  double T(const CNetNode& n) const { return trace_.direction == IsoLineDirection::AlongV ? n.v : n.u; }

  void SetAt(CNetNode& n, double t) {
    if (trace_.direction == IsoLineDirection::AlongV) n.Evaluate(surface_, fixed_, t);
    else n.Evaluate(surface_, t, fixed_);
  }
  void MoveTo(CNetNode& n, double t) {
    if (T(n) != t) SetAt(n, t);
  }

  // The next step end: hi itself when what would remain after it is shorter than a third of the step.
  double Candidate(double c, double step) const {
    const double m = std::max(step / 3, trace_.minStep);
    return c > trace_.interval.hi - m ? trace_.interval.hi : c;
  }

  double ChordTolerance2(double chord2) const {
    if (tol_[kLargeSegment] != -1.0 && chord2 > tol_[kLargeSegmentSq]) return tol_[kLargeToleranceSq];
    return tol_[kToleranceSq];
  }

  bool LimitsPass(double chord2) const {
    const double maxSegment2 = tol_[kMaxSegmentSq];
    if (maxSegment2 >= 0 && chord2 > maxSegment2) return false;
    return !(T(n_[4]) - T(n_[0]) > trace_.maxStep);
  }

  // The derivative across the trace first, then the one along it.
  bool TangentsPass(CNetNode& end, double chord2, double tol2) {
    const double limit2 = tol_[kMaxTangentSegmentSq];
    if (limit2 < 0 || !(chord2 > limit2)) return true;
    const double cos2 = tol_[kTangentAngleCos] * tol_[kTangentAngleCos];
    const bool alongV = trace_.direction == IsoLineDirection::AlongV;
    for (int pass = 0; pass < 2; ++pass) {
      const bool useU = (pass == 0) == alongV;
      const CVector3d a = useU ? n_[0].GetDerivativeU(surface_) : n_[0].GetDerivativeV(surface_);
      const CVector3d b = useU ? end.GetDerivativeU(surface_) : end.GetDerivativeV(surface_);
      if (Cos2(a, b, tol2) < cos2) return false;
    }
    return true;
  }

  bool InteriorPasses(const CNetNode& mid, const CNetNode& end, double tol2) const {
    if (SquaredDistancePointToSegment(mid.point, n_[0].point, end.point) > tol2) return false;
    const double c = tol_[kAngleCos];
    return !(Cos2(mid.point - n_[0].point, end.point - mid.point, tol2) < c * c);
  }

  bool CheckStep() {
    MoveTo(n_[2], (T(n_[0]) + T(n_[4])) / 2);
    const double chord2 = Length2(n_[0].point - n_[4].point);
    if (!LimitsPass(chord2)) return false;
    const double tol2 = ChordTolerance2(chord2);
    if (!TangentsPass(n_[4], chord2, tol2)) return false;
    if (!InteriorPasses(n_[2], n_[4], tol2)) return false;
    MoveTo(n_[1], (T(n_[0]) + T(n_[2])) / 2);
    if (!InteriorPasses(n_[1], n_[4], tol2)) return false;
    MoveTo(n_[3], (T(n_[2]) + T(n_[4])) / 2);
    return InteriorPasses(n_[3], n_[4], tol2);
  }

  bool CheckDoubledStep() {
    const double step = T(n_[4]) - T(n_[0]);
    MoveTo(n_[6], Candidate(T(n_[4]) + step, step));
    const double chord2 = Length2(n_[0].point - n_[6].point);
    if (!LimitsPass(chord2)) return false;
    const double tol2 = ChordTolerance2(chord2);
    if (!TangentsPass(n_[6], chord2, tol2)) return false;
    if (T(n_[6]) == trace_.interval.hi) MoveTo(n_[4], (T(n_[0]) + T(n_[6])) / 2);
    if (!InteriorPasses(n_[4], n_[6], tol2)) return false;
    MoveTo(n_[2], (T(n_[0]) + T(n_[4])) / 2);
    if (!InteriorPasses(n_[2], n_[6], tol2)) return false;
    MoveTo(n_[5], (T(n_[4]) + T(n_[6])) / 2);
    return InteriorPasses(n_[5], n_[6], tol2);
  }

  void HalveStep() {
    n_[6] = n_[4];
    n_[5] = n_[3];
    n_[4] = n_[2];
    n_[2] = n_[1];
  }

  EvaSurface& surface_;
  const CTessTolerances& tol_;
  const CIsoLineTrace& trace_;
  double fixed_;
  CNetNode n_[7];
  CNetNode emitted_;
};

}  // namespace

void CNetNode::Evaluate(EvaSurface& surface, double atU, double atV) {
  u = atU;
  v = atV;
  point = surface.PointAt(u, v);
  hasDerivativeU = hasDerivativeV = false;
}

const CVector3d& CNetNode::GetDerivativeU(EvaSurface& surface) {
  if (!hasDerivativeU) derivativeU = surface.ModelDerivativeU(u, v), hasDerivativeU = true;
  return derivativeU;
}

const CVector3d& CNetNode::GetDerivativeV(EvaSurface& surface) {
  if (!hasDerivativeV) derivativeV = surface.ModelDerivativeV(u, v), hasDerivativeV = true;
  return derivativeV;
}

int CNetPoints::Add(const CNetNode& node) {
  store.Append(ToVector3f(node.point));
  parameters.push_back({node.u, node.v});
  return static_cast<int>(parameters.size()) - 1;
}

bool TraceIsoLines(CNetPoints& points, std::vector<CBoxedVertexList>& lines, EvaSurface& surface,
                   const std::vector<double>& fixedValues, const CIsoLineTrace& trace,
                   const CTessTolerances& tolerances) {
  const double lo = trace.interval.lo, hi = trace.interval.hi;
  double front = lo != hi ? kFirstFrontLo * lo + kFirstFrontHi * hi : lo;
  std::vector<CIsoLineTracker> trackers;
  trackers.reserve(fixedValues.size());
  for (double f : fixedValues) {
    trackers.emplace_back(surface, tolerances, trace, f);
    trackers.back().Start(front);
  }
  int budget = trace.budget;
  for (;;) {
    front = hi;
    for (CIsoLineTracker& tracker : trackers) front = std::min(front, tracker.Propose(front));
    if (--budget == 0) front = hi;
    if (front == hi) return budget != 0;
    for (std::size_t i = 0; i < trackers.size(); ++i)
      lines[i].words.push_back(static_cast<CGridVal>(points.Add(trackers[i].Advance(front))));
  }
}
