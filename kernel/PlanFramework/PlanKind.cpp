#include "PlanFramework/PlanKind.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

const std::map<std::int32_t, int>& KindTable() {
  static const std::map<std::int32_t, int> table = [] {
    std::map<std::int32_t, int> kinds;
    const std::pair<int, std::vector<std::int32_t>> groups[] = {
        {0, {5175, 5185, 5202}},
        {2, {5155, 5180, 5192, 5193}},
        {3, {5154, 5162, 5204}},
        {4, {5156, 5177, 5197}},
        {5, {5190, 5206}},
        {6, {5124, 5132, 5133, 5135, 5138, 5142, 5143, 5144, 5145, 5151, 5171, 5173, 5174, 5178, 5179, 5189, 5209, 5210, 5216}},
        {7, {5146, 5148, 5149, 5152, 5163, 5164, 5165, 5166, 5167, 5186, 5196, 5198, 5207, 5214, 5215, 5217, 5223}},
        {8, {5141, 5211}},
        {9, {5218}},
        {10, {5219}},
        {11, {5220}},
        {12, {5131, 5157, 5159, 5160, 5168, 5169, 5181, 5182, 5183, 5184, 5199, 5200}},
        {13, {5130, 5136, 5170, 5172, 5225}},
        {14, {5194}},
        {15, {5140}},
        {16, {5203}},
        {17, {5221}},
        {18, {5222}},
        {19, {5224}},
        {20, {5226}},
    };
    for (const auto& [kind, types] : groups)
      for (std::int32_t type : types) kinds[type] = kind;
    return kinds;
  }();
  return table;
}

}  // namespace

int PlanKindOfType(std::int32_t planType) {
  if (planType == 5134 || planType == 5158 || planType == 5208 || planType == 5212) return -1;
  const auto found = KindTable().find(planType);
  return found == KindTable().end() ? 1 : found->second;
}

int GetPlanKind(CEntityDatabase* database, CEntityKey key) {
  std::vector<CEntityKey> visited;
  for (;;) {
    const int kind = PlanKindOfType(database->GetEntityTypeNumber(key));
    if (kind >= 0) return kind;
    if (std::find(visited.begin(), visited.end(), key) != visited.end())
      ThrowAtSourceLocation("Plans\\PlanKind", 40, MessageId::BadInputData);
    visited.push_back(key);
    CEntityHolderR<CPlanBase> plan(database, key, true);
    key = plan->GetInputKeyAt(0);
    if (key.IsNull()) TypedReferenceError::ReadNullKey();
  }
}

std::int32_t GetPlanTypeOf(CEntityDatabase& database, CEntityKey key) {
  const std::int32_t stored = database.GetEntityTypeNumber(key);
  if (key.IsNull() || !IsPlanTypeRole(stored)) return stored;
  try {
    const CTypedDtbObjectPtrR<CPlanBase> plan(&database, key, false);
    return plan ? plan->GetPlanType() : stored;
  } catch (const CException&) {
    return stored;
  }
}
