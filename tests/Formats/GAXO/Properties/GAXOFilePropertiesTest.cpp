// The properties of a file read through the outside CAD library: the header record taken over (lists,
// texts, the units it recognises and nothing else), the sheet's Name/Value rows, and the one-page sheet with
// its single OK button. Malformed records (negative counts, missing arrays and texts) give empty rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Formats/GAXO/Properties/GAXOFilePropertiesSheet.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows RowsOf(const GAXOFileProperties& properties) {
  Rows rows;
  for (const GAXOPropertyRow& row : properties.Rows()) rows.emplace_back(row.label.ToUtf8(), row.value.ToUtf8());
  return rows;
}

ToolkitHeaderRecord EmptyRecord() {
  ToolkitHeaderRecord record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// A unit record with its two code words set.
struct UnitRecord {
  explicit UnitRecord(std::int32_t first, std::int32_t second) {
    std::memcpy(bytes + ToolkitUnitRecord::kFirstCode, &first, sizeof first);
    std::memcpy(bytes + ToolkitUnitRecord::kSecondCode, &second, sizeof second);
  }
  alignas(8) unsigned char bytes[ToolkitUnitRecord::kSize] = {};
};

TEST(GAXOFileProperties, AFileWithoutHeaderShowsItsSingleRowsEmpty) {
  const GAXOFileProperties properties(u"/parts/body.x_t");
  const Rows expected = {{"Name", ""},
                         {"Time Stamp", ""},
                         {"Implementation Level", ""},
                         {"Originating System", ""},
                         {"Preprocessor Version", ""},
                         {"Authorisation", ""},
                         {"Length Unit", ""},
                         {"Angle Unit", ""},
                         {"Length Conversion", "0"},
                         {"Angle Conversion", "0"}};
  EXPECT_EQ(RowsOf(properties), expected);
  EXPECT_EQ(properties.Header().lengthUnitCode, GAXOFileHeader::kMillimetres);
  EXPECT_EQ(properties.Path(), u"/parts/body.x_t");
}

TEST(GAXOFileProperties, AWholeHeaderGivesOneRowPerListEntryInTheSheetsOrder) {
  const char* descriptions[] = {"part of a pump"};
  const char* authors[] = {"M\xfcller", "Ng", "Okafor"};  // Windows-1252 u-umlaut
  const char* organisations[] = {"Works"};
  const char* schemas[] = {"CONFIG_CONTROL_DESIGN", "AUTOMOTIVE_DESIGN"};
  ToolkitHeaderRecord record = EmptyRecord();
  record.descriptionCount = 1;
  record.descriptions = descriptions;
  record.implementationLevel = "2;1";
  record.name = "pump";
  record.timeStamp = "2026-12-17T10:00:00";
  record.authorCount = 3;
  record.authors = authors;
  record.organisationCount = 1;
  record.organisations = organisations;
  record.preprocessorVersion = "V5R21";
  record.originatingSystem = "CATIA";
  record.authorisation = "none";
  record.schemaCount = 2;
  record.schemas = schemas;
  record.lengthConversion = 1;
  record.angleConversion = 0.001;
  std::strcpy(record.unitText, "MM");
  const GAXOFileProperties properties(u"/parts/pump.CATPart", &record);
  const Rows expected = {{"Name", "pump"},
                         {"Description", "part of a pump"},
                         {"Authors", "M\xc3\xbcller"},
                         {"", "Ng"},
                         {"", "Okafor"},
                         {"Organisation", "Works"},
                         {"Time Stamp", "2026-12-17T10:00:00"},
                         {"Implementation Level", "2;1"},
                         {"Originating System", "CATIA"},
                         {"Preprocessor Version", "V5R21"},
                         {"Authorisation", "none"},
                         {"Schema Identifiers", "CONFIG_CONTROL_DESIGN"},
                         {"", "AUTOMOTIVE_DESIGN"},
                         {"Length Unit", "mm"},
                         {"Angle Unit", ""},
                         {"Length Conversion", "1"},
                         {"Angle Conversion", "0.001"}};
  EXPECT_EQ(RowsOf(properties), expected);
}

TEST(GAXOFileProperties, UnitsAreTakenOnlyWhenRecognised) {
  const UnitRecord millimetres(12, 26), twelveAlone(12, 0), inches(17, 99), other(5, 26), radians(0, 24),
      otherAngle(24, 0);
  struct Case {
    const char* name;
    const void* lengthUnit;
    const char* unitText;
    const void* angleUnit;
    const char* expectedLength;
    std::int32_t expectedCode;
    const char* expectedAngle;
  };
  const Case cases[] = {
      {"TextMM", nullptr, "MM", nullptr, "mm", 2, ""},
      {"TextINCH", nullptr, "INCH", nullptr, "inches", 1, ""},
      {"LowerCaseMm", nullptr, "mm", nullptr, "", 2, ""},
      {"LowerCaseInch", nullptr, "inch", nullptr, "", 2, ""},
      {"RecordMillimetres", millimetres.bytes, "INCH", radians.bytes, "mm", 2, "Radians"},
      {"RecordTwelveWithout26", twelveAlone.bytes, "MM", nullptr, "", 2, ""},
      {"RecordInchesWhateverTheSecondWord", inches.bytes, "", nullptr, "inches", 1, ""},
      {"RecordUnknown", other.bytes, "", otherAngle.bytes, "", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitHeaderRecord record = EmptyRecord();
    record.lengthUnit = c.lengthUnit;
    record.angleUnit = c.angleUnit;
    std::strcpy(record.unitText, c.unitText);
    const GAXOFileProperties properties(u"a.model", &record);
    EXPECT_EQ(properties.Header().lengthUnit.ToUtf8(), c.expectedLength);
    EXPECT_EQ(properties.Header().lengthUnitCode, c.expectedCode);
    EXPECT_EQ(properties.Header().angleUnit.ToUtf8(), c.expectedAngle);
  }
}

TEST(GAXOFileProperties, AnUnrecognisedUnitKeepsTheOneBefore) {
  ToolkitHeaderRecord record = EmptyRecord();
  std::strcpy(record.unitText, "INCH");
  GAXOFileProperties properties(u"a.model", &record);
  std::strcpy(record.unitText, "mm");
  properties.SetHeader(&record);
  EXPECT_EQ(properties.Header().lengthUnit.ToUtf8(), "inches");
  EXPECT_EQ(properties.Header().lengthUnitCode, GAXOFileHeader::kInches);
  properties.SetHeader(nullptr);
  EXPECT_EQ(properties.Header().lengthUnitCode, GAXOFileHeader::kInches);
}

// A second header (the next part of a CATIA v5 file) appends to the lists; its count says how many are shown.
TEST(GAXOFileProperties, ASecondHeaderAppendsToTheLists) {
  const char* first[] = {"Ng"};
  const char* second[] = {"Okafor", "Pym"};
  ToolkitHeaderRecord record = EmptyRecord();
  record.authorCount = 1;
  record.authors = first;
  GAXOFileProperties properties(u"a.CATPart", &record);
  record.authorCount = 2;
  record.authors = second;
  properties.SetHeader(&record);
  EXPECT_EQ(properties.Header().authors.size(), 3u);
  EXPECT_EQ(properties.Header().authorCount, 2);
  const Rows rows = RowsOf(properties);
  EXPECT_EQ(rows[1], std::make_pair(std::string("Authors"), std::string("Ng")));
  EXPECT_EQ(rows[2], std::make_pair(std::string(""), std::string("Okafor")));
  EXPECT_EQ(rows[3].first, "Time Stamp") << "the third author is not shown";
}

TEST(GAXOFileProperties, MalformedRecordsGiveEmptyRows) {
  const char* withHole[] = {"Ng", nullptr};
  struct Case {
    const char* name;
    std::int32_t count;
    const char* const* authors;
    std::size_t expectedAuthors;
  };
  const Case cases[] = {{"NegativeCount", -5, withHole, 0},
                        {"CountWithoutArray", 1000000, nullptr, 0},
                        {"NullEntry", 2, withHole, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolkitHeaderRecord record = EmptyRecord();
    record.authorCount = c.count;
    record.authors = c.authors;
    record.lengthConversion = std::numeric_limits<double>::quiet_NaN();
    std::memset(record.unitText, 'M', sizeof record.unitText);  // no terminator
    const GAXOFileProperties properties(u"a.model", &record);
    EXPECT_EQ(properties.Header().authors.size(), c.expectedAuthors);
    std::size_t authorRows = 0;
    for (const auto& [label, value] : RowsOf(properties)) authorRows += label == "Authors" || label.empty();
    EXPECT_EQ(authorRows, c.expectedAuthors);
    EXPECT_TRUE(properties.Header().lengthUnit.IsEmpty());
  }
}

TEST(GAXOFileProperties, TheSheetShowsTheRowsWithASingleOKButton) {
  std::optional<Rows> shownRows;
  std::vector<CZELPropertySheet::Button> visible;
  CString caption;
  std::vector<CString> columns;
  SetFilePropertiesSheetHook([&](const CZELPropertySheet& sheet) {
    caption = sheet.Caption();
    for (const auto& button : sheet.Buttons())
      if (button.visible) visible.push_back(button);
    EXPECT_FALSE(sheet.StackedTabs());
    EXPECT_FALSE(sheet.HasApplyButton());
    EXPECT_FALSE(sheet.HasHelpButton());
    ASSERT_EQ(sheet.Pages().size(), 1u);
    const CZELPropertyPage& page = *sheet.Pages().front();
    EXPECT_EQ(page.TemplateId(), GAXOSheetIds::kPageTemplate);
    EXPECT_FALSE(page.HasHelpButton());
    ASSERT_EQ(page.Lists().size(), 1u);
    const CZELListCtrl& list = *page.Lists().front();
    EXPECT_EQ(list.ControlId(), GAXOSheetIds::kHeaderList);
    for (const auto& column : list.Columns()) columns.push_back(column.header);
    Rows rows;
    for (const auto& row : list.Rows()) rows.emplace_back(row.at(0).ToUtf8(), row.at(1).ToUtf8());
    shownRows = rows;
  });
  ToolkitHeaderRecord record = EmptyRecord();
  record.name = "pump";
  GAXOFileProperties properties(u"a.model", &record);
  EXPECT_FALSE(properties.ShowProperties());
  SetFilePropertiesSheetHook({});

  EXPECT_EQ(caption.ToUtf8(), "Datakit File Properties");
  ASSERT_EQ(visible.size(), 1u);
  EXPECT_EQ(visible[0].text.ToUtf8(), "OK");
  EXPECT_EQ(visible[0].commandId, CZELPropertySheet::kOK);
  EXPECT_TRUE(visible[0].isDefault);
  EXPECT_EQ(columns, (std::vector<CString>{u"Name", u"Value"}));
  ASSERT_TRUE(shownRows.has_value());
  EXPECT_EQ(*shownRows, RowsOf(properties));
}

}  // namespace
