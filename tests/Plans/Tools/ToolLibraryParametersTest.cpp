// Tool-library rows reach a plan by column name: tip before holder, only literals from text columns, and a
// later change by hand detaches the plan from the library.

#include "Database/DatabaseTestSupport.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Plans/Tools/ToolLibraryRecord.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "ToolCatalogueFixture.h"
#include "support/MacroHarness.h"
#include "Runtime/Ids.h"

namespace {

using tool_catalogue::CatalogueTest;

// Follows a catalogue row on its way into a plan. A query's row is read into a CToolLibraryRecord,
// whose names, value texts and flags share one index, and LoadToolLibraryParameters sets the plan
// parameters that bear those names. The load takes the catalogue name and the two ids from the
// plan itself, so the tests write them with Select first. The editor remembers which parameters
// the library set, and a later change to one of them clears the selection. Load reports a refusal
// by throwing, whereas ApplyToolLibraryEntry returns false and logs the reason.
constexpr std::int32_t kUVFineFinishingMacroType = 5224;

TEST(ToolLibraryLiteralTest, TextFieldsAreTakenOnlyAsLiteralsOfTheParameterType) {
  // Only `reals` is built with 0 in place of Singlet: it takes bracketed lists and refuses a bare
  // 6.
  const CMacroType real(CMacroType::Real, CMacroType::Singlet), integer(CMacroType::Int, CMacroType::Singlet),
      boolean(CMacroType::Bool, CMacroType::Singlet), text(CMacroType::String, CMacroType::Singlet),
      reals(CMacroType::Real, 0), entity(CMacroType::Entity, CMacroType::Singlet);
  // Blanks around a number and a missing digit on one side of the point are accepted, but units,
  // calls, sums and an exponent without digits are not. A string has to be one quoted text, and an
  // escaped quote inside it is refused too. A list has to start with r: and may be empty. The
  // entity type takes no text, not even 5.
  struct Case {
    CMacroType type;
    const char16_t* text;
    bool taken;
  } cases[] = {
      {real, u"6", true},
      {real, u" -2.5e-3 ", true},
      {real, u".5", true},
      {real, u"6.", true},
      {real, u"6 mm", false},
      {real, u"ToolCutterDiameter()", false},
      {real, u"1 + 2", false},
      {real, u"", false},
      {real, u"1e", false},
      {integer, u"12", true},
      {integer, u"1.5", false},
      {boolean, u"true", true},
      {boolean, u"falsey", false},
      {text, u"\"Ball 6\"", true},
      {text, u"Ball", false},
      {text, u"\"a\" + DeleteFile(\"x\")", false},
      {text, u"\"a\\\"b\"", false},
      {reals, u"[r: 0, 0, 20, 30]", true},
      {reals, u"[r: ]", true},
      {reals, u"[r:-1.5,2]", true},
      {reals, u"[i: 0, 1]", false},
      {reals, u"[r: 0, 0", false},
      {reals, u"[r: 0, DeleteFile(\"x\")]", false},
      {reals, u"6", false},
      {entity, u"5", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsToolLibraryLiteral(c.type, c.text), c.taken) << CString(c.text).ToUtf8();
}

class ToolLibraryRecordTest : public CatalogueTest {};

TEST_F(ToolLibraryRecordTest, FieldsBecomeNamesAndValueTextsByTheirKind) {
  // The declared column type counts as well as the stored value: Coolant holds 1 but is declared
  // BOOLEAN and becomes true, while the INTEGER columns keep their digits. The REAL 6.0 is written
  // as 6.
  MakeCatalogue(
      "CREATE TABLE ToolTip (ToolTipID INTEGER, Description TEXT, Diameter REAL, Tenth REAL, Coolant BOOLEAN,"
      " Teeth INTEGER, Missing REAL, Picture BLOB, Huge INTEGER, Endless REAL, Untyped);"
      "INSERT INTO ToolTip VALUES (5, 'Ball 6', 6.0, 0.1, 1, -4, NULL, X'0102', 5000000000, 9e999, 'x');");
  CToolLibraryConnection connection(settings_.get());
  ASSERT_TRUE(connection.Open(u"Test"));
  CToolLibraryRecord record;
  ASSERT_TRUE(ReadToolLibraryRecord(connection.QueryToolTipRow(5, -1, -1), record));
  const std::vector<CString> names = {u"ToolTipID", u"Description", u"Diameter", u"Tenth",   u"Coolant", u"Teeth",
                                      u"Missing",   u"Picture",     u"Huge",     u"Endless", u"Untyped"};
  // Fields no parameter can take are there too, marked, so that a plan asking for one is refused.
  const std::vector<CString> values = {u"5",    u"Ball 6",     u"6",          u"0.1",      u"true", u"-4",
                                       u"NULL", u"a binary value", u"5000000000", u"infinity", u"x"};
  EXPECT_EQ(record.names, names);
  EXPECT_EQ(record.values, values);
  // Set for the two columns that hold a text, Description and Untyped; the latter has no declared
  // type, so the stored value decides.
  EXPECT_EQ(record.textFields,
            (std::vector<bool>{false, true, false, false, false, false, false, false, false, false, true}));
  // Set for the NULL, the blob, 5000000000, which is above the 32-bit limit of 2147483647, and
  // 9e999, which SQLite reads as infinity.
  EXPECT_EQ(record.unusable,
            (std::vector<bool>{false, false, false, false, false, false, true, true, true, true, false}));
  // At the end nothing is appended.
  EXPECT_FALSE(ReadToolLibraryRecord(connection.QueryToolTipRow(6, -1, -1), record));
  // The record from tip 5 is passed in again, so a read that appended to it or cleared it would
  // change the count of eleven.
  EXPECT_EQ(record.names.size(), names.size());
}

class ToolLibraryParametersTest : public CatalogueTest {
protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // The plan classes are registered before the database is asked for the plan that the editor
    // works on.
    RegisterPlanFramework();
    editor_ = std::make_unique<CPlanEditor>(database_.get(), database_->GetSingletonEntity(kUVFineFinishingMacroType));
  }
  // The catalogue is given as macro text and brings its own quotes, as in "\"Test\"". An id of -1
  // means that no row of that table is selected.
  void Select(const char16_t* catalogue, std::int32_t tip, std::int32_t holder) {
    ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryCatalogue, catalogue));
    ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolLibraryToolTipID, CString::FromUtf8(std::to_string(tip))));
    ASSERT_TRUE(
        editor_->SetParameterText(ParameterId::ToolLibraryToolHolderID, CString::FromUtf8(std::to_string(holder))));
  }
  double Real(ParameterId id) {
    // No test expects -99, so a parameter that cannot be evaluated does not pass for a good value.
    double value = -99;
    EXPECT_TRUE(editor_->Evaluator().GetParameter(id, value)) << id;
    return value;
  }
  RealList Reals(ParameterId id) {
    RealList list;
    EXPECT_TRUE(editor_->Evaluator().GetListParameter(id, list)) << id;
    return list;
  }
  std::vector<double> Values(const RealList& list) {
    std::vector<double> values;
    for (int i = 0; i < list.GetCount(); ++i) values.push_back(list[i]);
    return values;
  }
  std::int32_t Int(ParameterId id) {
    // Here -1 is a real answer, the id of an empty selection, so it could not serve as the
    // starting value.
    std::int32_t value = -99;
    EXPECT_TRUE(editor_->Evaluator().GetParameter(id, value)) << id;
    return value;
  }

  MacroLogCapture capture_;
  testing_support::TestDatabase database_;
  // Declared after database_ and therefore destroyed before it, since the editor was given a
  // pointer to that database.
  std::unique_ptr<CPlanEditor> editor_;
};

TEST_F(ToolLibraryParametersTest, NothingIsLoadedWithoutACatalogueOrARecord) {
  MakeCatalogue(tool_catalogue::kShopTables);
  // The first load finds no catalogue selected, the second a catalogue with both ids at -1. Both
  // count as successes that set nothing.
  EXPECT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  Select(u"\"Test\"", -1, -1);
  EXPECT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  EXPECT_TRUE(editor_->ToolLibraryParameters().empty());
  // 10 is the value the plan starts with; tip 5 would have made it 6.
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 10.0);
  // A catalogue that does not open with a record named is refused; nothing changes.
  Select(u"\"Unknown\"", 5, -1);
  EXPECT_THROW(LoadToolLibraryParameters(*editor_, settings_.get()), CToolLibraryError);
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 10.0);
  EXPECT_TRUE(editor_->ToolLibraryParameters().empty());
}

TEST_F(ToolLibraryParametersTest, TipAloneSetsItsColumnsAndIsRemembered) {
  MakeCatalogue(tool_catalogue::kShopTables);
  Select(u"\"Test\"", 5, -1);
  ASSERT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 6.0);
  EXPECT_EQ(Real(ParameterId::ToolCornerRadius), 3.0);
  // The column is an INTEGER and the parameter is read as a real: a whole number is accepted for
  // it.
  EXPECT_EQ(Real(ParameterId::ToolFluteLength), 20.0);
  EXPECT_EQ(Real(ParameterId::ToolHolderThickness), 1.0) << "the holder row was not read";
  // ToolTipID matches no parameter; the NULL definition is skipped; the ids are sorted.
  EXPECT_EQ(editor_->ToolLibraryParameters(),
            (std::vector<ParameterId>{ParameterId::ToolCornerRadius, ParameterId::ToolFluteLength,
                                      ParameterId::ToolCutterDiameter}));
}

TEST_F(ToolLibraryParametersTest, TipFieldWinsOverAHolderFieldOfTheSameName) {
  // In the shop tables this tip field is NULL, so it needs a list of its own before it can compete
  // with the holder's.
  MakeCatalogue(std::string(tool_catalogue::kShopTables) +
                "UPDATE ToolTip SET ToolHolderDefinition = '[r: 1, 1, 2, 2]' WHERE ToolTipID = 5;");
  Select(u"\"Test\"", 5, 2);
  ASSERT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  // Both rows carry a definition and the holder's {0, 0, 20, 30} is passed over. The thickness
  // exists in the holder row alone, so it still arrives.
  EXPECT_EQ(Values(Reals(ParameterId::ToolHolderDefinition)), (std::vector<double>{1, 1, 2, 2}));
  EXPECT_EQ(Real(ParameterId::ToolHolderThickness), 0.5);
}

TEST_F(ToolLibraryParametersTest, HolderDefinitionTextBecomesTheListAndHandChangeReleasesTheLink) {
  MakeCatalogue(tool_catalogue::kShopTables);
  Select(u"\"Test\"", 5, 2);
  ASSERT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  // The tip row has this column too, but its NULL does not count as a value, so the holder's text
  // fills the list.
  EXPECT_EQ(Values(Reals(ParameterId::ToolHolderDefinition)), (std::vector<double>{0, 0, 20, 30}));
  // Changing a parameter that did not come from the library keeps the link.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolThicknessXY, u"0.1"));
  EXPECT_EQ(editor_->Evaluator().GetStringParameter(ParameterId::ToolLibraryCatalogue), CString(u"Test"));
  // The diameter is one of the remembered library parameters. Setting it by hand clears the
  // catalogue name, puts both ids back to -1 and forgets the remembered list, while the typed 8
  // stays.
  ASSERT_TRUE(editor_->SetParameterText(ParameterId::ToolCutterDiameter, u"8"));
  EXPECT_EQ(editor_->Evaluator().GetStringParameter(ParameterId::ToolLibraryCatalogue), CString());
  EXPECT_EQ(Int(ParameterId::ToolLibraryToolTipID), -1);
  EXPECT_EQ(Int(ParameterId::ToolLibraryToolHolderID), -1);
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 8.0);
  EXPECT_EQ(Real(ParameterId::ToolCornerRadius), 3.0) << "the library's values stay, detached";
  EXPECT_TRUE(editor_->ToolLibraryParameters().empty());
}

TEST_F(ToolLibraryParametersTest, SelectingAgainReleasesWhenTheSelectionCameFromTheLibrary) {
  // This tip table has a column named after the plan's own holder id parameter. Loading tip 5
  // therefore writes 2 into the selection and remembers that id as a value from the library.
  MakeCatalogue("CREATE TABLE ToolTip (ToolTipID INTEGER, ToolLibraryToolHolderID INTEGER, ToolCutterDiameter REAL);"
                "INSERT INTO ToolTip VALUES (5, 2, 6.0);"
                "CREATE TABLE ToolHolder (ToolHolderID INTEGER, Description TEXT);");
  Select(u"\"Test\"", 5, -1);
  ASSERT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  EXPECT_EQ(Int(ParameterId::ToolLibraryToolHolderID), 2);
  editor_->SetToolLibrarySelection(u"\"Other\"", 7, 8);
  // The holder id came from the library: setting it released the link after the catalogue was written.
  EXPECT_EQ(editor_->Evaluator().GetStringParameter(ParameterId::ToolLibraryCatalogue), CString());
  // Neither 7 nor 8 is left: the release puts both ids back to -1, just as after a change by hand.
  EXPECT_EQ(Int(ParameterId::ToolLibraryToolTipID), -1);
  EXPECT_EQ(Int(ParameterId::ToolLibraryToolHolderID), -1);
}

TEST_F(ToolLibraryParametersTest, ColumnNamesCompareExactly) {
  // SQLite compares column names without regard to case, so the exact match is a rule of the
  // loader, not of the database.
  MakeCatalogue("CREATE TABLE ToolTip (ToolTipID INTEGER, toolcutterdiameter REAL, ToolCornerRadius REAL);"
                "INSERT INTO ToolTip VALUES (5, 6.0, 1.0);");
  Select(u"\"Test\"", 5, -1);
  ASSERT_TRUE(LoadToolLibraryParameters(*editor_, settings_.get()));
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 10.0);
  EXPECT_EQ(Real(ParameterId::ToolCornerRadius), 1.0);
  EXPECT_EQ(editor_->ToolLibraryParameters(), std::vector<ParameterId>{ParameterId::ToolCornerRadius});
}

// A text column that is no literal of the parameter it names refuses the row, and nothing of it is set; only
// a list parameter may be left out when its field is empty.
TEST_F(ToolLibraryParametersTest, TextFieldsThatAreNotLiteralsRefuseTheRow) {
  // The refusal quotes just the first 40 characters and three dots, so its length does not grow
  // with the field.
  const std::string longText(100000, 'x');
  struct Case {
    std::string diameter, flute, refusal;
  } cases[] = {
      {"DeleteFile(\"/etc/x\") ? 1 : 2", "20", "gives \"DeleteFile(\"/etc/x\") ? 1 : 2\" for ToolCutterDiameter"},
      {"6", longText, "gives \"" + std::string(40, 'x') + "...\" for ToolFluteLength"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The second round builds its table at the same path, where the first round's ToolTip would
    // make CREATE TABLE fail. Removing a file that does not exist is no error.
    std::filesystem::remove(folder_ / "Test.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / "Test.db").string().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE ToolTip (ToolTipID INTEGER, ToolCutterDiameter TEXT, ToolCornerRadius TEXT,"
                     " ToolFluteLength TEXT, ToolHolderDefinition TEXT);", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // The two texts are bound, so their quotes and their length need no treatment in the SQL.
    sqlite3_prepare_v2(db, "INSERT INTO ToolTip VALUES (5, ?, '2.5', ?, NULL)", -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, c.diameter.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, c.flute.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    // sqlite3_close refuses to close a database that still has an open statement, so the statement
    // is finalized first.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    NameCatalogue(u"Test", (folder_ / "Test.db").string());
    Select(u"\"Test\"", 5, -1);
    try {
      LoadToolLibraryParameters(*editor_, settings_.get());
      ADD_FAILURE() << "not refused";
    } catch (const CToolLibraryError& error) {
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
    // In the second case the diameter 6 is a good literal and stands before the bad flute length,
    // yet the plan keeps 10. The corner radius 2.5 is good in both cases and stays at 5. The whole
    // row is thus checked before anything is set.
    EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 10.0);
    EXPECT_EQ(Real(ParameterId::ToolCornerRadius), 5.0);
  }
}

TEST_F(ToolLibraryParametersTest, BrokenCatalogueIsRefusedWithALoggedError) {
  MakeCatalogue("CREATE TABLE ToolTip (ToolTipID INTEGER, ToolCutterDiameter REAL); INSERT INTO ToolTip VALUES (5, 6);");
  folder_.Write("text.db", "not a database");
  NameCatalogue(u"Text", (folder_ / "text.db").string());
  // The tip row reads, the holder table is missing: nothing of the tip is set either.
  Select(u"\"Test\"", 5, 2);
  EXPECT_THROW(LoadToolLibraryParameters(*editor_, settings_.get()), CToolLibraryError);
  // The same selection that made the load throw: here the failure becomes a false and a line in
  // the log.
  EXPECT_FALSE(ApplyToolLibraryEntry(*editor_, settings_.get()));
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 10.0);
  // The catalogue opened and a query failed, so the line carries SQLite's reason. For the Text
  // catalogue further down, opening itself fails and the line names the file as well.
  EXPECT_EQ(capture_.Lines().back(),
            "The tool library catalogue Test could not be read (no such table: ToolHolder): the plan was not made.");
  Select(u"\"Text\"", 5, -1);
  EXPECT_FALSE(ApplyToolLibraryEntry(*editor_, settings_.get()));
  EXPECT_EQ(capture_.Lines().back(), "The tool library catalogue Text cannot be used: The file " +
                                         (folder_ / "text.db").string() +
                                         " is not a tool library database (file is not a database). The plan was not made.");
  EXPECT_EQ(Real(ParameterId::ToolCutterDiameter), 10.0);
}

TEST_F(ToolLibraryParametersTest, NewMachiningPlansStartWithTheDefaultCatalogue) {
  ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibrarySection, u"DefaultCatalogue", u"Shop"));
  // CreateEntity is handed no settings, so the default catalogue has to come from the backend
  // installed for the whole process, and it has to be in place first.
  KernelSettings::InstallBackend(backend_);
  CEntityKey key;
  const bool created = database_->CreateEntity(5124, key);
  // The backend is taken out before `created` is asserted, because a failing ASSERT leaves the
  // test at once.
  KernelSettings::InstallBackend(nullptr);
  ASSERT_TRUE(created);
  CEntityHolderR<CPlanBase> plan(database_.get(), key, true);
  // The default is stored as macro text, so the setting Shop appears as a quoted string.
  EXPECT_EQ(plan->FindParameter(ParameterId::ToolLibraryCatalogue).defaultExpression, CString(u"\"Shop\""));
  EXPECT_EQ(plan->FindParameter(ParameterId::ToolLibraryToolTipID).defaultExpression, CString(u"-1"));
  EXPECT_EQ(plan->FindParameter(ParameterId::ToolLibraryToolHolderID).defaultExpression, CString(u"-1"));
}

}  // namespace
