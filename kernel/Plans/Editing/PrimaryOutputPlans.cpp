/*
 * Passes on chosen outputs of a source plan by linking to the existing entities under this plan.
 * The choice is made in CreateOutputs, so running the plan has nothing left to do. The derived
 * plan keeps that behaviour and adds tool parameters, written as expressions that reach through
 * the source plan to the passes it edited.
 */
#include "Plans/Editing/PrimaryOutputPlans.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Plans/Editing/CopiedParameters.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/StandInPlans.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

CConvertToPrimaryOutputPlan::CConvertToPrimaryOutputPlan(std::int32_t type) : CPlanBase(type) {
  AddInput(ParameterId::SourcePlan, PlanLinkKind::Dependency);
  AddIntParameter(ParameterId::OutputID, 0);
}

void CConvertToPrimaryOutputPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CConvertToPrimaryOutputPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, 1);
  CPlanBase::Read(archive);
}

std::int32_t CConvertToPrimaryOutputPlan::GetPlanType() const { return SourcePlanType(*this, ParameterId::SourcePlan); }

bool CConvertToPrimaryOutputPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  CEntityDatabase* database = evaluator.GetDatabase();
  std::vector<CPlanLink> outputs;
  {
    const CTypedDtbObjectPtrR<CPlanBase> source(database, GetInputKeyAt(0), true);
    outputs = source->Outputs();
  }
  std::int32_t wanted = 0;
  evaluator.GetParameter(ParameterId::OutputID, wanted);
  // Must come before front() is used below; a source without outputs is accepted and gives none
  // here.
  if (outputs.empty()) return true;
  const std::int32_t firstType = database->GetEntityTypeNumber(outputs.front().key);
  for (const CPlanLink& link : outputs) {
    if (ToInt(link.id) != wanted) continue;
    const bool likeFirst = database->GetEntityTypeNumber(link.key) == firstType;
    // An output of the first output's type takes over the first one's id. If a source has ids 10
    // and 11 of one type and OutputID is 11, the key of 11 is added under id 10; were its type
    // different, it would stay under 11. An OutputID that matches no link adds nothing and still
    // succeeds.
    AddExistingOutput(likeFirst ? outputs.front().id : link.id, link.key, link.flag);
  }
  return true;
}

CEditedPassesPlan::CEditedPassesPlan() : CConvertToPrimaryOutputPlan(kTypeNumber) {
  using QuantityKind::Angle;
  using QuantityKind::Length;
  // Expression text that asks the source plan for its own MachiningPassesIn, so the tool values
  // come from the plan before the edit, not from the edit itself.
  const CString edited = u"(EvaluateE(" + FormatParameterCall(ParameterId::SourcePlan) + u", " +
                         IntToString(ToInt(ParameterId::MachiningPassesIn)) + u"))";
  // Chosen once, at construction, and fixed in the text below: the negative bound is either the
  // corner radius or the adjusted cutter diameter.
  const CString lowest = RestrainNegativeThickness() ? u"ToolCornerRadius" : u"ToolCutterDiameterAdjusted";
  const CString thickness = u"DDV_MinDistance(%1, -" + lowest + u"())";
  static constexpr CopiedParameter kSize[] = {
      {ParameterId::ToolCornerRadius, CMacroType::Real, Length, u"EvaluateR", u"true"},
      {ParameterId::ToolCutterDiameter, CMacroType::Real, Length, u"EvaluateR", u"true"},
      {ParameterId::ToolCutterDiameterAdjusted, CMacroType::Real, Length, u"EvaluateR", u"true"},
  };
  // The two thickness rows have nullptr where the others have a validation text; the thickness
  // expression is handed over with this table alone.
  static constexpr CopiedParameter kThicknessAndName[] = {
      {ParameterId::ToolThicknessXY, CMacroType::Real, Length, u"EvaluateR", nullptr},
      {ParameterId::ToolThicknessZ, CMacroType::Real, Length, u"EvaluateR", nullptr},
      {ParameterId::ToolLibraryCatalogue, CMacroType::String, QuantityKind::None, u"EvaluateS", u"true"},
      {ParameterId::ToolLibraryToolTipID, CMacroType::Int, QuantityKind::None, u"EvaluateI", u"true"},
      {ParameterId::ToolLibraryToolHolderID, CMacroType::Int, QuantityKind::None, u"EvaluateI", u"true"},
  };
  DeclareCopiedParameters(*this, edited, kSize);
  DeclareCopiedParameters(*this, edited, kCopiedToolShape);
  DeclareCopiedParameters(*this, edited, kThicknessAndName, thickness);
}

void CEditedPassesPlan::Write(EntityArchive& archive) const {
  // This level's word precedes the base class's, so a record opens with two version words before
  // the CPlanBase data.
  archive.WriteInt(1);
  CConvertToPrimaryOutputPlan::Write(archive);
}

void CEditedPassesPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, 1);
  CConvertToPrimaryOutputPlan::Read(archive);
}

bool EvaConvertToPrimaryOutputPlan::Execute(CPlanProgress* progress) {
  if (progress) progress->SetProgress(1.0f);
  return true;
}
