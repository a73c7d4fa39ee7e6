#include "Plans/Utility/SelectPlan.h"

#include <unordered_set>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Macro/MacroListBridge.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/StandInPlans.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// Spelled so: the name the generated text defines and the evaluator calls.
constexpr const char16_t* kFunctionName = u"_ExpresssionEvaluator";

CString Call(ParameterId id) { return FormatParameterCall(id); }

}  // namespace

CString SelectionFunctionText() {
  return CString(u"entityList ") + kFunctionName +
         u"(const entityList& elInput){    entityList elResult;\t   elResult = union(elResult, " +
         Call(ParameterId::SelByLevel) + u" ? SelectByLevel(elInput, " + Call(ParameterId::IncludeGeometryLevels) +
         u") : [e: ]);\t   elResult = union(elResult, " + Call(ParameterId::SelByColor) +
         u" ? SelectByColor(elInput, " + Call(ParameterId::SelColorIndex) + u", " + Call(ParameterId::SelColorRed) +
         u", " + Call(ParameterId::SelColorGreen) + u", " + Call(ParameterId::SelColorBlue) + u", " +
         Call(ParameterId::SelColotTolerance) + u") : [e: ]);    return elResult;}";
}

CSelectPlan::CSelectPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::SourcePlan, PlanLinkKind::Dependency);
  AddIntParameter(ParameterId::OutputID, 0);
  AddBoolParameter(ParameterId::SelByLevel, true);
  AddParameter(ParameterId::IncludeGeometryLevels, CMacroType(CMacroType::Int, 0), QuantityKind::None,
               u"GetLevels(GetCollectionMembers(GetPlanOutput(" + Call(ParameterId::SourcePlan) + u", " +
                   Call(ParameterId::OutputID) + u")))",
               u"true", u"true", 0);
  AddBoolParameter(ParameterId::SelByColor, false);
  AddIntParameter(ParameterId::SelColorIndex, 0, u"DDV_MinInt(%1, 0)");
  AddRealParameter(ParameterId::SelColorRed, QuantityKind::None, 0, u"DDV_MinMaxReal(%1, 0, 1)");
  AddRealParameter(ParameterId::SelColorGreen, QuantityKind::None, 0, u"DDV_MinMaxReal(%1, 0, 1)");
  AddRealParameter(ParameterId::SelColorBlue, QuantityKind::None, 0, u"DDV_MinMaxReal(%1, 0, 1)");
  AddRealParameter(ParameterId::SelColotTolerance, QuantityKind::None, 1.0 / 256.0, u"DDV_MinMaxReal(%1, 0, 1)");
  AddStringParameter(ParameterId::SelExpression, SelectionFunctionText());
}

void CSelectPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CSelectPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

std::int32_t CSelectPlan::GetPlanType() const { return SourcePlanType(*this, ParameterId::SourcePlan); }

bool CSelectPlan::CreateOutputs(EvaPlan& evaluator) {
  std::int32_t outputId = 0;
  evaluator.GetParameter(ParameterId::OutputID, outputId);
  DeclareStandInOutputs(*this, evaluator.GetDatabase(), GetInputKey(ParameterId::SourcePlan),
                        [&](std::size_t, ParameterId id) { return ToInt(id) == outputId; });
  return true;
}

bool EvaSelectPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  std::int32_t outputId = 0;
  CEntityKey sourceKey;
  GetParameter(ParameterId::OutputID, outputId);
  GetParameter(ParameterId::SourcePlan, sourceKey);
  CEntityKey sourceOutput;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(database, sourceKey, true);
    sourceOutput = source->GetOutputKey(static_cast<ParameterId>(outputId));
  }
  const CTypedDtbObjectPtrR<CEntityCollection> collection(database, sourceOutput, true);
  EntityList result(collection->members.IsSorted());
  bool success = false;
  if (Environment().CompileText(GetStringParameter(ParameterId::SelExpression))) {
    CMacroList input(CMacroType::Entity, collection->members.IsSorted());
    for (CEntityKey key : collection->members) input.AddEntity(key.Value());
    CMacroList selected(CMacroType::Entity, false);
    success = Program().CallFunction(kFunctionName, &selected, {&input}) && AssignDatabaseList(result, selected);
    if (!success) result = EntityList(collection->members.IsSorted());
  }
  // The macro union of unsorted lists appends, so a member both criteria select would come twice: the
  // selection lists each member once, in the order first selected.
  std::unordered_set<CEntityKey> seen;
  EntityList once(result.IsSorted());
  for (CEntityKey key : result)
    if (seen.insert(key).second) once.Append(key);
  {
    // Whatever the outcome, the output takes the source collection's own data and the selected members.
    CTypedDtbObjectPtrW<CEntityCollection> output(database, Plan().GetOutputKey(static_cast<ParameterId>(outputId)),
                                                  true);
    output->CopyDataFrom(*collection);
  }
  AddListToOutputCollection(static_cast<ParameterId>(outputId), once);
  if (progress) progress->SetProgress(1.0f);
  return success;
}
