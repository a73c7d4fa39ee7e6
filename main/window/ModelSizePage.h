#pragma once
// The Model Size page of the wizard: the cut model's scale, its three sizes that keep its proportions, its turn
// about Z, "Fit to Billet", and the warning (and a red model) while it does not fit the billet. The window owns the
// controller and keeps the model set-up's state it reads; the controller must not outlive the window.

#include <functional>

#include "window/WizardPageController.h"

class QLabel;
class QVBoxLayout;
class TWizardBillet;
class TWizardJob;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;

class TModelSizePageController : public TWizardPageController {
public:
  // `enableNext` enables the wizard's "Next >" for the page.
  TModelSizePageController(TWizardJob& job, TWizardScene& scene, TWizardBillet& billet, TOptions& options,
                           TModelSetupState& model, std::function<void(bool)> enableNext);

  void Fill(TWizardPage, QVBoxLayout* layout) override { Build(layout); }
  void Entered() override { Shown(); }
  void Build(QVBoxLayout* layout);
  void Shown();
  // The size edits show the cut model's size, without sizing the model again from them.
  void WriteSizeEdits(double x, double y, double z);
  TSpinSliderEdit* ScaleEdit() const { return scaleEdit_; }
  TSpinSliderEdit* SizeEdit(int axis) const { return sizeEdits_[axis]; }
  TSpinSliderEdit* RotateEdit() const { return rotateEdit_; }
  QLabel* BilletSmallerPanel() const { return billetSmallerPanel_; }

private:
  void ScaleChange();
  void SizeEditChange(int axis);
  void SizeEditDblClick(int axis);
  void SizeRotateChange();
  void FitModelToBillet();
  void CheckModelInBillet();

  TWizardJob& job_;
  TWizardScene& scene_;
  TWizardBillet& billet_;
  TOptions& options_;
  TModelSetupState& model_;
  std::function<void(bool)> enableNext_;
  TSpinSliderEdit* scaleEdit_ = nullptr;
  TSpinSliderEdit* sizeEdits_[3] = {};
  TSpinSliderEdit* rotateEdit_ = nullptr;
  QLabel* billetSmallerPanel_ = nullptr;
  // Guards against the edits' change events feeding back.
  bool allowSizeUpdate_ = true, modelEditChanging_ = false;
};
