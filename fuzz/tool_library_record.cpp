// Tool-library rows as a catalogue hands them over: any database, and any row of any column kinds, must read
// into matching field names and value texts or fail with the tool library's own error, never crash.
//
// The first byte chooses what the rest is: a whole database image, or a row description (for each column a
// declared-type byte, a storage-kind byte, a length byte and that many value bytes) put into a fresh table
// with bound values.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Plans/Tools/ToolLibraryRecord.h"

namespace {

const char* const kDeclaredTypes[] = {"INTEGER", "REAL", "TEXT", "BOOLEAN", "BLOB", ""};

void ReadFirstRow(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return;
  }
  try {
    CToolLibraryRecordset rows(db, statement);
    CToolLibraryRecord record;
    const bool read = ReadToolLibraryRecord(rows, record);
    if (read == rows.IsEOF()) std::abort();
    if (record.names.size() != record.values.size() || record.names.size() != record.textFields.size()) std::abort();
    if (record.names.size() > static_cast<std::size_t>(rows.FieldCount())) std::abort();
  } catch (const CToolLibraryError&) {
  }
}

void FromImage(const uint8_t* data, size_t size) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
  if (size) std::memcpy(image, data, size);
  if (sqlite3_deserialize(db, "main", image, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
    ReadFirstRow(db, "SELECT DISTINCT * FROM ToolTip WHERE (ToolTipID = 5) LIMIT 1");
    ReadFirstRow(db, "SELECT * FROM ToolHolder LIMIT 1");
  }
  sqlite3_close(db);
}

void FromRow(const uint8_t* data, size_t size) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) std::abort();
  std::string create = "CREATE TABLE ToolTip (ToolTipID INTEGER";
  std::string insert = "INSERT INTO ToolTip VALUES (5";
  struct Value {
    uint8_t kind;
    std::string bytes;
  };
  std::vector<Value> values;
  size_t at = 0;
  while (at + 3 <= size && values.size() < 64) {
    const uint8_t declared = data[at] % 6, kind = data[at + 1], length = data[at + 2];
    at += 3;
    const size_t taken = std::min<size_t>(length, size - at);
    values.push_back({kind, std::string(reinterpret_cast<const char*>(data + at), taken)});
    at += taken;
    create += ", c" + std::to_string(values.size()) + " " + kDeclaredTypes[declared];
    insert += ", ?";
  }
  create += ")";
  insert += ")";
  if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
  for (size_t i = 0; i < values.size(); ++i) {
    const int index = static_cast<int>(i + 1);
    const std::string& bytes = values[i].bytes;
    std::int64_t integer = 0;
    double real = 0;
    std::memcpy(&integer, bytes.data(), std::min<size_t>(bytes.size(), 8));
    std::memcpy(&real, bytes.data(), std::min<size_t>(bytes.size(), 8));
    switch (values[i].kind % 5) {
      case 0: sqlite3_bind_null(statement, index); break;
      case 1: sqlite3_bind_int64(statement, index, integer); break;
      case 2: sqlite3_bind_double(statement, index, real); break;
      case 3: sqlite3_bind_text(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT); break;
      default: sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT); break;
    }
  }
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  ReadFirstRow(db, "SELECT DISTINCT * FROM ToolTip WHERE (ToolTipID = 5) LIMIT 1");
  sqlite3_close(db);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1)
    FromImage(data + 1, size - 1);
  else
    FromRow(data + 1, size - 1);
  return 0;
}
