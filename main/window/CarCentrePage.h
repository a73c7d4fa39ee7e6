#pragma once
// The car job's centre page of the wizard: the chamber centre edit and the colour of the centre arrow, which tells
// whether the centre lies in range (and, on the page, enables "Next >"). The wizard owns the controller; the window
// keeps the options and the model-change guard it reads; the controller must not outlive the window.

#include <functional>

#include "model/CarMode.h"
#include "window/WizardPageController.h"

class QWidget;
class TLengthSpinBox;
class TWizardJob;
class TWizardMessages;
class TWizardScene;
struct TModelSetupState;
class TOptions;

class TCarCentrePageController : public TWizardPageController {
public:
  // `enableNext` enables the wizard's "Next >"; the edit's changes are the window's own while it moves the model.
  TCarCentrePageController(TWizardJob& job, TWizardMessages& messages, TWizardScene& scene, TOptions& options,
                           TModelSetupState& model, std::function<void(bool)> enableNext);

  QWidget* BuildPage(TWizardPage) override { return Build(); }
  // The car's size as the page takes it, and the arrow's colour.
  void Entered() override;
  void OtherPageEntered(TWizardPage page) override;
  // Told before anything is computed: the plans would leave the block standing over the car.
  bool LeavingForward() override;
  QWidget* Build();
  // The arrow's colour for the page shown and the centre the options hold.
  void PlaceArrows();
  TLengthSpinBox* Edit() const { return edit_; }
  TCarArrowColour ArrowColour() const { return arrowColour_; }

private:
  TWizardJob& job_;
  TWizardMessages& messages_;
  TWizardScene& scene_;
  TOptions& options_;
  TModelSetupState& model_;
  std::function<void(bool)> enableNext_;
  TLengthSpinBox* edit_ = nullptr;
  TCarArrowColour arrowColour_ = kCarArrowOrientate;
};
