// The tool-library connection: catalogues opened by name, the fixed queries with their ids bound, the
// description texts, and catalogues that are broken in the ways a file can be.

#include <fstream>

#include "ToolCatalogueFixture.h"

namespace {

using tool_catalogue::CatalogueTest;

// Each test writes small SQLite files, names them in an in-memory settings backend, and opens them
// by name through a CToolLibraryConnection made on those settings. A file has to be built and
// named before Open can find it, and a query needs an Open that succeeded. One connection can be
// opened on several catalogues in turn. Open answers with a bool. After that a missing row is an
// ordinary empty result, while a missing table or column, or a value that is no text, throws
// CToolLibraryError.
class ToolLibraryConnectionTest : public CatalogueTest {};

TEST_F(ToolLibraryConnectionTest, OpensOnlyACatalogueWhoseDatabaseIsNamedInTheSettings) {
  MakeCatalogue(tool_catalogue::kShopTables);
  CToolLibraryConnection connection(settings_.get());
  EXPECT_FALSE(connection.Open(u"Unknown"));
  EXPECT_FALSE(connection.Open(u"test")) << "catalogue names are exact";
  EXPECT_TRUE(connection.Open(u"Test"));
  // A missing file is not created: the catalogue is opened for reading only.
  NameCatalogue(u"Gone", (folder_ / "gone.db").string());
  // The name is known by now, so this refusal comes from the absent file and not from the name
  // lookup, as it did for Unknown.
  EXPECT_FALSE(connection.Open(u"Gone"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "gone.db"));
}

// A text without any key is the path itself. Otherwise the Data Source entry is looked up without
// regard to case, and blanks around its value are cut while the one inside "my tools.db" stays.
// Keys without a Data Source give an empty path.
TEST_F(ToolLibraryConnectionTest, ConnectionTextNamesThePath) {
  struct Case {
    const char16_t* text;
    const char* path;
  } cases[] = {
      {u"/data/tools.db", "/data/tools.db"},
      {u"Data Source=/data/tools.db;", "/data/tools.db"},
      {u"Provider=X; data source = /data/my tools.db ; Mode=Read", "/data/my tools.db"},
      {u"Data Source=/data/tools.db", "/data/tools.db"},
      {u"Provider=X;Mode=Read", ""},
      {u"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ToolLibraryDatabasePath(c.text), c.path) << CString(c.text).ToUtf8();
}

// An id of -1 leaves its table and its condition out, while another negative such as -7 is bound
// like any id. The bound ids follow the order of the question marks: tip 5 with machine tool 7
// gives {5, 7}.
TEST_F(ToolLibraryConnectionTest, TipRowQueryNamesTheTablesOfTheGivenIdsAndBindsEveryId) {
  struct Case {
    std::int32_t tip, material, machineTool;
    const char* sql;
    std::vector<std::int32_t> ids;
  } cases[] = {
      {12, -1, -1, "SELECT DISTINCT * FROM ToolTip WHERE (ToolTipID = ?) LIMIT 1", {12}},
      {5, -1, 7, "SELECT DISTINCT * FROM ToolTip, MachineTool WHERE (ToolTipID = ?) AND (MachineToolID = ?) LIMIT 1",
       {5, 7}},
      {-7, 3, -1, "SELECT DISTINCT * FROM ToolTip, Material WHERE (ToolTipID = ?) AND (MaterialID = ?) LIMIT 1", {-7, 3}},
      {-1, -1, -1, "SELECT DISTINCT * FROM  WHERE  LIMIT 1", {}},
  };
  for (const Case& c : cases) {
    const CToolTipRowQuery query = BuildToolTipRowQuery(c.tip, c.material, c.machineTool);
    EXPECT_EQ(query.sql, c.sql);
    EXPECT_EQ(query.ids, c.ids);
  }
  MakeCatalogue(tool_catalogue::kShopTables);
  CToolLibraryConnection connection(settings_.get());
  ASSERT_TRUE(connection.Open(u"Test"));
  // Nothing named is refused before anything runs.
  EXPECT_THROW(connection.QueryToolTipRow(-1, -1, -1), CToolLibraryError);
  EXPECT_FALSE(connection.QueryToolTipRow(5, -1, -1).IsEOF());
  // Tip 12 is not in the shop tables: a missing row shows as a row set already at its end, not as
  // an exception.
  EXPECT_TRUE(connection.QueryToolTipRow(12, -1, -1).IsEOF());
  EXPECT_FALSE(connection.QueryToolHolderRow(2).IsEOF());
}

TEST_F(ToolLibraryConnectionTest, DescriptionsAreTextsOfAnyStoredKindButNull) {
  // The Description column has TEXT affinity, so SQLite stores 42 and 2.5 as texts. NULL and the
  // blob X'00' are stored unconverted, and those two rows have to throw.
  MakeCatalogue(std::string(tool_catalogue::kShopTables).append(
      "INSERT INTO ToolTip (ToolTipID, Description) VALUES (12, 'End mill 12'), (-1, 'minus one'),"
      " (13, 42), (14, 2.5), (15, NULL), (16, X'00');"
      "INSERT INTO ToolHolder (ToolHolderID, Description) VALUES (3, 'x''; DROP TABLE ToolTip; --');"));
  CToolLibraryConnection connection(settings_.get());
  ASSERT_TRUE(connection.Open(u"Test"));
  EXPECT_EQ(connection.QueryToolTipDescription(5), CString(u"Ball 6"));
  EXPECT_EQ(connection.QueryToolTipDescription(12), CString(u"End mill 12"));
  EXPECT_EQ(connection.QueryToolTipDescription(-1), CString(u"minus one")) << "the sign is part of the id";
  EXPECT_EQ(connection.QueryToolTipDescription(-7), CString()) << "no row is no error";
  EXPECT_EQ(connection.QueryToolTipDescription(13), CString(u"42"));
  EXPECT_EQ(connection.QueryToolTipDescription(14), CString(u"2.5"));
  EXPECT_THROW(connection.QueryToolTipDescription(15), CToolLibraryError);
  EXPECT_THROW(connection.QueryToolTipDescription(16), CToolLibraryError);
  EXPECT_EQ(connection.QueryToolHolderDescription(2), CString(u"HSK 63"));
  // The doubled quote in the SQL literal is one quote in the stored text.
  EXPECT_EQ(connection.QueryToolHolderDescription(3), CString(u"x'; DROP TABLE ToolTip; --"));
  // Tip 5 still answers, so the description that reads like a DROP TABLE was handled as data only.
  EXPECT_EQ(connection.QueryToolTipDescription(5), CString(u"Ball 6"));
  // The connection stays usable after a failed query.
  EXPECT_EQ(connection.QueryToolHolderDescription(99), CString());
}

TEST_F(ToolLibraryConnectionTest, BrokenCataloguesFailToOpenOrToQuery) {
  const std::filesystem::path good = MakeCatalogue(tool_catalogue::kShopTables, u"Good");
  // Taken before any connection opens the file, so the last check compares with the bytes as they
  // were built.
  const std::string bytes = ReadFileBytes(good);
  folder_.Write("text.db", "this is not a database, just text\n");
  NameCatalogue(u"Text", (folder_ / "text.db").string());
  // 1000 bytes keep SQLite's 100-byte header, so the opening bytes still look like a database
  // although the content is cut off.
  folder_.Write("truncated.db", bytes.substr(0, 1000));
  NameCatalogue(u"Truncated", (folder_ / "truncated.db").string());
  folder_.Write("empty.db", "");
  NameCatalogue(u"Empty", (folder_ / "empty.db").string());
  MakeCatalogue("CREATE TABLE Other (x INTEGER);", u"NoTables");
  MakeCatalogue("CREATE TABLE ToolTip (ToolTipID INTEGER); INSERT INTO ToolTip VALUES (5);"
                "CREATE TABLE ToolHolder (Id INTEGER);",
                u"NoColumns");

  CToolLibraryConnection connection(settings_.get());
  EXPECT_FALSE(connection.Open(u"Text"));
  EXPECT_FALSE(connection.Open(u"Truncated") && connection.QueryToolTipRow(5, -1, -1).IsEOF())
      << "a cut file either fails to open or holds no tip";
  // A file without a single page is a database with nothing in it.
  if (connection.Open(u"Empty")) {
    // Either answer from Open is accepted. Once open, the absent ToolTip table has to surface as
    // an error, not as an empty description.
    EXPECT_THROW(connection.QueryToolTipDescription(5), CToolLibraryError);
  }
  // Open succeeds without the tool tables; their absence shows only when a query runs.
  ASSERT_TRUE(connection.Open(u"NoTables"));
  EXPECT_THROW(connection.QueryToolTipDescription(5), CToolLibraryError);
  EXPECT_THROW(connection.QueryToolHolderRow(2), CToolLibraryError);
  ASSERT_TRUE(connection.Open(u"NoColumns"));
  // Row 5 exists here, but the table has no Description column, and the holder table has Id in
  // place of ToolHolderID.
  EXPECT_THROW(connection.QueryToolTipDescription(5), CToolLibraryError);
  EXPECT_THROW(connection.QueryToolHolderRow(2), CToolLibraryError);
  // Nothing was written into the catalogue.
  EXPECT_EQ(ReadFileBytes(good), bytes);
}

TEST_F(ToolLibraryConnectionTest, DefaultCatalogueIsTheSettingOrEmpty) {
  EXPECT_EQ(GetDefaultToolCatalogue(settings_.get()), CString());
  // Written to the backend that settings_ was made on, so the second call sees the new value
  // without a new KernelSettings.
  ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibrarySection, u"DefaultCatalogue", u"Shop"));
  EXPECT_EQ(GetDefaultToolCatalogue(settings_.get()), CString(u"Shop"));
}

}  // namespace
