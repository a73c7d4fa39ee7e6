/*
 * Reads tool catalogues kept in SQLite files and hands their rows out as recordsets. A catalogue
 * name leads through the settings to a connection text, then to a file path, and the file is
 * checked before the connection is kept. A failed opening answers false, while a failed query
 * throws CToolLibraryError. Row queries go through Execute, which binds the ids and gives the
 * statement to a recordset already standing on its first row. The connection's cost record is
 * shared with the progress handler and the recordsets: it limits a query's work and carries a stop
 * out of SQLite's code.
 */
#include "Plans/Tools/ToolLibraryConnection.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <utility>

#include "Macro/MacroLongOperation.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/StopPoll.h"

const char16_t* const kToolLibrarySection = u"6.0\\ToolLibrary";
// Each value in this section is named after a catalogue and holds its connection text; Open looks
// it up by that name.
const char16_t* const kToolLibraryCataloguesSection = u"6.0\\ToolLibrary\\Catalogues";

namespace {

struct IdTable {
  const char* table;
  const char* idColumn;
};
// BuildToolTipRowQuery walks this table in step with its three ids, so the order must stay tip,
// material, machine tool.
constexpr IdTable kTipTables[] = {{"ToolTip", "ToolTipID"}, {"Material", "MaterialID"}, {"MachineTool", "MachineToolID"}};
// An id of -1 leaves its table out of the tip row query.
constexpr std::int32_t kNone = -1;
// These six are resource string ids for OpenConnection's failures. The first three are formatted
// with the path alone, the last three with the path and a detail text.
constexpr int kNoSuchFile = 62447;
constexpr int kNotAFile = 62448;
constexpr int kEmptyFile = 62449;
constexpr int kNotADatabase = 62450;
constexpr int kLockedByWriter = 62451;
constexpr int kDamaged = 62452;

// A null pointer means the process's settings, which are fetched anew at each call and not kept.
const KernelSettings& SettingsOrProcess(const KernelSettings* settings) {
  return settings ? *settings : KernelSettings::Get();
}

[[noreturn]] void ThrowDatabaseError(sqlite3* connection) {
  throw CToolLibraryError(connection ? sqlite3_errmsg(connection) : "the tool library is not open");
}

// Database steps between two looks at the stop and the budget: a look costs about as much as a few steps.
constexpr int kStepsPerLook = 1000;

// SQLite's progress handler: a nonzero answer interrupts the query. A stop cannot be thrown through the
// database's own code, so it is kept and rethrown once the step has returned.
int LookAtQuery(void* context) {
  auto& cost = *static_cast<CToolLibraryQueryCost*>(context);
  cost.steps += kStepsPerLook;
  // The budget is tested before the poll, so a query that runs out of steps keeps no stop, and
  // Step can tell the two interruptions apart.
  if (cost.steps > kMaxToolLibraryQuerySteps) return 1;
  try {
    PollStop();
    NoteLongMacroOperation();
  } catch (...) {
    cost.stop = std::current_exception();
    return 1;
  }
  return 0;
}

// A column name as SQL writes a name, whatever it holds.
std::string QuotedName(const std::string& name) {
  std::string quoted = "\"";
  // A quote inside the name is doubled so that it does not end the name: tip "A" becomes "tip
  // ""A""".
  for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// "Table row IdColumn = id", the place a refusal names.
std::string RowName(const char* table, const char* idColumn, std::int32_t id) {
  return std::string(table) + " row " + idColumn + " = " + std::to_string(id);
}

std::string Trimmed(const std::string& text) {
  // Text of blanks alone brings first up to last and gives an empty string.
  std::size_t first = 0, last = text.size();
  while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

}  // namespace

CToolLibraryRecordset::CToolLibraryRecordset(sqlite3* connection, sqlite3_stmt* statement, CToolLibraryQueryCost* cost)
    : connection_(connection), statement_(statement), cost_(cost) {
  // The connection's recordsets share this record, so the count starts afresh with each query.
  if (cost_) *cost_ = CToolLibraryQueryCost();
  try {
    Step();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the statement has to be finalized
    // here.
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    throw;
  }
}

bool CToolLibraryRecordset::Next() {
  // At the end the statement is left alone, because stepping a finished statement again would
  // restart the query.
  if (!eof_) Step();
  return !eof_;
}

void CToolLibraryRecordset::Step() {
  const int step = sqlite3_step(statement_);
  // Set before any throw below, so a recordset whose step failed counts as ended.
  eof_ = step != SQLITE_ROW;
  if (step == SQLITE_ROW || step == SQLITE_DONE) return;
  // SQLite reports a stop as a plain interruption, so the kept exception is looked for before the
  // result codes. The exchange clears it, so the same stop is not thrown twice.
  if (cost_ && cost_->stop) std::rethrow_exception(std::exchange(cost_->stop, nullptr));
  if (step == SQLITE_INTERRUPT && cost_ && cost_->steps > kMaxToolLibraryQuerySteps)
    throw CToolLibraryError(
        FormatResourceString(MessageId::CatalogueQueryEndless, static_cast<int>(kMaxToolLibraryQuerySteps)).ToUtf8());
  // The low byte is the primary result code; extended codes add their detail in the higher bits.
  if ((step & 0xff) == SQLITE_TOOBIG)
    throw CToolLibraryError(FormatResourceString(MessageId::CatalogueValueTooLarge, kMaxToolLibraryValueBytes).ToUtf8());
  throw CToolLibraryError(sqlite3_errmsg(connection_));
}

CToolLibraryRecordset::CToolLibraryRecordset(CToolLibraryRecordset&& other) noexcept
    : connection_(other.connection_), statement_(other.statement_), cost_(other.cost_), eof_(other.eof_) {
  // The statement has one owner. The emptied source finalizes nothing, and being at its end it
  // keeps Next and FieldCount away from the null statement.
  other.statement_ = nullptr;
  other.eof_ = true;
}

CToolLibraryRecordset::~CToolLibraryRecordset() {
  if (statement_) sqlite3_finalize(statement_);
}

// The count is 0 at the end, so FindField answers -1 for an empty result.
int CToolLibraryRecordset::FieldCount() const { return eof_ ? 0 : sqlite3_column_count(statement_); }

CString CToolLibraryRecordset::FieldName(int field) const {
  const char* name = sqlite3_column_name(statement_, field);
  return name ? CString::FromUtf8(name) : CString();
}

int CToolLibraryRecordset::FindField(const char* name) const {
  for (int field = 0; field < FieldCount(); ++field) {
    const char* fieldName = sqlite3_column_name(statement_, field);
    // The case must match as well. Joined tables can give two columns the same name, and the first
    // one is taken.
    if (fieldName && std::string(fieldName) == name) return field;
  }
  return -1;
}

ToolLibraryFieldKind CToolLibraryRecordset::FieldKind(int field) const {
  const int storage = sqlite3_column_type(statement_, field);
  // Null is tested before the declared type, so an unset BOOLEAN column reports Null and not
  // Boolean.
  if (storage == SQLITE_NULL) return ToolLibraryFieldKind::Null;
  // SQLite keeps booleans as integers; the column's declared type tells them apart.
  const char* declared = sqlite3_column_decltype(statement_, field);
  // The declaration outranks the storage here. An expression such as typeof(...) has no declared
  // type, so the pointer can be null.
  if (declared && sqlite3_stricmp(declared, "BOOLEAN") == 0) return ToolLibraryFieldKind::Boolean;
  switch (storage) {
    case SQLITE_INTEGER: return ToolLibraryFieldKind::Integer;
    case SQLITE_FLOAT: return ToolLibraryFieldKind::Real;
    case SQLITE_TEXT: return ToolLibraryFieldKind::Text;
    default: return ToolLibraryFieldKind::Other;
  }
}

std::int64_t CToolLibraryRecordset::IntegerValue(int field) const { return sqlite3_column_int64(statement_, field); }

double CToolLibraryRecordset::RealValue(int field) const { return sqlite3_column_double(statement_, field); }

CString CToolLibraryRecordset::TextValue(int field) const {
  // The text is fetched before its length, because fetching may convert the value and the byte
  // count must be that of the converted text. A NULL value gives an empty string.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, field));
  if (!text) return CString();
  return CString::FromUtf8(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, field))));
}

CToolLibraryConnection::CToolLibraryConnection(const KernelSettings* settings) : settings_(settings) {}

CToolLibraryConnection::~CToolLibraryConnection() { Close(); }

void CToolLibraryConnection::Close() {
  // This form of closing puts off the release while a recordset still holds a statement.
  // Recordsets also point to this object's cost record, so they must not be stepped after it is
  // gone.
  if (connection_) sqlite3_close_v2(connection_);
  connection_ = nullptr;
}

bool CToolLibraryConnection::Open(const CString& catalogue) {
  Close();
  openFailure_ = CString();
  const CString connectionText =
      SettingsOrProcess(settings_).GetString(SettingsRoot::Maker, kToolLibraryCataloguesSection, catalogue, CString());
  // An unlisted catalogue answers false with openFailure_ empty; one that is listed but cannot be
  // opened leaves a text there.
  if (connectionText.IsEmpty()) return false;
  return OpenConnection(connectionText);
}

bool CToolLibraryConnection::OpenConnection(const CString& connectionText) {
  Close();
  openFailure_ = CString();
  const std::string path = ToolLibraryDatabasePath(connectionText);
  const CString shown = CString::FromUtf8(path);
  const auto fail = [&](int id) {
    openFailure_ = FormatResourceString(id, shown);
    return false;
  };
  const auto failWith = [&](int id, const CString& detail) {
    openFailure_ = FormatResourceString(id, shown, detail);
    return false;
  };
  // An empty name would open a private temporary database, which no catalogue is.
  if (path.empty()) {
    openFailure_ = LoadResourceString(MessageId::NoDatabaseNamed);
    return false;
  }
  // Looked at before opening: a pipe or a device would block or read endlessly.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return fail(kNoSuchFile);
  if (!S_ISREG(status.st_mode)) return fail(kNotAFile);
  // SQLite takes a file of zero bytes for a valid database without tables, so the checks further
  // down would let it pass.
  if (status.st_size == 0) return fail(kEmptyFile);
  sqlite3* connection = nullptr;
  if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed opening usually still yields a connection, which holds the message and has to be
    // closed; it is null only when memory ran out.
    const CString detail = CString::FromUtf8(connection ? sqlite3_errmsg(connection) : "out of memory");
    sqlite3_close_v2(connection);
    return failWith(kNotADatabase, detail);
  }
  // Opening reads nothing yet: reading the schema shows whether the file is a database at all, and a whole
  // check of its pages whether it was cut short; a writer's lock is not waited for.
  char** rows = nullptr;
  int rowCount = 0, columnCount = 0;
  int rc = sqlite3_exec(connection, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_get_table(connection, "PRAGMA quick_check", &rows, &rowCount, &columnCount, nullptr);
  if (rc != SQLITE_OK) {
    // Copied before the close, since the message belongs to the connection.
    const CString detail = CString::FromUtf8(sqlite3_errmsg(connection));
    sqlite3_free_table(rows);
    sqlite3_close_v2(connection);
    return failWith((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? kLockedByWriter
                : (rc & 0xff) == SQLITE_CORRUPT                         ? kDamaged
                                                                        : kNotADatabase,
                detail);
  }
  // The table starts with the column headings, so the first result stands at rows[columnCount]:
  // with one column, rows[0] is the heading and rows[1] the answer. That answer is "ok" for a
  // sound file and otherwise describes a problem found.
  const std::string check = rowCount >= 1 && columnCount >= 1 && rows[columnCount] ? rows[columnCount] : "";
  sqlite3_free_table(rows);
  if (check != "ok") {
    sqlite3_close_v2(connection);
    return failWith(kDamaged, CString::FromUtf8(check));
  }
  // Set after the check, which reads the whole file in one step of its own.
  sqlite3_limit(connection, SQLITE_LIMIT_LENGTH, kMaxToolLibraryValueBytes);
  // SQLite keeps the address of cost_, so this object must stay in place while the connection is
  // open.
  sqlite3_progress_handler(connection, kStepsPerLook, LookAtQuery, &cost_);
  connection_ = connection;
  return true;
}

// Table and column names are part of the SQL text, while ids are bound as values, one for each "?"
// in order. Until the recordset takes the statement over, each failure here has to finalize it.
CToolLibraryRecordset CToolLibraryConnection::Execute(const std::string& sql, const std::vector<std::int32_t>& ids) {
  if (!connection_) ThrowDatabaseError(nullptr);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    ThrowDatabaseError(connection_);
  }
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // SQLite numbers its parameters from 1, so ids[0] goes to parameter 1.
    if (sqlite3_bind_int(statement, static_cast<int>(i + 1), ids[i]) != SQLITE_OK) {
      sqlite3_finalize(statement);
      ThrowDatabaseError(connection_);
    }
  }
  return CToolLibraryRecordset(connection_, statement, &cost_);
}

CString CToolLibraryConnection::QueryDescription(const char* table, const char* idColumn, std::int32_t id) {
  const std::string sql = std::string("SELECT Description FROM ") + table + " WHERE " + idColumn + " = ? LIMIT 1";
  CToolLibraryRecordset rows = Execute(sql.c_str(), {id});
  // No such row gives an empty text, whereas a row whose description cannot be shown as text
  // throws.
  if (rows.IsEOF()) return CString();
  const int field = rows.FindField("Description");
  // The row and the column, so that whoever keeps the catalogue can mend it.
  const std::string where = std::string("the Description column of ") + table + " row " + idColumn + " = " +
                            std::to_string(id);
  if (field < 0) throw CToolLibraryError(where + " is missing");
  switch (rows.FieldKind(field)) {
    case ToolLibraryFieldKind::Text: return rows.TextValue(field);
    case ToolLibraryFieldKind::Integer:
    case ToolLibraryFieldKind::Boolean:
      return CString::FromUtf8(std::to_string(rows.IntegerValue(field)));
    case ToolLibraryFieldKind::Real: {
      const double value = rows.RealValue(field);
      if (!std::isfinite(value)) throw CToolLibraryError(where + " holds a number that cannot be shown");
      return FormatReal(value, 15, false, u".", true, false);
    }
    case ToolLibraryFieldKind::Null: throw CToolLibraryError(where + " is NULL, not a text");
    case ToolLibraryFieldKind::Other: break;
  }
  throw CToolLibraryError(where + " holds binary data (a BLOB), not a text");
}

CString CToolLibraryConnection::QueryToolTipDescription(std::int32_t tipId) {
  return QueryDescription("ToolTip", "ToolTipID", tipId);
}

CString CToolLibraryConnection::QueryToolHolderDescription(std::int32_t holderId) {
  return QueryDescription("ToolHolder", "ToolHolderID", holderId);
}

CToolLibraryRecordset CToolLibraryConnection::QueryToolTipRow(std::int32_t tipId, std::int32_t materialId,
                                                              std::int32_t machineToolId) {
  const CToolTipRowQuery query = BuildToolTipRowQuery(tipId, materialId, machineToolId);
  // With all three ids at -1 the built SQL has nothing after FROM and WHERE, so it is refused here
  // before it reaches SQLite.
  if (query.ids.empty()) throw CToolLibraryError("a tool tip row query names no tip, material or machine tool");
  return Execute(query.sql, query.ids);
}

CToolLibraryRecordset CToolLibraryConnection::QueryToolHolderRow(std::int32_t holderId) {
  return Execute("SELECT * FROM ToolHolder WHERE ToolHolderID = ? LIMIT 1", {holderId});
}

std::vector<std::string> CToolLibraryConnection::ColumnNames(const char* table) {
  if (!connection_) ThrowDatabaseError(nullptr);
  // Preparing reads the schema only: no row of a table, nor of a view's query, is touched.
  const std::string sql = std::string("SELECT * FROM ") + table;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(connection_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    ThrowDatabaseError(connection_);
  }
  std::vector<std::string> names;
  for (int i = 0; i < sqlite3_column_count(statement); ++i) {
    const char* name = sqlite3_column_name(statement, i);
    names.push_back(name ? name : "");
  }
  sqlite3_finalize(statement);
  return names;
}

CToolLibraryRecordset CToolLibraryConnection::QueryRowColumns(const char* table, const char* idColumn, std::int32_t id,
                                                              const std::vector<std::string>& columns) {
  // The id column comes first, so the requested columns start at field 1.
  std::string sql = "SELECT " + QuotedName(idColumn);
  for (const std::string& column : columns) sql += ", " + QuotedName(column);
  // Up to two rows are let through, so a caller can tell a repeated id by calling Next.
  sql += std::string(" FROM ") + table + " WHERE " + idColumn + " = ? LIMIT 2";
  try {
    // The recordset takes its first step inside this try, so an error in preparing, binding or
    // reading the first row gets the row's name. Errors from a later Next do not.
    return Execute(sql, {id});
  } catch (const CToolLibraryError& error) {
    throw CToolLibraryError(RowName(table, idColumn, id) + ": " + error.what());
  }
}

void CToolLibraryConnection::CheckDescription(const char* table, const char* idColumn, std::int32_t id) {
  // The storage kind and the length: a value longer than a catalogue's may be fails here before it is read.
  const std::string sql =
      std::string("SELECT typeof(Description), length(Description) FROM ") + table + " WHERE " + idColumn + " = ? LIMIT 1";
  std::string kind;
  try {
    CToolLibraryRecordset rows = Execute(sql, {id});
    // A missing row is no error here, just as in QueryDescription.
    if (rows.IsEOF()) return;
    kind = rows.TextValue(0).ToUtf8();
  } catch (const CToolLibraryError& error) {
    throw CToolLibraryError("the Description column of " + RowName(table, idColumn, id) + ": " + error.what());
  }
  // QueryDescription turns an integer into digits, so it passes like a text.
  if (kind == "text" || kind == "integer") return;
  // A real is short: the whole check shows whether it is finite, and null and binary values by their row.
  (void)QueryDescription(table, idColumn, id);
}

// The ids are collected in the order of their placeholders, as Execute needs them. Tip 7, material
// -1 and machine tool 3 give "SELECT DISTINCT * FROM ToolTip, MachineTool WHERE (ToolTipID = ?)
// AND (MachineToolID = ?) LIMIT 1" with the ids 7 and 3.
CToolTipRowQuery BuildToolTipRowQuery(std::int32_t tipId, std::int32_t materialId, std::int32_t machineToolId) {
  const std::int32_t ids[] = {tipId, materialId, machineToolId};
  std::string from, where;
  CToolTipRowQuery query;
  for (std::size_t i = 0; i < 3; ++i) {
    if (ids[i] == kNone) continue;
    if (!from.empty()) from += ", ";
    from += kTipTables[i].table;
    if (!where.empty()) where += " AND ";
    where += std::string("(") + kTipTables[i].idColumn + " = ?)";
    query.ids.push_back(ids[i]);
  }
  query.sql = "SELECT DISTINCT * FROM " + from + " WHERE " + where + " LIMIT 1";
  return query;
}

std::string ToolLibraryDatabasePath(const CString& connectionText) {
  const std::string text = connectionText.ToUtf8();
  // Text without an equals sign is taken as the path itself.
  if (text.find('=') == std::string::npos) return Trimmed(text);
  // "Key=Value;..." pairs: the path is the value of "Data Source", whatever the case and blanks.
  std::size_t start = 0;
  // The last pair needs no semicolon: its end is the text's size, which moves start one past it
  // and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    // Only the first equals sign splits the pair, so a path may contain more. "Mode=Read; DATA
    // SOURCE = tools.db" gives "tools.db".
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos) {
      std::string key = Trimmed(pair.substr(0, equals));
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == "data source") return Trimmed(pair.substr(equals + 1));
    }
    start = end + 1;
  }
  // Pairs without a data source give an empty path, which OpenConnection reports as no database
  // named.
  return std::string();
}

CString GetDefaultToolCatalogue(const KernelSettings* settings) {
  return SettingsOrProcess(settings).GetDefaultToolCatalogue();
}
