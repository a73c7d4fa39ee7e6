// The bundled tool-library example through `entry`: the raster macro names tip 5 and holder 2 of the
// catalogue "Test", which the settings point at a SQLite file built here. The passes are computed with the
// catalogue's 6 mm ball, not the macro's 10 mm cutter: every cutting point lies at the ball's drop height over
// every facet of the model, read here without the kernel.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "KernelDatabaseTest.h"
#include "Runtime/KernelSettings.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

struct Move {
  int code = 0;
  CVector3d point;
  std::int32_t feed = 0;
};
std::vector<Move> moves;

void Collect(int code, void* payload) {
  if (code != CallbackCode::Point && code != CallbackCode::Status && code != CallbackCode::ToolpathEnd) return;
  Move move;
  move.code = code;
  if (code == CallbackCode::Point) {
    double v[3];
    std::memcpy(v, payload, sizeof v);
    move.point = {v[0], v[1], v[2]};
    std::memcpy(&move.feed, static_cast<const char*>(payload) + 24, sizeof move.feed);
  }
  moves.push_back(move);
}

// The descriptions are SQL values, so that a test can store a NULL or a BLOB.
void BuildCatalogue(const std::filesystem::path& path, const std::string& tipDescription = "'Ball 6'",
                    const std::string& holderDescription = "'HSK 63'") {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, Description TEXT, ToolCutterDiameter REAL,"
      " ToolCornerRadius REAL, ToolFluteLength INTEGER);"
      "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, Description TEXT, ToolHolderDefinition TEXT);"
      "CREATE TABLE Material (MaterialID INTEGER PRIMARY KEY);"
      "CREATE TABLE MachineTool (MachineToolID INTEGER PRIMARY KEY);"
      "INSERT INTO ToolTip VALUES (5, " + tipDescription + ", 6.0, 3.0, 20);"
      "INSERT INTO ToolHolder VALUES (2, " + holderDescription + ", '[r: 0, 0, 20, 30]');";
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK);
}

// The catalogue of BuildCatalogue in `folder`, then changed by `sql`.
std::filesystem::path ChangedCatalogue(TempFolder& folder, const char* sql) {
  const std::filesystem::path catalogue = folder.path() / "tools.db";
  BuildCatalogue(catalogue);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(catalogue.string().c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  return catalogue;
}

// The bundled example with the bundled model filled in.
std::string ToolLibraryMacro() {
  std::ifstream in(kSource / "examples" / "tool_library.mco.in");
  std::stringstream text;
  text << in.rdbuf();
  std::string macro = text.str();
  macro.replace(macro.find("@MODEL@"), 7, (kSource / "examples" / "stepped_block.stl").string());
  return macro;
}

// The bundled macro, its model filled in, written into `folder`.
std::filesystem::path WriteExampleMacro(TempFolder& folder) { return folder.Write("tool_library.mco", ToolLibraryMacro()); }

class ToolLibraryExample : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    moves.clear();
    TempFolder folder;
    const std::filesystem::path catalogue = folder.path() / "tools.db";
    BuildCatalogue(catalogue);
    auto backend = std::make_shared<CMapSettingsBackend>();
    ASSERT_TRUE(backend->Write(SettingsRoot::Maker, u"6.0\\ToolLibrary\\Catalogues", u"Test",
                               CString::FromUtf8("Data Source=" + catalogue.string() + ";")));
    KernelSettings::InstallBackend(backend);

    std::ifstream in(kSource / "examples" / "tool_library.mco.in");
    std::stringstream text;
    text << in.rdbuf();
    std::string macro = text.str();
    const std::string model = (kSource / "examples" / "stepped_block.stl").string();
    macro.replace(macro.find("@MODEL@"), 7, model);
    const std::filesystem::path path = folder.path() / "temp_Raster.mco";
    std::ofstream(path) << macro;
    const std::string narrow = path.string();
    const std::u16string wide(narrow.begin(), narrow.end());
    entry(wide.c_str(), Collect);
    KernelSettings::InstallBackend(nullptr);
    triangles_ = drop_oracle::ReadBinaryStl(model);
  }
  static std::vector<drop_oracle::Triangle> triangles_;
};
std::vector<drop_oracle::Triangle> ToolLibraryExample::triangles_;

TEST_F(ToolLibraryExample, StreamsTheToolpathOfTheCataloguesBall) {
  ASSERT_FALSE(moves.empty());
  for (const Move& m : moves) ASSERT_NE(m.code, CallbackCode::Status) << "the run reported a status";
  EXPECT_EQ(moves.back().code, CallbackCode::ToolpathEnd);
  const drop_oracle::Cutter ball{3.0, 3.0};
  int cutting = 0;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    if (m.code != CallbackCode::Point || m.feed < 1 || m.feed > 3) continue;
    const std::optional<double> drop = drop_oracle::Drop(ball, m.point.x, m.point.y, triangles_);
    if (!drop) continue;
    EXPECT_GE(m.point.z, *drop - 1e-4) << "move " << i << " at " << m.point.x << ", " << m.point.y;
    if (m.feed != 2) continue;
    ++cutting;
    EXPECT_NEAR(m.point.z, *drop, 1e-4) << "cutting move " << i << " at " << m.point.x << ", " << m.point.y;
  }
  EXPECT_GT(cutting, 100);
}

// A host's stop reaches a catalogue query that does not end on its own (a view over an endless recursion):
// the run ends stopped, as a stop during any other statement of "main" ends it.
TEST(ToolLibraryStop, AHostsStopEndsACatalogueQueryThatDoesNotEnd) {
  TempFolder folder;
  const std::filesystem::path catalogue = ChangedCatalogue(
      folder, "DROP TABLE ToolTip; CREATE VIEW ToolTip AS WITH RECURSIVE n(ToolTipID, ToolCutterDiameter) AS "
              "(SELECT 0, 6.0 UNION ALL SELECT ToolTipID + 2, 6.0 FROM n) SELECT * FROM n;");
  auto backend = std::make_shared<CMapSettingsBackend>();
  ASSERT_TRUE(backend->Write(SettingsRoot::Maker, u"6.0\\ToolLibrary\\Catalogues", u"Test",
                             CString::FromUtf8(catalogue.string())));
  KernelSettings::InstallBackend(backend);
  static std::vector<std::string> statuses;
  static int progress;
  statuses.clear();
  progress = 0;
  // The statements before the query report a few times at the most; later reports come from the query.
  constexpr int kStopAt = 20;
  const KernelCallback callback = [](int code, void* payload) {
    if (code == CallbackCode::Progress && ++progress == kStopAt) static_cast<ProgressPayload*>(payload)->reply = 1;
    if (code == CallbackCode::Status) statuses.push_back(StatusFields(payload));
  };
  CEntryOptions options;
  options.mainProgressInterval = std::chrono::milliseconds(1);
  options.database.pageFileFolder = folder.path().string() + "/";
  RunEntryCommand(CString::FromUtf8(WriteExampleMacro(folder).string()), callback, options);
  KernelSettings::InstallBackend(nullptr);
  EXPECT_EQ(progress, kStopAt);
  EXPECT_EQ(statuses, std::vector<std::string>{" 0 104"});
}

#ifdef MILLROOK_KERNEL_RUN
// A long text in a column that names no parameter is never read: the run takes its tool from the row as ever,
// though the text is longer than a catalogue's value may be.
TEST(ToolLibraryColumns, ColumnsThatNameNoParameterAreNotRead) {
  TempFolder folder;
  const std::filesystem::path catalogue =
      ChangedCatalogue(folder, "ALTER TABLE ToolTip ADD COLUMN Notes TEXT;"
                               "UPDATE ToolTip SET Notes = replace(hex(zeroblob(1100000)), '00', 'cd');");
  const std::filesystem::path settings =
      folder.Write("kernel-settings.ini", "[6.0\\ToolLibrary\\Catalogues]\nTest=Data Source=" + catalogue.string() + ";\n");
  const testing_support::ToolRun run = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {WriteExampleMacro(folder).string()},
                                                                {"MILLROOK_KERNEL_SETTINGS=" + settings.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
  EXPECT_NE(run.out.find("\n400 "), std::string::npos) << "no toolpath was streamed";
}

// A catalogue whose file is gone: the host hears why before the macro is refused, and no toolpath comes.
TEST(ToolLibraryRefusal, KernelRunIsToldTheMissingCataloguesFile) {
  TempFolder folder;
  const std::filesystem::path gone = folder.path() / "gone.db";
  const std::filesystem::path settings =
      folder.Write("kernel-settings.ini", "[6.0\\ToolLibrary\\Catalogues]\nTest=" + gone.string() + "\n");
  std::string macro = ToolLibraryMacro();
  const std::filesystem::path path = folder.Write("tool_library.mco", macro);
  setenv("MILLROOK_KERNEL_SETTINGS", settings.string().c_str(), 1);
  const testing_support::ToolRun run =
      testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {"--messages", path.string()});
  unsetenv("MILLROOK_KERNEL_SETTINGS");
  // A refused plan fails the run.
  ASSERT_EQ(run.exitCode, 1) << run.err;
  // The reason, at the place of the call that named the catalogue.
  const std::string reason = "1300 3 error: " + path.string() + "(19,18): The tool library catalogue Test cannot be used: "
                             "The file " + gone.string() + " does not exist. The plan was not made.";
  const std::size_t told = run.out.find(reason);
  EXPECT_NE(told, std::string::npos) << run.out;
  EXPECT_LT(told, run.out.find("100 0 102")) << run.out;
  EXPECT_EQ(run.out.find("\n400 "), std::string::npos);
  // The same reason reaches a user of kernel-run on its standard error, once.
  EXPECT_NE(run.err.find(reason.substr(7)), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("A runtime error"), std::string::npos) << run.err;
}

// A tip or holder whose description is no text (a NULL, a BLOB) refuses the plan, naming the row and column,
// where the run ended on an exception with no reason.
TEST(ToolLibraryRefusal, ADescriptionThatIsNoTextIsRefusedByItsRowAndColumn) {
  const struct {
    const char* tip;
    const char* holder;
    const char* where;
  } cases[] = {
      {"NULL", "'HSK 63'", "the Description column of ToolTip row ToolTipID = 5 is NULL, not a text"},
      {"x'00ff'", "'HSK 63'", "the Description column of ToolTip row ToolTipID = 5 holds binary data (a BLOB), not a text"},
      {"'Ball 6'", "NULL", "the Description column of ToolHolder row ToolHolderID = 2 is NULL, not a text"},
      {"'Ball 6'", "x'01'", "the Description column of ToolHolder row ToolHolderID = 2 holds binary data (a BLOB)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    TempFolder folder;
    const std::filesystem::path catalogue = folder.path() / "tools.db";
    BuildCatalogue(catalogue, c.tip, c.holder);
    const std::filesystem::path settings = folder.Write(
        "kernel-settings.ini", "[6.0\\ToolLibrary\\Catalogues]\nTest=Data Source=" + catalogue.string() + ";\n");
    const std::filesystem::path path = WriteExampleMacro(folder);
    setenv("MILLROOK_KERNEL_SETTINGS", settings.string().c_str(), 1);
    const testing_support::ToolRun run = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {path.string()});
    unsetenv("MILLROOK_KERNEL_SETTINGS");
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(std::string("The tool library catalogue Test could not be read (") + c.where), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("\n400 "), std::string::npos);
  }
}

const char* const kHolderTable =
    "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, Description TEXT, ToolHolderDefinition TEXT);"
    "INSERT INTO ToolHolder VALUES (2, 'HSK 63', '[r: 0, 0, 20, 30]');";

// A tool chosen where no catalogue gives one, or from rows that cannot say which tool it is, or whose query
// does not end: the plan is refused with the reason, not machined with the macro's own cutter, nor left to hang.
struct UnusableChoice {
  const char* name;
  const char* tipTable;   // the catalogue's ToolTip table and its row 5
  const char* catalogue;  // ToolLibraryCatalogue's text in the macro
  const char* reason;
  const char* holderTable = kHolderTable;  // the ToolHolder table and its row 2
};

class ToolLibraryChoiceRefused : public ::testing::TestWithParam<UnusableChoice> {};

TEST_P(ToolLibraryChoiceRefused, FailsTheRunWithTheReason) {
  const UnusableChoice& c = GetParam();
  TempFolder folder;
  const std::filesystem::path catalogue = folder.path() / "tools.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(catalogue.string().c_str(), &db), SQLITE_OK);
  const std::string tables = std::string(c.tipTable) + c.holderTable;
  ASSERT_EQ(sqlite3_exec(db, tables.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  const std::filesystem::path settings =
      folder.Write("kernel-settings.ini", "[6.0\\ToolLibrary\\Catalogues]\nTest=Data Source=" + catalogue.string() + ";\n");
  std::string macro = ToolLibraryMacro();
  const std::string named = "\"\\\"Test\\\"\"";
  ASSERT_NE(macro.find(named), std::string::npos);
  macro.replace(macro.find(named), named.size(), c.catalogue);
  const std::filesystem::path path = folder.Write("tool_library.mco", macro);
  const testing_support::ToolRun run = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {path.string()},
                                                                {"MILLROOK_KERNEL_SETTINGS=" + settings.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err.substr(0, 2000);
  EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err.substr(0, 2000);
  EXPECT_EQ(run.out.find("\n400 "), std::string::npos) << "a toolpath was streamed";
  // A refusal echoes a field in a few words, however long the field.
  EXPECT_LT(run.err.size(), 4000u);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ToolLibraryChoiceRefused,
    ::testing::Values(
        UnusableChoice{"NoCatalogue",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, ToolCutterDiameter REAL);"
                       "INSERT INTO ToolTip VALUES (5, 6.0);",
                       "\"\\\"\\\"\"",
                       "No tool library catalogue is named (ToolLibraryCatalogue is \"\"), but tool tip 5 and holder 2 are "
                       "chosen from one"},
        UnusableChoice{"TipTableWithoutToolColumns",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, Description TEXT, Colour TEXT);"
                       "INSERT INTO ToolTip VALUES (5, 'Ball 6', 'red');",
                       "\"\\\"Test\\\"\"",
                       "The tool library catalogue Test has no column in its ToolTip table that names a tool parameter "
                       "of the plan (such as ToolCutterDiameter), so tool tip 5 gives no tool"},
        UnusableChoice{"TwoRowsOfOneTip",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER, ToolCutterDiameter REAL);"
                       "INSERT INTO ToolTip VALUES (5, 6.0); INSERT INTO ToolTip VALUES (5, 8.0);",
                       "\"\\\"Test\\\"\"", "The tool library catalogue Test has more than one tool tip 5"},
        UnusableChoice{"TwoRowsOfOneHolder",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, ToolCutterDiameter REAL);"
                       "INSERT INTO ToolTip VALUES (5, 6.0);",
                       "\"\\\"Test\\\"\"", "The tool library catalogue Test has more than one tool holder 2",
                       "CREATE TABLE ToolHolder (ToolHolderID INTEGER, ToolHolderDefinition TEXT);"
                       "INSERT INTO ToolHolder VALUES (2, '[r: 0, 0, 20, 30]');"
                       "INSERT INTO ToolHolder VALUES (2, '[r: 0, 0, 40, 30]');"},
        // Tip 5 never comes: the view's rows are the even numbers, without end.
        UnusableChoice{"ATipTableThatIsAnEndlessView",
                       "CREATE VIEW ToolTip AS WITH RECURSIVE n(ToolTipID, ToolCutterDiameter) AS (SELECT 0, 6.0 "
                       "UNION ALL SELECT ToolTipID + 2, 6.0 FROM n) SELECT * FROM n;",
                       "\"\\\"Test\\\"\"",
                       "The tool library catalogue Test could not be read (ToolTip row ToolTipID = 5: the query did not "
                       "end within 100000000 steps of the database"},
        // Megabytes of description: refused before they are read.
        UnusableChoice{"ADescriptionOfMegabytes",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, Description TEXT, ToolCutterDiameter REAL);"
                       "INSERT INTO ToolTip VALUES (5, replace(hex(zeroblob(1100000)), '00', 'ab'), 6.0);",
                       "\"\\\"Test\\\"\"",
                       "The tool library catalogue Test could not be read (the Description column of ToolTip row "
                       "ToolTipID = 5: a value is longer than the 1048576 bytes a catalogue field may hold)"},
        // Three megabytes of holder: refused before it is read, not compiled into the plan and echoed whole.
        UnusableChoice{"AHolderDefinitionOfMegabytes",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, ToolCutterDiameter REAL);"
                       "INSERT INTO ToolTip VALUES (5, 6.0);",
                       "\"\\\"Test\\\"\"",
                       "The tool library catalogue Test could not be read (ToolHolder row ToolHolderID = 2: a value is "
                       "longer than the 1048576 bytes a catalogue field may hold)",
                       "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, ToolHolderDefinition TEXT);"
                       "INSERT INTO ToolHolder VALUES (2, '[r: ' || replace(hex(zeroblob(1000000)), '00', '1, ') || '1]');"},
        // A hundred kilobytes is read, but no parameter takes that much.
        UnusableChoice{"AHolderDefinitionLongerThanAParameterTakes",
                       "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, ToolCutterDiameter REAL);"
                       "INSERT INTO ToolTip VALUES (5, 6.0);",
                       "\"\\\"Test\\\"\"",
                       "The tool library catalogue Test gives a text of 90006 characters for ToolHolderDefinition "
                       "(\"[r: 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, ...\"), more than the 65536 a parameter takes",
                       "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, ToolHolderDefinition TEXT);"
                       "INSERT INTO ToolHolder VALUES (2, '[r: ' || replace(hex(zeroblob(30000)), '00', '1, ') || '1]');"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same run through kernel-run, the catalogue named by the kernel's settings file.
TEST_F(ToolLibraryExample, KernelRunWithTheSettingsFileStreamsTheSameToolpath) {
  TempFolder folder;
  const std::filesystem::path catalogue = folder.path() / "tools.db";
  BuildCatalogue(catalogue);
  const std::filesystem::path settings =
      folder.Write("kernel-settings.ini", "[6.0\\ToolLibrary\\Catalogues]\nTest=Data Source=" + catalogue.string() + ";\n");
  std::string macro = ToolLibraryMacro();
  const std::filesystem::path path = folder.Write("tool_library.mco", macro);
  setenv("MILLROOK_KERNEL_SETTINGS", settings.string().c_str(), 1);
  const testing_support::ToolRun run = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {path.string()});
  unsetenv("MILLROOK_KERNEL_SETTINGS");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("\n100 "), std::string::npos) << "the run reported a status";
  std::vector<CVector3d> streamed;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int code = 0;
    CVector3d p;
    if (fields >> code && code == 400 && fields >> p.x >> p.y >> p.z) streamed.push_back(p);
  }
  std::vector<CVector3d> expected;
  for (const Move& m : moves)
    if (m.code == CallbackCode::Point) expected.push_back(m.point);
  ASSERT_EQ(streamed.size(), expected.size());
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    EXPECT_NEAR(streamed[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(streamed[i].y, expected[i].y, 1e-4) << i;
    EXPECT_NEAR(streamed[i].z, expected[i].z, 1e-4) << i;
  }
}

#endif

}  // namespace
