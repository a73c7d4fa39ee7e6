#pragma once
// The wizard's pages and the order in which each kind of job visits them: constant tables, and the step
// arithmetic the main window's "< Prev" and "Next >" use.

#include <array>
#include <cstdint>
#include <span>

// Physical pages of the wizard, in the order the page stack holds them.
enum class TWizardPage : std::uint8_t {
  LoadModel, Orientate, TorvexCentreTab, CutPlaneTab, DefineBillet, ModelSize, SetupBMP, TorvexModelPosition,
  ModelPosition, ModelBoundary, ToolTab, MachiningTab, SimulationTab, CNCTab
};
inline constexpr int kWizardPageCount = 14;

enum class TJobKind : std::uint8_t { Model3D, Picture, Car };

struct TWizardPageInfo {
  const char* Name;
  const char* Caption;
  int HelpContext;  // 0: the page leaves the help context as it was
};

inline constexpr std::array<TWizardPageInfo, kWizardPageCount> kWizardPages = {{
    {"LoadModel", "Load Model", 1001},
    {"Orientate", "Orientate", 1002},
    {"TorvexCentreTab", "TorvexCentre", 0},
    {"CutPlaneTab", "Cut Plane", 1003},
    {"DefineBillet", "DefineBillet", 1004},
    {"ModelSize", "Model Size", 1005},
    {"SetupBMP", "Setup BMP", 1006},
    {"TorvexModelPosition", "TorvexModelPosition", 1007},
    {"ModelPosition", "ModelPosition", 1007},
    {"ModelBoundary", "ModelBoundary", 1008},
    {"ToolTab", "Tooling", 1009},
    {"MachiningTab", "Machining", 1010},
    {"SimulationTab", "Simulation", 1011},
    {"CNCTab", "CNC Output", 1012},
}};

inline constexpr std::array<std::uint8_t, 11> kModelSteps = {0, 1, 3, 4, 5, 8, 9, 10, 11, 12, 13};
inline constexpr std::array<std::uint8_t, 10> kPictureSteps = {0, 4, 5, 6, 8, 9, 10, 11, 12, 13};
inline constexpr std::array<std::uint8_t, 10> kCarSteps = {0, 1, 2, 3, 4, 7, 9, 11, 12, 13};

// A picture job takes its own sequence even when the car flag is also set.
constexpr TJobKind JobKindOf(bool bitmapMode, bool torvexMode) {
  return bitmapMode ? TJobKind::Picture : (torvexMode ? TJobKind::Car : TJobKind::Model3D);
}

std::span<const std::uint8_t> WizardSequence(TJobKind kind);
// 10 for a 3D model, 9 for a picture or a car.
int LastWizardStep(TJobKind kind);
// The physical page of `step`; a step outside the sequence gives the last step's page.
TWizardPage WizardPageOfStep(TJobKind kind, int step);
// The step after or before `step`, or `step` itself at either end of the sequence.
int NextWizardStep(TJobKind kind, int step);
int PrevWizardStep(int step);

const TWizardPageInfo& WizardPageInfo(TWizardPage page);
