/*
 * Fills the kernel's registries once per process: the first call of RegisterKernelClasses runs the
 * whole list, and a concurrent caller waits until it is finished. The list also installs the small
 * adapters defined here, through which other areas reach the scheduler, the readers' point
 * entities and the drilling data by callback. The compaction adapter finds the scheduler through
 * the database it is given and has no state of its own, so one shared instance can serve several
 * databases.
 */
#include <mutex>

#include "Database/CollectionRegistration.h"
#include "Entry/KernelEntry.h"
#include "Entry/SlicePlanServices.h"
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"
#include "SystemFunctions/MachiningNatives.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Entry/MeshDatabaseReaders.h"
#include "Entry/IGESDatabaseReader.h"
#include "Formats/GAXO/Entities/GAXOPlacements.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Plans/PlanarPatches/PlanarPatchBuilder.h"
#include "Formats/IGES/Entities/Curves/IGESPoint.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Entry/STLDatabaseReader.h"
#include "Plans/Passes/AxiallyOffsetPassesEvaluator.h"
#include "Plans/CataloguePlan.h"
#include "Plans/AreaDetection/AreaDetectionRegistration.h"
#include "Plans/Boundaries/BoundaryPlanRegistration.h"
#include "Plans/Editing/EditingPlanRegistration.h"
#include "Plans/Lettering/FontGeometryPlan.h"
#include "Plans/Utility/CompactMemoryPlan.h"
#include "Plans/Utility/ProjectSettingsPlan.h"
#include "Plans/Utility/UtilityPlanRegistration.h"
#include "Entry/PlanDefaults.h"
#include "Entry/PlanExecution.h"
#include "Plans/Passes/ConstantStepoverEvaluator.h"
#include "Plans/Loading/DatabasePlans.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/Linking/GeneralLinkerEvaluator.h"
#include "Plans/ZLevel/HorizontalAreaPasses.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
#include "UI/ArchivePropertiesSheet.h"
#include "Plans/Passes/PencilPassesPlan.h"
#include "Plans/Passes/PlanarPatchPlan.h"
#include "Plans/Passes/SisterToolingEvaluator.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Tessellation/Evaluators/DrawingCollections.h"
#include "Tessellation/Evaluators/EvaStockModel.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurfacePCurve.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Post/PostClasses.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "Tessellation/Evaluators/TessMemberServices.h"
#include "Plans/Transform/WorkPlaneTransformationPlan.h"
#include "Plans/StockModel/StockModelPlanRegistration.h"
#include "Diagnostics/DatabaseMacroWriter.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/TessellationClasses.h"
#include "Entry/TMDatabaseReader.h"
#include "Entry/ToolkitDatabaseReaders.h"
#include "Entry/VDADatabaseReader.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "Formats/VDA/Entities/VDAPoints.h"

namespace {

// The compaction plan's view of the scheduler that runs the database's plans.
class CExecutionCompactionScheduler final : public CCompactionScheduler {
public:
  // Walks the records under the scheduler's lock, so the list cannot change on the way. The result
  // is a snapshot: the lock is released before the return, and a plan may leave the pending state
  // afterwards. A database with no execution, or one of another type, gives an empty list.
  EntityList PendingPlans(CEntityDatabase& database) override {
    EntityList pending(true);
    if (CPlanExecution* execution = dynamic_cast<CPlanExecution*>(database.PlanExecution())) {
      const std::lock_guard guard(execution->Scheduler().GetLock());
      for (const auto& record : execution->Scheduler().GetRecords())
        if (record->IsPending()) pending.InsertSorted(record->GetPlanKey());
    }
    return pending;
  }
  // Drops the records and runs the work under one hold of the lock, so another thread that takes
  // the lock cannot see the records gone and the work still undone. The records go first; if the
  // work then throws, the lock is released but they stay dropped.
  void DropPlanRecords(CEntityDatabase& database, const EntityList& plans,
                       const std::function<void()>& work) override {
    CPlanExecution* execution = dynamic_cast<CPlanExecution*>(database.PlanExecution());
    // Without an execution there are no records to drop, but the caller's work must still be done.
    if (!execution) return work();
    const std::lock_guard guard(execution->Scheduler().GetLock());
    execution->Scheduler().DropRecords(plans.Elements());
    work();
  }
};

// The drilling data plan reads the positions of the readers' point entities (the doubles as stored).
void RegisterDrillingPointEntities() {
  // The callback is registered under a type number, and the cast then checks the class itself: an
  // entity of another class gives no position instead of a misread one. The two registrations
  // below keep the same rule.
  RegisterDrillingPointEntity(116, [](const CEntityBase& entity) -> std::optional<CVector3d> {
    if (const auto* point = dynamic_cast<const IGESPoint*>(&entity)) return point->point;
    return std::nullopt;
  });
  RegisterDrillingPointEntity(CGAXOCartesianPoint::kTypeNumber, [](const CEntityBase& entity) -> std::optional<CVector3d> {
    if (const auto* point = dynamic_cast<const CGAXOCartesianPoint*>(&entity)) return point->point;
    return std::nullopt;
  });
  RegisterDrillingPointEntity(VDAPoint::kTypeNumber, [](const CEntityBase& entity) -> std::optional<CVector3d> {
    // This class stores three separate coordinates, so the vector is put together here, where the
    // other two hand over their point as it is.
    if (const auto* point = dynamic_cast<const VDAPoint*>(&entity)) return CVector3d(point->x, point->y, point->z);
    return std::nullopt;
  });
}

// The macro writer gives back each drilling datum's whole record.
void InstallDrillingRecordReader() {
  // The order is the contract, since the array carries no names: position in 0 to 2, direction in
  // 3 to 5, then depth in 6, diameter in 7 and bottom diameter in 8. An entity that is no drilling
  // datum gives no record.
  InstallDrillingPointReader([](const CEntityBase& entity) -> std::optional<std::array<double, 9>> {
    const auto* datum = dynamic_cast<const CDrillingData*>(&entity);
    if (!datum) return std::nullopt;
    const CVector3f& p = datum->GetPosition();
    const CVector3f& d = datum->GetDirection();
    return std::array<double, 9>{p.x, p.y, p.z, d.x, d.y, d.z, datum->GetDepth(), datum->GetDiameter(),
                                 datum->GetBottomDiameter()};
  });
}

}  // namespace

// Static libraries drop registrations made by static initialisers, so the entry registers every area here.
void RegisterKernelClasses() {
  // If a registration throws, the flag stays unset and the next call starts the list again from
  // the top, so entries that already ran are run twice. Nothing in the list may call
  // RegisterKernelClasses itself, as it would wait for the very call it is part of.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
    RegisterTriangulatedSurfaceEvaluators();
    RegisterTriangulatedSurfacePCurveEvaluator();
    RegisterRawSurfaceEvaluators();
    RegisterStockModelEvaluator();
    RegisterTessCurveEvaluators();
    RegisterDrawingCollectionEvaluators();
    RegisterSurfaceCollectionEvaluators();
    RegisterToolpathClasses();
    InstallTessMemberServices();
    InstallToolpathMemberServices();
    RegisterPlanFramework();
    RegisterGridPassesPlans();
    RegisterZProfilePlans();
    RegisterHorizontalAreaPassesPlan();
    // Keep this ahead of the file reader registrations further down, which expect the loader plans
    // to be registered already.
    RegisterDatabasePlans();
    // The plans that main macros create from their loader plan onwards.
    RegisterDetectTopSurfacesPlan();
    RegisterTessellationPlans();
    RegisterBoundaryPlans();
    RegisterBoundaryPlanFamily();
    RegisterAreaDetectionPlans();
    RegisterUtilityPlans();
    RegisterFontGeometryPlan();
    RegisterArchivePropertiesSheet();
    RegisterEditingPlanFamily();
    // The settings are fetched at each load, not captured here, so a load uses those in force at
    // that moment. The run's own first load, in RunGuarded, calls LoadPlanDefaults directly with
    // the default profile and does not pass through this hook.
    SetPlanDefaultsLoader([](CEntityDatabase& database, const CString& profile) {
      return LoadPlanDefaults(database, KernelSettings::Get(), profile);
    });
    SetCompactionScheduler(std::make_shared<CExecutionCompactionScheduler>());
    RegisterGeneralLinkerEvaluator();
    RegisterSisterToolingEvaluator();
    RegisterAxiallyOffsetPassesEvaluator();
    RegisterConstantStepoverPasses();
    RegisterPlanarPatchPlan();
    InstallPlanarPatchBuilder(BuildPlanarPatches);
    RegisterFilletSurfacesPlan();
    RegisterPencilPassesPlan();
    RegisterTransformPlans();
    RegisterStockModelPlans();
    RegisterSTLDatabaseReader();
    // Four formats share one template here: a file exception during recognition counts as "not
    // this format", while a load that recorded an error is refused whole, even if some triangles
    // were read.
    RegisterMeshDatabaseReaders();
    RegisterIGESGeometryClasses();
    RegisterIGESDatabaseReader();
    RegisterVDAGeometryClasses();
    RegisterVDADatabaseReader();
    RegisterToolMakerDatabaseReader();
    RegisterGAXOGeometryClasses();
    RegisterToolkitDatabaseReaders();
    RegisterDrillingPointEntities();
    InstallDrillingRecordReader();
    RegisterPostClasses();
    InstallSlicePlanServices();
    InstallSystemFunctionNatives();
    InstallMachiningNatives();
  });
}
