/*
 * Fills the dialogs' data in their constructors, which read the plan through the base class's
 * Evaluator() and keep copies such as probe names, table rows or packed colours. The CNC-file
 * sheet repeats the row choice of the table writer and stores the counts in the plan at once,
 * while edited colours go back only in OnApply. Registration ties each dialog to its plan's type
 * number.
 */
#include "Plans/Inspection/InspectionPlanDialogs.h"

#include "Database/TessCollection.h"
#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionResultsPlan.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/InspectionProbeDefinitions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Inspection/InspectionVector.h"

namespace {

// In the order of the cells of a Row: if a column moves, its id must move with it.
constexpr int kHeaderIds[CInspectionCNCFileDlg::kColumns] = {263, 974, 253, 255, 256, 257, 260, 262, 272};

}  // namespace

CInspectionVectorsDlg::CInspectionVectorsDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanBaseDlg(database, plan) {
  AddPages({kTemplateNumber}, {});
  KernelSettings::Get().GetInspectionProbeDefinitions().GetProbeNames(database, probeNames_, false);
  const CString current = Evaluator().GetStringParameter(ParameterId::InspectionProbeName);
  for (std::size_t i = 0; i < probeNames_.size(); ++i)
    if (probeNames_[i] == current) {
      selected_ = static_cast<int>(i);
      break;
    }
  SetParameterChoices(ParameterId::InspectionProbeName, probeNames_);
}

std::array<CString, CInspectionCNCFileDlg::kColumns> CInspectionCNCFileDlg::ColumnHeaders() {
  std::array<CString, kColumns> headers;
  for (int i = 0; i < kColumns; ++i) headers[static_cast<std::size_t>(i)] = LoadResourceString(kHeaderIds[i]);
  return headers;
}

CInspectionCNCFileDlg::CInspectionCNCFileDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanBaseDlg(database, plan), vectorsPlan_(Evaluator().Plan().GetInputKey(ParameterId::InspectionVectorData)) {
  AddPages({kTemplateNumber}, {});
  if (!vectorsPlan_.IsNull()) {
    const double approach = EvaInspectionVectorsPlan(database, vectorsPlan_, 1).GetApproachDistance();
    const EntityList vectors =
        Evaluator().GetInputPlanOutputMembers(ParameterId::InspectionVectorData, ParameterId::InspectionVectors);
    // Display decimals are used here, while the table itself has 4 for inches and 3 otherwise, so
    // the same coordinate may read differently in the two.
    const int decimals = GetDisplayDecimalPlaces();
    const auto text = [&](float v) { return FormatFloatDistance(v, decimals, false, GetDecimalSeparator().str(), true, false); };
    for (int i = 0; i < vectors.GetCount(); ++i) {
      const CTypedDtbObjectPtrR<CInspectionVector> vector(database, vectors[i], true);
      const bool accessible = vector->IsProbeAccessible();
      const CVector3f s = vector->GetPointAtDistance(approach);
      const CVector3f& e = vector->surfacePoint;
      Row row;
      row[0] = LoadResourceString(MessageId::PointColumn);
      // Not accessible is tested before excluded, so a vector that is both shows "****". The
      // number in the name counts all vectors, as it does in the table.
      row[1] = !accessible        ? CString(u"****")
               : vector->excluded ? CString(u"XXXX")
                                  : FormatResourceString(MessageId::PointName, i + 1);
      const float coordinates[6] = {s.x, s.y, s.z, e.x, e.y, e.z};
      for (int k = 0; k < 6; ++k) row[static_cast<std::size_t>(2 + k)] = text(coordinates[k]);
      row[8] = vector->taskLabel;
      rows_.push_back(row);
      (accessible && !vector->excluded ? valid_ : invalid_) += 1;
    }
  }
  // Runs without an input plan too, and then sets both counts to 0.
  Evaluator().OverrideParameter(ParameterId::InspectionCNCValidPoints, IntToString(valid_));
  Evaluator().OverrideParameter(ParameterId::InspectionCNCInvalidPoints, IntToString(invalid_));
}

CInspectionResultsColorPage::CInspectionResultsColorPage(EvaPlan* evaluator)
    : CPlanBasePage(evaluator, kTemplateNumber, 0) {
  for (int i = 0; i < 4; ++i) {
    std::uint32_t rgb = 0;
    for (int k = 0; k < 3; ++k) {
      std::int32_t value = 0;
      // Needs the twelve colour parameters to have consecutive ids, class by class: class 2's
      // green is at offset 3 * 2 + 1 = 7. Red 255, green 128 and blue 0 pack to 0x0080FF; the mask
      // keeps a value above 255 from spilling into the next channel.
      evaluator->GetParameter(ParameterId::InspectionResultsOverCutInTolRed + 3 * i + k, value);
      rgb |= (static_cast<std::uint32_t>(value) & 0xFFu) << (8 * k);
    }
    buttons_[static_cast<std::size_t>(i)] = rgb;
  }
}

// Undoes the packing, 0x0080FF becoming 255, 128 and 0 again, and overrides all twelve parameters,
// changed or not.
void CInspectionResultsColorPage::OnApply() {
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      Evaluator()->OverrideParameter(ParameterId::InspectionResultsOverCutInTolRed + 3 * i + k,
                                     IntToString(static_cast<int>((buttons_[static_cast<std::size_t>(i)] >> (8 * k)) & 0xFFu)));
}

// The pages take the evaluator of the base class, which is constructed before them; the dialog
// owns both pages and hands AddPage plain pointers.
CInspectionResultsDlg::CInspectionResultsDlg(CEntityDatabase* database, CEntityKey plan)
    : CPlanBaseDlg(database, plan),
      general_(std::make_unique<CPlanBasePage>(&Evaluator(), kTemplateNumber, 0)),
      colours_(std::make_unique<CInspectionResultsColorPage>(&Evaluator())) {
  AddPage(general_.get());
  AddPage(colours_.get());
}

void RegisterInspectionPlanDialogs() {
  RegisterPlanDialog(CInspectionVectorsPlan::kTypeNumber, MakePlanDialog<CInspectionVectorsDlg>);
  RegisterPlanDialog(CInspectionCNCFilePlan::kTypeNumber, MakePlanDialog<CInspectionCNCFileDlg>);
  RegisterPlanDialog(CInspectionResultsPlan::kTypeNumber, MakePlanDialog<CInspectionResultsDlg>);
}
