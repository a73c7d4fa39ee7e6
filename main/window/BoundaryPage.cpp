/*
 * Chooses what bounds the plans and how wide the border around the model is, and passes both on to
 * the placement, the plan commands and the scene. SortBoundary is the common path: clicks,
 * entering the page, leaving it forward and the return to the model's bounds all end there, and it
 * reads the choice from the buttons. Border changes take their own path through BorderSizeChange.
 */
#include "window/BoundaryPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/PlanCommands.h"
#include "model/CarMode.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardBillet.h"
#include "window/WizardJob.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TBoundaryPageController::TBoundaryPageController(TWizardJob& job, TWizardPlans& plans, TWizardScene& scene,
                                                 TWizardBillet& billet, TOptions& options, TModelSetupState& model)
    : job_(job), plans_(plans), scene_(scene), billet_(billet), options_(options), model_(model) {}

void TBoundaryPageController::Build(QVBoxLayout* layout) {
  billetBoundsButt_ = PageButton(MainCaption(TMainCaption::BilletBoundsButton), "BilletBoundsButt");
  modelBoundsButt_ = PageButton(MainCaption(TMainCaption::ModelBoundsButton), "ModelBoundsButt");
  for (QPushButton* button : {billetBoundsButt_, modelBoundsButt_}) {
    button->setCheckable(true);
    button->setAutoExclusive(true);
    // The signal is clicked, not toggled, so setChecked from code does not run SortBoundary; code
    // that checks a button must call it afterwards, as ChooseModelBounds and Shown do.
    connect(button, &QPushButton::clicked, this, [this] { SortBoundary(); });
    layout->addWidget(button);
  }
  modelBoundsButt_->setChecked(true);
  auto* grid = new QGridLayout;
  const char* names[2] = {"XBorderSize", "YBorderSize"};
  const double values[2] = {options_.XBorderSize, options_.YBorderSize};
  for (int a = 0; a < 2; ++a) {
    borderEdits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 0, 250, 1);
    // Set before the connection below, so loading the stored border does not write it back to the
    // options.
    borderEdits_[a]->SetValueFloat(values[a]);
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a, 0);
    grid->addWidget(borderEdits_[a], a, 1);
    connect(borderEdits_[a], &TSpinSliderEdit::OnChange, this, [this, a] { BorderSizeChange(a); });
  }
  layout->addLayout(grid);
}

void TBoundaryPageController::SortBoundary() {
  const bool billet = billetBoundsButt_->isChecked();
  // The placement learns the choice before the scene and the billet are redrawn further down.
  model_.Placement.BilletBoundsDown = billet;
  // A border lies around the model, so it cannot be edited while the billet is the bound.
  for (TSpinSliderEdit* edit : borderEdits_) edit->setEnabled(!billet);
  plans_.Commands().SetBoundaryStyle(billet ? TBoundaryStyle::bsBillet : TBoundaryStyle::bsModel);
  scene_.PlaceCutModel();
  billet_.RedrawBillet();
}

void TBoundaryPageController::ChooseModelBounds() {
  modelBoundsButt_->setChecked(true);
  SortBoundary();
}

void TBoundaryPageController::BorderSizeChange(int axis) {
  const double value = borderEdits_[axis]->ValueFloat();
  // While the window itself changes the model, the value reaches the placement but not the stored
  // options. Otherwise typing 12 for axis 1 sets YBorderSize to 12 in both.
  if (!model_.ModelChanging) (axis == 0 ? options_.XBorderSize : options_.YBorderSize) = value;
  TModelPlacement& placement = model_.Placement;
  (axis == 0 ? placement.XBorderSize : placement.YBorderSize) = value;
  scene_.PlaceCutModel();
  billet_.RedrawBillet();
}

void TBoundaryPageController::Shown() {
  const bool car = job_.TorvexMode();
  if (car) {
    modelBoundsButt_->setChecked(true);
    borderEdits_[0]->SetValueFloat(kCarBorderX);
    borderEdits_[1]->SetValueFloat(kCarBorderY);
  }
  for (QPushButton* button : {billetBoundsButt_, modelBoundsButt_}) button->setEnabled(!car);
  SortBoundary();
  // SortBoundary has just enabled the edits for the model's bounds, which a car job always uses.
  // This must follow it, or the car's fixed borders would be open to editing.
  for (TSpinSliderEdit* edit : borderEdits_) edit->setEnabled(!car && !model_.Placement.BilletBoundsDown);
}

std::unique_ptr<TWizardPageController> MakeBoundaryPage(const TWizardParts& parts) {
  return std::make_unique<TBoundaryPageController>(parts.Job, parts.Plans, parts.Scene, parts.Billet, parts.Options,
                                                   parts.Model);
}
