#include "Entry/SlicePlanServices.h"

#include "Database/CollectionMemberServices.h"
#include "Database/EntityDatabase.h"
#include "Database/MeasureVectorRange.h"
#include "Entry/PlanExecution.h"
#include "Plans/DetectTopSurfacesPlan.h"
#include "Runtime/Exceptions.h"
#include "Templates/DtbObjectPtr.h"
#include "Plans/EvaBoundariesPlan.h"
#include "Tessellation/RawSurface.h"
#include "Tessellation/TessBoundary.h"
#include "Tessellation/TriangulatedSurface.h"

namespace {

// A mesh's only fact is where it came from: one read straight from a file has no source entity and is
// therefore a top surface; one tessellated from CAD geometry stands in for that geometry.
void ReadMeshFacts(const CEntityBase& entity, CTopSurfaceFacts& facts) {
  if (const auto* mesh = dynamic_cast<const CTessGeometryBase*>(&entity)) facts.sourceKey = mesh->sourceKey;
}

// Collections measure their tessellated members: without these answers every box of a plan's output would be
// empty and a bounding box plan would see the single point (0, 0, 0) wherever the model lies.
class CTessellatedMemberServices final : public CCollectionMemberServices {
public:
  bool GetTessellatedBox(const CEntityBase& member, CBox3f& box) const override {
    const auto* geometry = dynamic_cast<const CTessGeometryBase*>(&member);
    if (!geometry) return false;
    box = geometry->box;
    return true;
  }
  void MeasureMember(CEntityDatabase& database, CEntityKey key,
                     std::span<CMeasureVectorRange* const> measures) const override {
    CDtbObjectPtrR<CEntityBase> member = database.OpenForRead(key, true);
    const auto feed = [&](const auto& points) {
      for (CMeasureVectorRange* measure : measures)
        for (const CVector3f& p : points) measure->AddPoint(p);
    };
    if (const auto* raw = dynamic_cast<const CTessRawSurface*>(member.get())) {
      feed(raw->vertices);
    } else if (const auto* surface = dynamic_cast<const CTriangulatedSurface*>(member.get())) {
      feed(surface->points);
    } else if (const auto* linear = dynamic_cast<const CTessLinearBase*>(member.get())) {
      for (CMeasureVectorRange* measure : measures)
        for (int i = 0; i < linear->points.Count(); ++i) measure->AddPoint(linear->points.Get(i));
    } else {
      ThrowAtSourceLocation("Entry\\SlicePlanServices", __LINE__, MessageId::EntityWrongTypeInEvaluator);
    }
  }
};

}  // namespace

void InstallSlicePlanServices() {
  SetCollectionMemberServices(std::make_shared<CTessellatedMemberServices>());
  // The Logging* natives reach the reports of the scheduler attached to their database.
  SetRunReportsFinder([](CEntityDatabase& database) { return dynamic_cast<CRunReports*>(database.PlanExecution()); });
  RegisterBoundaryPlans();
  RegisterDetectTopSurfacesPlan();
  // The box plan's rectangle is a plain closed boundary entity; it is not cut into toolpath frags.
  SetRectangleBoundaryMaker([](CEntityDatabase* database, const CBox3f& box) {
    return CreateBoundaryFromBox(database, box, false);
  });
  for (const std::int32_t type : {RawSurfaceType::StereoLithography, RawSurfaceType::Raw, TriangulatedSurfaceType::Plain,
                                  TriangulatedSurfaceType::Bad})
    RegisterTopSurfaceFactReader(type, ReadMeshFacts);
}
