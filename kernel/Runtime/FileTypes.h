#pragma once
// Descriptors of the file types offered in open and save dialogs. A descriptor text has three lines:
// description, filter label, extension list ("IGES Geometry\nIGES Files (*.igs;*.ige;*.iges)\n*.igs;*.ige;*.iges").

#include "Runtime/KString.h"

class CFileTypeText {
public:
  CFileTypeText() = default;
  // From the string table.
  explicit CFileTypeText(int stringId);
  // From descriptor text given inline.
  explicit CFileTypeText(const CString& text);

  const CString& Description() const { return description_; }
  const CString& FilterLabel() const { return filterLabel_; }
  const CString& ExtensionList() const { return extensions_; }

  // The ';'-separated items of the extension list (0 for an empty list).
  int CountExtensions();
  // Item n without its leading '*' (".igs"); empty when there is no item n.
  CString GetExtension(int n) const;

private:
  void Split(const CString& text);

  CString description_;
  CString filterLabel_;
  CString extensions_;
  int extensionCount_ = 0;  // 0: not counted yet
};

// Ids above this mark an entry whose descriptor is given inline.
constexpr int kLargestFileTypeStringId = 0xFFFFFF;

struct CFileTypeEntry {
  int stringId;
  CString inlineText;
  int fileKind;
};

struct CFileTypeGroup {
  int groupId;
  const CFileTypeEntry* entries;
  int entryCount;

  // The first extension of entry `index`, without its dot ("igs"); empty for a bad index or an empty list.
  CString GetDefaultExtension(int index) const;
  // The same for the first entry of file kind `kind`.
  CString GetDefaultExtensionOfKind(int kind) const;
};
