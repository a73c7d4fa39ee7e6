#include "window/WizardPages.h"

#include <algorithm>

std::span<const std::uint8_t> WizardSequence(TJobKind kind) {
  switch (kind) {
    case TJobKind::Picture: return kPictureSteps;
    case TJobKind::Car: return kCarSteps;
    case TJobKind::Model3D: break;
  }
  return kModelSteps;
}

int LastWizardStep(TJobKind kind) { return static_cast<int>(WizardSequence(kind).size()) - 1; }

TWizardPage WizardPageOfStep(TJobKind kind, int step) {
  const auto steps = WizardSequence(kind);
  const int clamped = std::clamp(step, 0, LastWizardStep(kind));
  return static_cast<TWizardPage>(steps[static_cast<std::size_t>(clamped)]);
}

int NextWizardStep(TJobKind kind, int step) { return step < LastWizardStep(kind) ? step + 1 : step; }

int PrevWizardStep(int step) { return step >= 1 ? step - 1 : step; }

const TWizardPageInfo& WizardPageInfo(TWizardPage page) { return kWizardPages[static_cast<std::size_t>(page)]; }
