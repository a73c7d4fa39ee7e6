#pragma once
// The Boundary page of the wizard: whether plans are bounded by the billet or by the model, and the border around
// the model in X and Y. The wizard owns the controller; the window keeps the model set-up's state and the plan
// defaults it writes; the controller must not outlive the window.

#include "window/WizardPageController.h"

class QPushButton;
class QVBoxLayout;
class TWizardBillet;
class TWizardJob;
class TWizardPlans;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;

class TBoundaryPageController : public TWizardPageController {
public:
  TBoundaryPageController(TWizardJob& job, TWizardPlans& plans, TWizardScene& scene, TWizardBillet& billet,
                          TOptions& options, TModelSetupState& model);

  void Fill(TWizardPage, QVBoxLayout* layout) override { Build(layout); }
  void Entered() override { Shown(); }
  // A billet set up anew is bounded by the model again.
  void OtherPageEntered(TWizardPage page) override {
    if (page == TWizardPage::DefineBillet) ChooseModelBounds();
  }
  bool LeavingForward() override {
    SortBoundary();
    return true;
  }
  void Build(QVBoxLayout* layout);
  void Shown();
  // The bounds chosen go to the placement and the plan defaults; the scene follows.
  void SortBoundary();
  // Back to the model's bounds.
  void ChooseModelBounds();
  TSpinSliderEdit* BorderEdit(int axis) const { return borderEdits_[axis]; }

private:
  void BorderSizeChange(int axis);

  TWizardJob& job_;
  TWizardPlans& plans_;
  TWizardScene& scene_;
  TWizardBillet& billet_;
  TOptions& options_;
  TModelSetupState& model_;
  QPushButton* billetBoundsButt_ = nullptr;
  QPushButton* modelBoundsButt_ = nullptr;
  TSpinSliderEdit* borderEdits_[2] = {};
};
