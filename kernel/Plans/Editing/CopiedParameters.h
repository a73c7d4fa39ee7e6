#pragma once
// Parameters whose defaults copy another plan's value of the same id: the evaluation function of the type
// applied to the other plan's call and the id, as the tool blocks of the pass-describing plans declare them.

#include <cstdint>
#include <span>

#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

struct CopiedParameter {
  static constexpr int kRealList = -1;
  ParameterId id;
  int base;  // a macro base type, or kRealList
  std::int32_t kind;
  const char16_t* evaluate;
  // Null: the thickness rule the caller gives.
  const char16_t* validation;
};

// The cutter's shape past its diameter and corner: taper, tip and shank, angles, holder and its clearance.
inline constexpr CopiedParameter kCopiedToolShape[] = {
    {ParameterId::ToolTaperAngle, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"DDV_MinMaxReal(%1, 0, 90)"},
    {ParameterId::ToolFluteLength, CMacroType::Real, QuantityKind::Length, u"EvaluateR",
     u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
     u"cos(90.0 - ToolTaperAngle())))"},
    {ParameterId::ToolShankDiameter, CMacroType::Real, QuantityKind::Length, u"EvaluateR", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ToolBodyLength, CMacroType::Real, QuantityKind::Length, u"EvaluateR", u"DDV_MinDistance(%1, ToolFluteLength())"},
    {ParameterId::ToolARotation, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"true"},
    {ParameterId::ToolBRotation, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"true"},
    {ParameterId::ToolCRotation, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"true"},
    {ParameterId::ToolHolderDefinition, CopiedParameter::kRealList, QuantityKind::Length, u"EvaluateRL", u"DDV_ToolHolderDefinition(%1)"},
    {ParameterId::ToolHolderThickness, CMacroType::Real, QuantityKind::Length, u"EvaluateR", u"DDV_MinDistance(%1, 0.0)"},
};

void DeclareCopiedParameters(CPlanBase& plan, const CString& source, std::span<const CopiedParameter> entries,
                             const CString& thicknessValidation = u"true");
