/*
 * Turns the loaded picture into a relief mesh whose depth comes from a single slider edit. Build
 * makes that edit and has to run first, since Shown and BuildRelief both use it. Shown sets the
 * limit and the starting value when the page is entered; BuildRelief reads the value back when the
 * page is left forward and records in the shared set-up state that the picture has been set up,
 * which the next Shown looks at.
 */
#include "window/ReliefPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "controls/SpinSliderEdit.h"
#include "view/SceneObjects.h"
#include "window/ModelSetupState.h"
#include "window/WizardBillet.h"
#include "window/WizardScene.h"
#include "window/WizardParts.h"

TReliefPageController::TReliefPageController(TWizardScene& scene, TWizardBillet& billet, TOptions& options,
                                             TModelSetupState& model)
    : scene_(scene), billet_(billet), options_(options), model_(model) {}

void TReliefPageController::Build(QVBoxLayout* layout) {
  depthEdit_ = new TSpinSliderEdit;
  depthEdit_->setObjectName(QStringLiteral("BMPDepthValue"));
  depthEdit_->SetNumberType(TNumberType::ntFloat);
  depthEdit_->SetFormatString(QStringLiteral("0.000"));
  depthEdit_->SetIncrement(0.1);
  depthEdit_->SetMinValueFloat(0.001);
  depthEdit_->SetMaxValueFloat(500);
  depthEdit_->SetValueFloat(1.5);
  layout->addWidget(new QLabel(MainCaption(TMainCaption::DepthLabel)));
  layout->addWidget(depthEdit_);
}

void TReliefPageController::Shown() {
  // The billet may have changed since the last visit, so the limit is taken afresh: a billet 20 mm
  // thick allows a depth up to 20, in place of the 500 set in Build.
  depthEdit_->SetMaxValueFloat(model_.Placement.BilletSizeZ);
  // A new picture starts 1.5 mm deep; a picture set up before keeps its depth.
  depthEdit_->SetValueFloat(model_.PictureSetUp ? options_.BitmapDepth : 1.5);
}

void TReliefPageController::BuildRelief() {
  TModelPlacement& placement = model_.Placement;
  // The mesh takes this depth in either case; the options' copy is left alone while ModelChanging
  // is set, as it is during the opening of a project.
  placement.ReliefDepth = depthEdit_->ValueFloat();
  // The depth entered is the project's, as the relief is built with it.
  if (!model_.ModelChanging) options_.BitmapDepth = static_cast<float>(placement.ReliefDepth);
  model_.PictureSetUp = true;
  CreateRelief(model_.Picture, placement, model_.DisplayModel);
  // The relief takes the picture plane's place in the view.
  scene_.ShowObject(TSceneObject::DisplayModel, true);
  scene_.ShowObject(TSceneObject::BMPModel, false);
  scene_.MarkTempModelDirty();
  billet_.RedrawBillet();
  scene_.ShowModelsInScene();
}

std::unique_ptr<TWizardPageController> MakeReliefPage(const TWizardParts& parts) {
  return std::make_unique<TReliefPageController>(parts.Scene, parts.Billet, parts.Options, parts.Model);
}
