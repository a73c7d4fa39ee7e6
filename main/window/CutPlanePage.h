#pragma once
// The Cut Plane page of the wizard: the height of the plane the model is cut at, its "Centre" and "Bottom" buttons,
// and the cut model built from the loaded model when the page is left. The wizard owns the controller; the window
// keeps the model set-up's state it reads; the controller must not outlive the window.

#include <cstdint>

#include "window/WizardPageController.h"

class QPushButton;
class QVBoxLayout;
class TWizardBillet;
class TWizardCutPlane;
class TWizardJob;
class TWizardMessages;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;
enum class TCutPlaneType : std::uint8_t;

class TCutPlanePageController : public TWizardPageController {
public:
  TCutPlanePageController(TWizardJob& job, TWizardMessages& messages, TWizardScene& scene, TWizardBillet& billet,
                          TWizardCutPlane& cutPlane, TOptions& options, TModelSetupState& model);

  void Fill(TWizardPage, QVBoxLayout* layout) override { Build(layout); }
  // The billet's walls opaque while the plane is chosen; the plane where the job has it, and the sizes shown.
  void Entering() override;
  void Entered() override;
  // A picture has no cut model.
  bool LeavingForward() override;
  void Build(QVBoxLayout* layout);
  void Shown();
  // Grid, cut model and sizes from the loaded model; false (after telling the user) when the model cannot be cut.
  bool BuildTheCutModel();
  // The edit's range for the model's height.
  void SizeCuttingPlane();
  void SetCutPlane(double height, TCutPlaneType type);
  // The cut plane the options of a project hold.
  void ApplyProjectCutPlane();
  TSpinSliderEdit* Edit() const { return edit_; }

private:
  void CutPlaneHeightChange();

  TWizardJob& job_;
  TWizardMessages& messages_;
  TWizardScene& scene_;
  TWizardBillet& billet_;
  TWizardCutPlane& cutPlane_;
  TOptions& options_;
  TModelSetupState& model_;
  TSpinSliderEdit* edit_ = nullptr;
  QPushButton* centre_ = nullptr;
  QPushButton* bottom_ = nullptr;
};
