// The tool page: its list of recent cutters, and the plan's tool recorded as the most recent one with the
// catalogue's descriptions.

#include "Database/DatabaseTestSupport.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/PlanEditor.h"
#include "Entry/KernelEntry.h"
#include "Plans/Drilling/DrillingToolPage.h"
#include "Plans/Tools/CutterPage.h"
#include "Plans/Tools/RunToolStores.h"
#include "UI/PlanDialogFactory.h"
#include "ToolCatalogueFixture.h"
#include "support/MacroHarness.h"
#include "Runtime/Ids.h"

namespace {

using tool_catalogue::CatalogueTest;

// Builds a record with a fixed tip, corner radius, body length and holder, so that records differ
// only in diameter and thicknesses. The description stays "Ball 6" even for a diameter of 8.
CutterRecord Listed(double diameter, double thicknessXY, double thicknessZ) {
  CutterRecord record;
  record.evalToolTipDescription = u"Ball 6";
  record.evalCutterDiameter = diameter;
  record.evalCornerRadius = 3;
  record.evalBodyLength = 40.5;
  record.evalThicknessXY = thicknessXY;
  record.evalThicknessZ = thicknessZ;
  record.evalToolHolderDescription = u"HSK 63";
  // std::to_string writes six decimals, so 6 becomes the text "6.000000". The list entry still
  // shows 6, because it is made from the evaluated number and not from this text.
  record.cutterDiameter = CString::FromUtf8(std::to_string(diameter));
  return record;
}

TEST(RecentCutterEntry, ShowsOneThicknessWhenBothAreEqual) {
  // After the tip come diameter x corner radius, body length and thickness, then the holder. With
  // 0.5 and 0.25 both thicknesses appear, XY first.
  EXPECT_EQ(RecentCutterEntryText(Listed(6, 0.2, 0.2)).ToUtf8(), "Ball 6 [6x3 40.5, 0.2] HSK 63");
  EXPECT_EQ(RecentCutterEntryText(Listed(6, 0.5, 0.25)).ToUtf8(), "Ball 6 [6x3 40.5, 0.5,0.25] HSK 63");
}

// Gives each test a plan editor and a store of recent cutters over the settings and catalogue
// support of CatalogueTest.
class CutterPageTest : public CatalogueTest {
protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The plan classes are registered before the editor asks the database for its plan of type
    // 5124.
    RegisterPlanFramework();
    editor_ = std::make_unique<CPlanEditor>(database_.get(), database_->GetSingletonEntity(5124));
    store_ = std::make_unique<CCutterStore>(settings_.get());
    store_->Load();
  }
  MacroLogCapture capture_;
  testing_support::TestDatabase database_;
  // Declared after the database it points into, so it is destroyed first.
  std::unique_ptr<CPlanEditor> editor_;
  std::unique_ptr<CCutterStore> store_;
};

TEST_F(CutterPageTest, RecentCutterListFollowsTheStoreAndTheMode) {
  const CRecentCutterList empty = CCutterPage(*editor_, store_.get(), false).RecentCutters();
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_FALSE(empty.enabled);
  // The last constructor argument is the holder-check mode. In that mode the list reports itself
  // enabled even when it is empty, while in the normal mode an empty store disables it.
  EXPECT_TRUE(CCutterPage(*editor_, store_.get(), true).RecentCutters().enabled);

  store_->AddRecent(Listed(6, 0, 0));
  store_->AddRecent(Listed(8, 0, 0));
  const CRecentCutterList listed = CCutterPage(*editor_, store_.get(), false).RecentCutters();
  ASSERT_EQ(listed.entries.size(), 2u);
  // The record added last is listed first, so the 8 stands before the 6 and is the one selected.
  // Both thicknesses are 0 and appear once.
  EXPECT_EQ(listed.entries[0].ToUtf8(), "Ball 6 [8x3 40.5, 0] HSK 63");
  EXPECT_EQ(listed.selected, 0);
  // In holder-check mode no entry is preselected, although the store has two.
  EXPECT_EQ(CCutterPage(*editor_, store_.get(), true).RecentCutters().selected, -1);
}

TEST_F(CutterPageTest, StoringThePlanRecordsItsToolOnceWithTheCataloguesDescriptions) {
  MakeCatalogue(tool_catalogue::kShopTables);
  // The parameter text is an expression, so the quotation marks belong to it. The record keeps
  // both forms: the text with its quotation marks and the evaluated name without them.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryCatalogue, u"\"Test\""));
  // Tip 5 and holder 2 are the catalogue rows from which the descriptions "Ball 6" and "HSK 63"
  // are expected below. The plan itself is given only the numbers.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryToolTipID, u"5"));
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryToolHolderID, u"2"));
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolCutterDiameter, u"6"));
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolCornerRadius, u"3"));
  CCutterPage page(*editor_, store_.get(), false);
  page.StoreRecentTool(settings_.get());
  ASSERT_EQ(store_->Records().size(), 1u);
  // A reference into the store's own records, so it is used only before the next tool is stored,
  // which may move or replace them.
  const CutterRecord& recorded = store_->Records().front();
  EXPECT_EQ(recorded.toolLibraryCatalogue, CString(u"\"Test\""));
  EXPECT_EQ(recorded.evalCatalogue, CString(u"Test"));
  EXPECT_EQ(recorded.toolLibraryToolTipID, 5);
  EXPECT_EQ(recorded.cutterDiameter, CString(u"6"));
  EXPECT_EQ(recorded.evalCutterDiameter, 6.0);
  EXPECT_EQ(recorded.evalToolTipDescription, CString(u"Ball 6"));
  EXPECT_EQ(recorded.evalToolHolderDescription, CString(u"HSK 63"));
  EXPECT_FALSE(recorded.fluteLength.IsEmpty()) << "the plan's own text when the dialog set none";

  // Another tool goes in front; storing the first again moves it back to the front.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolCutterDiameter, u"8"));
  page.StoreRecentTool(settings_.get());
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolCutterDiameter, u"6"));
  page.StoreRecentTool(settings_.get());
  // Three tools were stored but only two differ, so the repeated 6 must not add a third record.
  ASSERT_EQ(store_->Records().size(), 2u);
  EXPECT_EQ(store_->Records().front().cutterDiameter, CString(u"6"));

  // In holder-check mode nothing is recorded.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolCutterDiameter, u"12"));
  // No record has a diameter of 12 yet, so storing it would raise the count to 3.
  CCutterPage(*editor_, store_.get(), true).StoreRecentTool(settings_.get());
  EXPECT_EQ(store_->Records().size(), 2u);
}

TEST_F(CutterPageTest, UnknownCatalogueLeavesTheDescriptionsEmptyAndAFailingQueryRecordsNothing) {
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryCatalogue, u"\"Unknown\""));
  CCutterPage page(*editor_, store_.get(), false);
  page.StoreRecentTool(settings_.get());
  // A catalogue that cannot be found does not prevent recording: the tool is stored with its tip
  // description left empty.
  ASSERT_EQ(store_->Records().size(), 1u);
  EXPECT_TRUE(store_->Records().front().evalToolTipDescription.IsEmpty());

  // This catalogue does exist, but its only table has two columns and no description for tip 5.
  // Looking up the tool then throws instead of giving an empty text.
  MakeCatalogue("CREATE TABLE ToolTip (ToolTipID INTEGER, Description TEXT); INSERT INTO ToolTip VALUES (5, NULL);");
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryCatalogue, u"\"Test\""));
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryToolTipID, u"5"));
  EXPECT_THROW(page.StoreRecentTool(settings_.get()), CToolLibraryError);
  // The exception leaves StoreRecentTool before the store changes, so the record from the unknown
  // catalogue is still the only one.
  EXPECT_EQ(store_->Records().size(), 1u);
}

TEST_F(CutterPageTest, ApplyingTheMostRecentToolSetsItsTextsAndReloadsItsLibraryRows) {
  MakeCatalogue(tool_catalogue::kShopTables);
  // With no recent tool there is nothing to apply, and the call returns false.
  EXPECT_FALSE(CCutterPage(*editor_, store_.get(), false).ApplyMostRecentTool(settings_.get()));
  // Kept from before any change, because this is the text expected again after the tool has been
  // applied.
  const CString thicknessZ = editor_->ParameterText(ParameterId::ToolThicknessZ);
  CutterRecord record = Listed(8, 0.5, 0.25);
  record.cornerRadius = u"1";
  record.thicknessXY = u"0.5";
  record.thicknessZ = u"0.25";
  record.toolHolder = u"[r: 0, 0, 30, 40]";
  record.toolLibraryCatalogue = u"\"Test\"";
  record.toolLibraryToolTipID = 5;
  // With -1 as the holder's number, the holder definition in the record still stands after the
  // library rows are reloaded. Tip 5, in contrast, replaces the record's diameter.
  record.toolLibraryToolHolderID = -1;
  store_->AddRecent(record);
  // A value that differs from both the original text and the record's 0.25, so the checks below
  // can tell which of the three the plan ends up with.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolThicknessZ, u"0.75"));
  // A page in holder-check mode refuses the tool and leaves the plan as it was, so the 0.75 is
  // still there.
  EXPECT_FALSE(CCutterPage(*editor_, store_.get(), true).ApplyMostRecentTool(settings_.get()));
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolThicknessZ), CString(u"0.75"));

  EXPECT_TRUE(CCutterPage(*editor_, store_.get(), false).ApplyMostRecentTool(settings_.get()));
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolThicknessXY), CString(u"0.5"));
  // Applying the tool brings back the plan's original text. Neither the 0.75 set above nor the
  // record's 0.25 remains.
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolThicknessZ), thicknessZ);
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolHolderDefinition), CString(u"[r: 0, 0, 30, 40]"));
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolLibraryCatalogue), CString(u"\"Test\""));
  // The catalogue's tip 5 (a 6 mm ball) overrides the record's 8 mm and its corner radius.
  double diameter = 0.0;
  // Asks for the evaluated value, since that is where the library's 6 shows against the 8 in the
  // record.
  ASSERT_TRUE(editor_->Evaluator().GetParameter(ParameterId::ToolCutterDiameter, diameter));
  EXPECT_EQ(diameter, 6.0);
  EXPECT_FALSE(editor_->ToolLibraryParameters().empty());
}

}  // namespace

namespace {

// Choosing an entry of the page's list puts that tool into the plan, as the most recent one would be.
TEST_F(CutterPageTest, ChoosingARecentToolAppliesItsTexts) {
  store_->AddRecent(Listed(6, 0.2, 0.2));
  store_->AddRecent(Listed(8, 0.5, 0.25));
  CCutterPage page(*editor_, store_.get(), false);
  std::vector<CString> entries;
  // Starts at a value the page does not report, as enabled starts at false, so the checks prove
  // that the call filled both in.
  int selected = -2;
  bool enabled = false;
  ASSERT_TRUE(page.OnInitDialog());
  ASSERT_TRUE(page.RecentTools(entries, selected, enabled));
  EXPECT_EQ(entries, (std::vector<CString>{RecentCutterEntryText(Listed(8, 0.5, 0.25)),
                                           RecentCutterEntryText(Listed(6, 0.2, 0.2))}));
  EXPECT_EQ(selected, 0);
  EXPECT_TRUE(enabled);
  // Index 1 counts in the listed order, most recent first, so it is the 6 that was added before
  // the 8.
  ASSERT_TRUE(page.ChooseRecentTool(1));
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolCutterDiameter), Listed(6, 0.2, 0.2).cutterDiameter);
  page.RecentTools(entries, selected, enabled);
  // The selection follows the choice from 0 to 1.
  EXPECT_EQ(selected, 1);
  // Two entries allow the indexes 0 and 1. One past the end and -1 are both refused with false.
  EXPECT_FALSE(page.ChooseRecentTool(2));
  EXPECT_FALSE(page.ChooseRecentTool(-1));
  // Editing passes against the holder takes no tool from the list.
  CCutterPage holder(*editor_, store_.get(), true);
  holder.OnInitDialog();
  EXPECT_FALSE(holder.ChooseRecentTool(0));
  // Entry 0 is the 8, so the plan would show that diameter if the refused choice had been applied.
  EXPECT_EQ(editor_->ParameterText(ParameterId::ToolCutterDiameter), Listed(6, 0.2, 0.2).cutterDiameter);
}

// The tool pages of the plans' sheets: the machining plans' cutter page and the drilling cycle's drilling tool
// page record the plan's tool in the run's stores when the sheet stores its plan, and list them next time.
TEST_F(CutterPageTest, SheetsRecordTheirToolInTheRunsStores) {
  RegisterKernelClasses();
  // The sheets below are created from the database alone, without being handed a store. The stores
  // are therefore attached to the database before the first sheet is made, and the fixture's own
  // store_ plays no part here.
  CRunToolStores& stores = AttachRunToolStores(*database_, settings_.get());
  const auto sheetOf = [&](std::int32_t type) { return CreatePlanDialog(database_.get(), database_->GetSingletonEntity(type)); };
  // Finds the first tab that is a cutter page or derived from one, so it also finds the drilling
  // tool page. The result is null when the sheet has no such tab.
  const auto toolPage = [](CPlanBaseDlg& sheet) -> CCutterPage* {
    for (CPlanBasePage* page : sheet.Tabs())
      if (auto* tool = dynamic_cast<CCutterPage*>(page)) return tool;
    return nullptr;
  };
  // Store fills in the key, which is returned so that the caller can check that a plan was stored.
  const auto store = [](CPlanBaseDlg& sheet) {
    CEntityKey key;
    sheet.Store(key, false, false);
    return key;
  };

  const auto raster = sheetOf(5124);
  CCutterPage* cutter = toolPage(*raster);
  ASSERT_NE(cutter, nullptr);
  EXPECT_FALSE(cutter->HolderCheck());
  ASSERT_TRUE(raster->SetParameterText(ParameterId::ToolCutterDiameter, u"8"));
  // Storing the sheet is the only step taken here; the page's StoreRecentTool is not called
  // directly, so the record must come from the sheet.
  EXPECT_FALSE(store(*raster).IsNull());
  ASSERT_EQ(stores.cutters.Records().size(), 1u);
  EXPECT_EQ(stores.cutters.Records().front().cutterDiameter, CString(u"8"));
  EXPECT_EQ(stores.cutters.Records().front().evalCutterDiameter, 8.0);
  // The next sheet lists it, preselected.
  const auto next = sheetOf(5124);
  ASSERT_TRUE(toolPage(*next)->OnInitDialog());
  // This sheet was created after the first one stored its plan, so its page can know the tool only
  // through the shared stores.
  EXPECT_EQ(toolPage(*next)->RecentCutterList().entries.size(), 1u);
  EXPECT_EQ(toolPage(*next)->RecentCutterList().selected, 0);

  // Editing passes against the holder records nothing.
  const auto holder = sheetOf(5209);
  ASSERT_NE(toolPage(*holder), nullptr);
  // The test passes no mode to the page: for this plan type the sheet itself sets up holder
  // checking.
  EXPECT_TRUE(toolPage(*holder)->HolderCheck());
  store(*holder);
  EXPECT_EQ(stores.cutters.Records().size(), 1u);

  // The drilling cycle's tool goes to the drilling tools, listed with their own entries.
  const auto cycle = sheetOf(5222);
  // The cast succeeds only if the tab found is the drilling variant of the cutter page.
  auto* drill = dynamic_cast<CDrillingToolPage*>(toolPage(*cycle));
  ASSERT_NE(drill, nullptr);
  EXPECT_EQ(drill->TemplateNumber(), 7556);
  store(*cycle);
  // The cutters stay at one record while the drilling tools gain their first, so the two lists are
  // kept apart.
  EXPECT_EQ(stores.cutters.Records().size(), 1u);
  ASSERT_EQ(stores.drillingTools.Records().size(), 1u);
  const auto again = sheetOf(5222);
  auto* listed = dynamic_cast<CDrillingToolPage*>(toolPage(*again));
  ASSERT_TRUE(listed->OnInitDialog());
  ASSERT_EQ(listed->RecentCutterList().entries.size(), 1u);
  // No tool parameters were set for the cycle, so the expected entry is built from the stored
  // record instead of being written out.
  EXPECT_EQ(listed->RecentCutterList().entries[0], RecentDrillingToolEntryText(stores.drillingTools.Records().front()));
}

// The tool page's picture: the plan's cutter drawn off screen, redrawn as the cutter changes; the required
// body length and the contact offset show only while the picture shows a reference tool.
class CutterPageSheetTest : public CutterPageTest {
protected:
  void SetUp() override {
    CutterPageTest::SetUp();
    // Registered after the base set-up and before a test can ask for a sheet.
    RegisterKernelClasses();
  }
  std::unique_ptr<CPlanBaseDlg> SheetOf(std::int32_t type) {
    return CreatePlanDialog(database_.get(), database_->GetSingletonEntity(type));
  }
  // The page belongs to the sheet's tabs, so the sheet has to stay alive as long as the pointer is
  // used.
  static CCutterPage* ToolPage(CPlanBaseDlg& sheet) {
    for (CPlanBasePage* page : sheet.Tabs())
      if (auto* tool = dynamic_cast<CCutterPage*>(page)) return tool;
    return nullptr;
  }
  static constexpr int kWidth = 160, kHeight = 200;
  // The pixels that are not the background, by the background of the picture's corner.
  static std::size_t Drawn(const std::vector<std::uint32_t>& pixels) {
    std::size_t drawn = 0;
    // The first pixel is looked at only inside the loop, so an empty picture counts as 0.
    for (std::uint32_t pixel : pixels) drawn += pixel != pixels.front() ? 1 : 0;
    return drawn;
  }
  // The widest row of drawn pixels.
  static int WidestRow(const std::vector<std::uint32_t>& pixels) {
    int widest = 0;
    for (int y = 0; y < kHeight; ++y) {
      // The start values lie outside the row on either side. A row with nothing drawn gives -1 -
      // 160 + 1 = -160, which the maximum discards, and one drawn from 70 to 89 gives 20. Gaps
      // between drawn pixels count towards the width.
      int left = kWidth, right = -1;
      for (int x = 0; x < kWidth; ++x)
        if (pixels[static_cast<std::size_t>(y * kWidth + x)] != pixels.front()) left = std::min(left, x), right = x;
      widest = std::max(widest, right - left + 1);
    }
    return widest;
  }
};

TEST_F(CutterPageSheetTest, ThePictureShowsThePlansCutterAndFollowsItsChanges) {
  const auto raster = SheetOf(5124);
  CCutterPage* page = ToolPage(*raster);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->OnInitDialog());
  // A ball on a long body: the picture is fitted to the taller body, so the ball is narrow in it.
  for (const auto& [id, text] : {std::pair{ParameterId::ToolCutterDiameter, u"6"}, {ParameterId::ToolCornerRadius, u"3"},
                                 {ParameterId::ToolFluteLength, u"20"}, {ParameterId::ToolBodyLength, u"40"},
                                 {ParameterId::ToolShankDiameter, u"6"}})
    ASSERT_TRUE(raster->SetParameterText(id, text));
  // The texts were set on the sheet, so the page is told to update before its picture is taken.
  page->UpdateControls(true);
  std::vector<std::uint32_t> slim;
  ASSERT_TRUE(page->Picture(kWidth, kHeight, slim));
  ASSERT_EQ(slim.size(), static_cast<std::size_t>(kWidth * kHeight));
  // The mask keeps the lower 24 bits, so the top byte of the pixel does not matter.
  EXPECT_EQ(slim.front() & 0xFFFFFFu, 0xFFFFFFu) << "the graphics background, white by default";
  // The picture has 160 x 200 = 32000 pixels, so more than 1600 of them must differ from the
  // background.
  EXPECT_GT(Drawn(slim), slim.size() / 20) << "the tool fills a good part of the picture";
  // The first and last pixels are opposite corners, and a tool reaching into just one of them
  // would make them differ.
  EXPECT_EQ(slim.front(), slim.back()) << "fitted with a margin";

  // Only the diameter changes; the corner radius, flute, body and shank keep their values.
  ASSERT_TRUE(raster->SetParameterText(ParameterId::ToolCutterDiameter, u"20"));
  page->UpdateControls(true);
  std::vector<std::uint32_t> wide;
  ASSERT_TRUE(page->Picture(kWidth, kHeight, wide));
  EXPECT_NE(wide, slim);

  // The diameter grows from 6 to 20, a little over three times. Asking for twice the width leaves
  // room for a different fit and for whole pixels.
  EXPECT_GT(WidestRow(wide), 2 * WidestRow(slim)) << "the wider cutter is drawn wider";
}

TEST_F(CutterPageSheetTest, RequiredBodyLengthAndContactOffsetShowOnlyWithAReferenceTool) {
  // The contact area plan's tool page carries the contact offset; no reference is shown outside holder checks.
  const auto contact = SheetOf(5172);
  CCutterPage* page = ToolPage(*contact);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->OnInitDialog());
  CString label, text;
  // Starts at true, so the false expected below must come from Readout.
  bool shown = true;
  ASSERT_TRUE(page->Readout(label, text, shown));
  EXPECT_EQ(label, CString(u"Required body length"));
  EXPECT_FALSE(shown);
  CPlanParameterCtrl* offset = page->FindControl(ParameterId::BoundaryOffsetContact);
  ASSERT_NE(offset, nullptr) << "the contact offset is a row of the tool page";
  // The row exists on this page and is merely hidden, unlike on the sheet below.
  EXPECT_FALSE(offset->Window().visible);
  const auto raster = SheetOf(5124);
  ASSERT_TRUE(ToolPage(*raster)->OnInitDialog());
  // The page for plan type 5124 has no such row at all, so the search returns null instead of a
  // hidden control.
  EXPECT_EQ(ToolPage(*raster)->FindControl(ParameterId::BoundaryOffsetContact), nullptr);
}

}  // namespace
