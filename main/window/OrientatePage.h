#pragma once
// The Orientate page of the wizard: the three rotation edits that turn the loaded model and their reset, and, for a
// car job, the car's measures with the warnings of those out of range. The wizard owns the controller; the window
// keeps the model set-up's state it reads; the controller must not outlive the window.

#include <cstdint>
#include <functional>

#include "window/WizardPageController.h"

class QLabel;
class QVBoxLayout;
class TWizardJob;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;
enum class TUnits : std::uint8_t;

class TOrientatePageController : public TWizardPageController {
public:
  // `enableNext` enables the wizard's "Next >" for the page.
  TOrientatePageController(TWizardJob& job, TWizardScene& scene, TOptions& options, TModelSetupState& model,
                           std::function<void(bool)> enableNext);

  void Fill(TWizardPage, QVBoxLayout* layout) override { Build(layout); }
  void Entered() override { UpdateCarSizeLabels(); }
  void Build(QVBoxLayout* layout);
  void ResetRotationsClick();
  // The car's measures as the model stands; on the page, "Next >" only when none is out of range.
  void UpdateCarSizeLabels();
  // The warnings name the limits in `units`.
  void ShowUnits(TUnits units);
  TSpinSliderEdit* Edit(int axis) const { return edits_[axis]; }

private:
  void RotationEditChange(int axis);

  TWizardJob& job_;
  TWizardScene& scene_;
  TOptions& options_;
  TModelSetupState& model_;
  std::function<void(bool)> enableNext_;
  TSpinSliderEdit* edits_[3] = {};
  QLabel* carSizeLabels_[3] = {};
  QLabel* carSizeWarnings_[3] = {};
};
