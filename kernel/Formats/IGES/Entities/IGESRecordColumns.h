#pragma once
// Parameter data given as rows of one value for each of several lists: the lists are cleared, then each row
// is read in list order, a real, pointer, integer or logical by the list's element type.

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Formats/IGES/IGESRecordPtr.h"

namespace iges_columns {
inline void Append(CIGESRecordPtr& cursor, std::vector<double>& list) { list.push_back(cursor.ReadReal()); }
inline void Append(CIGESRecordPtr& cursor, std::vector<CEntityKey>& list) { list.push_back(cursor.ReadPointer()); }
inline void Append(CIGESRecordPtr& cursor, std::vector<std::int32_t>& list) { list.push_back(cursor.ReadInteger()); }
inline void Append(CIGESRecordPtr& cursor, std::vector<bool>& list) { list.push_back(cursor.ReadLogical()); }
}  // namespace iges_columns

template <class Count, class... Lists>
void ReadColumns(CIGESRecordPtr& cursor, Count rows, Lists&... lists) {
  (lists.clear(), ...);
  for (Count i = 0; i < rows; ++i) (iges_columns::Append(cursor, lists), ...);
}
