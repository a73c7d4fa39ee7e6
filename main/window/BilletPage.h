#pragma once
// The Billet page of the wizard: the billet's three edits, which follow the user's typing after a short pause, and
// "Auto Size" that fits the billet to the model. The wizard owns the controller; the window keeps the model set-up's
// state it reads; the controller must not outlive the window.

#include "window/WizardPageController.h"

class QPushButton;
class QTimer;
class QVBoxLayout;
class TWizardBillet;
class TWizardJob;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;

class TBilletPageController : public TWizardPageController {
public:
  TBilletPageController(TWizardJob& job, TWizardBillet& billet, TWizardScene& scene, TOptions& options,
                        TModelSetupState& model);

  void Fill(TWizardPage, QVBoxLayout* layout) override { Build(layout); }
  void Entered() override { Shown(); }
  void Build(QVBoxLayout* layout);
  void Shown();
  // The edits show the billet's size, without taking it as the user's.
  void ShowSize(double x, double y, double z);
  TSpinSliderEdit* Edit(int axis) const { return edits_[axis]; }

private:
  void BilletEditChange();
  void AutoSizeBilletClick();

  TWizardJob& job_;
  TWizardBillet& billet_;
  TWizardScene& scene_;
  TOptions& options_;
  TModelSetupState& model_;
  TSpinSliderEdit* edits_[3] = {};
  QPushButton* autoSize_ = nullptr;
  QTimer* changeTimer_ = nullptr;
  bool changing_ = false;
};
