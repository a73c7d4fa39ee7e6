/*
 * Builds surfaces by joining two curves, turning one about an axis or sliding one along a vector.
 * Each constructor checks its entity's type, makes the curve evaluators through MakeCurve and sets
 * the parameter ranges last. A query maps u to a curve parameter, combines the curves' points or
 * derivatives, and applies the surface's own transform to the result. Two pieces of state alter
 * that mapping: the ruled surface's rails, which can be exchanged after construction, and the
 * revolution's shift, which is fixed in its constructor and added to u at each use of the
 * generatrix.
 */
#include "Formats/IGES/Evaluators/EvaIGESSweptSurfaces.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Files/InputOutputFile.h"
#include "Formats/IGES/Evaluators/EvaIGESCurve.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundary.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESSweptSurfaces.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// The file and line come from the caller, so the exception points at the constructor that met the
// wrong entity and not at this helper.
template <class T>
const T& EntityAs(const EvaBase& evaluator, const char* file, int line) {
  const auto* entity = dynamic_cast<const T*>(evaluator.Entity());
  if (!entity) ThrowAtSourceLocation(file, line, MessageId::EntityWrongTypeInEvaluator);
  return *entity;
}

// The curve gets an empty work plane key instead of the surface's, since the surface evaluator
// transforms the combined point itself.
template <class T>
void MakeCurve(const CGeometryEvaluatorArgs& args, CEntityKey key, EvaluatorHolder<T>& holder) {
  EvaluatorHolder<EvaSurface> none;
  holder.Assign(CreateGeometryEvaluator(args.database, key, CEntityKey(), args.depth, 0, none, -1, CEntityKey()));
}

int RangeEnds(const CInterval& r, std::vector<double>& breaks) {
  breaks = {r.lo, r.hi};
  return 2;
}

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }

// Radians by which an end angle may differ from two pi and still count as a full turn.
constexpr double kFullTurnSlack = 1.1920928955078125e-06;

// The parameter-space curves of the boundaries of the entity a surface is evaluated for: the entity itself
// when it is a curve on a surface or a boundary, the loops of a trimmed or bounded surface.
std::vector<CEntityKey> ParameterCurvesOf(CEntityDatabase* database, CEntityKey context) {
  // Boundary keys are gathered first and resolved to curves afterwards, so the four entity types
  // share one second step. A context of another type leaves both lists empty.
  std::vector<CEntityKey> boundaries, curves;
  const std::int32_t type = database->GetEntityTypeNumber(context);
  if (type == 141 || type == 142) boundaries.push_back(context);
  if (type == 144) {
    const CTypedDtbObjectPtrR<IGESTrimmedParametricSurface> trimmed(database, context, true);
    // The outer key is used only when n1 is 1; otherwise the inner loops alone count.
    if (trimmed->n1 == 1) boundaries.push_back(trimmed->outer);
    boundaries.insert(boundaries.end(), trimmed->inner.begin(), trimmed->inner.end());
  }
  if (type == 143) {
    const CTypedDtbObjectPtrR<IGESBoundedSurface> bounded(database, context, true);
    boundaries = bounded->boundaries;
  }
  for (CEntityKey key : boundaries) {
    // Null keys are dropped before their type is looked up, and a boundary without a parameter
    // curve adds nothing.
    if (key.IsNull()) continue;
    const std::int32_t boundaryType = database->GetEntityTypeNumber(key);
    if (boundaryType == 142) {
      const CTypedDtbObjectPtrR<IGESCurveonaParametricSurface> curve(database, key, true);
      if (!curve->parameterCurve.IsNull()) curves.push_back(curve->parameterCurve);
    } else if (boundaryType == 141) {
      const CTypedDtbObjectPtrR<IGESBoundary> boundary(database, key, true);
      for (CEntityKey composite : boundary->parameterComposites)
        if (!composite.IsNull()) curves.push_back(composite);
    }
  }
  return curves;
}

}  // namespace

EvaIGESRuledSurface::EvaIGESRuledSurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  entity_ = &EntityAs<IGESRuledSurface>(*this, "IGES Geometry\\EvaIGESRuledSurface", __LINE__);
  if (entity_->first.IsNull() || entity_->second.IsNull())
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESRuledSurface", 31, MessageId::BadInputData);
  MakeCurve(args, entity_->first, first);
  MakeCurve(args, entity_->second, second);
  // A rail of a single parameter value has no u to map its break points into.
  for (const EvaluatorHolder<EvaCurve>* rail : {&first, &second})
    if (!((*rail)->ParameterRange().hi != (*rail)->ParameterRange().lo))
      ThrowAtSourceLocation("IGES Geometry\\EvaIGESRuledSurface", __LINE__, MessageId::BadInputData);
  std::vector<double> a, b;
  // The rail with more break points supplies those of the surface, and a tie goes to the first
  // rail. The breaks of the other rail are not merged in.
  breaksFromFirst_ = first->GetBreakPoints(a) >= second->GetBreakPoints(b);
  SetParameterRanges({0.0, 1.0}, {0.0, 1.0});
}

double EvaIGESRuledSurface::FirstParameter(double u) const {
  const CInterval& r = first->ParameterRange();
  // This form of the blend gives exactly r.lo at u = 0 and r.hi at u = 1, with no rounding at the
  // ends.
  return r.lo * (1.0 - u) + r.hi * u;
}

double EvaIGESRuledSurface::SecondParameter(double u) const {
  const CInterval& r = second->ParameterRange();
  // Direction 1 runs the second rail backwards: over [2, 6], u = 0.25 gives s = 0.75 and the
  // parameter 5.
  const double s = entity_->direction == 1 ? 1.0 - u : u;
  return r.lo * (1.0 - s) + r.hi * s;
}

int EvaIGESRuledSurface::GetUBreakPoints(std::vector<double>& breaks) {
  std::vector<double> rail;
  const bool fromFirst = breaksFromFirst_;
  (fromFirst ? first : second)->GetBreakPoints(rail);
  const CInterval& r = (fromFirst ? first : second)->ParameterRange();
  breaks.clear();
  for (double t : rail) {
    // The division relies on the rails having ranges of nonzero length, which the constructor and
    // TakeLengthRails both enforce.
    const double s = (t - r.lo) / (r.hi - r.lo);
    breaks.push_back(!fromFirst && entity_->direction == 1 ? 1.0 - s : s);
  }
  // Reversing a rail also reverses the order of its breaks: {0, 0.3, 1} becomes {1, 0.7, 0} and
  // needs sorting to {0, 0.7, 1}.
  std::sort(breaks.begin(), breaks.end());
  return static_cast<int>(breaks.size());
}

int EvaIGESRuledSurface::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaIGESRuledSurface::Evaluate(double u, double v) {
  return ApplyTransformToPoint(first->PointAt(FirstParameter(u)) * (1.0 - v) + second->PointAt(SecondParameter(u)) * v);
}

CVector3d EvaIGESRuledSurface::DerivativeU(double u, double v) {
  const CInterval& r1 = first->ParameterRange();
  const CInterval& r2 = second->ParameterRange();
  // The chain rule for the mapping from u to rail parameter: a rail over [2, 6] contributes a
  // factor of 4, or -4 when it is the second rail run backwards.
  const double sign = entity_->direction == 1 ? -1.0 : 1.0;
  return ApplyTransformToVector(RailTangent(*first, FirstParameter(u)) * ((1.0 - v) * (r1.hi - r1.lo)) +
                                RailTangent(*second, SecondParameter(u)) * (v * sign * (r2.hi - r2.lo)));
}

CVector3d EvaIGESRuledSurface::RailTangent(EvaCurve& rail, double t) const {
  const CVector3d d = rail.DerivativeAt(t, 0);
  // Over an arc-length rail the parameter range is a length, so DerivativeU has to scale a unit
  // tangent by it: a rail 10 long moves 10 per unit of u, whatever the size of the underlying
  // derivative. A zero derivative is returned as it is, to avoid dividing by zero.
  if (!lengthRails_) return d;
  const double length = Length(d);
  return length > 0.0 ? d * (1.0 / length) : d;
}

// Turns false once the rails have been taken, so they are not asked for a second time.
bool EvaIGESRuledSurface::WantsLengthRails() const { return entity_->GetFormNumber() == 0 && !lengthRails_; }

CEntityKey EvaIGESRuledSurface::RailKey(int index) const { return index == 0 ? entity_->first : entity_->second; }

void EvaIGESRuledSurface::TakeLengthRails(const EvaluatorHolder<EvaCurve>& firstByLength,
                                          const EvaluatorHolder<EvaCurve>& secondByLength) {
  // Both ranges are checked before a member changes, so a throw leaves the old rails in use. The
  // test is stricter than the constructor's: a range that runs backwards is refused as well.
  for (const EvaluatorHolder<EvaCurve>* rail : {&firstByLength, &secondByLength})
    if (!((*rail)->ParameterRange().hi > (*rail)->ParameterRange().lo))
      ThrowAtSourceLocation("IGES Geometry\\EvaIGESRuledSurface", __LINE__, MessageId::BadInputData);
  first = firstByLength;
  second = secondByLength;
  std::vector<double> a, b;
  // Chosen anew, because the new rails may have other numbers of breaks. The surface's ranges stay
  // [0, 1], as the rail ranges are read afresh at each query.
  breaksFromFirst_ = first->GetBreakPoints(a) >= second->GetBreakPoints(b);
  lengthRails_ = true;
}

CVector3d EvaIGESRuledSurface::DerivativeV(double u, double) {
  // The surface is linear in v, so this derivative is the same all along a ruling.
  return ApplyTransformToVector(second->PointAt(SecondParameter(u)) - first->PointAt(FirstParameter(u)));
}

EvaIGESSurfaceofRevolution::EvaIGESSurfaceofRevolution(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  entity_ = &EntityAs<IGESSurfaceofRevolution>(*this, "IGES Geometry\\EvaIGESSurfaceofRevolution", __LINE__);
  MakeCurve(args, entity_->axis, axis_);
  MakeCurve(args, entity_->generatrix, generatrix_);
  // Needs the generatrix in place, and has to precede the ranges below, which already include the
  // shift.
  if (!args.parent.IsNull()) FitToTrimming(args);
  const CInterval& range = generatrix_->ParameterRange();
  SetParameterRanges({range.lo - shift_, range.hi - shift_}, {entity_->startAngle, entity_->terminateAngle});
}

void EvaIGESSurfaceofRevolution::FitToTrimming(const CGeometryEvaluatorArgs& args) {
  const double sa = entity_->startAngle, ta = entity_->terminateAngle;
  // A sweep from 0 to a full turn skips the angle check; one from another start angle is checked
  // even when it is a full turn.
  const bool check = !(sa == 0.0 && std::fabs(ta - kTwoPi) < kFullTurnSlack);
  const std::int32_t generatrixType = args.database->GetEntityTypeNumber(entity_->generatrix);
  const bool unite = generatrixType == 100 || generatrixType == 104;
  // Returns before sampling the loops when neither the angle check nor the shift applies.
  if (!check && !unite) return;
  double uLo = 0.0, uHi = 0.0;
  bool any = false;
  for (CEntityKey key : ParameterCurvesOf(args.database, args.parent)) {
    EvaluatorHolder<EvaCurve> curve;
    MakeCurve(args, key, curve);
    std::vector<CVector3f> points;
    std::vector<std::uint32_t> words;
    curve->SamplePolyline(points, words);
    if (points.empty()) continue;
    // In the surface's parameter space x is u and y the angle v, so the box of the samples gives
    // the extent of the loop in both.
    double xLo = points[0].x, xHi = xLo, yLo = points[0].y, yHi = yLo;
    for (const CVector3f& p : points) xLo = std::min<double>(xLo, p.x), xHi = std::max<double>(xHi, p.x),
                                      yLo = std::min<double>(yLo, p.y), yHi = std::max<double>(yHi, p.y);
    // Only a warning: the angles of the surface stay as the entity gives them, however far the
    // loop reaches.
    if (check && (yLo < sa - 0.0001 || yHi > ta + 0.0001))
      args.database->LogLine(CInputOutputFile::kWarning,
                             CString::FromUtf8("Angular range on surface of revolution may need widening from (" +
                                               std::to_string(sa) + ", " + std::to_string(ta) + ") to (" +
                                               std::to_string(yLo) + ", " + std::to_string(yHi) + ")"));
    if (unite) {
      // The first loop sets the bounds outright; starting from the zeros above would draw u = 0
      // into the extent.
      uLo = any ? std::min(uLo, xLo) : xLo;
      uHi = any ? std::max(uHi, xHi) : xHi;
      any = true;
    }
  }
  const CInterval& range = generatrix_->ParameterRange();
  const auto within = [&](double lo, double hi) { return range.lo <= lo && hi <= range.hi; };
  // The shift is made only if it brings all the loops into range. For an arc over [5.5, 7.0] and
  // loops over [-0.5, 0.5], adding a turn gives about [5.78, 6.78], which fits. The surface's u
  // range then becomes about [-0.78, 0.72], and the loops lie inside it.
  if (any && !within(uLo, uHi) && within(uLo + kTwoPi, uHi + kTwoPi)) shift_ = kTwoPi;
}

int EvaIGESSurfaceofRevolution::GetUBreakPoints(std::vector<double>& breaks) {
  generatrix_->GetBreakPoints(breaks);
  // Moved by the same shift as the u range, so that the breaks fall inside it.
  for (double& t : breaks) t -= shift_;
  return static_cast<int>(breaks.size());
}

int EvaIGESSurfaceofRevolution::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaIGESSurfaceofRevolution::Evaluate(double u, double v) {
  return ApplyTransformToPoint(axis_->RotateAboutAxis(generatrix_->PointAt(u + shift_), v));
}

CVector3d EvaIGESSurfaceofRevolution::DerivativeU(double u, double v) {
  const CVector3d p = generatrix_->PointAt(u + shift_);
  const CVector3d d = generatrix_->DerivativeAt(u + shift_, 0);
  // RotateAboutAxis turns points about an axis that need not pass through the origin. Subtracting
  // the turned p from the turned p + d cancels the axis position and leaves d turned as a
  // direction.
  return ApplyTransformToVector(axis_->RotateAboutAxis(p + d, v) - axis_->RotateAboutAxis(p, v));
}

CVector3d EvaIGESSurfaceofRevolution::DerivativeV(double u, double v) {
  return ApplyTransformToVector(axis_->RotationDerivative(generatrix_->PointAt(u + shift_), v));
}

int EvaIGESSurfaceofRevolution::RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) {
  // Set ahead of the early returns, so it is written even when nothing is recognised.
  result.rulingAlongU = true;
  CVector3d o, m;
  if (!generatrix_->GetLine(o, m)) return CylinderConeKind::NotRecognised;
  // The generatrix and the axis in model space. The line's origin comes in model units already, so a point of
  // the generatrix is taken instead: scaled twice, a part in metres had holes a thousand times too wide.
  const auto model = [&](const CVector3d& p) { return ToModelCoordinates(ApplyTransformToPoint(p)); };
  o = model(generatrix_->PointAt(generatrix_->ParameterRange().lo));
  m = ToModelVector(ApplyTransformToVector(m));
  // Both directions are made unit length, so the cross product below has the sine of their angle
  // as its length and can be compared with the angle tolerance, squared on both sides.
  m = m / Length(m);
  const CVector3d s = model(axis_->PointAt(axis_->ParameterRange().lo));
  const CVector3d e = model(axis_->PointAt(axis_->ParameterRange().hi));
  const CVector3d q = (e - s) / Length(e - s);
  // The foot of the perpendicular from p to the axis line; q has to be of unit length for this.
  const auto onAxis = [&](const CVector3d& p) { return s + q * (p - s).Dot(q); };
  const CInterval& range = generatrix_->ParameterRange();
  CVector3d j = onAxis(model(generatrix_->PointAt(range.lo))), k = onAxis(model(generatrix_->PointAt(range.hi)));
  int kind = CylinderConeKind::NotRecognised;
  const CVector3d cross = CrossProduct(m, q);
  if (cross.Dot(cross) < query.angleTolerance * query.angleTolerance) {
    const CVector3d off = o - onAxis(o);
    result.diameter1 = result.diameter2 = 2.0 * Length(off);
    kind = CylinderConeKind::Cylinder;
  } else if (query.allowCone) {
    // Where the generatrix line meets the axis line.
    const CVector3d d1 = k - j, w = j - o;
    // The usual closest-approach solution for two lines, j + d1 * sj on the axis and o + m * tm on
    // the generatrix.
    const double a = d1.Dot(d1), b = d1.Dot(m), c = m.Dot(m), d = d1.Dot(w), f = m.Dot(w);
    const double den = a * c - b * b;
    // a is zero when both generatrix ends project to one axis point, as for a flat disc, and den
    // is zero for parallel lines. Neither gives an apex.
    if (a == 0.0 || den == 0.0) return CylinderConeKind::NotRecognised;
    const double sj = (b * f - c * d) / den, tm = (a * f - b * d) / den;
    const CVector3d x = j + d1 * sj, y = o + m * tm;
    // The limit is on the squared distance, so the lines may miss each other by just under 1e-6
    // model units. Skew lines sweep no cone.
    if ((x - y).Dot(x - y) >= 1e-12) return CylinderConeKind::NotRecognised;
    // The tangent of the half angle. Rounding can push the product of two unit vectors past 1,
    // where acos gives NaN, hence the clamp; fabs covers a generatrix directed against the axis.
    // With a half angle of 45 degrees, an end 10 from the apex along the axis has a diameter of
    // 20.
    const double slope = std::fabs(std::tan(std::acos(std::clamp(q.Dot(m), -1.0, 1.0))));
    result.diameter1 = 2.0 * Length(j - x) * slope;
    result.diameter2 = 2.0 * Length(k - x) * slope;
    // diameter1 is to be the larger one, and j and k change places with the diameters so that the
    // axis segment built below still starts at the wide end.
    if (result.diameter2 > result.diameter1) {
      std::swap(result.diameter1, result.diameter2);
      std::swap(j, k);
    }
    kind = CylinderConeKind::Cone;
  } else {
    return CylinderConeKind::NotRecognised;
  }
  result.axis = CSegment3d(j, k);
  // Only Cylinder or Cone gets this far, so the choice between two partial kinds is complete.
  // Angles from 0 to 3.14 on a cylinder give PartialCylinder.
  if (std::fabs(entity_->terminateAngle - entity_->startAngle) < kTwoPi - query.angleTolerance)
    kind = kind == CylinderConeKind::Cylinder ? CylinderConeKind::PartialCylinder : CylinderConeKind::PartialCone;
  return kind;
}

EvaIGESTabulatedCylinder::EvaIGESTabulatedCylinder(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto& entity = EntityAs<IGESTabulatedCylinder>(*this, "IGES Geometry\\EvaIGESTabulatedCylinder", __LINE__);
  MakeCurve(args, entity.directrix, directrix_);
  const CInterval& range = directrix_->ParameterRange();
  // The entity stores the end point of the generatrix, not its direction, so the start of the
  // directrix is taken off: an end of (1, 0, 5) with a start of (1, 0, 0) gives (0, 0, 5). At v =
  // 1 the directrix's start then lands on the stored point.
  generatrix_ = CVector3d{entity.lx, entity.ly, entity.lz} - directrix_->PointAt(range.lo);
  SetParameterRanges(range, {0.0, 1.0});
}

int EvaIGESTabulatedCylinder::GetUBreakPoints(std::vector<double>& breaks) { return directrix_->GetBreakPoints(breaks); }
int EvaIGESTabulatedCylinder::GetVBreakPoints(std::vector<double>& breaks) { return RangeEnds(vRange_, breaks); }

CVector3d EvaIGESTabulatedCylinder::Evaluate(double u, double v) {
  return ApplyTransformToPoint(directrix_->PointAt(u) + generatrix_ * v);
}

CVector3d EvaIGESTabulatedCylinder::DerivativeU(double u, double) {
  return ApplyTransformToVector(directrix_->DerivativeAt(u, 0));
}

CVector3d EvaIGESTabulatedCylinder::DerivativeV(double, double) { return ApplyTransformToVector(generatrix_); }
