// Plans seen from a macro: their type, the keys of their inputs and outputs by string id or by position, the
// extents of their results and the over-thickness rule of stock model plans.

#include "Database/EntityDatabase.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "Geometry/Box3f.h"
#include "Geometry/RotaryAngles.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanNatives.h"
#include "Runtime/NumericHelpers.h"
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
  const ParameterId id{IntArgument(program, 1)};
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
  const ParameterId id{IntArgument(program, 1)};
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

namespace {

// The keys whose tessellations stand for the listed ones: a plan collection stands for the first outputs of
// its plans, in member order; null keys stand for nothing.
std::vector<CEntityKey> MeasuredKeys(CEntityDatabase* database, const std::vector<std::int32_t>& keys) {
  std::vector<CEntityKey> collected;
  for (const std::int32_t word : keys) {
    const CEntityKey key(word);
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
  return collected;
}

// The box of the keys' tessellations along the axes of the frame (radians); nothing to measure gives the
// origin twice.
void SetExtentsResult(CMacroProgram& program, CMacroList* result, const std::vector<std::int32_t>& keys,
                      const CRotationAngles& frame) {
  CEntityDatabase* database = PlanDatabase(program);
  CBox3f box;
  for (CEntityKey key : MeasuredKeys(database, keys)) {
    if (key.IsNull()) continue;
    const CTypedDtbObjectPtrR<CTessCollection> tessellation(database, key, true);
    box.AddBox(tessellation->GetBoxInFrame(frame.a, frame.b, frame.c));
  }
  if (box.IsEmpty()) box.AddPoint(CVector3f{0, 0, 0});
  result->Clear();
  result->AddPoint(box.xmin, box.ymin, box.zmin);
  result->AddPoint(box.xmax, box.ymax, box.zmax);
}

}  // namespace

// Macros give the angles in degrees; entities keep radians.
void Native_GetExtents(CMacroProgram& program, CMacroList* result) {
  const MacroEntityKey key = PlanKeyArgument(program);
  const double a = RealArgument(program, 1), b = RealArgument(program, 2);
  SetExtentsResult(program, result, {key}, RotationAnglesFromHeadAngles(DegreesToRadians(a), DegreesToRadians(b), 0));
}

void Native_GetExtentsEx(CMacroProgram& program, CMacroList* result) {
  const CMacroList& keys = ListArgument(program, 0, CMacroType::Entity);
  const double a = RealArgument(program, 1), b = RealArgument(program, 2), c = RealArgument(program, 3);
  SetExtentsResult(program, result, keys.Words(),
                   CRotationAngles(DegreesToRadians(a), DegreesToRadians(b), DegreesToRadians(c)));
}

// The stored boxes of tessellated collections, in their own frames.
void Native_GetBoundingBox(CMacroProgram& program, CMacroList*) {
  const std::vector<std::int32_t> keys = ListArgument(program, 0, CMacroType::Entity).Words();
  program.Require(!keys.empty());
  CEntityDatabase* database = PlanDatabase(program);
  CBox3f box;
  for (const std::int32_t key : keys) {
    const CTypedDtbObjectPtrR<CTessCollection> collection(database, key, true);
    if (!collection->Box().IsEmpty()) box.AddBox(collection->Box());
  }
  program.Require(!box.IsEmpty());
  SetPointOut(program, 1, CVector3d(box.xmin, box.ymin, box.zmin));
  SetPointOut(program, 2, CVector3d(box.xmax, box.ymax, box.zmax));
}

// The over-thickness a stock model plan keeps so that it does not trim into what its passes plans left: the
// larger pass thickness less the smallest thickness of those plans, plus the tolerance, never below the
// default.
void Native_TrimToSurfOverThickness(CMacroProgram& program, CMacroList* result) {
  constexpr std::int32_t kStockModelPlan = 5141, k2DStockModelPlan = 5211;
  const MacroEntityKey key = PlanKeyArgument(program);
  const ParameterId passesId{IntArgument(program, 1)}, thickZId{IntArgument(program, 2)};
  const ParameterId thickXYId{IntArgument(program, 3)};
  const double passesZ = RealArgument(program, 4), passesXY = RealArgument(program, 5);
  const double tolerance = RealArgument(program, 6), fallback = RealArgument(program, 7);
  SetResult(result, fallback);
  if (key == 0) return;
  CEntityDatabase* database = PlanDatabase(program);
  std::vector<CEntityKey> members;
  {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, key, true);
    if (plan->GetTypeNumber() != kStockModelPlan && plan->GetTypeNumber() != k2DStockModelPlan) return;
    const CTypedDtbObjectPtrR<CPlanBase> passes(database, plan->GetInputKey(passesId), true);
    const CTypedDtbObjectPtrR<CEntityCollection> collection(database, passes->GetOutputKeyAt(0), true);
    members.assign(collection->members.begin(), collection->members.end());
  }
  // No passes plan to compare with: nothing is known to be left, so the default holds.
  if (members.empty()) return;
  bool first = true;
  double smallest = 0.0;
  for (CEntityKey member : members) {
    double z = 0.0, xy = 0.0;
    EvaPlan& evaluator = ProgramPlanEvaluator(program, member);
    program.Require(evaluator.GetParameter(thickZId, z) && evaluator.GetParameter(thickXYId, xy));
    const double thickness = xy < z ? xy : z;
    if (first || thickness < smallest) smallest = thickness;
    first = false;
  }
  const double passes = passesXY > passesZ ? passesXY : passesZ;
  if (passes == smallest) return;
  const double value = (passes - smallest) + tolerance;
  if (value >= fallback) SetResult(result, value);
}
