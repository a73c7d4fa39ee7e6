// Turning a plan's parameter table into macro functions and a program whose entity globals hold the keys of
// the plan's inputs and outputs.

#include <atomic>

#include "Database/EntityDatabase.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/LengthUnits.h"

namespace {

// Atomic, so that compiles running on several threads are each counted. The value only grows; the
// cost of one piece of work is the difference between two readings of CompiledParameterTexts.
std::atomic<long long> gCompiledTexts{0};

// Counts the text before its outcome is known, so a text that fails to compile counts too, while
// one that CompileReturning refuses does not.
bool Compile(CMacroEnvironment& environment, const CString& text) {
  ++gCompiledTexts;
  return environment.CompileText(text);
}

// A function returning a parameter text; a text that is not one expression is refused before it is compiled.
bool CompileReturning(CMacroEnvironment& environment, const CString& heading, const CString& expression) {
  const CString source = ReturningFunctionSource(environment, heading, expression);
  return !source.IsEmpty() && Compile(environment, source);
}

// Each variable is cleared first, so binding again replaces the key instead of adding a second
// one. The first link without a global ends the work with false, and the links before it stay
// bound.
bool BindLinks(CMacroProgram& program, const std::vector<CPlanLink>& links) {
  for (const CPlanLink& link : links) {
    CMacroList* variable = program.FindGlobal(FormatEntityVariableName(link.id));
    if (!variable) return false;
    variable->Clear();
    variable->AddEntity(link.key.Value());
  }
  return true;
}

}  // namespace

long long CompiledParameterTexts() { return gCompiledTexts.load(); }

// A link whose id is also a declared parameter takes that parameter's type, so an input can be a
// list; any other link becomes a single entity. Stops at the first declaration that fails.
bool CPlanBase::DeclareEntityVariables(CMacroEnvironment& environment, const std::vector<CPlanLink>& links) const {
  for (const CPlanLink& link : links) {
    const auto parameter = parameters_.find(link.id);
    const CMacroType type =
        parameter != parameters_.end() ? parameter->second.type : CMacroType(CMacroType::Entity, CMacroType::Singlet);
    if (!Compile(environment, type.GetSourceText() + u" " + FormatEntityVariableName(link.id) + u";")) return false;
  }
  return true;
}

// All prototypes are compiled before any definition, so an expression may call a parameter with a
// higher id. When everything compiles, each parameter costs four texts: a prototype, the value,
// the validation and the enabled state. Three parameters make twelve.
bool CPlanBase::CompileParameterFunctions(CMacroEnvironment& environment) const {
  for (const auto& [id, parameter] : parameters_) {
    if (!Compile(environment, parameter.type.GetSourceText() + u" " + parameter.Name() + u"();")) return false;
  }
  for (const auto& [id, parameter] : parameters_) {
    const CString name = parameter.Name();
    if (!CompileReturning(environment, parameter.type.GetSourceText() + u" " + name + u"()", parameter.defaultExpression))
      return false;
    if (!CompileReturning(environment, u"bool " + name + u"_Validate()", parameter.validationExpression)) return false;
    if (!CompileReturning(environment, u"bool " + name + u"_Enabled()", parameter.enabledExpression)) return false;
  }
  return true;
}

bool CPlanBase::BindInputVariables(CMacroProgram& program) const { return BindLinks(program, inputs_); }

bool CPlanBase::BindOutputVariables(CMacroProgram& program, const std::vector<CPlanLink>& outputs) {
  return BindLinks(program, outputs);
}

std::unique_ptr<CMacroProgram> CPlanBase::CompileParametersOver(CMacroEnvironment& layer, const ParameterTable& shared,
                                                                CEntityDatabase* database) const {
  // A whole compile defines each parameter's value, validation and enabling functions in id order and stops at
  // the first text that fails: the value functions after it stay prototypes and the others are never made.
  bool failed = false;
  // The two tables are walked in step and their ids are not compared, so shared must hold the same
  // ids as this plan; a shorter table would be read past its end.
  for (auto own = parameters_.begin(), type = shared.begin(); own != parameters_.end(); ++own, ++type) {
    const CPlanParameter& parameter = own->second;
    const CPlanParameter& typed = type->second;
    // Once a text has failed this shortcut is closed, because the shared functions of every later
    // parameter must then be taken away, even where the texts are equal.
    if (!failed && parameter.defaultExpression == typed.defaultExpression &&
        parameter.validationExpression == typed.validationExpression &&
        parameter.enabledExpression == typed.enabledExpression)
      continue;
    const CString name = parameter.Name();
    const struct {
      CString name;
      CString heading;
      const CString& text;
      const CString& typeText;
    } functions[] = {
        {name, parameter.type.GetSourceText() + u" " + name + u"()", parameter.defaultExpression,
         typed.defaultExpression},
        {name + u"_Validate", u"bool " + name + u"_Validate()", parameter.validationExpression,
         typed.validationExpression},
        {name + u"_Enabled", u"bool " + name + u"_Enabled()", parameter.enabledExpression,
         typed.enabledExpression},
    };
    // Example with parameters A, B and C where B's own validation text fails: A and B's value
    // function stay, B_Validate and B_Enabled are gone, and C is left as a bare prototype.
    for (const auto& function : functions) {
      if (!failed && function.text == function.typeText) continue;
      // The old function goes before its replacement is compiled, so a failure cannot leave the
      // shared definition answering for this plan's text.
      layer.RemoveFunction(function.name);
      // Only a value function is declared before the definitions.
      if (&function == &functions[0] && !Compile(layer, function.heading + u";")) failed = true;
      if (!failed && !CompileReturning(layer, function.heading, function.text)) failed = true;
    }
  }
  auto program = std::make_unique<CMacroProgram>(layer, database, GetLengthUnitIndex());
  // The entity variables are not declared here, so the layer must already offer them. If an input
  // variable is missing, the outputs are left unbound and the program is returned all the same.
  if (BindInputVariables(*program)) BindOutputVariables(*program, outputs_);
  return program;
}

std::unique_ptr<CMacroProgram> CPlanBase::CompileParameters(CMacroEnvironment& environment,
                                                            CEntityDatabase* database) const {
  // A failed declaration does not stop the work: the functions are still compiled and a program is
  // still returned, holding whatever succeeded. Outputs are declared only after all inputs were.
  if (DeclareEntityVariables(environment, inputs_)) DeclareEntityVariables(environment, outputs_);
  CompileParameterFunctions(environment);
  auto program = std::make_unique<CMacroProgram>(environment, database, GetLengthUnitIndex());
  if (BindInputVariables(*program)) BindOutputVariables(*program, outputs_);
  return program;
}
