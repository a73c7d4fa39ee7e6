/*
 * Makes the simulation page and ties it to the wizard through callbacks, so that the page can hold
 * the buttons, flash "Next >", show messages and mark the job simulated without knowing the
 * wizard. BuildPage has to come before Entering, which uses the page stored there.
 */
#include "window/SimulationStep.h"

#include "base/MillrookOptions.h"
#include "forms/SimulationPage.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "view/SceneView.h"
#include "window/WizardMessages.h"
#include "window/WizardPlans.h"
#include "window/WizardScene.h"

QWidget* TSimulationStepController::BuildPage(TWizardPage) {
  page_ = new TSimulationPage(parts_.Plans.Plans(), parts_.Plans.Tools(), parts_.Options, parts_.View);
  page_->SetWizardButtonsEnabled = parts_.EnableWizardButtons;
  page_->FlashNextButton = parts_.FlashNext;
  // This lambda and the next capture the controller, which must therefore live as long as the page
  // can call them.
  page_->ShowMessage = [this](const QString& text) { parts_.Messages.ShowMessage(text); };
  page_->OnSimulated = [this] { parts_.SetSimulated(true); };
  page_->LoadMaterial(parts_.Options);
  return page_;
}

void TSimulationStepController::Entering() { page_->Enter(); }

std::unique_ptr<TWizardPageController> MakeSimulationStep(const TWizardParts& parts) {
  return std::make_unique<TSimulationStepController>(parts);
}
