#pragma once
// The evaluator of a plan: compiles the plan's parameters into functions of its own macro environment,
// evaluates them (asking a source plan for parameters the plan does not declare, for the plan types that
// have one), keeps every evaluated value for its lifetime, validates the parameters and runs the plan.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaBase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "Plans/Framework/PlanBase.h"

// The executioner's record of the plan being run; the evaluator keeps nothing of it.
class CPlanRecord;
// The executioner's progress record.
class CPlanProgress;

class EvaPlan : public EvaBase {
public:
  // For a run: failed validations are written to the kernel log.
  EvaPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record, int depth = 0);
  // On demand (dialogs, other plans' expressions, post-processors): failed validations would show a message
  // box; the kernel is headless, so they are logged with the box's default answer.
  EvaPlan(CEntityDatabase* database, const CEntityKey& key, int depth = 0);
  ~EvaPlan() override;

  // The plan's computation; true when the plan completed. The base computes nothing.
  virtual bool Execute(CPlanProgress* progress);

  const CPlanBase& Plan() const { return *plan_; }
  CMacroProgram& Program() const { return *program_; }
  CMacroEnvironment& Environment() { return environment_; }
  CEntityDatabase* GetDatabase() const { return program_->GetDatabase(); }
  int Depth() const { return depth_; }

  // Declared parameters call their function; others are asked of the source plan, if any. A plan reference
  // cycle (the same parameter of the same plan asked again while it is being answered) raises 8017.
  bool EvaluateParameter(std::int32_t id, CMacroList& result);
  bool EvaluateBoolFunction(const CString& name, bool& result);
  bool HasParameter(std::int32_t id) const { return plan_->HasParameter(id); }
  const CPlanParameter& FindParameter(std::int32_t id) const { return plan_->FindParameter(id); }

  // Typed access through the cache. T is bool, std::int32_t, double or CEntityKey. A cached value of another
  // type raises std::bad_any_cast.
  template <class T>
  bool FindCachedValue(std::int32_t id, T& value) const;
  template <class T>
  bool EvaluateSinglet(std::int32_t id, T& value);
  template <class T>
  bool CacheValue(std::int32_t id, const T& value);
  template <class T>
  bool GetParameter(std::int32_t id, T& value);
  bool FindCachedString(std::int32_t id, CString& value) const;
  bool GetParameter(std::int32_t id, CString& value);
  // Empty when no value can be had.
  CString GetStringParameter(std::int32_t id);
  // The members of output collection `outputId` of the plan that entity parameter `inputId` names.
  EntityList GetInputPlanOutputMembers(std::int32_t inputId, std::int32_t outputId);
  // L is BoolList, IntList, RealList, StringList or PointList.
  template <class L>
  bool FindCachedList(std::int32_t id, L& list) const;
  template <class L>
  bool CacheList(std::int32_t id, const L& list);
  // Evaluates a list parameter through the cache.
  template <class L>
  bool GetListParameter(std::int32_t id, L& list);

  // Tries another expression for a declared parameter; the plan entity does not change. Clears the cache.
  bool OverrideParameter(std::int32_t id, const CString& expression);
  bool AddKeyToVariable(std::int32_t id, CEntityKey key);

  // Add to the plan's output collections (see CPlanBase).
  void AddKeyToPrimaryOutput(CEntityKey key) const { plan_->AddKeyToPrimaryOutput(key); }
  void AddKeyToOutputCollection(std::int32_t outputId, CEntityKey key) const {
    plan_->AddKeyToOutputCollection(outputId, key);
  }
  void AddListToPrimaryOutput(const EntityList& list) const { plan_->AddListToPrimaryOutput(list); }
  void AddListToOutputCollection(std::int32_t outputId, const EntityList& list) const {
    plan_->AddListToOutputCollection(outputId, list);
  }

  // Calls every validation function in id order; the first failure logs one summary line and ends it.
  bool Validate();
  // Execute, then the outputs are marked changed (except for the plan types that keep them as they are).
  bool Run(CPlanProgress* progress);

  bool GetParameterValueText(std::int32_t id, CString& text);

  // The evaluator whose parameter function runs on this thread now; none outside parameter evaluation.
  static EvaPlan* Current();

  // How many parameter programs have been compiled in this process (for the benchmarks).
  static long long CompiledPrograms();

private:
  struct SourceEntry {
    CEntityKey key;
    EvaluatorHolder<EvaPlan> evaluator;
  };

  void Construct(bool runTime);

  const CPlanBase* plan_ = nullptr;
  CMacroEnvironment environment_;
  std::unique_ptr<CMacroProgram> program_;
  std::vector<SourceEntry> sources_;
  std::map<std::int32_t, std::any> cache_;
  int depth_ = 0;
};

// The source input of the plan types that take undeclared parameters from another plan; 0 for the others.
std::int32_t SourceInputIdOfPlanType(std::int32_t planType);

extern template bool EvaPlan::GetParameter<bool>(std::int32_t, bool&);
extern template bool EvaPlan::GetParameter<std::int32_t>(std::int32_t, std::int32_t&);
extern template bool EvaPlan::GetParameter<double>(std::int32_t, double&);
extern template bool EvaPlan::GetParameter<CEntityKey>(std::int32_t, CEntityKey&);
extern template bool EvaPlan::FindCachedValue<bool>(std::int32_t, bool&) const;
extern template bool EvaPlan::FindCachedValue<std::int32_t>(std::int32_t, std::int32_t&) const;
extern template bool EvaPlan::FindCachedValue<double>(std::int32_t, double&) const;
extern template bool EvaPlan::FindCachedValue<CEntityKey>(std::int32_t, CEntityKey&) const;
extern template bool EvaPlan::CacheValue<bool>(std::int32_t, const bool&);
extern template bool EvaPlan::CacheValue<std::int32_t>(std::int32_t, const std::int32_t&);
extern template bool EvaPlan::CacheValue<double>(std::int32_t, const double&);
extern template bool EvaPlan::CacheValue<CEntityKey>(std::int32_t, const CEntityKey&);
extern template bool EvaPlan::EvaluateSinglet<bool>(std::int32_t, bool&);
extern template bool EvaPlan::EvaluateSinglet<std::int32_t>(std::int32_t, std::int32_t&);
extern template bool EvaPlan::EvaluateSinglet<double>(std::int32_t, double&);
extern template bool EvaPlan::EvaluateSinglet<CEntityKey>(std::int32_t, CEntityKey&);
extern template bool EvaPlan::GetListParameter<BoolList>(std::int32_t, BoolList&);
extern template bool EvaPlan::GetListParameter<IntList>(std::int32_t, IntList&);
extern template bool EvaPlan::GetListParameter<RealList>(std::int32_t, RealList&);
extern template bool EvaPlan::GetListParameter<StringList>(std::int32_t, StringList&);
extern template bool EvaPlan::GetListParameter<PointList>(std::int32_t, PointList&);
extern template bool EvaPlan::FindCachedList<RealList>(std::int32_t, RealList&) const;
extern template bool EvaPlan::CacheList<RealList>(std::int32_t, const RealList&);
