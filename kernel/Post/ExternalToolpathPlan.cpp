/*
 * Republishes one toolpath collection from another plan's output as the output of a plan of its
 * own. The constructor declares the parameters, most tool and cutting values defaulting to macro
 * expressions that query the chosen collection. Execute finds that collection through
 * MachiningPasses and ToolpathNumber and copies its frag list, tool data and cutting data to the
 * output. The registration ties plan and evaluator to one type number.
 */
#include "Post/ExternalToolpathPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Macro/MacroEnvironment.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanParameter.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// Macro text for the chosen member of the first output of MachiningPasses. Execute makes the same
// choice in C++, so a change to one belongs in the other.
const CString kMember = u"GetSinglet(GetCollectionMembers(GetPlanOutputByIndex(MachiningPasses(), 0)), ToolpathNumber())";

// Builds the text of a call such as GetCuttingParameterReal(member, id), with the parameter id
// written as its number.
CString CuttingCall(const char16_t* function, ParameterId id) {
  return CString(function) + u"(" + kMember + u", " + IntToString(ToInt(id)) + u")";
}
// These three differ in the type the macro function returns, which has to agree with the type of
// the parameter that gets the expression.
CString R(ParameterId id) { return CuttingCall(u"GetCuttingParameterReal", id); }
CString I(ParameterId id) { return CuttingCall(u"GetCuttingParameterInt", id); }
CString L(ParameterId id) { return CuttingCall(u"GetCuttingParameterRealList", id); }

struct ToolParameter {
  ParameterId id;
  int base;
  std::int32_t kind;
  const char16_t* validation;
};

constexpr int kReal = CMacroType::Real, kInt = CMacroType::Int;

}  // namespace

CLoadToolpathsPlan::CLoadToolpathsPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::MachiningPasses, PlanLinkKind::Dependency, CEntityKey(), false);
  AddParameter(ParameterId::FileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName,
               u"\"\"", u"true", u"true", 0);
  AddIntParameter(ParameterId::ToolpathNumber, 0);
  AddExpressionParameter(ParameterId::ToolCutterDiameter, kReal, QuantityKind::Length,
                         R(ParameterId::ToolCutterDiameter));
  // The default reads ToolCutterDiameter from the collection, not an adjusted value, so both
  // diameters start out equal.
  AddExpressionParameter(ParameterId::ToolCutterDiameterAdjusted, kReal, QuantityKind::Length,
                         R(ParameterId::ToolCutterDiameter));
  // Parameters whose default is a plain query of the collection. Some validations refer to other
  // parameters by name, as ToolBodyLength does to ToolFluteLength, so these names have to stay in
  // step with the declarations.
  const ToolParameter fromCollection[] = {
      {ParameterId::ToolCornerRadius, kReal, QuantityKind::Length, u"true"},
      {ParameterId::ToolShaftRadius, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, ToolCornerRadius())"},
      {ParameterId::ToolTaperAngle, kReal, QuantityKind::Angle, u"DDV_MinMaxReal(%1, 0, 90)"},
      {ParameterId::ToolFluteLength, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, ToolCornerRadius() * cos(90.0 - ToolTaperAngle()))"},
      {ParameterId::ToolShankDiameter, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, 0)"},
      {ParameterId::ToolBodyLength, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, ToolFluteLength())"},
      {ParameterId::ToolARotation, kReal, QuantityKind::Angle, u"true"},
      {ParameterId::ToolBRotation, kReal, QuantityKind::Angle, u"true"},
      {ParameterId::ToolCRotation, kReal, QuantityKind::Angle, u"true"},
      {ParameterId::ToolThicknessXY, kReal, QuantityKind::Length, u"true"},
      {ParameterId::ToolThicknessZ, kReal, QuantityKind::Length, u"true"},
      {ParameterId::ToolHolderThickness, kReal, QuantityKind::Length, u"DDV_MinDistance(%1, 0.0)"},
      {ParameterId::ToolpathToolNumber, kInt, QuantityKind::None, u"true"},
      {ParameterId::ToolpathSpindleSpeed, kInt, QuantityKind::None, u"true"},
      {ParameterId::FeedrateRapid, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::FeedrateRampDown, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::FeedrateCutting, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
      {ParameterId::FeedrateRampUp, kReal, QuantityKind::Length, u"DDV_MinDistanceEx(%1, 0)"},
  };
  // The query follows the base type: tool number and spindle speed use the integer function, the
  // other rows the real one.
  for (const ToolParameter& p : fromCollection)
    AddExpressionParameter(p.id, p.base, p.kind, p.base == kInt ? I(p.id) : R(p.id), p.validation);
  AddParameter(ParameterId::ToolpathFeedrates, CMacroType(CMacroType::Real, 0), QuantityKind::Length,
               L(ParameterId::ToolpathFeedrates), u"true", u"true", 0);
  AddExpressionParameter(ParameterId::ToolpathCoolant, kInt, QuantityKind::None, I(ParameterId::ToolpathCoolant));
  AddStringParameter(ParameterId::ToolLibraryCatalogue, GetDefaultToolCatalogue());
  AddIntParameter(ParameterId::ToolLibraryToolTipID, -1);
  AddIntParameter(ParameterId::ToolLibraryToolHolderID, -1);
  AddBoolParameter(ParameterId::DisplayGlobalRotation, false);
  AddStringParameter(ParameterId::PreferredRotationModel, CString());
  // Compares radii with a tolerance of 0.001. A diameter of 10 with a corner radius of 4.9995
  // differs by 0.0005 and counts as ball-nosed; with a radius of 4 the difference is 1 and it does
  // not.
  AddExpressionParameter(ParameterId::ToolIsBallNosed, CMacroType::Bool, QuantityKind::None,
                         u"fabs(ToolCutterDiameterAdjusted() - (ToolCornerRadius() * 2.0)) / 2.0 < 0.001");
  // The flat is set to exactly 0 for a ball nose, so a corner radius larger than the shaft radius
  // by a rounding error gives no negative value for the minimum of 0 to refuse. Shaft radius 5 and
  // corner radius 4 give 1.
  AddExpressionParameter(ParameterId::ToolFlatRadius, kReal, QuantityKind::Length,
                         u"ToolIsBallNosed() ? 0.0 : ToolShaftRadius() - ToolCornerRadius()", u"DDV_MinDistance(%1, 0.0)");
  // Twice the radius at the top of the flutes: the flat, the corner arc up to where the taper
  // touches it, then the widening over the remaining length. Without taper, corner radius 2 and
  // flat radius 3 give 10. With corner radius 0, flat radius 3, flute length 10 and a taper of 45
  // degrees it is 2 * (3 + 10) = 26.
  AddExpressionParameter(ParameterId::FluteDiameter, kReal, QuantityKind::Length,
                         u"2 * ((ToolCornerRadius() * cos(ToolTaperAngle()) + ToolFlatRadius()) + (ToolFluteLength() - "
                         u"(ToolCornerRadius() * (1 - sin(ToolTaperAngle())))) * tan(ToolTaperAngle()))",
                         u"DDV_MinDistance(%1, 0)");
  // 0 when flute and shank diameters agree within 0.001, 1 when the flutes are narrower than the
  // shank, -1 when they are wider. Flutes of 10 under a shank of 12 give 1.
  AddExpressionParameter(ParameterId::FluteBodyState, kInt, QuantityKind::None,
                         u"(fabs(FluteDiameter() - ToolShankDiameter()) < 0.001) ? 0 : (FluteDiameter() < "
                         u"ToolShankDiameter() ? 1 : -1)");
  AddParameter(ParameterId::ToolHolderDefinition, CMacroType(CMacroType::Real, 0), QuantityKind::Length, u"[r: ]",
               u"DDV_ToolHolderDefinition(%1)", u"true", 0);
}

void CLoadToolpathsPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CLoadToolpathsPlan::Read(EntityArchive& archive) {
  // Any version other than kClassVersion is refused, lower ones included, so raising the number
  // shuts out existing archives unless Read learns to take them. The version is read first, as
  // Write puts it ahead of the base data.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

// Declares the one output, under the same id that Execute uses to fill it.
bool CLoadToolpathsPlan::CreateOutputs(EvaPlan&) {
  return AddOutput(ParameterId::Toolpath, CollectionType::Toolpath, true);
}

EvaLoadToolpathsPlan::~EvaLoadToolpathsPlan() = default;

// Of the plan's parameters only MachiningPasses and ToolpathNumber are read; the tool and cutting
// data come straight from the source collection.
bool EvaLoadToolpathsPlan::Execute(CPlanProgress*) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey source;
  GetParameter(ParameterId::MachiningPasses, source);
  EntityList members;
  {
    CEntityHolderR<CPlanBase> plan(database, source, true);
    CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
    // The list is copied out so that both read holders end with this block, before the member
    // itself is opened.
    members = collection->members;
  }
  std::int32_t number = 0;
  GetParameter(ParameterId::ToolpathNumber, number);
  // ToolpathNumber counts from 0. An empty collection fails here even with the default of 0, as 0
  // >= 0.
  if (number < 0 || number >= members.GetCount()) return false;
  const CEntityKey member = members[number];
  // A member of another type is no failure: the run succeeds and adds nothing to the output.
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
  // The frags go in through the plan; tool and cutting data are not part of that list and are
  // written to the output collection separately below.
  Plan().AddListToOutputCollection(ParameterId::Toolpath, frags);
  const CEntityKey output = Plan().GetOutputKey(ParameterId::Toolpath);
  {
    CTypedDtbObjectPtrW<CTessToolpathCollection> collection(database, output, true);
    collection->toolData = toolData;
    collection->cuttingData = cuttingData;
  }
  // Marked once the write holder's block has ended, with both data sets in place.
  database->MarkEntityChanged(output);
  return true;
}

// Both registrations use kTypeNumber: the first creates the plan object, the second names the
// evaluator class for it.
void RegisterExternalToolpathPlan() {
  RegisterEntityClass(CLoadToolpathsPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CLoadToolpathsPlan(); });
  RegisterPlanEvaluatorClass<EvaLoadToolpathsPlan>(CLoadToolpathsPlan::kTypeNumber);
}
