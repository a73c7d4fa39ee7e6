#pragma once
// What the 3D view shows once a wizard page is laid out: its row of `kWizardPages`, and the objects that depend
// on the job.

#include "window/WizardPages.h"

// The visible set after laying out `page`; `picture` and `car` add the rows' mode-dependent objects and
// `simulated` chooses the simulated block over the billet on the CNC Output page.
constexpr TSceneObjects LayOutScene(TSceneObjects visible, TWizardPage page, bool picture, bool car,
                                    bool simulated) {
  using O = TSceneObject;
  const TWizardLayout& row = kWizardPages[static_cast<std::size_t>(page)].Layout;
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
