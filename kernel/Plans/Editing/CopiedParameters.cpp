/*
 * Builds each parameter's default as text: source `ToolpathIn()`, function `EvaluateR` and an id
 * of 12 would give `EvaluateR(ToolpathIn(), 12)`.
 */
#include "Plans/Editing/CopiedParameters.h"

#include "Runtime/Messages.h"

void DeclareCopiedParameters(CPlanBase& plan, const CString& source, std::span<const CopiedParameter> entries,
                             const CString& thicknessValidation) {
  for (const CopiedParameter& e : entries) {
    const CString expression = CString(e.evaluate) + u"(" + source + u", " + IntToString(ToInt(e.id)) + u")";
    const CString validation = e.validation ? CString(e.validation) : thicknessValidation;
    // kRealList is -1 and no macro base type, so it must be caught before `base` reaches the
    // second call.
    if (e.base == CopiedParameter::kRealList)
      plan.AddParameter(e.id, CMacroType(CMacroType::Real, 0), e.kind, expression, validation, u"true", 0);
    else
      plan.AddExpressionParameter(e.id, e.base, e.kind, expression, validation);
  }
}
