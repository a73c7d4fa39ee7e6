/*
 * Ties each plan type number to a factory that creates the plan, an evaluator that runs it and a
 * dialog for it. The number is the shared key, so all three registrations of a plan must use the
 * same one. The five work plane types share one dialog and two evaluators, while the VRML and
 * bitmap writers each have their own.
 */
#include "Database/EntityFactory.h"
#include "UI/PlanDialogWorkPlane.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Plans/Transform/BitmapWriterPlan.h"
#include "Plans/Transform/TransformToolpathPlan.h"
#include "Plans/Transform/VRMLWriterPlan.h"
#include "Plans/Transform/WorkPlaneTransformationPlan.h"

void RegisterTransformPlans() {
  // The lambda initialises a function-local static, so the first call registers everything and
  // later calls skip it. If a registration throws, the next call starts again from the top.
  static const bool registered = [] {
    namespace types = TransformPlanTypes;
    RegisterEntityClass(types::SurfaceTessellation,
                        [](std::int32_t) -> CEntityBase* { return new CTransformSurfaceTessellationPlan(); });
    RegisterEntityClass(types::CurveTessellation,
                        [](std::int32_t) -> CEntityBase* { return new CTransformCurveTessellationPlan(); });
    RegisterEntityClass(types::Toolpath, [](std::int32_t) -> CEntityBase* { return new CTransformToolpathPlan(); });
    RegisterEntityClass(types::Boundaries2D,
                        [](std::int32_t) -> CEntityBase* { return new CTransform2DBoundariesPlan(); });
    RegisterEntityClass(types::Boundaries3D,
                        [](std::int32_t) -> CEntityBase* { return new CTransform3DBoundariesPlan(); });
    RegisterEntityClass(CVRMLWriterPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CVRMLWriterPlan(); });
    RegisterPlanEvaluatorClass<EvaWorkPlaneTransformationPlan>(types::SurfaceTessellation);
    RegisterPlanEvaluatorClass<EvaWorkPlaneTransformationPlan>(types::CurveTessellation);
    // Toolpaths and both boundary types can share this evaluator because its Execute takes a
    // CTessBoundaryCollection from the input plan and never looks at the plan's own type.
    RegisterPlanEvaluatorClass<EvaTransformToolpathFragPlan>(types::Toolpath);
    RegisterPlanEvaluatorClass<EvaTransformToolpathFragPlan>(types::Boundaries2D);
    RegisterPlanEvaluatorClass<EvaTransformToolpathFragPlan>(types::Boundaries3D);
    RegisterPlanEvaluatorClass<EvaVRMLWriterPlan>(CVRMLWriterPlan::kTypeNumber);
    // A further work plane type must join this list too, or it gets no dialog here.
    for (const std::int32_t type : {types::SurfaceTessellation, types::CurveTessellation, types::Toolpath,
                                    types::Boundaries2D, types::Boundaries3D})
      RegisterPlanDialog(type, MakePlanDialog<CWorkPlaneDlg>);
    RegisterPlanDialog(CVRMLWriterPlan::kTypeNumber, MakePlanDialog<CVRMLWriterDlg>);
    RegisterEntityClass(CBitmapWriterPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CBitmapWriterPlan(); });
    RegisterPlanEvaluatorClass<EvaBitmapWriterPlan>(CBitmapWriterPlan::kTypeNumber);
    RegisterPlanDialog(CBitmapWriterPlan::kTypeNumber, MakePlanDialog<CBitmapWriterDlg>);
    return true;
  }();
  (void)registered;
}
