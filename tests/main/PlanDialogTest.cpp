/*
 * Drives the machining parameter dialog without ever showing it: each test builds a TMachParamEdit
 * from the fixture's tools and parameters, sets widgets or clicks buttons in code, then reads the
 * widgets, result() and Params(). Params() is the outcome a caller would take over, so the tests
 * of storing read it after a closing button. Refusals and model bounds go through the ShowRefusal
 * and OnGetModelBounds hooks, which have to be set before the click that uses them.
 */
#include "forms/PlanDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class PlanDialogTest : public ::testing::Test {
protected:
  // Tool numbers count from 1, while the dialog's ToolList counts rows from 0, so row 1 is tool 2
  // with diameter 10.
  void SetUp() override {
    tools.SetCount(3);
    tools.GetItemData(1).SetDiameter(6);
    tools.GetItemData(2).SetDiameter(10);
    tools.GetItemData(3).SetDiameter(0);  // a new tool
    params.ToolNum = 1;
    params.StepOverPercent = 15;
    params.Feed = 1200;
  }
  TToolOffsets tools;
  TMachiningParams params;
};

TEST_F(PlanDialogTest, StepOverAndPercentFollowEachOther) {
  TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
  // 15 % of tool 1's diameter 6 gives 0.9; below, 50 % gives 3, and typing 1.5 gives 1.5 / 6 = 25
  // %.
  EXPECT_NEAR(dialog.StepOverVal->value(), 0.9, 1e-9);
  dialog.StepOverPercent->setValue(50);
  EXPECT_NEAR(dialog.StepOverVal->value(), 3, 1e-9);
  dialog.StepOverVal->setValue(1.5);
  EXPECT_NEAR(dialog.StepOverPercent->value(), 25, 1e-9);
  // On a change of tool the percentage is kept and the length worked out anew: 25 % of 10 is 2.5.
  dialog.ToolList->setCurrentIndex(1);
  EXPECT_NEAR(dialog.StepOverVal->value(), 2.5, 1e-9);
  EXPECT_NEAR(dialog.StepOverPercent->value(), 25, 1e-9);
}

TEST_F(PlanDialogTest, ATooWithoutDiameterCountsAsAQuarterInch) {
  params.ToolNum = 3;
  TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
  // A quarter inch is 6.35 mm, so 50 % is 3.175, and 1.27 / 6.35 gives 20 %.
  dialog.StepOverPercent->setValue(50);
  EXPECT_NEAR(dialog.StepOverVal->value(), 3.175, 1e-9);
  dialog.StepOverVal->setValue(1.27);
  EXPECT_NEAR(dialog.StepOverPercent->value(), 20, 1e-9);
}

TEST_F(PlanDialogTest, OKStoresTheEditsAndABoundsEditMakesThemCustom) {
  TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
  EXPECT_EQ(dialog.Params().BoundaryStyle, TBoundaryStyle::bsBillet);  // filling the edits is not a change
  dialog.StepOverPercent->setValue(40);
  // BoundEdits holds the minimum X, Y, Z at 0 to 2 and the maximum at 3 to 5, so index 3 is
  // BoundsMax.X. The style changes with the edit, before OK.
  dialog.BoundEdits[3]->setValue(77);
  EXPECT_EQ(dialog.Params().BoundaryStyle, TBoundaryStyle::bsCustom);
  dialog.ToolList->setCurrentIndex(1);
  dialog.OKButt->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Params().ToolNum, 2);
  // Worked out on the tool chosen last: 40 % of tool 2's diameter 10 is 4, where tool 1 would give
  // 2.4.
  EXPECT_NEAR(dialog.Params().StepOverMM, 4, 1e-9);
  EXPECT_EQ(dialog.Params().BoundsMax.X, 77.0f);
}

// Bounds below the billet's bottom are refused where they are typed, as Calculate refuses them; a plan whose box
// comes by rule keeps whatever box it stored, since Calculate works its box out on the model as placed.
TEST_F(PlanDialogTest, OnlyBoundsSetByHandAreHeldToTheBillet) {
  // Already below the bottom at -55, so the pass without typing shows that a stored box gets
  // through under a rule style.
  params.BoundsMin.Z = -70;
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    params.BoundaryStyle = TBoundaryStyle::bsModel;
    TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
    dialog.Billet = {110, 70, 55};
    QString shown;
    dialog.ShowRefusal = [&](const QString& text) { shown = text; };
    if (typed) dialog.BoundEdits[2]->setValue(-60);
    dialog.OKButt->click();
    // Rejected is also what result() gives for a dialog not yet closed, so the refusal text is
    // checked as well.
    EXPECT_EQ(dialog.result(), typed ? QDialog::Rejected : QDialog::Accepted);
    EXPECT_EQ(shown.contains("below the billet's bottom at Z -55"), typed) << shown.toStdString();
  }
}

TEST_F(PlanDialogTest, TheBilletAndModelButtonsFillTheBounds) {
  TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
  dialog.OnGetModelBounds = [](TPlanBox& box) {
    box = {{1, 2, -3}, {4, 5, 0}};
    return true;
  };
  dialog.ModelButt->click();
  EXPECT_EQ(dialog.BoundEdits[1]->value(), 2);
  EXPECT_EQ(dialog.BoundEdits[4]->value(), 5);
}

// The edits show three decimals: bounds the user leaves alone are stored as the plan or the button gave them,
// so that the plan computed now and the plan recalculated from its rule later are one plan.
TEST_F(PlanDialogTest, BoundsLeftAloneAreStoredUnrounded) {
  params.BoundsMin = {10.7016f, 0.7016f, -11.6f};
  params.BoundsMax = {49.2984f, 39.2984f, 0};
  {
    TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
    // The edit shows 10.702 while the value behind it stays 10.7016f; reading the edits back on OK
    // would lose the difference.
    EXPECT_EQ(dialog.BoundEdits[0]->value(), 10.702);
    dialog.OKButt->click();
    params = dialog.Params();
  }
  EXPECT_EQ(params.BoundsMin.X, 10.7016f);
  EXPECT_EQ(params.BoundsMax.Y, 39.2984f);
  {
    TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
    dialog.OnGetModelBounds = [](TPlanBox& box) {
      box = {{1.23456f, 2, -3}, {4, 5.43219f, 0}};
      return true;
    };
    dialog.ModelButt->click();
    dialog.OKButt->click();
    params = dialog.Params();
  }
  EXPECT_EQ(params.BoundsMin.X, 1.23456f);
  EXPECT_EQ(params.BoundsMax.Y, 5.43219f);
}

TEST_F(PlanDialogTest, CustomStoresAndAnswersFour) {
  TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, false, "Edit");
  dialog.StepOverPercent->setValue(30);
  dialog.CustomButt->click();
  // The button closes the dialog with a code of its own, so a caller can tell it from Accepted and
  // Rejected, yet it stores the edits as OK does.
  EXPECT_EQ(dialog.result(), kCustomBoundsResult);
  EXPECT_EQ(dialog.Params().StepOverPercent, 30);
  EXPECT_EQ(dialog.Params().BoundaryStyle, TBoundaryStyle::bsCustom);
}

TEST_F(PlanDialogTest, AViewChangesNothing) {
  TMachParamEdit dialog(tools, params, TUnits::Metric, TMachiningType::mtRaster, true, "View");
  EXPECT_EQ(dialog.windowTitle(), "View - (Read Only)");
  // isHidden() reads the widget's own flag; isVisible() would be false for every child here, as
  // the dialog is never shown.
  EXPECT_TRUE(dialog.CancelButt->isHidden());
  EXPECT_FALSE(dialog.ToolPanel->isEnabled());
  // setValue() works on a disabled widget too, so it is the OK click that has to leave the
  // parameters at 15.
  dialog.StepOverPercent->setValue(90);
  dialog.OKButt->click();
  EXPECT_EQ(dialog.Params().StepOverPercent, 15);
}

TEST_F(PlanDialogTest, ControlsFollowTheStrategy) {
  TMachParamEdit waterline(tools, params, TUnits::Metric, TMachiningType::mtWaterLine, false, "");
  EXPECT_FALSE(waterline.MillingStyle->isHidden());
  EXPECT_TRUE(waterline.CutDirection->isHidden());
  EXPECT_TRUE(waterline.StepDownVal->isEnabled());
  EXPECT_FALSE(waterline.StepOverVal->isEnabled());
  EXPECT_EQ(waterline.windowTitle(), "Machining Parameters");
  TMachParamEdit pencil(tools, params, TUnits::Metric, TMachiningType::mtParallelPencil, false, "");
  EXPECT_TRUE(pencil.NumOffsetsVal->isEnabled());
  EXPECT_EQ(pencil.NumOffsetsVal->value(), 5);  // no count yet
  EXPECT_TRUE(pencil.VerticalStepoverCheck->isEnabled());
  EXPECT_FALSE(pencil.AngleVal->isEnabled());
}

TEST_F(PlanDialogTest, InchUnitsShowFourDecimals) {
  params.StepDown = 25.4;
  TMachParamEdit dialog(tools, params, TUnits::Inch, TMachiningType::mtRaster, false, "");
  EXPECT_EQ(dialog.UnitLabel->text(), "inch");
  EXPECT_EQ(dialog.StepDownVal->decimals(), 4);
  // Lengths are kept in millimetres and divided by 25.4 for display: 25.4 shows as 1, and tool 1's
  // diameter 6 is listed as 0.2362.
  EXPECT_NEAR(dialog.StepDownVal->value(), 1, 1e-9);
  EXPECT_TRUE(dialog.ToolList->itemText(0).startsWith("T:1 - D:0.2362\" - "));
  dialog.OKButt->click();
  EXPECT_NEAR(dialog.Params().StepDown, 25.4, 1e-9);
}

}  // namespace
