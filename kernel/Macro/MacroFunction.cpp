#include "Macro/MacroFunction.h"

#include <string>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroProgram.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

CMacroFunction::CMacroFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr scope, CMacroParameterList parameters)
    : symbol_(symbol), scope_(std::move(scope)), parameters_(std::move(parameters)) {
  CollectLocals();
}

void CMacroFunction::SetScopeAndParameters(CMacroSymbolTablePtr scope, CMacroParameterList parameters) {
  scope_ = std::move(scope);
  parameters_ = std::move(parameters);
  CollectLocals();
}

void CMacroFunction::CollectLocals() {
  locals_.clear();
  if (!scope_) return;
  scope_->ForEach([this](const CMacroSymbol& symbol) {
    if (symbol.GetKind() != CMacroSymbol::Parameter) locals_.push_back(&symbol);
  });
}

bool CMacroFunction::SameParameters(const CMacroParameterList& parameters) const {
  if (parameters.size() != parameters_.size()) return false;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (!(parameters[i]->GetType() == parameters_[i]->GetType())) return false;
  return true;
}

bool CMacroFunction::Check(CMacroEnvironment& environment) {
  checked_ = true;
  if (scope_ && !CheckScopeSymbols(environment, *scope_)) checked_ = false;
  if (checked_ && body_) {
    for (auto& statement : *body_) {
      if (!statement->Check(environment, GetReturnType())) {
        checked_ = false;
        break;
      }
    }
  }
  CollectLocals();
  return checked_;
}

namespace {

CString ArgumentsText(std::size_t count) {
  return CString::FromUtf8(std::to_string(count) + (count == 1 ? " argument" : " arguments"));
}

}  // namespace

bool CMacroFunction::MatchParameters(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroNode& call) const {
  if (arguments.size() != parameters_.size()) {
    call.ReportErrorText(environment, FormatResourceString(MessageId::ArgumentCountDiffers, GetName(),
                                                           ArgumentsText(parameters_.size()),
                                                           ArgumentsText(arguments.size())));
    return false;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const CMacroType declared = parameters_[i]->GetType();
    // A reference the function may write must not reach a literal or another value the caller cannot change:
    // the write would alter the literal for every later run.
    if (declared.IsReference() && !declared.IsConst() && arguments[i]->GetType().IsConst()) {
      call.ReportError(environment, 4034);
      return false;
    }
    const CMacroType target = declared.WithoutFlags(CMacroType::Reference);
    if (!(arguments[i]->GetType() == target) && !call.Convert(environment, arguments[i], target)) return false;
  }
  return true;
}

bool CMacroFunction::MatchesPrototype(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroNode& call) {
  return MatchParameters(environment, arguments, call);
}

void CMacroFunction::Execute(CMacroProgram& program) {
  if (!checked_) ThrowMacroTerminate();
  CMacroScopeGuard scope(program);
  for (const CMacroSymbol* local : locals_) program.DeclareVariable(*local);
  if (body_) ExecuteStatements(program, *body_);
}

CMacroSystemFunction::CMacroSystemFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr scope, CMacroParameterList parameters,
                                           MacroNativeFunction native, MacroArgumentMatcher matcher)
    : CMacroFunction(symbol, std::move(scope), std::move(parameters)), native_(native), matcher_(matcher) {}

bool CMacroSystemFunction::MatchCall(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call) {
  if (matcher_) return matcher_(environment, arguments, result, call);
  result = GetReturnType();
  return MatchParameters(environment, arguments, call);
}

void CMacroSystemFunction::Execute(CMacroProgram& program) {
  if (!native_) {
    // Declared so that macros compile against the whole catalogue, but its native code is not part of the kernel yet.
    MacroLogLine(MacroLogSeverity::Error, FormatResourceString(MessageId::NotAvailable, GetName()));
    ThrowMacroRuntimeError(CString(), 0);
  }
  CMacroList* result = ReturnsValue() ? &program.GetNativeResult(static_cast<int>(GetParameters().size())) : nullptr;
  native_(program, result);
}
