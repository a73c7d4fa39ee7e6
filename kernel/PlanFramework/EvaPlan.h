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
#include "PlanFramework/PlanBase.h"

// The executioner's record of the plan being run; the evaluator keeps nothing of it.
class CPlanRecord;
// The executioner's progress record.
class CPlanProgress;
// The compiled table of a plan type that evaluators share.
struct CSharedPlanTable;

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
  bool EvaluateParameter(ParameterId id, CMacroList& result);
  bool EvaluateBoolFunction(const CString& name, bool& result);
  bool HasParameter(ParameterId id) const { return plan_->HasParameter(id); }
  const CPlanParameter& FindParameter(ParameterId id) const { return plan_->FindParameter(id); }

  // Typed access through the cache. T is bool, std::int32_t, double or CEntityKey. A cached value of another
  // type raises std::bad_any_cast.
  template <class T>
  bool FindCachedValue(ParameterId id, T& value) const;
  template <class T>
  bool EvaluateSinglet(ParameterId id, T& value);
  template <class T>
  bool CacheValue(ParameterId id, const T& value);
  template <class T>
  bool GetParameter(ParameterId id, T& value);
  bool FindCachedString(ParameterId id, CString& value) const;
  bool GetParameter(ParameterId id, CString& value);
  // Empty when no value can be had.
  CString GetStringParameter(ParameterId id);
  // The members of output collection `outputId` of the plan that entity parameter `inputId` names.
  EntityList GetInputPlanOutputMembers(ParameterId inputId, ParameterId outputId);
  // L is BoolList, IntList, RealList, StringList or PointList.
  template <class L>
  bool FindCachedList(ParameterId id, L& list) const;
  template <class L>
  bool CacheList(ParameterId id, const L& list);
  // Evaluates a list parameter through the cache.
  template <class L>
  bool GetListParameter(ParameterId id, L& list);

  // Tries another expression for a declared parameter; the plan entity does not change. Clears the cache.
  bool OverrideParameter(ParameterId id, const CString& expression);
  bool AddKeyToVariable(ParameterId id, CEntityKey key);

  // Add to the plan's output collections (see CPlanBase).
  void AddKeyToPrimaryOutput(CEntityKey key) const { plan_->AddKeyToPrimaryOutput(key); }
  void AddKeyToOutputCollection(ParameterId outputId, CEntityKey key) const {
    plan_->AddKeyToOutputCollection(outputId, key);
  }
  void AddListToPrimaryOutput(const EntityList& list) const { plan_->AddListToPrimaryOutput(list); }
  void AddListToOutputCollection(ParameterId outputId, const EntityList& list) const {
    plan_->AddListToOutputCollection(outputId, list);
  }

  // Whether the number parameter computes (singlet or list, reals or points) and holds a value that is not a
  // finite number; a value that cannot be computed is not one.
  bool ComputesNonFiniteValue(ParameterId id);
  // First every number of the plan is finite, then every validation function holds in id order; the first
  // failure logs one line and ends it. A plan whose inputs cannot be what its parameters read says so instead.
  virtual bool Validate();
  // Execute, then the outputs are marked changed (except for the plan types that keep them as they are).
  bool Run(CPlanProgress* progress);

  bool GetParameterValueText(ParameterId id, CString& text);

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
  // The type's compiled table that the environment is a layer over; none for a plan compiled whole.
  std::shared_ptr<const CSharedPlanTable> table_;
  CMacroEnvironment environment_;
  std::unique_ptr<CMacroProgram> program_;
  std::vector<SourceEntry> sources_;
  std::map<ParameterId, std::any> cache_;
  int depth_ = 0;
};

// The source input of the plan types that take undeclared parameters from another plan; 0 for the others.
std::int32_t SourceInputIdOfPlanType(std::int32_t planType);

extern template bool EvaPlan::GetParameter<bool>(ParameterId, bool&);
extern template bool EvaPlan::GetParameter<std::int32_t>(ParameterId, std::int32_t&);
extern template bool EvaPlan::GetParameter<double>(ParameterId, double&);
extern template bool EvaPlan::GetParameter<CEntityKey>(ParameterId, CEntityKey&);
extern template bool EvaPlan::FindCachedValue<bool>(ParameterId, bool&) const;
extern template bool EvaPlan::FindCachedValue<std::int32_t>(ParameterId, std::int32_t&) const;
extern template bool EvaPlan::FindCachedValue<double>(ParameterId, double&) const;
extern template bool EvaPlan::FindCachedValue<CEntityKey>(ParameterId, CEntityKey&) const;
extern template bool EvaPlan::CacheValue<bool>(ParameterId, const bool&);
extern template bool EvaPlan::CacheValue<std::int32_t>(ParameterId, const std::int32_t&);
extern template bool EvaPlan::CacheValue<double>(ParameterId, const double&);
extern template bool EvaPlan::CacheValue<CEntityKey>(ParameterId, const CEntityKey&);
extern template bool EvaPlan::EvaluateSinglet<bool>(ParameterId, bool&);
extern template bool EvaPlan::EvaluateSinglet<std::int32_t>(ParameterId, std::int32_t&);
extern template bool EvaPlan::EvaluateSinglet<double>(ParameterId, double&);
extern template bool EvaPlan::EvaluateSinglet<CEntityKey>(ParameterId, CEntityKey&);
extern template bool EvaPlan::GetListParameter<BoolList>(ParameterId, BoolList&);
extern template bool EvaPlan::GetListParameter<IntList>(ParameterId, IntList&);
extern template bool EvaPlan::GetListParameter<RealList>(ParameterId, RealList&);
extern template bool EvaPlan::GetListParameter<StringList>(ParameterId, StringList&);
extern template bool EvaPlan::GetListParameter<PointList>(ParameterId, PointList&);
extern template bool EvaPlan::FindCachedList<RealList>(ParameterId, RealList&) const;
extern template bool EvaPlan::CacheList<RealList>(ParameterId, const RealList&);
