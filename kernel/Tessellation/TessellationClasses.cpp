#include "Tessellation/TessellationClasses.h"

#include "Database/EntityFactory.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/StockModel/StockModel.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {
template <class T>
CEntityBase* Make(std::int32_t) {
  return new T();
}
}  // namespace

void RegisterTessellationEntityClasses() {
  RegisterEntityClass(CTessSimpleCurve::kTypeNumber, &Make<CTessSimpleCurve>);
  RegisterEntityClass(CTessPCurve::kTypeNumber, &Make<CTessPCurve>);
  RegisterEntityClass(CTessSimpleNet::kTypeNumber, &Make<CTessSimpleNet>);
  RegisterEntityClass(CTessBoundary::kTypeNumber, &Make<CTessBoundary>);
  RegisterEntityClass(CTessWorkPlane::kTypeNumber, &Make<CTessWorkPlane>);
  RegisterEntityClass(TriangulatedSurfaceType::Plain, [](std::int32_t) -> CEntityBase* { return new CTriangulatedSurface(); });
  RegisterEntityClass(TriangulatedSurfaceType::Bad, &Make<CBadTriangulatedSurface>);
  RegisterEntityClass(TriangulatedSurfaceType::Full, &Make<CFullTriangulatedSurface>);
  RegisterEntityClass(TriangulatedSurfaceType::Untrimmed, &Make<CUntrimmedTriangulatedSurface>);
  RegisterEntityClass(TriangulatedSurfaceType::PCurve, &Make<CTriangulatedSurfacePCurve>);
  RegisterTessGridSurfaceClasses();
  RegisterStockModelClass();
}
