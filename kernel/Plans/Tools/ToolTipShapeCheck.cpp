/*
 * Compares a tip row's corner radius with half its cutter diameter and throws when the radius is
 * larger. Both numbers are parsed back from the record's texts, and the row passes when either
 * cannot be found.
 */
#include "Plans/Tools/ToolTipShapeCheck.h"

#include <charconv>
#include <optional>
#include <string>

#include "Plans/Tools/ToolLibraryConnection.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {

// The number the field of that name holds among the first `count` fields, when it holds one.
std::optional<double> NumberField(const CToolLibraryRecord& record, std::size_t count, const char16_t* name) {
  for (std::size_t i = 0; i < count && i < record.names.size(); ++i) {
    // An unusable field, or one that is not a number to its last character ("6 mm"), is passed
    // over, so a later field of the same name can still answer.
    if (record.names[i] != CString(name) || record.unusable[i]) continue;
    const std::string text = record.values[i].ToUtf8();
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return value;
  }
  return std::nullopt;
}

}  // namespace

void CheckToolTipShape(const CToolLibraryRecord& record, std::size_t tipFields, const CString& catalogue,
                       std::int32_t tipId) {
  const std::optional<double> diameter = NumberField(record, tipFields, u"ToolCutterDiameter");
  const std::optional<double> corner = NumberField(record, tipFields, u"ToolCornerRadius");
  // Equality passes: a diameter of 10 accepts a radius of 5 and refuses 7.5.
  if (!diameter || !corner || !(*corner > *diameter / 2.0)) return;
  throw CToolLibraryError(FormatResourceString(MessageId::TipCornerTooLarge, catalogue, static_cast<int>(tipId),
                                               FormatReal(*corner, 6, false, u".", true, false),
                                               FormatReal(*diameter, 6, false, u".", true, false))
                              .ToUtf8());
}
