// Entity queries of macros: the null test, type numbers, labels, and selection by level, colour and name
// through the entities' attributes.

#include <algorithm>
#include <cmath>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

MacroEntityKey EntityArgument(CMacroProgram& program, int index) {
  return SingletArgument(program, index, CMacroType::Entity).GetEntity(0);
}

CEntityDatabase* Database(CMacroProgram& program) {
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  return database;
}

// Selected keys keep the input order, or sorted insertion when the result is a sorted list.
CMacroList& PrepareSelection(CMacroList* result, std::size_t room) {
  result->Clear();
  result->Words().reserve(room);
  return *result;
}

constexpr std::int32_t kZProfilePassesTypes[] = {5173, 5174, 5178, 5216};

}  // namespace

void Native_IsNullKey(CMacroProgram& program, CMacroList* result) { SetResult(result, EntityArgument(program, 0) == 0); }

void Native_EntityTypeNumber(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = EntityArgument(program, 0);
  SetResult(result, Database(program)->GetEntityTypeNumber(key));
}

void Native_IsZProfilePassesPlan(CMacroProgram& program, CMacroList* result) {
  const std::int32_t type = IntArgument(program, 0);
  SetResult(result, std::find(std::begin(kZProfilePassesTypes), std::end(kZProfilePassesTypes), type) !=
                        std::end(kZProfilePassesTypes));
}

void Native_EntityLabel(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = EntityArgument(program, 0);
  const CEntityAttributesHolderR attributes(Database(program), key, true);
  SetResult(result, attributes->GetName());
}

void Native_GetLevels(CMacroProgram& program, CMacroList* result) {
  const std::vector<std::int32_t> keys = ListArgument(program, 0, CMacroType::Entity).Words();
  CEntityDatabase* database = Database(program);
  result->Clear();
  for (const std::int32_t key : keys) {
    const CEntityAttributesHolderR attributes(database, key, true);
    result->AddInt(attributes->GetLevel());
  }
  // Levels are always answered ascending and distinct, whatever the result variable was declared as.
  result->SetSorted(true);
}

void Native_SelectByLevel(CMacroProgram& program, CMacroList* result) {
  const std::vector<std::int32_t> keys = ListArgument(program, 0, CMacroType::Entity).Words();
  const CMacroList& levelList = ListArgument(program, 1, CMacroType::Int);
  const std::vector<std::int32_t>& levels = levelList.Words();
  const bool sortedLevels = levelList.IsSorted();
  CEntityDatabase* database = Database(program);
  CMacroList& selection = PrepareSelection(result, keys.size());
  for (const std::int32_t key : keys) {
    const CEntityAttributesHolderR attributes(database, key, true);
    const std::int32_t level = attributes->GetLevel();
    const bool wanted = sortedLevels ? std::binary_search(levels.begin(), levels.end(), level)
                                     : std::find(levels.begin(), levels.end(), level) != levels.end();
    if (wanted) selection.AddEntity(key);
  }
}

void Native_SelectByColor(CMacroProgram& program, CMacroList* result) {
  const std::vector<std::int32_t> keys = ListArgument(program, 0, CMacroType::Entity).Words();
  const int colourIndex = IntArgument(program, 1);
  const double red = RealArgument(program, 2), green = RealArgument(program, 3), blue = RealArgument(program, 4);
  const double tolerance = RealArgument(program, 5);
  // A negative index names no colour slot at all.
  program.Require(colourIndex >= 0);
  CEntityDatabase* database = Database(program);
  CMacroList& selection = PrepareSelection(result, keys.size());
  for (const std::int32_t key : keys) {
    const CEntityAttributesHolderR attributes(database, key, true);
    if (attributes->GetColourCount() <= colourIndex) continue;
    const CTypedDtbObjectPtrR<CColorDefinition> colour(database, attributes->GetColourAt(colourIndex), true);
    const std::vector<float>& rgba = colour->Diffuse();
    const auto near = [&](std::size_t channel, double wanted) {
      return channel < rgba.size() && std::fabs(static_cast<double>(rgba[channel]) - wanted) <= tolerance;
    };
    if (near(0, red) && near(1, green) && near(2, blue)) selection.AddEntity(key);
  }
}

// The pattern is accepted but not applied: nothing is selected, though every key must have attributes.
void Native_SelectByName(CMacroProgram& program, CMacroList* result) {
  const std::vector<std::int32_t> keys = ListArgument(program, 0, CMacroType::Entity).Words();
  StringArgument(program, 1);
  CEntityDatabase* database = Database(program);
  PrepareSelection(result, keys.size());
  for (const std::int32_t key : keys) CEntityAttributesHolderR attributes(database, key, true);
}
