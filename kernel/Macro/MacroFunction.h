#pragma once
// Functions of macro programs: user functions written in the language and the kernel's native system
// functions, which share the prototype and the argument match.

#include <memory>

#include "Macro/MacroNode.h"
#include "Macro/MacroSymbol.h"

class CMacroEnvironment;
class CMacroProgram;

class CMacroFunction {
public:
  CMacroFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr scope, CMacroParameterList parameters);
  virtual ~CMacroFunction() = default;
  CMacroFunction(const CMacroFunction&) = delete;
  CMacroFunction& operator=(const CMacroFunction&) = delete;

  virtual bool IsSystemFunction() const { return false; }
  // Checks the scope's symbols and the body; a function that fails cannot run.
  virtual bool Check(CMacroEnvironment& environment);
  // Matches a call's arguments: same count, each converted to its parameter's type without the reference flag.
  virtual bool MatchesPrototype(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroNode& call);
  // Runs the body; the arguments are already bound to the parameters.
  virtual void Execute(CMacroProgram& program);

  void SetScopeAndParameters(CMacroSymbolTablePtr scope, CMacroParameterList parameters);
  void SetBody(std::unique_ptr<CMacroNodeList> body) { body_ = std::move(body); }
  bool ReturnsValue() const { return GetReturnType().GetBase() != CMacroType::Void; }
  bool SameParameters(const CMacroParameterList& parameters) const;

  const CMacroSymbol& GetSymbol() const { return *symbol_; }
  const CString& GetName() const { return symbol_->GetName(); }
  const CMacroType& GetReturnType() const { return symbol_->GetType(); }
  const CMacroParameterList& GetParameters() const { return parameters_; }
  const CMacroSymbolTablePtr& GetScope() const { return scope_; }
  bool IsChecked() const { return checked_; }

protected:
  bool MatchParameters(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroNode& call) const;

private:
  void CollectLocals();

  CMacroSymbol* symbol_;
  CMacroSymbolTablePtr scope_;
  CMacroParameterList parameters_;
  std::unique_ptr<CMacroNodeList> body_;
  std::vector<const CMacroSymbol*> locals_;
  bool checked_ = false;
};

// Native code of a system function: reads its arguments through the program, writes `result` (none for void).
using MacroNativeFunction = void (*)(CMacroProgram& program, CMacroList* result);
// A system function's own argument check: decides the call, may convert arguments, sets the result type.
using MacroArgumentMatcher = bool (*)(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result,
                                      CMacroNode& call);

class CMacroSystemFunction : public CMacroFunction {
public:
  CMacroSystemFunction(CMacroSymbol* symbol, CMacroSymbolTablePtr scope, CMacroParameterList parameters,
                       MacroNativeFunction native, MacroArgumentMatcher matcher);
  bool IsSystemFunction() const override { return true; }
  bool MatchesPrototype(CMacroEnvironment&, CMacroNodeList&, CMacroNode&) override { return false; }
  // The call's check: the matcher when there is one, else the parameter match and the declared return type.
  bool MatchCall(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
  void Execute(CMacroProgram& program) override;
  MacroNativeFunction GetNative() const { return native_; }
  MacroArgumentMatcher GetMatcher() const { return matcher_; }

private:
  MacroNativeFunction native_;
  MacroArgumentMatcher matcher_;
};

// An entry of the environment's function table as callers hold it.
struct CMacroFunctionHandle {
  int index = 0;
  std::shared_ptr<CMacroFunction> function;
  explicit operator bool() const { return function != nullptr; }
};
