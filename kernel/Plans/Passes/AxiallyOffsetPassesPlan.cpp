/*
 * Declares the inputs and default expressions of the plan that copies another plan's passes at
 * several heights, and registers its class under its type number.
 */
#include "Plans/Passes/AxiallyOffsetPassesPlan.h"

#include "Database/EntityFactory.h"
#include "PlanFramework/PlanParameter.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

CAxiallyOffsetPassesPlan::CAxiallyOffsetPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  AddInput(ParameterId::MachiningPassesIn, PlanLinkKind::Dependency);
  // The model and boundaries are those of the plan whose passes are copied.
  const CString input = FormatParameterCall(ParameterId::MachiningPassesIn);
  // Each default is an expression that looks up the same parameter id on the input plan, so it
  // follows that plan instead of holding a key of its own.
  for (const ParameterId id :
       {ParameterId::Surfaces, ParameterId::ProtectedSurfaces, ParameterId::ConstraintBoundaries})
    AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None,
                           u"EvaluateE(" + input + u", " + IntToString(ToInt(id)) + u")");
  // The default stepdown follows the corner radius: radius 3.0 gives 0.6 for a ball-nosed tool and
  // 1.0 otherwise, while radius 0.0 gives 1.0 rather than a zero step.
  const CString radius = FormatParameterCall(ParameterId::ToolCornerRadius);
  AddRealExpressionParameter(ParameterId::Stepdown, QuantityKind::Length,
                             u"(" + radius + u" == 0.0) ? 1.0 : " + radius + u" / (" +
                                 FormatParameterCall(ParameterId::ToolIsBallNosed) + u" ? 5.0 : 3.0)",
                             u"DDV_MinDistanceEx(%1, 0)");
  AddExpressionParameter(ParameterId::NumberOfOffsets, CMacroType::Int, QuantityKind::None, IntToString(1),
                         u"DDV_MinIntEx(%1, 0)");
  DeclareParameters(kTypeNumber);
}

void RegisterAxiallyOffsetPassesPlan() {
  RegisterEntityClass(CAxiallyOffsetPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CAxiallyOffsetPassesPlan(); });
}
