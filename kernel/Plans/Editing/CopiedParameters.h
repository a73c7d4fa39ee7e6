#pragma once
// Parameters whose defaults copy another plan's value of the same id: the evaluation function of the type
// applied to the other plan's call and the id, as the tool blocks of the pass-describing plans declare them.

#include <cstdint>
#include <span>

#include "Plans/Framework/PlanBase.h"

struct CopiedParameter {
  static constexpr int kRealList = -1;
  std::int32_t id;
  int base;  // a macro base type, or kRealList
  std::int32_t kind;
  const char16_t* evaluate;
  // Null: the thickness rule the caller gives.
  const char16_t* validation;
};

// The cutter's shape past its diameter and corner: taper, tip and shank, angles, holder and its clearance.
inline constexpr CopiedParameter kCopiedToolShape[] = {
    {6995, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"DDV_MinMaxReal(%1, 0, 90)"},
    {7000, CMacroType::Real, QuantityKind::Length, u"EvaluateR",
     u"DDV_MinDistance(%1, (ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
     u"cos(90.0 - ToolTaperAngle())))"},
    {7274, CMacroType::Real, QuantityKind::Length, u"EvaluateR", u"DDV_MinDistance(%1, 0)"},
    {6996, CMacroType::Real, QuantityKind::Length, u"EvaluateR", u"DDV_MinDistance(%1, ToolFluteLength())"},
    {6833, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"true"},
    {6834, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"true"},
    {7427, CMacroType::Real, QuantityKind::Angle, u"EvaluateA", u"true"},
    {6968, CopiedParameter::kRealList, QuantityKind::Length, u"EvaluateRL", u"DDV_ToolHolderDefinition(%1)"},
    {6998, CMacroType::Real, QuantityKind::Length, u"EvaluateR", u"DDV_MinDistance(%1, 0.0)"},
};

void DeclareCopiedParameters(CPlanBase& plan, const CString& source, std::span<const CopiedParameter> entries,
                             const CString& thicknessValidation = u"true");
