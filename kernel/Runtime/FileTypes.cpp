#include "Runtime/FileTypes.h"

#include "Runtime/Messages.h"

CFileTypeText::CFileTypeText(int stringId) { Split(LoadResourceString(stringId)); }

CFileTypeText::CFileTypeText(const CString& text) { Split(text); }

void CFileTypeText::Split(const CString& text) {
  const int first = text.Find(u'\n');
  if (first < 0) {
    description_ = text;
    return;
  }
  description_ = text.Left(first);
  const int second = text.Find(u'\n', first + 1);
  filterLabel_ = second < 0 ? text.Mid(first + 1) : text.Mid(first + 1, second - first - 1);
  const int last = text.ReverseFind(u'\n');
  extensions_ = text.Mid(last + 1);
}

int CFileTypeText::CountExtensions() {
  if (extensionCount_ == 0 && !extensions_.IsEmpty()) {
    extensionCount_ = 1;
    for (int i = 0; i < extensions_.GetLength(); ++i)
      if (extensions_[i] == u';') ++extensionCount_;
  }
  return extensionCount_;
}

CString CFileTypeText::GetExtension(int n) const {
  if (n < 0) return CString();
  int start = 0;
  for (int skipped = 0; skipped < n; ++skipped) {
    const int separator = extensions_.Find(u';', start);
    if (separator < 0) return CString();
    start = separator + 1;
  }
  if (start < extensions_.GetLength() && extensions_[start] == u'*') ++start;
  const int end = extensions_.Find(u';', start);
  return end < 0 ? extensions_.Mid(start) : extensions_.Mid(start, end - start);
}

namespace {

CString FirstExtensionWithoutDot(const CFileTypeEntry& entry) {
  const CFileTypeText text = entry.stringId > kLargestFileTypeStringId ? CFileTypeText(entry.inlineText)
                                                                       : CFileTypeText(entry.stringId);
  CString extension = text.GetExtension(0);
  if (!extension.IsEmpty() && extension[0] == u'.') extension = extension.Mid(1);
  return extension;
}

}  // namespace

CString CFileTypeGroup::GetDefaultExtension(int index) const {
  if (!entries || index < 0 || index >= entryCount) return CString();
  return FirstExtensionWithoutDot(entries[index]);
}

CString CFileTypeGroup::GetDefaultExtensionOfKind(int kind) const {
  for (int i = 0; entries && i < entryCount; ++i)
    if (entries[i].fileKind == kind) return FirstExtensionWithoutDot(entries[i]);
  return CString();
}
