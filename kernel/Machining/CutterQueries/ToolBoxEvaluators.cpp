/*
 * Keeps one process-wide map from entity type number to factory, guarded by a mutex; registering a
 * type again replaces its earlier factory.
 */
#include "Machining/CutterQueries/ToolBoxEvaluators.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
  std::mutex lock;
  std::map<std::int32_t, ToolBoxEvaluatorFactory> factories;
};
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterToolBoxEvaluator(std::int32_t typeNumber, ToolBoxEvaluatorFactory factory) {
  Registry& registry = TheRegistry();
  const std::lock_guard<std::mutex> guard(registry.lock);
  if (factory) registry.factories[typeNumber] = factory;
  else registry.factories.erase(typeNumber);
}

std::unique_ptr<ToolBoxSet> CreateToolBoxEvaluator(CEntityDatabase* database, CEntityKey key) {
  ToolBoxEvaluatorFactory factory = nullptr;
  {
    // The factory runs after this block has released the lock: std::mutex is not recursive, so a
    // factory that came back to this registry under the lock would deadlock.
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.factories.find(database->GetEntityTypeNumber(key));
    if (it != registry.factories.end()) factory = it->second;
  }
  return factory ? factory(database, key) : nullptr;
}
