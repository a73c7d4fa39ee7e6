#pragma once
// What each wizard page shows in the 3D view and how it sets the "< Prev" and "Next >" buttons when it is laid
// out: one constant row per physical page. Objects a row does not name keep their state.

#include <array>

#include "view/SceneObjects.h"
#include "window/WizardPages.h"

// How a page decides "Next >" (it always starts disabled).
enum class TNextRule : std::uint8_t {
  Off,             // stays disabled (a page handler or the next frame enables it)
  On,              // enabled and focused
  WhenModelLoaded,
  CarSizeCheck,    // in car mode the car's size decides; otherwise On
  CarCentreCheck,  // the chamber centre height decides
  CarToolCheck,    // in car mode tool 1 decides; otherwise On
  WhenPlans,       // at least one plan
  Hidden           // the last page has no "Next >"
};

enum class TPrevRule : std::uint8_t { Keep, Off, On };

struct TWizardLayout {
  TSceneObjects Shown;
  TSceneObjects Hidden;
  TNextRule Next;
  TPrevRule Prev;
};

namespace wizard_layout {
using O = TSceneObject;
inline constexpr TSceneObjects kSetUpHidden = SceneSet(O::CuttingPlane, O::ToolTip, O::ToolPathDirect, O::DatumSymbol);
}  // namespace wizard_layout

inline constexpr std::array<TWizardLayout, kWizardPageCount> kWizardLayouts = [] {
  using O = TSceneObject;
  using wizard_layout::kSetUpHidden;
  return std::array<TWizardLayout, kWizardPageCount>{{
      // Load Model: the model just loaded is shown as it was read
      {SceneSet(O::BMPModel, O::AxesArrows, O::DummyLoadedModel),
       SceneSet(O::DummyDisplayModel, O::CuttingPlane, O::ToolTip, O::SimGrid, O::ToolPathDirect, O::CuttingArrow,
                O::DatumSymbol, O::SolidBillet, O::CutModelBounds),
       TNextRule::WhenModelLoaded, TPrevRule::Off},
      // Orientate
      {SceneSet(O::DummyLoadedModel, O::AxesArrows, O::CuttingArrow, O::CutModelBounds),
       SceneSet(O::DummyDisplayModel, O::CuttingPlane, O::ToolTip, O::ToolPathDirect, O::DatumSymbol, O::SolidBillet),
       TNextRule::CarSizeCheck, TPrevRule::On},
      // Car centre
      {SceneSet(O::CarCentreArrow, O::AxesArrows), SceneSet(O::CuttingArrow, O::CuttingPlane), TNextRule::CarCentreCheck,
       TPrevRule::Keep},
      // Cut Plane
      {SceneSet(O::DummyLoadedModel, O::CuttingPlane, O::AxesArrows),
       SceneSet(O::DummyDisplayModel, O::ToolTip, O::ToolPathDirect, O::SolidBillet, O::CuttingArrow), TNextRule::On,
       TPrevRule::Keep},
      // Billet
      {SceneSet(O::SolidBillet, O::TheBillet),
       SceneSet(O::DummyDisplayModel, O::DummyLoadedModel, O::AxesArrows, O::CuttingArrow) | kSetUpHidden,
       TNextRule::On, TPrevRule::On},
      // Model Size
      {SceneSet(O::DummyDisplayModel, O::DisplayModel), SceneSet(O::AxesArrows) | kSetUpHidden, TNextRule::On,
       TPrevRule::Keep},
      // Picture set-up
      {SceneSet(O::BMPModel), SceneSet(O::DisplayModel), TNextRule::On, TPrevRule::Keep},
      // Car position
      {SceneSet(O::DummyDisplayModel), kSetUpHidden, TNextRule::On, TPrevRule::Keep},
      // Model position
      {SceneSet(O::DummyDisplayModel), kSetUpHidden, TNextRule::Off, TPrevRule::Keep},
      // Boundary
      {SceneSet(O::DummyDisplayModel), 0, TNextRule::On, TPrevRule::Keep},
      // Tooling
      {SceneSet(O::DummyDisplayModel), kSetUpHidden, TNextRule::CarToolCheck, TPrevRule::Keep},
      // Machining
      {SceneSet(O::DummyDisplayModel, O::SolidBillet, O::ToolPathDirect, O::BilletOutline),
       SceneSet(O::SimGrid, O::CuttingPlane, O::ToolTip, O::DatumSymbol), TNextRule::WhenPlans, TPrevRule::Keep},
      // Simulation
      {SceneSet(O::SimGrid, O::DatumSymbol, O::BilletOutline),
       SceneSet(O::DummyDisplayModel, O::CuttingPlane, O::SolidBillet, O::ToolTip, O::ToolPathDirect), TNextRule::On,
       TPrevRule::Keep},
      // CNC Output: the billet or the simulated block is chosen when the page is laid out
      {SceneSet(O::SolidBillet, O::DatumSymbol), SceneSet(O::CuttingPlane, O::ToolTip, O::ToolPathDirect),
       TNextRule::Hidden, TPrevRule::Keep},
  }};
}();

// The visible set after laying out `page`; `picture` and `car` add the rows' mode-dependent objects and
// `simulated` chooses the simulated block over the billet on the CNC Output page.
constexpr TSceneObjects LayOutScene(TSceneObjects visible, TWizardPage page, bool picture, bool car,
                                    bool simulated) {
  using O = TSceneObject;
  const TWizardLayout& row = kWizardLayouts[static_cast<std::size_t>(page)];
  visible = ((visible & ~SceneBit(O::CarCentreArrow)) | row.Shown) & ~row.Hidden;
  switch (page) {
    case TWizardPage::Orientate:
      if (car) visible |= SceneBit(O::CarCentreArrow);
      break;
    case TWizardPage::ModelSize:
      if (picture)
        visible = (visible | SceneBit(O::BMPModel)) & ~SceneBit(O::DisplayModel);
      else
        visible |= SceneBit(O::CutModelBase);
      break;
    case TWizardPage::CNCTab:
      if (simulated)
        visible = (visible | SceneBit(O::SimGrid)) & ~SceneSet(O::TheBillet, O::DummyDisplayModel);
      else
        visible = (visible | SceneSet(O::TheBillet, O::DummyDisplayModel)) & ~SceneBit(O::SimGrid);
      break;
    default: break;
  }
  return visible;
}
