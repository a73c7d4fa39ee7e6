/*
 * Evaluates a surface made of a grid of polynomial patches. The constructor checks the entity's
 * class and lists and sets the parameter ranges. Each evaluation then locates the patch and the
 * local parameters for (u, v), sums that patch's coefficients for x, y and z, and transforms the
 * result. Points and both first derivatives share this path and differ only in the orders they
 * pass down.
 */
#include "Formats/VDA/Evaluators/EvaVDASurface.h"

#include "Formats/VDA/Entities/VDASurface.h"

namespace {

bool IsComplete(const VDASurface& s) {
  // Tested before the casts, because a negative count would become a huge unsigned one. For 2 by 3
  // patches the lists need 3 u parameters, 4 v parameters and 6 orders each way.
  if (s.uPatchCount < 1 || s.vPatchCount < 1) return false;
  const auto nps = static_cast<std::size_t>(s.uPatchCount), npt = static_cast<std::size_t>(s.vPatchCount);
  const std::size_t patches = nps * npt;
  if (s.uParameters.size() != nps + 1 || s.vParameters.size() != npt + 1) return false;
  if (s.uOrders.size() != patches || s.vOrders.size() != patches) return false;
  for (const auto* list : {&s.x, &s.y, &s.z}) {
    if (list->size() != patches) return false;
    for (std::size_t p = 0; p < patches; ++p) {
      if (s.uOrders[p] < 0 || s.vOrders[p] < 0) return false;
      if ((*list)[p].size() != static_cast<std::size_t>(s.uOrders[p]) * static_cast<std::size_t>(s.vOrders[p]))
        return false;
    }
  }
  return true;
}

}  // namespace

EvaVDASurface::EvaVDASurface(const CGeometryEvaluatorArgs& args)
    : EvaSurface(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent),
      surface_(dynamic_cast<const VDASurface*>(Entity())) {
  if (!surface_) ThrowAtSourceLocation("VDA Geometry\\VDASurface", __LINE__, MessageId::EntityWrongTypeInEvaluator);
  if (!IsComplete(*surface_)) ThrowAtSourceLocation("VDA Geometry\\VDASurface", __LINE__, MessageId::BadInputData);
  uRange_ = kUnsetParameterRange;
  vRange_ = kUnsetParameterRange;
  SetParameterRanges({surface_->uParameters.front(), surface_->uParameters.back()},
                     {surface_->vParameters.front(), surface_->vParameters.back()});
}

int EvaVDASurface::GetUBreakPoints(std::vector<double>& breaks) {
  breaks = surface_->uParameters;
  return static_cast<int>(breaks.size());
}

int EvaVDASurface::GetVBreakPoints(std::vector<double>& breaks) {
  breaks = surface_->vParameters;
  return static_cast<int>(breaks.size());
}

EvaVDASurface::PatchPoint EvaVDASurface::Locate(double u, double v) {
  const auto nps = static_cast<std::size_t>(surface_->uPatchCount);
  PatchPoint at;
  at.u = FindSegment(surface_->uParameters, nps, uCache_, u);
  at.v = FindSegment(surface_->vParameters, static_cast<std::size_t>(surface_->vPatchCount), vCache_, v);
  // Patches are numbered with u running fastest: with 3 patches in u, u index 2 and v index 1 give
  // patch 1 * 3 + 2 = 5. The lists of orders and coefficients all use this number.
  at.patch = at.v.index * nps + at.u.index;
  return at;
}

double EvaVDASurface::Sum(const std::vector<double>& a, std::size_t mu, std::size_t mv, const PatchPoint& at,
                          int uOrder, int vOrder) const {
  // Horner in u for each row, then in v over the rows.
  double sum = 0.0;
  // The constant row has no v derivative.
  const std::size_t lowestRow = vOrder ? 1 : 0;
  // Runs from the highest row down. The test comes before the decrement, so the unsigned j is
  // never used after wrapping, and no rows give 0. For three rows and vOrder 1 the result is 2 *
  // r2 * v + r1, with r1 and r2 the values of rows 1 and 2.
  for (std::size_t j = mv; j-- > lowestRow;) {
    const double* row = a.data() + j * mu;
    const double r = uOrder ? EvaluatePolynomialDerivative(row, mu, at.u.local) : EvaluatePolynomial(row, mu, at.u.local);
    sum = sum * at.v.local + (vOrder ? static_cast<double>(j) : 1.0) * r;
  }
  return sum;
}

CVector3d EvaVDASurface::Polynomial(const PatchPoint& at, int uOrder, int vOrder) const {
  const auto mu = static_cast<std::size_t>(surface_->uOrders[at.patch]);
  const auto mv = static_cast<std::size_t>(surface_->vOrders[at.patch]);
  return {Sum(surface_->x[at.patch], mu, mv, at, uOrder, vOrder), Sum(surface_->y[at.patch], mu, mv, at, uOrder, vOrder),
          Sum(surface_->z[at.patch], mu, mv, at, uOrder, vOrder)};
}

CVector3d EvaVDASurface::Evaluate(double u, double v) {
  return ApplyTransformToPoint(Polynomial(Locate(u, v), 0, 0));
}

CVector3d EvaVDASurface::DerivativeU(double u, double v) {
  const PatchPoint at = Locate(u, v);
  // The sum is differentiated by the local parameter, so dividing by the segment length turns it
  // into a derivative by u itself.
  return ApplyTransformToVector(Polynomial(at, 1, 0) / at.u.length);
}

CVector3d EvaVDASurface::DerivativeV(double u, double v) {
  const PatchPoint at = Locate(u, v);
  return ApplyTransformToVector(Polynomial(at, 0, 1) / at.v.length);
}
