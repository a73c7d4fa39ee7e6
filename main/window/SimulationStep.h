#pragma once
// The Simulation page of the wizard: the cutting simulation of the job's plans on the block, whose run holds the
// wizard's buttons off and flashes "Next >" when it ends. The wizard owns the controller; the page itself is
// the simulation form's.

#include "window/WizardPageController.h"
#include "window/WizardParts.h"

class TSimulationPage;

class TSimulationStepController : public TWizardPageController {
public:
  explicit TSimulationStepController(const TWizardParts& parts) : parts_(parts) {}

  QWidget* BuildPage(TWizardPage page) override;
  void Entering() override;
  TSimulationPage* Page() const { return page_; }

private:
  TWizardParts parts_;
  TSimulationPage* page_ = nullptr;
};
