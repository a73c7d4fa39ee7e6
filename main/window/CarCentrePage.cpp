/*
 * Takes the chamber centre for a car job, stores it in the options and judges it. Edits and page
 * changes lead to PlaceArrows, which works from the stored centre and the active page, not from
 * the edit, so the options must be written first. Entered also records the model's size, which
 * LeavingForward needs for its check against the block.
 */
#include "window/CarCentrePage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "controls/LengthSpinBox.h"
#include "window/WizardJob.h"
#include "window/WizardPages.h"
#include "window/WizardParts.h"
#include "window/WizardScene.h"
#include "window/WizardMessages.h"
#include "window/ModelSetupState.h"
#include "base/NumberText.h"

TCarCentrePageController::TCarCentrePageController(TWizardJob& job, TWizardMessages& messages, TWizardScene& scene,
                                                   TOptions& options, TModelSetupState& model,
                                                   std::function<void(bool)> enableNext)
    : job_(job),
      messages_(messages),
      scene_(scene),
      options_(options),
      model_(model),
      enableNext_(std::move(enableNext)) {}

QWidget* TCarCentrePageController::Build() {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("TorvexCentreTab"));
  auto* layout = new QVBoxLayout(widget);
  auto* text = new QLabel(MainCaption(TMainCaption::CarCentreExplanation));
  text->setWordWrap(true);
  layout->addWidget(text);
  edit_ = new TLengthSpinBox;
  edit_->setObjectName(QStringLiteral("CarCentreEdit"));
  // The range is set before valueChanged is connected, so a value it clamps is not stored as the
  // user's centre.
  edit_->setRange(0, 1000);
  layout->addWidget(edit_);
  // The note wraps rather than being cut at the page's edge.
  auto* note = new QLabel(MainCaption(TMainCaption::CarCentreNote));
  note->setObjectName(QStringLiteral("CarCentreNote"));
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch();
  connect(edit_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    // Values that change while the window moves the model are not the user's and leave both the
    // options and the arrow alone.
    if (model_.ModelChanging) return;
    options_.CarCentre = value;
    PlaceArrows();
  });
  return widget;
}

void TCarCentrePageController::PlaceArrows() {
  const TWizardPage page = job_.ActivePage();
  // While the model is being orientated the centre is not judged: the arrow takes its neutral
  // colour and "Next >" is left as it is.
  if (page == TWizardPage::Orientate) {
    arrowColour_ = kCarArrowOrientate;
    return;
  }
  const bool inRange = CarCentreInRange(options_.CarCentre);
  arrowColour_ = inRange ? kCarArrowGood : kCarArrowBad;
  // The button serves whichever page is open, so an out-of-range centre may block it on this page
  // alone. enableNext_ must hold a function, since calling an empty std::function throws.
  if (page == TWizardPage::TorvexCentreTab) enableNext_(inRange);
}

void TCarCentrePageController::Entered() {
  model_.CarSize = scene_.ModelSize();
  PlaceArrows();
}

void TCarCentrePageController::OtherPageEntered(TWizardPage page) {
  // PlaceArrows asks the job for the active page, so the job must already report Orientate when
  // this is called.
  if (page == TWizardPage::Orientate) PlaceArrows();
}

bool TCarCentrePageController::LeavingForward() {
  const double above = CarTopAboveBlock(model_.CarSize.Y, options_.CarCentre, options_);
  // The tolerance keeps rounding from raising the message: 0.0005 passes silently, 2 is reported.
  // The user is told but not held back, as the result is true either way.
  if (above > 0.001)
    messages_.ShowMessage(MainMessage(TMainMessage::CarAboveBlock).arg(FormatLength(TUnits::Metric, above)));
  return true;
}

std::unique_ptr<TWizardPageController> MakeCarCentrePage(const TWizardParts& parts) {
  return std::make_unique<TCarCentrePageController>(parts.Job, parts.Messages, parts.Scene, parts.Options, parts.Model,
                                                    parts.EnableNext);
}
