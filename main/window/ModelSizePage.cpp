/*
 * Turns what the user enters as scale, size or rotation into the cut model's placement and keeps
 * the fields agreeing with each other. The scale edit is the centre: a size typed for one axis
 * becomes a percentage, goes into that edit, and its change event moves the model, redraws the
 * billet and tests the fit. Two flags stop the edits from answering their own updates, so the
 * order in which they are set and cleared matters. The fit test shows or hides the warning and
 * switches "Next >".
 */
#include "window/ModelSizePage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "base/NumberText.h"
#include "window/ModelSetupState.h"
#include "window/PageEdits.h"
#include "window/WizardBillet.h"
#include "window/WizardJob.h"
#include "window/WizardPages.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TModelSizePageController::TModelSizePageController(TWizardJob& job, TWizardScene& scene, TWizardBillet& billet,
                                                   TOptions& options, TModelSetupState& model,
                                                   std::function<void(bool)> enableNext)
    : job_(job),
      scene_(scene),
      billet_(billet),
      options_(options),
      model_(model),
      enableNext_(std::move(enableNext)) {}

// Runs before the other methods, as the edits and the warning label are null until then.
void TModelSizePageController::Build(QVBoxLayout* layout) {
  auto* grid = new QGridLayout;
  scaleEdit_ = NumberEdit("Scale", TNumberType::ntFloat, 1, 3000, 5);
  // Set before the signal is connected, so building the page does not run ScaleChange on the
  // placement.
  scaleEdit_->SetValueFloat(100);
  grid->addWidget(new QLabel(MainCaption(TMainCaption::ScaleLabel)), 0, 0);
  grid->addWidget(scaleEdit_, 0, 1);
  connect(scaleEdit_, &TSpinSliderEdit::OnChange, this, [this] { ScaleChange(); });
  connect(scaleEdit_, &TSpinSliderEdit::OnDblClick, this, [this] { scaleEdit_->SetValueFloat(100); });
  const char* names[3] = {"SizeXEdit", "SizeYEdit", "SizeZEdit"};
  for (int a = 0; a < 3; ++a) {
    sizeEdits_[a] = NumberEdit(names[a], TNumberType::ntFloat, 1, 3000, 1);
    // The axis letter is counted up from X: a = 1 gives Y, a = 2 gives Z.
    grid->addWidget(new QLabel(QString(QChar(u'X' + a))), a + 1, 0);
    grid->addWidget(sizeEdits_[a], a + 1, 1);
    connect(sizeEdits_[a], &TSpinSliderEdit::OnChange, this, [this, a] { SizeEditChange(a); });
    connect(sizeEdits_[a], &TSpinSliderEdit::OnDblClick, this, [this, a] { SizeEditDblClick(a); });
  }
  rotateEdit_ = NumberEdit("SizeRotate", TNumberType::ntInteger, 0, 360, 5);
  rotateEdit_->SetValue(0);
  grid->addWidget(new QLabel(MainCaption(TMainCaption::RotateLabel)), 4, 0);
  grid->addWidget(rotateEdit_, 4, 1);
  connect(rotateEdit_, &TSpinSliderEdit::OnChange, this, [this] { SizeRotateChange(); });
  connect(rotateEdit_, &TSpinSliderEdit::OnDblClick, this, [this] { rotateEdit_->SetValue(0); });
  layout->addLayout(grid);
  auto* fit = PageButton(MainCaption(TMainCaption::FitToBilletButton), "AutoSizeModel");
  connect(fit, &QPushButton::clicked, this, [this] { FitModelToBillet(); });
  layout->addWidget(fit);
  billetSmallerPanel_ = new QLabel(MainCaption(TMainCaption::ModelOutsideBillet));
  billetSmallerPanel_->setObjectName(QStringLiteral("BilletSmallerPanel"));
  billetSmallerPanel_->hide();
  layout->addWidget(billetSmallerPanel_);
}

// The guard ends as true whatever it was before, so this must not be called from inside a stretch
// that still needs it false. SizeEditChange avoids that by raising modelEditChanging_ before it
// touches the scale.
void TModelSizePageController::WriteSizeEdits(double x, double y, double z) {
  allowSizeUpdate_ = false;
  const double sizes[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) sizeEdits_[a]->SetValueFloat(sizes[a]);
  allowSizeUpdate_ = true;
}

// Every step reads the placement, so the percentage goes in first. The size edits are written
// late, once the cut sizes belong to the new scale.
void TModelSizePageController::ScaleChange() {
  TModelPlacement& placement = model_.Placement;
  const double percent = KeptAsText(scaleEdit_->ValueFloat());
  placement.SetScalePercent(percent);
  // A scale set while the window itself moves the model is not the user's choice and stays out of
  // the options.
  if (!model_.ModelChanging) options_.Scale = percent;
  scene_.UpdateModelBounds();
  scene_.PlaceCutModel();
  scene_.ResetModelPlacement();
  billet_.RedrawBillet();
  CheckModelInBillet();
  // Skipped when the change came from a size edit: SizeEditChange has filled the other two, and
  // rewriting the third would replace the number being typed.
  if (!modelEditChanging_) WriteSizeEdits(placement.CutModelSizeX, placement.CutModelSizeY, placement.CutModelSizeZ);
  scene_.MarkTempModelDirty();
  // The view follows the model's new size.
  scene_.ResetView();
}

void TModelSizePageController::SizeEditChange(int axis) {
  if (!allowSizeUpdate_) return;
  const TSizeEdits edits =
      model_.Placement.SizeFromEdit(static_cast<TSizeAxis>(axis), sizeEdits_[axis]->ValueFloat());
  // The two other edits report changes as well; without the guard each would start a sizing of its
  // own.
  allowSizeUpdate_ = false;
  const double sizes[3] = {edits.X, edits.Y, edits.Z};
  for (int a = 0; a < 3; ++a)
    if (a != axis) sizeEdits_[a]->SetValueFloat(sizes[a]);
  allowSizeUpdate_ = true;
  // The guard is open again by now, so this second flag is what keeps ScaleChange from writing the
  // sizes back.
  modelEditChanging_ = true;
  scaleEdit_->SetValueFloat(edits.ScalePercent);
  modelEditChanging_ = false;
}

void TModelSizePageController::SizeEditDblClick(int axis) {
  // The edit's 100 % value; the other edits and the scale follow.
  const TModelPlacement& placement = model_.Placement;
  const double references[3] = {placement.OriginalCutSizeX, placement.OriginalCutSizeY,
                                std::abs(placement.OriginalCutPlane)};
  // The new value has to pass through SizeEditChange, which ignores it while the guard is closed.
  allowSizeUpdate_ = true;
  sizeEdits_[axis]->SetValueFloat(references[axis]);
}

// The rotation is kept in the placement and, unlike the scale, is not written to the options here.
// A turned model can outgrow the billet, hence the new fit test.
void TModelSizePageController::SizeRotateChange() {
  model_.Placement.Rotation = rotateEdit_->Value();
  scene_.PlaceCutModel();
  scene_.UpdateModelBounds();
  scene_.ResetModelPlacement();
  billet_.RedrawBillet();
  CheckModelInBillet();
  scene_.MarkTempModelDirty();
}

// Without a fitting scale nothing changes. Otherwise the scale goes through the edit, so that the
// option and the size edits follow it by way of ScaleChange.
void TModelSizePageController::FitModelToBillet() {
  const std::optional<double> scale = model_.Placement.FitModelToBillet();
  if (!scale) return;
  scaleEdit_->SetValueFloat(*scale);
  scene_.PlaceCutModel();
  scene_.ResetModelPlacement();
  billet_.RedrawBillet();
}

void TModelSizePageController::CheckModelInBillet() {
  // The scale can change before the wizard gets this far; "Next >" of an earlier page must not be
  // switched by this test.
  if (static_cast<int>(job_.ActivePage()) < static_cast<int>(TWizardPage::ModelSize)) return;
  const bool inside = model_.Placement.ModelInBillet();
  scene_.ShowModelFits(inside);
  billetSmallerPanel_->setVisible(!inside);
  enableNext_(inside);
}

void TModelSizePageController::Shown() {
  const TModelPlacement& placement = model_.Placement;
  sizeEdits_[2]->setEnabled(!job_.BitmapMode());
  allowSizeUpdate_ = true;
  // Each size larger than the billet is cut to it, X, then Y, then Z, each after the step before.
  const double billet[3] = {placement.BilletSizeX, placement.BilletSizeY, placement.BilletSizeZ};
  // The sizes are read afresh in each pass because cutting one axis scales the others. With a
  // billet of 100 x 50 and a model of 200 x 80, X is set to 100, Y becomes 40 and needs no cut of
  // its own.
  for (int a = 0; a < 3; ++a) {
    const double size[3] = {placement.CutModelSizeX, placement.CutModelSizeY, placement.CutModelSizeZ};
    if (billet[a] < size[a]) sizeEdits_[a]->SetValueFloat(billet[a]);
  }
  scene_.PlaceCutModel();
  scene_.ResetModelPlacement();
  billet_.RedrawBillet();
  CheckModelInBillet();
}

std::unique_ptr<TWizardPageController> MakeModelSizePage(const TWizardParts& parts) {
  return std::make_unique<TModelSizePageController>(parts.Job, parts.Scene, parts.Billet, parts.Options, parts.Model,
                                                    parts.EnableNext);
}
