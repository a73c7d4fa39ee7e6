#pragma once
// The wizard's pages, one constant row each: its name and caption, the kinds of job that visit it (in the rows'
// order), what the 3D view shows and how "< Prev" and "Next >" start when it is laid out, its explanation, and
// the controller that builds and runs it. The step arithmetic of "< Prev" and "Next >" reads the rows.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "base/MainMessages.h"
#include "view/SceneObjects.h"

// Physical pages of the wizard, in the order the page stack holds them.
enum class TWizardPage : std::uint8_t {
  LoadModel, Orientate, TorvexCentreTab, CutPlaneTab, DefineBillet, ModelSize, SetupBMP, TorvexModelPosition,
  ModelPosition, ModelBoundary, ToolTab, MachiningTab, SimulationTab, CNCTab
};
inline constexpr int kWizardPageCount = 14;

enum class TJobKind : std::uint8_t { Model3D, Picture, Car };

// The kinds of job that visit a page.
using TJobKinds = std::uint8_t;
constexpr TJobKinds JobBit(TJobKind kind) { return static_cast<TJobKinds>(1u << static_cast<unsigned>(kind)); }
inline constexpr TJobKinds kModelJobs = JobBit(TJobKind::Model3D), kPictureJobs = JobBit(TJobKind::Picture),
                           kCarJobs = JobBit(TJobKind::Car), kEveryJob = kModelJobs | kPictureJobs | kCarJobs;

// How a page decides "Next >" (it always starts disabled).
enum class TNextRule : std::uint8_t {
  Off,  // stays disabled (a page handler or the next frame enables it)
  On,   // enabled and focused
  WhenModelLoaded,
  CarSizeCheck,    // in car mode the car's size decides; otherwise On
  CarCentreCheck,  // the chamber centre height decides
  CarToolCheck,    // in car mode tool 1 decides; otherwise On
  WhenPlans,       // at least one plan
  Hidden           // the last page has no "Next >"
};

// A button or a menu item as a page is laid out: left as it was, disabled or enabled.
enum class TSwitchRule : std::uint8_t { Keep, Off, On };
using TPrevRule = TSwitchRule;

// What a page shows in the 3D view and how it sets the wizard's buttons when it is laid out. Objects a row does
// not name keep their state.
struct TWizardLayout {
  TSceneObjects Shown;
  TSceneObjects Hidden;
  TNextRule Next;
  TPrevRule Prev;
  TSwitchRule OpenProject = TSwitchRule::Keep;  // File > Open Project
  // "Calculating . . .Please Wait" until the next frame, after "Next >" or after "< Prev".
  bool WaitAfterNext = false, WaitAfterPrev = false;
  // The page shows the model unscaled, and leaves it at the job's scale when it is left forward.
  bool Unscaled = false;
};

// The panel that explains a page, one for a car job and one for any other (none: no panel).
struct TPageExplanation {
  const char* CarPanel = nullptr;
  TMainCaption CarText = TMainCaption::Count;
  const char* NormalPanel = nullptr;
  TMainCaption NormalText = TMainCaption::Count;
};

class TWizardPageController;
struct TWizardParts;
// Makes a page's controller from the parts of the window a page may use; rows of one maker share one controller.
using TPageMaker = std::unique_ptr<TWizardPageController> (*)(const TWizardParts& parts);

struct TWizardPageInfo {
  const char* Name;
  const char* Caption;
  int HelpContext;  // 0: the page leaves the help context as it was
  TJobKinds Jobs;
  TWizardLayout Layout;
  TPageExplanation Explanation;
  TPageMaker Make;
};

// Each page's controller, in its page's file.
std::unique_ptr<TWizardPageController> MakeLoadPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeOrientatePage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeCarCentrePage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeCutPlanePage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeBilletPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeModelSizePage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeReliefPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakePositionPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeBoundaryPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeToolPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeMachiningPage(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeSimulationStep(const TWizardParts& parts);
std::unique_ptr<TWizardPageController> MakeCncPage(const TWizardParts& parts);

namespace wizard_rows {
using O = TSceneObject;
using C = TMainCaption;
using N = TNextRule;
using S = TSwitchRule;
inline constexpr TSceneObjects kSetUpHidden = SceneSet(O::CuttingPlane, O::ToolTip, O::ToolPathDirect, O::DatumSymbol);
}  // namespace wizard_rows

inline constexpr std::array<TWizardPageInfo, kWizardPageCount> kWizardPages = [] {
  using namespace wizard_rows;
  return std::array<TWizardPageInfo, kWizardPageCount>{{
      // The model just loaded is shown as it was read, alone: no billet is set up yet.
      {"LoadModel",
       "Load Model",
       1001,
       kEveryJob,
       {SceneSet(O::BMPModel, O::AxesArrows, O::DummyLoadedModel),
        SceneSet(O::DummyDisplayModel, O::CuttingPlane, O::ToolTip, O::SimGrid, O::ToolPathDirect, O::CuttingArrow,
                 O::DatumSymbol, O::SolidBillet, O::CutModelBounds, O::BilletOutline),
        N::WhenModelLoaded, S::Off, S::On, false, false, true},
       {},
       MakeLoadPage},
      {"Orientate",
       "Orientate",
       1002,
       kModelJobs | kCarJobs,
       {SceneSet(O::DummyLoadedModel, O::AxesArrows, O::CuttingArrow, O::CutModelBounds),
        SceneSet(O::DummyDisplayModel, O::CuttingPlane, O::ToolTip, O::ToolPathDirect, O::DatumSymbol, O::SolidBillet),
        N::CarSizeCheck, S::On, S::Off},
       {"TorvexOrientPanel", C::CarOrientText, "NormalOrientatePanel", C::NormalOrientText},
       MakeOrientatePage},
      {"TorvexCentreTab",
       "TorvexCentre",
       0,
       kCarJobs,
       {SceneSet(O::CarCentreArrow, O::AxesArrows), SceneSet(O::CuttingArrow, O::CuttingPlane), N::CarCentreCheck,
        S::Keep},
       {},
       MakeCarCentrePage},
      {"CutPlaneTab",
       "Cut Plane",
       1003,
       kModelJobs | kCarJobs,
       {SceneSet(O::DummyLoadedModel, O::CuttingPlane, O::AxesArrows),
        SceneSet(O::DummyDisplayModel, O::ToolTip, O::ToolPathDirect, O::SolidBillet, O::CuttingArrow), N::On, S::Keep,
        S::Keep, false, false, true},
       {"TorvexCutplanePanel", C::CarCutPlaneText, "NormalCutplanePanel", C::NormalCutPlaneText},
       MakeCutPlanePage},
      {"DefineBillet",
       "DefineBillet",
       1004,
       kEveryJob,
       // The billet's outline stays shown from here on.
       {SceneSet(O::SolidBillet, O::TheBillet, O::BilletOutline),
        SceneSet(O::DummyDisplayModel, O::DummyLoadedModel, O::AxesArrows, O::CuttingArrow) | kSetUpHidden, N::On,
        S::On},
       {"TorvexBilletPanel", C::CarBilletText, "NormalBilletPanel", C::NormalBilletText},
       MakeBilletPage},
      {"ModelSize",
       "Model Size",
       1005,
       kModelJobs | kPictureJobs,
       {SceneSet(O::DummyDisplayModel, O::DisplayModel), SceneSet(O::AxesArrows) | kSetUpHidden, N::On, S::Keep,
        S::Keep, true},
       {},
       MakeModelSizePage},
      {"SetupBMP",
       "Setup BMP",
       1006,
       kPictureJobs,
       {SceneSet(O::BMPModel), SceneSet(O::DisplayModel), N::On, S::Keep, S::Keep, true},
       {},
       MakeReliefPage},
      {"TorvexModelPosition",
       "TorvexModelPosition",
       1007,
       kCarJobs,
       {SceneSet(O::DummyDisplayModel), kSetUpHidden, N::On, S::Keep},
       {},
       MakePositionPage},
      {"ModelPosition",
       "ModelPosition",
       1007,
       kModelJobs | kPictureJobs,
       {SceneSet(O::DummyDisplayModel), kSetUpHidden, N::Off, S::Keep},
       {},
       MakePositionPage},
      {"ModelBoundary",
       "ModelBoundary",
       1008,
       kEveryJob,
       {SceneSet(O::DummyDisplayModel), 0, N::On, S::Keep, S::Keep, false, true},
       {"TorvexBoundaryPanel", C::CarBoundaryText, "NormalBoundaryPanel", C::NormalBoundaryText},
       MakeBoundaryPage},
      {"ToolTab",
       "Tooling",
       1009,
       kModelJobs | kPictureJobs,
       {SceneSet(O::DummyDisplayModel), kSetUpHidden, N::CarToolCheck, S::Keep},
       {"TorvexToolingPanel", C::CarToolingText},
       MakeToolPage},
      {"MachiningTab",
       "Machining",
       1010,
       kEveryJob,
       {SceneSet(O::DummyDisplayModel, O::SolidBillet, O::ToolPathDirect, O::BilletOutline),
        SceneSet(O::SimGrid, O::CuttingPlane, O::ToolTip, O::DatumSymbol), N::WhenPlans, S::Keep},
       {"TorvexMachiningPanel", C::CarMachiningText, "NormalMachiningPanel", C::NormalMachiningText},
       MakeMachiningPage},
      {"SimulationTab",
       "Simulation",
       1011,
       kEveryJob,
       {SceneSet(O::SimGrid, O::DatumSymbol, O::BilletOutline),
        SceneSet(O::DummyDisplayModel, O::CuttingPlane, O::SolidBillet, O::ToolTip, O::ToolPathDirect), N::On, S::Keep},
       {"TorvexSimPanel", C::CarSimulationText, "NormalSimPanel", C::NormalSimulationText},
       MakeSimulationStep},
      // The billet or the simulated block is chosen when the page is laid out.
      {"CNCTab",
       "CNC Output",
       1012,
       kEveryJob,
       {SceneSet(O::SolidBillet, O::DatumSymbol), SceneSet(O::CuttingPlane, O::ToolTip, O::ToolPathDirect), N::Hidden,
        S::Keep},
       {"TorvexPostPanel", C::CarPostText, "NormalPostPanel", C::NormalPostText},
       MakeCncPage},
  }};
}();

// A picture job takes its own sequence even when the car flag is also set.
constexpr TJobKind JobKindOf(bool bitmapMode, bool torvexMode) {
  return bitmapMode ? TJobKind::Picture : (torvexMode ? TJobKind::Car : TJobKind::Model3D);
}

// The pages a kind of job visits, in order.
std::span<const TWizardPage> WizardSequence(TJobKind kind);
// 10 for a 3D model, 9 for a picture or a car.
int LastWizardStep(TJobKind kind);
// The physical page of `step`; a step outside the sequence gives the last step's page.
TWizardPage WizardPageOfStep(TJobKind kind, int step);
// The step after or before `step`, or `step` itself at either end of the sequence.
int NextWizardStep(TJobKind kind, int step);
int PrevWizardStep(int step);

const TWizardPageInfo& WizardPageInfo(TWizardPage page);
