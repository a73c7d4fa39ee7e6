/*
 * Checks the wizard's two tables of rules: which pages a kind of job visits, step by step, and
 * what each page shows. A step is a position within one job's own sequence, while a page number is
 * the same for all kinds, so the step functions translate between them. The layout tests then take
 * pages directly and ask which scene objects are drawn.
 */
#include "window/WizardLayout.h"
#include "window/WizardPages.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Collects the pages from step 0 onwards. The loop ends because NextWizardStep returns the step it
// was given once the last one is reached.
std::vector<int> Walk(TJobKind kind) {
  std::vector<int> pages;
  int step = 0;
  for (;;) {
    pages.push_back(static_cast<int>(WizardPageOfStep(kind, step)));
    const int next = NextWizardStep(kind, step);
    if (next == step) return pages;
    step = next;
  }
}

TEST(WizardSequences, EachKindOfJobVisitsItsPagesInOrder) {
  EXPECT_EQ(Walk(TJobKind::Model3D), (std::vector<int>{0, 1, 3, 4, 5, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(Walk(TJobKind::Picture), (std::vector<int>{0, 4, 5, 6, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(Walk(TJobKind::Car), (std::vector<int>{0, 1, 2, 3, 4, 7, 9, 11, 12, 13}));
  // The last step is the number of pages less one: 11 pages for a model, 10 each for a picture and
  // a car.
  EXPECT_EQ(LastWizardStep(TJobKind::Model3D), 10);
  EXPECT_EQ(LastWizardStep(TJobKind::Picture), 9);
  EXPECT_EQ(LastWizardStep(TJobKind::Car), 9);
}

TEST(WizardSequences, StepsStopAtBothEnds) {
  EXPECT_EQ(PrevWizardStep(0), 0);
  // Going back needs no kind of job, as it is simply one step less, down to 0.
  EXPECT_EQ(PrevWizardStep(4), 3);
  EXPECT_EQ(NextWizardStep(TJobKind::Car, 9), 9);
  // A job whose kind changed on a late step stays within its own sequence.
  EXPECT_EQ(WizardPageOfStep(TJobKind::Picture, 10), TWizardPage::CNCTab);
}

TEST(WizardSequences, APictureTakesPrecedenceOverTheCarFlag) {
  EXPECT_EQ(JobKindOf(false, false), TJobKind::Model3D);
  EXPECT_EQ(JobKindOf(true, false), TJobKind::Picture);
  EXPECT_EQ(JobKindOf(false, true), TJobKind::Car);
  EXPECT_EQ(JobKindOf(true, true), TJobKind::Picture);
}

TEST(WizardLayouts, PagesShowWhatTheirStepNeeds) {
  using O = TSceneObject;
  // Everything starts visible, so an object that is not drawn was hidden by the layout.
  const TSceneObjects all = ~TSceneObjects{0};
  struct Case {
    TWizardPage page;
    bool picture, car, simulated;
    std::vector<O> drawn, notDrawn;
  };
  const Case cases[] = {
      {TWizardPage::LoadModel, false, false, false, {O::BMPModel}, {O::SolidBillet, O::ToolPathDirect, O::SimGrid}},
      {TWizardPage::Orientate, false, true, false, {O::LoadedModel, O::CarCentreArrow}, {O::DisplayModel}},
      {TWizardPage::Orientate, false, false, false, {O::LoadedModel}, {O::CarCentreArrow}},
      {TWizardPage::ModelSize, false, false, false, {O::DisplayModel, O::CutModelBase}, {O::CuttingPlane}},
      {TWizardPage::ModelSize, true, false, false, {O::BMPModel}, {O::DisplayModel}},
      {TWizardPage::MachiningTab, false, false, false, {O::ToolPathDirect, O::TheBillet, O::DisplayModel}, {O::SimGrid}},
      // The toolpaths sit in the billet group, which the simulation hides.
      {TWizardPage::SimulationTab, false, false, false, {O::SimGrid}, {O::ToolPathDirect, O::TheBillet}},
      {TWizardPage::CNCTab, false, false, true, {O::SimGrid}, {O::TheBillet, O::DisplayModel, O::ToolPathDirect}},
      {TWizardPage::CNCTab, false, false, false, {O::TheBillet, O::DisplayModel}, {O::SimGrid}},
  };
  for (const Case& c : cases) {
    const TSceneObjects visible = LayOutScene(all, c.page, c.picture, c.car, c.simulated);
    SCOPED_TRACE(static_cast<int>(c.page));
    // Asks SceneObjectDrawn instead of testing the object's own bit, because an object also
    // disappears when the group it sits in is hidden. Objects in neither list are not checked.
    for (O o : c.drawn) EXPECT_TRUE(SceneObjectDrawn(visible, o)) << static_cast<int>(o);
    for (O o : c.notDrawn) EXPECT_FALSE(SceneObjectDrawn(visible, o)) << static_cast<int>(o);
  }
}

TEST(WizardLayouts, EveryPageButTheLastHasANextButton) {
  // Comparing the two conditions for equality tests both directions: the last page has no Next
  // button, and no other page lacks one.
  for (int p = 0; p < kWizardPageCount; ++p)
    EXPECT_EQ(kWizardPages[static_cast<std::size_t>(p)].Layout.Next == TNextRule::Hidden, p == kWizardPageCount - 1);
}

}  // namespace
