// The curve converters: lines, conics, polylines, the B-spline forms, trimmed, offset, composite, boundary,
// replica and surface curves.

#include <cmath>
#include <functional>

#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"

namespace {

// False if any component is infinite or NaN.
bool Finite(const CVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The control points and flags shared by every B-spline curve form, copied before anything is made.
struct CurvePoles {
  // Parallel arrays: the same index in x, y and z is one control point.
  std::vector<double> x, y, z;
};

// Moves the coordinates out of poles, so it can be called once per CurvePoles. The count is taken
// from the record and has to be the one CopyPoints was given, or it would disagree with the
// arrays.
void SetPoles(CGAXOBSplineCurve& e, const TkBSplineCurve& r, CurvePoles& poles) {
  e.degree = r.degree;
  e.controlPointCount = r.count;
  e.x = std::move(poles.x);
  e.y = std::move(poles.y);
  e.z = std::move(poles.z);
  e.curveForm = r.curveForm;
  e.closed = r.closed;
  e.selfIntersect = r.selfIntersect;
}

}  // namespace

CEntityKey CGAXOFile::ConvertCartesianPoint(const TkCartesianPoint* r) {
  if (!r) return {};
  // Tested before Make, so a bad point leaves a warning and an empty key but no entity. The other
  // converters in these files follow the same order.
  if (!std::isfinite(r->x) || !std::isfinite(r->y) || !std::isfinite(r->z)) {
    WarnMalformed("cartesian point", "a coordinate is not a number");
    return {};
  }
  // The lambda captures locals by reference, here and below, so it is valid only while this call
  // is running and must not be stored.
  return Make<CGAXOCartesianPoint>(&r->header,
                                   [&](CGAXOCartesianPoint& e) { e.Set(r->dimension, r->x, r->y, r->z); });
}

CEntityKey CGAXOFile::ConvertLine(const TkLine* r) {
  if (!r) return {};
  const CVector3d point = Location(r->point), second = Location(r->secondPoint);
  // A line without a direction record gets zero ratios and magnitude 0. These are finite, so the
  // line is still made from its two points.
  const CVector3d ratios = r->direction ? Ratios(r->direction->orientation) : CVector3d{};
  const double magnitude = r->direction ? r->direction->magnitude : 0.0;
  if (!Finite(point) || !Finite(second) || !Finite(ratios) || !std::isfinite(magnitude)) {
    WarnMalformed("line", "a coordinate is not a number");
    return {};
  }
  // The line takes its dimension from its first point; 0 stands for a missing point.
  const std::int32_t dimension = r->point ? r->point->dimension : 0;
  return Make<CGAXOLine>(&r->header, [&](CGAXOLine& e) { e.Set(point, second, ratios, magnitude, dimension); });
}

CEntityKey CGAXOFile::ConvertPolyline(const TkPolyline* r) {
  if (!r) return {};
  CurvePoles points;
  // The coordinates are copied and checked first, leaving the lambda nothing to do but move them
  // into the entity.
  if (!CopyPoints("polyline", r->count, r->points, points.x, points.y, points.z)) return {};
  return Make<CGAXOPolyline>(&r->header, [&](CGAXOPolyline& e) {
    e.pointCount = r->count;
    e.x = std::move(points.x);
    e.y = std::move(points.y);
    e.z = std::move(points.z);
  });
}

CEntityKey CGAXOFile::ConvertConic(const TkConic* r) {
  if (!r) return {};
  // Kept in a local so that it covers the nested conversion until the function returns. When it
  // tests false, the record is given up with an empty key.
  const Visit visit(*this, r, "conic");
  if (!visit) return {};
  // Nested records are converted before Make, so their keys are ready when the entity is filled.
  // An empty key does not stop the conic from being made.
  const CEntityKey position = ConvertPlacement(r->position);
  return Make<CGAXOConic>(&r->header, [&](CGAXOConic& e) { e.position = position; });
}

// Circles, ellipses, hyperbolas and parabolas share one record type, and the converter decides
// what its two numbers mean. For a circle, first is the radius and second is not read.
CEntityKey CGAXOFile::ConvertCircle(const TkPlacedConic* r) {
  if (!r) return {};
  if (!std::isfinite(r->first)) {
    WarnMalformed("circle", "the radius is not a number");
    return {};
  }
  const CEntityKey position = ConvertPlacement(r->position);
  return Make<CGAXOCircle>(&r->header, [&](CGAXOCircle& e) {
    e.position = position;
    e.radius = r->first;
  });
}

// Here first and second are the two semi-axes, stored in the record's order without being sorted
// by size.
CEntityKey CGAXOFile::ConvertEllipse(const TkPlacedConic* r) {
  if (!r) return {};
  if (!std::isfinite(r->first) || !std::isfinite(r->second)) {
    WarnMalformed("ellipse", "a semi-axis is not a number");
    return {};
  }
  const CEntityKey position = ConvertPlacement(r->position);
  return Make<CGAXOEllipse>(&r->header, [&](CGAXOEllipse& e) {
    e.position = position;
    e.semiAxis1 = r->first;
    e.semiAxis2 = r->second;
  });
}

// The order matters: first becomes the real semi-axis and second the imaginary one, and swapping
// them would describe a different hyperbola.
CEntityKey CGAXOFile::ConvertHyperbola(const TkPlacedConic* r) {
  if (!r) return {};
  if (!std::isfinite(r->first) || !std::isfinite(r->second)) {
    WarnMalformed("hyperbola", "a semi-axis is not a number");
    return {};
  }
  const CEntityKey position = ConvertPlacement(r->position);
  return Make<CGAXOHyperbola>(&r->header, [&](CGAXOHyperbola& e) {
    e.position = position;
    e.semiAxis = r->first;
    e.imaginarySemiAxis = r->second;
  });
}

// Only first is used, as the focal distance, so a bad value in second does not refuse the
// parabola.
CEntityKey CGAXOFile::ConvertParabola(const TkPlacedConic* r) {
  if (!r) return {};
  if (!std::isfinite(r->first)) {
    WarnMalformed("parabola", "the focal distance is not a number");
    return {};
  }
  const CEntityKey position = ConvertPlacement(r->position);
  return Make<CGAXOParabola>(&r->header, [&](CGAXOParabola& e) {
    e.position = position;
    e.focalDistance = r->first;
  });
}

CEntityKey CGAXOFile::ConvertBezierCurve(const TkBSplineCurve* r) {
  if (!r) return {};
  CurvePoles poles;
  // The comma expression first gives the warning and then yields the empty key to return. The
  // degree is tested before any points are copied.
  if (r->degree < 0) return WarnMalformed("Bezier curve", "the degree is negative"), CEntityKey();
  if (!CopyPoints("Bezier curve", r->count, r->points, poles.x, poles.y, poles.z)) return {};
  // The form of the curve is carried by the entity type alone: the Bezier, uniform, quasi-uniform
  // and plain B-spline converters store the same fields through SetPoles.
  return Make<CGAXOBezierCurve>(&r->header, [&](CGAXOBezierCurve& e) { SetPoles(e, *r, poles); });
}

// No knots are worked out here. A uniform curve has evenly spaced knots by definition, so degree
// and control points are enough to describe it.
CEntityKey CGAXOFile::ConvertUniformCurve(const TkBSplineCurve* r) {
  if (!r) return {};
  CurvePoles poles;
  if (r->degree < 0) return WarnMalformed("uniform curve", "the degree is negative"), CEntityKey();
  if (!CopyPoints("uniform curve", r->count, r->points, poles.x, poles.y, poles.z)) return {};
  return Make<CGAXOUniformCurve>(&r->header, [&](CGAXOUniformCurve& e) { SetPoles(e, *r, poles); });
}

// Keeps the curve without explicit knots. CCATIAv5File overrides this and has the library turn the
// record into a curve with knots instead.
CEntityKey CGAXOFile::ConvertQuasiUniformCurve(const TkBSplineCurve* r) {
  if (!r) return {};
  CurvePoles poles;
  if (r->degree < 0) return WarnMalformed("quasi-uniform curve", "the degree is negative"), CEntityKey();
  if (!CopyPoints("quasi-uniform curve", r->count, r->points, poles.x, poles.y, poles.z)) return {};
  return Make<CGAXOQuasiUniformCurve>(&r->header, [&](CGAXOQuasiUniformCurve& e) { SetPoles(e, *r, poles); });
}

// Nothing in the resulting entity gives knots or weights; records that have them go through the
// converters further down.
CEntityKey CGAXOFile::ConvertBSplineCurve(const TkBSplineCurve* r) {
  if (!r) return {};
  CurvePoles poles;
  if (r->degree < 0) return WarnMalformed("B-spline curve", "the degree is negative"), CEntityKey();
  if (!CopyPoints("B-spline curve", r->count, r->points, poles.x, poles.y, poles.z)) return {};
  return Make<CGAXOBSplineCurve>(&r->header, [&](CGAXOBSplineCurve& e) { SetPoles(e, *r, poles); });
}

namespace {

// Distinct knots with their multiplicities, checked against the degree and control point count.
bool CopyKnots(const CGAXOFile& file, const char* kind, std::int32_t count, const std::int32_t* multiplicities,
               const double* values, std::int32_t degree, std::int32_t poles, GAXOKnots& knots,
               const std::function<bool(std::int32_t, const double*, std::vector<double>&)>& reals) {
  // The caller's callable copies the knot values, so that it can report a problem under the
  // caller's own kind.
  if (!reals(count, values, knots.values)) return false;
  knots.count = count;
  // Reads count entries through a bare pointer. The callers therefore run CountIsSound on the
  // multiplicities first, and that order must be kept.
  knots.multiplicities.assign(multiplicities, multiplicities + count);
  // Both a null pointer and an empty text mean that the knots are acceptable; any other text is
  // the warning itself. The test needs values and multiplicities together, so it comes after both
  // copies.
  if (const char* fault = KnotFault(knots, degree, poles); fault && *fault) {
    file.WarnMalformed(kind, fault);
    return false;
  }
  return true;
}

}  // namespace

CEntityKey CGAXOFile::ConvertBSplineCurveWithKnots(const TkBSplineCurveWithKnots* r) {
  if (!r) return {};
  const char* kind = "B-spline curve with knots";
  // The control points, degree and header sit in the nested curve record, while the knots are in
  // the outer one.
  const TkBSplineCurve& c = r->curve;
  CurvePoles poles;
  GAXOKnots knots;
  if (c.degree < 0) return WarnMalformed(kind, "the degree is negative"), CEntityKey();
  if (!CopyPoints(kind, c.count, c.points, poles.x, poles.y, poles.z)) return {};
  // The short circuit matters: CopyKnots runs only after the multiplicities' count and pointer
  // have been accepted.
  if (!CountIsSound(kind, r->knotCount, r->multiplicities) ||
      !CopyKnots(*this, kind, r->knotCount, r->multiplicities, r->knots, c.degree, c.count, knots,
                 [&](std::int32_t n, const double* v, std::vector<double>& out) { return CopyReals(kind, n, v, out); }))
    return {};
  // Everything that can refuse the curve has been done by now, so the lambda only moves the
  // checked copies into place.
  return Make<CGAXOBSplineCurveWithKnots>(&c.header, [&](CGAXOBSplineCurveWithKnots& e) {
    SetPoles(e, c, poles);
    e.knots = std::move(knots);
    e.knotKind = r->knotKind;
  });
}

CEntityKey CGAXOFile::ConvertRationalBSplineCurve(const TkRationalBSplineCurve* r) {
  if (!r) return {};
  const char* kind = "rational B-spline curve";
  const TkBSplineCurve& c = r->curve;
  CurvePoles poles;
  std::vector<double> weights;
  if (c.degree < 0) return WarnMalformed(kind, "the degree is negative"), CEntityKey();
  // The weights are copied with the control point count, which gives one weight to each control
  // point.
  if (!CopyPoints(kind, c.count, c.points, poles.x, poles.y, poles.z) ||
      !CopyReals(kind, c.count, r->weights, weights))
    return {};
  // One weight at or below zero refuses the whole curve: 1, 0, 1 gives a warning and an empty key.
  // Points on a rational curve are divided by a weighted sum, which stays above zero when the
  // weights do.
  if (!WeightsPositive(weights)) return WarnMalformed(kind, "a weight is not above zero"), CEntityKey();
  return Make<CGAXORationalBSplineCurve>(&c.header, [&](CGAXORationalBSplineCurve& e) {
    SetPoles(e, c, poles);
    e.weights = std::move(weights);
  });
}

// The record is nested two deep: weights outside, then knots, then control points. The lines,
// trimmed circles and trimmed ellipses of CATIA v5 files end up here too, after the library has
// turned them into splines.
CEntityKey CGAXOFile::ConvertRationalBSplineCurveWithKnots(const TkRationalBSplineCurveWithKnots* r) {
  if (!r) return {};
  const char* kind = "rational B-spline curve with knots";
  const TkBSplineCurveWithKnots& k = r->curve;
  const TkBSplineCurve& c = k.curve;
  CurvePoles poles;
  GAXOKnots knots;
  std::vector<double> weights;
  if (c.degree < 0) return WarnMalformed(kind, "the degree is negative"), CEntityKey();
  if (!CopyPoints(kind, c.count, c.points, poles.x, poles.y, poles.z)) return {};
  if (!CountIsSound(kind, k.knotCount, k.multiplicities) ||
      !CopyKnots(*this, kind, k.knotCount, k.multiplicities, k.knots, c.degree, c.count, knots,
                 [&](std::int32_t n, const double* v, std::vector<double>& out) { return CopyReals(kind, n, v, out); }))
    return {};
  // Checked last, so a curve with both bad knots and bad weights is reported for its knots only.
  if (!CopyReals(kind, c.count, r->weights, weights)) return {};
  if (!WeightsPositive(weights)) return WarnMalformed(kind, "a weight is not above zero"), CEntityKey();
  return Make<CGAXORationalBSplineCurveWithKnots>(&c.header, [&](CGAXORationalBSplineCurveWithKnots& e) {
    SetPoles(e, c, poles);
    e.knots = std::move(knots);
    e.knotKind = k.knotKind;
    e.weights = std::move(weights);
  });
}

namespace {

// A trim by a point keeps parameter -1, a trim by a parameter the point (-1, -1, -1); false for a trim by a
// missing or non-finite point, or a parameter that is not a number.
bool ReadTrim(const TkTrimmingSelect& select, GAXOTrim& trim) {
  // Any kind other than a trim by point is read as a parameter. A parameter of 0.5 gives isPoint
  // false, parameter 0.5 and point (-1, -1, -1). Since -1 can also be a real parameter or
  // coordinate, readers have to go by isPoint and not by the filler values.
  if (select.kind == ToolkitKind::TrimByPoint) {
    // Has to be tested here: a missing point copies as zero, which is finite and would pass for a
    // trim at the origin.
    if (!select.point) return false;
    trim.isPoint = true;
    trim.point = Location(select.point);
    trim.parameter = -1.0;
    return Finite(trim.point);
  }
  trim.isPoint = false;
  trim.parameter = select.parameter;
  trim.point = {-1.0, -1.0, -1.0};
  return std::isfinite(trim.parameter);
}

}  // namespace

CEntityKey CGAXOFile::ConvertTrimmedCurve(const TkTrimmedCurve* r) {
  if (!r) return {};
  GAXOTrim trim1, trim2;
  // Both ends are read before the basis curve is converted, so a curve refused for its trims
  // leaves no basis entity behind.
  if (!ReadTrim(r->trim1, trim1) || !ReadTrim(r->trim2, trim2)) {
    WarnMalformed("trimmed curve", "an end is missing or not a number");
    return {};
  }
  const Visit visit(*this, r, "trimmed curve");
  if (!visit) return {};
  // May be empty when the basis cannot be converted; the trimmed curve is made all the same, with
  // its trims.
  const CEntityKey basis = ConvertCurveRecord(r->basisCurve);
  return Make<CGAXOTrimmedCurve>(&r->header, [&](CGAXOTrimmedCurve& e) {
    e.basisCurve = basis;
    e.trim1 = trim1;
    e.trim2 = trim2;
    e.senseAgreement = r->senseAgreement != 0;
    e.masterRepresentation = r->masterRepresentation;
  });
}

CEntityKey CGAXOFile::ConvertTrimmingSelect(const TkTrimmingSelect* r) {
  if (!r) return {};
  // The trimming record is registered without a header of its own, so an empty one is supplied.
  // Being static, it outlives the call.
  static const ToolkitRecordHeader kNoHeader{};
  return Create<CGAXOTrimmingSelect>(&kNoHeader, [&](CGAXOTrimmingSelect& e) {
    // The filler values match those of ReadTrim. For a kind that is neither point nor parameter,
    // the lambda sets nothing and the entity keeps its initial values.
    if (r->kind == ToolkitKind::TrimByPoint) {
      e.isPoint = true;
      e.point = Location(r->point);
      e.parameter = -1.0;
    } else if (r->kind == ToolkitKind::TrimByParameter) {
      e.isPoint = false;
      e.point = {-1.0, -1.0, -1.0};
      e.parameter = r->parameter;
    }
  });
}

CEntityKey CGAXOFile::ConvertPCurve(const TkPCurve* r) {
  if (!r) return {};
  const Visit visit(*this, r, "p-curve");
  if (!visit) return {};
  // The surface is converted before the curve that refers to it. Either key may be empty without
  // stopping the p-curve.
  const CEntityKey basis = ConvertSurfaceRecord(r->basisSurface);
  const CEntityKey reference = ConvertDefinitionalRepresentation(r->referenceToCurve);
  return Make<CGAXOPCurve>(&r->header, [&](CGAXOPCurve& e) {
    e.basisSurface = basis;
    e.referenceToCurve = reference;
  });
}

CEntityKey CGAXOFile::ConvertDefinitionalRepresentation(const TkDefinitionalRepresentation* r) {
  if (!r) return {};
  const Visit visit(*this, r, "definitional representation");
  // The count and pointer have to be accepted before the loop below indexes the items.
  if (!visit || !CountIsSound("definitional representation", r->count, r->items)) return {};
  std::vector<CEntityKey> items;
  // Items that fail to convert still add an empty key, so the position in the list and itemCount
  // agree with the record.
  for (std::int32_t i = 0; i < r->count; ++i) items.push_back(ConvertRepresentationItem(r->items[i]));
  // One item stands for itself.
  if (items.size() == 1) return items.front();
  return Make<CGAXODefinitionalRepresentationItem>(&r->header, [&](CGAXODefinitionalRepresentationItem& e) {
    e.itemCount = r->count;
    e.items = std::move(items);
  });
}

CEntityKey CGAXOFile::ConvertParametricRepresentationContext(const TkParametricRepresentationContext* r) {
  if (!r) return {};
  // The library's texts are read as Windows-1252; a null pointer becomes an empty string.
  const auto text = [](const char* t) { return t ? CString::FromWindows1252(t) : CString(); };
  return Make<CGAXOParametricRepresentationContext>(&r->header, [&](CGAXOParametricRepresentationContext& e) {
    e.identifier = text(r->identifier);
    e.contextType = text(r->type);
    e.value = r->value;
  });
}

CEntityKey CGAXOFile::ConvertCurveReplica(const TkCurveReplica* r) {
  if (!r) return {};
  const Visit visit(*this, r, "curve replica");
  if (!visit) return {};
  // The parent curve is converted in its own position. The transformation is kept beside it as a
  // separate entity and is not applied to the parent here.
  const CEntityKey parent = ConvertCurveRecord(r->parentCurve);
  const CEntityKey transformation = ConvertTransformationOperator(r->transformation);
  return Make<CGAXOCurveReplica>(&r->header, [&](CGAXOCurveReplica& e) {
    e.parentCurve = parent;
    e.transformation = transformation;
  });
}

// Shares its record type with the 3D form but leaves the reference direction unread. In the plane,
// the sign of the distance is enough to tell the side.
CEntityKey CGAXOFile::ConvertOffsetCurve2D(const TkOffsetCurve* r) {
  if (!r) return {};
  if (!std::isfinite(r->distance)) return WarnMalformed("offset curve", "the distance is not a number"), CEntityKey();
  const Visit visit(*this, r, "offset curve");
  if (!visit) return {};
  const CEntityKey basis = ConvertCurveRecord(r->basisCurve);
  return Make<CGAXOOffsetCurve2D>(&r->header, [&](CGAXOOffsetCurve2D& e) {
    e.basisCurve = basis;
    e.distance = r->distance;
    e.selfIntersect = r->selfIntersect;
  });
}

CEntityKey CGAXOFile::ConvertOffsetCurve3D(const TkOffsetCurve* r) {
  if (!r) return {};
  if (!std::isfinite(r->distance)) return WarnMalformed("offset curve", "the distance is not a number"), CEntityKey();
  const Visit visit(*this, r, "offset curve");
  if (!visit) return {};
  // The offset is not computed here: the entity keeps the basis curve and the distance, and
  // readers have to apply them.
  const CEntityKey basis = ConvertCurveRecord(r->basisCurve);
  return Make<CGAXOOffsetCurve3D>(&r->header, [&](CGAXOOffsetCurve3D& e) {
    e.basisCurve = basis;
    e.distance = r->distance;
    e.selfIntersect = r->selfIntersect;
    // In space the distance alone does not fix the side, so this direction is kept as well. A
    // missing direction record copies as zero.
    e.referenceDirection = Ratios(r->referenceDirection);
  });
}

CEntityKey CGAXOFile::ConvertCompositeCurveSegment(const TkCompositeCurveSegment* r) {
  if (!r) return {};
  const Visit visit(*this, r, "composite curve segment");
  if (!visit) return {};
  // The parent keeps its own direction; sameSense only records whether the segment runs along it,
  // so readers must take the flag into account.
  const CEntityKey parent = ConvertCurveRecord(r->parentCurve);
  return Make<CGAXOCompositeCurveSegment>(&r->header, [&](CGAXOCompositeCurveSegment& e) {
    e.transition = r->transition;
    e.sameSense = r->sameSense;
    e.parentCurve = parent;
  });
}

namespace {

// Shared by the composite and boundary curve converters, whose records all have count and
// segments. The count test arrives as a member pointer and must pass before the array is indexed.
template <class Record>
bool Segments(CGAXOFile& file, const char* kind, const Record* r, std::vector<CEntityKey>& keys,
              bool (CGAXOFile::*sound)(const char*, std::int32_t, const void*) const) {
  if (!(file.*sound)(kind, r->count, r->segments)) return false;
  keys.reserve(r->count);
  // A segment that cannot be converted adds an empty key instead of being dropped, so there are as
  // many keys as the record's count.
  for (std::int32_t i = 0; i < r->count; ++i) keys.push_back(file.ConvertCompositeCurveSegment(r->segments[i]));
  return true;
}

}  // namespace

CEntityKey CGAXOFile::ConvertCompositeCurve(const TkCompositeCurve* r) {
  if (!r) return {};
  const Visit visit(*this, r, "composite curve");
  std::vector<CEntityKey> segments;
  // The segments are converted only once the visit has been accepted, since a segment's parent
  // curve can lead to further curves.
  if (!visit || !Segments(*this, "composite curve", r, segments, &CGAXOFile::CountIsSound)) return {};
  // Stays null for a curve without segments, which is then stored as not closed.
  const TkCompositeCurveSegment* last = r->count > 0 ? r->segments[r->count - 1] : nullptr;
  return Make<CGAXOCompositeCurve>(&r->header, [&](CGAXOCompositeCurve& e) {
    e.segments = std::move(segments);
    e.selfIntersect = r->selfIntersect;
    e.segmentCount = r->count;
    // Closure is read from the last segment's transition alone. Transitions 1, 1, 0 give an open
    // curve, and 1, 1, 1 a closed one; no end points are compared.
    e.closed = last && last->transition != 0;
  });
}

CEntityKey CGAXOFile::ConvertCompositeCurveOnSurface(const TkCompositeCurveOnSurface* r) {
  if (!r) return {};
  const Visit visit(*this, r, "composite curve on surface");
  std::vector<CEntityKey> segments;
  if (!visit || !Segments(*this, "composite curve on surface", r, segments, &CGAXOFile::CountIsSound)) return {};
  const TkCompositeCurveSegment* last = r->count > 0 ? r->segments[r->count - 1] : nullptr;
  return Make<CGAXOCompositeCurveOnSurface>(&r->header, [&](CGAXOCompositeCurveOnSurface& e) {
    // Left empty: the surface is not worked out from the segments here.
    e.surface = CEntityKey();
    e.segments = std::move(segments);
    e.selfIntersect = r->selfIntersect;
    e.segmentCount = r->count;
    e.closed = last && last->transition != 0;
  });
}

CEntityKey CGAXOFile::ConvertBoundaryCurve(const TkBoundaryCurve* r) {
  if (!r) return {};
  // An outer boundary is held in a nested record, so it is passed on before this record is
  // visited. Kind -1 is treated as a plain boundary curve, and other kinds give an empty key.
  if (r->kind == ToolkitKind::OuterBoundaryCurve) return ConvertOuterBoundaryCurve(r->outer);
  if (r->kind != ToolkitKind::BoundaryCurve && r->kind != -1) return {};
  const Visit visit(*this, r, "boundary curve");
  std::vector<CEntityKey> segments;
  if (!visit || !Segments(*this, "boundary curve", r, segments, &CGAXOFile::CountIsSound)) return {};
  // Set is given the count and the keys together. Unlike the composite curves above, no closed
  // flag is derived from the last segment.
  return Make<CGAXOBoundaryCurve>(&r->header,
                                  [&](CGAXOBoundaryCurve& e) { e.Set(r->count, segments, r->selfIntersect); });
}

// Reached through ConvertBoundaryCurve when the kind says so. It differs from the plain boundary
// in the entity type made, which is what marks the outer loop.
CEntityKey CGAXOFile::ConvertOuterBoundaryCurve(const TkOuterBoundaryCurve* r) {
  if (!r) return {};
  const Visit visit(*this, r, "outer boundary curve");
  std::vector<CEntityKey> segments;
  if (!visit || !Segments(*this, "outer boundary curve", r, segments, &CGAXOFile::CountIsSound)) return {};
  return Make<CGAXOOuterBoundaryCurve>(&r->header,
                                       [&](CGAXOOuterBoundaryCurve& e) { e.Set(r->count, segments, r->selfIntersect); });
}

namespace {

// Indexes records without testing them, so callers run CountIsSound first. It adds one key per
// record, in order, even when a key is empty.
void Associated(CGAXOFile& file, std::int32_t count, TkEntity* const* records, std::vector<CEntityKey>& keys) {
  keys.reserve(count);
  for (std::int32_t i = 0; i < count; ++i) keys.push_back(file.ConvertPCurveOrSurface(records[i]));
}

}  // namespace

CEntityKey CGAXOFile::ConvertSurfaceCurve(const TkSurfaceCurve* r) {
  if (!r) return {};
  // The kind tells what type record points to, so each cast is right only under its own case. Kind
  // 0 is handled as a plain surface curve.
  switch (r->kind) {
    case ToolkitKind::IntersectionCurve: return ConvertIntersectionCurve(static_cast<TkIntersectionCurve*>(r->record));
    case ToolkitKind::SeamCurve: return ConvertSeamCurve(static_cast<TkIntersectionCurve*>(r->record));
    case 0: case ToolkitKind::SurfaceCurve: break;
    default: return {};
  }
  const char* kind = "surface curve";
  const Visit visit(*this, r, kind);
  if (!visit || !CountIsSound(kind, r->count, r->associatedGeometry)) return {};
  // The 3D curve is converted ahead of the associated geometry, so its key is at hand for the
  // early return below.
  const CEntityKey curve = ConvertCurveRecord(r->curve3D);
  std::vector<CEntityKey> associated;
  Associated(*this, r->count, r->associatedGeometry, associated);
  // Without associated geometry the surface curve is its 3D curve, named and coloured by this record.
  if (r->count == 0) {
    // Registers the 3D curve's existing key with this record's header; an empty key is not
    // registered.
    if (!curve.IsNull()) RegisterEntity(curve, &r->header);
    return curve;
  }
  return Make<CGAXOSurfaceCurve>(&r->header, [&](CGAXOSurfaceCurve& e) {
    e.surface = CEntityKey();
    e.curve3D = curve;
    e.associatedGeometryCount = r->count;
    e.associatedGeometry = std::move(associated);
    e.masterRepresentation = r->masterRepresentation;
  });
}

// Unlike ConvertSurfaceCurve, this still makes an entity when there is no associated geometry, so
// the fact that the curve is an intersection is not lost.
CEntityKey CGAXOFile::ConvertIntersectionCurve(const TkIntersectionCurve* r) {
  if (!r) return {};
  const char* kind = "intersection curve";
  const Visit visit(*this, r, kind);
  if (!visit || !CountIsSound(kind, r->count, r->associatedGeometry)) return {};
  const CEntityKey curve = ConvertCurveRecord(r->curve3D);
  std::vector<CEntityKey> associated;
  Associated(*this, r->count, r->associatedGeometry, associated);
  return Make<CGAXOIntersectionCurve>(&r->header, [&](CGAXOIntersectionCurve& e) {
    e.curve3D = curve;
    e.associatedGeometryCount = r->count;
    e.associatedGeometry = std::move(associated);
    e.masterRepresentation = r->masterRepresentation;
  });
}

// Uses the same record type as an intersection curve; only the entity made tells the two apart.
CEntityKey CGAXOFile::ConvertSeamCurve(const TkIntersectionCurve* r) {
  if (!r) return {};
  const char* kind = "seam curve";
  const Visit visit(*this, r, kind);
  if (!visit || !CountIsSound(kind, r->count, r->associatedGeometry)) return {};
  const CEntityKey curve = ConvertCurveRecord(r->curve3D);
  std::vector<CEntityKey> associated;
  Associated(*this, r->count, r->associatedGeometry, associated);
  return Make<CGAXOSeamCurve>(&r->header, [&](CGAXOSeamCurve& e) {
    e.curve3D = curve;
    e.associatedGeometryCount = r->count;
    e.associatedGeometry = std::move(associated);
    e.masterRepresentation = r->masterRepresentation;
  });
}
