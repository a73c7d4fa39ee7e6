// Every page of the wizard as its row makes it, against the stand-in for the parts of the window the pages are
// given: the page each row builds, laying it out, and what each page does of its own as it is left.
#include "window/WizardPageController.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "nc/PostProcessor.h"
#include "geometry/ModelImport.h"
#include "support/ModelFixtures.h"
#include "support/SetupPageWindow.h"
#include "support/TestFolders.h"
#include "view/SceneView.h"
#include "window/WizardParts.h"

namespace {

class WizardPageControllers : public ::testing::Test {
protected:
  void SetUp() override {
    // Rows of one maker share one controller, as in the wizard.
    std::map<TPageMaker, TWizardPageController*> made;
    for (int p = 0; p < kWizardPageCount; ++p) {
      const auto page = static_cast<TWizardPage>(p);
      TWizardPageController*& controller = made[WizardPageInfo(page).Make];
      if (!controller) {
        controllers.push_back(WizardPageInfo(page).Make(parts));
        controller = controllers.back().get();
      }
      pageControllers[p] = controller;
      pages[p].reset(controller->BuildPage(page));
    }
  }

  TWizardPageController& Controller(TWizardPage page) { return *pageControllers[static_cast<int>(page)]; }

  bool Has(const char* step) const { return std::ranges::count(window.steps, std::string(step)) > 0; }

  TestHome home;
  TNetUtil netUtil{TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")}};
  TOptions options{netUtil};
  TModelSetupState model;
  TSetupPageWindow window{model};
  TPostProc post{QStringLiteral(MILLROOK_POSTS), home.Path("posts")};
  TSceneView view;
  std::vector<bool> nextEnabled, simulated;
  TWizardParts parts{window, window, window, window, window, window, window, window, options, model, netUtil, post,
                     view,
                     [this](bool enabled) { nextEnabled.push_back(enabled); },
                     [](bool) {},
                     [] {},
                     [this](bool done) { simulated.push_back(done); },
                     [](const QString&) {}};
  std::vector<std::unique_ptr<TWizardPageController>> controllers;
  TWizardPageController* pageControllers[kWizardPageCount] = {};
  std::unique_ptr<QWidget> pages[kWizardPageCount];
};

// Each row builds the page of its name, and every page is laid out and left back, a new job loaded, without
// asking the window for a dialog or a computation.
TEST_F(WizardPageControllers, EveryRowBuildsItsPageAndLaysItOut) {
  for (int p = 0; p < kWizardPageCount; ++p) {
    const auto page = static_cast<TWizardPage>(p);
    SCOPED_TRACE(WizardPageInfo(page).Name);
    EXPECT_EQ(pages[p]->objectName().toStdString(), WizardPageInfo(page).Name);
    window.page = page;
    Controller(page).Entering();
    Controller(page).Entered();
    for (const auto& other : controllers)
      if (other.get() != &Controller(page)) other->OtherPageEntered(page);
    EXPECT_TRUE(Controller(page).LeavingBack());
  }
  EXPECT_TRUE(window.questions.isEmpty());
}

// What a page does of its own as it is left forward: the cut model is built from a model only, the tools chosen
// anew make the job unsimulated, and a car standing over the block is told before anything is computed.
TEST_F(WizardPageControllers, PagesLeftForwardDoTheirOwnSteps) {
  window.page = TWizardPage::CutPlaneTab;
  model.LoadedModel = CuboidForm({0, 0, 0}, {60, 40, 30});
  CentreModelOnOrigin(model.LoadedModel);
  model.Placement.UpdateModelBounds(model.LoadedModel);
  Controller(TWizardPage::CutPlaneTab).Entered();
  EXPECT_TRUE(Controller(TWizardPage::CutPlaneTab).LeavingForward());
  EXPECT_TRUE(Has("WriteSizeEdits"));
  window.steps.clear();
  window.picture = true;
  EXPECT_TRUE(Controller(TWizardPage::CutPlaneTab).LeavingForward());
  EXPECT_FALSE(Has("WriteSizeEdits"));
  EXPECT_TRUE(window.messages.isEmpty());

  window.page = TWizardPage::ToolTab;
  EXPECT_TRUE(Controller(TWizardPage::ToolTab).LeavingForward());
  EXPECT_EQ(simulated, std::vector<bool>{false});

  const struct {
    const char* car;
    double height;
    int messages;
  } cars[] = {{"a car within the block", 10, 0}, {"a car over the block", 500, 1}};
  for (const auto& c : cars) {
    SCOPED_TRACE(c.car);
    window.messages.clear();
    window.car = true;
    window.page = TWizardPage::TorvexCentreTab;
    window.modelSize = {200, static_cast<float>(c.height), 60};
    Controller(TWizardPage::TorvexCentreTab).Entered();
    EXPECT_TRUE(Controller(TWizardPage::TorvexCentreTab).LeavingForward());
    ASSERT_EQ(window.messages.size(), c.messages);
    if (c.messages)
      EXPECT_TRUE(window.messages[0].startsWith(MainMessage(TMainMessage::CarAboveBlock).section('%', 0, 0)));
  }
}

// Going back from the Machining page with plans asks first: "No" stays, "Yes" leaves and has every plan computed
// again; without plans nothing is asked.
TEST_F(WizardPageControllers, GoingBackWithPlansAsksFirst) {
  window.page = TWizardPage::MachiningTab;
  TWizardPageController& machining = Controller(TWizardPage::MachiningTab);
  EXPECT_TRUE(machining.LeavingBack());
  EXPECT_TRUE(window.questions.isEmpty());
  window.plans.SetCount(1);
  window.plans.ItemAt(1)->Status = TStatus::stEnabled;
  window.answer = false;
  EXPECT_FALSE(machining.LeavingBack());
  EXPECT_EQ(window.plans.ItemAt(1)->Status, TStatus::stEnabled);
  window.answer = true;
  EXPECT_TRUE(machining.LeavingBack());
  EXPECT_EQ(window.plans.ItemAt(1)->Status, TStatus::stReCalculate);
  EXPECT_EQ(window.questions, QStringList(2, MainMessage(TMainMessage::GoBackQuestion)));
}

}  // namespace
