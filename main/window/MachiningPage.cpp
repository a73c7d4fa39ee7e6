/*
 * Shows the plan list and turns clicks, menu items and buttons into calls on the shared plan
 * commands, which do the work on the plans. Build must run before Shown and SetControlsEnabled,
 * since both use widgets it creates. For a car job without plans, Shown starts a short timer, and
 * its timeout loads the car's plan list from the program's folder. Leaving backwards with plans
 * marks them for computing again.
 */
#include "window/MachiningPage.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "controls/CalculatingPanel.h"
#include "forms/PlanPanel.h"
#include "model/CarMode.h"
#include "model/ToolOffsets.h"
#include "view/SceneObjects.h"
#include "window/PageEdits.h"
#include "window/WizardJob.h"
#include "window/WizardMessages.h"
#include "window/WizardPages.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

namespace {

const QString kPlanFilter = MainCaption(TMainCaption::PlanFilter);

}  // namespace

TMachiningPageController::TMachiningPageController(TWizardJob& job, TWizardMessages& messages, TWizardPlans& plans,
                                                   TWizardScene& scene, TOptions& options, TNetUtil& netUtil,
                                                   std::function<void(const QString&)> showPlanListFile)
    : job_(job),
      messages_(messages),
      plans_(plans),
      scene_(scene),
      options_(options),
      netUtil_(netUtil),
      showPlanListFile_(std::move(showPlanListFile)) {}

QWidget* TMachiningPageController::Build() {
  // The handlers below keep this reference, so plans_ must go on using the same commands object
  // for as long as the page exists.
  TPlanCommands& commands = plans_.Commands();
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("MachiningTab"));
  auto* layout = new QVBoxLayout(widget);
  layout->addWidget(new QLabel(MainCaption(TMainCaption::MachiningCaption)));
  panel_ = new TPlanListButts;
  scroll_ = new QScrollArea;
  scroll_->setObjectName(QStringLiteral("PlanList"));
  scroll_->setWidget(panel_);
  scroll_->setWidgetResizable(true);
  layout->addWidget(scroll_, 1);
  connect(panel_, &TPlanListButts::CheckClicked, this, [&commands](int i) { commands.CheckButtonClicked(i); });
  connect(panel_, &TPlanListButts::PlanClicked, this, [&commands](int i) { commands.PlanButtonClicked(i); });
  // EditPlan takes no index, so the plan that was double-clicked is first passed to
  // PlanButtonClicked.
  connect(panel_, &TPlanListButts::PlanDoubleClicked, this, [&commands](int i) {
    commands.PlanButtonClicked(i);
    commands.EditPlan();
  });

  // The menu is a child of the dialog parent and not of the page, so Qt deletes it with that
  // parent.
  popup_ = new QMenu(messages_.DialogParent());
  connect(popup_->addAction(MainCaption(TMainCaption::AddButton)), &QAction::triggered, this,
          [&commands] { commands.AddPlan(); });
  connect(popup_->addAction(MainCaption(TMainCaption::ViewDetailsItem)), &QAction::triggered, this,
          [&commands] { commands.ViewPlan(); });
  connect(popup_->addAction(MainCaption(TMainCaption::EditButton)), &QAction::triggered, this,
          [&commands] { commands.EditPlan(); });
  connect(popup_->addAction(MainCaption(TMainCaption::DeleteButton)), &QAction::triggered, this,
          [&commands] { commands.DeletePlan(); });
  QMenu* boundary = popup_->addMenu(MainCaption(TMainCaption::SetBoundaryItem));
  connect(boundary->addAction(MainCaption(TMainCaption::BilletItem)), &QAction::triggered, this,
          [&commands] { commands.BilletBoundsMenu(); });
  connect(boundary->addAction(MainCaption(TMainCaption::ModelItem)), &QAction::triggered, this,
          [&commands] { commands.ModelBoundsMenu(); });
  connect(boundary->addAction(MainCaption(TMainCaption::CustomItem)), &QAction::triggered, this,
          [&commands] { commands.CustomBoundsMenu(); });
  connect(popup_->addAction(MainCaption(TMainCaption::ReCalculateItem)), &QAction::triggered, this,
          [&commands] { commands.ReCalcPlan(); });
  // The row is ignored, as the menu's commands take no index. popup() returns at once, and the
  // chosen action arrives later through its triggered signal.
  connect(panel_, &TPlanListButts::PlanMenuRequested, this, [this](int, const QPoint& at) { popup_->popup(at); });

  auto* grid = new QGridLayout;
  using C = TMainCaption;
  // The order here is the order on the page, three to a row: CalculateButton has index 5 and lands
  // in row 1, column 2, counted from zero. A new entry shifts those after it.
  const std::tuple<TMainCaption, const char*, std::function<void()>> buttons[] = {
      {C::AddButton, "AddPlanButt", [&commands] { commands.AddPlan(); }},
      {C::EditButton, "EditPlanButt", [&commands] { commands.EditPlan(); }},
      {C::DeleteButton, "DeletePlanButt", [&commands] { commands.DeletePlan(); }},
      {C::UpButton, "PlanUpButt", [&commands] { commands.PlanUp(); }},
      {C::DownButton, "PlanDownButt", [&commands] { commands.PlanDown(); }},
      {C::CalculateButton, "ReCalcAllButt", [&commands] { commands.ReCalcAll(); }},
      {C::ClearButton, "ClearButt", [this, &commands] {
         // Clearing throws the plans away, so it goes ahead only when the job may be discarded.
         if (messages_.ConfirmDiscardJob()) commands.ClearPlans();
       }},
      {C::LoadButton, "LoadPlans", [this] { LoadPlansClick(); }},
      {C::SaveButton, "SavePlans", [this] { SavePlansClick(); }}};
  int n = 0;
  for (const auto& [caption, name, action] : buttons) {
    QPushButton* button = PageButton(MainCaption(caption), name);
    // The connection stores its own copy of the action, so the handlers outlive this local table.
    connect(button, &QPushButton::clicked, this, action);
    grid->addWidget(button, n / 3, n % 3);
    buttons_.push_back(button);
    if (caption == C::EditButton) editButton_ = button;
    ++n;
  }
  layout->addLayout(grid);
  calculating_ = new TCalculatingPanel;
  calculating_->setObjectName(QStringLiteral("CalculatingPanel"));
  calculating_->hide();
  connect(calculating_, &TCalculatingPanel::CancelRequested, this, [this] { plans_.StopComputation(); });
  layout->addWidget(calculating_);

  // Single shot, so one showing of the page leads to at most one attempt to load the car's list.
  enterTimer_ = new QTimer(this);
  enterTimer_->setSingleShot(true);
  enterTimer_->setInterval(kEnterDelayMs);
  connect(enterTimer_, &QTimer::timeout, this, [this] { LoadCarPlanList(); });
  return widget;
}

void TMachiningPageController::Shown() {
  const bool car = job_.TorvexMode();
  TMachiningList& plans = plans_.Plans();
  if (car && plans.Count() == 0) {
    // Showing the page again within the delay starts the wait afresh.
    enterTimer_->stop();
    enterTimer_->start();
  }
  scene_.SetBilletWallsOpaque(false);
  scene_.InvalidateSimulation();
  // A car job skips the Tooling page: its plans take tool 1, the 1/4" ball it was started with.
  if (car && plans_.Tools().Count() > 0) plans_.Tools().SetCurrentIndex(1);
  plans_.Commands().ResetLocalBounds();
  // There is nothing to edit in an empty list, so the button follows the plan count at the time of
  // showing.
  editButton_->setEnabled(plans.Count() > 0);
}

// The calculating panel is left out, so its cancel request still works while the list and the
// buttons are off.
void TMachiningPageController::SetControlsEnabled(bool enabled) {
  scroll_->setEnabled(enabled);
  for (QPushButton* button : buttons_) button->setEnabled(enabled);
}

void TMachiningPageController::LoadPlansClick() {
  const QString file = QFileDialog::getOpenFileName(messages_.DialogParent(), QString(), QString(), kPlanFilter);
  // Cancelling the dialog leaves both the plans and the shown file name as they were.
  if (file.isEmpty()) return;
  showPlanListFile_(file);
  plans_.Commands().LoadPlanList(file, options_.LoadBoundary);
}

void TMachiningPageController::SavePlansClick() {
  const QString file = QFileDialog::getSaveFileName(messages_.DialogParent(), QString(), QString(), kPlanFilter);
  if (file.isEmpty()) return;
  // Saving does not call showPlanListFile_, so the window goes on naming the file it named before.
  const FileWriteResult saved = plans_.Commands().SavePlans(file);
  if (!saved) messages_.ShowMessage(saved.error);
}

void TMachiningPageController::LoadCarPlanList() {
  // Tested again because the timer fires 300 ms after the page was shown: by then the job may have
  // left car mode or been given plans, which this list must not replace.
  if (!job_.TorvexMode() || plans_.Plans().Count() > 0) return;
  const QString path = CarPlanListPath(netUtil_.Get_app_path());
  // isFile() is also false for a folder of that name, so the user gets the message for that case
  // too.
  if (!QFileInfo(path).isFile()) {
    messages_.ShowMessage(MainMessage(TMainMessage::CarPlanListMissing).arg(path));
    return;
  }
  showPlanListFile_(path);
  plans_.Commands().LoadPlanList(path, options_.LoadBoundary);
}

void TMachiningPageController::Entered() { scene_.ShowObject(TSceneObject::ToolPathDirect, true); }

bool TMachiningPageController::LeavingBack() {
  if (plans_.Plans().Count() == 0) return true;
  // The plans are marked after the user agrees, so a refusal keeps the page and leaves the
  // computed results valid.
  if (!messages_.Confirm(MainMessage(TMainMessage::GoBackQuestion))) return false;
  plans_.Commands().MarkAllPlansForRecalc();
  return true;
}

std::unique_ptr<TWizardPageController> MakeMachiningPage(const TWizardParts& parts) {
  return std::make_unique<TMachiningPageController>(parts.Job, parts.Messages, parts.Plans, parts.Scene, parts.Options,
                                                    parts.NetUtil, parts.ShowPlanListFile);
}
