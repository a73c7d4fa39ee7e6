/*
 * Connects a plan's tool parameters with the run's list of recent cutters and with the tool
 * picture. Storing the page turns the plan's tool into a record and adds it to the store; choosing
 * an entry goes the other way and writes a record's texts back through the plan editor, then
 * refreshes controls and picture. The list shown is a copy taken when the page opens, while
 * applying and recording work on the store itself. The store may be null, in which case the list
 * stays empty and nothing is recorded or applied.
 */
#include "Plans/Tools/CutterPage.h"

#include <iterator>

#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/CutterPictureImage.h"
#include "Plans/Tools/RunToolStores.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/NumberText.h"
#include "Runtime/TextFormat.h"

namespace {

CString Distance(double millimetres) {
  return FormatDistance(millimetres, GetDisplayDecimalPlaces(), false, GetDecimalSeparator().str(), true, false);
}

}  // namespace

// A cutter of diameter 10, corner radius 1, body length 50 and thickness 0.5 both ways reads like
// "Tip [10x1 50, 0.5] Holder"; with a Z thickness of 0.3 the bracket ends in "0.5,0.3". The two
// thicknesses are compared as exact values, before they are rounded for display.
CString RecentCutterEntryText(const CutterRecord& record) {
  const CString thicknessZ =
      record.evalThicknessZ == record.evalThicknessXY ? CString() : Format(u",%s", Distance(record.evalThicknessZ));
  return Format(u"%s [%sx%s %s, %s%s] %s", record.evalToolTipDescription, Distance(record.evalCutterDiameter),
                Distance(record.evalCornerRadius), Distance(record.evalBodyLength), Distance(record.evalThicknessXY),
                thicknessZ, record.evalToolHolderDescription);
}

// The picture is built here, before the dialog opens, because OnInitDialog asks it whether the
// reference tool is shown. The page keeps a reference to the editor and the picture a pointer to
// its evaluator, so the editor must outlive the page.
CCutterPage::CCutterPage(CPlanEditor& editor, CCutterStore* store, bool holderCheck, std::int32_t templateNumber)
    : CPlanBasePage(&editor.Evaluator(), templateNumber, 0),
      editor_(editor),
      store_(store),
      holderCheck_(holderCheck),
      picture_(&editor.Evaluator(), holderCheck) {
  (void)picture_.BuildFromPlan();
}

bool CCutterPage::OnInitDialog() {
  // A second call must not run the set-up again, or the list would be refilled with tools recorded
  // since the page opened.
  if (IsInitialised()) return true;
  CPlanBasePage::OnInitDialog();
  if (CPlanParameterCtrl* contact = FindControl(ParameterId::BoundaryOffsetContact))
    contact->Window().visible = ShowsRequiredBodyLength();
  recent_ = RecentCutters();
  return true;
}

bool CCutterPage::Picture(int width, int height, std::vector<std::uint32_t>& pixels) {
  return RenderCutterPicture(picture_, width, height, KernelSettings::Get().GetGraphicsBackground(), pixels);
}

bool CCutterPage::Readout(CString& label, CString& text, bool& shown) const {
  label = u"Required body length";
  text = Distance(RequiredBodyLengthShown());
  shown = ShowsRequiredBodyLength();
  return true;
}

void CCutterPage::UpdateControls(bool force) {
  // The result of the rebuild below is dropped on purpose: while a parameter cannot be evaluated,
  // the last good picture stays up.
  CPlanBasePage::UpdateControls(force);
  (void)picture_.BuildFromPlan();
}

void CCutterPage::StorePage(CPlanBaseDlg& sheet) {
  CPlanBasePage::StorePage(sheet);
  StoreRecentTool();
}

void RegisterCutterPage() {
  RegisterTemplatePage(CCutterPage::kTemplateNumber,
                       [](CPlanBaseDlg& sheet, std::int32_t number, bool holderCheck) -> std::unique_ptr<CPlanBasePage> {
                         // The database may have no stores, and the page then gets a null cutter
                         // store, which its methods check for.
                         CRunToolStores* stores = RunToolStores(*sheet.GetDatabase());
                         return std::make_unique<CCutterPage>(sheet.Editor(), stores ? &stores->cutters : nullptr,
                                                              holderCheck, number);
                       });
}

CRecentCutterList CCutterPage::RecentCutters() const {
  CRecentCutterList list;
  // Without records the list is enabled only in holder-check mode. With records it is always
  // enabled, and entry 0 is preselected except in holder-check mode, where the selection stays at
  // -1.
  if (!store_ || store_->IsEmpty()) {
    list.enabled = holderCheck_;
    return list;
  }
  list.enabled = true;
  for (const CutterRecord& record : store_->Records()) list.entries.push_back(EntryText(record));
  if (!holderCheck_) list.selected = 0;
  return list;
}

// Takes most values twice: as the text in the editor, which ApplyRecentTool can write back so that
// expressions survive, and as the evaluated number or name, which the list entry is made from.
CutterRecord CCutterPage::RecordOfPlan(const KernelSettings* settings) {
  // A value that cannot be evaluated stays 0.
  CutterRecord record;
  EvaPlan& evaluator = editor_.Evaluator();
  record.toolLibraryCatalogue = editor_.ParameterText(ParameterId::ToolLibraryCatalogue);
  if (!evaluator.GetParameter(ParameterId::ToolLibraryToolTipID, record.toolLibraryToolTipID))
    record.toolLibraryToolTipID = 0;
  if (!evaluator.GetParameter(ParameterId::ToolLibraryToolHolderID, record.toolLibraryToolHolderID))
    record.toolLibraryToolHolderID = 0;
  const std::pair<CString*, ParameterId> texts[] = {
      {&record.cutterDiameter, ParameterId::ToolCutterDiameter}, {&record.cornerRadius, ParameterId::ToolCornerRadius},
      {&record.taperAngle, ParameterId::ToolTaperAngle},         {&record.fluteLength, ParameterId::ToolFluteLength},
      {&record.shankDiameter, ParameterId::ToolShankDiameter},   {&record.bodyLength, ParameterId::ToolBodyLength},
      {&record.thicknessXY, ParameterId::ToolThicknessXY},       {&record.thicknessZ, ParameterId::ToolThicknessZ},
      {&record.toolHolderThickness, ParameterId::ToolHolderThickness}, {&record.toolHolder, ParameterId::ToolHolderDefinition}};
  for (const auto& [text, id] : texts) *text = editor_.ParameterText(id);
  if (evaluator.HasParameter(ParameterId::ToolLibraryCatalogue))
    record.evalCatalogue = evaluator.GetStringParameter(ParameterId::ToolLibraryCatalogue);
  CToolLibraryConnection connection(settings);
  // The library is opened by the evaluated catalogue, not by its expression text. If it does not
  // open, the descriptions stay as the new record has them and the dimensions are still recorded.
  if (connection.Open(record.evalCatalogue)) {
    record.evalToolTipDescription = connection.QueryToolTipDescription(record.toolLibraryToolTipID);
    record.evalToolHolderDescription = connection.QueryToolHolderDescription(record.toolLibraryToolHolderID);
  }
  const std::pair<double*, ParameterId> values[] = {
      {&record.evalCutterDiameter, ParameterId::ToolCutterDiameter}, {&record.evalCornerRadius, ParameterId::ToolCornerRadius},
      {&record.evalTaperAngle, ParameterId::ToolTaperAngle},         {&record.evalFluteLength, ParameterId::ToolFluteLength},
      {&record.evalShankDiameter, ParameterId::ToolShankDiameter},   {&record.evalBodyLength, ParameterId::ToolBodyLength},
      {&record.evalThicknessXY, ParameterId::ToolThicknessXY},       {&record.evalThicknessZ, ParameterId::ToolThicknessZ},
      {&record.evalToolHolderThickness, ParameterId::ToolHolderThickness}};
  for (const auto& [value, id] : values)
    if (!evaluator.GetParameter(id, *value)) *value = 0.0;
  return record;
}

void CCutterPage::StoreRecentTool(const KernelSettings* settings) {
  if (holderCheck_ || !store_) return;
  // The record is complete before the store is touched, so an exception while it is being built
  // leaves the list of recent tools as it was.
  store_->AddRecent(RecordOfPlan(settings));
}

bool CCutterPage::RecentTools(std::vector<CString>& entries, int& selected, bool& enabled) const {
  entries = recent_.entries;
  selected = recent_.selected;
  enabled = recent_.enabled;
  return true;
}

bool CCutterPage::ChooseRecentTool(int index) {
  // The sign is tested before the cast, since -1 would become a huge unsigned index. The selection
  // moves only once the tool has been applied, so a refused choice leaves the old entry selected.
  if (index < 0 || !ApplyRecentTool(static_cast<std::size_t>(index))) return false;
  recent_.selected = index;
  UpdateControls(true);
  return true;
}

bool CCutterPage::ApplyRecentTool(std::size_t index, const KernelSettings* settings) {
  // The index must be checked before std::next below, which may not step past the end of the
  // records.
  if (holderCheck_ || !store_ || index >= store_->Records().size()) return false;
  // Copied by value, so the edits that follow do not depend on the record staying in the store.
  const CutterRecord record = *std::next(store_->Records().begin(), static_cast<std::ptrdiff_t>(index));
  const std::pair<const CString*, ParameterId> texts[] = {
      {&record.cutterDiameter, ParameterId::ToolCutterDiameter}, {&record.cornerRadius, ParameterId::ToolCornerRadius},
      {&record.taperAngle, ParameterId::ToolTaperAngle},         {&record.fluteLength, ParameterId::ToolFluteLength},
      {&record.shankDiameter, ParameterId::ToolShankDiameter},   {&record.bodyLength, ParameterId::ToolBodyLength},
      {&record.thicknessXY, ParameterId::ToolThicknessXY}};
  // ToolThicknessZ is missing from this table because it is not restored from the record but set
  // from the plan's default below. Texts the editor does not accept are passed over, and the
  // remaining ones are still written.
  for (const auto& [text, id] : texts) (void)editor_.SetParameterText(id, *text);
  const CPlanBase& plan = editor_.Evaluator().Plan();
  if (plan.HasParameter(ParameterId::ToolThicknessZ))
    (void)editor_.SetParameterText(ParameterId::ToolThicknessZ,
                                   plan.FindParameter(ParameterId::ToolThicknessZ).defaultExpression);
  (void)editor_.SetParameterText(ParameterId::ToolHolderThickness, record.toolHolderThickness);
  (void)editor_.SetParameterText(ParameterId::ToolHolderDefinition, record.toolHolder);
  // The selection must be set before the library entry is applied, and the stored texts before
  // both, so that values loaded from the library replace the stored ones and not the reverse. The
  // outcome of the library step does not change the return value.
  editor_.SetToolLibrarySelection(record.toolLibraryCatalogue, record.toolLibraryToolTipID, record.toolLibraryToolHolderID);
  // A recent cutter whose catalogue can no longer give it keeps the values stored with it; the log says why.
  (void)ApplyToolLibraryEntry(editor_, settings);
  return true;
}
