#pragma once
// One declared plan parameter and one plan input or output, with their archive records.

#include <cstdint>

#include "Database/EntityKey.h"
#include "Macro/MacroType.h"
#include "Runtime/Ids.h"
#include "Runtime/KString.h"

class CMacroEnvironment;
class EntityArchive;

namespace QuantityKind {
constexpr std::int32_t None = 0;
constexpr std::int32_t Length = 1;
constexpr std::int32_t Angle = 2;
constexpr std::int32_t FileName = 3;
}  // namespace QuantityKind

struct CPlanParameter {
  ParameterId id{};
  CMacroType type;
  CString defaultExpression;
  CString validationExpression;
  CString enabledExpression;
  // 1: the plan dialog resets the expression to a fresh plan's default each time it opens. Not archived.
  std::int32_t option = 0;
  std::int32_t quantityKind = QuantityKind::Length;

  // The name is the text of the id in the string table.
  CString Name() const;
  CString GetName() const { return Name(); }
  CString GetValidateName() const { return Name() + u"_Validate"; }
  CString GetEnabledName() const { return Name() + u"_Enabled"; }
  // "type Name() { return expression; }" and the two bool functions of the record's own expressions.
  CString GetValueFunctionText(const CString& expression) const;
  CString GetValidateFunctionText() const;
  CString GetEnabledFunctionText() const;
  // Compiles "type Name();".
  bool DeclareFunction(CMacroEnvironment& environment) const;
  // Compiles the value, validation and enabling functions in that order; stops at the first that fails.
  bool DefineFunctions(CMacroEnvironment& environment) const;
  // Replaces the value function by one computing `expression`; the stored default stays.
  bool RedefineValue(CMacroEnvironment& environment, const CString& expression) const;
  bool SetValueExpression(const CString& expression) {
    defaultExpression = expression;
    return true;
  }
  bool SetEnablingExpression(const CString& expression) {
    enabledExpression = expression;
    return true;
  }

  void Write(EntityArchive& archive) const;
  // A record version other than 1 raises the archive error 8012.
  void Read(EntityArchive& archive);
};

// The source of the function `heading` (such as "real Name()") whose body returns `expression`; empty text, and
// the syntax error in the environment's log, when the expression is not exactly one expression. Every
// parameter text, wherever it came from (a stored plan, a macro's CreatePlan, an editor), reaches generated
// code only through this check.
CString ReturningFunctionSource(CMacroEnvironment& environment, const CString& heading, const CString& expression);

struct CPlanLink {
  ParameterId id{};
  // Inputs: 0 a dependency that is waited for, 1 a reference. Outputs always 1.
  std::int32_t linkKind = 0;
  CEntityKey key;
  bool flag = false;

  void Write(EntityArchive& archive) const;
  void Read(EntityArchive& archive);
};

namespace PlanLinkKind {
constexpr std::int32_t Dependency = 0;
constexpr std::int32_t Reference = 1;
}  // namespace PlanLinkKind

// "Name()": how expressions call a parameter.
CString FormatParameterCall(ParameterId id);
// "ekName": the macro global that holds the key of an input or output.
CString FormatEntityVariableName(ParameterId id);
// The real constant as declarations print it: 15 decimals, trailing zeros and point removed.
CString FormatRealConstant(double value);
// Substitutes `call` for every "%1" of a validation format ("%%" gives one percent sign).
CString SubstituteValidationFormat(const CString& format, const CString& call);
