#include "Post/ExternalToolpathPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Macro/MacroEnvironment.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanParameter.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

const CString kMember = u"GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(MachiningPasses(), 0)), ToolpathNumber())";

CString CuttingCall(const char16_t* function, int id) {
  return CString(function) + u"(" + kMember + u", " + CString::FromUtf8(std::to_string(id)) + u")";
}
CString R(int id) { return CuttingCall(u"GetCuttingParameterReal", id); }
CString I(int id) { return CuttingCall(u"GetCuttingParameterInt", id); }
CString L(int id) { return CuttingCall(u"GetCuttingParameterRealList", id); }

struct ToolParameter {
  std::int32_t id;
  int base;
  std::int32_t kind;
  const char16_t* validation;
};

constexpr int kReal = CMacroType::Real, kInt = CMacroType::Int;

}  // namespace

CLoadToolpathsPlan::CLoadToolpathsPlan() : CPlanBase(kTypeNumber) {
  AddInput(kMachiningPasses, PlanLinkKind::Dependency, CEntityKey(), false);
  AddParameter(kFileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName, u"\"\"", u"true",
               u"true", 0);
  AddIntParameter(kToolpathNumber, 0);
  AddExpressionParameter(ParameterId::ToolCutterDiameter, kReal, QuantityKind::Length, R(7275));
  AddExpressionParameter(ParameterId::ToolCutterDiameterAdjusted, kReal, QuantityKind::Length, R(7275));
  const ToolParameter fromCollection[] = {
      {6845, kReal, QuantityKind::Length, u"true"},
      {6846, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, ToolCornerRadius())"},
      {6995, kReal, QuantityKind::Angle, u"DDV_MinMaxReal(%1, 0, 90)"},
      {7000, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, ToolCornerRadius() * cos(90.0 - ToolTaperAngle()))"},
      {7274, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, 0)"},
      {6996, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, ToolFluteLength())"},
      {6833, kReal, QuantityKind::Angle, u"true"},
      {6834, kReal, QuantityKind::Angle, u"true"},
      {7427, kReal, QuantityKind::Angle, u"true"},
      {7457, kReal, QuantityKind::Length, u"true"},
      {7456, kReal, QuantityKind::Length, u"true"},
      {6998, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, 0.0)"},
      {6726, kInt, QuantityKind::None, u"true"},
      {6730, kInt, QuantityKind::None, u"true"},
      {6743, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
      {6773, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
      {6776, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
      {6779, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
  };
  for (const ToolParameter& p : fromCollection)
    AddExpressionParameter(p.id, p.base, p.kind, p.base == kInt ? I(p.id) : R(p.id), p.validation);
  AddParameter(ParameterId::ToolpathFeedrates, CMacroType(CMacroType::Real, 0), QuantityKind::Length, L(6732), u"true", u"true", 0);
  AddExpressionParameter(ParameterId::ToolpathCoolant, kInt, QuantityKind::None, I(6733));
  AddStringParameter(ParameterId::ToolLibraryCatalogue, QuoteMacroString(GetDefaultToolCatalogue()));
  AddIntParameter(ParameterId::ToolLibraryToolTipID, -1);
  AddIntParameter(ParameterId::ToolLibraryToolHolderID, -1);
  AddBoolParameter(ParameterId::DisplayGlobalRotation, false);
  AddStringParameter(ParameterId::PreferredRotationModel, u"\"\"");
  AddExpressionParameter(ParameterId::ToolIsBallNosed, CMacroType::Bool, QuantityKind::None,
                         u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001");
  AddExpressionParameter(ParameterId::ToolFlatRadius, kReal, QuantityKind::Length,
                         u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()", u"DDV_MinDistance(%1, 0.0)");
  AddExpressionParameter(ParameterId::FluteDiameter, kReal, QuantityKind::Length,
                         u"2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + ToolFlatRadius()) + (ToolFluteLength() - "
                         u"(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
                         u"DDV_MinDistance(%1, 0)");
  AddExpressionParameter(ParameterId::FluteBodyState, kInt, QuantityKind::None,
                         u"(fabs(FluteDiameter() - ToolShankDiameter()) < 0.001) ? 0 : (FluteDiameter() < "
                         u"ToolShankDiameter() ? 1 : -1)");
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(CMacroType::Real, 0), QuantityKind::Length, u"[r: ]", u"DDV_ToolHolderDefinition(%1)",
               u"true", 0);
}

void CLoadToolpathsPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CLoadToolpathsPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CLoadToolpathsPlan::CreateOutputs(EvaPlan&) { return AddOutput(kToolpath, CollectionType::Toolpath, true); }

EvaLoadToolpathsPlan::~EvaLoadToolpathsPlan() = default;

bool EvaLoadToolpathsPlan::Execute(CPlanProgress*) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey source;
  GetParameter(CLoadToolpathsPlan::kMachiningPasses, source);
  EntityList members;
  {
    CEntityHolderR<CPlanBase> plan(database, source, true);
    CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
    members = collection->members;
  }
  std::int32_t number = 0;
  GetParameter(CLoadToolpathsPlan::kToolpathNumber, number);
  if (number < 0 || number >= members.GetCount()) return false;
  const CEntityKey member = members[number];
  if (database->GetEntityTypeNumber(member) != CollectionType::Toolpath) return true;
  CToolpathToolData toolData;
  CToolpathCuttingData cuttingData;
  EntityList frags;
  {
    CEntityHolderR<CTessToolpathCollection> collection(database, member, true);
    frags = collection->members;
    toolData = collection->toolData;
    cuttingData = collection->cuttingData;
  }
  Plan().AddListToOutputCollection(CLoadToolpathsPlan::kToolpath, frags);
  const CEntityKey output = Plan().GetOutputKey(CLoadToolpathsPlan::kToolpath);
  {
    CTypedDtbObjectPtrW<CTessToolpathCollection> collection(database, output, true);
    collection->toolData = toolData;
    collection->cuttingData = cuttingData;
  }
  database->MarkEntityChanged(output);
  return true;
}

void RegisterExternalToolpathPlan() {
  RegisterEntityClass(CLoadToolpathsPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CLoadToolpathsPlan(); });
  RegisterPlanEvaluatorClass<EvaLoadToolpathsPlan>(CLoadToolpathsPlan::kTypeNumber);
}
