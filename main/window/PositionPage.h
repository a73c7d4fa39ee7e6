#pragma once
// The two position pages of the wizard: the sliders that place the cut model in the billet (in X and Y, and in Z),
// and for a car job the page that shows the fixed place as three offsets. The wizard owns the controller; the window
// keeps the model set-up's state it reads; the controller must not outlive the window.

#include "window/WizardPageController.h"

class QLabel;
class QVBoxLayout;
class TBigSlider;
class TBigSliderXY;
class TWizardBillet;
class TWizardJob;
class TWizardScene;
class TOptions;
struct TModelSetupState;

class TPositionPageController : public TWizardPageController {
public:
  TPositionPageController(TWizardJob& job, TWizardScene& scene, TWizardBillet& billet, TOptions& options,
                          TModelSetupState& model);

  // The sliders on the model position page, the offsets on the car's.
  void Fill(TWizardPage page, QVBoxLayout* layout) override {
    if (page == TWizardPage::TorvexModelPosition)
      BuildCarOffsets(layout);
    else
      Build(layout);
  }
  // The model the kernel is given follows the place chosen.
  void Entering() override;
  void Entered() override { Shown(); }
  bool LeavingForward() override {
    Leaving();
    return true;
  }
  bool LeavingBack() override { return LeavingForward(); }
  // The sliders, on the model position page.
  void Build(QVBoxLayout* layout);
  // The car's three "Offset from" labels, on the car position page.
  void BuildCarOffsets(QVBoxLayout* layout);
  // The sliders' ranges for the billet and the cut model, and the model where a project or the car puts it.
  void Shown();
  // The place typed or dragged last is the model's before the page is left, however quickly.
  void Leaving();
  TBigSlider* ZSlider() const { return zSlider_; }
  TBigSliderXY* XYSlider() const { return xySlider_; }
  // Left, bottom, top.
  QLabel* CarOffsetLabel(int i) const { return carOffsetLabels_[i]; }

private:
  TWizardJob& job_;
  TWizardScene& scene_;
  TWizardBillet& billet_;
  TOptions& options_;
  TModelSetupState& model_;
  TBigSlider* zSlider_ = nullptr;
  TBigSliderXY* xySlider_ = nullptr;
  QLabel* carOffsetLabels_[3] = {};
};
