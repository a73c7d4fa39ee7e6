// File names in the Windows manner that scripts expect (drive, directory, base name, extension; '\' or '/'
// between elements), file deletion and XML escaping.

#include <unistd.h>

#include "Runtime/Messages.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

struct PathParts {
  CString drive, directory, name, extension;
};

PathParts SplitPath(const CString& path) {
  const std::u16string& text = path.str();
  PathParts parts;
  std::size_t position = 0;
  if (text.size() >= 2 && text[1] == u':') {
    parts.drive = CString(text.substr(0, 2));
    position = 2;
  }
  std::size_t nameStart = position;
  for (std::size_t i = position; i < text.size(); ++i)
    if (IsSeparator(text[i])) nameStart = i + 1;
  parts.directory = CString(text.substr(position, nameStart - position));
  const std::u16string file = text.substr(nameStart);
  const std::size_t dot = file.rfind(u'.');
  parts.name = CString(dot == std::u16string::npos ? file : file.substr(0, dot));
  parts.extension = CString(dot == std::u16string::npos ? std::u16string() : file.substr(dot));
  return parts;
}

// The last element, ignoring one separator at the very end ("a\b\" names "b\").
std::size_t LastElementStart(const std::u16string& text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (IsSeparator(text[i]) || text[i] == u':') start = i + 1;
  return start;
}

}  // namespace

void Native_GetBaseFileName(CMacroProgram& program, CMacroList* result) {
  const PathParts parts = SplitPath(StringArgument(program, 0));
  SetResult(result, parts.drive + parts.directory + parts.name);
}

void Native_GetFileName(CMacroProgram& program, CMacroList* result) {
  const PathParts parts = SplitPath(StringArgument(program, 0));
  SetResult(result, parts.name + parts.extension);
}

void Native_GetPath(CMacroProgram& program, CMacroList* result) {
  const PathParts parts = SplitPath(StringArgument(program, 0));
  SetResult(result, parts.drive + parts.directory);
}

void Native_PathFindFileName(CMacroProgram& program, CMacroList* result) {
  const std::u16string& text = StringArgument(program, 0).str();
  SetResult(result, CString(text.substr(LastElementStart(text))));
}

// The path without its last element; a root ("C:\", "\") is kept as it is.
void Native_PathRemoveFileSpec(CMacroProgram& program, CMacroList* result) {
  std::u16string text = StringArgument(program, 0).str();
  std::size_t cut = std::u16string::npos;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (IsSeparator(text[i])) cut = i;
  const std::size_t rootEnd = text.size() >= 2 && text[1] == u':' ? 2 : 0;
  if (cut == std::u16string::npos) {
    text.resize(rootEnd);
  } else if (cut == rootEnd) {
    text.resize(cut + 1);
  } else {
    text.resize(cut);
  }
  SetResult(result, CString(text));
}

void Native_DeleteFile(CMacroProgram& program, CMacroList* result) {
  const CString& path = StringArgument(program, 0);
  // unlink, not remove: remove would also take away an empty folder.
  SetResult(result, ::unlink(path.ToUtf8().c_str()) == 0);
}

void Native_XMLEncode(CMacroProgram& program, CMacroList* result) {
  CString text = StringArgument(program, 0);
  // The ampersand first, so that the entities made below are not escaped again.
  text.Replace(u"&", u"&amp;");
  text.Replace(u"<", u"&lt;");
  text.Replace(u">", u"&gt;");
  text.Replace(u"'", u"&apos;");
  text.Replace(u"\"", u"&quot;");
  SetResult(result, text);
}
