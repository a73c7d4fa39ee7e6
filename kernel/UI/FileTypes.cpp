#include "UI/FileTypes.h"

#include "Runtime/Messages.h"
#include "UI/SheetView.h"

namespace {

constexpr std::int32_t kCustomTypes = 0xFFFFFF;

const CFileTypeFilter kArchive[] = {{143, {}, 1}};
const CFileTypeFilter kGeometry[] = {{139, {}, 0},  {143, {}, 1},  {130, {}, 2},  {132, {}, 3},
                                     {293, {}, 17}, {138, {}, 4},  {218, {}, 11}, {302, {}, 13},
                                     {301, {}, 12}, {304, {}, 14}, {136, {}, 10}};
const CFileTypeFilter kMacro[] = {{133, {}, 9}};
const CFileTypeFilter kCld[] = {{136, {}, 10}};
const CFileTypeFilter kDocuments[] = {{140, {}, 6}, {141, {}, 5}};
const CFileTypeFilter kPictures[] = {{145, {}, 8}, {142, {}, 7}};
const CFileTypeFilter kMetafile[] = {{259, {}, 16}};
const CFileTypeFilter kVrml[] = {{297, {}, 18}};
const CFileTypeFilter kCatia[] = {{300, {}, 19}};
const CFileTypeFilter kCatia5[] = {{308, {}, 20}};
const CFileTypeFilter kParasolid[] = {{306, {}, 21}};
const CFileTypeFilter kRegistry[] = {{303, {}, 22}};
const CFileTypeFilter kCustom[8] = {};

template <std::size_t N>
CFileTypeGroup Group(std::int32_t type, const CFileTypeFilter (&filters)[N]) {
  return {type, filters, static_cast<std::int32_t>(N)};
}

std::vector<CFileTypeGroup> MakeGroups() {
  std::vector<CFileTypeGroup> groups = {
      Group(0, kArchive), Group(1, kGeometry),   Group(2, kMacro),   Group(3, kCld),      Group(4, kDocuments),
      Group(5, kPictures), Group(7, kMetafile),  Group(8, kVrml),    Group(9, kCatia),    Group(10, kCatia5),
      Group(11, kParasolid), Group(12, kRegistry)};
  const std::int32_t custom[] = {0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000, 0x30000000, 0x40000000};
  for (std::size_t i = 0; i < 8; ++i) groups.push_back({custom[i], &kCustom[i], 1});
  return groups;
}

// The n-th of the newline-separated fields.
CString Field(const CString& text, int n) {
  const std::u16string& s = text.str();
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t next = s.find(u'\n', start);
    if (next == std::u16string::npos) return CString();
    start = next + 1;
  }
  const std::size_t end = s.find(u'\n', start);
  return CString(s.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
}

}  // namespace

const std::vector<CFileTypeGroup>& FileTypeGroups() {
  static const std::vector<CFileTypeGroup> groups = MakeGroups();
  return groups;
}

const CFileTypeGroup* FindFileTypeGroup(std::int32_t fileType) {
  for (const CFileTypeGroup& group : FileTypeGroups())
    if (group.fileType == fileType) return &group;
  return nullptr;
}

CFilterFields FilterFieldsOf(const CFileTypeGroup& group, const CFileTypeFilter& filter) {
  const CString text = group.fileType > kCustomTypes ? filter.text : LoadResourceString(filter.stringId);
  return {Field(text, 0), Field(text, 1), Field(text, 2)};
}

CZELFileDialog::CZELFileDialog(bool open, const CString& fileName)
    : open_(open), path_(fileName),
      // Hide read-only and prompt on overwrite; open: the file must exist, save: its folder must; both: the
      // explorer style, resizable.
      flags_(0x6u | (open ? 0x1000u : 0x804u) | 0x880000u) {}

CZELFileDialog::CZELFileDialog(std::int32_t fileType, bool open, const CString& fileName)
    : CZELFileDialog(open, fileName) {
  AddFileType(fileType);
  const CFileTypeGroup* group = FindFileTypeGroup(fileType);
  selectedFormat_ = group && group->count > 0 ? group->filters[0].formatCode : 0;
}

CString CZELFileDialog::GetDefaultExtension() const {
  if (fileTypes_.empty()) return CString();
  const CFileTypeGroup* group = FindFileTypeGroup(fileTypes_.front());
  if (!group || group->count == 0) return CString();
  CString pattern = FilterFieldsOf(*group, group->filters[0]).patterns;
  const int semicolon = pattern.Find(u';');
  if (semicolon >= 0) pattern = pattern.Left(semicolon);
  if (pattern.IsEmpty()) return CString();
  if (pattern[0] == u'*') pattern = pattern.Mid(1);
  return pattern.IsEmpty() ? CString() : pattern.Mid(1);
}

std::vector<CZELFileDialog::Entry> CZELFileDialog::BuildFilter(int& filterIndex) const {
  std::vector<Entry> entries;
  for (std::int32_t type : fileTypes_) {
    const CFileTypeGroup* group = FindFileTypeGroup(type);
    if (!group) continue;
    for (std::int32_t i = 0; i < group->count; ++i) {
      const CFilterFields fields = FilterFieldsOf(*group, group->filters[i]);
      entries.push_back({fields.description, fields.patterns});
      if (group->filters[i].formatCode == selectedFormat_) filterIndex = static_cast<int>(entries.size());
    }
  }
  if (open_) entries.push_back({LoadResourceString(kAllFilesText), u"*.*"});
  return entries;
}

bool CZELFileDialog::DoModal(bool buildFilter) {
  if (buildFilter) {
    filter_ = BuildFilter(filterIndex_);
    defaultExtension_ = GetDefaultExtension();
  }
  CString chosen;
  std::vector<std::pair<CString, CString>> filters;
  for (const Entry& entry : filter_) filters.emplace_back(entry.description, entry.patterns);
  const int result = ShowFileDialogOnScreen(open_, path_, filters, filterIndex_, defaultExtension_, chosen);
  shown_ = result >= 0;
  if (result != 1) return false;
  path_ = chosen;
  return true;
}
