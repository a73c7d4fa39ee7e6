#include "Tessellation/Entities/TessToleranceCheck.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Evaluator/EvaSurface.h"
#include "Runtime/NumericHelpers.h"

namespace {

constexpr double kRefinementVisitLimit = 1000000000.0;

std::int32_t CellOf(double c) {
  if (!(c == c)) return INT_MIN;
  const double f = std::floor(c);
  if (f <= static_cast<double>(INT_MIN) + 4) return INT_MIN + 4;
  if (f >= static_cast<double>(INT_MAX) - 4) return INT_MAX - 4;
  return static_cast<std::int32_t>(f);
}

CVector3d RoundedToFloats(const CVector3d& p) { return ToVector3d(ToVector3f(p)); }

double Length2(const CVector3d& v) { return v.Dot(v); }

struct SegmentClosest {
  double t = 0.5;
  double d = 0.0;
};

SegmentClosest ClosestOnSegment(const CVector3d& a, const CVector3d& b, const CVector3d& p) {
  const CVector3d e = b - a;
  const double ee = Length2(e);
  SegmentClosest r;
  if (ee == 0.0) {
    r.d = Length2(p - a);
    return r;
  }
  r.t = std::clamp((p - a).Dot(e) / ee, 0.0, 1.0);
  r.d = Length2(p - (a + e * r.t));
  return r;
}

SegmentClosest ClosestOnSegment2d(const CVector2d& a, const CVector2d& b, const CVector2d& p) {
  const CVector2d e = b - a;
  const double ee = e.x * e.x + e.y * e.y;
  SegmentClosest r;
  if (ee == 0.0) {
    const CVector2d q = p - a;
    r.d = q.x * q.x + q.y * q.y;
    return r;
  }
  const CVector2d q = p - a;
  r.t = std::clamp((q.x * e.x + q.y * e.y) / ee, 0.0, 1.0);
  const CVector2d f = p - (a + e * r.t);
  r.d = f.x * f.x + f.y * f.y;
  return r;
}

// Weights of b and c for the parameter point p; d is the squared residue of its reconstruction, -1 for a
// degenerate triangle.
CTriangleFoot ProjectOnTriangle2d(const CVector2d& a, const CVector2d& b, const CVector2d& c, const CVector2d& p) {
  CTriangleFoot foot;
  const CVector2d e1 = b - a, e2 = c - a, q = p - a;
  const double det = e1.x * e2.y - e1.y * e2.x;
  if (det == 0.0) return foot;
  foot.w1 = (q.x * e2.y - q.y * e2.x) / det;
  foot.w2 = (e1.x * q.y - e1.y * q.x) / det;
  const CVector2d r = q - (e1 * foot.w1 + e2 * foot.w2);
  foot.d = r.x * r.x + r.y * r.y;
  foot.inside = foot.w1 >= 0 && foot.w1 <= 1 && foot.w2 >= 0 && foot.w2 <= 1 && foot.w1 + foot.w2 >= 0 &&
                foot.w1 + foot.w2 <= 1;
  return foot;
}

double SegmentDistance2(const CVector3d& a, const CVector3d& b, const CVector3d& p) {
  return ClosestOnSegment(a, b, p).d;
}

CVector2d Lerp2(const CVector2d& a, const CVector2d& b, double t) { return a == b ? a : a * (1 - t) + b * t; }
CVector3d Lerp3(const CVector3d& a, const CVector3d& b, double t) { return a == b ? a : a * (1 - t) + b * t; }

CVector3f FootPointF(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, double w1, double w2) {
  return p0 + (p1 - p0) * w1 + (p2 - p0) * w2;
}

}  // namespace

CTriangleFoot ProjectOnTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c, const CVector3d& p) {
  CTriangleFoot foot;
  const CVector3d e1 = b - a, e2 = c - a, q = p - a;
  const CVector3d n = CrossProduct(e1, e2);
  const double nn = Length2(n);
  if (nn == 0.0) return foot;
  foot.w1 = CrossProduct(q, e2).Dot(n) / nn;
  foot.w2 = CrossProduct(e1, q).Dot(n) / nn;
  foot.d = Length2(p - (a + e1 * foot.w1 + e2 * foot.w2));
  foot.inside = foot.w1 >= 0 && foot.w2 >= 0 && foot.w1 + foot.w2 <= 1;
  return foot;
}

double PointTriangleDistance2(const CVector3f& a, const CVector3f& b, const CVector3f& c, const CVector3d& point) {
  const CVector3d p = RoundedToFloats(point);
  const CVector3d A = ToVector3d(a), B = ToVector3d(b), C = ToVector3d(c);
  const CTriangleFoot foot = ProjectOnTriangle(A, B, C, p);
  if (foot.inside) return foot.d;
  double d = SegmentDistance2(A, B, p);
  const double d2 = SegmentDistance2(B, C, p);
  if (d2 < d) d = d2;
  const double d3 = SegmentDistance2(C, A, p);
  if (d3 < d) d = d3;
  return d;
}

double SignedParameterArea(const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
}

double TriangleMinAltitude(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  const double la = std::sqrt(Length2(b - a)), lb = std::sqrt(Length2(c - b)), lc = std::sqrt(Length2(a - c));
  const double s = (la + lb + lc) * 0.5;
  const double area = SafeSqrt(s * (s - la) * (s - lb) * (s - lc));
  if (area == 0.0) return 0.0;
  return 2.0 * area / std::max({la, lb, lc});
}

CTessToleranceCheck::CTessToleranceCheck()
    : points_(ThreadHeapAllocator<CVector3f>()),
      parameters_(ThreadHeapAllocator<CVector2d>()),
      triangles_(ThreadHeapAllocator<CCheckTriangle>()) {}

CTessToleranceCheck::CTessToleranceCheck(int mode) : CTessToleranceCheck() {
  recordTriangles_ = mode == 1;
  angleStatistics_ = mode == 2;
}

CTessToleranceCheck::CTessToleranceCheck(int collectSwitch, double tolerance) : CTessToleranceCheck() {
  if (collectSwitch == 1) {
    recordTriangles_ = true;
    collect_ = true;
    collectThreshold_ = tolerance * tolerance;
  }
}

CTessToleranceCheck::CTessToleranceCheck(const CVector2d& extents) : CTessToleranceCheck() {
  recordTriangles_ = true;
  if (extents.x < 1) uTolerance_ = 0.45 * extents.x;
  if (extents.y < 1) vTolerance_ = 0.45 * extents.y;
}

void CTessToleranceCheck::RecordTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2) {
  points_.push_back(p0);
  points_.push_back(p1);
  points_.push_back(p2);
  const auto n = static_cast<std::int32_t>(points_.size());
  auto range = [](float a, float b, float c, std::int32_t& lo, std::int32_t& hi) {
    lo = CellOf(std::min({a, b, c})) - 1;
    hi = CellOf(std::max({a, b, c})) + 2;
  };
  CCheckTriangle t{n - 3, n - 2, n - 1, 0, 0, 0, 0, 0, 0};
  range(p0.x, p1.x, p2.x, t.lowX, t.highX);
  range(p0.y, p1.y, p2.y, t.lowY, t.highY);
  range(p0.z, p1.z, p2.z, t.lowZ, t.highZ);
  triangles_.push_back(t);
}

void CTessToleranceCheck::AccumulateAngles(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2) {
  auto unit = [](const CVector3f& v) {
    const double l = std::sqrt(v.Dot(v));
    return v / (l == 0.0 ? 1.0 : l);
  };
  auto angle = [&](const CVector3f& at, const CVector3f& a, const CVector3f& b) {
    const double c = std::clamp(unit(a - at).Dot(unit(b - at)), -1.0, 1.0);
    return RadiansToDegrees(std::acos(c));
  };
  minAngle_ = std::min({minAngle_, angle(p0, p1, p2), angle(p1, p2, p0), angle(p2, p0, p1)});
}

void CTessToleranceCheck::AddTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2) {
  if (recordTriangles_) RecordTriangle(p0, p1, p2);
  if (angleStatistics_) AccumulateAngles(p0, p1, p2);
}

void CTessToleranceCheck::AddTriangleWithParameters(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                                                    const CVector2d& uv0, const CVector2d& uv1,
                                                    const CVector2d& uv2) {
  if (recordTriangles_) {
    parameters_.push_back(uv0);
    parameters_.push_back(uv1);
    parameters_.push_back(uv2);
    RecordTriangle(p0, p1, p2);
  }
  if (angleStatistics_) AccumulateAngles(p0, p1, p2);
}

void CTessToleranceCheck::AddSample(double d, const CVector3d& point) {
  if (!std::isfinite(d) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
    nonFinite_ = true;
    return;
  }
  if (!(d > keptMaximum_)) return;
  if (collect_ && d > collectThreshold_) samples_.emplace(d, point);
  else keptMaximum_ = d;
}

void CTessToleranceCheck::MeasureEdgeMidpoint(EvaSurface& surface, const CVector2d& uvA, const CVector2d& uvB,
                                              const CVector3f& pA, const CVector3f& pB, const CVector3f& pOwn,
                                              const CVector3f* pNeighbour) {
  const CVector2d mid = surface.MidParameter(uvA, uvB);
  const CVector3d sample = surface.PointAt(mid.x, mid.y);
  double d = PointTriangleDistance2(pOwn, pA, pB, sample);
  if (pNeighbour) {
    const double n = PointTriangleDistance2(*pNeighbour, pA, pB, sample);
    if (n < d) d = n;
  }
  AddSample(d, sample);
}

void CTessToleranceCheck::MeasureCentroid(EvaSurface& surface, const CVector2d& uv0, const CVector2d& uv1,
                                          const CVector2d& uv2, const CVector3f& p0, const CVector3f& p1,
                                          const CVector3f& p2) {
  const CVector2d centre = surface.CentroidParameter(uv0, uv1, uv2);
  const CVector3d sample = surface.PointAt(centre.x, centre.y);
  AddSample(PointTriangleDistance2(p0, p1, p2, sample), sample);
  parameterArea_ += SignedParameterArea(uv0, uv1, uv2);
}

void CTessToleranceCheck::MeasureTriangle(const CVector2d& uv0, const CVector2d& uv1, const CVector2d& uv2,
                                          const CVector3f& p0, const CVector3f& p1, const CVector3f& p2,
                                          EvaSurface& surface, const CVector3f* opposite12,
                                          const CVector3f* opposite20, const CVector3f* opposite01) {
  if (recordTriangles_) RecordTriangle(p0, p1, p2);
  if (angleStatistics_) AccumulateAngles(p0, p1, p2);
  MeasureEdgeMidpoint(surface, uv1, uv2, p1, p2, p0, opposite12);
  MeasureEdgeMidpoint(surface, uv2, uv0, p2, p0, p1, opposite20);
  MeasureEdgeMidpoint(surface, uv0, uv1, p0, p1, p2, opposite01);
  MeasureCentroid(surface, uv0, uv1, uv2, p0, p1, p2);
}

void CTessToleranceCheck::MeasureQuad(const CVector2d& uv1, const CVector2d& uv2, const CVector2d& uv3,
                                      const CVector2d& uv4, const CVector3f& p1, const CVector3f& p2,
                                      const CVector3f& p3, const CVector3f& p4, EvaSurface& surface) {
  const CVector2d mid = surface.MidParameter(uv4, uv1);
  const CVector3d sample = surface.PointAt(mid.x, mid.y);
  double d = PointTriangleDistance2(p3, p4, p1, sample);
  const double other = PointTriangleDistance2(p2, p4, p1, sample);
  if (other < d) d = other;
  AddSample(d, sample);
  MeasureCentroid(surface, uv3, uv4, uv1, p3, p4, p1);
  MeasureCentroid(surface, uv2, uv1, uv4, p2, p4, p1);
}

double CTessToleranceCheck::DistanceToTriangles(const CVector3d& point, double bound) const {
  const double limit = std::max(collectThreshold_, bound);
  const std::int32_t x = CellOf(point.x), y = CellOf(point.y), z = CellOf(point.z);
  double result = -1.0;
  for (const CCheckTriangle& t : triangles_) {
    if (result != -1.0 && result <= limit) break;
    if (!t.Holds(x, y, z)) continue;
    const double w = PointTriangleDistance2(points_[t.v0], points_[t.v1], points_[t.v2], point);
    if (result == -1.0 || w < result) result = w;
  }
  return result;
}

double CTessToleranceCheck::RefineCollected(int& count) const {
  count = 0;
  const std::size_t n = triangles_.size();
  std::size_t limit = samples_.size() + 1;
  if (static_cast<double>(n) * static_cast<double>(limit) > kRefinementVisitLimit)
    limit = static_cast<std::size_t>(kRefinementVisitLimit) / n;
  double result = -1.0;
  std::size_t i = 0;
  for (auto it = samples_.begin(); it != samples_.end(); ++it, ++i) {
    if (result > it->first || i > limit) break;
    const double d = DistanceToTriangles(it->second, result);
    if (d > result) result = d;
    if (d > collectThreshold_) ++count;
  }
  return result;
}

double CTessToleranceCheck::MaxDeviation(int* count) const {
  int refinedCount = 0;
  const double refined = RefineCollected(refinedCount);
  if (count) *count = refinedCount;
  if (nonFinite_) return std::nan("");
  return SafeSqrt(std::max(refined, keptMaximum_));
}

// The best candidate of one location query.
struct CTessToleranceCheck::Best {
  bool found = false;
  double d = -1.0;
  CVector3d point;
  CVector2d uv;
};

template <class Visit>
void CTessToleranceCheck::VisitTriangles3d(const CVector3d& query, Visit&& visit, const Best& best) const {
  const std::int32_t x = CellOf(query.x), y = CellOf(query.y), z = CellOf(query.z);
  for (std::size_t i = 0; i < triangles_.size(); ++i)
    if (triangles_[i].Holds(x, y, z)) visit(i);
  if (!best.found)
    for (std::size_t i = 0; i < triangles_.size(); ++i) visit(i);
}

namespace {

struct LocationOutputs {
  std::int32_t* triangle;
  double* w1;
  double* w2;
  bool* onEdge;
  void Write(std::size_t t, double a, double b, bool edge) const {
    if (triangle) *triangle = static_cast<std::int32_t>(t);
    if (w1) *w1 = a;
    if (w2) *w2 = b;
    if (onEdge) *onEdge = edge;
  }
};

// Edge candidates' weights from the edge parameter, edges 0-1, 1-2, 2-0.
void EdgeWeights(int edge, double t, double& w1, double& w2) {
  switch (edge) {
    case 0: w1 = t, w2 = 0; break;
    case 1: w1 = 1 - t, w2 = t; break;
    default: w1 = 0, w2 = 1 - t; break;
  }
}

double Distance2(const CVector2d& a, const CVector2d& b) {
  const CVector2d d = a - b;
  return d.x * d.x + d.y * d.y;
}

}  // namespace

CVector3d CTessToleranceCheck::ClosestPointWithParameters(const CVector3d& query, const CVector2d& hint,
                                                          std::int32_t* triangle, double* w1, double* w2,
                                                          bool* onEdge) const {
  const LocationOutputs out{triangle, w1, w2, onEdge};
  Best best;
  auto near = [&](const CVector2d& uv) {
    return std::abs(uv.x - hint.x) < uTolerance_ && std::abs(uv.y - hint.y) < vTolerance_;
  };
  auto replaces = [&](double d, const CVector2d& uv, bool tieBreak) {
    if (!best.found) return true;
    const bool nearNew = near(uv), nearBest = near(best.uv);
    if (nearNew && !nearBest) return true;
    if (d < best.d && !(nearBest && !nearNew)) return true;
    return tieBreak && d == best.d && Distance2(uv, hint) < Distance2(best.uv, hint);
  };
  const CVector3d queryF = RoundedToFloats(query);
  VisitTriangles3d(query, [&](std::size_t i) {
    const CCheckTriangle& t = triangles_[i];
    const std::int32_t v[3] = {t.v0, t.v1, t.v2};
    for (int e = 0; e < 3; ++e) {
      const std::int32_t a = v[e], b = v[(e + 1) % 3];
      const CVector3d A = ToVector3d(points_[a]), B = ToVector3d(points_[b]);
      const SegmentClosest c = ClosestOnSegment(A, B, query);
      const CVector2d uv = Lerp2(parameters_[a], parameters_[b], c.t);
      if (!replaces(c.d, uv, true)) continue;
      best = {true, c.d, Lerp3(A, B, c.t), uv};
      double a1, a2;
      EdgeWeights(e, c.t, a1, a2);
      out.Write(i, a1, a2, true);
    }
    const CVector3f &p0 = points_[t.v0], &p1 = points_[t.v1], &p2 = points_[t.v2];
    const CTriangleFoot foot = ProjectOnTriangle(ToVector3d(p0), ToVector3d(p1), ToVector3d(p2), queryF);
    if (!foot.inside) return;
    const CVector2d &u0 = parameters_[t.v0], &u1 = parameters_[t.v1], &u2 = parameters_[t.v2];
    const CVector2d uv = u0 + (u1 - u0) * foot.w1 + (u2 - u0) * foot.w2;
    if (!replaces(foot.d, uv, false)) return;
    best = {true, foot.d, ToVector3d(FootPointF(p0, p1, p2, foot.w1, foot.w2)), uv};
    out.Write(i, foot.w1, foot.w2, false);
  }, best);
  return best.found ? best.point : query;
}

CVector3d CTessToleranceCheck::ClosestPoint(const CVector3d& query, std::int32_t* triangle, double* w1, double* w2,
                                            bool* onEdge) const {
  const LocationOutputs out{triangle, w1, w2, onEdge};
  Best best;
  const CVector3d queryF = RoundedToFloats(query);
  VisitTriangles3d(query, [&](std::size_t i) {
    const CCheckTriangle& t = triangles_[i];
    const std::int32_t v[3] = {t.v0, t.v1, t.v2};
    for (int e = 0; e < 3; ++e) {
      const CVector3d A = ToVector3d(points_[v[e]]), B = ToVector3d(points_[v[(e + 1) % 3]]);
      const SegmentClosest c = ClosestOnSegment(A, B, query);
      if (best.found && !(c.d < best.d)) continue;
      best.found = true;
      best.d = c.d;
      best.point = A == B ? A : A * (1 - c.t) + B * c.t;
      double a1, a2;
      EdgeWeights(e, c.t, a1, a2);
      out.Write(i, a1, a2, true);
    }
    const CVector3f &p0 = points_[t.v0], &p1 = points_[t.v1], &p2 = points_[t.v2];
    const CTriangleFoot foot = ProjectOnTriangle(ToVector3d(p0), ToVector3d(p1), ToVector3d(p2), queryF);
    if (!foot.inside || (best.found && !(foot.d < best.d))) return;
    best.found = true;
    best.d = foot.d;
    best.point = ToVector3d(FootPointF(p0, p1, p2, foot.w1, foot.w2));
    out.Write(i, foot.w1, foot.w2, false);
  }, best);
  return best.found ? best.point : query;
}

void CTessToleranceCheck::LocateParameter(const CVector2d& query, std::int32_t* triangle, double* w1, double* w2,
                                          bool* onEdge) const {
  const LocationOutputs out{triangle, w1, w2, onEdge};
  Best best;
  auto near = [&](const CVector2d& uv) {
    return std::abs(uv.x - query.x) < uTolerance_ && std::abs(uv.y - query.y) < vTolerance_;
  };
  for (std::size_t i = 0; i < triangles_.size(); ++i) {
    const CCheckTriangle& t = triangles_[i];
    const std::int32_t v[3] = {t.v0, t.v1, t.v2};
    for (int e = 0; e < 3; ++e) {
      const CVector2d &A = parameters_[v[e]], &B = parameters_[v[(e + 1) % 3]];
      const SegmentClosest c = ClosestOnSegment2d(A, B, query);
      if (best.found && !(c.d < best.d)) continue;
      best.found = true;
      best.d = c.d;
      best.uv = Lerp2(A, B, c.t);
      double a1, a2;
      EdgeWeights(e, c.t, a1, a2);
      out.Write(i, a1, a2, true);
    }
    const CVector2d &u0 = parameters_[t.v0], &u1 = parameters_[t.v1], &u2 = parameters_[t.v2];
    const CTriangleFoot foot = ProjectOnTriangle2d(u0, u1, u2, query);
    if (!(foot.d > -1.0) || !foot.inside) continue;
    const CVector2d uv = u0 + (u1 - u0) * foot.w1 + (u2 - u0) * foot.w2;
    const bool nearNew = near(uv), nearBest = near(best.uv);
    const bool take = !best.found || (nearNew && !nearBest) || (foot.d < best.d && !(nearBest && !nearNew));
    if (!take) continue;
    best = {true, foot.d, CVector3d(), uv};
    out.Write(i, foot.w1, foot.w2, false);
  }
}
