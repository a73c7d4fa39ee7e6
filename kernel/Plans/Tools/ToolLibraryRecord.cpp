/*
 * Flattens the current row of a tool-library query into parallel vectors, one slot per column, so
 * that fields can be matched to plan parameters by name. The storage kind of a field decides how
 * its text is made and whether that text is usable. The recordset is never advanced here, so the
 * caller can still look for a second row.
 */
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
    bool text = false, unusable = false;
    switch (rows.FieldKind(field)) {
      case ToolLibraryFieldKind::Null:
        value = u"NULL";
        unusable = true;
        break;
      case ToolLibraryFieldKind::Integer: {
        const std::int64_t number = rows.IntegerValue(field);
        value = CString::FromUtf8(std::to_string(number));
        // A value no 32-bit field holds would wrap into another number.
        unusable = number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max();
        break;
      }
      case ToolLibraryFieldKind::Real: {
        const double number = rows.RealValue(field);
        // No expression text stands for an infinity or a NaN.
        unusable = !std::isfinite(number);
        value = unusable ? CString(std::isnan(number) ? u"NaN" : number > 0 ? u"infinity" : u"-infinity")
                         : FormatReal(number, 15, false, u".", true, false);
        break;
      }
      case ToolLibraryFieldKind::Boolean: value = rows.IntegerValue(field) != 0 ? u"true" : u"false"; break;
      case ToolLibraryFieldKind::Text:
        value = rows.TextValue(field);
        text = true;
        break;
      case ToolLibraryFieldKind::Other:
        value = u"a binary value";
        unusable = true;
        break;
    }
    // The four vectors grow together, even for an unusable field, so one index reaches the same
    // column in each. Earlier entries stay, which lets a holder's row follow a tip's in one
    // record.
    record.names.push_back(rows.FieldName(field));
    record.values.push_back(value);
    record.textFields.push_back(text);
    record.unusable.push_back(unusable);
  }
  return true;
}
