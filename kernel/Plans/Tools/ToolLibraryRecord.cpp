#include "Plans/Tools/ToolLibraryRecord.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Runtime/NumberText.h"

bool ReadToolLibraryRecord(const CToolLibraryRecordset& rows, CToolLibraryRecord& record) {
  if (rows.IsEOF()) return false;
  for (int field = 0; field < rows.FieldCount(); ++field) {
    CString value;
    bool text = false;
    switch (rows.FieldKind(field)) {
      case ToolLibraryFieldKind::Null: continue;
      case ToolLibraryFieldKind::Integer: {
        const std::int64_t number = rows.IntegerValue(field);
        // A value no 32-bit field holds would wrap into another number.
        if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
          continue;
        value = CString::FromUtf8(std::to_string(number));
        break;
      }
      case ToolLibraryFieldKind::Real: {
        const double number = rows.RealValue(field);
        // No expression text stands for an infinity: the parameter would fail instead of keeping its value.
        if (!std::isfinite(number)) continue;
        value = FormatReal(number, 15, false, u".", true, false);
        break;
      }
      case ToolLibraryFieldKind::Boolean: value = rows.IntegerValue(field) != 0 ? u"true" : u"false"; break;
      case ToolLibraryFieldKind::Text:
        value = rows.TextValue(field);
        text = true;
        break;
      case ToolLibraryFieldKind::Other: break;
    }
    record.names.push_back(rows.FieldName(field));
    record.values.push_back(value);
    record.textFields.push_back(text);
  }
  return true;
}
