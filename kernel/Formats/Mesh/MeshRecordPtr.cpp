/*
 * Scans the text mesh formats one character at a time, collecting bytes first and converting them
 * to a string at the end. The cursors differ mainly in how they treat blanks and line ends, which
 * decides where a name stops and where the numbers begin.
 */
#include "Formats/Mesh/MeshRecordPtr.h"

#include <string>

#include "Files/TextInputOutputFile.h"

namespace {

bool IsMeshBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// The unsigned parameter keeps bytes 128-255 positive, so accented letters are not taken for
// controls.
bool IsControl(unsigned char c) { return c < 32 || c == 127; }
bool CanStartNumber(unsigned char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

}  // namespace

CString MeshTextToString(const std::string& bytes) { return CString::FromWindows1252(bytes); }

void CMeshTextRecordPtr::SetOverFile(const CTextInputOutputFile& file) {
  if (file.IsOpen() && file.Size() > 0) AppendSegment(file.ViewText(), file.ViewText() + file.Size() - 1);
  else AppendSegment(nullptr, nullptr);
}

void CMeshTextRecordPtr::SkipBlanks() {
  while (!AtEnd() && IsMeshBlank(Current())) Next();
}

bool CMeshTextRecordPtr::IsDelimiter(unsigned char character) const {
  return character == 0 || IsMeshBlank(character);
}

bool CMeshTextRecordPtr::ReadReal(double& value) {
  SkipBlanks();
  // A letter stops here, before the base parser sees it. That is how a RAW solid ends at the next
  // solid's name without an error.
  if (!CanStartNumber(Current())) return false;
  return CTextRecordPtr::ReadReal(value);
}

void CMeshTextRecordPtr::ReadToControl(CString& text) {
  std::string bytes;
  while (!AtEnd() && !IsControl(Current())) {
    bytes.push_back(static_cast<char>(Current()));
    Next();
  }
  text = MeshTextToString(bytes);
}

bool CRAWRecordPtr::ReadLine(CString& text) {
  // Line feeds are blanks too, so empty lines before a name are passed over, unlike in the TRI
  // form.
  SkipBlanks();
  ReadToControl(text);
  return true;
}

bool CSTLRecordPtr::ReadName(CString& text) {
  std::string bytes;
  for (;;) {
    const unsigned char c = Current();
    if (AtEnd()) return false;
    if (c == '\r' || c == '\n') break;
    if (c == ' ') {
      Next();
      continue;
    }
    // Graphic characters; bytes above 127 count as letters of the name's code page.
    if (c < 33 || c == 127) return false;
    bytes.push_back(static_cast<char>(c));
    Next();
  }
  // Appends, so the caller's existing text stays in front, and a failed read leaves it unchanged.
  // Spaces were dropped above: "my part" adds "mypart".
  text += MeshTextToString(bytes);
  return true;
}

bool CSTLRecordPtr::MatchKeyword(const char* keyword) {
  SkipBlanks();
  // Only the file's characters are folded to lower case, so the keyword must be given in it.
  // "facet" matches "FACETS" and leaves the cursor on the S.
  for (; *keyword; ++keyword) {
    unsigned char c = Current();
    if (AtEnd()) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(*keyword)) return false;
    Next();
  }
  return true;
}

void CTRIRecordPtr::SkipToNextLine() {
  while (!AtEnd() && (Current() == '\t' || Current() == '\r' || Current() == ' ')) Next();
  if (Current() == '\n') Next();
}

bool CTRIRecordPtr::ReadLine(CString& text) {
  ReadToControl(text);
  return true;
}
