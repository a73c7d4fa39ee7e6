// The readers' face: the boundaries come from the library's parameter-space view of the face, not from the
// face record's own boundary list, so that they evaluate on the basis surface.

#include <memory>

#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"
#include "Formats/GAXO/Toolkit/ToolkitFunctions.h"

namespace {

constexpr std::int32_t kMaxInnerBoundaries = 1 << 20;

}  // namespace

CEntityKey CGAXOFile::ConvertFaceFromParameterSpace(const TkCurveBoundedSurface* r) {
  if (!r || !toolkit_) return {};
  const char* kind = "curve-bounded surface";
  const Visit visit(*this, r, kind);
  if (!visit) return {};
  auto* face = const_cast<TkCurveBoundedSurface*>(r);
  // Each boundary record is the library's until released, whatever ends the conversion.
  const auto release = [this](void* boundary) {
    if (boundary) toolkit_->fre_composite_curve(boundary);
  };
  std::vector<CEntityKey> boundaries;
  {
    const std::unique_ptr<void, decltype(release)> outer(toolkit_->get_outer_boundary_2d(face), release);
    boundaries.push_back(ConvertOuterBoundary2D(static_cast<TkCompositeCurve*>(outer.get())));
  }
  const int inner = toolkit_->get_nb_inner(face);
  if (inner < 0 || inner > kMaxInnerBoundaries) {
    WarnMalformed(kind, "the count of inner boundaries is negative or too large");
    return {};
  }
  for (int i = 0; i < inner; ++i) {
    const std::unique_ptr<void, decltype(release)> boundary(toolkit_->get_inner_boundary_2d(face, i), release);
    boundaries.push_back(ConvertInnerBoundary2D(static_cast<TkCompositeCurve*>(boundary.get())));
  }
  const CEntityKey basis = ConvertSurfaceRecord(r->basisSurface);
  return Make<CGAXOCurveBoundedSurface>(&r->header, [&](CGAXOCurveBoundedSurface& e) {
    e.basisSurface = basis;
    e.boundaryCount = static_cast<std::int32_t>(boundaries.size());
    e.boundaries = std::move(boundaries);
    e.implicitOuter = r->implicitOuter;
  });
}
