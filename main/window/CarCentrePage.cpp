#include "window/CarCentrePage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "controls/LengthSpinBox.h"
#include "window/WizardJob.h"
#include "window/WizardPages.h"

TCarCentrePageController::TCarCentrePageController(TWizardJob& job, TOptions& options,
                                                   std::function<void(bool)> enableNext,
                                                   std::function<bool()> modelChanging)
    : job_(job),
      options_(options),
      enableNext_(std::move(enableNext)),
      modelChanging_(std::move(modelChanging)) {}

QWidget* TCarCentrePageController::Build() {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("TorvexCentreTab"));
  auto* layout = new QVBoxLayout(widget);
  auto* text = new QLabel(MainCaption(TMainCaption::CarCentreExplanation));
  text->setWordWrap(true);
  layout->addWidget(text);
  edit_ = new TLengthSpinBox;
  edit_->setObjectName(QStringLiteral("CarCentreEdit"));
  edit_->setRange(0, 1000);
  layout->addWidget(edit_);
  // The note wraps rather than being cut at the page's edge.
  auto* note = new QLabel(MainCaption(TMainCaption::CarCentreNote));
  note->setObjectName(QStringLiteral("CarCentreNote"));
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch();
  connect(edit_, &QDoubleSpinBox::valueChanged, this, [this](double value) {
    if (modelChanging_()) return;
    options_.CarCentre = value;
    PlaceArrows();
  });
  return widget;
}

void TCarCentrePageController::PlaceArrows() {
  const TWizardPage page = job_.ActivePage();
  if (page == TWizardPage::Orientate) {
    arrowColour_ = kCarArrowOrientate;
    return;
  }
  const bool inRange = CarCentreInRange(options_.CarCentre);
  arrowColour_ = inRange ? kCarArrowGood : kCarArrowBad;
  if (page == TWizardPage::TorvexCentreTab) enableNext_(inRange);
}
