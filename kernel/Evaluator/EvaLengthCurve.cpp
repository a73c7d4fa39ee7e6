/*
 * Presents an existing curve with arc length as its parameter. The constructor builds a length
 * table from the first polyline of the given entity, and later calls convert between length and
 * the wrapped curve's own parameter through that table.
 */
#include "Evaluator/EvaLengthCurve.h"

#include "Evaluator/CurvePolylineEntity.h"
#include "Templates/TypedReferenceErrors.h"

EvaLengthCurve::EvaLengthCurve(CEntityDatabase* database, const CEntityKey& curveKey,
                               const EvaluatorHolder<EvaCurve>& curve, const CEntityKey& polylineKey)
    : EvaCurve(database, curveKey, CEntityKey(), 2, 0, CEntityKey()), curve_(curve),
      polyline_(database, polylineKey, true) {
  const auto* source = dynamic_cast<const CCurvePolylineEntity*>(polyline_.get());
  if (!source) TypedReferenceError::ReadWrongClass();
  std::vector<CVector3d> points;
  std::vector<double> parameters;
  source->GetFirstPolyline(points, parameters);
  table_ = std::make_unique<CArcLengthTable>(points, std::move(parameters));
  // The range is in length units, so callers pass a distance along the polyline, not the wrapped
  // curve's parameter.
  range_ = {0.0, table_->TotalLength()};
}

int EvaLengthCurve::GetBreakPoints(std::vector<double>& breaks) {
  const int count = curve_->GetBreakPoints(breaks);
  // The wrapped curve fills breaks in its own parameter; the table then rewrites them as lengths.
  table_->ConvertBreakPoints(breaks, count);
  return count;
}

EvaLengthCurve* CreateLengthCurveEvaluator(CEntityDatabase* database, const CEntityKey& curveKey,
                                           const EvaluatorHolder<EvaCurve>& curve, const CEntityKey& polylineKey) {
  return new EvaLengthCurve(database, curveKey, curve, polylineKey);
}
