#include "Entry/SlicePlanServices.h"

#include "Database/EntityDatabase.h"
#include "Entry/PlanExecution.h"
#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/Entities/Structure/IGESSubfigures.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TriangulatedSurface.h"

namespace {

// A mesh's only fact is where it came from: one read straight from a file has no source entity and is
// therefore a top surface; one tessellated from CAD geometry stands in for that geometry.
void ReadMeshFacts(const CEntityBase& entity, CTopSurfaceFacts& facts) {
  if (const auto* mesh = dynamic_cast<const CTessGeometryBase*>(&entity)) facts.sourceKey = mesh->sourceKey;
}

// An IGES entity's subordinate switch and blank status, which the top-curve and top-surface selections test;
// the surface that a trimmed, bounded or offset surface stands for, which is then no top surface of its own;
// and the copies a subfigure instance placed.
void ReadIGESFacts(const CEntityBase& entity, CTopSurfaceFacts& facts) {
  if (const auto* iges = dynamic_cast<const IGESBase*>(&entity)) {
    facts.dependency = iges->GetSubordinateSwitch();
    facts.blankStatus = iges->GetBlankStatus();
    const CEntityKey* surface = iges->GetSurfaceKey();
    if (surface && !surface->IsNull() && *surface != entity.Key()) facts.referenced.Append(*surface);
  }
  if (const auto* instance = dynamic_cast<const IGESSingularSubfigureInstance*>(&entity))
    for (CEntityKey copy : instance->expansion) facts.members.Append(copy);
}

}  // namespace

void InstallSlicePlanServices() {
  // The Logging* natives reach the reports of the scheduler attached to their database.
  SetRunReportsFinder([](CEntityDatabase& database) { return dynamic_cast<CRunReports*>(database.PlanExecution()); });
  RegisterBoundaryPlans();
  RegisterDetectTopSurfacesPlan();
  // The box plan's rectangle is a plain closed boundary entity; its output holds the boundary's frag.
  SetRectangleBoundaryMaker([](CEntityDatabase* database, const CBox3f& box) {
    return BoundaryFromBox(database, box, false);
  });
  for (const std::int32_t type : {RawSurfaceType::StereoLithography, RawSurfaceType::Raw, TriangulatedSurfaceType::Plain,
                                  TriangulatedSurfaceType::Bad})
    RegisterTopSurfaceFactReader(type, ReadMeshFacts);
  // The IGES classes built so far: the curves, the entities curves are built into, and the surfaces.
  for (const std::int32_t type : {100, 102, 104, 106, 110, 112, 126, 130, 142, 108, 114, 118, 120, 122, 128, 140,
                                  141, 143, 144, 158, 190, 192, 194, 196, 198, 408})
    RegisterTopSurfaceFactReader(type, ReadIGESFacts);
}
