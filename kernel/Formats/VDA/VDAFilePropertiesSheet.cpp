/*
 * Copies the header lines and statement counts of a loaded file into rows of text while the pages
 * are being constructed. Both pages first take their ids and column titles from one helper and
 * then append their rows. The rows are not rebuilt afterwards, so a dialog shows the state of the
 * properties at its construction.
 */
#include "Formats/VDA/VDAFilePropertiesSheet.h"

#include "Database/EntityTypeTable.h"
#include "Runtime/Messages.h"
#include "Runtime/TextFormat.h"
#include "Formats/VDA/VDAFileProperties.h"

namespace {

// `line` indexes VDAHeaderRecord::lines directly, so it must stay within 0 to 20; the order of the
// table is the order of the rows.
struct HeaderRow {
  const char16_t* label;
  int line;
};

// Lines 1, 3, 11, 17 and 20 are kept but not shown.
constexpr HeaderRow kHeaderRows[] = {
    {u"VDAFS Version Number", 2}, {u"Sending Firm", 4},        {u"Contact Person", 5},
    {u"Telephone Number", 6},     {u"Address", 7},             {u"Generating System", 8},
    {u"Date Of Creation", 9},     {u"Filename Of Sender", 10}, {u"Project Name", 12},
    {u"Object Description", 13},  {u"Variants", 14},           {u"Confidentiality", 15},
    {u"Date Effective", 16},      {u"Receiving Company's Name", 18}, {u"Receiver's Name / Department", 19}};

void StartPage(CVDAPropertyPage& page, int templateId, int listId) {
  page.templateId = templateId;
  page.listId = listId;
  page.columns = {CString(u"Field"), CString(u"Value")};
}

}  // namespace

CVDAHeaderPage::CVDAHeaderPage(const VDAFileProperties& properties) {
  StartPage(*this, kTemplateId, kListId);
  const VDAHeaderRecord& header = properties.Header();
  for (const HeaderRow& row : kHeaderRows)
    rows.emplace_back(CString(row.label), header.lines[static_cast<std::size_t>(row.line)]);
  // These are (label, value) pairs already, so they need no table entry.
  for (const auto& further : header.furtherLines) rows.push_back(further);
}

CVDADirectoryPage::CVDADirectoryPage(const VDAFileProperties& properties) {
  StartPage(*this, kTemplateId, kListId);
  for (const auto& [type, count] : properties.TypeCounts())
    rows.emplace_back(GetEntityTypeName(type), Format(u"%d", count));
}

CString CVDAFilePropertiesDlg::Caption() const { return LoadResourceString(kCaptionId); }
