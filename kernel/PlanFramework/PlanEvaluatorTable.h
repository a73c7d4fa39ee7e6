#pragma once
// Which evaluator class computes each plan type. Each plan family registers its evaluators; a type without
// one gets no evaluator, which the executioner's holder turns into "Entity wrong type in evaluator.".

#include <cstdint>
#include <functional>
#include <memory>

#include "Database/EntityKey.h"

class CEntityDatabase;
class CPlanRecord;
class EvaPlan;

using PlanEvaluatorMaker = std::function<EvaPlan*(CEntityDatabase*, const CEntityKey&, const CPlanRecord*)>;

void RegisterPlanEvaluator(std::int32_t planType, PlanEvaluatorMaker maker);
bool HasRegisteredPlanEvaluator(std::int32_t planType);
// The evaluator of the plan `key` by the type the database stores for it; null after logging message 9 with
// the type when no class is registered for it.
std::unique_ptr<EvaPlan> CreatePlanEvaluator(CEntityDatabase* database, const CEntityKey& key,
                                             const CPlanRecord* record = nullptr);

// Registers `Evaluator`, built on (database, plan key, run record), as the evaluator class of `planType`.
template <class Evaluator>
void RegisterPlanEvaluatorClass(std::int32_t planType) {
  RegisterPlanEvaluator(planType, [](CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
                                      -> EvaPlan* { return new Evaluator(database, key, record); });
}
