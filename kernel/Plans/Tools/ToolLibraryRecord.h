#pragma once
// The first row of a tool-library query as field names and value texts, the form in which a row reaches a
// plan's parameters by name.

#include <vector>

#include "Plans/Tools/ToolLibraryConnection.h"
#include "Runtime/KString.h"

// One row's fields, in column order; `textFields` marks the values that came from text columns, `unusable`
// the fields that hold no value a parameter can take (their value then says what they hold).
struct CToolLibraryRecord {
  std::vector<CString> names;
  std::vector<CString> values;
  std::vector<bool> textFields;
  std::vector<bool> unusable;
};

// Appends the fields of the recordset's current row: integers "%d", reals with 15 decimals and trailing zeros
// removed, booleans "true"/"false", texts unchanged. Null fields, binary values, integers beyond 32 bits and
// reals that are not finite are appended as unusable. False, with nothing appended, at the end of the
// recordset.
bool ReadToolLibraryRecord(const CToolLibraryRecordset& rows, CToolLibraryRecord& record);
