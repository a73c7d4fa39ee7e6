// The Cut Plane page on its own, against a small stand-in for the parts of the window it is given: the plane it
// puts where the job has it, what the user's typing and buttons make of the job, and the cut model it builds or
// refuses when the page is left.
#include "window/CutPlanePage.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "controls/SpinSliderEdit.h"
#include "geometry/ModelImport.h"
#include "support/ModelFixtures.h"
#include "support/SetupPageWindow.h"
#include "support/TestFolders.h"

namespace {

class CutPlanePage : public ::testing::Test {
protected:
  void SetUp() override {
    window.page = TWizardPage::CutPlaneTab;
    options.CutPlaneType = TCutPlaneType::cpMiddle;
    controller.Build(new QVBoxLayout(&widget));
    widget.show();
  }

  // A box as the loader leaves it: centred on the origin and measured.
  void Load(const TVector3f& min, const TVector3f& max) {
    model.LoadedModel = CuboidForm(min, max);
    CentreModelOnOrigin(model.LoadedModel);
    model.Placement.UpdateModelBounds(model.LoadedModel);
  }

  QPushButton* Button(const char* name) const { return widget.findChild<QPushButton*>(QString::fromLatin1(name)); }

  void Type(const QString& text) {
    TSpinSliderEdit* edit = controller.Edit();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  TestHome home;
  TNetUtil netUtil{TProgramLocation{home.Path("bin/MillrookPRO"), home.Path("bin")}};
  TOptions options{netUtil};
  TModelSetupState model;
  TSetupPageWindow window{model};
  TCutPlanePageController controller{window, window, window, window, window, options, model};
  QWidget widget;
};

// A 60 x 40 x 30 mm box: where the page puts the plane for a new model, a car, and a project's own plane.
TEST_F(CutPlanePage, ShownPutsThePlaneWhereTheJobHasIt) {
  const struct {
    const char* job;
    bool car, chosen;
    TCutPlaneType storedType;
    double storedHeight;
    double height;
    TCutPlaneType type;
  } cases[] = {
      {"new model", false, false, TCutPlaneType::cpValue, -12, -15, TCutPlaneType::cpMiddle},
      {"car, cut past its middle", true, false, TCutPlaneType::cpValue, -12, -19, TCutPlaneType::cpMiddle},
      {"project at a height", false, true, TCutPlaneType::cpValue, -12, -12, TCutPlaneType::cpValue},
      {"project at the bottom", false, true, TCutPlaneType::cpBottom, -12, -30, TCutPlaneType::cpBottom},
      {"project in the middle", false, true, TCutPlaneType::cpMiddle, -12, -15, TCutPlaneType::cpMiddle},
  };
  Load({0, 0, 0}, {60, 40, 30});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.job);
    window.car = c.car;
    model.CutPlaneChosen = c.chosen;
    model.LoadedModel.Position = {1, 2, 3};
    options.CutPlaneType = c.storedType;
    options.CutPlaneHeight = c.storedHeight;
    window.steps.clear();
    controller.Shown();
    EXPECT_EQ(controller.Edit()->ValueFloat(), c.height);
    EXPECT_EQ(model.Placement.CutPlane, c.height);
    EXPECT_EQ(options.CutPlaneType, c.type);
    EXPECT_EQ(options.CutPlaneHeight, c.height);
    ASSERT_FALSE(window.planesDrawn.empty());
    EXPECT_EQ(window.planesDrawn.back(), c.height);
    // The user sets the plane, except on a car, whose plane the car job fixes.
    for (QWidget* field : {static_cast<QWidget*>(controller.Edit()), static_cast<QWidget*>(Button("CentraliseButt")),
                           static_cast<QWidget*>(Button("BottomButt"))})
      EXPECT_EQ(field->isEnabled(), !c.car) << field->objectName().toStdString();
    // The model is shown uncut, at the origin, over the plane.
    EXPECT_EQ(model.LoadedModel.Position.Z, 0);
    EXPECT_EQ(window.steps, std::vector<std::string>{"ShowModelsInScene"});
  }
}

// What typing a height makes of the job: the user's own plane on this page; the window's own changes, and those
// made while another page is shown, leave the stored rule and the height the size page measures from.
TEST_F(CutPlanePage, ATypedHeightIsTheUsersPlaneOnlyOnThisPage) {
  const struct {
    const char* when;
    TWizardPage page;
    bool windowMoves;
    TCutPlaneType type;
    double original;
  } cases[] = {
      {"typed on the page", TWizardPage::CutPlaneTab, false, TCutPlaneType::cpValue, -7},
      {"typed while the model is moved", TWizardPage::CutPlaneTab, true, TCutPlaneType::cpMiddle, -7},
      {"set while the size page is shown", TWizardPage::ModelSize, false, TCutPlaneType::cpValue, -15},
  };
  Load({0, 0, 0}, {60, 40, 30});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    window.page = TWizardPage::CutPlaneTab;
    model.ModelChanging = false;
    model.CutPlaneChosen = false;
    controller.Shown();
    model.Placement.OriginalCutPlane = -15;
    window.page = c.page;
    model.ModelChanging = c.windowMoves;
    Type(QStringLiteral("-7"));
    EXPECT_EQ(model.Placement.CutPlane, -7);
    EXPECT_EQ(window.planesDrawn.back(), -7);
    EXPECT_EQ(options.CutPlaneType, c.type);
    EXPECT_EQ(options.CutPlaneHeight, c.type == TCutPlaneType::cpValue ? -7 : -15);
    EXPECT_EQ(model.Placement.OriginalCutPlane, c.original);
  }
}

TEST_F(CutPlanePage, CentreAndBottomPutThePlaneAndKeepTheRule) {
  Load({0, 0, 0}, {60, 40, 30});
  controller.Shown();
  window.steps.clear();
  QTest::mouseClick(Button("BottomButt"), Qt::LeftButton);
  EXPECT_EQ(controller.Edit()->ValueFloat(), -30);
  EXPECT_EQ(model.Placement.CutPlane, -30);
  EXPECT_EQ(options.CutPlaneType, TCutPlaneType::cpBottom);
  // The billet's walls reach down to the new plane.
  EXPECT_EQ(window.steps, std::vector<std::string>{"RedrawBillet"});
  QTest::mouseClick(Button("CentraliseButt"), Qt::LeftButton);
  EXPECT_EQ(model.Placement.CutPlane, -15);
  EXPECT_EQ(options.CutPlaneType, TCutPlaneType::cpMiddle);
  EXPECT_EQ(options.CutPlaneHeight, -15);
  EXPECT_EQ(window.planesDrawn.back(), -15);
}

// Leaving the page: a model the grid can hold is cut at the plane and measured for the size page; one too large
// for the grid's precision, or one with no height above the plane, keeps the user on the page with the reason.
TEST_F(CutPlanePage, LeavingCutsTheModelOrSaysWhyNot) {
  options.SetLastFileUsed(home.Path("part.stl"));
  const QString file = options.LastFileUsed();
  const struct {
    const char* model;
    TVector3f max;
    bool cut;
    QString message;
  } cases[] = {
      {"a box", {60, 40, 30}, true, {}},
      {"beyond the grid's precision",
       {3e7f, 40, 30},
       false,
       MainMessage(TMainMessage::ModelBeyondPrecision).arg(file, QStringLiteral("3e+07"), QStringLiteral("1e+07"))},
      {"flat", {60, 40, 0}, false, MainMessage(TMainMessage::ModelWithoutExtent).arg(file)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    model = TModelSetupState{};
    Load({0, 0, 0}, c.max);
    controller.Shown();
    window.steps.clear();
    window.messages.clear();
    EXPECT_EQ(controller.BuildTheCutModel(), c.cut);
    EXPECT_EQ(window.messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    if (!c.cut) {
      EXPECT_EQ(window.steps.back(), "UpdateModelBounds");
      continue;
    }
    // The top half of the box, cut at its middle, measured for the size page and drawn in the billet.
    EXPECT_TRUE(model.CutPlaneChosen);
    EXPECT_EQ(model.Placement.OriginalCutPlane, -15);
    EXPECT_TRUE(model.DisplayModel.HasVertices());
    EXPECT_NEAR(window.sizeEdits[0], 60, 1e-4);
    EXPECT_NEAR(window.sizeEdits[1], 40, 1e-4);
    EXPECT_NEAR(window.sizeEdits[2], 15, 1e-4);
    const std::vector<std::string> steps = {"UpdateModelBounds", "WriteSizeEdits", "MarkTempModelDirty",
                                            "RedrawBillet", "ShowModelsInScene"};
    EXPECT_EQ(window.steps, steps);
  }
}

}  // namespace
