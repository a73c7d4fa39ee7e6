#pragma once
// What a file read through the outside CAD library says about itself: its path and its STEP-style header
// (descriptions, name, time stamp, authors, organisations, systems, schema identifiers, units and their
// conversion factors), shown on a one-page sheet. The CATIA readers fill the header; Parasolid files have none.

#include <cstdint>
#include <vector>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

// The library's header record, its fields in the library's order. Texts are NUL-terminated Windows-1252.
struct ToolkitHeaderRecord {
  std::int32_t descriptionCount;
  const char* const* descriptions;
  const char* implementationLevel;
  const char* name;
  const char* timeStamp;
  std::int32_t authorCount;
  const char* const* authors;
  std::int32_t organisationCount;
  const char* const* organisations;
  const char* preprocessorVersion;
  const char* originatingSystem;
  const char* authorisation;
  std::int32_t schemaCount;
  const char* const* schemas;
  // Unit records, read only at their unit-code words; null when the file names its unit as text.
  const void* lengthUnit;
  const void* angleUnit;
  double lengthConversion;
  double angleConversion;
  // The length unit's name when there is no length-unit record.
  char unitText[32];
};

// Where the unit codes lie in the library's unit records.
namespace ToolkitUnitRecord {
constexpr std::size_t kFirstCode = 148;
constexpr std::size_t kSecondCode = 152;
constexpr std::size_t kSize = 156;
}  // namespace ToolkitUnitRecord

struct GAXOFileHeader {
  enum LengthUnitCode : std::int32_t { kInches = 1, kMillimetres = 2 };

  // Takes the record's lists (appended after what is held), texts and conversions, and the units it
  // recognises; a null record changes nothing.
  void Assign(const ToolkitHeaderRecord* record);

  // The counts are what the sheet shows of each list (never more than the list holds).
  std::int32_t descriptionCount = 0;
  std::vector<CString> descriptions;
  CString implementationLevel;
  CString name;
  CString timeStamp;
  std::int32_t authorCount = 0;
  std::vector<CString> authors;
  std::int32_t organisationCount = 0;
  std::vector<CString> organisations;
  CString preprocessorVersion;
  CString originatingSystem;
  CString authorisation;
  std::int32_t schemaCount = 0;
  std::vector<CString> schemas;
  CString lengthUnit;  // "mm" or "inches"; empty while unknown
  CString angleUnit;   // "Radians" or empty
  double lengthConversion = 0;
  double angleConversion = 0;
  std::int32_t lengthUnitCode = kMillimetres;
};

// One Name/Value row of the sheet.
struct GAXOPropertyRow {
  CString label;
  CString value;
};

class GAXOFileProperties : public CInputFileProperties {
public:
  explicit GAXOFileProperties(CString path, const ToolkitHeaderRecord* record = nullptr);
  ~GAXOFileProperties() override = default;

  void SetHeader(const ToolkitHeaderRecord* record) { header_.Assign(record); }
  const GAXOFileHeader& Header() const { return header_; }
  // The sheet's rows in order: a list gives one row per entry (only the first labelled), an empty list none.
  std::vector<GAXOPropertyRow> Rows() const;
  // Builds the one-page sheet and hands it to the user-interface hook when there is one; false whatever happens.
  bool ShowProperties() override;

private:
  GAXOFileHeader header_;
};
