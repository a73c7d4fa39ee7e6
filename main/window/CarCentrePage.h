#pragma once
// The car job's centre page of the wizard: the chamber centre edit and the colour of the centre arrow, which
// tells whether the centre lies in range (and, on the page, enables "Next >"). The window owns the controller and
// keeps the options and the model-change guard it reads; the controller must not outlive the window.

#include <QObject>

#include <functional>

#include "model/CarMode.h"

class QWidget;
class TLengthSpinBox;
class TWizardJob;
class TOptions;

class TCarCentrePageController : public QObject {
public:
  // `enableNext` enables the wizard's "Next >"; `modelChanging` is true while the window moves the model, when
  // the edit's changes are the window's own.
  TCarCentrePageController(TWizardJob& job, TOptions& options, std::function<void(bool)> enableNext,
                           std::function<bool()> modelChanging);

  QWidget* Build();
  // The arrow's colour for the page shown and the centre the options hold.
  void PlaceArrows();
  TLengthSpinBox* Edit() const { return edit_; }
  TCarArrowColour ArrowColour() const { return arrowColour_; }

private:
  TWizardJob& job_;
  TOptions& options_;
  std::function<void(bool)> enableNext_;
  std::function<bool()> modelChanging_;
  TLengthSpinBox* edit_ = nullptr;
  TCarArrowColour arrowColour_ = kCarArrowOrientate;
};
