/*
 * Passes the members of the B-spline curves and surfaces to a RecordFields, one Fields method per
 * class, and refuses unusable knots and weights that were read. Each Fields takes a version, runs
 * its base class's Fields and then hands over its own members, so the order of the calls is the
 * record layout in both directions. The checks come last, when degree, counts and lists are
 * filled, and do nothing while writing. KnotFault and WeightsPositive hold the rules, and
 * ExpandKnots turns stored knots into the repeated form.
 */
#include "Formats/GAXO/Entities/GAXOBSplines.h"

#include <cstdint>

#include "Runtime/Exceptions.h"

namespace {

// The part both curve classes with knots share; they pass the count just before it and the knot
// kind just after.
void KnotLists(RecordFields& fields, GAXOKnots& knots) {
  fields.Ints(knots.multiplicities);
  fields.Reals(knots.values);
}

// Read-back knots and weights that no spline can use are refused before anything evaluates them.
void RequireSound(const RecordFields& fields, const GAXOKnots& knots, std::int32_t degree, std::int32_t count) {
  // The fault text is only tested for being non-empty, so every kind of fault ends in the same
  // exception.
  if (!fields.Writing() && *KnotFault(knots, degree, count) != '\0')
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

template <class Weights>
void RequirePositive(const RecordFields& fields, const Weights& weights) {
  if (!fields.Writing() && !WeightsPositive(weights)) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}

// Surfaces group the lists by kind, not by direction, and put the counts last, so KnotLists cannot
// serve here.
void SurfaceKnotFields(RecordFields& fields, GAXOSurfaceKnots& knots) {
  fields.Ints(knots.u.multiplicities);
  fields.Ints(knots.v.multiplicities);
  fields.Reals(knots.u.values);
  fields.Reals(knots.v.values);
  fields.Int(knots.kind);
  fields.Int(knots.u.count);
  fields.Int(knots.v.count);
}

// Each direction must fit its own degree and control point count; the surface's base part has to
// be read before this runs.
void RequireSoundSurface(const RecordFields& fields, const GAXOSurfaceKnots& knots, const CGAXOBSplineSurface& s) {
  RequireSound(fields, knots.u, s.uDegree, s.uCount);
  RequireSound(fields, knots.v, s.vDegree, s.vCount);
}

}  // namespace

const char* KnotFault(const GAXOKnots& knots, std::int32_t degree, std::int32_t controlPointCount) {
  // Equal sizes are settled first because the loop below indexes both lists with one i.
  if (knots.multiplicities.size() != knots.values.size()) return "multiplicities and knots differ in number";
  // A spline not yet filled (no control points, no knots) is kept as it is.
  if (controlPointCount == 0 && knots.values.empty()) return "";
  // Summed in 64 bits so that large stored multiplicities cannot overflow the total.
  std::int64_t total = 0;
  for (std::size_t i = 0; i < knots.values.size(); ++i) {
    if (knots.multiplicities[i] < 1) return "a multiplicity below 1";
    // Written as a negated comparison so that a NaN next to another knot fails too. Equal
    // neighbours also fail: a repeated knot belongs in the multiplicity.
    if (i > 0 && !(knots.values[i] > knots.values[i - 1])) return "distinct knots that do not increase";
    total += knots.multiplicities[i];
  }
  // Degree 3 with 4 control points needs 8: multiplicities {4, 4} pass, while {4, 3} add up to 7
  // and are refused.
  if (total != static_cast<std::int64_t>(degree) + controlPointCount + 1) return "a knot count that does not fit";
  return "";
}

// An empty list passes; a NaN weight fails because it does not compare above zero.
bool WeightsPositive(const std::vector<double>& weights) {
  for (const double w : weights)
    if (!(w > 0.0)) return false;
  return true;
}

bool WeightsPositive(const GAXOGrid& weights) {
  for (const auto& row : weights)
    if (!WeightsPositive(row)) return false;
  return true;
}

// Values {0, 1} with multiplicities {3, 3} become {0, 0, 0, 1, 1, 1}. The loop ends with the
// shorter list, and a negative multiplicity counts as 0, since the cast would otherwise make it a
// huge size.
std::vector<double> ExpandKnots(const GAXOKnots& knots) {
  std::vector<double> expanded;
  for (std::size_t i = 0; i < knots.values.size() && i < knots.multiplicities.size(); ++i)
    expanded.insert(expanded.end(), static_cast<std::size_t>(std::max(knots.multiplicities[i], 0)), knots.values[i]);
  return expanded;
}

void CGAXOBSplineCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedCurve::Fields(fields);
  fields.Int(degree);
  fields.Int(controlPointCount);
  fields.Reals(x);
  fields.Reals(y);
  fields.Reals(z);
  fields.Int(curveForm);
  fields.Int(closed);
  fields.Int(selfIntersect);
}

void CGAXOBezierCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineCurve::Fields(fields);
}

void CGAXOQuasiUniformCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineCurve::Fields(fields);
}

void CGAXOUniformCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineCurve::Fields(fields);
}

void CGAXOBSplineCurveWithKnots::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineCurve::Fields(fields);
  fields.Int(knots.count);
  KnotLists(fields, knots);
  fields.Int(knotKind);
  RequireSound(fields, knots, degree, controlPointCount);
}

void CGAXORationalBSplineCurve::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineCurve::Fields(fields);
  fields.Reals(weights);
  RequirePositive(fields, weights);
}

// The base is the plain B-spline, not one of the two sibling classes, so knots and weights are
// both listed here, knots first.
void CGAXORationalBSplineCurveWithKnots::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineCurve::Fields(fields);
  fields.Int(knots.count);
  KnotLists(fields, knots);
  fields.Int(knotKind);
  fields.Reals(weights);
  RequireSound(fields, knots, degree, controlPointCount);
  RequirePositive(fields, weights);
}

void CGAXOBSplineSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBoundedSurface::Fields(fields);
  fields.Int(uDegree);
  fields.Int(vDegree);
  fields.Int(uCount);
  fields.Int(vCount);
  fields.RealGrid(x);
  fields.RealGrid(y);
  fields.RealGrid(z);
  fields.Int(surfaceForm);
  fields.Int(uClosed);
  fields.Int(vClosed);
  fields.Int(selfIntersect);
}

void CGAXOBezierSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineSurface::Fields(fields);
}

void CGAXOQuasiUniformSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineSurface::Fields(fields);
}

void CGAXOUniformSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineSurface::Fields(fields);
}

void CGAXOBSplineSurfaceWithKnots::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineSurface::Fields(fields);
  SurfaceKnotFields(fields, knots);
  RequireSoundSurface(fields, knots, *this);
}

void CGAXORationalBSplineSurface::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineSurface::Fields(fields);
  fields.RealGrid(weights);
  RequirePositive(fields, weights);
}

// Here the weights come before the knots, the reverse of the rational curve with knots.
void CGAXORationalBSplineSurfaceWithKnots::Fields(RecordFields& fields) {
  fields.Version();
  CGAXOBSplineSurface::Fields(fields);
  fields.RealGrid(weights);
  SurfaceKnotFields(fields, knots);
  RequireSoundSurface(fields, knots, *this);
  RequirePositive(fields, weights);
}
