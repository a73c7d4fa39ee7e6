#pragma once
// The Machining page of the wizard: the plan list with its buttons and its menu, the panel shown while plans are
// computed, the plan list files, and a car job's plan list loaded when the page is first shown with no plans. The
// wizard owns the controller; the window keeps the plan list and the plan commands it drives; the controller must
// not outlive the window.

#include <functional>
#include <vector>

#include "window/WizardPageController.h"

class QMenu;
class QPushButton;
class QScrollArea;
class QString;
class QTimer;
class QWidget;
class TCalculatingPanel;
class TWizardJob;
class TWizardMessages;
class TWizardPlans;
class TWizardScene;
class TNetUtil;
class TOptions;
class TPlanListButts;

class TMachiningPageController : public TWizardPageController {
public:
  // `showPlanListFile` names the plan list file the window shows the job's plans from.
  TMachiningPageController(TWizardJob& job, TWizardMessages& messages, TWizardPlans& plans, TWizardScene& scene,
                           TOptions& options, TNetUtil& netUtil, std::function<void(const QString&)> showPlanListFile);

  QWidget* BuildPage(TWizardPage) override { return Build(); }
  void Entering() override { Shown(); }
  // The toolpaths drawn.
  void Entered() override;
  // Going back with plans asks first, and has every plan computed again.
  bool LeavingBack() override;
  // A car job without plans looks for its plan list this long after the page is shown.
  static constexpr int kEnterDelayMs = 300;

  QWidget* Build();
  void Shown();
  // The car's plan list, when a car job has no plans yet.
  void LoadCarPlanList();
  // The plan list and its buttons, off while plans are computed.
  void SetControlsEnabled(bool enabled);
  TPlanListButts* Panel() const { return panel_; }
  TCalculatingPanel* Calculating() const { return calculating_; }

private:
  void LoadPlansClick();
  void SavePlansClick();

  TWizardJob& job_;
  TWizardMessages& messages_;
  TWizardPlans& plans_;
  TWizardScene& scene_;
  TOptions& options_;
  TNetUtil& netUtil_;
  std::function<void(const QString&)> showPlanListFile_;
  TPlanListButts* panel_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QMenu* popup_ = nullptr;
  TCalculatingPanel* calculating_ = nullptr;
  std::vector<QPushButton*> buttons_;
  QPushButton* editButton_ = nullptr;
  QTimer* enterTimer_ = nullptr;
};
