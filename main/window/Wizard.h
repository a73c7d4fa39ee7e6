#pragma once
// The wizard beside the 3D view: a stack of pages whose tabs never show, built from the rows of `kWizardPages`
// by the controllers their makers give, with "< Prev" and "Next >" below, the wait labels, and each page's
// explanation for a car job or any other. It walks the user through the pages of the job's kind, laying out
// each page as its row says and telling its controller.

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "window/WizardPageController.h"
#include "window/WizardPages.h"
#include "window/WizardParts.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class TNextFlash;
class TSceneView;

class TWizard : public QObject {
public:
  // `showOpenProject` enables or disables File > Open Project; `carHelp` opens the car job's guide.
  TWizard(TWizardParts parts, TSceneView& view, std::function<void(bool)> showOpenProject,
          std::function<void()> carHelp);
  ~TWizard() override;

  // The page stack with the wait labels, and the buttons; the window places them.
  QWidget* Panel() const { return panel_; }
  QPushButton* PrevButton() const { return prev_; }
  QPushButton* NextButton() const { return next_; }
  TNextFlash* Flash() const { return flash_; }
  QStackedWidget* Stack() const { return stack_; }

  int Step() const { return step_; }
  TWizardPage ActivePage() const;
  int HelpContext() const { return helpContext_; }
  bool Simulated() const { return simulated_; }
  void SetSimulated(bool simulated) { simulated_ = simulated; }
  void GotoStep(int step);
  // Lays out the page shown as its row says and tells its controller.
  void LayOut();
  void NextClick();
  void PrevClick();
  void EnableNext(bool enabled);
  // The explanations of a car job, or of any other.
  void ShowExplanations(bool car);
  // "Calculating . . .Please Wait" until the next frame, "Next >" off meanwhile; a frame drawn ends it.
  void ShowWait();
  void EndWait();

  // The controller of the type asked for; the page of its rows must exist.
  template <class T>
  T& Page() const {
    for (const auto& controller : controllers_)
      if (auto* page = dynamic_cast<T*>(controller.get())) return *page;
    std::abort();
  }

private:
  TWizardPageController& ControllerOf(TWizardPage page) const;
  TJobKind JobKind() const;
  void ApplyNextRule(TNextRule rule);
  void AddExplanation(TWizardPage page, QWidget* widget);

  TWizardParts parts_;
  TSceneView& view_;
  std::function<void(bool)> showOpenProject_;
  std::function<void()> carHelp_;
  std::vector<std::unique_ptr<TWizardPageController>> controllers_;
  TWizardPageController* pageControllers_[kWizardPageCount] = {};
  QWidget* panel_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QLabel* pleaseWait_ = nullptr;  // "Please Wait . . ." while a page is being laid out
  QLabel* waitFrame_ = nullptr;   // "Calculating . . .Please Wait" until the next frame
  QPushButton* prev_ = nullptr;
  QPushButton* next_ = nullptr;
  TNextFlash* flash_ = nullptr;
  std::vector<QWidget*> carPanels_, normalPanels_;
  int step_ = 0;
  int helpContext_ = 1000;
  bool simulated_ = false;
};
