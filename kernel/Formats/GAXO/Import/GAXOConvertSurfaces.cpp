// The surface converters: elementary, swept, offset and replica surfaces, the B-spline forms, the bounded
// surfaces and the parametric surfaces of power-basis patches.

#include <cmath>
#include <functional>

#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"

namespace {

// Tells whether the listed values are all finite. Infinity fails as well as NaN, although the
// callers' warnings speak of a value that is "not a number".
bool Finite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Holds the three coordinate grids of a control net between reading and storing. x[i][j], y[i][j]
// and z[i][j] belong to one pole, with i along u and j along v, so the grids must keep the same
// shape.
struct SurfacePoles {
  GAXOGrid x, y, z;
};

// Copies the fields that the B-spline forms share into the new entity. The grids are moved out of
// poles, so one SurfacePoles serves one entity, and ReadPoles must have succeeded before this is
// called.
void SetPoles(CGAXOBSplineSurface& e, const TkBSplineSurface& r, SurfacePoles& poles) {
  e.uDegree = r.uDegree;
  e.vDegree = r.vDegree;
  e.uCount = r.uCount;
  e.vCount = r.vCount;
  e.x = std::move(poles.x);
  e.y = std::move(poles.y);
  e.z = std::move(poles.z);
  e.surfaceForm = r.surfaceForm;
  e.uClosed = r.uClosed;
  e.vClosed = r.vClosed;
  e.selfIntersect = r.selfIntersect;
}

}  // namespace

// The placement is converted before Make, so the fill lambda has just a finished key to store. The
// fill lambdas in these converters capture locals by reference and are valid only while the
// converter is still running.
CEntityKey CGAXOFile::ConvertPlane(const TkPlane* r) {
  if (!r) return {};
  const CEntityKey position = ConvertAxisPlacement3D(r->position);
  return Make<CGAXOPlane>(&r->header, [&](CGAXOPlane& e) { e.position = position; });
}

CEntityKey CGAXOFile::ConvertCylindricalSurface(const TkElementarySurface* r) {
  if (!r) return {};
  // The comma expression logs the warning and then returns an empty key in one statement. The test
  // comes before the placement is converted, so a refused cylinder does not cause a placement to
  // be made for nothing.
  if (!Finite({r->radius})) return WarnMalformed("cylindrical surface", "the radius is not a number"), CEntityKey();
  const CEntityKey position = ConvertAxisPlacement3D(r->position);
  return Make<CGAXOCylindricalSurface>(&r->header, [&](CGAXOCylindricalSurface& e) {
    e.position = position;
    e.radius = r->radius;
  });
}

// Reads the same record type as the cylinder, cone and torus, but leaves its second value alone
// because a sphere needs one radius.
CEntityKey CGAXOFile::ConvertSphericalSurface(const TkElementarySurface* r) {
  if (!r) return {};
  if (!Finite({r->radius})) return WarnMalformed("spherical surface", "the radius is not a number"), CEntityKey();
  const CEntityKey position = ConvertAxisPlacement3D(r->position);
  return Make<CGAXOSphericalSurface>(&r->header, [&](CGAXOSphericalSurface& e) {
    e.position = position;
    e.radius = r->radius;
  });
}

// Takes the record's second value as the semi-angle, whereas the torus takes the same field as a
// radius. The kind code that selected the converter therefore also fixes what the field means. The
// angle is stored exactly as the record gives it, with no change of unit.
CEntityKey CGAXOFile::ConvertConicalSurface(const TkElementarySurface* r) {
  if (!r) return {};
  if (!Finite({r->radius, r->second})) return WarnMalformed("conical surface", "a value is not a number"), CEntityKey();
  const CEntityKey position = ConvertAxisPlacement3D(r->position);
  return Make<CGAXOConicalSurface>(&r->header, [&](CGAXOConicalSurface& e) {
    e.position = position;
    e.radius = r->radius;
    e.semiAngle = r->second;
  });
}

CEntityKey CGAXOFile::ConvertToroidalSurface(const TkElementarySurface* r) {
  if (!r) return {};
  if (!Finite({r->radius, r->second})) return WarnMalformed("toroidal surface", "a radius is not a number"), CEntityKey();
  const CEntityKey position = ConvertAxisPlacement3D(r->position);
  // Set takes the placement, then radius, then second. The last two are plain numbers, so swapping
  // them would still compile and would describe a different torus.
  return Make<CGAXOToroidalSurface>(&r->header,
                                    [&](CGAXOToroidalSurface& e) { e.Set(position, r->radius, r->second); });
}

// Dispatches first and converts second. When the kind names a subtype, the inner record goes to
// that subtype's converter, which makes its own Visit; otherwise this record is converted as a
// plain swept surface.
CEntityKey CGAXOFile::ConvertSweptSurface(const TkSweptSurface* r) {
  if (!r) return {};
  switch (r->kind) {
    case ToolkitKind::SurfaceOfLinearExtrusion:
      return ConvertSurfaceOfLinearExtrusion(static_cast<TkSurfaceOfLinearExtrusion*>(r->record));
    case ToolkitKind::SurfaceOfRevolution:
      return ConvertSurfaceOfRevolution(static_cast<TkSurfaceOfRevolution*>(r->record));
    // A kind of -1 is handled like the plain swept surface: both leave the switch and go on to the
    // code below. Other codes give an empty key without a warning.
    case ToolkitKind::SweptSurface: case -1: break;
    default: return {};
  }
  // Keeps the record on the path until the function returns. If its curve leads back to this
  // record, the second visit tests false and yields an empty key instead of recursing without end.
  const Visit visit(*this, r, "swept surface");
  if (!visit) return {};
  const CEntityKey curve = ConvertCurveRecord(r->sweptCurve);
  return Make<CGAXOSweptSurface>(&r->header, [&](CGAXOSweptSurface& e) { e.sweptCurve = curve; });
}

// A swept curve that cannot be converted leaves an empty key in the entity; the extrusion itself
// is still made.
CEntityKey CGAXOFile::ConvertSurfaceOfLinearExtrusion(const TkSurfaceOfLinearExtrusion* r) {
  if (!r) return {};
  const Visit visit(*this, r, "surface of linear extrusion");
  if (!visit) return {};
  const CEntityKey curve = ConvertCurveRecord(r->sweptCurve);
  const CEntityKey axis = ConvertVector(r->extrusionAxis);
  return Make<CGAXOSurfaceOfLinearExtrusion>(&r->header, [&](CGAXOSurfaceOfLinearExtrusion& e) {
    e.sweptCurve = curve;
    e.extrusionAxis = axis;
  });
}

CEntityKey CGAXOFile::ConvertSurfaceOfRevolution(const TkSurfaceOfRevolution* r) {
  if (!r) return {};
  const Visit visit(*this, r, "surface of revolution");
  if (!visit) return {};
  const CEntityKey curve = ConvertCurveRecord(r->sweptCurve);
  // A revolution needs a located axis, since the shape depends on where the axis lies and not just
  // on its direction. The extrusion above needs no location and converts a vector instead.
  const CEntityKey axis = ConvertAxis1Placement(r->axisPosition);
  return Make<CGAXOSurfaceOfRevolution>(&r->header, [&](CGAXOSurfaceOfRevolution& e) {
    e.sweptCurve = curve;
    e.axisPosition = axis;
  });
}

CEntityKey CGAXOFile::ConvertSurfaceReplica(const TkSurfaceReplica* r) {
  if (!r) return {};
  const Visit visit(*this, r, "surface replica");
  if (!visit) return {};
  // The parent may itself be a replica, in which case ConvertSurfaceRecord comes back to this
  // method one level deeper on the path. Visit ends a chain of replicas that closes on itself.
  const CEntityKey parent = ConvertSurfaceRecord(r->parentSurface);
  const CEntityKey transformation = ConvertTransformationOperator3D(r->transformation);
  return Make<CGAXOSurfaceReplica>(&r->header, [&](CGAXOSurfaceReplica& e) {
    e.parentSurface = parent;
    e.transformation = transformation;
  });
}

CEntityKey CGAXOFile::ConvertOffsetSurface(const TkOffsetSurface* r) {
  if (!r) return {};
  // A bad distance is refused before the basis surface is converted, so the work on a possibly
  // long chain of surfaces is not started for an offset that cannot be kept.
  if (!Finite({r->distance})) return WarnMalformed("offset surface", "the distance is not a number"), CEntityKey();
  const Visit visit(*this, r, "offset surface");
  if (!visit) return {};
  const CEntityKey basis = ConvertSurfaceRecord(r->basisSurface);
  const CEntityKey direction = ConvertDirection(r->direction);
  return Make<CGAXOOffsetSurface>(&r->header, [&](CGAXOOffsetSurface& e) {
    e.basisSurface = basis;
    e.distance = r->distance;
    e.selfIntersect = r->selfIntersect;
    e.direction = direction;
  });
}

namespace {

// Reads the control net that all the B-spline forms have in common. Degrees are tested here
// because the grid copier knows nothing of them; degree 0 passes. On false a warning has been
// logged by this function or left to the copier, and poles may be partly filled, so callers must
// drop it.
bool ReadPoles(const CGAXOFile& file, const char* kind, const TkBSplineSurface& r, SurfacePoles& poles,
               bool (CGAXOFile::*grid)(const char*, std::int32_t, std::int32_t, TkCartesianPoint** const*,
                                       std::vector<std::vector<double>>&, std::vector<std::vector<double>>&,
                                       std::vector<std::vector<double>>&) const) {
  if (r.uDegree < 0 || r.vDegree < 0) {
    file.WarnMalformed(kind, "a degree is negative");
    return false;
  }
  // uCount is passed as the number of rows and vCount as the number of columns, which is what
  // makes the first index of the grids run along u. Swapping them would misread the row pointers
  // of a net that is not square.
  return (file.*grid)(kind, r.uCount, r.vCount, r.points, poles.x, poles.y, poles.z);
}

}  // namespace

// Needs no Visit: the record refers to points and to no other curve or surface, so it cannot lead
// back to itself. The same holds for the other B-spline converters.
CEntityKey CGAXOFile::ConvertBSplineSurface(const TkBSplineSurface* r) {
  if (!r) return {};
  SurfacePoles poles;
  if (!ReadPoles(*this, "B-spline surface", *r, poles, &CGAXOFile::CopyPointGrid)) return {};
  return Make<CGAXOBSplineSurface>(&r->header, [&](CGAXOBSplineSurface& e) { SetPoles(e, *r, poles); });
}

// Differs from the plain B-spline surface in the entity class and in the name used in warnings.
// The class alone records that this is the Bezier form, since the record carries no knots to copy.
CEntityKey CGAXOFile::ConvertBezierSurface(const TkBSplineSurface* r) {
  if (!r) return {};
  SurfacePoles poles;
  if (!ReadPoles(*this, "Bezier surface", *r, poles, &CGAXOFile::CopyPointGrid)) return {};
  return Make<CGAXOBezierSurface>(&r->header, [&](CGAXOBezierSurface& e) { SetPoles(e, *r, poles); });
}

// The quasi-uniform form likewise has its knots implied by the class, so the poles and degrees are
// the whole of the data.
CEntityKey CGAXOFile::ConvertQuasiUniformSurface(const TkBSplineSurface* r) {
  if (!r) return {};
  SurfacePoles poles;
  if (!ReadPoles(*this, "quasi-uniform surface", *r, poles, &CGAXOFile::CopyPointGrid)) return {};
  return Make<CGAXOQuasiUniformSurface>(&r->header, [&](CGAXOQuasiUniformSurface& e) { SetPoles(e, *r, poles); });
}

// Keeps uniform surfaces in a class of their own; merging them with the quasi-uniform ones would
// lose which implied knot vector applies.
CEntityKey CGAXOFile::ConvertUniformSurface(const TkBSplineSurface* r) {
  if (!r) return {};
  SurfacePoles poles;
  if (!ReadPoles(*this, "uniform surface", *r, poles, &CGAXOFile::CopyPointGrid)) return {};
  return Make<CGAXOUniformSurface>(&r->header, [&](CGAXOUniformSurface& e) { SetPoles(e, *r, poles); });
}

CEntityKey CGAXOFile::ConvertRationalBSplineSurface(const TkRationalBSplineSurface* r) {
  if (!r) return {};
  const char* kind = "rational B-spline surface";
  SurfacePoles poles;
  GAXOGrid weights;
  // Weights are read with the pole counts of the surface, so weights[i][j] belongs to the pole at
  // [i][j]. The || stops at the first failure, so weights are not read for a net that was refused.
  if (!ReadPoles(*this, kind, r->surface, poles, &CGAXOFile::CopyPointGrid) ||
      !CopyRealGrid(kind, r->surface.uCount, r->surface.vCount, r->weights, weights))
    return {};
  // CopyRealGrid has already refused weights that are not finite, which leaves the sign to test.
  // Zero is refused too: a rational surface divides by a weighted sum, and weights above zero keep
  // that sum from vanishing inside the domain.
  if (!WeightsPositive(weights)) return WarnMalformed(kind, "a weight is not above zero"), CEntityKey();
  return Make<CGAXORationalBSplineSurface>(&r->surface.header, [&](CGAXORationalBSplineSurface& e) {
    SetPoles(e, r->surface, poles);
    e.weights = std::move(weights);
  });
}

namespace {

// Reads the knot vectors of both directions. The two callbacks carry the caller's checks: sound
// tests a count against its array, and reals copies finite values. On false, knots may hold one
// finished direction and part of the other, so the caller must discard it.
bool ReadSurfaceKnots(CGAXOFile& file, const char* kind, const TkBSplineSurfaceWithKnots& r, GAXOSurfaceKnots& knots,
                      const std::function<bool(std::int32_t, const double*, std::vector<double>&)>& reals,
                      const std::function<bool(std::int32_t, const void*)>& sound) {
  // Handles one direction and is called for u and then v, so both get the same tests in the same
  // order. The degree and pole count must come from the same direction as the knots.
  const auto one = [&](std::int32_t count, const std::int32_t* multiplicities, const double* values,
                       std::int32_t degree, std::int32_t poles, GAXOKnots& out) {
    // The multiplicities must pass sound before the assign below reads count of them through the
    // raw pointer. The reals callback makes the matching test for the values.
    if (!sound(count, multiplicities) || !reals(count, values, out.values)) return false;
    out.count = count;
    out.multiplicities.assign(multiplicities, multiplicities + count);
    // Knots are judged together with the degree and pole count because the three depend on each
    // other: in a B-spline the multiplicities add up to poles + degree + 1, for example 4 + 4 = 8
    // for 4 poles of degree 3. A null or empty text means no fault.
    if (const char* fault = KnotFault(out, degree, poles); fault && *fault) {
      file.WarnMalformed(kind, fault);
      return false;
    }
    return true;
  };
  knots.kind = r.knotKind;
  // The && leaves v unread when u has failed, so a surface with bad knots in both directions is
  // reported once.
  return one(r.uKnotCount, r.uMultiplicities, r.uKnots, r.surface.uDegree, r.surface.uCount, knots.u) &&
         one(r.vKnotCount, r.vMultiplicities, r.vKnots, r.surface.vDegree, r.surface.vCount, knots.v);
}

}  // namespace

CEntityKey CGAXOFile::ConvertBSplineSurfaceWithKnots(const TkBSplineSurfaceWithKnots* r) {
  if (!r) return {};
  const char* kind = "B-spline surface with knots";
  SurfacePoles poles;
  GAXOSurfaceKnots knots;
  // Poles come before knots, so the counts handed to the knot check are those of a net that was
  // read successfully. The lambdas bind kind, so that warnings from the copying name this surface
  // form.
  if (!ReadPoles(*this, kind, r->surface, poles, &CGAXOFile::CopyPointGrid) ||
      !ReadSurfaceKnots(
          *this, kind, *r, knots,
          [&](std::int32_t n, const double* v, std::vector<double>& out) { return CopyReals(kind, n, v, out); },
          [&](std::int32_t n, const void* a) { return CountIsSound(kind, n, a); }))
    return {};
  return Make<CGAXOBSplineSurfaceWithKnots>(&r->surface.header, [&](CGAXOBSplineSurfaceWithKnots& e) {
    SetPoles(e, r->surface, poles);
    e.knots = std::move(knots);
  });
}

CEntityKey CGAXOFile::ConvertRationalBSplineSurfaceWithKnots(const TkRationalBSplineSurfaceWithKnots* r) {
  if (!r) return {};
  const char* kind = "rational B-spline surface with knots";
  // The record nests two levels: the rational record holds the one with knots, which holds the
  // plain surface. The header, counts and poles come from the innermost level.
  const TkBSplineSurface& s = r->surface.surface;
  SurfacePoles poles;
  GAXOSurfaceKnots knots;
  GAXOGrid weights;
  // Poles, weights and knots are read in that order, and the first failure ends the conversion
  // before an entity is made.
  if (!ReadPoles(*this, kind, s, poles, &CGAXOFile::CopyPointGrid) ||
      !CopyRealGrid(kind, s.uCount, s.vCount, r->weights, weights) ||
      !ReadSurfaceKnots(
          *this, kind, r->surface, knots,
          [&](std::int32_t n, const double* v, std::vector<double>& out) { return CopyReals(kind, n, v, out); },
          [&](std::int32_t n, const void* a) { return CountIsSound(kind, n, a); }))
    return {};
  // The sign of the weights is tested last, so a surface that also has bad knots is reported for
  // its knots.
  if (!WeightsPositive(weights)) return WarnMalformed(kind, "a weight is not above zero"), CEntityKey();
  return Make<CGAXORationalBSplineSurfaceWithKnots>(&s.header, [&](CGAXORationalBSplineSurfaceWithKnots& e) {
    SetPoles(e, s, poles);
    e.weights = std::move(weights);
    e.knots = std::move(knots);
  });
}

CEntityKey CGAXOFile::ConvertRectangularTrimmedSurface(const TkRectangularTrimmedSurface* r) {
  if (!r) return {};
  // The trims are tested for being finite but not put in order: u1 may be greater than u2. They
  // are stored as given, beside the sense flags that belong to them.
  if (!Finite({r->u1, r->u2, r->v1, r->v2}))
    return WarnMalformed("rectangular trimmed surface", "a trim is not a number"), CEntityKey();
  const Visit visit(*this, r, "rectangular trimmed surface");
  if (!visit) return {};
  const CEntityKey basis = ConvertSurfaceRecord(r->basisSurface);
  return Make<CGAXORectangularTrimmedSurface>(&r->header, [&](CGAXORectangularTrimmedSurface& e) {
    e.basisSurface = basis;
    e.u1 = r->u1;
    e.u2 = r->u2;
    e.v1 = r->v1;
    e.v2 = r->v2;
    e.uSense = r->uSense;
    e.vSense = r->vSense;
  });
}

CEntityKey CGAXOFile::ConvertSurfacePatch(const TkSurfacePatch* r) {
  if (!r) return {};
  const Visit visit(*this, r, "surface patch");
  if (!visit) return {};
  // The parent goes through ConvertBoundedSurface, which lets bounded kinds through. A patch whose
  // parent is a plane, for example, is still made but has an empty parentSurface.
  const CEntityKey parent = ConvertBoundedSurface(r->parentSurface);
  return Make<CGAXOSurfacePatch>(&r->header, [&](CGAXOSurfacePatch& e) {
    e.parentSurface = parent;
    e.uTransition = r->uTransition;
    e.vTransition = r->vTransition;
    e.uSense = r->uSense;
    e.vSense = r->vSense;
  });
}

CEntityKey CGAXOFile::ConvertRectangularCompositeSurface(const TkRectangularCompositeSurface* r) {
  if (!r) return {};
  const char* kind = "rectangular composite surface";
  const Visit visit(*this, r, kind);
  // GridIsSound must pass before segments is indexed, and it also bounds the number of patches
  // converted below.
  if (!visit || !GridIsSound(kind, r->rows, r->columns, r->segments)) return {};
  // The rows are tested in a pass of their own, before the first patch is converted. If row 3 of 4
  // is missing, no patches from rows 1 and 2 have been made for a surface that is then given up.
  for (std::int32_t i = 0; i < r->rows; ++i)
    if (r->columns > 0 && !r->segments[i]) return WarnMalformed(kind, "a row is missing"), CEntityKey();
  GAXOKeyGrid segments(r->rows);
  // Keys are pushed in column order and a null patch adds an empty key, so segments[i][j] still
  // matches the record's patch at [i][j] and each row has columns entries.
  for (std::int32_t i = 0; i < r->rows; ++i)
    for (std::int32_t j = 0; j < r->columns; ++j) segments[i].push_back(ConvertSurfacePatch(r->segments[i][j]));
  return Make<CGAXORectangularCompositeSurface>(&r->header, [&](CGAXORectangularCompositeSurface& e) {
    e.segments = std::move(segments);
    e.rowCount = r->rows;
    e.columnCount = r->columns;
  });
}

// Converts the whole curve-bounded surface, basis included, and not just its boundaries. It takes
// the boundaries from the record's own list, unlike ConvertFaceFromParameterSpace, which makes the
// same class of entity from the toolkit's view of the face.
CEntityKey CGAXOFile::ConvertFaceBoundaries(const TkCurveBoundedSurface* r) {
  if (!r) return {};
  const char* kind = "curve-bounded surface";
  const Visit visit(*this, r, kind);
  if (!visit || !CountIsSound(kind, r->count, r->boundaries)) return {};
  std::vector<CEntityKey> boundaries;
  // One key is pushed for each boundary of the record, so the vector's length equals the
  // boundaryCount stored below.
  for (std::int32_t i = 0; i < r->count; ++i) boundaries.push_back(ConvertBoundaryCurve(r->boundaries[i]));
  const CEntityKey basis = ConvertSurfaceRecord(r->basisSurface);
  return Make<CGAXOCurveBoundedSurface>(&r->header, [&](CGAXOCurveBoundedSurface& e) {
    e.basisSurface = basis;
    e.boundaryCount = r->count;
    e.boundaries = std::move(boundaries);
    e.implicitOuter = r->implicitOuter;
  });
}

// Copies a patch that consists of numbers alone. The three coordinate grids must share the shape
// uTerms by vTerms, so each is read with the same two counts, and a fault in one refuses the whole
// patch.
CEntityKey CGAXOFile::ConvertParametricPatch(const TkParametricPatch* r) {
  if (!r) return {};
  const char* kind = "parametric patch";
  std::vector<std::vector<double>> x, y, z;
  if (!CopyRealGrid(kind, r->uTerms, r->vTerms, r->x, x) || !CopyRealGrid(kind, r->uTerms, r->vTerms, r->y, y) ||
      !CopyRealGrid(kind, r->uTerms, r->vTerms, r->z, z))
    return {};
  return Make<CGAXOParametricPatch>(&r->header, [&](CGAXOParametricPatch& e) {
    e.x = std::move(x);
    e.y = std::move(y);
    e.z = std::move(z);
    e.uTerms = r->uTerms;
    e.vTerms = r->vTerms;
    e.toolkitInts = {r->values[0], r->values[1]};
    e.toolkitReals = {r->reals[0], r->reals[1], r->reals[2], r->reals[3]};
  });
}

// Needs no Visit, because its patches hold numbers and refer to no further surface. The range
// values are tested first, before the patches are converted.
CEntityKey CGAXOFile::ConvertParametricSurface(const TkParametricSurface* r) {
  if (!r) return {};
  const char* kind = "parametric surface";
  if (!Finite({r->uStart, r->uEnd, r->vStart, r->vEnd})) return WarnMalformed(kind, "a range is not a number"), CEntityKey();
  if (!GridIsSound(kind, r->uPatches, r->vPatches, r->patches)) return {};
  // As for the composite surface, missing rows are found before a patch is converted. A null row
  // is accepted when vPatches is 0, since nothing would be read from it.
  for (std::int32_t i = 0; i < r->uPatches; ++i)
    if (r->vPatches > 0 && !r->patches[i]) return WarnMalformed(kind, "a row is missing"), CEntityKey();
  GAXOKeyGrid patches(r->uPatches);
  // A patch that is null or refused leaves an empty key in its place, so the neighbours keep their
  // u and v positions.
  for (std::int32_t i = 0; i < r->uPatches; ++i)
    for (std::int32_t j = 0; j < r->vPatches; ++j) patches[i].push_back(ConvertParametricPatch(r->patches[i][j]));
  return Make<CGAXOParametricSurface>(&r->header, [&](CGAXOParametricSurface& e) {
    e.patches = std::move(patches);
    e.firstToolkitValue = r->firstValue;
    e.flag = r->flag != 0;
    e.secondToolkitValue = r->secondValue;
    e.uPatches = r->uPatches;
    e.vPatches = r->vPatches;
    e.uStart = r->uStart;
    e.uEnd = r->uEnd;
    e.vStart = r->vStart;
    e.vEnd = r->vEnd;
  });
}
