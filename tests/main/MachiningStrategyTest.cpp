#include <QFile>

#include <gtest/gtest.h>

#include "model/MachiningStrategy.h"
#include "support/Goldens.h"
#include "support/TestFolders.h"

namespace {

TEST(MachiningParams, AnEmptySectionLoadsTheFileDefaults) {
  IniFile ini;
  ini.Parse("[Params_1]\r\n");
  TMachiningParams p;
  p.SetDefault();
  p.LoadFromINI(ini, "Params_1");
  EXPECT_EQ(p.Description, "None");
  EXPECT_EQ(p.BoundsMin, (TVector3f{0, 0, -50}));
  EXPECT_EQ(p.BoundsMax, (TVector3f{100, 100, 0}));
  EXPECT_EQ(p.MachiningDirection, TMachDir::mdBiDir);
  EXPECT_EQ(p.MachiningStyle, TMachStyle::msBiDir);
  EXPECT_EQ(p.BoundaryStyle, TBoundaryStyle::bsModel);
  EXPECT_EQ(p.Speed, 3000);
  EXPECT_TRUE(p.VerticalStepover);
}

TEST(MachiningParams, DefaultParamsLeaveTheDescriptionAndBounds) {
  IniFile mainIni;
  mainIni.Parse(Crlf("[DEFAULTPARAMS]\nStepDown=2.5\nMinZ=-99\nDescription=ignored\nMachiningDirection=9\n"));
  TMachiningParams p;
  p.SetDefault();
  p.LoadDefaults(mainIni);
  EXPECT_EQ(p.StepDown, 2.5);
  EXPECT_EQ(p.BoundsMin.Z, -20);
  EXPECT_EQ(p.Description, "Default machining cycle");
  EXPECT_EQ(p.MachiningDirection, TMachDir::mdBiDir);  // an ordinal outside the type gives the default
  p.StepOverMM = 0.75;
  IniFile written;
  p.SaveDefaults(written);
  EXPECT_FALSE(written.ValueExists(kDefaultParamsSection, "MinZ"));
  EXPECT_FALSE(written.ValueExists(kDefaultParamsSection, "Description"));
  EXPECT_EQ(written.ReadString(kDefaultParamsSection, "StepOverMM", {}), "0.75");
}

TEST(MachiningData, TheMoveArrayDoublesWhenFull) {
  TMachiningData plan;
  std::vector<std::size_t> capacities;
  for (int i = 1; i <= 2001; ++i) {
    plan.AddMove({static_cast<float>(i), 0, 0}, {}, {}, TCNCMoveType::cncContourMove, true);
    if (i == 1 || i == 500 || i == 501 || i == 1001 || i == 2001) capacities.push_back(plan.Capacity());
  }
  EXPECT_EQ(capacities, (std::vector<std::size_t>{500, 500, 1000, 2000, 4000}));
  EXPECT_EQ(plan.PathCount(), 2001);
  EXPECT_EQ(plan.Move(500).EndV.X, 501);
  EXPECT_FALSE(plan.Move(0).FirstPass);  // never stored
  plan.ClearPaths();
  EXPECT_EQ(plan.PathCount(), 0);
}

TEST(MachiningData, ACopiedPlanHoldsItsOwnMoves) {
  TMachiningData plan;
  for (int i = 0; i < 700; ++i) plan.AddMove({static_cast<float>(i), 1, 2}, {3, 4, 5}, {0, 0, 1}, TCNCMoveType::cncContourArc);
  TMachiningData copy = plan;
  plan.ClearPaths();
  plan.AddMove({-1, -1, -1}, {}, {}, TCNCMoveType::cncRapid);
  ASSERT_EQ(copy.PathCount(), 700);
  EXPECT_EQ(copy.Move(699).EndV, (TVector3f{699, 1, 2}));
  EXPECT_EQ(copy.Move(0).CentreV, (TVector3f{3, 4, 5}));
  EXPECT_EQ(copy.Move(0).CNCMovetype, TCNCMoveType::cncContourArc);
  copy = copy;  // assigning a plan to itself keeps its moves
  EXPECT_EQ(copy.Move(699).EndV.X, 699);
  TMachiningData moved = std::move(copy);
  EXPECT_EQ(moved.PathCount(), 700);
  EXPECT_EQ(moved.Path().size(), 700u);
}

class PlanList : public ::testing::Test {
 protected:
  void AddPlans(int count) {
    list.SetCount(count);
    for (int i = 1; i <= count; ++i) {
      list.ItemAt(i)->Buttons = TPlanButtons{i, i, QString::number(i)};
      list.ItemAt(i)->MachiningParams.Description = QStringLiteral("plan %1").arg(i);
    }
  }
  TMachiningList list;
  TestHome home;
};

TEST_F(PlanList, DeletingAPlanRenumbersTheButtonsAfterIt) {
  AddPlans(4);
  list.SetCurrentIndex(4);
  list.DestroyItem(2);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ItemAt(2)->MachiningParams.Description, "plan 3");
  EXPECT_EQ(list.ItemAt(2)->Buttons->CheckTag, 2);
  EXPECT_EQ(list.ItemAt(3)->Buttons->PlanTag, 3);
  EXPECT_EQ(list.ItemAt(3)->Buttons->CheckCaption, "3");
  EXPECT_EQ(list.CurrentIndex(), 4);
  EXPECT_EQ(list.CurrentData().MachiningParams.Description, "plan 1");  // beyond the end: the first plan
  list.DestroyItem(7);
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(PlanList, SwappingKeepsEachPlansButtons) {
  AddPlans(3);
  list.ItemAt(3)->AddMove({1, 2, 3}, {}, {}, TCNCMoveType::cncRapid);
  list.ItemAt(2)->SwapFrom(*list.ItemAt(3));
  EXPECT_EQ(list.ItemAt(2)->Buttons->CheckTag, 2);
  EXPECT_EQ(list.ItemAt(2)->MachiningParams.Description, "plan 3");
  EXPECT_EQ(list.ItemAt(2)->PathCount(), 1);
  EXPECT_EQ(list.ItemAt(3)->PathCount(), 0);
  EXPECT_EQ(list.GetItemData(0).MachiningParams.Description, "plan 1");
  EXPECT_EQ(list.GetItemData(9).MachiningParams.Description, "plan 2");
}

TEST_F(PlanList, SavesTheGoldenPlanList) {
  for (const bool german : {false, true}) {
    const DecimalCommaLocale locale(german);
    QFile::remove(home.Path("plans.mrp"));
    AddPlans(2);
    list.ItemAt(1)->MachiningType = TMachiningType::mtWaterLine;
    TMachiningParams& p = list.ItemAt(2)->MachiningParams;
    p.StepOverMM = 0.6;
    p.Angle = 45;
    p.BoundsMin = {-1.5f, 0, -12};
    p.RestAmount = 0.000004;
    p.ContactOnly = true;
    p.MachiningDirection = TMachDir::mdUp;
    list.ItemAt(2)->MachiningType = TMachiningType::mtBaseRaster;
    ASSERT_TRUE(list.SaveTo(home.Path("plans.mrp")));
    EXPECT_TRUE(MatchesGolden(ReadBytes(home.Path("plans.mrp")), "two-plans.mrp"));
    TMachiningList loaded;
    loaded.LoadFrom(home.Path("plans.mrp"));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded.ItemAt(1)->MachiningType, TMachiningType::mtWaterLine);
    EXPECT_EQ(loaded.ItemAt(2)->Status, TStatus::stReCalculate);
    const TMachiningParams& q = loaded.ItemAt(2)->MachiningParams;
    EXPECT_EQ(q.BoundsMin, p.BoundsMin);
    EXPECT_EQ(q.StepOverMM, 0.6);
    EXPECT_EQ(q.RestAmount, 0.000004);
    EXPECT_EQ(q.MachiningDirection, TMachDir::mdUp);
    EXPECT_EQ(loaded.CurrentFile(), home.Path("plans.mrp"));
  }
}

TEST_F(PlanList, ThreePlansSavedOverFiveLeaveTheOldSections) {
  AddPlans(5);
  ASSERT_TRUE(list.SaveTo(home.Path("plans.mrp")));
  list.SetCount(3);
  ASSERT_TRUE(list.SaveTo(home.Path("plans.mrp")));
  const IniFile ini(home.Path("plans.mrp"));
  EXPECT_TRUE(ini.SectionExists("Params_5"));
  EXPECT_FALSE(ini.ValueExists("MachiningList", "Type_4"));
  TMachiningList loaded;
  loaded.LoadFrom(home.Path("plans.mrp"));
  EXPECT_EQ(loaded.Count(), 3);
}

TEST_F(PlanList, ReadsAWindowsWrittenPlanList) {
  list.LoadFrom(TestData("windows-written.mrp"));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.ItemAt(1)->MachiningType, TMachiningType::mtAreaClear);
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.Description, "Roughing, 6mm");
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.StepDown, 2.5);
  EXPECT_EQ(list.ItemAt(1)->MachiningParams.Feed, 1800);
  EXPECT_EQ(list.ItemAt(2)->MachiningType, TMachiningType::mtRaster);  // Type_2 missing
  EXPECT_EQ(list.ItemAt(2)->MachiningParams.Description, "None");
  EXPECT_EQ(list.ItemAt(2)->MachiningParams.BoundsMin.Z, -50);
  EXPECT_EQ(list.ItemAt(3)->MachiningType, TMachiningType::mtRaster);  // an ordinal outside the type
  EXPECT_EQ(list.ItemAt(3)->MachiningParams.Angle, 30);
}

TEST_F(PlanList, MalformedPlanListsLoadWhatTheyHold) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"[MachiningList]\nCount=0\n", 0},
      {"[MachiningList]\nCount=-4\n", 0},
      {"[MachiningList]\nCount=2000000000\nType_1=2\n", 3},
      {"[MachiningList]\nCount=abc\n", 0},
      {"garbage without sections\n", 0},
      {"[MachiningList]\nCount=1\n", 1},
  };
  for (const Case& c : cases) {
    AddPlans(2);
    list.LoadFrom(home.Write("bad.mrp", Crlf(c.text)));
    EXPECT_EQ(list.Count(), c.count) << c.text;
  }
  AddPlans(2);
  list.LoadFrom(home.Path("missing.mrp"));
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(PlanList, AFailedSaveLeavesTheOldFileAndIsReported) {
  AddPlans(1);
  const QString path = home.Write("plans.mrp", "old");
  SetFileWriteFaultForTesting([](const QString&) { return true; });
  const FileWriteResult saved = list.SaveTo(path);
  SetFileWriteFaultForTesting({});
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadBytes(path), "old");
}

}  // namespace
