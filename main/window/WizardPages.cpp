/*
 * Derives an ordered page list for each job kind from the page rows at compile time and answers
 * step lookups from it. Steps count within a job's list: step 1 is Orientate for a 3D model but
 * DefineBillet for a picture.
 */
#include "window/WizardPages.h"

#include <algorithm>

namespace {

struct TSequence {
  std::array<TWizardPage, kWizardPageCount> Pages{};
  std::size_t Count = 0;
};

constexpr TSequence SequenceOf(TJobKind kind) {
  TSequence sequence;
  for (int p = 0; p < kWizardPageCount; ++p)
    if (kWizardPages[static_cast<std::size_t>(p)].Jobs & JobBit(kind))
      sequence.Pages[sequence.Count++] = static_cast<TWizardPage>(p);
  return sequence;
}

// The entries must follow the order of TJobKind, whose value is the index.
constexpr TSequence kSequences[] = {SequenceOf(TJobKind::Model3D), SequenceOf(TJobKind::Picture),
                                    SequenceOf(TJobKind::Car)};

}  // namespace

std::span<const TWizardPage> WizardSequence(TJobKind kind) {
  const TSequence& sequence = kSequences[static_cast<std::size_t>(kind)];
  return {sequence.Pages.data(), sequence.Count};
}

int LastWizardStep(TJobKind kind) { return static_cast<int>(WizardSequence(kind).size()) - 1; }

TWizardPage WizardPageOfStep(TJobKind kind, int step) {
  const auto steps = WizardSequence(kind);
  // A negative step gives the first page, one past the end the last.
  const int clamped = std::clamp(step, 0, LastWizardStep(kind));
  return steps[static_cast<std::size_t>(clamped)];
}

int NextWizardStep(TJobKind kind, int step) { return step < LastWizardStep(kind) ? step + 1 : step; }

int PrevWizardStep(int step) { return step >= 1 ? step - 1 : step; }

const TWizardPageInfo& WizardPageInfo(TWizardPage page) { return kWizardPages[static_cast<std::size_t>(page)]; }
