#include "Tessellation/TessEvaluatorFactory.h"

#include <map>
#include <mutex>

#include "Database/EntityDatabase.h"
#include "Runtime/Messages.h"
#include "Tessellation/EvaTessBase.h"

namespace {

constexpr int kUnknownEntityTypeMessage = 9;

struct Tables {
  std::mutex mutex;
  std::map<std::int32_t, DisplayEvaluatorCreator> display;
  std::map<std::int32_t, TessEvaluatorCreator> machining;
};

Tables& Registry() {
  static Tables tables;
  return tables;
}

template <class Creator>
Creator Find(std::map<std::int32_t, Creator>& table, std::int32_t type) {
  std::lock_guard lock(Registry().mutex);
  const auto it = table.find(type);
  return it == table.end() ? nullptr : it->second;
}

}  // namespace

void RegisterDisplayEvaluator(std::int32_t typeNumber, DisplayEvaluatorCreator creator) {
  std::lock_guard lock(Registry().mutex);
  Registry().display[typeNumber] = creator;
}

void RegisterTessEvaluator(std::int32_t typeNumber, TessEvaluatorCreator creator) {
  std::lock_guard lock(Registry().mutex);
  Registry().machining[typeNumber] = creator;
}

std::unique_ptr<EvaTessBase> CreateDisplayEvaluator(CEntityDatabase* database, const CEntityKey* key, int drawType,
                                                    int transparentDrawType, int depth) {
  const std::int32_t type = database->GetEntityTypeNumber(*key);
  const DisplayEvaluatorCreator creator = Find(Registry().display, type);
  if (!creator) {
    database->LogLine(LogSeverity::Error, FormatResourceString(kUnknownEntityTypeMessage, type));
    return nullptr;
  }
  return std::unique_ptr<EvaTessBase>(creator(database, key, drawType, transparentDrawType, depth + 1));
}

std::unique_ptr<EvaTessBase> CreateTessEvaluator(CEntityDatabase* database, const CEntityKey* key,
                                                 const CQuaternion& rotation, int depth) {
  const std::int32_t type = database->GetEntityTypeNumber(*key);
  const TessEvaluatorCreator creator = Find(Registry().machining, type);
  if (!creator) {
    database->LogLine(LogSeverity::Error, FormatResourceString(kUnknownEntityTypeMessage, type));
    return nullptr;
  }
  return std::unique_ptr<EvaTessBase>(creator(database, key, rotation, depth + 1));
}
