#pragma once
// The wizard's first page: the explanation and the buttons that load a model, a picture, a car model or a project,
// reopen the last file, or turn the loaded model over. The loading itself is the window's model set-up; the wizard
// owns the controller, which must not outlive the window.

#include "window/WizardPageController.h"

class QPushButton;
class QWidget;
class TWizardLoaders;
class TOptions;

class TLoadPageController : public TWizardPageController {
public:
  TLoadPageController(TWizardLoaders& loaders, TOptions& options);

  QWidget* BuildPage(TWizardPage) override { return Build(); }
  QWidget* Build();
  // "Invert Model": shown once a model is loaded, hidden for a picture.
  QPushButton* InvertButton() const { return invert_; }

private:
  TWizardLoaders& loaders_;
  TOptions& options_;
  QPushButton* invert_ = nullptr;
};
