/*
 * Runs compiled macro functions on one shared value stack and cleans up after them. A call by name
 * or handle has its lists checked, pushes the result list and the arguments, and goes on to
 * ExecuteFunction, which opens a call frame and a scope, binds the parameters and executes the
 * body. Locals are found through bindings_, which pair a declaration with a stack position, so a
 * binding has to go before its stack entry does. Global lists live outside the stack and survive
 * Reset, which empties the stack, scopes and frames and closes the resources a run left open.
 */
#include "Macro/MacroProgram.h"

#include <algorithm>
#include <atomic>

#include "Macro/MacroLocale.h"
#include "Macro/MacroLongOperation.h"
#include "Macro/MacroLog.h"
#include "Macro/ResourceEntity.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

std::atomic<MacroPlanEvaluatorMaker> planEvaluatorMaker{nullptr};

// Keeps a counter raised for as long as a call runs, also when an exception passes.
class CallDepthGuard {
public:
  explicit CallDepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~CallDepthGuard() { --depth_; }

private:
  int& depth_;
};

}  // namespace

CMacroProgram::CMacroProgram(CMacroEnvironment& environment, CEntityDatabase* database, int units, bool runInitialisers)
    : environment_(environment), database_(database), units_(units) {
  // Global numbers index the vector directly, so it needs one slot more than the count: 3 globals
  // give slots 0 to 3.
  globalValues_.resize(static_cast<std::size_t>(environment_.GetGlobalCount()) + 1);
  environment_.ForEachGlobalVariable([this](const CMacroSymbol& symbol) {
    globalNames_[symbol.GetName()] = symbol.GetNumber();
    // A global set keeps its declared order from the start.
    const int base = symbol.GetType().GetBase();
    globalValues_[static_cast<std::size_t>(symbol.GetNumber())] =
        std::make_unique<CMacroList>(base >= CMacroType::Bool && base <= CMacroType::Point ? base : CMacroType::Int,
                                     symbol.GetType().IsSorted());
  });
  // Last, because an initialiser may read or write the global lists made above.
  if (runInitialisers) RunGlobalInitialisers();
}

void SetMacroPlanEvaluatorMaker(MacroPlanEvaluatorMaker maker) { planEvaluatorMaker.store(maker); }

CMacroProgram::~CMacroProgram() {
  // An exception must not leave a destructor: a resource that cannot be closed is logged, and the others are
  // still closed (each failure has taken its key off the list).
  for (;;) {
    try {
      Reset();
      break;
    } catch (const CException& error) {
      MacroLogLine(MacroLogSeverity::Error, error.Text());
    }
  }
  planEvaluators_.clear();
}

void CMacroProgram::RunGlobalInitialisers() {
  for (const auto& declaration : environment_.GetGlobalDeclarations()) {
    for (std::size_t i = 0; i < declaration.declarators->size(); ++i) {
      if (!declaration.checked[i]) continue;
      // One scope per declarator, so that whatever its initialiser leaves on the stack is gone
      // before the next one runs.
      CMacroScopeGuard scope(*this);
      (*declaration.declarators)[i]->Execute(*this);
    }
  }
}

void CMacroProgram::Reset(OpenOutputs outputs) {
  bindings_.clear();
  frameStarts_.clear();
  stack_.ReleaseFrom(0);
  scopes_.clear();
  stack_.SetScopeBase(0);
  // Last, because closing can throw; the stack, scopes and frames are then already empty, and a
  // repeated Reset goes on with the remaining keys.
  CloseResources(outputs);
}

void CMacroProgram::CloseResources(OpenOutputs outputs) {
  while (!resources_.IsEmpty()) {
    const CEntityKey key = resources_[0];
    // Off the list first, so that a key that cannot be opened is not met again by the next Reset.
    resources_.RemoveSortedEqual(key);
    if (!database_) TypedReferenceError::WriteNotObtained();
    CTypedDtbObjectPtrW<CResourceEntity> resource(database_, key, true);
    if (outputs == OpenOutputs::GiveUp)
      resource->GiveUp();
    else
      resource->Close();
    resource.Release();
    database_->MarkEntityChanged(key);
  }
}

EvaBase& CMacroProgram::GetPlanEvaluator(CEntityKey plan) {
  // The lookup inserts an empty holder for a new plan, which is why both failure paths below erase
  // it again. The reference stays valid if other plans are added meanwhile, since std::map does
  // not move its nodes.
  EvaluatorHolder<EvaBase>& held = planEvaluators_[plan];
  if (!held) {
    const MacroPlanEvaluatorMaker maker = planEvaluatorMaker.load();
    if (!maker || !database_) {
      planEvaluators_.erase(plan);
      RuntimeCheck(false);
    }
    try {
      held.Assign(maker(database_, plan));
    } catch (...) {
      // No empty entry stays behind for a plan whose evaluator could not be made.
      planEvaluators_.erase(plan);
      throw;
    }
  }
  return *held;
}

CMacroList* CMacroProgram::FindGlobal(const CString& name) const {
  const auto found = globalNames_.find(name);
  if (found == globalNames_.end()) return nullptr;
  return globalValues_[static_cast<std::size_t>(found->second)].get();
}

// Compares element kinds only, not whether a list is sorted. A missing result list passes here
// even for a function that returns a value; CallFunctionHandle refuses that case itself.
bool CMacroProgram::SignatureMatches(const CMacroFunction& function, const CMacroList* result,
                                     std::span<CMacroList* const> arguments) const {
  const auto& parameters = function.GetParameters();
  if (arguments.size() != parameters.size()) return false;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (!arguments[i] || arguments[i]->GetBase() != parameters[i]->GetType().GetBase()) return false;
  return !function.ReturnsValue() || !result || result->GetBase() == function.GetReturnType().GetBase();
}

bool CMacroProgram::CallFunction(const CString& name, CMacroList* result, std::span<CMacroList* const> arguments) {
  return CallFunctionHandle(FindFunction(name), result, arguments);
}

bool CMacroProgram::CallFunctionHandle(const CMacroFunctionHandle& handle, CMacroList* result, std::span<CMacroList* const> arguments) {
  if (!handle) return false;
  CMacroFunction& function = *handle.function;
  if (!SignatureMatches(function, result, arguments)) {
    // Lists of another number or kind than the parameters would be read as the wrong kind by the callee.
    MacroLogLine(MacroLogSeverity::Error, FormatResourceString(MessageId::SignatureMismatch, function.GetName()));
    return false;
  }
  if (function.ReturnsValue() && !result) return false;
  const CLongMacroOperationScope longOperations(&interruptCheck_);
  // Opened before the pushes, so that the entries leave the stack on every way out. They are
  // pushed as not owned: the lists remain the caller's.
  CMacroScopeGuard scope(*this);
  // The result goes below the arguments, where ExecuteFunction computes its position. A function
  // without a return value gets no such entry.
  if (function.ReturnsValue()) stack_.Push(result, false);
  for (CMacroList* argument : arguments) stack_.Push(argument, false);
  try {
    return ExecuteFunction(function);
  } catch (const CMacroTerminateException&) {
    // The interrupt check ends a program this way, so it counts as a call that did not complete;
    // other exceptions pass on to the caller.
    return false;
  }
}

CString CMacroProgram::GetLocalisedName(const CString& pattern) const {
  for (const CString& language : UserLanguageAbbreviations()) {
    const CString localised = Format(pattern.str(), language);
    if (environment_.HasFunction(localised)) return localised;
  }
  // No language variant exists. The name with an empty abbreviation is returned unchecked, and a
  // call with it is refused if there is no such function.
  return Format(pattern.str(), u"");
}

bool CMacroProgram::CallLocalisedFunction(const CString& pattern, CMacroList* result, std::span<CMacroList* const> arguments) {
  return CallFunction(GetLocalisedName(pattern), result, arguments);
}

// No signature check here: the result and argument lists must already lie on the stack in the
// order CallFunctionHandle pushes them.
bool CMacroProgram::CallFunctionByIndex(int index) {
  CMacroFunction* function = environment_.FunctionAt(index);
  if (!function) return false;
  return ExecuteFunction(*function);
}

bool CMacroProgram::ExecuteFunction(CMacroFunction& function) {
  // Tested before the counter is raised: with 400 calls running, the next one is refused before it
  // has pushed a frame.
  if (callDepth_ >= kMaxCallDepth) {
    MacroLogLine(MacroLogSeverity::Error, FormatResourceString(MessageId::CallsTooDeep, kMaxCallDepth));
    ThrowMacroRuntimeError(CString(), 0);
  }
  CheckForInterrupt();
  CallDepthGuard depth(callDepth_);
  PushCallFrame();
  try {
    // Inside the frame, so that it closes first: CloseScope unbinds through the innermost frame,
    // which must still be the callee's.
    CMacroScopeGuard scope(*this);
    const int parameterCount = static_cast<int>(function.GetParameters().size());
    // Has to be computed before BindParameters makes the stack grow. With 5 entries and 2
    // parameters the result is at 5 - 2 - 1 = 2, and the arguments are at 3 and 4.
    stack_.PushResultPosition(stack_.Count() - parameterCount - 1);
    try {
      BindParameters(function.GetParameters());
      function.Execute(*this);
    } catch (...) {
      stack_.PopResultPosition();
      throw;
    }
    stack_.PopResultPosition();
  } catch (...) {
    PopCallFrame();
    throw;
  }
  PopCallFrame();
  return true;
}

void CMacroProgram::PopCallFrame() {
  if (frameStarts_.empty()) return;
  bindings_.resize(frameStarts_.back());
  frameStarts_.pop_back();
}

void CMacroProgram::Unbind(const CMacroSymbol* declaration) {
  if (frameStarts_.empty()) return;
  const std::size_t start = frameStarts_.back();
  // Newest first and within the current frame, so the same declaration bound by an outer recursive
  // call keeps its binding.
  for (std::size_t i = bindings_.size(); i > start; --i) {
    if (bindings_[i - 1].declaration == declaration) {
      bindings_.erase(bindings_.begin() + static_cast<std::ptrdiff_t>(i - 1));
      return;
    }
  }
}

void CMacroProgram::OpenScope() {
  scopes_.push_back({stack_.Count(), stack_.GetScopeBase()});
  stack_.ScopeBaseToTop();
}

void CMacroProgram::CloseScope() {
  if (scopes_.empty()) return;
  const StackScope scope = scopes_.back();
  // Bindings go while the entries can still be read for their declarations; afterwards a binding
  // would point at a released position.
  for (int i = stack_.Count(); i > scope.entryCount; --i)
    if (const CMacroSymbol* declaration = stack_.EntryAt(i - 1).declaration) Unbind(declaration);
  stack_.ReleaseFrom(scope.entryCount);
  stack_.SetScopeBase(scope.scopeBase);
  scopes_.pop_back();
}

void CMacroProgram::RuntimeCheck(bool condition) const {
  if (!condition) ThrowMacroRuntimeError(CString(), 0);
}

void CMacroProgram::DeclareVariable(const CMacroSymbol& declaration) {
  CMacroList* list = stack_.TakeList(declaration.GetType().GetBase(), declaration.GetType().IsSorted());
  RuntimeCheck(list != nullptr && !frameStarts_.empty());
  stack_.Push(list, true, &declaration);
  Bind(declaration, stack_.Count() - 1);
}

CMacroList& CMacroProgram::GetVariableList(const CMacroSymbol& symbol) {
  switch (symbol.GetKind()) {
    case CMacroSymbol::LocalVariable:
    case CMacroSymbol::Parameter: {
      if (!frameStarts_.empty()) {
        const std::size_t start = frameStarts_.back();
        // Searching back to the frame start gives each level of a recursion its own variable, and
        // a redeclared one its latest list.
        for (std::size_t i = bindings_.size(); i > start; --i)
          if (bindings_[i - 1].declaration == &symbol) return *stack_.EntryAt(bindings_[i - 1].position).list;
      }
      break;
    }
    case CMacroSymbol::GlobalVariable: {
      const auto number = static_cast<std::size_t>(symbol.GetNumber());
      if (number < globalValues_.size() && globalValues_[number]) return *globalValues_[number];
      break;
    }
    default: break;
  }
  ThrowMacroRuntimeError(CString(), 0);
}

void CMacroProgram::BindParameters(const CMacroParameterList& parameters) {
  const int n = static_cast<int>(parameters.size());
  // An absolute position, so it stays right while the loop pushes. With 5 entries and 2
  // parameters, arguments 3 and 4 are bound as new entries 5 and 6.
  int argument = stack_.Count() - n;
  for (const CMacroSymbol* parameter : parameters) {
    CMacroList* source = stack_.EntryAt(argument).list;
    const CMacroType& type = parameter->GetType();
    if (type.IsReference()) {
      // The same list under a second entry: what the callee writes reaches the caller's list.
      stack_.Push(source, false, parameter);
    } else {
      CMacroList* copy = stack_.TakeList(type.GetBase(), type.IsSorted());
      RuntimeCheck(copy != nullptr);
      // Pushed as owned before the assignment, so that the stack already holds the list if Assign
      // throws.
      stack_.Push(copy, true, parameter);
      copy->Assign(*source);
    }
    Bind(*parameter, stack_.Count() - 1);
    ++argument;
  }
}

void CMacroProgram::ReturnValue(const CMacroType& returnType) {
  if (returnType.GetBase() == CMacroType::Void) return;
  const int position = stack_.TopResultPosition();
  // The value to return must be the top entry when this runs; it is assigned to the list at the
  // position ExecuteFunction recorded.
  RuntimeCheck(position >= 0 && position < stack_.Count() && stack_.Count() > 0);
  stack_.EntryAt(position).list->Assign(*stack_.EntryAt(stack_.Count() - 1).list);
}

