#include "PlanFramework/PlanEvaluatorTable.h"

#include <map>
#include <mutex>

#include "Database/EntityDatabase.h"
#include "PlanFramework/EvaPlan.h"
#include "Runtime/Messages.h"

namespace {

struct Table {
  std::mutex mutex;
  std::map<std::int32_t, PlanEvaluatorMaker> makers;
};

Table& Makers() {
  static Table table;
  return table;
}

}  // namespace

void RegisterPlanEvaluator(std::int32_t planType, PlanEvaluatorMaker maker) {
  Table& table = Makers();
  const std::lock_guard lock(table.mutex);
  table.makers[planType] = std::move(maker);
}

bool HasRegisteredPlanEvaluator(std::int32_t planType) {
  Table& table = Makers();
  const std::lock_guard lock(table.mutex);
  return table.makers.count(planType) != 0;
}

std::unique_ptr<EvaPlan> CreatePlanEvaluator(CEntityDatabase* database, const CEntityKey& key,
                                             const CPlanRecord* record) {
  const std::int32_t type = database->GetEntityTypeNumber(key);
  PlanEvaluatorMaker maker;
  {
    Table& table = Makers();
    const std::lock_guard lock(table.mutex);
    const auto found = table.makers.find(type);
    if (found != table.makers.end()) maker = found->second;
  }
  if (maker) return std::unique_ptr<EvaPlan>(maker(database, key, record));
  database->LogLine(LogSeverity::Error, FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, type));
  return nullptr;
}
