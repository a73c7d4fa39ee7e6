/*
 * Derives parameter ranges for surfaces that have none of their own, and evaluates planes and
 * spheres. SetRangesFromTrimmingCurves searches the database for trimming curves that name this
 * surface, samples each into a polyline and feeds the vertices through ParameterU and ParameterV
 * to a collector. The geometry behind those two methods must therefore be set before it is called.
 * The sphere skips this and starts with its full ranges.
 */
#include "Evaluator/EvaUnParametricAxialSurface.h"

#include <cmath>

#include "Database/Lists.h"
#include "Evaluator/AxialRanges.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Evaluator/TrimmingCurveEntity.h"
#include "Runtime/NumericHelpers.h"
#include "Templates/TypedReferenceErrors.h"

namespace {

int RangeEnds(const CInterval& r, std::vector<double>& breaks) {
  // The assignment replaces earlier contents, leaving one span between the two ends.
  breaks = {r.lo, r.hi};
  return 2;
}

}  // namespace

bool EvaUnParametricAxialSurface::SetRangesFromTrimmingCurves(bool uAngular, bool vAngular, CVector3d* centroid) {
  const CEntityBase* self = Entity();
  if (!self || !dynamic_cast<const CTrimmedByCurvesOnSurface*>(self)) return false;
  CEntityDatabase* database = self->GetDatabase();
  if (!database) return false;
  EntityList keys;
  for (int type : kTrimmingCurveTypes) {
    EntityList ofType;
    database->GetKeysOfType(ofType, type);
    for (const CEntityKey& k : ofType) keys.Add(k);
  }
  bool found = false;
  CAxialRangeCollector collector(uAngular, vAngular);
  CVector3d sum;
  int count = 0;
  for (const CEntityKey& key : keys) {
    CEntityKey curveKey;
    {
      const CEntityHolderR<CEntityBase> entity(database, key, true);
      const auto* trimming = dynamic_cast<const CTrimmingCurveEntity*>(entity.get());
      if (!trimming) TypedReferenceError::ReadWrongClass();
      // Keys were gathered from the whole database, so curves that trim other surfaces are dropped
      // here.
      if (trimming->TrimmedSurfaceKey() != self->Key()) continue;
      curveKey = trimming->ModelSpaceCurveKey();
    }
    found = true;
    EvaluatorHolder<EvaSurface> noSurface;
    EvaluatorHolder<EvaCurve> curve;
    // The factory returns null for a type it does not know, and Assign throws on null, so curve
    // can be used unchecked below.
    curve.Assign(CreateGeometryEvaluator(database, curveKey, CEntityKey(), 0, 0, noSurface, -1, CEntityKey()));
    std::vector<CVector3f> points;
    std::vector<std::uint32_t> words;
    curve->SamplePolyline(points, words);
    std::vector<CVector3d> vertices;
    // The low 24 bits of a word index points and the mask drops the upper eight: 0x01000005 picks
    // point 5.
    for (std::uint32_t w : words) vertices.push_back(ToVector3d(points[w & 0xFFFFFFu]));
    if (centroid) {
      // Starting at 1 keeps a closed polyline's repeated vertex from counting twice: A, B, C, A
      // adds B, C, A and counts 3.
      for (std::size_t i = 1; i < vertices.size(); ++i) sum = sum + vertices[i];
      count += vertices.size() > 1 ? static_cast<int>(vertices.size()) - 1 : 0;
      continue;
    }
    collector.AddPolyline(
        vertices, [this](const CVector3d& a, double& h, const CVector3d& p) { return ParameterU(a, h, p); },
        [this](const CVector3d& a, double& h, const CVector3d& p) { return ParameterV(a, h, p); });
  }
  if (centroid) {
    *centroid = *centroid + sum;
    // The caller's starting value is already in the sum and is divided with it. With no vertices
    // counted, the division is skipped.
    if (count != 0) *centroid = *centroid / count;
    return found;
  }
  // Runs even when no curve was found, so the ranges are replaced in that case too.
  SetParameterRanges(collector.URange(), collector.VRange());
  return found;
}

int EvaPlaneCommon::GetUBreakPoints(std::vector<double>& breaks) { return RangeEnds(uRange_, breaks); }
int EvaPlaneCommon::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaPlaneCommon::Evaluate(double u, double v) {
  return ApplyTransformToPoint(origin_ + uAxis_ * u + vAxis_ * v);
}

EvaSphere::EvaSphere(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                     int reserved, const CEntityKey& parentKey)
    : EvaSurface(database, key, workPlaneKey, depth, reserved, parentKey) {
  SetParameterRanges({0.0, 360.0}, {-90.0, 90.0});
}

int EvaSphere::GetUBreakPoints(std::vector<double>& breaks) { return RangeEnds(uRange_, breaks); }
int EvaSphere::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaSphere::Evaluate(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  // At u = 90, v = 0 this is the centre plus radius along y, before the transform.
  return ApplyTransformToPoint(centre_ + CVector3d(std::cos(b) * std::cos(a), std::cos(b) * std::sin(a), std::sin(b)) * radius_);
}

CVector3d EvaSphere::DerivativeU(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  // The factor cos(b) shrinks this to practically nothing at the poles, where v is 90 or -90 and
  // all longitudes meet.
  return ApplyTransformToVector(CVector3d(-std::cos(b) * std::sin(a), std::cos(b) * std::cos(a), 0.0) * radius_);
}

CVector3d EvaSphere::DerivativeV(double u, double v) {
  const double a = DegreesToRadians(u), b = DegreesToRadians(v);
  return ApplyTransformToVector(CVector3d(-std::sin(b) * std::cos(a), -std::sin(b) * std::sin(a), std::cos(b)) * radius_);
}
