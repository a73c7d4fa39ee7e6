/*
 * Builds the stack of wizard pages once, then moves through it by step, a position in the page
 * sequence of the current job kind. A click on either button asks the shown page's controller for
 * leave, works out the neighbouring step and hands it to GotoStep, which switches the stack and
 * calls LayOut. LayOut applies the page's row to the scene and the buttons and tells the
 * controllers. The job kind is read afresh for each move, so what the first page loads can change
 * the route.
 */
#include "window/Wizard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "forms/SimulationPage.h"
#include "model/CarMode.h"
#include "model/ToolOffsets.h"
#include "view/SceneView.h"
#include "window/PageEdits.h"
#include "window/WizardJob.h"
#include "window/WizardLayout.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"

namespace {

// The panel has no parent until a page's layout takes it in. The label's stretch of 1 claims the
// spare width, so a help button added after it keeps its own size.
QWidget* ExplanationPanel(const char* name, TMainCaption text) {
  auto* panel = new QFrame;
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QHBoxLayout(panel);
  auto* label = new QLabel(MainCaption(text));
  label->setWordWrap(true);
  layout->addWidget(label, 1);
  return panel;
}

}  // namespace

TWizard::TWizard(TWizardParts parts, TSceneView& view, std::function<void(bool)> showOpenProject,
                 std::function<void()> carHelp)
    : parts_(std::move(parts)),
      view_(view),
      showOpenProject_(std::move(showOpenProject)),
      carHelp_(std::move(carHelp)) {
  prev_ = PageButton(MainCaption(TMainCaption::PrevButton), "PrevButt");
  next_ = PageButton(MainCaption(TMainCaption::NextButton), "NextButt");
  flash_ = new TNextFlash;
  // These callbacks are set before the makers run below, because the controllers are made from
  // `parts_`.
  parts_.EnableNext = [this](bool enabled) { EnableNext(enabled); };
  parts_.EnableWizardButtons = [this](bool enabled) {
    prev_->setEnabled(enabled);
    next_->setEnabled(enabled);
  };
  parts_.FlashNext = [this] { flash_->Flash(); };
  parts_.SetSimulated = [this](bool simulated) { simulated_ = simulated; };

  panel_ = new QWidget;
  panel_->setObjectName(QStringLiteral("MainPanel"));
  panel_->setFixedWidth(340);
  auto* layout = new QVBoxLayout(panel_);
  pleaseWait_ = new QLabel(MainCaption(TMainCaption::PleaseWait));
  pleaseWait_->hide();
  waitFrame_ = new QLabel(MainCaption(TMainCaption::CalculatingWait));
  waitFrame_->setObjectName(QStringLiteral("WaitModelPos"));
  waitFrame_->hide();
  stack_ = new QStackedWidget;
  stack_->setObjectName(QStringLiteral("PageControl"));
  // Rows of one maker share its controller.
  std::map<TPageMaker, TWizardPageController*> made;
  // Widgets are added in ascending page order, so a page's enum value is also its stack index;
  // GotoStep and ActivePage cast between the two.
  for (int p = 0; p < kWizardPageCount; ++p) {
    const auto page = static_cast<TWizardPage>(p);
    const TPageMaker make = WizardPageInfo(page).Make;
    TWizardPageController*& controller = made[make];
    if (!controller) {
      controllers_.push_back(make(parts_));
      // The raw pointer stays valid when the vector grows, since only the owning pointers move.
      controller = controllers_.back().get();
    }
    pageControllers_[p] = controller;
    QWidget* built = controller->BuildPage(page);
    AddExplanation(page, built);
    stack_->addWidget(built);
  }
  layout->addWidget(pleaseWait_);
  layout->addWidget(stack_, 1);
  layout->addWidget(waitFrame_);
  connect(prev_, &QPushButton::clicked, this, [this] { PrevClick(); });
  connect(next_, &QPushButton::clicked, this, [this] { NextClick(); });
}

TWizard::~TWizard() = default;

TWizardPageController& TWizard::ControllerOf(TWizardPage page) const {
  return *pageControllers_[static_cast<std::size_t>(page)];
}

TJobKind TWizard::JobKind() const { return JobKindOf(parts_.Job.BitmapMode(), parts_.Job.TorvexMode()); }

TWizardPage TWizard::ActivePage() const { return static_cast<TWizardPage>(stack_->currentIndex()); }

// Moves without asking a controller for leave; the click handlers do that first. In a picture job
// step 1 is DefineBillet, so the stack goes to index 4, not 1.
void TWizard::GotoStep(int step) {
  const TJobKind kind = JobKind();
  step = std::clamp(step, 0, LastWizardStep(kind));
  stack_->hide();
  pleaseWait_->show();
  step_ = step;
  stack_->setCurrentIndex(static_cast<int>(WizardPageOfStep(kind, step)));
  pleaseWait_->hide();
  stack_->show();
  LayOut();
}

// "Next >" is reset before Entering, the row's rule follows, and Entered comes last so that the
// page's own checks win. Moving Entered ahead of the rule would let the rule overwrite them.
void TWizard::LayOut() {
  next_->setVisible(true);
  next_->setEnabled(false);
  next_->setText(MainCaption(TMainCaption::NextButton));
  const TWizardPage page = ActivePage();
  const TWizardPageInfo& info = WizardPageInfo(page);
  const TWizardLayout& row = info.Layout;
  view_.SetVisible(LayOutScene(view_.Visible(), page, parts_.Job.BitmapMode(), parts_.Job.TorvexMode(), simulated_));
  if (row.Prev != TSwitchRule::Keep) prev_->setEnabled(row.Prev == TSwitchRule::On);
  if (row.OpenProject != TSwitchRule::Keep) showOpenProject_(row.OpenProject == TSwitchRule::On);
  if (info.HelpContext != 0) helpContext_ = info.HelpContext;
  TWizardPageController& controller = ControllerOf(page);
  controller.Entering();
  ApplyNextRule(row.Next);
  if (row.Unscaled) parts_.Scene.ShowScale(100);
  controller.Entered();
  // A controller shared by several rows is skipped here even when the page shown is only one of
  // its own.
  for (const auto& other : controllers_)
    if (other.get() != &controller) other->OtherPageEntered(page);
}

// Sets the button both ways, so a rule that fails also undoes an enable made in Entering. Hidden
// returns early, leaving the button disabled and the focus where it was.
void TWizard::ApplyNextRule(TNextRule rule) {
  bool enable = false;
  switch (rule) {
    case TNextRule::Off: break;
    case TNextRule::On: enable = true; break;
    case TNextRule::WhenModelLoaded: enable = parts_.Job.ModelLoaded(); break;
    case TNextRule::CarSizeCheck: enable = true; break;  // the car's measures decide after the layout
    case TNextRule::CarCentreCheck: enable = CarCentreInRange(parts_.Options.CarCentre); break;
    case TNextRule::CarToolCheck: enable = !parts_.Job.TorvexMode() || CarToolOK(parts_.Plans.Tools()); break;
    case TNextRule::WhenPlans: enable = parts_.Plans.Plans().Count() > 0; break;
    case TNextRule::Hidden: next_->setVisible(false); return;
  }
  EnableNext(enable);
}

// The wait label goes up before LeavingForward, so it covers work done there. A refusal returns
// before the scale is restored, and the page stays unscaled.
void TWizard::NextClick() {
  const TWizardPage page = ActivePage();
  const TWizardLayout& row = WizardPageInfo(page).Layout;
  // The first page chose the job's kind.
  if (step_ == 0) ShowExplanations(parts_.Options.LastFileWasTorvex);
  if (row.WaitAfterNext) ShowWait();
  if (!ControllerOf(page).LeavingForward()) return;
  if (row.Unscaled) parts_.Scene.ShowScale(parts_.Options.Scale);
  // The kind is read after LeavingForward, so a change made there counts. On the last step the
  // result equals `step_` and nothing is laid out again.
  const int next = NextWizardStep(JobKind(), step_);
  if (next != step_) GotoStep(next);
}

void TWizard::PrevClick() {
  const TWizardPage page = ActivePage();
  if (!ControllerOf(page).LeavingBack()) return;
  // Unlike the forward path, the wait starts only once the page has agreed to be left.
  if (WizardPageInfo(page).Layout.WaitAfterPrev) ShowWait();
  const int previous = PrevWizardStep(step_);
  if (previous != step_) GotoStep(previous);
}

void TWizard::EnableNext(bool enabled) {
  next_->setEnabled(enabled);
  // A change handler enables "Next >" while the user types: the edit keeps the keys that follow.
  const QWidget* focused = QApplication::focusWidget();
  // An edit on a page no longer shown is not visible, so it does not hold the focus back.
  const bool typing = focused && focused->isVisible() &&
                      (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QAbstractSpinBox*>(focused));
  if (enabled && next_->window()->isVisible() && !typing) next_->setFocus();
}

void TWizard::ShowWait() {
  waitFrame_->show();
  next_->setEnabled(false);
  // The wait ends with the next frame: one is asked for, so the label never outlives the work.
  view_.Redraw();
  // Without OpenGL no frame follows; the wait then ends when the window next runs its events.
  if (!view_.CanDraw()) QTimer::singleShot(0, this, [this] { EndWait(); });
}

// Enables "Next >" whatever the page's rule said. ModelPosition relies on this: its rule is Off,
// and the steps into it from either side start a wait. The early return keeps ordinary frames from
// enabling the button when no wait is on.
void TWizard::EndWait() {
  if (waitFrame_->isHidden()) return;
  waitFrame_->hide();
  next_->setEnabled(true);
}

// A row without a car panel gets no explanation at all; one with only a car panel, such as
// ToolTab, shows nothing for other jobs.
void TWizard::AddExplanation(TWizardPage page, QWidget* widget) {
  auto* layout = qobject_cast<QBoxLayout*>(widget->layout());
  const TPageExplanation& e = WizardPageInfo(page).Explanation;
  if (!layout || !e.CarPanel) return;
  QWidget* car = ExplanationPanel(e.CarPanel, e.CarText);
  auto* help = PageButton(MainCaption(TMainCaption::HelpButton), "btntorvexhelp", car);
  car->layout()->addWidget(help);
  connect(help, &QPushButton::clicked, this, [this] { carHelp_(); });
  layout->insertWidget(1, car);
  carPanels_.push_back(car);
  if (e.NormalPanel) {
    QWidget* normal = ExplanationPanel(e.NormalPanel, e.NormalText);
    // Index 1 is just below the caption, so this pushes the car panel down to index 2.
    layout->insertWidget(1, normal);
    normalPanels_.push_back(normal);
  }
}

void TWizard::ShowExplanations(bool car) {
  for (QWidget* panel : carPanels_) panel->setVisible(car);
  for (QWidget* panel : normalPanels_) panel->setVisible(!car);
}
