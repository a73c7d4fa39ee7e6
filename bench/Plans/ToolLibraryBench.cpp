/*
 * Measures what a tool catalogue adds to the creation of a plan. One benchmark creates plans whose
 * tip and holder are looked up in an SQLite file, a second creates them with the cutter diameter
 * given as text, and a third runs only the opening of the file and the two row queries.
 * BuildLargeCatalogue writes the file before the timed loop starts, and the two benchmarks that
 * need it use different file names in the temporary directory. In the plan benchmarks one
 * prototype serves the whole loop, while each iteration gets a new editor.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchDatabase.h"
#include "Plans/CataloguePlan.h"
#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/ToolLibraryConnection.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "Runtime/KernelSettings.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kTips = 100000;

// A catalogue of 10^5 tips and one holder, its id columns the tables' keys.
bool BuildLargeCatalogue(const std::filesystem::path& path) {
  // A file left by an earlier run would make CREATE TABLE fail; removing a file that does not
  // exist is no error.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.string().c_str(), &db) != SQLITE_OK) return false;
  // The closing BEGIN puts all the inserts into one transaction; otherwise SQLite would commit
  // each row on its own, which is far slower.
  bool built = sqlite3_exec(db,
                            "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, Description TEXT, ToolCutterDiameter REAL,"
                            " ToolCornerRadius REAL, ToolFluteLength REAL);"
                            "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, Description TEXT,"
                            " ToolHolderDefinition TEXT, ToolHolderThickness REAL);"
                            "INSERT INTO ToolHolder VALUES (2, 'HSK 63', '[r: 0, 0, 20, 30]', 0.5);"
                            "BEGIN;",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  built = built && sqlite3_prepare_v2(db, "INSERT INTO ToolTip VALUES (?, ?, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
  for (int id = 1; built && id <= kTips; ++id) {
    const std::string description = "Tip " + std::to_string(id);
    // Diameters cycle through 1 to 20: id 7 gives diameter 8, corner radius 2 and flute length 24,
    // and id 20 gives diameter 1 again.
    const double diameter = 1 + id % 20;
    sqlite3_bind_int(insert, 1, id);
    // SQLITE_TRANSIENT makes SQLite copy the text, since a binding outlasts the reset while the
    // string dies with this pass.
    sqlite3_bind_text(insert, 2, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 3, diameter);
    sqlite3_bind_double(insert, 4, diameter / 4);
    sqlite3_bind_double(insert, 5, diameter * 3);
    // The statement must be reset before the next pass can bind new values to it.
    built = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  // Finalizing comes before the close, which refuses while a statement is open; a null statement,
  // left by a failed step above, is accepted.
  sqlite3_finalize(insert);
  built = built && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return built;
}

// What CreatePlan does for a plan that names a tip and a holder: the editor on the prototype, the macro's
// texts, the catalogue's rows over them, and the stored plan.
void CreatePlanWithCatalogueTool(benchmark::State& state) {
  RegisterPlanFramework();
  // The plan's default label calls system functions.
  InstallSystemFunctionNatives();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "millrook_bench_tools.db";
  if (!BuildLargeCatalogue(path)) {
    state.SkipWithError("the catalogue was not built");
    return;
  }
  auto backend = std::make_shared<CMapSettingsBackend>();
  // The catalogue's name leads to its path through the settings, so the plan's parameter carries
  // only the name.
  static_cast<void>(backend->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, u"Bench",
                                   CString::FromUtf8(path.string())));
  KernelSettings settings(backend);
  CEntityDatabase database(QuietOptions());
  const CEntityKey prototype = database.GetSingletonEntity(5224);
  int tip = 1;
  for (auto _ : state) {
    CPlanEditor editor(&database, prototype);
    // The quotes belong to the parameter's text, which holds a string literal; the two ids below
    // are plain numbers.
    editor.SetParameterText(ParameterId::ToolLibraryCatalogue, u"\"Bench\"");
    editor.SetParameterText(ParameterId::ToolLibraryToolTipID, CString::FromUtf8(std::to_string(tip)));
    editor.SetParameterText(ParameterId::ToolLibraryToolHolderID, u"2");
    ApplyToolLibraryEntry(editor, &settings);
    benchmark::DoNotOptimize(editor.CreatePlan(true));
    tip = tip % kTips + 7919;
  }
  std::filesystem::remove(path);
}
// The same fixed count as CreatePlanWithMacroTool, each in a new database, so both averages cover
// equally many plans.
BENCHMARK(CreatePlanWithCatalogueTool)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The same plans without a catalogue: what the editor and the store cost on their own.
void CreatePlanWithMacroTool(benchmark::State& state) {
  RegisterPlanFramework();
  InstallSystemFunctionNatives();
  CEntityDatabase database(QuietOptions());
  const CEntityKey prototype = database.GetSingletonEntity(5224);
  for (auto _ : state) {
    CPlanEditor editor(&database, prototype);
    editor.SetParameterText(ParameterId::ToolCutterDiameter, u"6");
    ApplyToolLibraryEntry(editor);
    benchmark::DoNotOptimize(editor.CreatePlan(true));
  }
}
BENCHMARK(CreatePlanWithMacroTool)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The catalogue part alone: open, tip row and holder row.
void QueryTipAndHolderRows(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "millrook_bench_tools_rows.db";
  if (!BuildLargeCatalogue(path)) {
    state.SkipWithError("the catalogue was not built");
    return;
  }
  int tip = 1;
  for (auto _ : state) {
    // Constructed inside the loop, so each iteration pays for opening the file again.
    CToolLibraryConnection connection;
    if (!connection.OpenConnection(CString::FromUtf8(path.string()))) state.SkipWithError("not opened");
    benchmark::DoNotOptimize(connection.QueryToolTipRow(tip, -1, -1).IsEOF());
    benchmark::DoNotOptimize(connection.QueryToolHolderRow(2).IsEOF());
    tip = tip % kTips + 7919;
  }
  std::filesystem::remove(path);
}
BENCHMARK(QueryTipAndHolderRows)->Unit(benchmark::kMicrosecond);

}  // namespace
