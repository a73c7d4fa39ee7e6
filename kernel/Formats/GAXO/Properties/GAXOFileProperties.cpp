/*
 * Turns the library's header record into the kernel's own strings and numbers, then into labelled
 * rows for the sheet. Assign does the first step, from the constructor or from SetHeader, and Rows
 * does the second from the stored header alone. No pointer to the record is kept, so it is needed
 * only while Assign runs.
 */
#include "Formats/GAXO/Properties/GAXOFileProperties.h"

#include <cstring>
#include <string_view>

#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {

// A missing text becomes an empty string, so Assign can pass on the record's pointers unchecked.
CString Text(const char* text) { return text ? CString::FromWindows1252(text) : CString(); }

// A negative count or a missing array gives nothing; null entries are left out.
std::int32_t AppendList(std::int32_t count, const char* const* strings, std::vector<CString>& list) {
  if (count <= 0 || !strings) return 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (strings[i]) list.push_back(Text(strings[i]));
  // This is the record's own count, null entries included, so it can exceed what was appended: a
  // count of 3 with one null entry appends 2 and returns 3. Rows limits it to the list's size.
  return count;
}

// The record is an untyped block, so the four bytes are copied out; this needs neither a struct
// layout nor an aligned address.
std::int32_t UnitCode(const void* record, std::size_t offset) {
  std::int32_t code = 0;
  std::memcpy(&code, static_cast<const unsigned char*>(record) + offset, sizeof code);
  return code;
}

}  // namespace

void GAXOFileHeader::Assign(const ToolkitHeaderRecord* record) {
  if (!record) return;
  descriptionCount = AppendList(record->descriptionCount, record->descriptions, descriptions);
  authorCount = AppendList(record->authorCount, record->authors, authors);
  organisationCount = AppendList(record->organisationCount, record->organisations, organisations);
  schemaCount = AppendList(record->schemaCount, record->schemas, schemas);
  implementationLevel = Text(record->implementationLevel);
  name = Text(record->name);
  timeStamp = Text(record->timeStamp);
  preprocessorVersion = Text(record->preprocessorVersion);
  originatingSystem = Text(record->originatingSystem);
  authorisation = Text(record->authorisation);
  lengthConversion = record->lengthConversion;
  angleConversion = record->angleConversion;

  // A unit record takes precedence, and unitText is looked at only without one. Codes 12 and 26
  // together select millimetres, while 17 as the first code selects inches whatever the second is.
  // Any other pair leaves the unit's text and code as they were, in a new header empty and
  // kMillimetres.
  if (const void* unit = record->lengthUnit) {
    using namespace ToolkitUnitRecord;
    if (UnitCode(unit, kFirstCode) == 12 && UnitCode(unit, kSecondCode) == 26) {
      lengthUnit = LoadResourceString(MessageId::MillimetresText);
      lengthUnitCode = kMillimetres;
    } else if (UnitCode(unit, kFirstCode) == 17) {
      lengthUnit = LoadResourceString(MessageId::InchesText);
      lengthUnitCode = kInches;
    }
  } else {
    // The length is bounded by the 32-byte field, so a name that fills it without a NUL is not
    // read past its end. The comparison is exact, case included.
    const std::string_view text(record->unitText, strnlen(record->unitText, sizeof record->unitText));
    if (text == "MM") {
      lengthUnit = LoadResourceString(MessageId::MillimetresText);
      lengthUnitCode = kMillimetres;
    } else if (text == "INCH") {
      lengthUnit = LoadResourceString(MessageId::InchesText);
      lengthUnitCode = kInches;
    }
  }
  if (record->angleUnit && UnitCode(record->angleUnit, ToolkitUnitRecord::kSecondCode) == 24)
    angleUnit = LoadResourceString(MessageId::RadiansText);
}

GAXOFileProperties::GAXOFileProperties(CString path, const ToolkitHeaderRecord* record)
    : CInputFileProperties(std::move(path)) {
  header_.Assign(record);
}

std::vector<GAXOPropertyRow> GAXOFileProperties::Rows() const {
  std::vector<GAXOPropertyRow> rows;
  const auto single = [&](int label, const CString& value) { rows.push_back({LoadResourceString(label), value}); };
  const auto list = [&](int label, std::int32_t count, const std::vector<CString>& values) {
    // The smaller of the two numbers keeps the index inside the list when null entries were left
    // out.
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(count), values.size());
    for (std::size_t i = 0; i < shown; ++i) rows.push_back({i == 0 ? LoadResourceString(label) : CString(), values[i]});
  };
  const auto real = [](double value) { return FormatReal(value, 15, false, GetDecimalSeparator().str(), true, false); };
  // The order of these calls is the order on the sheet; the label numbers do not follow it. A
  // single value gets its row even when empty, so a header never filled gives ten rows: eight
  // empty texts and two zero factors.
  const GAXOFileHeader& h = header_;
  single(2507, h.name);
  list(2504, h.descriptionCount, h.descriptions);
  list(2508, h.authorCount, h.authors);
  list(2509, h.organisationCount, h.organisations);
  single(2506, h.timeStamp);
  single(2505, h.implementationLevel);
  single(2511, h.originatingSystem);
  single(2510, h.preprocessorVersion);
  single(2512, h.authorisation);
  list(2513, h.schemaCount, h.schemas);
  single(2514, h.lengthUnit);
  single(2515, h.angleUnit);
  single(2516, real(h.lengthConversion));
  single(2517, real(h.angleConversion));
  return rows;
}
