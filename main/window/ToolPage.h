#pragma once
// The Tooling page of the wizard: the list of the tool table with the current tool following its selection, and the
// tool editor on the table's file. The wizard owns the page's controller; the window keeps the tables, the options
// and the editor hook it reads; the controller must not outlive the window.

#include <functional>

#include "window/WizardPageController.h"

class QListWidget;
class TLengthSpinBox;
class QWidget;
class TWizardJob;
class TWizardMessages;
class TWizardPlans;
class TOptions;

class TToolPageController : public TWizardPageController {
public:
  // `enableNext` enables the wizard's "Next >" for the page; `toolsChosen` is told when the page is left forward.
  TToolPageController(TWizardJob& job, TWizardMessages& messages, TWizardPlans& plans, TOptions& options,
                      std::function<void(bool)> enableNext, std::function<void()> toolsChosen);

  QWidget* BuildPage(TWizardPage) override { return Build(); }
  // A car job's plans take tool 1.
  void Entering() override;
  // Tools chosen anew make the job unsimulated.
  bool LeavingForward() override {
    toolsChosen_();
    return true;
  }
  QWidget* Build();
  // Rebuilds the list from the tool table, the current tool selected.
  void Refresh();
  // Reloads the tables from the tool file, edits them and writes them back when the editor is accepted.
  void EditToolingClick();
  QListWidget* List() const { return list_; }
  // The feed of the moves down into the stock (the options' plunge rate), a length per minute.
  TLengthSpinBox* PlungeRateEdit() const { return plungeRate_; }

private:
  TWizardJob& job_;
  TWizardMessages& messages_;
  TWizardPlans& plans_;
  TOptions& options_;
  std::function<void(bool)> enableNext_;
  std::function<void()> toolsChosen_;
  QListWidget* list_ = nullptr;
  TLengthSpinBox* plungeRate_ = nullptr;
};
