#include <mutex>

#include "Database/CollectionRegistration.h"
#include "Entry/KernelEntry.h"
#include "Entry/SlicePlanServices.h"
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"
#include "SystemFunctions/MachiningNatives.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Mesh/MeshDatabaseReaders.h"
#include "IGES/IGESDatabaseReader.h"
#include "IGESGeometry/IGESGeometryClasses.h"
#include "Mesh/STLDatabaseReader.h"
#include "Plans/Passes/AxiallyOffsetPassesEvaluator.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Passes/ConstantStepoverEvaluator.h"
#include "Plans/Database/DatabasePlans.h"
#include "Plans/Database/DetectTopSurfacesPlan.h"
#include "Plans/Database/EvaBoundariesPlan.h"
#include "Plans/Database/EvaSurfaceTessellationPlan.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/Linking/GeneralLinkerEvaluator.h"
#include "Plans/ZLevel/HorizontalAreaPasses.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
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
#include "Tessellation/TessellationClasses.h"
#include "VDA/VDADatabaseReader.h"
#include "VDAGeometry/VDAGeometryClasses.h"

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
    RegisterMeshDatabaseReaders();
    RegisterIGESGeometryClasses();
    RegisterIGESDatabaseReader();
    RegisterVDAGeometryClasses();
    RegisterVDADatabaseReader();
    RegisterPostClasses();
    InstallSlicePlanServices();
    InstallSystemFunctionNatives();
    InstallMachiningNatives();
  });
}
