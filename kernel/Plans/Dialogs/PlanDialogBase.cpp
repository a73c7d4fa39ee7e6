#include "Plans/Dialogs/PlanDialogBase.h"

#include <algorithm>
#include <map>
#include <cmath>

#include "Database/EntityDatabase.h"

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

CPlanBaseDlg::CPlanBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t)
    : database_(database), plan_(plan), evaluator_(std::make_unique<EvaPlan>(database, plan)) {}

CPlanBaseDlg::~CPlanBaseDlg() {
  // Pages go in the reverse order of their making.
  while (!pages_.empty()) pages_.pop_back();
}

void CPlanBaseDlg::AddPages(std::initializer_list<std::int32_t> tabs, std::initializer_list<std::int32_t> extra) {
  const auto make = [this](std::int32_t number) -> std::unique_ptr<CPlanBasePage> {
    if (number == CCutterPage::kTemplateNumber) return std::make_unique<CCutterPage>(&Evaluator(), number, 0, 0);
    return std::make_unique<CPlanBasePage>(&Evaluator(), number, 0);
  };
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

std::int32_t CPlanBaseDlg::PlanType() const { return database_->GetEntityTypeNumber(plan_); }

void CPlanBaseDlg::DrawPlanPicture(CDrawContext&, double) {}

void CPlanBaseDlg::SaveAsDefaults() { database_->SetPlanPrototype(PlanType(), plan_); }

void CPlanBaseDlg::StorePlan() { database_->MarkEntityChanged(plan_); }

namespace {
std::map<std::int32_t, PlanDialogMaker>& PlanDialogMakers() {
  static std::map<std::int32_t, PlanDialogMaker> makers;
  return makers;
}
}  // namespace

void RegisterPlanDialog(std::int32_t planType, PlanDialogMaker maker) { PlanDialogMakers()[planType] = maker; }

std::unique_ptr<CPlanBaseDlg> CreateRegisteredPlanDialog(CEntityDatabase* database, CEntityKey plan) {
  const auto found = PlanDialogMakers().find(database->GetEntityTypeNumber(plan));
  return found == PlanDialogMakers().end() ? nullptr : found->second(database, plan);
}
