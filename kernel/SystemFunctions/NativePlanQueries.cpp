// Plans seen from a macro: their type and the keys of their inputs and outputs, by string id or by position.

#include "Database/EntityDatabase.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "Geometry/Box3f.h"
#include "Plans/PlanBase.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

MacroEntityKey PlanKeyArgument(CMacroProgram& program) { return SingletArgument(program, 0, CMacroType::Entity).GetEntity(0); }

CEntityDatabase* PlanDatabase(CMacroProgram& program) {
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  return database;
}

void SetKeyResult(CMacroList* result, CEntityKey key) {
  result->Clear();
  result->AddEntity(key.Value());
}

// A position outside the list, negative ones included, names no link.
template <class Links>
CEntityKey KeyAt(const Links& links, std::int32_t position) {
  return position >= 0 && static_cast<std::size_t>(position) < links.size() ? links[static_cast<std::size_t>(position)].key
                                                                            : CEntityKey();
}

}  // namespace

void Native_PlanTypeNumber(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const CTypedDtbObjectPtrR<CPlanBase> plan(PlanDatabase(program), key, true);
  SetResult(result, plan->GetTypeNumber());
}

void Native_GetPlanInput(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const std::int32_t id = IntArgument(program, 1);
  const CTypedDtbObjectPtrR<CPlanBase> plan(PlanDatabase(program), key, true);
  SetKeyResult(result, plan->HasInput(id) ? plan->GetInputKey(id) : CEntityKey());
}

void Native_GetPlanInputByIndex(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const std::int32_t position = IntArgument(program, 1);
  const CTypedDtbObjectPtrR<CPlanBase> plan(PlanDatabase(program), key, true);
  SetKeyResult(result, KeyAt(plan->Inputs(), position));
}

void Native_GetPlanOutput(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const std::int32_t id = IntArgument(program, 1);
  const CTypedDtbObjectPtrR<CPlanBase> plan(PlanDatabase(program), key, true);
  SetKeyResult(result, plan->HasOutput(id) ? plan->GetOutputKey(id) : CEntityKey());
}

// Unlike the other three, a null plan key answers the null key without opening anything.
void Native_GetPlanOutputByIndex(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const std::int32_t position = IntArgument(program, 1);
  if (key == 0) {
    SetKeyResult(result, CEntityKey());
    return;
  }
  const CTypedDtbObjectPtrR<CPlanBase> plan(PlanDatabase(program), key, true);
  SetKeyResult(result, KeyAt(plan->Outputs(), position));
}

// True for a load-toolpaths plan, and for a plan of plans whose first collected plan is one.
void Native_IsFromLoadToolpathsPlan(CMacroProgram& program, CMacroList* result) {
  constexpr std::int32_t kLoadToolpathsPlanType = 5214, kPlanOfPlansType = 5175;
  const MacroEntityKey key = PlanKeyArgument(program);
  if (key == 0) {
    SetResult(result, false);
    return;
  }
  CEntityDatabase* database = PlanDatabase(program);
  const CTypedDtbObjectPtrR<CPlanBase> plan(database, key, true);
  bool answer = plan->GetTypeNumber() == kLoadToolpathsPlanType;
  if (plan->GetTypeNumber() == kPlanOfPlansType) {
    const CTypedDtbObjectPtrR<CEntityCollection> plans(database, plan->GetOutputKeyAt(0), true);
    const EntityList& members = plans->members;
    answer = members.GetCount() > 0 && !CEntityKey(members[0]).IsNull() &&
             database->GetEntityTypeNumber(members[0]) == kLoadToolpathsPlanType;
  }
  SetResult(result, answer);
}

void Native_IsCollectionEmpty(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const CTypedDtbObjectPtrR<CEntityCollection> collection(PlanDatabase(program), key, true);
  SetResult(result, collection->members.GetCount() == 0);
}

// The members in stored order.
void Native_GetCollectionMembers(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const CTypedDtbObjectPtrR<CEntityCollection> collection(PlanDatabase(program), key, true);
  result->Clear();
  for (CEntityKey member : collection->members) result->AddEntity(member.Value());
}

// The box of the tessellations of the listed keys in the frame (A, B, C); a plan collection stands for the
// first outputs of its plans. Nothing to measure gives the origin twice.
void Native_GetExtentsEx(CMacroProgram& program, CMacroList* result) {
  const CMacroList& keys = ListArgument(program, 0, CMacroType::Entity);
  const double a = RealArgument(program, 1), b = RealArgument(program, 2), c = RealArgument(program, 3);
  CEntityDatabase* database = PlanDatabase(program);
  std::vector<CEntityKey> collected;
  for (int i = 0; i < keys.GetCount(); ++i) {
    const CEntityKey key(keys.GetEntity(i));
    if (key.IsNull()) continue;
    if (database->GetEntityTypeNumber(key) != CPlanCollection::kTypeNumber) {
      collected.push_back(key);
      continue;
    }
    const CTypedDtbObjectPtrR<CPlanCollection> plans(database, key, true);
    for (CEntityKey member : plans->members) {
      const CTypedDtbObjectPtrR<CPlanBase> plan(database, member, true);
      collected.push_back(plan->GetOutputKeyAt(0));
    }
  }
  CBox3f box;
  for (CEntityKey key : collected) {
    if (key.IsNull()) continue;
    const CTypedDtbObjectPtrR<CTessCollection> tessellation(database, key, true);
    box.AddBox(tessellation->GetBoxInFrame(a, b, c));
  }
  if (box.IsEmpty()) box.AddPoint(CVector3f{0, 0, 0});
  result->Clear();
  result->AddPoint(box.xmin, box.ymin, box.zmin);
  result->AddPoint(box.xmax, box.ymax, box.zmax);
}
