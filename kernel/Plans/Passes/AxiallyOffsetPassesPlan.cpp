#include "Plans/Passes/AxiallyOffsetPassesPlan.h"

#include "Database/EntityFactory.h"
#include "Plans/Framework/PlanParameter.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kMachiningPassesIn = 7088;
constexpr std::int32_t kSurfaces = 6831;
constexpr std::int32_t kProtectedSurfaces = 7288;
constexpr std::int32_t kConstraintBoundaries = 6977;
constexpr std::int32_t kStepdown = 6874;
constexpr std::int32_t kNumberOfOffsets = 6849;
constexpr std::int32_t kToolCornerRadius = 6845;
constexpr std::int32_t kToolIsBallNosed = 6772;

}  // namespace

CAxiallyOffsetPassesPlan::CAxiallyOffsetPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  AddInput(kMachiningPassesIn, PlanLinkKind::Dependency);
  // The model and boundaries are those of the plan whose passes are copied.
  const CString input = FormatParameterCall(kMachiningPassesIn);
  for (const std::int32_t id : {kSurfaces, kProtectedSurfaces, kConstraintBoundaries})
    AddExpressionParameter(id, CMacroType::Entity, QuantityKind::None,
                           u"EvaluateE(" + input + u", " + IntToString(id) + u")");
  const CString radius = FormatParameterCall(kToolCornerRadius);
  AddRealExpressionParameter(kStepdown, QuantityKind::Length,
                             u"(" + radius + u" == 0.0) ? 1.0 : " + radius + u" / (" +
                                 FormatParameterCall(kToolIsBallNosed) + u" ? 5.0 : 3.0)",
                             u"DDV_MinDistanceEx(%1, 0)");
  AddExpressionParameter(kNumberOfOffsets, CMacroType::Int, QuantityKind::None, IntToString(1),
                         u"DDV_MinIntEx(%1, 0)");
  DeclareParameters(kTypeNumber);
}

void RegisterAxiallyOffsetPassesPlan() {
  RegisterEntityClass(CAxiallyOffsetPassesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CAxiallyOffsetPassesPlan(); });
}
