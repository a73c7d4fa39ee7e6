#pragma once
// The file types the kernel's open and save dialogs offer, and the dialog's model: which filters it lists in
// which order, the one it preselects and the default extension.

#include <cstdint>
#include <vector>

#include "Runtime/KString.h"

struct CFileTypeFilter {
  // 0 for a custom entry, whose text is its own.
  std::int32_t stringId = 0;
  // "name\ndescription\npatterns"; used only by custom entries.
  CString text;
  std::int32_t formatCode = 0;
};

struct CFileTypeGroup {
  std::int32_t fileType = 0;
  const CFileTypeFilter* filters = nullptr;
  std::int32_t count = 0;
};

// The 20 groups in table order.
const std::vector<CFileTypeGroup>& FileTypeGroups();
// The group of the file type, or null.
const CFileTypeGroup* FindFileTypeGroup(std::int32_t fileType);
// The filter's three fields: its name, description and pattern list.
struct CFilterFields {
  CString name, description, patterns;
};
CFilterFields FilterFieldsOf(const CFileTypeGroup& group, const CFileTypeFilter& filter);

class CZELFileDialog {
public:
  static constexpr std::int32_t kAllFilesText = 61442;
  struct Entry {
    CString description, patterns;
  };

  CZELFileDialog(bool open, const CString& fileName);
  // Also offers the type and preselects its first filter's format.
  CZELFileDialog(std::int32_t fileType, bool open, const CString& fileName);

  void AddFileType(std::int32_t fileType) { fileTypes_.push_back(fileType); }
  void SetSelectedFormat(std::int32_t formatCode) { selectedFormat_ = formatCode; }
  // The first pattern of the first type's first filter without "*" and its dot ("igs"); empty without one.
  CString GetDefaultExtension() const;
  // The filter list of the added types in order (an open dialog ends with all files) and the 1-based position
  // of the last filter of the selected format, or 0 when none has it.
  std::vector<Entry> BuildFilter(int& filterIndex) const;
  // Runs the dialog; with `buildFilter` the filter list is built from the types first. True when the user
  // chose a file, which GetPathName then gives. Without a screen nobody chooses.
  bool DoModal(bool buildFilter);
  const CString& GetPathName() const { return path_; }
  // The last DoModal reached a screen; without one it is neither confirmed nor cancelled by anyone.
  bool WasShown() const { return shown_; }

  bool IsOpen() const { return open_; }
  const std::vector<std::int32_t>& FileTypes() const { return fileTypes_; }
  std::int32_t SelectedFormat() const { return selectedFormat_; }
  // Flags of the system dialog record the constructors set.
  std::uint32_t Flags() const { return flags_; }

private:
  bool open_;
  CString path_;
  std::uint32_t flags_;
  std::vector<std::int32_t> fileTypes_;
  std::int32_t selectedFormat_ = 0;
  std::vector<Entry> filter_;
  int filterIndex_ = 0;
  CString defaultExtension_;
  bool shown_ = false;
};
