// The descriptions of a catalogue's tips and holders for scripts, and plans that CreatePlan makes with their
// tool from a catalogue: the rows override the macro's values, and a plan whose tool the catalogue cannot
// give is not made, with the reason logged.

#include "SystemFunctionTestSupport.h"

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/Tools/ToolCatalogueFixture.h"
#include "Runtime/Ids.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace {

// A catalogue here is an SQLite file in folder_ that scripts reach by name: the name is looked up
// in the kernel settings, which give the path. The helpers wrap a call in a macro function f,
// compile it on database_ and unpack the single result.
class ToolLibraryNativesTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterPlanFramework();
    SystemFunctionTest::SetUp();
    backend_ = std::make_shared<CMapSettingsBackend>();
    // From here on the kernel reads its settings through backend_, so a catalogue written there is
    // one that scripts can find.
    KernelSettings::InstallBackend(backend_);
  }
  void TearDown() override {
    // The installed backend is shared by the whole process, so it is taken out again to keep this
    // test's catalogues from showing up in later tests.
    KernelSettings::InstallBackend(nullptr);
    SystemFunctionTest::TearDown();
  }
  // Builds the file as name.db in folder_ and enters its path in the settings under the same name.
  // The SQL must create the tables itself.
  void MakeCatalogue(const std::string& sql, const char16_t* name = u"Test") {
    const std::filesystem::path path = folder_ / (CString(name).ToUtf8() + ".db");
    tool_catalogue::BuildCatalogue(path, sql);
    ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, name,
                                CString::FromUtf8(path.string())));
  }
  std::string Description(const std::string& call) {
    EXPECT_TRUE(Recompile("string f() { return " + call + "; }", database_.get())) << Log();
    CMacroList result(CMacroType::String, false);
    EXPECT_TRUE(Program().CallFunction(u"f", &result)) << Log();
    return result.GetCount() == 1 ? result.GetString(0).ToUtf8() : "<none>";
  }
  // Both arguments are the insides of macro string lists, and the nth text is the value of the nth
  // name, so the lists must be equally long. Each item brings its own quotes, and a text value
  // needs a second, escaped pair inside them because the value is itself written as a macro
  // literal. A null key comes back when no single entity was returned.
  CEntityKey Create(const std::string& names, const std::string& texts) {
    EXPECT_TRUE(Recompile("entity f() { return CreatePlan(5224, [s: ], [e: ], [s: " + names + "], [s: " + texts +
                              "], false); }",
                          database_.get()))
        << Log();
    CMacroList result(CMacroType::Entity, false);
    EXPECT_TRUE(Program().CallFunction(u"f", &result)) << Log();
    return result.GetCount() == 1 ? CEntityKey(result.GetEntity(0)) : CEntityKey();
  }
  double Real(CEntityKey plan, ParameterId id) {
    EvaPlan evaluator(database_.get(), plan);
    // If the read fails without setting a value, the caller gets -99, which no test expects.
    double value = -99;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }

  TempFolder folder_;
  std::shared_ptr<CMapSettingsBackend> backend_;
  testing_support::TestDatabase database_;
};

TEST_F(ToolLibraryNativesTest, DescriptionsOfTipsAndHolders) {
  // The extra rows come after the shop tables, because the INSERT needs the ToolTip table to
  // exist. Tip 6 has no description and tip 7 has a number in place of a text.
  MakeCatalogue(std::string(tool_catalogue::kShopTables)
                    .append("INSERT INTO ToolTip (ToolTipID, Description) VALUES (6, NULL), (7, 12.5);"));
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", 5)"), "Ball 6");
  EXPECT_EQ(Description("GetToolHolderDescription(\"Test\", 2)"), "HSK 63");
  // A number in the Description column is given as its text.
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", 7)"), "12.5");
  EXPECT_TRUE(log_.empty()) << Log();
  // No such catalogue, no such row, and a missing file: the empty text, quietly.
  EXPECT_EQ(Description("GetToolTipDescription(\"Unknown\", 5)"), "");
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", -7)"), "");
  // The setting exists but its file was never made, unlike "Unknown" above, which has no setting
  // at all.
  ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, u"Gone",
                              CString::FromUtf8((folder_ / "gone.db").string())));
  EXPECT_EQ(Description("GetToolHolderDescription(\"Gone\", 2)"), "");
  // Recompile does not clear the log, so this covers every call since the start of the test.
  EXPECT_TRUE(log_.empty()) << Log();
  // A null description is the one error, logged.
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", 6)"), "");
  EXPECT_TRUE(Logged("The tool library catalogue Test could not be read: the Description column of ToolTip row "
                     "ToolTipID = 6 is NULL, not a text")) << Log();
}

TEST_F(ToolLibraryNativesTest, CreatePlanTakesTheCatalogueRowsOverTheMacroValues) {
  MakeCatalogue(tool_catalogue::kShopTables);
  const CEntityKey plan = Create("\"ToolCutterDiameter\", \"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\", "
                                 "\"ToolLibraryToolHolderID\"",
                                 "\"10\", \"\\\"Test\\\"\", \"5\", \"2\"");
  ASSERT_FALSE(plan.IsNull());
  // The macro asked for a diameter of 10, but tip 5 has 6, and the catalogue wins. The corner
  // radius of 3 was not passed at all, so it can only come from the tip's row.
  EXPECT_EQ(Real(plan, ParameterId::ToolCutterDiameter), 6.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolCornerRadius), 3.0);
  EvaPlan evaluator(database_.get(), plan);
  RealList holder;
  ASSERT_TRUE(evaluator.GetListParameter(ParameterId::ToolHolderDefinition, holder));
  EXPECT_EQ(holder.GetCount(), 4);
  EXPECT_FALSE(Logged("tool library")) << Log();
}

// A catalogue that is being written by another process: it holds the write lock until told to let go.
class WritingProcess {
public:
  // The child reports through locked_ and waits on release_. The constructor blocks until the
  // report arrives, so once it returns the lock is either held or known to have failed.
  explicit WritingProcess(const std::filesystem::path& path) {
    // When a pipe cannot be made, child_ stays -1 and the destructor has nothing to stop.
    if (pipe(locked_) != 0 || pipe(release_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      sqlite3* db = nullptr;
      char done = 0;
      // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. The update is never
      // committed, so the catalogue's rows stay as they were.
      const bool holding = sqlite3_open(path.string().c_str(), &db) == SQLITE_OK &&
                           sqlite3_exec(db, "BEGIN EXCLUSIVE; UPDATE ToolTip SET Description = 'busy';", nullptr,
                                        nullptr, nullptr) == SQLITE_OK;
      done = holding ? 1 : 2;
      // Sends 1 for a held lock or 2 for a failure, then blocks in read with the transaction still
      // open; that wait is what keeps the file locked.
      if (write(locked_[1], &done, 1) != 1 || read(release_[0], &done, 1) != 1) _exit(3);
      // _exit ends the child without running the exit handlers and static destructors it inherited
      // from the test program.
      _exit(0);
    }
    char state = 0;
    // The test on child_ comes first, because after a failed fork nobody would write to the pipe
    // and the read would block for good.
    holding_ = child_ > 0 && read(locked_[0], &state, 1) == 1 && state == 1;
  }
  ~WritingProcess() {
    if (child_ <= 0) return;
    const char go = 1;
    // One byte lets the child go; if it cannot be sent, the child is killed. Waiting for it in
    // both cases means the lock is gone and no zombie process is left when the destructor returns.
    if (write(release_[1], &go, 1) != 1) kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  bool Holding() const { return holding_; }

private:
  int locked_[2] = {-1, -1}, release_[2] = {-1, -1};
  pid_t child_ = -1;
  bool holding_ = false;
};

struct RefusalCase {
  const char* name;
  // How the catalogue "Test" is broken: the SQL after the shop tables, or a file put in its place.
  enum Kind { Sql, Missing, Folder, Empty, RandomBytes, CutShort, Locked, NotSetUp } kind;
  // Empty for the cases that spoil the file or the setting instead of the tables.
  const char* sql;
  int tip, holder;
  // May be just a piece of the logged line.
  const char* message;  // "%p" stands for the catalogue's file
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class ToolLibraryRefusalTest : public ToolLibraryNativesTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ToolLibraryRefusalTest, CreatePlanMakesNoPlanAndLogsWhy) {
  const RefusalCase& c = GetParam();
  // Must be the path MakeCatalogue uses for its default name, since the cases below damage that
  // very file.
  const std::filesystem::path file = folder_ / "Test.db";
  std::string sql = std::string(tool_catalogue::kShopTables) + c.sql;
  // Enough tips that the file spans many pages, so that cutting it short loses some of them.
  if (c.kind == RefusalCase::CutShort)
    for (int i = 100; i < 600; ++i)
      sql += "INSERT INTO ToolTip VALUES (" + std::to_string(i) + ", 'Tip " + std::string(200, 'x') + "', 6, 3, 20, NULL);";
  // NotSetUp leaves out both the file and its setting. All other kinds start from a complete
  // catalogue, so the setting is right and only the file or its rows are at fault.
  if (c.kind != RefusalCase::NotSetUp) MakeCatalogue(sql);
  // Declared outside the switch so that the lock lasts through the CreatePlan call and is released
  // at the end of the test.
  std::unique_ptr<WritingProcess> writer;
  switch (c.kind) {
    case RefusalCase::Missing: std::filesystem::remove(file); break;
    case RefusalCase::Folder:
      std::filesystem::remove(file);
      std::filesystem::create_directory(file);
      break;
    case RefusalCase::Empty: std::ofstream(file, std::ios::trunc).flush(); break;
    case RefusalCase::RandomBytes: {
      std::string bytes(8192, '\0');
      // The fixed seed gives the same bytes on each run, so the test cannot start with a valid
      // header by chance. The unsigned arithmetic wraps by definition.
      unsigned state = 12345;
      for (char& b : bytes) b = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
      break;
    }
    // The 500 added tips hold over 100,000 bytes of text. Halving the file keeps the header at its
    // start, so it still looks like a database but has lost pages.
    case RefusalCase::CutShort: std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); break;
    case RefusalCase::Locked:
      writer = std::make_unique<WritingProcess>(file);
      // Without the lock the plan could be made, and the test would say nothing about locking.
      ASSERT_TRUE(writer->Holding());
      break;
    default: break;
  }
  // A usable diameter of 8 is passed along, so falling back on the macro's own values would show
  // up as a plan that was made.
  ASSERT_TRUE(Recompile("entity f() { return CreatePlan(5224, [s: ], [e: ], [s: \"ToolCutterDiameter\", "
                        "\"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\", \"ToolLibraryToolHolderID\"], [s: \"8\", "
                        "\"\\\"Test\\\"\", \"" + std::to_string(c.tip) + "\", \"" + std::to_string(c.holder) +
                            "\"], false); }",
                        database_.get()))
      << Log();
  CMacroList result(CMacroType::Entity, false);
  bool made = false;
  // An exception, a false return and a result without exactly one entity all count as no plan
  // made; the log check below decides whether the reason was right.
  try {
    made = Program().CallFunction(u"f", &result) && result.GetCount() == 1;
  } catch (const CMacroRuntimeException&) {
  }
  EXPECT_FALSE(made);
  std::string message = c.message;
  // The path is known only at run time. One replacement is enough, as no message holds "%p" twice.
  if (const std::size_t at = message.find("%p"); at != std::string::npos) message.replace(at, 2, file.string());
  EXPECT_TRUE(Logged(message)) << Log();
}

// The CutShort message stops at the bracket, so any detail after it is accepted. 'six mm' cannot
// be turned into a number and stays text in the column, and 9e999 is beyond the range of a double,
// so SQLite reads it as infinity. The names become test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, ToolLibraryRefusalTest,
    ::testing::Values(
        RefusalCase{"NotSetUp", RefusalCase::NotSetUp, "", 5, -1,
                    "The tool library catalogue Test is not set up in the kernel's settings: the plan was not made."},
        RefusalCase{"Missing", RefusalCase::Missing, "", 5, -1,
                    "The tool library catalogue Test cannot be used: The file %p does not exist. The plan was not made."},
        RefusalCase{"Folder", RefusalCase::Folder, "", 5, -1, "%p is not a file (a folder, a device or a pipe)."},
        RefusalCase{"Empty", RefusalCase::Empty, "", 5, -1, "The file %p is empty."},
        RefusalCase{"RandomBytes", RefusalCase::RandomBytes, "", 5, -1,
                    "The file %p is not a tool library database (file is not a database)."},
        RefusalCase{"CutShort", RefusalCase::CutShort, "", 5, -1, "The file %p is damaged or cut short ("},
        RefusalCase{"Locked", RefusalCase::Locked, "", 5, -1,
                    "The file %p is locked by another program writing to it (database is locked)."},
        RefusalCase{"NoTipTable", RefusalCase::Sql, "DROP TABLE ToolTip;", 5, -1,
                    "The tool library catalogue Test could not be read (no such table: ToolTip): the plan was not made."},
        RefusalCase{"NoSuchTip", RefusalCase::Sql, "", 99, -1,
                    "The tool library catalogue Test has no tool tip 99: the plan was not made."},
        RefusalCase{"NoSuchHolder", RefusalCase::Sql, "", 5, 77,
                    "The tool library catalogue Test has no tool holder 77: the plan was not made."},
        RefusalCase{"NullDiameter", RefusalCase::Sql, "UPDATE ToolTip SET ToolCutterDiameter = NULL;", 5, -1,
                    "The tool library catalogue Test gives NULL for ToolCutterDiameter, which is no value of that "
                    "parameter: the plan was not made."},
        RefusalCase{"TextDiameter", RefusalCase::Sql, "UPDATE ToolTip SET ToolCutterDiameter = 'six mm';", 5, -1,
                    "gives \"six mm\" for ToolCutterDiameter"},
        RefusalCase{"HugeDiameter", RefusalCase::Sql, "UPDATE ToolTip SET ToolCutterDiameter = 9e999;", 5, -1,
                    "gives infinity for ToolCutterDiameter"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped example catalogue is the database its SQL makes, and a plan takes its tool from it.
TEST_F(ToolLibraryNativesTest, ExampleCatalogueGivesItsToolAndHolderToAPlan) {
  const std::filesystem::path shipped = std::filesystem::path(MILLROOK_EXAMPLES_DIR) / "tool_catalogue.db";
  std::ifstream sqlFile(std::filesystem::path(MILLROOK_EXAMPLES_DIR) / "tool_catalogue.sql");
  const std::string sql((std::istreambuf_iterator<char>(sqlFile)), std::istreambuf_iterator<char>());
  const std::filesystem::path rebuilt = folder_ / "rebuilt.db";
  tool_catalogue::BuildCatalogue(rebuilt, sql);
  // Writes the rows of four tables as text, column names included. Files are compared this way
  // because two SQLite files with equal rows need not have equal bytes. There is no ORDER BY, so
  // the order of rows counts too.
  const auto dump = [](const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    std::string rows;
    // Opened read-only, a missing file is an error instead of being created empty.
    EXPECT_EQ(sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* table : {"ToolTip", "ToolHolder", "Material", "MachineTool"}) {
      sqlite3_stmt* select = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &select, nullptr), SQLITE_OK);
      // A failed prepare leaves select null, which skips the loop; finalizing a null statement
      // does nothing.
      while (select && sqlite3_step(select) == SQLITE_ROW) {
        rows += table;
        for (int i = 0; i < sqlite3_column_count(select); ++i) {
          // SQLite gives a null pointer for a NULL column, which must not reach std::string.
          const unsigned char* text = sqlite3_column_text(select, i);
          rows += std::string("|") + sqlite3_column_name(select, i) + "=" + (text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        rows += "\n";
      }
      sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
  };
  const std::string rows = dump(shipped);
  EXPECT_EQ(rows, dump(rebuilt));
  // Two empty dumps would also be equal, so one known row is looked for.
  EXPECT_NE(rows.find("ToolTip|ToolTipID=4|Description=Bull nose 10 mm R1"), std::string::npos) << rows;

  ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, u"Example",
                              CString::FromUtf8(shipped.string())));
  const CEntityKey plan = Create("\"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\", \"ToolLibraryToolHolderID\"",
                                 "\"\\\"Example\\\"\", \"4\", \"1\"");
  ASSERT_FALSE(plan.IsNull()) << Log();
  // The macro passes no diameter or corner radius, so 10 and 1 can only come from tip 4, "Bull
  // nose 10 mm R1".
  EXPECT_EQ(Real(plan, ParameterId::ToolCutterDiameter), 10.0);
  EXPECT_EQ(Real(plan, ParameterId::ToolCornerRadius), 1.0);
  EvaPlan evaluator(database_.get(), plan);
  RealList holder;
  ASSERT_TRUE(evaluator.GetListParameter(ParameterId::ToolHolderDefinition, holder));
  EXPECT_EQ(holder.GetCount(), 8);
  EXPECT_FALSE(Logged("tool library")) << Log();
}

}  // namespace
