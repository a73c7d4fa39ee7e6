#pragma once
// A compiled macro environment made runnable: global values, the value stack with its scopes, the call frames
// that bind locals and parameters, and the one way into macro code for every caller in the kernel.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroValueStack.h"

class CEntityDatabase;

// Makes the on-demand evaluator of a plan entity. The plan framework, which owns the plan evaluators, installs
// it while the kernel starts; until then a macro that asks for a plan evaluator raises the run-time error.
using MacroPlanEvaluatorMaker = EvaBase* (*)(CEntityDatabase* database, CEntityKey plan);
void SetMacroPlanEvaluatorMaker(MacroPlanEvaluatorMaker maker);

class CMacroProgram {
public:
  // Nested macro calls beyond this depth raise the run-time error instead of exhausting the thread's stack.
  static constexpr int kMaxCallDepth = 400;

  CMacroProgram(CMacroEnvironment& environment, CEntityDatabase* database, int units, bool runInitialisers = true);
  ~CMacroProgram();
  CMacroProgram(const CMacroProgram&) = delete;
  CMacroProgram& operator=(const CMacroProgram&) = delete;

  void RunGlobalInitialisers();
  // Back to the idle state after a run: stacks and frames emptied, every resource entity the run left open
  // closed and marked changed. A listed key that names no resource entity raises the typed reference's error
  // after it has left the list. A run that failed gives its open outputs up instead, so that no half-written
  // file replaces an old one.
  enum class OpenOutputs { Close, GiveUp };
  void Reset(OpenOutputs outputs = OpenOutputs::Close);
  CEntityDatabase* GetDatabase() const { return database_; }
  int GetUnits() const { return units_; }
  int GetLengthUnit() const { return units_; }
  CMacroEnvironment& GetEnvironment() const { return environment_; }

  CMacroFunctionHandle FindFunction(const CString& name) const { return environment_.FindFunctionByName(name); }
  CMacroFunctionHandle FindFunctionByIndex(int index) const { return environment_.FindFunctionByNumber(index); }
  CMacroList* FindGlobal(const CString& name) const;

  // Calls from outside macro code: one list per parameter, in order, of the parameter's element kind, and a
  // result list of the return kind for a function that returns a value. A call whose lists do not match the
  // function's signature is refused (logged, false), as is a call of an unknown function.
  [[nodiscard]] bool CallFunction(const CString& name, CMacroList* result, std::span<CMacroList* const> arguments);
  [[nodiscard]] bool CallFunction(const CString& name, CMacroList* result,
                                  std::initializer_list<CMacroList*> arguments = {}) {
    return CallFunction(name, result, std::span<CMacroList* const>(arguments.begin(), arguments.size()));
  }
  [[nodiscard]] bool CallFunctionHandle(const CMacroFunctionHandle& handle, CMacroList* result, std::span<CMacroList* const> arguments);
  [[nodiscard]] bool CallLocalisedFunction(const CString& pattern, CMacroList* result,
                                           std::span<CMacroList* const> arguments);
  CString GetLocalisedName(const CString& pattern) const;

  // Services of the syntax nodes and the native functions.
  bool CallFunctionByIndex(int index);
  bool ExecuteFunction(CMacroFunction& function);
  void PushValue(CMacroList* list, bool owned) { stack_.Push(list, owned); }
  CMacroList* AllocateList(int base, bool sorted) { return stack_.TakeList(base, sorted); }
  void OpenScope();
  void CloseScope();
  CMacroList& GetArgument(int relative) { return *stack_.Get(relative).list; }
  CMacroList& GetResult() { return *stack_.Get(-1).list; }
  CMacroList& GetNativeResult(int parameterCount) {
    const int position = stack_.Count() - 2 * parameterCount - 1;
    RuntimeCheck(position >= 0 && stack_.EntryAt(position).list != nullptr);
    return *stack_.EntryAt(position).list;
  }
  // The run-time error without a source position when `condition` is false.
  void RuntimeCheck(bool condition) const;
  void Require(bool condition) const { RuntimeCheck(condition); }
  void DeclareVariable(const CMacroSymbol& declaration);
  CMacroList& GetVariableList(const CMacroSymbol& symbol);
  void BindParameters(const CMacroParameterList& parameters);
  void ReturnValue(const CMacroType& returnType);

  void AddResource(CEntityKey key) { resources_.InsertSorted(key); }
  void RemoveResource(CEntityKey key) { resources_.RemoveSortedEqual(key); }
  const EntityList& GetResources() const { return resources_; }

  // The evaluator of a plan entity, made on the first request and kept until the program is destroyed, so
  // that every parameter it evaluates stays cached for the program's life.
  EvaBase& GetPlanEvaluator(CEntityKey plan);

  // Where the call now being made stands in its macro file, so that a system function can say where it was
  // called; none (null, 0) outside macro code.
  void SetCallPlace(const CString* source, int line, int column = 0) {
    callSource_ = source;
    callLine_ = line;
    callColumn_ = column;
  }
  const CString* CallSource() const { return callSource_; }
  int CallLine() const { return callLine_; }
  int CallColumn() const { return callColumn_; }

  CMacroValueStack& GetValueStack() { return stack_; }
  int GetCallDepth() const { return callDepth_; }

  // A program that may never end on its own (a host's "main") is given a check that runs every few hundred
  // loop turns and function calls; the check ends the program by throwing CMacroTerminateException.
  void SetInterruptCheck(std::function<void()> check) { interruptCheck_ = std::move(check); }
  void CheckForInterrupt() {
    if (interruptCheck_ && (++interruptTicks_ & (kInterruptTickPeriod - 1)) == 0) interruptCheck_();
  }
  static constexpr unsigned kInterruptTickPeriod = 256;

private:
  struct Binding {
    const CMacroSymbol* declaration;
    int position;
  };
  struct StackScope {
    int entryCount;
    int scopeBase;
  };

  void PushCallFrame() { frameStarts_.push_back(bindings_.size()); }
  void PopCallFrame();
  void Bind(const CMacroSymbol& declaration, int position) { bindings_.push_back({&declaration, position}); }
  void Unbind(const CMacroSymbol* declaration);
  void CloseResources(OpenOutputs outputs);
  bool SignatureMatches(const CMacroFunction& function, const CMacroList* result, std::span<CMacroList* const> arguments) const;

  CMacroEnvironment& environment_;
  const CString* callSource_ = nullptr;
  int callLine_ = 0;
  int callColumn_ = 0;
  // Bindings of all call frames, innermost frame last; each frame starts at its entry of frameStarts_.
  std::vector<Binding> bindings_;
  std::vector<std::size_t> frameStarts_;
  CMacroValueStack stack_;
  std::map<CString, int> globalNames_;
  // By global number; none for numbers that are no global variable. Owned, so that a constructor left by an
  // exception of a global initialiser frees them too.
  std::vector<std::unique_ptr<CMacroList>> globalValues_;
  std::vector<StackScope> scopes_;
  CEntityDatabase* database_;
  int units_;
  EntityList resources_{true};
  int callDepth_ = 0;
  std::map<CEntityKey, EvaluatorHolder<EvaBase>> planEvaluators_;
  std::function<void()> interruptCheck_;
  unsigned interruptTicks_ = 0;
};

// Opens a scope of the program's value stack for its lifetime, also when an exception passes.
class CMacroScopeGuard {
public:
  explicit CMacroScopeGuard(CMacroProgram& program) : program_(program) { program_.OpenScope(); }
  ~CMacroScopeGuard() { program_.CloseScope(); }
  CMacroScopeGuard(const CMacroScopeGuard&) = delete;
  CMacroScopeGuard& operator=(const CMacroScopeGuard&) = delete;

private:
  CMacroProgram& program_;
};
