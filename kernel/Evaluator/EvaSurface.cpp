/*
 * Supplies what surface evaluators share on top of the derived class's Evaluate and derivatives.
 * Raw results are in the geometry's own frame; PointAt and the model derivatives carry them on
 * into model space. Derivatives and normals first pass their parameters through the snaps that
 * FindCollapsedSpans fills, while points are evaluated where asked.
 */
#include "Evaluator/EvaSurface.h"

#include <cmath>

#include "Evaluator/ChordTests.h"

EvaSurface::EvaSurface(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                       int reserved, const CEntityKey& parentKey)
    : EvaGeometryBase(database, key, workPlaneKey, depth, reserved, parentKey) {}

CVector2d EvaSurface::MidParameter(const CVector2d& a, const CVector2d& b) {
  // Each coordinate is halved before the addition, so two large values cannot overflow; 10 and 30
  // give 5 + 15 = 20.
  if (a.x != b.x || a.y != b.y) return {a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5};
  return a;
}

CVector2d EvaSurface::CentroidParameter(const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  return {(a.x + b.x + c.x) * 0.3333333333333333, (a.y + b.y + c.y) * 0.3333333333333333};
}

int EvaSurface::RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) {
  return RecogniseCylinderOrConeBySampling([this](double u, double v) { return PointAt(u, v); }, uRange_, vRange_,
                                           query, result);
}

void EvaSurface::SetParameterRanges(const CInterval& u, const CInterval& v) {
  SetURange(u);
  CheckSurfaceVRange(v);
  vRange_ = v;
}

void EvaSurface::SetURange(const CInterval& u) {
  CheckSurfaceURange(u);
  uRange_ = u;
}

CVector3d EvaSurface::PointAt(double u, double v) { return ToModelCoordinates(Evaluate(u, v)); }

CVector3d EvaSurface::ModelDerivativeU(double u, double v) {
  // u and v are this method's own copies, so moving them does not reach the caller.
  if (!AvoidSingularParameters(u, v)) return {};
  return ToModelVector(DerivativeU(u, v));
}

CVector3d EvaSurface::ModelDerivativeV(double u, double v) {
  if (!AvoidSingularParameters(u, v)) return {};
  return ToModelVector(DerivativeV(u, v));
}

CVector3d EvaSurface::NormalAt(double u, double v) {
  if (!AvoidSingularParameters(u, v)) return {};
  const CVector3d n = CrossProduct(DerivativeU(u, v), DerivativeV(u, v));
  const double length = std::sqrt(n.Dot(n));
  // Parallel or zero partials give a zero cross product; dividing by 1 then keeps it zero instead
  // of producing NaN.
  return n / (length == 0.0 ? 1.0 : length);
}

void EvaSurface::FindCollapsedSpans() {
  std::vector<double> u, v;
  GetUBreakPoints(u);
  GetVBreakPoints(v);
  snaps_.Find(u, v, [this](double a, double b) { return Evaluate(a, b); });
}

bool EvaSurface::AvoidSingularParameters(double& u, double& v) const { return snaps_.Avoid(u, v, uRange_, vRange_); }

CVector3f EvaSurface::ModelPointBetween(const CVector2d& a, const CVector2d& b, double t, CVector2d& outUV) {
  CVector2d uv = a;
  if (a.x != b.x || a.y != b.y) uv = {a.x * (1.0 - t) + b.x * t, a.y * (1.0 - t) + b.y * t};
  // The clamp comes before outUV is set, so the caller gets the parameters really evaluated, which
  // can differ from the plain interpolation.
  uv = {uRange_.Clamp(uv.x), vRange_.Clamp(uv.y)};
  outUV = uv;
  return ToVector3f(PointAt(uv.x, uv.y));
}

bool EvaSurface::ChordDeviates(const CVector2d& a, const CVector2d& b, const CVector3f& P0, const CVector3f& P1,
                               double t, double boundSquared, CVector2d& outUV, CVector3f& outPoint) {
  outPoint = ModelPointBetween(a, b, t, outUV);
  // The bound here is already squared, unlike the one ChordMidDeviates takes.
  return DistanceSquaredToSegment(outPoint, P0, P1) > boundSquared;
}

bool EvaSurface::ChordMidDeviates(const CVector2d& a, const CVector2d& b, const CVector3f& P0, const CVector3f& P1,
                                  double bound, CVector2d& outUV, CVector3f& outPoint) {
  double fraction = 0.0;
  // Each probe overwrites outUV, so it ends with the parameters of the last fraction evaluated.
  return SpanDeviatesFromChord([&](double f) { return ModelPointBetween(a, b, f, outUV); }, P0, P1, bound, fraction,
                               outPoint);
}
