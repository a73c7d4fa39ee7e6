/*
 * Sets the height at which the model is cut and, on the way forward, builds the cut model there.
 * Heights run down from zero at the model's top: a model 20 high has its middle at -10 and its
 * bottom at -20. The buttons and page entry go through SetCutPlane, which stores a height with its
 * type, while a change in the edit reaches CutPlaneHeightChange and is stored as a typed value.
 * The shared flag UpdateCutPlaneType keeps the two paths apart.
 */
#include "window/CutPlanePage.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "compute/BatchRunModel.h"
#include "geometry/Billet.h"
#include "geometry/CutModel.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardBillet.h"
#include "window/WizardCutPlane.h"
#include "window/WizardJob.h"
#include "window/WizardMessages.h"
#include "window/WizardPages.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TCutPlanePageController::TCutPlanePageController(TWizardJob& job, TWizardMessages& messages, TWizardScene& scene,
                                                 TWizardBillet& billet, TWizardCutPlane& cutPlane,
                                                 TOptions& options, TModelSetupState& model)
    : job_(job),
      messages_(messages),
      scene_(scene),
      billet_(billet),
      cutPlane_(cutPlane),
      options_(options),
      model_(model) {}

void TCutPlanePageController::Build(QVBoxLayout* layout) {
  // A starting range: SizeCuttingPlane replaces both limits from the model when the page is shown.
  // The first value is set before OnChange is connected, so building the page writes nothing to
  // the placement or the options.
  edit_ = NumberEdit("CutPlaneHeight", TNumberType::ntFloat, -500, -1, 1);
  edit_->SetValueFloat(-1);
  layout->addWidget(edit_);
  connect(edit_, &TSpinSliderEdit::OnChange, this, [this] { CutPlaneHeightChange(); });
  centre_ = PageButton(MainCaption(TMainCaption::CentreButton), "CentraliseButt");
  bottom_ = PageButton(MainCaption(TMainCaption::BottomButton), "BottomButt");
  connect(centre_, &QPushButton::clicked, this,
          [this] { SetCutPlane(-model_.Placement.ModelSizeZ / 2, TCutPlaneType::cpMiddle); });
  connect(bottom_, &QPushButton::clicked, this, [this] {
    SetCutPlane(-model_.Placement.ModelSizeZ, TCutPlaneType::cpBottom);
    billet_.RedrawBillet();
  });
  layout->addWidget(centre_);
  layout->addWidget(bottom_);
}

// A car job's plane is fixed: with ModelSizeZ 20 and TorvexCutPastCentreZ 1.5 it lies at -11.5,
// and the edit and buttons are off. Otherwise a plane chosen earlier comes from the options, and a
// fresh model starts at its middle.
void TCutPlanePageController::Shown() {
  const TModelPlacement& placement = model_.Placement;
  const bool car = job_.TorvexMode();
  SizeCuttingPlane();
  if (car) SetCutPlane(-placement.ModelSizeZ / 2 - options_.TorvexCutPastCentreZ, TCutPlaneType::cpMiddle);
  else if (model_.CutPlaneChosen) ApplyProjectCutPlane();
  else SetCutPlane(-placement.ModelSizeZ / 2, TCutPlaneType::cpMiddle);
  for (QPushButton* button : {centre_, bottom_}) button->setEnabled(!car);
  edit_->setEnabled(!car);
  model_.LoadedModel.Position = {};
  scene_.ShowModelsInScene();
}

void TCutPlanePageController::SizeCuttingPlane() {
  const TCutPlaneRange range = CutPlaneRange(model_.Placement, options_.LastUnits == TUnits::Inch);
  edit_->SetMinValueFloat(range.Minimum);
  edit_->SetMaxValueFloat(range.Maximum);
  cutPlane_.PlaceCuttingPlane();
}

void TCutPlanePageController::SetCutPlane(double height, TCutPlaneType type) {
  // With the flag down, an OnChange raised by the edit cannot turn the type into cpValue. The
  // height is stored after the edit is set, so the placement and options hold the exact number,
  // not the edit's reading of it.
  model_.UpdateCutPlaneType = false;
  edit_->SetValueFloat(height);
  model_.Placement.CutPlane = height;
  options_.CutPlaneHeight = height;
  options_.CutPlaneType = type;
  cutPlane_.PlaceCuttingPlane();
  model_.UpdateCutPlaneType = true;
}

void TCutPlanePageController::ApplyProjectCutPlane() {
  TModelPlacement& placement = model_.Placement;
  SizeCuttingPlane();
  const TCutPlaneType type = options_.CutPlaneType;
  const double height = CutPlaneFromOptions(options_, placement.ModelSizeZ);
  // A typed height may lie below the model: with ModelSizeZ 20, a stored -25 lowers the minimum to
  // -25, while a stored -5 leaves it at -20.
  if (type == TCutPlaneType::cpValue) edit_->SetMinValueFloat(std::min(height, -placement.ModelSizeZ));
  SetCutPlane(height, type);
  placement.OriginalCutPlane = placement.CutPlane;
}

void TCutPlanePageController::CutPlaneHeightChange() {
  TModelPlacement& placement = model_.Placement;
  placement.CutPlane = edit_->ValueFloat();
  cutPlane_.PlaceCuttingPlane();
  if (model_.UpdateCutPlaneType && !model_.ModelChanging) {
    options_.CutPlaneType = TCutPlaneType::cpValue;
    options_.CutPlaneHeight = placement.CutPlane;
  }
  if (job_.ActivePage() == TWizardPage::CutPlaneTab) placement.OriginalCutPlane = placement.CutPlane;
}

bool TCutPlanePageController::BuildTheCutModel() {
  TModelPlacement& placement = model_.Placement;
  const TFreeForm& loaded = model_.LoadedModel;
  scene_.UpdateModelBounds();
  // An extent of 0 means the model is within the limit. The test precedes the build, so a model
  // refused here leaves CutPlaneChosen and the cut model untouched.
  if (const double extent = TModelPlacement::OversizedExtent(loaded); extent != 0.0) {
    messages_.ShowMessage(MainMessage(TMainMessage::ModelBeyondPrecision)
                            .arg(options_.LastFileUsed(), QString::number(extent, 'g', 3),
                                 QString::number(TModelPlacement::kLargestModelSize, 'g', 3)));
    return false;
  }
  placement.OriginalCutPlane = placement.CutPlane;
  // From here on Shown takes the plane from the options instead of the middle.
  model_.CutPlaneChosen = true;
  BuildCutModel(loaded, options_.Accuracy(), options_.AccurateModelGrid, placement, model_.ModelGrid,
                model_.DisplayModel);
  // A model too thin for any grid cell would be placed as 0 x 0 x 0 and machined as air: it stays on this page.
  const bool noExtent =
      !(placement.CutModelSizeX > 0) || !(placement.CutModelSizeY > 0) || !(placement.CutModelSizeZ > 0);
  // The negated comparisons count NaN as no extent too. A cut of 30 x 0 x 5 is refused, while a
  // model without vertices passes.
  if (loaded.HasVertices() && noExtent) {
    messages_.ShowMessage(MainMessage(TMainMessage::ModelWithoutExtent).arg(options_.LastFileUsed()));
    return false;
  }
  cutPlane_.WriteSizeEdits(placement.CutModelSizeX, placement.CutModelSizeY, placement.CutModelSizeZ);
  scene_.MarkTempModelDirty();
  billet_.RedrawBillet();
  scene_.ShowModelsInScene();
  return true;
}

void TCutPlanePageController::Entering() { scene_.SetBilletWallsOpaque(true); }

bool TCutPlanePageController::LeavingForward() { return job_.BitmapMode() || BuildTheCutModel(); }

void TCutPlanePageController::Entered() {
  Shown();
  cutPlane_.UpdateSizeLabels();
}

std::unique_ptr<TWizardPageController> MakeCutPlanePage(const TWizardParts& parts) {
  return std::make_unique<TCutPlanePageController>(parts.Job, parts.Messages, parts.Scene, parts.Billet, parts.CutPlane,
                                                   parts.Options, parts.Model);
}
