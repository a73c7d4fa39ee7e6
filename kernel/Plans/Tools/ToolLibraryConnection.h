#pragma once
// One tool-library catalogue: a SQLite database opened read-only from the path that the catalogue's setting
// names, queried through a fixed set of statements whose ids are always bound, never written into the text.
// Every query is bounded: it hears the run's stop and the host's (through the running macro), it ends with an
// error past a budget of database steps (a view over an endless query), and no value it reads may exceed
// kMaxToolLibraryValueBytes, so a huge field is refused before it is read.

#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/KString.h"

class KernelSettings;
struct sqlite3;
struct sqlite3_stmt;

// A failing query: the database's own description of what went wrong.
class CToolLibraryError : public std::runtime_error {
public:
  explicit CToolLibraryError(const std::string& what) : std::runtime_error(what) {}
  CString Description() const { return CString::FromUtf8(what()); }
};

// The most bytes one value of a catalogue may hold, and the database steps one query may take.
inline constexpr int kMaxToolLibraryValueBytes = 1 << 20;
inline constexpr std::int64_t kMaxToolLibraryQuerySteps = 100'000'000;

// What the running query has cost, and the stop that ended it (rethrown once the database has let go).
struct CToolLibraryQueryCost {
  std::int64_t steps = 0;
  std::exception_ptr stop;
};

// The value of one field of the current row, by its storage kind.
enum class ToolLibraryFieldKind { Null, Integer, Real, Text, Boolean, Other };

// The rows of one query, positioned on the first row (or at the end when there is none).
class CToolLibraryRecordset {
public:
  // `cost` (may be null) is the connection's, reset for this query.
  CToolLibraryRecordset(sqlite3* connection, sqlite3_stmt* statement, CToolLibraryQueryCost* cost = nullptr);
  ~CToolLibraryRecordset();
  CToolLibraryRecordset(CToolLibraryRecordset&& other) noexcept;
  CToolLibraryRecordset(const CToolLibraryRecordset&) = delete;
  CToolLibraryRecordset& operator=(const CToolLibraryRecordset&) = delete;
  CToolLibraryRecordset& operator=(CToolLibraryRecordset&&) = delete;

  bool IsEOF() const { return eof_; }
  // Moves to the next row; false at the end.
  bool Next();
  int FieldCount() const;
  CString FieldName(int field) const;
  // The position of the named field (exact name), or -1.
  int FindField(const char* name) const;
  ToolLibraryFieldKind FieldKind(int field) const;
  std::int64_t IntegerValue(int field) const;
  double RealValue(int field) const;
  CString TextValue(int field) const;

private:
  void Step();

  sqlite3* connection_;
  sqlite3_stmt* statement_;
  CToolLibraryQueryCost* cost_;
  bool eof_ = true;
};

class CToolLibraryConnection {
public:
  // Reads the catalogue settings through `settings`; the process's settings when none is given.
  explicit CToolLibraryConnection(const KernelSettings* settings = nullptr);
  ~CToolLibraryConnection();
  CToolLibraryConnection(const CToolLibraryConnection&) = delete;
  CToolLibraryConnection& operator=(const CToolLibraryConnection&) = delete;

  // False when the catalogue has no connection text stored, else OpenConnection's result.
  bool Open(const CString& catalogue);
  // The text is a database path, or "Data Source=PATH;..." with the path taken from it. True when the file
  // opened read-only is a whole database: a regular file, not empty, not locked by a writer, every page there.
  bool OpenConnection(const CString& connectionText);
  bool IsOpen() const { return connection_ != nullptr; }
  // Why the last Open or OpenConnection failed, naming the file; empty after a success or when the
  // catalogue has no connection text.
  const CString& OpenFailure() const { return openFailure_; }

  // The description of the tip or holder, empty when no row has the id. A null or unreadable description,
  // or a failing query, raises CToolLibraryError.
  CString QueryToolTipDescription(std::int32_t tipId);
  CString QueryToolHolderDescription(std::int32_t holderId);
  // The first row with the tip id joined with the given material and machine-tool rows (-1: not joined).
  // All three -1 is refused with CToolLibraryError before anything runs.
  CToolLibraryRecordset QueryToolTipRow(std::int32_t tipId, std::int32_t materialId, std::int32_t machineToolId);
  CToolLibraryRecordset QueryToolHolderRow(std::int32_t holderId);
  // The names of the columns of `table`, none of its rows read.
  std::vector<std::string> ColumnNames(const char* table);
  // Only the given columns of the rows of `table` whose `idColumn` is `id`, the id first; at most two rows, enough
  // to tell a unique id from a repeated one. A failing query names the row.
  CToolLibraryRecordset QueryRowColumns(const char* table, const char* idColumn, std::int32_t id,
                                        const std::vector<std::string>& columns);
  // Whether the row's Description is a text, an integer or a finite real no longer than a catalogue's value may
  // be; a failing check raises CToolLibraryError naming the row and the column.
  void CheckDescription(const char* table, const char* idColumn, std::int32_t id);
  // Runs `sql` with the ids bound to its parameters in order.
  CToolLibraryRecordset Execute(const std::string& sql, const std::vector<std::int32_t>& ids);

private:
  CString QueryDescription(const char* table, const char* idColumn, std::int32_t id);
  void Close();

  const KernelSettings* settings_;
  sqlite3* connection_ = nullptr;
  CToolLibraryQueryCost cost_;
  CString openFailure_;
};

// The statement text and the ids bound to it for a tip row: the tables and id conditions of the given ids,
// in the order tip, material, machine tool.
struct CToolTipRowQuery {
  std::string sql;
  std::vector<std::int32_t> ids;
};
CToolTipRowQuery BuildToolTipRowQuery(std::int32_t tipId, std::int32_t materialId, std::int32_t machineToolId);

// The path that a catalogue's connection text names.
std::string ToolLibraryDatabasePath(const CString& connectionText);

// The catalogue that new plans start with; empty when none is set.
CString GetDefaultToolCatalogue(const KernelSettings* settings = nullptr);

// The settings sections of the tool library.
extern const char16_t* const kToolLibrarySection;
extern const char16_t* const kToolLibraryCataloguesSection;
