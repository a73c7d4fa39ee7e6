#pragma once
// The picture job's Setup page of the wizard: the depth of the relief, built from the picture's grey levels when
// the page is left. The window owns the controller and keeps the model set-up's state (the picture among it) it
// reads; the controller must not outlive the window.

#include <QObject>

class QVBoxLayout;
class TWizardBillet;
class TWizardScene;
class TOptions;
class TSpinSliderEdit;
struct TModelSetupState;

class TReliefPageController : public QObject {
public:
  TReliefPageController(TWizardScene& scene, TWizardBillet& billet, TOptions& options, TModelSetupState& model);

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
