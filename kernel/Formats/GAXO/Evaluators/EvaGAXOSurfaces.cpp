/*
 * Evaluates surfaces from closed formulas, from a polynomial, or through nested evaluators for a
 * swept curve, a basis surface or a grid of patches. Constructors read the entity, make what is
 * nested and fix the parameter ranges, on which the break points depend. The plane, and a surface
 * of revolution created for a face, take ranges from face boundaries, whose segments hold u in x
 * and v in y. Evaluation works in the surface's own frame or on the nested results, and this
 * entity's transformation comes last, for derivatives as a vector.
 */
#include "Formats/GAXO/Evaluators/EvaGAXOSurfaces.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Formats/GAXO/Evaluators/GAXOEvaluatorSupport.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kPlaneMargin = 10.0;

// Every segment of every boundary of one face, each boundary read as `Boundary`.
template <class Boundary, class Visit>
void ForEachBoundarySegment(CEntityDatabase* database, CEntityKey face, int depth, Visit&& visit) {
  const CTypedDtbObjectPtrR<CGAXOCurveBoundedSurface> bounded(database, face, true);
  for (const CEntityKey boundaryKey : bounded->boundaries) {
    const CTypedDtbObjectPtrR<Boundary> boundary(database, boundaryKey, true);
    // The segment's evaluator is a temporary that ends with this statement, so the visitor must
    // copy what it needs and keep no reference to it.
    for (const CEntityKey segment : boundary->segments) visit(*NestedEvaluator<EvaCurve>(database, segment, depth));
  }
}

void Extend(CInterval& interval, double value) {
  // Starting from the reversed infinite interval the callers use, the first value sets both ends.
  // NaN fails both comparisons and changes nothing.
  interval.lo = std::min(interval.lo, value);
  interval.hi = std::max(interval.hi, value);
}

// The range start, the whole numbers above its truncation up to the end, and the end unless it is one. Only
// whole numbers from 0 to the patch count are patch seams: a range reaching beyond them extends the first or
// last patch, and a file's range of 1e300 must not ask for that many breaks.
int TruncatedIntegerBreaks(std::vector<double>& breaks, const CInterval& range, int patches) {
  breaks.assign(1, range.lo);
  // With 4 patches, the range 0.5 to 2.5 gives 0.5, 1, 2, 2.5. With 3 patches, 0 to 5 gives 0, 1,
  // 2, 3, 5, because seams stop at the patch count while the range's own end is still added.
  const double top = std::min(std::trunc(range.hi), static_cast<double>(patches));
  // The lower limit 0 does the same for a start far below the patches: -3 to 2 gives -3, 0, 1, 2.
  for (double k = std::max(std::trunc(range.lo) + 1.0, 0.0); k <= top; k += 1.0) breaks.push_back(k);
  if (range.hi != top) breaks.push_back(range.hi);
  return static_cast<int>(breaks.size());
}

}  // namespace

EvaGAXOElementarySurface::EvaGAXOElementarySurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* surface = RequireEntity<CGAXOElementarySurface>(Entity(), "gaxo geometry\\EvaGAXOElementarySurface", 22);
  if (surface->position.IsNull()) return;
  const CTypedDtbObjectPtrR<CGAXOAxisPlacement3D> placement(args.database, surface->position, true);
  placement->GetFrame(&origin_, &xAxis_, &yAxis_, nullptr);
}

EvaGAXOPlane::EvaGAXOPlane(const CGeometryEvaluatorArgs& args) : EvaGAXOElementarySurface(args) {
  RequireEntity<CGAXOPlane>(Entity(), "gaxo geometry\\EvaGAXOPlane", 25);
  constexpr double kEmpty = std::numeric_limits<double>::infinity();
  // A plane has no extent of its own, so its ranges are collected from the faces lying on it. The
  // reversed ends mark that nothing has been found yet.
  CInterval u{kEmpty, -kEmpty}, v{kEmpty, -kEmpty};
  EntityList faces;
  // Goes through every face in the database, so making a plane evaluator costs more as the number
  // of faces grows.
  args.database->GetKeysOfType(faces, CGAXOCurveBoundedSurface::kTypeNumber);
  for (const CEntityKey face : faces) {
    {
      // This handle is gone at the end of the block, before ForEachBoundarySegment opens the same
      // face again.
      const CTypedDtbObjectPtrR<CGAXOCurveBoundedSurface> bounded(args.database, face, true);
      if (bounded->basisSurface != args.key) continue;
    }
    ForEachBoundarySegment<CGAXOCompositeCurve>(args.database, face, 0, [&](EvaCurve& segment) {
      std::vector<CVector3f> points;
      std::vector<std::uint32_t> words;
      segment.SamplePolyline(points, words);
      for (std::size_t i = 1; i < points.size(); ++i) {
        Extend(u, points[i].x);
        Extend(v, points[i].y);
      }
    });
  }
  // u is still reversed when no face gave a point; u and v are extended together, so testing one
  // is enough. The unit square then stands in, which the margin widens to -10 to 11.
  if (u.lo > u.hi) u = v = {0.0, 1.0};
  // The margin keeps the boundaries well inside the plane: points from 2 to 5 give a range of -8
  // to 15.
  SetParameterRanges({u.lo - kPlaneMargin, u.hi + kPlaneMargin}, {v.lo - kPlaneMargin, v.hi + kPlaneMargin});
}

int EvaGAXOPlane::GetUBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, uRange_); }
int EvaGAXOPlane::GetVBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, vRange_); }

CVector3d EvaGAXOPlane::Evaluate(double u, double v) { return ApplyTransformToPoint(origin_ + xAxis_ * u + yAxis_ * v); }

EvaGAXOSphericalSurface::EvaGAXOSphericalSurface(const CGeometryEvaluatorArgs& args)
    : EvaSphere(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* sphere = RequireEntity<CGAXOSphericalSurface>(Entity(), "gaxo geometry\\EvaGAXOSphericalSurface", 25);
  const CTypedDtbObjectPtrR<CGAXOAxisPlacement3D> placement(args.database, sphere->position, true);
  // Only the centre is asked for; the placement's axes do not reach the evaluator.
  placement->GetFrame(&centre_, nullptr, nullptr, nullptr);
  radius_ = sphere->radius;
}

EvaGAXOSurfaceOfRevolution::EvaGAXOSurfaceOfRevolution(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* revolution = RequireEntity<CGAXOSurfaceOfRevolution>(Entity(), "gaxo geometry\\EvaGAXOSurfaceOfRevolution", 25);
  curve_ = NestedEvaluator<EvaCurve>(args.database, revolution->sweptCurve, args.depth);
  {
    const CTypedDtbObjectPtrR<CGAXOAxis1Placement> placement(args.database, revolution->axisPosition, true);
    location_ = placement->location;
    axis_ = placement->axis;
  }
  CInterval v{0.0, kTwoPi};
  // u runs along the swept curve and v is the angle about the axis. A face as parent narrows v to
  // the angles its boundaries use; any other parent, such as a rectangular trimmed surface, leaves
  // the full turn.
  if (!args.parent.IsNull() && args.database->GetEntityTypeNumber(args.parent) == CGAXOCurveBoundedSurface::kTypeNumber) {
    constexpr double kEmpty = std::numeric_limits<double>::infinity();
    v = {kEmpty, -kEmpty};
    ForEachBoundarySegment<CGAXOBoundaryCurve>(args.database, args.parent, args.depth, [&](EvaCurve& segment) {
      CInterval x, y, z;
      // A segment that yields no box adds nothing to the range.
      if (!segment.SampleBox(x, y, z)) return;
      Extend(v, y.lo);
      Extend(v, y.hi);
    });
  }
  SetParameterRanges(curve_->ParameterRange(), v);
}

int EvaGAXOSurfaceOfRevolution::GetVBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, vRange_); }

CVector3d EvaGAXOSurfaceOfRevolution::Rotate(const CVector3d& q, double angle) const {
  // The foot is the projection of q on the axis, and r is the part at right angles to it that
  // turns. Dividing by the axis's squared length allows an axis of any length but zero.
  const CVector3d foot = location_ + axis_ * ((q - location_).Dot(axis_) / axis_.Dot(axis_));
  const CVector3d r = q - foot;
  // This is r turned by a right angle, with the same length as r. For axis (0, 0, 2) through the
  // origin and q = (3, 0, 5), the foot is (0, 0, 5), r is (3, 0, 0) and this is (0, 3, 0), so an
  // angle of pi / 2 gives (0, 3, 5).
  const CVector3d turned = CrossProduct(axis_, r) / std::sqrt(axis_.Dot(axis_));
  return foot + r * std::cos(angle) + turned * std::sin(angle);
}

CVector3d EvaGAXOSurfaceOfRevolution::Evaluate(double u, double v) {
  return ApplyTransformToPoint(Rotate(curve_->PointAt(u), v));
}

CVector3d EvaGAXOSurfaceOfRevolution::DerivativeU(double u, double v) {
  const CVector3d c = curve_->PointAt(u);
  // Rotate moves points, not vectors. Subtracting two rotated points cancels the axis location and
  // leaves the rotated curve derivative, which is exact up to rounding and not a finite
  // difference.
  return ApplyTransformToVector(Rotate(c + curve_->DerivativeAt(u, 0), v) - Rotate(c, v));
}

CVector3d EvaGAXOSurfaceOfRevolution::DerivativeV(double u, double v) {
  const CVector3d q = curve_->PointAt(u);
  // The same foot and right-angle vector as in Rotate, differentiated by the angle. The foot does
  // not depend on v and drops out, and a curve point on the axis gives a zero vector.
  const CVector3d r = q - (location_ + axis_ * ((q - location_).Dot(axis_) / axis_.Dot(axis_)));
  const CVector3d turned = CrossProduct(axis_, r) / std::sqrt(axis_.Dot(axis_));
  return ApplyTransformToVector(turned * std::cos(v) - r * std::sin(v));
}

EvaGAXOOffsetSurface::EvaGAXOOffsetSurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* offset = RequireEntity<CGAXOOffsetSurface>(Entity(), "GAXO Geometry\\EvaGAXOOffsetSurface", 21);
  basis_ = NestedEvaluator<EvaSurface>(args.database, offset->basisSurface, args.depth);
  basis_->FindCollapsedSpans();
  distance_ = offset->distance;
  SetParameterRanges(basis_->URange(), basis_->VRange());
}

CVector3d EvaGAXOOffsetSurface::Evaluate(double u, double v) {
  // The sign of the distance chooses the side of the basis surface, along its normal or against
  // it.
  return ApplyTransformToPoint(basis_->Evaluate(u, v) + basis_->NormalAt(u, v) * distance_);
}

EvaGAXORectangularTrimmedSurface::EvaGAXORectangularTrimmedSurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* trimmed =
      RequireEntity<CGAXORectangularTrimmedSurface>(Entity(), "gaxo geometry\\EvaGAXORectangularTrimmedSurface", 28);
  basis_ = NestedEvaluator<EvaSurface>(args.database, trimmed->basisSurface, args.depth, args.key);
  double v2 = trimmed->v2;
  // A surface of revolution made under this parent ends at 2 pi, so a larger v2 is cut back to
  // that. The lower end and other kinds of basis keep the stored values.
  if (args.database->GetEntityTypeNumber(trimmed->basisSurface) == CGAXOSurfaceOfRevolution::kTypeNumber)
    v2 = std::min(v2, basis_->VRange().hi);
  SetParameterRanges({trimmed->u1, trimmed->u2}, {trimmed->v1, v2});
}

int EvaGAXORectangularTrimmedSurface::GetUBreakPoints(std::vector<double>& breaks) {
  breaks.clear();
  return IntegerBreaks(breaks, uRange_);
}

int EvaGAXORectangularTrimmedSurface::GetVBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, vRange_); }

EvaGAXOParametricPatch::EvaGAXOParametricPatch(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      patch_(RequireEntity<CGAXOParametricPatch>(Entity(), "gaxo geometry\\EvaGAXOParametricPatch", 21)) {
  SetParameterRanges({0.0, 1.0}, {0.0, 1.0});
}

int EvaGAXOParametricPatch::GetUBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, uRange_); }
int EvaGAXOParametricPatch::GetVBreakPoints(std::vector<double>& breaks) { return SetRange(breaks, vRange_); }

// Adds up coefficient[j][i] * u^j * v^i, rows going with u and columns with v. du and dv are 0 or
// 1 and ask for the first derivative in that direction.
CVector3d EvaGAXOParametricPatch::Sum(double u, double v, int du, int dv) const {
  // Negative term counts are taken as 0, which leaves the sum empty.
  const int uTerms = std::max(patch_->uTerms, 0), vTerms = std::max(patch_->vTerms, 0);
  // One entry more than the terms, so entry 0 exists even without terms. It stays 1, so the
  // constant term is right at u = 0 or v = 0.
  std::vector<double> uPowers(static_cast<std::size_t>(uTerms) + 1, 1.0), vPowers(static_cast<std::size_t>(vTerms) + 1, 1.0);
  for (std::size_t k = 1; k < uPowers.size(); ++k) uPowers[k] = uPowers[k - 1] * u;
  for (std::size_t k = 1; k < vPowers.size(); ++k) vPowers[k] = vPowers[k - 1] * v;
  // Coefficients beyond the stored rows count as zero.
  const auto at = [](const std::vector<std::vector<double>>& grid, std::size_t row, std::size_t column) {
    return row < grid.size() && column < grid[row].size() ? grid[row][column] : 0.0;
  };
  CVector3d sum;
  // Starting at du and dv skips the terms whose derivative is zero and keeps the power index below
  // from going under 0.
  for (int j = du; j < uTerms; ++j)
    for (int i = dv; i < vTerms; ++i) {
      const auto row = static_cast<std::size_t>(j), column = static_cast<std::size_t>(i);
      // The power rule: for du = 1, dv = 0, j = 3 and i = 2 the factor is 3 * u^2 * v^2.
      const double factor = (du ? j : 1) * (dv ? i : 1) * uPowers[row - static_cast<std::size_t>(du)] *
                            vPowers[column - static_cast<std::size_t>(dv)];
      sum = sum + CVector3d{at(patch_->x, row, column), at(patch_->y, row, column), at(patch_->z, row, column)} * factor;
    }
  return sum;
}

CVector3d EvaGAXOParametricPatch::Evaluate(double u, double v) { return ApplyTransformToPoint(Sum(u, v, 0, 0)); }
CVector3d EvaGAXOParametricPatch::DerivativeU(double u, double v) { return ApplyTransformToVector(Sum(u, v, 1, 0)); }
CVector3d EvaGAXOParametricPatch::DerivativeV(double u, double v) { return ApplyTransformToVector(Sum(u, v, 0, 1)); }

EvaGAXOParametricSurface::EvaGAXOParametricSurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  constexpr const char* kSource = "gaxo geometry\\EvaGAXOParametricSurface";
  const auto* surface = RequireEntity<CGAXOParametricSurface>(Entity(), kSource, 22);
  uPatches_ = surface->uPatches;
  vPatches_ = surface->vPatches;
  SetParameterRanges({surface->uStart, surface->uEnd}, {surface->vStart, surface->vEnd});
  // The sign tests come first, so the casts here and in the loop are not compared for a negative
  // count. Surplus rows or columns are accepted.
  bool fits = uPatches_ > 0 && vPatches_ > 0 && surface->patches.size() >= static_cast<std::size_t>(uPatches_);
  for (const auto& row : surface->patches) {
    fits = fits && row.size() >= static_cast<std::size_t>(vPatches_);
    auto& holders = patches_.emplace_back();
    for (const CEntityKey key : row) holders.push_back(NestedEvaluator<EvaGAXOParametricPatch>(args.database, key, args.depth));
  }
  // Patch indexes the grid without a check of its own and depends on this one.
  if (!fits) ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);
}

int EvaGAXOParametricSurface::GetUBreakPoints(std::vector<double>& breaks) {
  return TruncatedIntegerBreaks(breaks, uRange_, uPatches_);
}

int EvaGAXOParametricSurface::GetVBreakPoints(std::vector<double>& breaks) {
  return TruncatedIntegerBreaks(breaks, vRange_, vPatches_);
}

// The patch a parameter falls in, clamped while still a double: a parameter far outside the surface (or NaN)
// has no int value to clamp.
static int PatchIndex(double t, int patches) {
  // The negated test sends NaN to the first patch along with zero and negative values.
  if (!(t > 0.0)) return 0;
  // With 3 patches, 2.4 falls in patch 2, and so does the end value 3, which has no patch of its
  // own.
  return static_cast<int>(std::min(std::trunc(t), static_cast<double>(patches - 1)));
}

EvaGAXOParametricPatch& EvaGAXOParametricSurface::Patch(double& u, double& v) {
  const int i = PatchIndex(u, uPatches_);
  const int j = PatchIndex(v, vPatches_);
  // The arguments are changed in place to the patch's local parameters, so callers must use them
  // only after this call: (2.4, 0.5) becomes (0.4, 0.5) on patch [2][0]. Outside the grid they
  // leave 0 to 1, and the edge patch's polynomial is extended.
  u -= i;
  v -= j;
  return *patches_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
}

CVector3d EvaGAXOParametricSurface::Evaluate(double u, double v) {
  EvaGAXOParametricPatch& patch = Patch(u, v);
  return ApplyTransformToPoint(patch.Evaluate(u, v));
}

CVector3d EvaGAXOParametricSurface::DerivativeU(double u, double v) {
  EvaGAXOParametricPatch& patch = Patch(u, v);
  // Patches are one unit wide, so moving to local parameters leaves derivatives unscaled. The
  // patch has applied its own transformation already; the surface's goes on top.
  return ApplyTransformToVector(patch.DerivativeU(u, v));
}

CVector3d EvaGAXOParametricSurface::DerivativeV(double u, double v) {
  EvaGAXOParametricPatch& patch = Patch(u, v);
  return ApplyTransformToVector(patch.DerivativeV(u, v));
}
