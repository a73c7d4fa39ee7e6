#pragma once
// The Cut Plane page of the wizard: the height of the plane the model is cut at, its "Centre" and "Bottom"
// buttons, and the cut model built from the loaded model when the page is left. The window owns the controller
// and keeps the model set-up's state it reads; the controller must not outlive the window.

#include <QObject>

#include <cstdint>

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

class TCutPlanePageController : public QObject {
public:
  TCutPlanePageController(TWizardJob& job, TWizardMessages& messages, TWizardScene& scene, TWizardBillet& billet,
                          TWizardCutPlane& cutPlane, TOptions& options, TModelSetupState& model);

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
