#pragma once
// Tool-library catalogues made by the tests: a SQLite file in a private folder, built from SQL statements, and
// the settings that name it.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Plans/Tools/ToolLibraryConnection.h"
#include "Runtime/KernelSettings.h"
#include "support/TempFolder.h"

namespace tool_catalogue {

// The four tables, with tip 5 (a 6 mm ball) and holder 2.
inline const char* const kShopTables =
    "CREATE TABLE ToolTip (ToolTipID INTEGER PRIMARY KEY, Description TEXT, ToolCutterDiameter REAL, "
    "ToolCornerRadius REAL, ToolFluteLength INTEGER, ToolHolderDefinition TEXT);"
    "CREATE TABLE ToolHolder (ToolHolderID INTEGER PRIMARY KEY, Description TEXT, ToolHolderDefinition TEXT, "
    "ToolHolderThickness REAL);"
    "CREATE TABLE Material (MaterialID INTEGER PRIMARY KEY, Name TEXT);"
    "CREATE TABLE MachineTool (MachineToolID INTEGER PRIMARY KEY, Name TEXT);"
    "INSERT INTO ToolTip VALUES (5, 'Ball 6', 6.0, 3.0, 20, NULL);"
    "INSERT INTO ToolHolder VALUES (2, 'HSK 63', '[r: 0, 0, 20, 30]', 0.5);";

// Runs `sql` on a new database file at `path`.
inline void BuildCatalogue(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// A catalogue file and settings that name it "Test" (and whatever else a test adds).
class CatalogueTest : public ::testing::Test {
protected:
  void SetUp() override {
    backend_ = std::make_shared<CMapSettingsBackend>();
    settings_ = std::make_unique<KernelSettings>(backend_);
  }
  // Builds the catalogue from `sql` and names it `name` with `connectionText` ("%s" the file's path).
  std::filesystem::path MakeCatalogue(const std::string& sql, const char16_t* name = u"Test") {
    const std::filesystem::path path = folder_ / (CString(name).ToUtf8() + ".db");
    BuildCatalogue(path, sql);
    NameCatalogue(name, path.string());
    return path;
  }
  void NameCatalogue(const CString& name, const std::string& connectionText) {
    ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, name,
                                CString::FromUtf8(connectionText)));
  }

  TempFolder folder_;
  std::shared_ptr<CMapSettingsBackend> backend_;
  std::unique_ptr<KernelSettings> settings_;
};

}  // namespace tool_catalogue
