// The inspection plans' dialogs without a window: which sheet each plan type gets, the probe list, the point
// list with its counts, and the class colours written back by the colour page.

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>

#include "Database/TessCollection.h"
#include "UI/PlanDialogBase.h"
#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionPlanDialogs.h"
#include "Plans/Inspection/InspectionResultsPlan.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Runtime/KernelSettings.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// Builds plan dialogs from plans in a test database and reads their state directly, so the sheets
// can be checked without a window. A test first prepares what a dialog reads, such as an ini file
// or an input plan, and then constructs the dialog, since lists and counts are checked right after
// construction. The probe definitions belong to the kernel settings and not to the fixture, so the
// fixture reloads them when a test ends. Values that a dialog or page writes back are read through
// the dialog's evaluator.
class InspectionPlanDialogsTest : public PlanDatabaseTest {
protected:
  InspectionPlanDialogsTest() { std::filesystem::create_directories(folder.path() / "Inspection"); }
  ~InspectionPlanDialogsTest() override { KernelSettings::Get().ReloadInspectionProbeDefinitions(u""); }
  // A null text writes no file but still reloads, so a test can remove the ini file and then let
  // the settings look at the folder without it.
  void Probes(const std::string* text) {
    if (text) folder.Write("Inspection/KSTMInspect.ini", *text);
    KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8((folder.path() / "Inspection/").string()));
  }
  // Each pair gives the outer point and the excluded flag of one vector. The surface point is
  // fixed at (10, 20, 5), so with x and y alike the outer z sets direction and length: 25 points
  // up by 20, 0 points down by 5, and 5 gives no length.
  CEntityKey VectorsPlan(const std::vector<std::pair<CVector3f, bool>>& outerAndExcluded) {
    const CEntityKey plan = CreatePlanWithOutputs(CInspectionVectorsPlan::kTypeNumber, [](CPlanBase&) {});
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::InspectionVectors);
    }
    CTypedDtbObjectPtrW<CInspectionVectorCollection> collection(&db, output, true);
    for (const auto& [outer, excluded] : outerAndExcluded) {
      CEntityKey key;
      {
        // The key goes in empty and is added to the collection after the holder has closed, so the
        // holder both creates the vector and fills in its key.
        CEntityHolderW<CInspectionVector> v(&db, key, CInspectionVector::kTypeNumber);
        v->outerPoint = outer;
        v->surfacePoint = {10, 20, 5};
        v->excluded = excluded;
        v->taskLabel = u"T";
      }
      // The order of adding is the row order by which the point list is checked.
      collection->Add(key);
    }
    return plan;
  }
  std::string LogText() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text.ToUtf8() + "\n";
    return text;
  }
};

TEST_F(InspectionPlanDialogsTest, EachPlanTypeGetsItsSheet) {
  struct Case {
    std::int32_t type;
    std::vector<std::int32_t> pages;
  };
  const Case cases[] = {{CInspectionVectorsPlan::kTypeNumber, {7271}},
                        {CInspectionCNCFilePlan::kTypeNumber, {7272}},
                        {CInspectionResultsPlan::kTypeNumber, {7273, 7562}}};
  for (const Case& c : cases) {
    const auto dialog = CreateRegisteredPlanDialog(&db, Create(c.type));
    ASSERT_TRUE(dialog) << c.type;
    EXPECT_EQ(dialog->PageTemplates(), c.pages) << c.type;
  }
}

TEST_F(InspectionPlanDialogsTest, ProbeListInFileOrderWithThePlansProbeSelected) {
  // T3 holds "#" and two names are expected below, so that entry yields no probe.
  const std::string ini = "[Parameter]\nSicherheit/Safety=2\n[Tastertypen/Probetypes]\nT1=TS640\nT2=TS632\nT3=#\n[TS640]\nP1=2,0,0\nP2=#\n"
                          "[TS632]\nP1=3,0,0\nP2=#\n";
  Probes(&ini);
  const CInspectionVectorsDlg dialog(&db, Create(CInspectionVectorsPlan::kTypeNumber));
  ASSERT_EQ(dialog.ProbeNames().size(), 2u);
  EXPECT_EQ(dialog.ProbeNames()[0], CString(u"TS640"));
  // The index counts in file order, TS640 as 0 and TS632 as 1; a list sorted by name would give 0.
  EXPECT_EQ(dialog.SelectedProbe(), 1);  // the default "TS632"
  // The page shows the probe as a combo box of the names, the plan's probe selected.
  CInspectionVectorsDlg sheet(&db, Create(CInspectionVectorsPlan::kTypeNumber));
  CPlanBasePage& page = *sheet.Tabs().at(0);
  // Without a window the test itself makes these two calls, and it does so before it looks at the
  // controls.
  page.OnInitDialog();
  page.UpdateControls(true);
  const auto probe = std::find_if(page.Controls().begin(), page.Controls().end(),
                                  [](const auto& c) { return c->ParameterId() == ParameterId::InspectionProbeName; });
  ASSERT_NE(probe, page.Controls().end());
  EXPECT_EQ((*probe)->GetKind(), CPlanParameterCtrl::Kind::ComboBox);
  EXPECT_EQ((*probe)->Window().items, dialog.ProbeNames());
  EXPECT_EQ((*probe)->Window().selection, 1);

  // The file has to go first, because Probes(nullptr) does no more than reload.
  std::filesystem::remove(folder.path() / "Inspection/KSTMInspect.ini");
  Probes(nullptr);
  // Counted after the reload, so the growth checked below comes from making the plan and its
  // dialog.
  const std::size_t before = log.Lines().size();
  const CInspectionVectorsDlg without(&db, Create(CInspectionVectorsPlan::kTypeNumber));
  EXPECT_TRUE(without.ProbeNames().empty());
  EXPECT_EQ(without.SelectedProbe(), -1);
  EXPECT_GT(log.Lines().size(), before);
  EXPECT_NE(LogText().find("Inspection ini file not found"), std::string::npos);
}

TEST_F(InspectionPlanDialogsTest, PointListMarksWhatTheTableLeavesOutAndCountsIt) {
  const CEntityKey vectors = VectorsPlan({{{10, 20, 25}, false},   // written as MP1
                                          {{10, 20, 25}, true},    // excluded
                                          {{10, 20, 0}, false},    // points down: no probe reaches it
                                          {{10, 20, 5}, false},    // zero length
                                          {{10, 20, 30}, false}});  // MP5
  const CEntityKey plan = Create(CInspectionCNCFilePlan::kTypeNumber);
  // The input is linked before the dialog is constructed, as the rows come from the linked plan's
  // vectors.
  Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::InspectionVectorData, vectors); });
  CInspectionCNCFileDlg dialog(&db, plan);
  EXPECT_EQ(dialog.VectorsPlan(), vectors);
  const auto headers = CInspectionCNCFileDlg::ColumnHeaders();
  EXPECT_EQ(headers[0], CString(u"Name"));
  EXPECT_EQ(headers[2], CString(u"StartX"));
  EXPECT_EQ(headers[8], CString(u"Task"));
  ASSERT_EQ(dialog.Rows().size(), 5u);
  // Names are numbered by position in the list, so the fifth vector stays MP5 although three
  // before it are left out. XXXX marks the excluded vector, **** the two that cannot be probed.
  const char* names[] = {"MP1", "XXXX", "****", "****", "MP5"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(dialog.Rows()[i][0], CString(u"MP"));
    EXPECT_EQ(dialog.Rows()[i][1].ToUtf8(), names[i]);
    EXPECT_EQ(dialog.Rows()[i][8], CString(u"T"));
  }
  // The start at the approach distance 9 above the surface point; display decimals without trailing zeros.
  EXPECT_EQ(dialog.Rows()[0][4], CString(u"14"));
  EXPECT_EQ(dialog.Rows()[0][7], CString(u"5"));
  EXPECT_EQ(dialog.ValidPoints(), 2);
  EXPECT_EQ(dialog.InvalidPoints(), 3);
  // The dialog also hands its counts to the evaluator as parameters, and both places must agree.
  std::int32_t valid = 0, invalid = 0;
  ASSERT_TRUE(dialog.Evaluator().GetParameter(ParameterId::InspectionCNCValidPoints, valid));
  ASSERT_TRUE(dialog.Evaluator().GetParameter(ParameterId::InspectionCNCInvalidPoints, invalid));
  EXPECT_EQ(valid, 2);
  EXPECT_EQ(invalid, 3);
}

TEST_F(InspectionPlanDialogsTest, ColourPageShowsAndWritesTheClassColours) {
  CInspectionResultsDlg dialog(&db, Create(CInspectionResultsPlan::kTypeNumber));
  CInspectionResultsColorPage& page = dialog.ColorPage();
  // A colour is packed with red in the low byte, green above it and blue above that, so 255 alone
  // is pure red and 255 << 16 pure blue.
  EXPECT_EQ(page.ButtonColour(0), 25u | 175u << 8 | 25u << 16);
  EXPECT_EQ(page.ButtonColour(1), 255u);
  EXPECT_EQ(page.ButtonColour(3), 255u << 16);
  // Each channel of each class gets a value of its own, so swapped channels or classes would show:
  // class 2 gets 3, 12, 102.
  for (int i = 0; i < 4; ++i) page.SetButtonColour(i, std::uint32_t(i + 1) | std::uint32_t(i + 10) << 8 | std::uint32_t(i + 100) << 16);
  page.OnApply();
  for (int i = 0; i < 4; ++i) {
    std::int32_t red = 0, green = 0, blue = 0;
    // The parameter ids run red, green, blue for one class after the other, so class 2 sits at
    // offsets 6, 7 and 8.
    ASSERT_TRUE(dialog.Evaluator().GetParameter(ParameterId::InspectionResultsOverCutInTolRed + 3 * i, red));
    ASSERT_TRUE(dialog.Evaluator().GetParameter(ParameterId::InspectionResultsOverCutInTolRed + 3 * i + 1, green));
    ASSERT_TRUE(dialog.Evaluator().GetParameter(ParameterId::InspectionResultsOverCutInTolRed + 3 * i + 2, blue));
    EXPECT_EQ(red, i + 1);
    EXPECT_EQ(green, i + 10);
    EXPECT_EQ(blue, i + 100);
  }
}

}  // namespace
