/*
 * Builds UTF-8 paths beside the executable and tests file extensions.
 */
#include "Formats/GAXO/Import/ToolkitReadScope.h"

#include "Runtime/Paths.h"

std::string ToolkitSideFile(const char16_t* name) { return (GetExecutableDirectory() + name).ToUtf8(); }

bool HasExtension(const CString& path, std::initializer_list<const char16_t*> extensions) {
  const CString name = GetFileNameWithExtension(path);
  const int dot = name.ReverseFind(u'.');
  if (dot < 0) return false;
  // The dot stays in the extension: "part.X_T" has its dot at 4 and length 8, so Right(4) gives
  // ".X_T", which matches ".x_t".
  const CString extension = name.Right(name.GetLength() - dot);
  for (const char16_t* wanted : extensions)
    if (extension.CompareNoCase(wanted) == 0) return true;
  return false;
}
