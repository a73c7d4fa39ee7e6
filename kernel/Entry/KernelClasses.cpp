#include <mutex>

#include "Database/CollectionRegistration.h"
#include "Entry/KernelEntry.h"
#include "Entry/SlicePlanServices.h"
#include "Machining/EvaDrawSurfaceCollection.h"
#include "SystemFunctions/MachiningNatives.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/ToolpathMemberServices.h"
#include "Mesh/STLDatabaseReader.h"
#include "Plans/AxiallyOffsetPassesEvaluator.h"
#include "Plans/CataloguePlan.h"
#include "Plans/ConstantStepoverEvaluator.h"
#include "Plans/DatabasePlans.h"
#include "Plans/DetectTopSurfacesPlan.h"
#include "Plans/EvaBoundariesPlan.h"
#include "Plans/EvaSurfaceTessellationPlan.h"
#include "Plans/EvaZProfilePlan.h"
#include "Plans/GeneralLinkerEvaluator.h"
#include "Plans/HorizontalAreaPasses.h"
#include "Plans/GridPassesPlan.h"
#include "Plans/GridPassesPlanEntities.h"
#include "Plans/FilletSurfacesPlan.h"
#include "Plans/PencilPassesPlan.h"
#include "Plans/PlanarPatchPlan.h"
#include "Plans/SisterToolingEvaluator.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Tessellation/DrawingCollections.h"
#include "Tessellation/EvaStockModel.h"
#include "Tessellation/EvaTriangulatedSurface.h"
#include "Tessellation/EvaTriangulatedSurfacePCurve.h"
#include "Tessellation/PolylineWalk.h"
#include "Tessellation/RawSurfaceClasses.h"
#include "Tessellation/RawSurfaceEvaluator.h"
#include "Tessellation/TessMemberServices.h"
#include "Tessellation/TessellationClasses.h"

// Static libraries drop registrations made by static initialisers, so the entry registers every area here.
void RegisterKernelClasses() {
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
    RegisterDatabasePlans();
    // The plans that main macros create from their loader plan onwards.
    RegisterDetectTopSurfacesPlan();
    RegisterTessellationPlans();
    RegisterBoundaryPlans();
    RegisterGeneralLinkerEvaluator();
    RegisterSisterToolingEvaluator();
    RegisterAxiallyOffsetPassesEvaluator();
    RegisterConstantStepoverPasses();
    RegisterPlanarPatchPlan();
    RegisterFilletSurfacesPlan();
    RegisterPencilPassesPlan();
    RegisterSTLDatabaseReader();
    InstallSlicePlanServices();
    InstallSystemFunctionNatives();
    InstallMachiningNatives();
  });
}
