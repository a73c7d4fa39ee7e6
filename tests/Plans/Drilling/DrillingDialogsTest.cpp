// The drilling and hole detection dialogs without a window: their pages, and the values the drilling cycle
// sheet sets once it closes.

#include <gtest/gtest.h>

#include <vector>

#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Plans/Drilling/DrillingDialogs.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

using namespace plan_test;

class DrillingDialogsTest : public PlanDatabaseTest {
protected:
  DrillingDialogsTest() { RegisterDrillingPlans(); }
};

TEST_F(DrillingDialogsTest, EachSheetShowsItsPages) {
  const CDrillingDataDlg data(&db, Create(CDrillingDataPlan::kTypeNumber));
  EXPECT_EQ(data.PageTemplates(), std::vector<std::int32_t>({7530}));
  const CDrillingCycleDlg cycle(&db, Create(CDrillingCyclePlan::kTypeNumber));
  EXPECT_EQ(cycle.PageTemplates(), std::vector<std::int32_t>({7539, 7556, 7256}));
  const CDetectHolesDlg holes(&db, Create(CDetectHolesPlan::kTypeNumber));
  EXPECT_EQ(holes.Tabs().size(), 1u);
  EXPECT_EQ(holes.ExtraPages().size(), 1u);
  EXPECT_EQ(holes.PageTemplates(), std::vector<std::int32_t>({7635, 7637}));
}

TEST_F(DrillingDialogsTest, TheDataSheetCanOpenWithoutItsOkButton) {
  CDrillingDataDlg dialog(&db, Create(CDrillingDataPlan::kTypeNumber));
  EXPECT_FALSE(dialog.IsOkButtonHidden());
  dialog.HideOkButton();
  EXPECT_TRUE(dialog.IsOkButtonHidden());
}

TEST_F(DrillingDialogsTest, TheCycleSheetSetsItsThicknessesAsItCloses) {
  CDrillingCycleDlg dialog(&db, Create(CDrillingCyclePlan::kTypeNumber));
  EXPECT_EQ(dialog.DoModal(), 1);
  const struct {
    ParameterId id;
    double value;
  } cases[] = {{ParameterId::OverThickness, 0.001}, {ParameterId::DefragmentThickness, 0.1}, {ParameterId::MachWeaveResolution, 0.1}};
  for (const auto& c : cases) {
    double value = -1;
    EXPECT_TRUE(dialog.Evaluator().GetParameter(c.id, value)) << c.id;
    EXPECT_DOUBLE_EQ(value, c.value) << c.id;
  }
}

}  // namespace
