#include "UI/PlanDialogBase.h"

#include <mutex>

#include <algorithm>
#include <atomic>
#include <map>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/TextFormat.h"
#include "UI/PlanDialogPages.h"
#include "UI/SheetView.h"

void CDrawContext::DrawArc(const CVector2d& centre, double radius, double from, double to) {
  const auto at = [&](double angle) { return CVector2d{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}; };
  const double step = (to - from) / 4.0;
  for (int i = 0; i < 4; ++i) DrawLine(at(from + i * step), at(from + (i + 1) * step));
}

void CDrawContext::DrawArrow(const CVector2d& from, const CVector2d& to, double headSize) {
  DrawLine(from, to);
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0) return;
  const double ux = dx / length, uy = dy / length;
  const CVector2d base{to.x - ux * headSize, to.y - uy * headSize};
  const double half = headSize / 2.0;
  DrawTriangle(to, CVector2d{base.x - uy * half, base.y + ux * half}, CVector2d{base.x + uy * half, base.y - ux * half});
}

namespace {
constexpr int kMessageBoxOK = 0;

bool IsLinkOf(const CPlanBase& plan, ParameterId id) { return plan.HasInput(id) || plan.HasOutput(id); }
}  // namespace

CPlanBasePage::CPlanBasePage(EvaPlan* evaluator, std::int32_t templateNumber, std::int32_t captionId)
    : evaluator_(evaluator),
      templateNumber_(templateNumber),
      captionId_(captionId),
      toolTips_(KernelSettings::Get().GetEnableParameterToolTips()) {}

CPlanBasePage::~CPlanBasePage() = default;

void CPlanBasePage::AddControl(std::unique_ptr<CPlanParameterCtrl> control) {
  control->SetPage(this);
  controls_.push_back(std::move(control));
}

void CPlanBasePage::BindParameterControl(ParameterId parameterId) {
  if (!evaluator_->HasParameter(parameterId)) return;
  if (const std::vector<CString>* buttons = sheet_ ? sheet_->ParameterRadioGroup(parameterId) : nullptr) {
    for (std::size_t i = 0; i < buttons->size(); ++i) {
      auto button = std::make_unique<CPlanParameterRadioCtrl>(parameterId, evaluator_, static_cast<int>(i));
      button->Window().caption = (*buttons)[i];
      AddControl(std::move(button));
    }
    return;
  }
  if (const std::vector<CString>* entries = sheet_ ? sheet_->ParameterChoices(parameterId) : nullptr) {
    auto combo = std::make_unique<CPlanParameterComboBoxCtrl>(parameterId, evaluator_);
    combo->Window().items = *entries;
    AddControl(std::move(combo));
    return;
  }
  const CMacroType& type = evaluator_->FindParameter(parameterId).type;
  if (type.IsSinglet() && type.GetBase() == CMacroType::Bool)
    AddControl(std::make_unique<CPlanParameterButtonCtrl>(parameterId, evaluator_));
  else
    AddControl(std::make_unique<CPlanParameterEditCtrl>(parameterId, evaluator_));
}

bool CPlanBasePage::OnInitDialog() {
  if (initialised_) return true;
  initialised_ = true;
  if (!sheet_) return true;
  const auto& tabs = sheet_->Tabs();
  const auto found = std::find(tabs.begin(), tabs.end(), this);
  if (found != tabs.end())
    for (ParameterId id : sheet_->TabParameters(static_cast<std::size_t>(found - tabs.begin())))
      BindParameterControl(id);
  return true;
}

bool CPlanBasePage::DoDataExchange(bool saving) {
  failure_ = CString();
  failedControl_ = -1;
  if (!saving) return true;
  for (const auto& control : controls_) control->Apply();
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    CPlanParameterCtrl& control = *controls_[i];
    if (control.GetKind() == CPlanParameterCtrl::Kind::Advanced) continue;
    if (!control.IsSyntaxOk()) {
      failure_ = LoadResourceString(MessageId::SyntaxError);
      failedControl_ = static_cast<int>(i);
      ShowSheetMessage(failure_, kMessageBoxOK);
      return false;
    }
    if (control.IsEvaluated() && !control.IsValid()) {
      failedControl_ = static_cast<int>(i);
      return false;
    }
  }
  return true;
}

bool CPlanBasePage::OnSetActive() {
  UpdateControls(false);
  return true;
}

void CPlanBasePage::UpdateControls(bool force) {
  for (const auto& control : controls_) control->Refresh(force);
}

void CPlanBasePage::RevertControls() {
  for (const auto& control : controls_) control->Revert();
  if (sheet_) sheet_->UpdateActivePage();
}

void CPlanBasePage::ResetControlsToDefaults() {
  std::vector<ParameterId> ids;
  for (const auto& control : controls_) ids.push_back(control->ParameterId());
  if (!sheet_) return;
  sheet_->ResetParametersToDefaults(ids);
  sheet_->UpdateActivePage();
}

void CPlanBasePage::StorePage(CPlanBaseDlg&) {}

CPlanParameterCtrl* CPlanBasePage::FindControl(ParameterId parameterId) const {
  for (const auto& control : controls_)
    if (control->ParameterId() == parameterId) return control.get();
  return nullptr;
}

bool CPlanAdvancedParameterPage::OnInitDialog() {
  if (IsInitialised()) return true;
  CPlanBasePage::OnInitDialog();
  const CPlanBase& plan = Evaluator()->Plan();
  for (const auto& [id, parameter] : plan.Parameters()) {
    if (IsLinkOf(plan, id) || parameter.type.GetBase() == CMacroType::Entity) continue;
    AddControl(std::make_unique<CPlanAdvancedParameterCtrl>(id, Evaluator()));
  }
  return true;
}

std::vector<std::vector<CString>> CPlanAdvancedParameterPage::ListRows() {
  std::vector<std::vector<CString>> rows;
  for (const auto& control : Controls()) rows.push_back(control->Window().columns);
  return rows;
}

std::vector<CString> CPlanAdvancedParameterPage::ColumnTitles() {
  return {LoadResourceString(MessageId::Parameter), LoadResourceString(MessageId::Type),
          LoadResourceString(MessageId::Evaluation), LoadResourceString(MessageId::Formula)};
}

CPlanBaseDlg::CPlanBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t)
    : database_(database), plan_(plan), editor_(database, plan),
      advanced_(std::make_unique<CPlanAdvancedParameterPage>(&editor_.Evaluator())) {
  // Parameters that always start from the type's defaults; a sheet on the defaults plan has them already.
  const CEntityKey defaults = database->GetSingletonEntity(PlanType());
  if (defaults != plan) {
    EvaPlan defaultsPlan(database, defaults);
    for (const auto& [id, parameter] : Evaluator().Plan().Parameters())
      if (parameter.option == 1 && defaultsPlan.HasParameter(id))
        editor_.SetParameterTextAndInitial(id, defaultsPlan.FindParameter(id).defaultExpression);
  }
  // Held apart from the extra pages, which derived sheets list; it is stored and shown like them.
  advanced_->SetSheet(this);
}

CPlanBaseDlg::~CPlanBaseDlg() {
  // Pages go in the reverse order of their making.
  while (!pages_.empty()) pages_.pop_back();
}

void CPlanBaseDlg::AddPage(CPlanBasePage* page) {
  page->SetSheet(this);
  tabs_.push_back(page);
}

void CPlanBaseDlg::AddExtraPage(CPlanBasePage* page) {
  page->SetSheet(this);
  extra_.push_back(page);
}

void CPlanBaseDlg::AddPages(std::initializer_list<std::int32_t> tabs, std::initializer_list<std::int32_t> extra) {
  const auto make = [this](std::int32_t number) { return MakeTemplatePage(*this, number); };
  for (std::int32_t number : tabs) {
    pages_.push_back(make(number));
    AddPage(pages_.back().get());
  }
  for (std::int32_t number : extra) {
    pages_.push_back(make(number));
    AddExtraPage(pages_.back().get());
  }
}

void CPlanBaseDlg::RemovePage(const CPlanBasePage* page) {
  std::erase(tabs_, page);
  std::erase(extra_, page);
}

std::vector<std::int32_t> CPlanBaseDlg::PageTemplates() const {
  std::vector<std::int32_t> numbers;
  for (const CPlanBasePage* page : tabs_) numbers.push_back(page->TemplateNumber());
  for (const CPlanBasePage* page : extra_) numbers.push_back(page->TemplateNumber());
  return numbers;
}

std::vector<ParameterId> CPlanBaseDlg::TabParameters(std::size_t index) {
  std::vector<std::int32_t> templates;
  for (const CPlanBasePage* page : tabs_) templates.push_back(page->TemplateNumber());
  std::vector<ParameterId> shown;
  if (index >= templates.size()) return shown;
  std::size_t generic = templates.size();
  for (std::size_t i = 0; i < templates.size() && generic == templates.size(); ++i)
    if (PageGroups(templates[i]).empty()) generic = i;
  const CPlanBase& plan = Evaluator().Plan();
  for (const auto& [id, parameter] : plan.Parameters()) {
    if (IsLinkOf(plan, id) || parameter.type.GetBase() == CMacroType::Entity) continue;
    const PlanPageGroup group = GroupOfParameter(std::u16string_view(parameter.Name().c_str()));
    std::size_t page = 0;
    while (page < templates.size()) {
      const std::vector<PlanPageGroup> groups = PageGroups(templates[page]);
      if (std::find(groups.begin(), groups.end(), group) != groups.end()) break;
      ++page;
    }
    if (page == templates.size()) page = generic;
    if (page == index) shown.push_back(id);
  }
  return shown;
}

const std::vector<CString>* CPlanBaseDlg::ParameterChoices(ParameterId id) const {
  const auto found = choices_.find(id);
  return found == choices_.end() ? nullptr : &found->second;
}

const std::vector<CString>* CPlanBaseDlg::ParameterRadioGroup(ParameterId id) const {
  const auto found = radioGroups_.find(id);
  return found == radioGroups_.end() ? nullptr : &found->second;
}

int CPlanBaseDlg::DoModal() {
  if (tabs_.empty()) return kIdOK;
  const int result = ShowSheetOnScreen(*this, autoAccept_);
  return result < 0 ? kIdOK : result;
}

CString CPlanBaseDlg::Caption() { return Evaluator().GetStringParameter(ParameterId::Caption); }

void CPlanBaseDlg::UpdateActivePage() {
  if (activePage_ >= 0 && static_cast<std::size_t>(activePage_) < tabs_.size())
    tabs_[static_cast<std::size_t>(activePage_)]->UpdateControls(false);
}

std::int32_t CPlanBaseDlg::PlanType() const { return database_->GetEntityTypeNumber(plan_); }

void CPlanBaseDlg::DrawPlanPicture(CDrawContext&, double) {}

void CPlanBaseDlg::SaveAsDefaults() { database_->SetPlanPrototype(PlanType(), plan_); }

bool CPlanBaseDlg::SetParameterInt(ParameterId id, int value) { return SetParameterText(id, Format(u"%d", value)); }

bool CPlanBaseDlg::SetParameterReal(ParameterId id, double value) {
  return SetParameterText(id, FormatReal(value, 15, false, GetDecimalSeparator().str(), true, false));
}

bool CPlanBaseDlg::SetParameterIntAndInitial(ParameterId id, int value) {
  return SetParameterTextAndInitial(id, Format(u"%d", value));
}

bool CPlanBaseDlg::SetParameterRealAndInitial(ParameterId id, double value) {
  return SetParameterTextAndInitial(id, FormatReal(value, 15, false, GetDecimalSeparator().str(), true, false));
}

void CPlanBaseDlg::ResetParametersToDefaults(const std::vector<ParameterId>& ids) {
  EvaPlan defaults(database_, database_->GetSingletonEntity(PlanType()));
  for (ParameterId id : ids)
    if (defaults.HasParameter(id)) editor_.SetParameterTextAndInitial(id, defaults.FindParameter(id).defaultExpression);
}

bool CPlanBaseDlg::AddInputEntity(ParameterId inputId, CEntityKey key) {
  // An input bound to no entity holds the null key, which the first key takes the place of.
  CMacroList* variable = Evaluator().Program().FindGlobal(FormatEntityVariableName(inputId));
  if (variable && variable->GetCount() == 1 && variable->GetEntity(0) == 0) variable->Clear();
  Evaluator().AddKeyToVariable(inputId, key);
  return true;
}

void CPlanBaseDlg::Store(CEntityKey& key, bool createOutputs, bool saveAsDefaults) {
  StorePlan(key, database_, createOutputs, saveAsDefaults);
}

void CPlanBaseDlg::StoreAsPrototype(CEntityKey& key) {
  StorePlan(key, database_, false, false);
  if (!key.IsNull()) database_->SetPlanPrototype(PlanType(), key);
}

void CPlanBaseDlg::StorePlan(CEntityKey& key, CEntityDatabase*, bool createOutputs, bool saveAsDefaults) {
  for (CPlanBasePage* page : tabs_) page->StorePage(*this);
  for (CPlanBasePage* page : extra_) page->StorePage(*this);
  advanced_->StorePage(*this);
  const CEntityKey stored = editor_.CreatePlan(createOutputs);
  if (AutoSaveAsDefaults() && saveAsDefaults) database_->SetPlanPrototype(PlanType(), stored);
  key = stored;
}

namespace {
bool ReadAutoSaveAsDefaults() { return KernelSettings::Get().GetAutoSaveAsDefaults(); }
std::atomic<SheetAutoSaveAsDefaultsReader> autoSaveAsDefaults{ReadAutoSaveAsDefaults};
}  // namespace

void SetSheetAutoSaveAsDefaultsReader(SheetAutoSaveAsDefaultsReader reader) {
  autoSaveAsDefaults.store(reader ? reader : ReadAutoSaveAsDefaults);
}

bool CPlanBaseDlg::AutoSaveAsDefaults() const { return autoSaveAsDefaults.load()(); }

namespace {
std::map<std::int32_t, PlanDialogMaker>& PlanDialogMakers() {
  static std::map<std::int32_t, PlanDialogMaker> makers;
  return makers;
}
}  // namespace

void RegisterPlanDialog(std::int32_t planType, PlanDialogMaker maker) { PlanDialogMakers()[planType] = maker; }

namespace {
std::mutex templatePagesLock;
std::map<std::int32_t, TemplatePageMaker>& TemplatePageMakers() {
  static std::map<std::int32_t, TemplatePageMaker> makers;
  return makers;
}
}  // namespace

void RegisterTemplatePage(std::int32_t templateNumber, TemplatePageMaker maker) {
  const std::lock_guard guard(templatePagesLock);
  TemplatePageMakers()[templateNumber] = maker;
}

std::unique_ptr<CPlanBasePage> MakeTemplatePage(CPlanBaseDlg& sheet, std::int32_t templateNumber, bool holderCheck) {
  TemplatePageMaker maker = nullptr;
  {
    const std::lock_guard guard(templatePagesLock);
    const auto found = TemplatePageMakers().find(templateNumber);
    if (found != TemplatePageMakers().end()) maker = found->second;
  }
  if (maker) return maker(sheet, templateNumber, holderCheck);
  return std::make_unique<CPlanBasePage>(&sheet.Evaluator(), templateNumber, 0);
}

std::unique_ptr<CPlanBaseDlg> CreateRegisteredPlanDialog(CEntityDatabase* database, CEntityKey plan) {
  const auto found = PlanDialogMakers().find(database->GetEntityTypeNumber(plan));
  return found == PlanDialogMakers().end() ? nullptr : found->second(database, plan);
}

std::vector<std::int32_t> RegisteredPlanDialogTypes() {
  std::vector<std::int32_t> types;
  for (const auto& [type, maker] : PlanDialogMakers()) types.push_back(type);
  return types;
}
