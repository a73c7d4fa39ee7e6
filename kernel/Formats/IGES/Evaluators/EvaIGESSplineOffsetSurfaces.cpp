/*
 * Computes points and first derivatives on a grid of bicubic patches and on a surface lying at a
 * distance from another. A spline query goes through Patch, which finds the intervals holding u
 * and v and measures from their lower ends, then through Polynomials, which sums one bicubic for
 * x, y and z. The intervals found last stay in the evaluator, so even a plain evaluation changes
 * its state. The offset evaluator holds an evaluator of its base and asks it at each query; its
 * constructor settles the sign of the distance once, and later calls rely on that sign.
 */
#include "Formats/IGES/Evaluators/EvaIGESSplineOffsetSurfaces.h"

#include <cmath>

#include "Formats/IGES/Entities/Surfaces/IGESSplineOffsetSurfaces.h"
#include "Runtime/Exceptions.h"

namespace {

// The lower break index of the interval holding x, kept when the cached interval [lo, hi) still holds it.
void Locate(const std::vector<double>& breaks, int count, double x, int& lo, int& hi) {
  // Both indices start at 0, so hi > lo fails on the first call and forces a search.
  if (hi > lo && breaks[lo] <= x && x < breaks[hi]) return;
  lo = 0;
  hi = count;
  // Halving keeps lo at a break not above x, unless x lies below them all, when it stays 0; an x
  // past the last break ends in the last interval. With breaks {0, 1, 3, 4}, count 3 and x = 3,
  // mid 1 gives lo = 1, mid 2 gives lo = 2, and the interval is [3, 4). A count of 1 needs no
  // search.
  if (count > 1)
    while (hi >= lo + 2) {
      const int mid = (lo + hi) / 2;
      if (x >= breaks[mid])
        lo = mid;
      else
        hi = mid;
    }
}

// One bicubic coordinate of a patch, its 16 coefficients from `first` on in the order A..S; du, dv the orders
// of the derivative (0 or 1).
double Bicubic(const std::array<std::vector<double>, 48>& c, int first, std::size_t patch, double s, double t,
               int du, int dv) {
  double sum = 0.0;
  for (int row = 0; row < 4; ++row) {
    double tTerm = 0.0;
    // The zero row of a derivative is set apart because at t = 0 it would be 0 times pow(0, -1),
    // an infinity, and so NaN. The undifferentiated constant term is fine there, as pow(0, 0) is
    // 1.
    if (dv == 0)
      tTerm = std::pow(t, row);
    else
      tTerm = row == 0 ? 0.0 : row * std::pow(t, row - 1);
    for (int column = 0; column < 4; ++column) {
      double sTerm = 0.0;
      if (du == 0)
        sTerm = std::pow(s, column);
      else
        sTerm = column == 0 ? 0.0 : column * std::pow(s, column - 1);
      // The row is the power of t and the column the power of s: with first = 16, row 2 and column
      // 1, entry 25 multiplies s * t^2.
      sum += c[static_cast<std::size_t>(first + row * 4 + column)][patch] * sTerm * tTerm;
    }
  }
  return sum;
}

// The base's unit normal: from its derivatives, stepped off a collapsed span where they give none. (The
// collapsed-span search takes a closed surface's seam, whose ends meet, for a collapsed span.)
CVector3d UnitNormal(EvaSurface& base, double u, double v) {
  const CVector3d n = CrossProduct(base.DerivativeU(u, v), base.DerivativeV(u, v));
  const double length = std::sqrt(n.Dot(n));
  return length > 0.0 ? n / length : base.NormalAt(u, v);
}

}  // namespace

EvaIGESParametricSplineSurface::EvaIGESParametricSplineSurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  entity_ = dynamic_cast<const IGESParametricSplineSurface*>(Entity());
  if (!entity_)
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESParametricSplineSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  // m intervals need m + 1 breaks. The check also guarantees at least two of them, which front(),
  // back() and the search in Locate depend on.
  if (entity_->m <= 0 || entity_->n <= 0 || static_cast<int>(entity_->tu.size()) != entity_->m + 1 ||
      static_cast<int>(entity_->tv.size()) != entity_->n + 1)
    ThrowAtSourceLocation("IGES Geometry\\EvaIGESParametricSplineSurface", __LINE__, MessageId::BadInputData);
  SetParameterRanges({entity_->tu.front(), entity_->tu.back()}, {entity_->tv.front(), entity_->tv.back()});
}

int EvaIGESParametricSplineSurface::GetUBreakPoints(std::vector<double>& breaks) {
  breaks = entity_->tu;
  return static_cast<int>(breaks.size());
}

int EvaIGESParametricSplineSurface::GetVBreakPoints(std::vector<double>& breaks) {
  breaks = entity_->tv;
  return static_cast<int>(breaks.size());
}

std::size_t EvaIGESParametricSplineSurface::Patch(double u, double v, double& s, double& t) {
  Locate(entity_->tu, entity_->m, u, uLo_, uHi_);
  Locate(entity_->tv, entity_->n, v, vLo_, vHi_);
  // Measured in the units of u and not scaled to [0, 1], so a derivative in s is already the
  // derivative in u and needs no chain-rule factor.
  s = u - entity_->tu[static_cast<std::size_t>(uLo_)];
  t = v - entity_->tv[static_cast<std::size_t>(vLo_)];
  // Patches are numbered with v running fastest: with n = 4, u interval 2 and v interval 1 give
  // patch 9.
  return static_cast<std::size_t>(uLo_) * static_cast<std::size_t>(entity_->n) + static_cast<std::size_t>(vLo_);
}

CVector3d EvaIGESParametricSplineSurface::Polynomials(double u, double v, int du, int dv) {
  double s = 0.0, t = 0.0;
  const std::size_t patch = Patch(u, v, s, t);
  const auto& c = entity_->coefficients;
  return {Bicubic(c, 0, patch, s, t, du, dv), Bicubic(c, 16, patch, s, t, du, dv), Bicubic(c, 32, patch, s, t, du, dv)};
}

CVector3d EvaIGESParametricSplineSurface::Evaluate(double u, double v) { return ApplyTransformToPoint(Polynomials(u, v, 0, 0)); }

CVector3d EvaIGESParametricSplineSurface::DerivativeU(double u, double v) {
  return ApplyTransformToVector(Polynomials(u, v, 1, 0));
}

CVector3d EvaIGESParametricSplineSurface::DerivativeV(double u, double v) {
  return ApplyTransformToVector(Polynomials(u, v, 0, 1));
}

EvaIGESOffsetSurface::EvaIGESOffsetSurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* entity = dynamic_cast<const IGESOffsetSurface*>(Entity());
  if (!entity) ThrowAtSourceLocation("IGES Geometry\\EvaIGESOffsetSurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  EvaluatorHolder<EvaSurface> none;
  base_.Assign(CreateGeometryEvaluator(args.database, entity->surface, args.workPlane, args.depth, args.reserved, none,
                                       -1, CEntityKey()));
  // Has to come before the first UnitNormal, whose fallback steps off collapsed spans.
  base_->FindCollapsedSpans();
  const CInterval u = base_->URange(), v = base_->VRange();
  const CVector3d normal = UnitNormal(*base_, 0.5 * (u.lo + u.hi), 0.5 * (v.lo + v.hi));
  // A zero product keeps the distance as given, while a NaN one counts as reversed. With a normal
  // of (0, 0, 1), an indicator of (0, 0, -1) and a distance of 2, the product is -1 and distance_
  // becomes -2, which moves points towards -z.
  const bool reversed = !(entity->nx * normal.x + entity->ny * normal.y + entity->nz * normal.z >= 0.0);
  distance_ = reversed ? -entity->distance : entity->distance;
  SetParameterRanges(u, v);
}

CVector3d EvaIGESOffsetSurface::Evaluate(double u, double v) {
  return ApplyTransformToPoint(base_->Evaluate(u, v) + UnitNormal(*base_, u, v) * distance_);
}

CVector3d EvaIGESOffsetSurface::DerivativeU(double u, double v) { return ApplyTransformToVector(base_->DerivativeU(u, v)); }
CVector3d EvaIGESOffsetSurface::DerivativeV(double u, double v) { return ApplyTransformToVector(base_->DerivativeV(u, v)); }

int EvaIGESOffsetSurface::RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result) {
  const int kind = base_->RecogniseCylinderOrCone(query, result);
  if (kind == CylinderConeKind::Cylinder || kind == CylinderConeKind::PartialCylinder) {
    // The sum is formed before either diameter is written, so both get the same value: a diameter
    // of 10 with distance_ = -1.5 gives 7.
    result.diameter1 = result.diameter2 = result.diameter1 + 2.0 * distance_;
    return kind;
  }
  // The base may have filled result by now, so the caller has to go by the returned kind and not
  // by the fields.
  if (kind == CylinderConeKind::Cone || kind == CylinderConeKind::PartialCone) return CylinderConeKind::NotRecognised;
  return kind;
}
