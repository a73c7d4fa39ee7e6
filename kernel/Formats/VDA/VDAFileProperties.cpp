/*
 * Collects the header lines and statement counts of a file. Header lines are cut by fixed columns:
 * the first ones are stored by number, later ones as pairs of label and value.
 */
#include "Formats/VDA/VDAFileProperties.h"

#include "Formats/VDA/VDAFilePropertiesSheet.h"

namespace {
constexpr int kValueFirstColumn = 20;  // zero-based: column 21
constexpr int kValueLength = 52;
constexpr int kLabelLength = 19;
}  // namespace

void VDAFileProperties::Reset() {
  for (CString& line : header_.lines) line = CString();
  header_.furtherLines.clear();
  typeCounts_.clear();
}

void VDAFileProperties::SetHeaderLine(int n, const CString& text) {
  if (n < 1) return;
  const CString value = text.Mid(kValueFirstColumn, kValueLength);
  if (n <= VDAHeaderRecord::kNumberedLines) {
    header_.lines[static_cast<std::size_t>(n)] = value;
    return;
  }
  CString label = text.Left(kLabelLength);
  CString trimmedValue = value;
  label.TrimRight();
  trimmedValue.TrimRight();
  header_.furtherLines.emplace_back(std::move(label), std::move(trimmedValue));
}

bool VDAFileProperties::ShowProperties() {
  const CVDAFilePropertiesDlg sheet(*this);
  (void)sheet;
  return false;
}
