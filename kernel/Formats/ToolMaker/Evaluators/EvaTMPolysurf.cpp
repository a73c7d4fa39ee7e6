/*
 * Evaluates grids of bicubic Hermite patches, and the revolved and ruled surfaces built on them.
 * The constructor checks the grid and precomputes unit tangents and tangent magnitudes, which
 * later calls only read. PointAndDerivatives picks the patch, border curve or corner for (u, v)
 * and returns untransformed results. The revolved surface rotates what it gets for v = 0, and the
 * ruled one interpolates between whole node rows. The transformation is applied last, in the
 * public evaluation methods.
 */
#include "Formats/ToolMaker/Evaluators/EvaTMPolysurf.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Exceptions.h"
#include "Formats/ToolMaker/Entities/TMPolysurf.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"
#include "Formats/ToolMaker/Evaluators/Hermite.h"

namespace {

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }
// A zero vector is returned unchanged, which avoids dividing by zero and keeps a vanished tangent
// at zero.
CVector3d Unit(const CVector3d& v) {
  const double length = Length(v);
  return length == 0.0 ? v : v / length;
}

// The tangent part of a derivative, or the short fallback along the blended directions when both of its
// terms are too small to carry one.
CVector3d TangentPart(double m0, double d2, const CVector3d& dir0, double m1, double d3, const CVector3d& dir1,
                      double x) {
  // Both terms must be small; one sufficient term keeps the true sum. At x = 0, where d2 = 1 and
  // d3 = 0, a magnitude m0 of 0.001 falls under 0.002, so the result is dir0 times 0.02.
  if (std::fabs(m0 * d2) < kTMTangentThreshold && std::fabs(m1 * d3) < kTMTangentThreshold)
    return (dir0 * (1.0 - x) + dir1 * x) * kTMTangentFallback;
  return dir0 * (d2 * m0) + dir1 * (d3 * m1);
}

CInterval RangeOf(const TMRange& range) { return {range.min, range.max}; }

}  // namespace

EvaTMPolysurf::EvaTMPolysurf(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      grid_(dynamic_cast<const TMPolysurf*>(Entity())) {
  constexpr const char* kSource = "toolmaker\\EvaTMPolysurf";
  if (!grid_) ThrowAtSourceLocation(kSource, 23, MessageId::EntityWrongTypeInEvaluator);
  if (grid_->uRange.min == grid_->uRange.max || grid_->vRange.min == grid_->vRange.max)
    ThrowAtSourceLocation(kSource, 28, MessageId::BadInputData);
  // The sizes count spans, not nodes, so zero is allowed and means a single line of nodes. Sizes 2
  // and 3 mean 3 by 4 nodes.
  if (grid_->nu < 0 || grid_->nv < 0) ThrowAtSourceLocation(kSource, 32, MessageId::BadInputData);
  // An archive whose arrays do not match the grid's size.
  if (!grid_->IsComplete()) ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
  // Precompute and Index read these sizes, so they are set before either is used, and only after
  // the arrays are known to match them.
  nu_ = grid_->nu;
  nv_ = grid_->nv;
  Precompute();
  SetParameterRanges(RangeOf(grid_->uRange), RangeOf(grid_->vRange));
}

// Splits each tangent into a unit direction per node and a magnitude per patch corner. The
// magnitudes cannot be kept per node, because they depend on the chord of the span they serve.
// They are stored at the index of the patch's low corner.
void EvaTMPolysurf::Precompute() {
  const TMPolysurf& g = *grid_;
  const std::size_t n = g.points.size();
  uh_.resize(n);
  vh_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    uh_[i] = Unit(g.tangentsU[i]);
    vh_[i] = Unit(g.tangentsV[i]);
  }
  for (auto* list : {&ua_, &ub_, &uc_, &ud_, &va_, &vb_, &vc_, &vd_}) list->assign(n, 0.0);
  // Chords run from a node to its successor, so the index in the chord's own direction must stay
  // below the number of spans.
  const auto chordU = [&](int a, int b) { return Length(g.points[Index(a + 1, b)] - g.points[Index(a, b)]); };
  const auto chordV = [&](int a, int b) { return Length(g.points[Index(a, b + 1)] - g.points[Index(a, b)]); };
  const auto lengthU = [&](int a, int b) { return Length(g.tangentsU[Index(a, b)]); };
  const auto lengthV = [&](int a, int b) { return Length(g.tangentsV[Index(a, b)]); };
  for (int i = 0; i < nu_; ++i)
    for (int k = 0; k < nv_; ++k) {
      const std::size_t at = Index(i, k);
      // The suffixes name the patch corners: a is (i, k), b is (i + 1, k), c is (i, k + 1) and d
      // is (i + 1, k + 1). A corner where the span starts uses its out factor, and one where it
      // ends uses its in factor. Length 2, factor 0.5 and chord 10 give magnitude 10.
      ua_[at] = lengthU(i, k) * g.outFactorU[Index(i, k)] * chordU(i, k);
      ub_[at] = lengthU(i + 1, k) * g.inFactorU[Index(i + 1, k)] * chordU(i, k);
      uc_[at] = lengthU(i, k + 1) * g.outFactorU[Index(i, k + 1)] * chordU(i, k + 1);
      ud_[at] = lengthU(i + 1, k + 1) * g.inFactorU[Index(i + 1, k + 1)] * chordU(i, k + 1);
      va_[at] = lengthV(i, k) * g.outFactorV[Index(i, k)] * chordV(i, k);
      vb_[at] = lengthV(i + 1, k) * g.outFactorV[Index(i + 1, k)] * chordV(i + 1, k);
      vc_[at] = lengthV(i, k + 1) * g.inFactorV[Index(i, k + 1)] * chordV(i, k);
      vd_[at] = lengthV(i + 1, k + 1) * g.inFactorV[Index(i + 1, k + 1)] * chordV(i + 1, k);
    }
  // No patch starts on the last row, but LastRow needs the v magnitudes along it. Without this
  // loop it would read the zeros assigned above.
  for (int b = 0; b < nv_; ++b) {
    const std::size_t at = Index(nu_, b);
    va_[at] = lengthV(nu_, b) * g.outFactorV[Index(nu_, b)] * chordV(nu_, b);
    vc_[at] = lengthV(nu_, b + 1) * g.inFactorV[Index(nu_, b + 1)] * chordV(nu_, b);
  }
  // Likewise, LastColumn reads the u magnitudes along the last column.
  for (int a = 0; a < nu_; ++a) {
    const std::size_t at = Index(a, nv_);
    ua_[at] = chordU(a, nv_) * lengthU(a, nv_) * g.outFactorU[Index(a, nv_)];
    ub_[at] = chordU(a, nv_) * lengthU(a + 1, nv_) * g.inFactorU[Index(a + 1, nv_)];
  }
}

int EvaTMPolysurf::GetUBreakPoints(std::vector<double>& breaks) { return TMIntegerBreaks(breaks, uRange_); }
int EvaTMPolysurf::GetVBreakPoints(std::vector<double>& breaks) { return TMIntegerBreaks(breaks, vRange_); }

// Splits each parameter into a span and a local part: u = 1.25 gives i = 1 and s = 0.25. An index
// equal to the span count means the border, where no patch starts, so a curve or the corner node
// is evaluated instead.
TMSurfacePoint EvaTMPolysurf::PointAndDerivatives(double u, double v) const {
  const int i = TMSpanIndex(u, nu_), k = TMSpanIndex(v, nv_);
  // Parameters below the first node are outside the grid and evaluate on it.
  const double s = u > 0.0 ? u - i : 0.0, t = v > 0.0 ? v - k : 0.0;
  if (i < nu_ && k < nv_) return Interior(i, k, s, t);
  if (i < nu_) return LastColumn(i, s);
  if (k < nv_) return LastRow(k, t);
  // At the far corner both derivatives are unit directions, without a magnitude.
  const std::size_t at = Index(nu_, nv_);
  return {grid_->points[at], uh_[at], vh_[at]};
}

// Adds the four corner points, weighted by products of the two bases, to the tangent terms of the
// two edge pairs. At s = t = 0 only the weight of P[n00] is 1 and the others vanish, so the
// surface passes through its nodes.
TMSurfacePoint EvaTMPolysurf::Interior(int i, int k, double s, double t) const {
  const auto& P = grid_->points;
  const std::size_t n00 = Index(i, k), n01 = Index(i, k + 1), n10 = Index(i + 1, k), n11 = Index(i + 1, k + 1);
  const HermiteBasis hs(s), ht(t);
  const double Ua = ua_[n00], Ub = ub_[n00], Uc = uc_[n00], Ud = ud_[n00];
  const double Va = va_[n00], Vb = vb_[n00], Vc = vc_[n00], Vd = vd_[n00];

  // Directions and magnitudes are blended separately across the patch and multiplied afterwards.
  // Suffix 0 belongs to the edge s = 0 and suffix 1 to s = 1.
  const CVector3d DU0 = uh_[n00] * ht.h0 + uh_[n01] * ht.h1, DU1 = uh_[n10] * ht.h0 + uh_[n11] * ht.h1;
  // Both blends vary with t, so their t derivatives are needed for the product rule in dv.
  const CVector3d dDU0 = uh_[n00] * ht.d0 + uh_[n01] * ht.d1, dDU1 = uh_[n10] * ht.d0 + uh_[n11] * ht.d1;
  const double MU0 = ht.h0 * Ua + ht.h1 * Uc, MU1 = ht.h0 * Ub + ht.h1 * Ud;
  const double dMU0 = ht.d0 * Ua + ht.d1 * Uc, dMU1 = ht.d0 * Ub + ht.d1 * Ud;
  // The v tangents mirror this: suffix 0 is the edge t = 0, and the blends vary with s.
  const CVector3d DV0 = vh_[n00] * hs.h0 + vh_[n10] * hs.h1, DV1 = vh_[n01] * hs.h0 + vh_[n11] * hs.h1;
  const CVector3d dDV0 = vh_[n00] * hs.d0 + vh_[n10] * hs.d1, dDV1 = vh_[n01] * hs.d0 + vh_[n11] * hs.d1;
  const double MV0 = hs.h0 * Va + hs.h1 * Vb, MV1 = hs.h0 * Vc + hs.h1 * Vd;
  const double dMV0 = hs.d0 * Va + hs.d1 * Vb, dMV1 = hs.d0 * Vc + hs.d1 * Vd;

  TMSurfacePoint result;
  result.point = P[n00] * (hs.h0 * ht.h0) + P[n01] * (hs.h0 * ht.h1) + P[n10] * (hs.h1 * ht.h0) +
                 P[n11] * (hs.h1 * ht.h1) + DU0 * (hs.h2 * MU0) + DU1 * (hs.h3 * MU1) + DV0 * (ht.h2 * MV0) +
                 DV1 * (ht.h3 * MV1);
  // Only the u tangents have their basis differentiated here, so only they go through TangentPart.
  // The v tangents contribute by the product rule.
  result.du = P[n00] * (hs.d0 * ht.h0) + P[n01] * (hs.d0 * ht.h1) + P[n10] * (hs.d1 * ht.h0) +
              P[n11] * (hs.d1 * ht.h1) + TangentPart(MU0, hs.d2, DU0, MU1, hs.d3, DU1, s) +
              (DV0 * dMV0 + dDV0 * MV0) * ht.h2 + (DV1 * dMV1 + dDV1 * MV1) * ht.h3;
  result.dv = P[n00] * (hs.h0 * ht.d0) + P[n01] * (hs.h0 * ht.d1) + P[n10] * (hs.h1 * ht.d0) +
              P[n11] * (hs.h1 * ht.d1) + TangentPart(MV0, ht.d2, DV0, MV1, ht.d3, DV1, t) +
              (DU0 * dMU0 + dDU0 * MU0) * hs.h2 + (DU1 * dMU1 + dDU1 * MU1) * hs.h3;
  return result;
}

// Evaluates the border v = nv as one Hermite curve in u. With no patch beyond it, dv is the blend
// of the end nodes' unit v directions and carries no magnitude.
TMSurfacePoint EvaTMPolysurf::LastColumn(int i, double s) const {
  const std::size_t a = Index(i, nv_), b = Index(i + 1, nv_);
  const HermiteBasis h(s);
  const auto& P = grid_->points;
  TMSurfacePoint result;
  result.point = P[a] * h.h0 + P[b] * h.h1 + uh_[a] * (h.h2 * ua_[a]) + uh_[b] * (h.h3 * ub_[a]);
  result.du = P[a] * h.d0 + P[b] * h.d1 + TangentPart(ua_[a], h.d2, uh_[a], ub_[a], h.d3, uh_[b], s);
  result.dv = vh_[a] * h.h0 + vh_[b] * h.h1;
  return result;
}

// The same for the border u = nu, with the roles exchanged: dv comes from the Hermite curve and du
// from the blended unit directions.
TMSurfacePoint EvaTMPolysurf::LastRow(int k, double t) const {
  const std::size_t a = Index(nu_, k), b = Index(nu_, k + 1);
  const HermiteBasis h(t);
  const auto& P = grid_->points;
  TMSurfacePoint result;
  result.point = P[a] * h.h0 + P[b] * h.h1 + vh_[a] * (h.h2 * va_[a]) + vh_[b] * (h.h3 * vc_[a]);
  result.dv = P[a] * h.d0 + P[b] * h.d1 + TangentPart(va_[a], h.d2, vh_[a], vc_[a], h.d3, vh_[b], t);
  result.du = uh_[a] * h.h0 + uh_[b] * h.h1;
  return result;
}

EvaTMRevsurf::EvaTMRevsurf(const CGeometryEvaluatorArgs& args) : EvaTMPolysurf(args) {
  constexpr const char* kSource = "toolmaker\\EvaTMRevsurf";
  const auto* surface = dynamic_cast<const TMRevsurf*>(Entity());
  if (!surface) ThrowAtSourceLocation(kSource, 22, MessageId::EntityWrongTypeInEvaluator);
  if (surface->uRange.min == surface->uRange.max || surface->vRange.min == surface->vRange.max)
    ThrowAtSourceLocation(kSource, 27, MessageId::BadInputData);
  // The axis is in the grid's own coordinates, so turning must happen before the transformation.
  rotation_.Set(surface->axisPoint, surface->axisDirection);
}

// Takes the profile from the grid at v = 0 and turns it by v. On entry to the rotation, du holds
// the profile's tangent; DerivativeU then uses the value it holds afterwards. The flag marks a u
// close to the profile's end.
AxisPoint EvaTMRevsurf::Turned(double u, double v, CVector3d& du) {
  const TMSurfacePoint profile = PointAndDerivatives(u, 0.0);
  du = profile.du;
  return rotation_.EvaluateFromPoint(v, profile.point, u >= NU() - kTMNearStep, du);
}

CVector3d EvaTMRevsurf::Evaluate(double u, double v) {
  return ApplyTransformToPoint(rotation_.RotatePoint(v, PointAtUV(u, 0.0)));
}

CVector3d EvaTMRevsurf::DerivativeU(double u, double v) {
  CVector3d du;
  Turned(u, v, du);
  return ApplyTransformToVector(du);
}

CVector3d EvaTMRevsurf::DerivativeV(double u, double v) {
  CVector3d du;
  return ApplyTransformToVector(Turned(u, v, du).dt);
}

EvaTMRulsurf::EvaTMRulsurf(const CGeometryEvaluatorArgs& args) : EvaTMPolysurf(args) {
  // Rulings join node rows: a single row has none, and bracketing would reach row -1.
  if (NV() < 1) ThrowAtSourceLocation("toolmaker\\EvaTMRulsurf", __LINE__, MessageId::BadInputData);
}

TMSurfacePoint EvaTMRulsurf::Ruled(double u, double v) const {
  // Negative values and NaN both become the first row.
  if (!(v > 0.0)) v = 0.0;
  const double r = std::floor(v + 0.5);
  const double nodeTolerance = static_cast<double>(2e-6f) * 10.0;
  // Near an inner row two rulings meet, so dv is averaged there. With NV = 4, v = 2.00001 lies
  // within 0.00002 of row 2 and counts as on it. The outer rows are excluded because they have a
  // neighbour on one side only.
  if (std::fabs(r - v) < nodeTolerance && r > 0.0 && r < NV()) {
    TMSurfacePoint result = PointAndDerivatives(u, v);
    const CVector3d previous = PointAtUV(u, r - 1.0), next = PointAtUV(u, r + 1.0);
    const CVector3d ahead = next - result.point, behind = result.point - previous;
    const double mean = (Length(ahead) + Length(behind)) / 2.0;
    // The direction bisects the two rulings and the length is their mean: lengths 2 and 4 give 3.
    // Exactly opposed rulings cancel to a zero vector.
    result.dv = Unit(Unit(behind) / 2.0 + Unit(ahead) / 2.0) * mean;
    return result;
  }
  // The lower row stops at NV - 1 so that there is a row above it. With NV = 3, v = 3 gives rows 2
  // and 3 and h = 1, which is the last row.
  const double below = std::min(std::floor(v), static_cast<double>(NV() - 1));
  const double lo = std::max(below, 0.0);
  const double hi = std::min(std::max(std::floor(v) + 1.0, 1.0), static_cast<double>(NV()));
  const TMSurfacePoint first = PointAndDerivatives(u, lo), second = PointAndDerivatives(u, hi);
  const double h = v - lo;
  TMSurfacePoint result;
  result.point = first.point * (1.0 - h) + second.point * h;
  result.du = first.du * (1.0 - h) + second.du * h;
  // Neighbouring rows are one unit of v apart, so the difference of the points is the derivative.
  result.dv = second.point - first.point;
  return result;
}
