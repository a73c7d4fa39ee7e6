// The main window's reach into its wizard's pages: the controls the window's commands and its tests use, the
// plan list and the progress of a computation on the Machining page, and the simulation's material.
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

#include "controls/LengthSpinBox.h"
#include "forms/PlanPanel.h"
#include "view/SceneToolpaths.h"
#include "window/CarCentrePage.h"
#include "window/CncPage.h"
#include "window/MachiningPage.h"
#include "window/MainWindow.h"
#include "window/SimulationStep.h"
#include "window/ToolPage.h"

TSimulationPage* TMLRK3DProForm::SimulationPage() const { return wizard_->Page<TSimulationStepController>().Page(); }

void TMLRK3DProForm::InvalidateSimulation() { SimulationPage()->InvalidateGrid(); }

TNcModelValues TMLRK3DProForm::NcModelValues() const { return wizard_->Page<TCncPageController>().NcModelValues(); }

bool TMLRK3DProForm::SavePostedProgram(QString fileName) {
  return wizard_->Page<TCncPageController>().SavePostedProgram(std::move(fileName));
}

bool TMLRK3DProForm::SaveNativeProgram(QString fileName) {
  return wizard_->Page<TCncPageController>().SaveNativeProgram(std::move(fileName));
}

void TMLRK3DProForm::SelectOptionsPost() { wizard_->Page<TCncPageController>().SelectOptionsPost(); }

QComboBox* TMLRK3DProForm::PostCombo() const { return wizard_->Page<TCncPageController>().PostCombo(); }

TLengthSpinBox* TMLRK3DProForm::DatumEdit(int axis) const {
  return wizard_->Page<TCncPageController>().DatumEdit(axis);
}

void TMLRK3DProForm::LoadCarPlanList() { wizard_->Page<TMachiningPageController>().LoadCarPlanList(); }

TPlanListButts* TMLRK3DProForm::PlanPanel() const { return wizard_->Page<TMachiningPageController>().Panel(); }

TCalculatingPanel* TMLRK3DProForm::CalculatingPanel() const {
  return wizard_->Page<TMachiningPageController>().Calculating();
}

QListWidget* TMLRK3DProForm::ToolList() const { return wizard_->Page<TToolPageController>().List(); }
TLengthSpinBox* TMLRK3DProForm::PlungeRateEdit() const { return wizard_->Page<TToolPageController>().PlungeRateEdit(); }

TLengthSpinBox* TMLRK3DProForm::CarCentreEdit() const { return wizard_->Page<TCarCentrePageController>().Edit(); }

TCarArrowColour TMLRK3DProForm::CentreArrowColour() const {
  return wizard_->Page<TCarCentrePageController>().ArrowColour();
}

void TMLRK3DProForm::RefreshColors() {
  TakeViewerColours();
  ApplyViewerColours();
  SimulationPage()->LoadMaterial(options_);
  RefreshPlans();
}

void TMLRK3DProForm::RefreshPlans() {
  PlanPanel()->Rebuild(plans_);
  TToolpathColours colours;
  colours.Linear = SceneColourOf(options_.LinearColor);
  colours.Recalc = SceneColourOf(options_.ReCalcColor);
  colours.Arc = SceneColourOf(options_.ArcColor);
  colours.Rapid = SceneColourOf(options_.RapidColor);
  scene_->SetToolpaths(BuildToolpathLines(plans_, colours, options_.ArcStepSize));
  if (ActivePage() == TWizardPage::MachiningTab && !computation_->Calculating()) {
    if (QPushButton* edit = PlanButton("EditPlanButt")) edit->setEnabled(plans_.Count() > 0);
    wizard_->EnableNext(plans_.Count() > 0);
  }
}

void TMLRK3DProForm::StartCalculating() {
  TCalculatingPanel* panel = CalculatingPanel();
  panel->show();
  SetPlanControlsEnabled(false);
  panel->CancelButton()->setFocus(Qt::OtherFocusReason);
  QCoreApplication::processEvents();
}

void TMLRK3DProForm::StopCalculating() {
  CalculatingPanel()->hide();
  SetPlanControlsEnabled(true);
}

void TMLRK3DProForm::ShowProgress(int percent) {
  CalculatingPanel()->ShowProgress(percent);
}

void TMLRK3DProForm::SetPlanControlsEnabled(bool enabled) {
  wizard_->Page<TMachiningPageController>().SetControlsEnabled(enabled);
  wizard_->PrevButton()->setEnabled(enabled);
  // "Next >" comes back with the page's own rule, not with the plan controls.
  if (!enabled) wizard_->NextButton()->setEnabled(false);
  if (enabled)
    if (QPushButton* edit = PlanButton("EditPlanButt")) edit->setEnabled(plans_.Count() > 0);
}
