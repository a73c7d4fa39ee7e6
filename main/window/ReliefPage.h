#pragma once
// The picture job's Setup page of the wizard: the depth of the relief, built from the picture's grey levels when the
// page is left. The wizard owns the controller; the window keeps the model set-up's state (the picture among it) it
// reads; the controller must not outlive the window.

#include "window/WizardPageController.h"

class QVBoxLayout;
class TWizardBillet;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;

class TReliefPageController : public TWizardPageController {
public:
  TReliefPageController(TWizardScene& scene, TWizardBillet& billet, TOptions& options, TModelSetupState& model);

  void Fill(TWizardPage, QVBoxLayout* layout) override { Build(layout); }
  void Entered() override { Shown(); }
  bool LeavingForward() override {
    BuildRelief();
    return true;
  }
  void Build(QVBoxLayout* layout);
  void Shown();
  // The relief mesh at the depth entered takes the picture plane's place.
  void BuildRelief();
  TSpinSliderEdit* DepthEdit() const { return depthEdit_; }

private:
  TWizardScene& scene_;
  TWizardBillet& billet_;
  TOptions& options_;
  TModelSetupState& model_;
  TSpinSliderEdit* depthEdit_ = nullptr;
};
