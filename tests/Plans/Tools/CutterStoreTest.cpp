// The recent-tool stores: what a stored list loads as, how a new tool joins it, and the keys it is saved
// back under, checked in a map of settings.

#include "Database/DatabaseTestSupport.h"
#include "Plans/Tools/RunToolStores.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/TextFormat.h"

#include <gtest/gtest.h>

namespace {

// Both keys are section paths under the Maker root. A record's own section is the key plus a
// backslash, the record name and its number.
const CString kCutterKey = kRecentCutterListKey;
const CString kDrillKey = kRecentDrillingToolListKey;

// Only the diameter and the XY thickness vary, so two calls with the same diameter text describe
// the same tool to a store. The holder text is non-empty on purpose: a record with an empty one is
// dropped on loading.
CutterRecord Tool(const char16_t* diameter, const char16_t* thicknessXY = u"0") {
  CutterRecord record;
  record.toolLibraryCatalogue = u"\"\"";
  record.toolLibraryToolTipID = -1;
  record.toolLibraryToolHolderID = -1;
  record.cutterDiameter = diameter;
  record.cornerRadius = u"0";
  record.taperAngle = u"0";
  record.fluteLength = u"20";
  record.shankDiameter = u"10";
  record.bodyLength = u"30";
  record.toolHolder = u"[r: ]";
  record.toolHolderThickness = u"1";
  record.thicknessXY = thicknessXY;
  record.thicknessZ = u"0";
  // This number is fixed whatever the diameter text says. 1.25 is exact in binary, so the round
  // trip can be compared with plain equality.
  record.evalCutterDiameter = 1.25;
  return record;
}

// Lists the diameters from front to back, so one comparison checks both which tools are held and
// their order, newest first.
std::vector<std::string> Diameters(const CCutterStore& store) {
  std::vector<std::string> diameters;
  for (const CutterRecord& record : store.Records()) diameters.push_back(record.cutterDiameter.ToUtf8());
  return diameters;
}

// A store writes itself back when it is destroyed, so the tests close it in an inner block before
// looking at the saved keys.
class CutterStoreTest : public ::testing::Test {
protected:
  CString Stored(const CString& key, const char16_t* name) {
    // The fallback text tells a value that is missing from one stored as empty text.
    return settings_.GetString(SettingsRoot::Maker, key, name, u"<absent>");
  }
  // Writes the tool as record n of the cutter store, as an earlier run would have.
  void StoreRecord(int n, const CutterRecord& record, const CString& storeKey = kCutterKey,
                   const char16_t* format = u"%s\\Cutter%d") {
    record.Write(settings_, Format(format, storeKey, n));
  }
  void StoreMaximum(int maximum, const CString& storeKey = kCutterKey, const char16_t* name = u"MaxMRUCutters") {
    // A failing ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(settings_.WriteInt(SettingsRoot::Maker, storeKey, name, maximum));
  }

  // Must stay declared before settings_, which is built from it: members are initialised in
  // declaration order.
  std::shared_ptr<CMapSettingsBackend> backend_ = std::make_shared<CMapSettingsBackend>();
  KernelSettings settings_{backend_};
};

TEST_F(CutterStoreTest, RecordKeysAndDefaultMaximum) {
  CCutterStore cutters(&settings_);
  CDrillingToolStore drills(&settings_);
  EXPECT_EQ(cutters.GetRecordKeyPath(3).ToUtf8(), "6.0\\DialogData\\CutterPage\\Recent Cutter List\\Cutter3");
  EXPECT_EQ(drills.GetRecordKeyPath(1).ToUtf8(), "6.0\\DialogData\\CutterPage\\Recent Drilling Tool List\\Drilling Tool1");
  EXPECT_TRUE(cutters.IsEmpty());
  // With nothing stored, Load falls back to a maximum of 20 and returns it.
  EXPECT_EQ(cutters.Load(), 20);
  EXPECT_EQ(drills.Load(), 20);
}

TEST_F(CutterStoreTest, AddRecentMovesTheSameToolToTheFrontAndKeepsTheMaximum) {
  CCutterStore store(&settings_);
  store.Load();
  // Each new tool goes in at the front, so the list reads in reverse order of adding.
  for (const char16_t* diameter : {u"1", u"2", u"3", u"4"}) store.AddRecent(Tool(diameter));
  EXPECT_EQ(Diameters(store), (std::vector<std::string>{"4", "3", "2", "1"}));
  // The same tool as the third entry: it moves to the front, the others keep their order.
  store.AddRecent(Tool(u"2"));
  EXPECT_EQ(Diameters(store), (std::vector<std::string>{"2", "4", "3", "1"}));
  // 10 and 10.0 are different tools.
  store.AddRecent(Tool(u"10"));
  store.AddRecent(Tool(u"10.0"));
  EXPECT_EQ(store.Records().size(), 6u);
  // Differing only in a thickness is the same tool: the newer replaces the older.
  store.AddRecent(Tool(u"10", u"0.5"));
  EXPECT_EQ(Diameters(store), (std::vector<std::string>{"10", "10.0", "2", "4", "3", "1"}));
  EXPECT_EQ(store.Records().front().thicknessXY, CString(u"0.5"));
  // The twenty-first distinct tool drops the oldest.
  for (int i = 0; i < 14; ++i) store.AddRecent(Tool(CString::FromUtf8("d" + std::to_string(i)).str().c_str()));
  // The 6 tools held plus 14 new ones make exactly 20, so "1" is still there; the next tool pushes
  // it out and leaves "3" last.
  EXPECT_EQ(store.Records().size(), 20u);
  EXPECT_EQ(Diameters(store).back(), "1");
  store.AddRecent(Tool(u"new"));
  EXPECT_EQ(store.Records().size(), 20u);
  EXPECT_EQ(Diameters(store).back(), "3");
}

TEST_F(CutterStoreTest, LoadClosesGapsAndSavingRenumbers) {
  StoreRecord(1, Tool(u"1"));
  // Number 2 is left out, so loading has to carry on past a gap instead of stopping at the first
  // missing record.
  StoreRecord(3, Tool(u"3"));
  CutterRecord noHolder = Tool(u"4");
  noHolder.toolHolder = CString();
  StoreRecord(4, noHolder);
  {
    CCutterStore store(&settings_);
    store.Load();
    EXPECT_EQ(Diameters(store), (std::vector<std::string>{"1", "3"}));
  }
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"CutterDiameter"), CString(u"1"));
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter2", u"CutterDiameter"), CString(u"3"));
  // The old sections 3 and 4 must go when the list is saved as 1 and 2. A leftover Cutter3 would
  // load diameter 3 a second time.
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter3", u"CutterDiameter"), CString(u"<absent>"));
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter4", u"CutterDiameter"), CString(u"<absent>"));
  // The maximum is written even though none was stored before.
  EXPECT_EQ(Stored(kCutterKey, u"MaxMRUCutters"), CString(u"20"));
  // Every field is written, the values so that they read back the same.
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"ToolLibraryToolTipID"), CString(u"-1"));
  EXPECT_EQ(settings_.GetDouble(SettingsRoot::Maker, kCutterKey + u"\\Cutter1", u"EvalCutterDiameter", 0), 1.25);
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"Thickness"), CString(u"<absent>"));
}

TEST_F(CutterStoreTest, OneStoredThicknessServesBothDirections) {
  const CString key = kCutterKey + u"\\Cutter1";
  CutterRecord old = Tool(u"6");
  old.Write(settings_, key);
  // Clears everything Write stored, so the section holds just the values below: one thickness and
  // no library fields.
  ASSERT_TRUE(backend_->DeleteSection(SettingsRoot::Maker, key));
  for (const auto& [name, value] :
       std::initializer_list<std::pair<const char16_t*, const char16_t*>>{{u"CutterDiameter", u"6"}, {u"CornerRadius", u"0"},
        {u"TaperAngle", u"0"}, {u"FluteLength", u"20"}, {u"ShankDiameter", u"6"}, {u"BodyLength", u"30"},
        {u"ToolHolder", u"[r: ]"}, {u"ToolHolderThickness", u"1"}, {u"Thickness", u"0.25"}, {u"EvalThickness", u"0.25"}})
    ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, key, name, value));
  CutterRecord record;
  ASSERT_TRUE(record.Read(settings_, key));
  EXPECT_EQ(record.thicknessXY, CString(u"0.25"));
  EXPECT_EQ(record.thicknessZ, CString(u"0.25"));
  EXPECT_EQ(record.evalThicknessXY, 0.25);
  EXPECT_EQ(record.evalThicknessZ, 0.25);
  // A missing ID reads as 0, not as the -1 that Tool() uses, and does not make Read fail.
  EXPECT_EQ(record.toolLibraryToolTipID, 0);
}

// The stored maximum is clamped for use: -1 acts as 0, and 1 << 30 becomes kLargestMaximum, which
// still leaves room for the 3 stored records and a fourth.
TEST_F(CutterStoreTest, StoredMaximumLimitsTheList) {
  struct Case {
    int stored;
    std::size_t loaded, afterAdding;
  } cases[] = {
      {0, 0, 0},
      {2, 2, 2},
      {-1, 0, 0},
      {1 << 30, 3, 4},
  };
  for (const Case& c : cases) {
    // Each case needs an empty map, since the store of the case before has saved its records and
    // maximum into the old one.
    backend_ = std::make_shared<CMapSettingsBackend>();
    settings_ = KernelSettings(backend_);
    for (int n = 1; n <= 3; ++n) StoreRecord(n, Tool(CString::FromUtf8(std::to_string(n)).str().c_str()));
    StoreMaximum(c.stored);
    {
      CCutterStore store(&settings_);
      EXPECT_EQ(store.Load(), std::clamp(c.stored, 0, CCutterStore::kLargestMaximum)) << c.stored;
      EXPECT_EQ(store.Records().size(), c.loaded) << c.stored;
      store.AddRecent(Tool(u"new"));
      EXPECT_EQ(store.Records().size(), c.afterAdding) << c.stored;
    }
    // The maximum is saved as it was stored; a store that keeps nothing writes no record.
    EXPECT_EQ(Stored(kCutterKey, u"MaxMRUCutters").ToUtf8(), std::to_string(c.stored));
    // With a maximum of 0 or -1 the three records written above are removed as well, not just left
    // unread.
    EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"CutterDiameter") != CString(u"<absent>"), c.afterAdding > 0)
        << c.stored;
  }
}

TEST_F(CutterStoreTest, TheTwoStoresKeepTheirOwnKeys) {
  StoreRecord(1, Tool(u"7"), kCutterKey);
  {
    CDrillingToolStore drills(&settings_);
    drills.Load();
    EXPECT_TRUE(drills.IsEmpty());
    drills.AddRecent(Tool(u"8.5"));
  }
  EXPECT_EQ(Stored(kDrillKey + u"\\Drilling Tool1", u"CutterDiameter"), CString(u"8.5"));
  EXPECT_EQ(Stored(kDrillKey, u"MaxMRUDrillingTools"), CString(u"20"));
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"CutterDiameter"), CString(u"7"));
  {
    CCutterStore cutters(&settings_);
    cutters.Load();
    cutters.AddRecent(Tool(u"9"));
  }
  // The added 9 takes number 1 and the loaded 7 is renumbered to 2, while the drilling record
  // stays as it was.
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"CutterDiameter"), CString(u"9"));
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter2", u"CutterDiameter"), CString(u"7"));
  EXPECT_EQ(Stored(kDrillKey + u"\\Drilling Tool1", u"CutterDiameter"), CString(u"8.5"));
}

TEST_F(CutterStoreTest, TheRunsDatabaseLoadsTheStoresAndSavesThemWhenItGoes) {
  StoreRecord(1, Tool(u"5"));
  {
    testing_support::TestDatabase database;
    EXPECT_EQ(RunToolStores(*database), nullptr);
    // Attaching loads the stores, so no Load call follows. The reference is good only while the
    // database lives, and settings_ must outlive the database because the saving happens as it is
    // destroyed.
    CRunToolStores& stores = AttachRunToolStores(*database, &settings_);
    EXPECT_EQ(RunToolStores(*database), &stores);
    EXPECT_EQ(Diameters(stores.cutters), std::vector<std::string>{"5"});
    stores.cutters.AddRecent(Tool(u"6"));
    stores.drillingTools.AddRecent(Tool(u"3.3"));
  }
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter1", u"CutterDiameter"), CString(u"6"));
  EXPECT_EQ(Stored(kCutterKey + u"\\Cutter2", u"CutterDiameter"), CString(u"5"));
  EXPECT_EQ(Stored(kDrillKey + u"\\Drilling Tool1", u"CutterDiameter"), CString(u"3.3"));
}

}  // namespace
