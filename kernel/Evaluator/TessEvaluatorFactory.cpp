/*
 * Looks up a creator function by entity type number and calls it to build the evaluator. The
 * machining and display forms have separate tables, so a type may be registered in one and not the
 * other. Lookups share a lock and registration takes it exclusively.
 */
#include "Evaluator/TessEvaluatorFactory.h"

#include <map>
#include <shared_mutex>

#include "Database/GeometryBase.h"
#include "Evaluator/EvaluatorLog.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Messages.h"

namespace {

template <class Creator>
class CreatorTable {
public:
  void Set(std::int32_t type, Creator creator) {
    std::unique_lock lock(mutex_);
    rows_[type] = creator;
  }
  // Returns a copy of the function pointer, or null for an unregistered type. The lock is released
  // before the creator runs, so a creator may call the factory again for nested evaluators.
  Creator Find(std::int32_t type) const {
    std::shared_lock lock(mutex_);
    const auto found = rows_.find(type);
    return found == rows_.end() ? nullptr : found->second;
  }

private:
  mutable std::shared_mutex mutex_;
  std::map<std::int32_t, Creator> rows_;
};

// Built on first use, so registration from another file's static initializers does not depend on
// initialization order.
CreatorTable<TessEvaluatorCreator>& MachiningTable() {
  static CreatorTable<TessEvaluatorCreator> table;
  return table;
}

CreatorTable<DisplayEvaluatorCreator>& DisplayTable() {
  static CreatorTable<DisplayEvaluatorCreator> table;
  return table;
}

// Without a database the key cannot be looked up, and type 1 is assumed.
std::int32_t TypeOf(CEntityDatabase* database, const CEntityKey& key) {
  return database ? database->GetEntityTypeNumber(key) : 1;
}

// The message goes to the database's own log when there is one, otherwise to the evaluator log.
void ReportUnknownType(CEntityDatabase* database, std::int32_t type) {
  const CString text = FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, type);
  if (database)
    database->LogLine(LogSeverity::Error, text);
  else
    LogEvaluatorMessage(EvaluatorLogSeverity::Error, text);
}

}  // namespace

void RegisterTessEvaluator(std::int32_t typeNumber, TessEvaluatorCreator creator) {
  MachiningTable().Set(typeNumber, creator);
}

void RegisterDisplayEvaluator(std::int32_t typeNumber, DisplayEvaluatorCreator creator) {
  DisplayTable().Set(typeNumber, creator);
}

bool HasTessEvaluator(std::int32_t typeNumber) { return MachiningTable().Find(typeNumber) != nullptr; }
bool HasDisplayEvaluator(std::int32_t typeNumber) { return DisplayTable().Find(typeNumber) != nullptr; }

EvaBase* CreateTessEvaluator(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                             int depth) {
  const std::int32_t type = TypeOf(database, key);
  const TessEvaluatorCreator creator = MachiningTable().Find(type);
  if (!creator) {
    ReportUnknownType(database, type);
    return nullptr;
  }
  // The added level lets nested creation be counted through the depth argument.
  return creator(database, key, rotation, depth + 1);
}

EvaBase* CreateDisplayEvaluator(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                int transparentDrawType, int depth) {
  std::int32_t type = TypeOf(database, key);
  // A placeholder is drawn as nothing: report the kind of entity it stands for.
  if (type == 0) {
    const CEntityHolderR<CGeometryBase> placeholder(database, key, true);
    ReportUnknownType(database, placeholder->GetRepresentedType());
    return nullptr;
  }
  // Type 0 has already returned above, so a display creator registered for 0 would never be
  // called.
  const DisplayEvaluatorCreator creator = DisplayTable().Find(type);
  if (!creator) {
    ReportUnknownType(database, type);
    return nullptr;
  }
  return creator(database, key, drawType, transparentDrawType, depth + 1);
}
