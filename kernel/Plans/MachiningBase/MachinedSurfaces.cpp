/*
 * Gathers the tessellations behind a surfaces plan and returns them under one key. Collect and
 * CollectPart call each other: the first takes the tessellations of each plan, and for a stock
 * model the second follows its toolpaths back to the surfaces they were cut over. Both append to
 * one list, which holds each collection once in the order found.
 */
#include "Plans/MachiningBase/MachinedSurfaces.h"

#include <algorithm>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanBase.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr std::int32_t kStockModelPlan = 5141;
constexpr std::int32_t kPlanOfPlans = 5175;
// A stock cut over a stock cut over ... the part: deeper chains than this are a loop.
constexpr int kDeepestStock = 16;

CEntityKey InputOf(CEntityDatabase* database, CEntityKey plan, ParameterId id) {
  // An input the plan does not have and one that is not set both come back as a null key, so
  // callers need a single test.
  const CEntityHolderR<CPlanBase> holder(database, plan, true);
  return holder->HasInput(id) ? holder->GetInputKey(id) : CEntityKey();
}

CEntityKey OutputOf(CEntityDatabase* database, CEntityKey plan, ParameterId id) {
  const CEntityHolderR<CPlanBase> holder(database, plan, true);
  return holder->GetOutputKey(id);
}

// The plans a plan stands for: those in a plan of plans, else itself.
EntityList PlansIn(CEntityDatabase* database, CEntityKey plan) {
  // Only one level is opened: members are returned as they are, whatever their type.
  if (plan.IsNull()) return EntityList(false);
  if (database->GetEntityTypeNumber(plan) != kPlanOfPlans) return EntityList(false, {plan});
  const CEntityKey plans = InputOf(database, plan, ParameterId::CollectionOfPlansIn);
  if (plans.IsNull()) return EntityList(false);
  const CEntityHolderR<CEntityCollection> collection(database, plans, true);
  return collection->members;
}

void Collect(CEntityDatabase* database, CEntityKey surfacesPlan, std::vector<CEntityKey>& collections, int depth);

// The surfaces of the plans whose toolpaths cut the stock.
void CollectPart(CEntityDatabase* database, CEntityKey stockPlan, std::vector<CEntityKey>& collections, int depth) {
  for (const CEntityKey toolpathPlan :
       PlansIn(database, InputOf(database, stockPlan, ParameterId::MachiningPassesIn))) {
    CEntityKey passes = InputOf(database, toolpathPlan, ParameterId::MachiningPasses);
    // A plan without a MachiningPasses input is taken to hold the Surfaces input itself.
    if (passes.IsNull()) passes = toolpathPlan;
    const CEntityKey surfaces = InputOf(database, passes, ParameterId::Surfaces);
    // The depth grows only here, so it counts stock layers and not plans.
    if (!surfaces.IsNull()) Collect(database, surfaces, collections, depth + 1);
  }
}

void Collect(CEntityDatabase* database, CEntityKey surfacesPlan, std::vector<CEntityKey>& collections, int depth) {
  // Ends the branch quietly and keeps what was found. The duplicate test below does not stop the
  // recursion, so a loop of stocks ends only here.
  if (depth > kDeepestStock) return;
  for (const CEntityKey plan : PlansIn(database, surfacesPlan)) {
    const CEntityKey tessellations = OutputOf(database, plan, ParameterId::Tessellations);
    if (!tessellations.IsNull() && std::find(collections.begin(), collections.end(), tessellations) == collections.end())
      collections.push_back(tessellations);
    if (database->GetEntityTypeNumber(plan) == kStockModelPlan) CollectPart(database, plan, collections, depth);
  }
}

}  // namespace

CEntityKey MachinedSurfaces(CEntityDatabase* database, CEntityKey surfacesPlan) {
  std::vector<CEntityKey> collections;
  Collect(database, surfacesPlan, collections, 0);
  // A single collection is returned as it is, without creating an entity.
  if (collections.size() <= 1) return collections.empty() ? CEntityKey() : collections.front();
  EntityList members(false);
  for (const CEntityKey key : collections) {
    const CEntityHolderR<CEntityCollection> collection(database, key, true);
    for (const CEntityKey member : collection->members) members.Append(member);
  }
  CEntityKey key;
  {
    // The key is null on entry and is filled by the writer. The inner scope closes the writer
    // before the entity is marked as changed and its key handed out.
    CEntityHolderW<CTessCollection> gathered(database, key, CollectionType::Surface);
    gathered->AddAll(members);
  }
  database->MarkEntityChanged(key);
  return key;
}
