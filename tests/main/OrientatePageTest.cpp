// The Orientate page on its own, against a stand-in for the parts of the window it is given: the turns typed
// into its edits, their reset, and a car's measures with the warnings that keep "Next >" off.
#include "window/OrientatePage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "controls/SpinSliderEdit.h"
#include "geometry/ModelImport.h"
#include "support/ModelFixtures.h"
#include "support/SetupPageWindow.h"
#include "support/TestFolders.h"

namespace {

class OrientatePage : public ::testing::Test {
protected:
  void SetUp() override {
    controller.Build(new QVBoxLayout(&widget));
    widget.show();
    model.LoadedModel = CuboidForm({0, 0, 0}, {60, 40, 30});
    CentreModelOnOrigin(model.LoadedModel);
    window.page = TWizardPage::Orientate;
  }

  void Type(int axis, const QString& text) {
    TSpinSliderEdit* edit = controller.Edit(axis);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  double Angle(int axis) const {
    const TFreeForm& loaded = model.LoadedModel;
    return axis == 0 ? loaded.PitchAngle : axis == 1 ? loaded.TurnAngle : loaded.RollAngle;
  }

  QLabel* Warning(const char* name) const { return widget.findChild<QLabel*>(QString::fromLatin1(name)); }

  TestHome home;
  TNetUtil netUtil{TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")}};
  TOptions options{netUtil};
  TModelSetupState model;
  TSetupPageWindow window{model};
  std::vector<bool> nextEnabled;
  TOrientatePageController controller{window, window, options, model,
                                      [this](bool enabled) { nextEnabled.push_back(enabled); }};
  QWidget widget;
};

// A turn typed about each axis turns the loaded model, is kept for the next job, and has the model measured as
// the window's own move, so that the pages that follow do not take the new sizes for the user's; the edit's
// two names of a whole turn and of a quarter back stand for the turn they name.
TEST_F(OrientatePage, ATypedTurnTurnsTheModelAndIsKept) {
  const struct {
    int axis;
    const char* typed;
    double angle;
  } cases[] = {{0, "90", 90}, {1, "180", 180}, {2, "-90", 270}, {0, "360", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    window.steps.clear();
    window.measuredWhileMoving.clear();
    Type(c.axis, QString::fromLatin1(c.typed));
    EXPECT_EQ(Angle(c.axis), c.angle);
    EXPECT_EQ(controller.Edit(c.axis)->Value(), c.angle);
    const float stored[3] = {options.LastPitchAngle, options.LastTurnAngle, options.LastRollAngle};
    EXPECT_EQ(stored[c.axis], c.angle);
    EXPECT_FALSE(model.ModelChanging);
    ASSERT_FALSE(window.measuredWhileMoving.empty());
    for (const bool moving : window.measuredWhileMoving) EXPECT_TRUE(moving);
    EXPECT_EQ(window.steps.back(), "MarkTempModelDirty");
  }
  // An edit set to the turn the model already has, as when a project opens, is no change.
  model.LoadedModel.TurnAngle = 90;
  window.steps.clear();
  controller.Edit(1)->SetValue(90);
  EXPECT_TRUE(window.steps.empty());
}

TEST_F(OrientatePage, ResetPutsTheModelBackAsLoadedInOneStep) {
  Type(0, "90");
  Type(2, "180");
  window.steps.clear();
  QTest::mouseClick(widget.findChild<QPushButton*>("ResetRotations"), Qt::LeftButton);
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(Angle(axis), 0);
    EXPECT_EQ(controller.Edit(axis)->Value(), 0);
  }
  EXPECT_EQ(options.LastPitchAngle, 0);
  EXPECT_EQ(options.LastRollAngle, 0);
  // Measured once for the three edits, not once per edit.
  EXPECT_EQ(window.steps, std::vector<std::string>{"UpdateModelBounds"});
}

// A car's measures: each one over its limit shows its warning, and "Next >" follows on this page only; outside
// car mode the measures and warnings stay hidden and "Next >" is left alone.
TEST_F(OrientatePage, ACarOverItsLimitsIsWarnedAndHeldOnThePage) {
  const struct {
    const char* job;
    bool car;
    TWizardPage page;
    TVector3f size;
    bool length, height, width;
    std::vector<bool> next;
  } cases[] = {
      {"a car within its limits", true, TWizardPage::Orientate, {212, 50, 65}, false, false, false, {true}},
      {"a car too long", true, TWizardPage::Orientate, {212.5f, 50, 65}, true, false, false, {false}},
      {"a car too high and wide", true, TWizardPage::Orientate, {200, 51, 66}, false, true, true, {false}},
      {"a car measured on another page", true, TWizardPage::CutPlaneTab, {212.5f, 50, 65}, true, false, false, {}},
      {"a model too long for a car", false, TWizardPage::Orientate, {300, 80, 90}, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    window.car = c.car;
    window.page = c.page;
    window.modelSize = c.size;
    nextEnabled.clear();
    controller.UpdateCarSizeLabels();
    EXPECT_EQ(Warning("TorvexLengthWarning")->isVisible(), c.length);
    EXPECT_EQ(Warning("TorvexHeightWarning")->isVisible(), c.height);
    EXPECT_EQ(Warning("TorvexWidthWarning")->isVisible(), c.width);
    EXPECT_EQ(nextEnabled, c.next);
  }
}

}  // namespace
