#pragma once
// Plan dialogs without a window: a property sheet on one plan holds its pages by template number, the pages
// that are tabs and those kept aside as extra pages, stores the plan, makes it the defaults of its type and
// draws the plan's picture through a drawing context. A window system shows these models; the kernel has none.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"
#include "Plans/Framework/EvaPlan.h"

class CEntityDatabase;

// What a plan picture is drawn with.
class CDrawContext {
public:
  virtual ~CDrawContext() = default;
  virtual void DrawLine(const CVector2d& from, const CVector2d& to) = 0;
  virtual void DrawTriangle(const CVector2d& a, const CVector2d& b, const CVector2d& c) = 0;

  // An arc as four chords from angle `from` to angle `to` (radians, counter-clockwise positive).
  void DrawArc(const CVector2d& centre, double radius, double from, double to);
  // A line ending in a filled triangular head of the size at `to`.
  void DrawArrow(const CVector2d& from, const CVector2d& to, double headSize);
};

// One page from a dialog template; its controls bind to the plan's parameters by string id.
class CPlanBasePage {
public:
  CPlanBasePage(EvaPlan* evaluator, std::int32_t templateNumber, std::int32_t captionId)
      : evaluator_(evaluator), templateNumber_(templateNumber), captionId_(captionId) {}
  virtual ~CPlanBasePage() = default;
  std::int32_t TemplateNumber() const { return templateNumber_; }
  std::int32_t CaptionId() const { return captionId_; }
  EvaPlan* Evaluator() const { return evaluator_; }

private:
  EvaPlan* evaluator_;
  std::int32_t templateNumber_;
  std::int32_t captionId_;
};

// The tool page of machining plans, on the cutter template.
class CCutterPage : public CPlanBasePage {
public:
  static constexpr std::int32_t kTemplateNumber = 7249;
  CCutterPage(EvaPlan* evaluator, std::int32_t templateNumber, std::int32_t captionId, std::int32_t toolKind)
      : CPlanBasePage(evaluator, templateNumber, captionId), toolKind_(toolKind) {}
  std::int32_t ToolKind() const { return toolKind_; }

private:
  std::int32_t toolKind_;
};

class CPlanBaseDlg {
public:
  CPlanBaseDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t options = 0);
  virtual ~CPlanBaseDlg();
  CPlanBaseDlg(const CPlanBaseDlg&) = delete;
  CPlanBaseDlg& operator=(const CPlanBaseDlg&) = delete;

  void AddPage(CPlanBasePage* page) { tabs_.push_back(page); }
  // Marked as the dialog's page without becoming a tab.
  void AddExtraPage(CPlanBasePage* page) { extra_.push_back(page); }
  const std::vector<CPlanBasePage*>& Tabs() const { return tabs_; }
  const std::vector<CPlanBasePage*>& ExtraPages() const { return extra_; }
  // Takes the page out of both lists.
  void RemovePage(const CPlanBasePage* page);
  // The template numbers of the tabs, then of the extra pages.
  std::vector<std::int32_t> PageTemplates() const;

  // Shows the sheet and returns its result (1 OK, 2 Cancel). Without a window system nobody can change
  // anything, so the sheet ends as accepted.
  virtual int DoModal() { return 1; }

  virtual void UpdateActivePage() {}
  // The picture of the plan, `size` wide and high; the base draws none.
  virtual void DrawPlanPicture(CDrawContext& context, double size);
  // Makes the plan the prototype (defaults) plan of its type.
  virtual void SaveAsDefaults();
  // Stores the plan: edits reach the plan entity through its evaluator, so it is marked changed.
  virtual void StorePlan();

  CEntityDatabase* GetDatabase() const { return database_; }
  CEntityKey PlanKey() const { return plan_; }
  std::int32_t PlanType() const;
  EvaPlan& Evaluator() { return *evaluator_; }

protected:
  // Pages on the templates in order, owned by the dialog: the tabs, then the extra pages. The cutter template
  // makes the tool page.
  void AddPages(std::initializer_list<std::int32_t> tabs, std::initializer_list<std::int32_t> extra);

private:
  CEntityDatabase* database_;
  CEntityKey plan_;
  std::unique_ptr<EvaPlan> evaluator_;
  std::vector<CPlanBasePage*> tabs_;
  std::vector<CPlanBasePage*> extra_;
  std::vector<std::unique_ptr<CPlanBasePage>> pages_;
};

// Dialogs of plan types that higher areas add: each registers the maker of its dialogs by plan type.
using PlanDialogMaker = std::unique_ptr<CPlanBaseDlg> (*)(CEntityDatabase* database, CEntityKey plan);
void RegisterPlanDialog(std::int32_t planType, PlanDialogMaker maker);
// The maker of a dialog class built on (database, plan key): RegisterPlanDialog(type, MakePlanDialog<CMyDlg>).
template <class Dialog>
std::unique_ptr<CPlanBaseDlg> MakePlanDialog(CEntityDatabase* database, CEntityKey plan) {
  return std::make_unique<Dialog>(database, plan);
}
// The registered dialog of the plan's type, or null.
std::unique_ptr<CPlanBaseDlg> CreateRegisteredPlanDialog(CEntityDatabase* database, CEntityKey plan);
