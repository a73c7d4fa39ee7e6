/*
 * Moves text cursors through mesh files one character at a time. A cursor is set over the file's
 * whole text, and its reads then consume characters; a read that fails does not move the cursor
 * back.
 */
#include "Mesh/MeshRecordPtr.h"

#include <string>

#include "Files/TextInputOutputFile.h"

namespace {

bool IsMeshBlank(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsControl(unsigned char c) { return c < 32 || c == 127; }
bool CanStartNumber(unsigned char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The second pointer is the last character, not one past it, so an empty file cannot be expressed
// that way and gets a null segment.
void SetOver(CTextRecordPtr& cursor, const CTextInputOutputFile& file) {
  if (file.IsOpen() && file.Size() > 0) cursor.AppendSegment(file.ViewText(), file.ViewText() + file.Size() - 1);
  else cursor.AppendSegment(nullptr, nullptr);
}

// The first character is checked so that words such as nan or inf are refused. The call names the
// base class because the cursor's own ReadReal leads back here and would recurse without end.
template <class Cursor>
bool ReadRealStartingWell(Cursor& cursor, double& value) {
  cursor.SkipBlanks();
  if (!CanStartNumber(cursor.Current())) return false;
  return cursor.CTextRecordPtr::ReadReal(value);
}

}  // namespace

CString MeshTextToString(const std::string& bytes) { return CString::FromWindows1252(bytes); }

void CRAWRecordPtr::SetOverFile(const CTextInputOutputFile& file) { SetOver(*this, file); }

void CRAWRecordPtr::SkipBlanks() {
  while (!AtEnd() && IsMeshBlank(Current())) Next();
}

bool CRAWRecordPtr::IsDelimiter(unsigned char character) const { return character == 0 || IsMeshBlank(character); }

// Leading blanks include line ends, so empty lines are passed over. Reading stops before the first
// control character, a tab included, and succeeds even with no text.
bool CRAWRecordPtr::ReadLine(CString& text) {
  SkipBlanks();
  std::string bytes;
  while (!AtEnd() && !IsControl(Current())) {
    bytes.push_back(static_cast<char>(Current()));
    Next();
  }
  text = MeshTextToString(bytes);
  return true;
}

bool CRAWRecordPtr::ReadReal(double& value) { return ReadRealStartingWell(*this, value); }

// Drops spaces, so "part one" becomes "partone", and appends to `text`. The line end stays unread;
// reaching the end of the data first is a failure.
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
  text += MeshTextToString(bytes);
  return true;
}

// The keyword must be given in lower case, as only the file's letters are lowered. Nothing is
// checked after its last letter, so "end" and then "solid" match "endsolid".
bool CSTLRecordPtr::MatchKeyword(const char* keyword) {
  SkipBlanks();
  for (; *keyword; ++keyword) {
    unsigned char c = Current();
    if (AtEnd()) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c != static_cast<unsigned char>(*keyword)) return false;
    Next();
  }
  return true;
}

void CTRIRecordPtr::SetOverFile(const CTextInputOutputFile& file) { SetOver(*this, file); }

void CTRIRecordPtr::SkipBlanks() {
  while (!AtEnd() && IsMeshBlank(Current())) Next();
}

bool CTRIRecordPtr::IsDelimiter(unsigned char character) const { return character == 0 || IsMeshBlank(character); }

// Passes trailing blanks and at most one line feed; other text on the line stops it there.
void CTRIRecordPtr::SkipToNextLine() {
  while (!AtEnd() && (Current() == '\t' || Current() == '\r' || Current() == ' ')) Next();
  if (Current() == '\n') Next();
}

// Unlike the CRAWRecordPtr version it skips nothing first, so an empty line gives an empty string.
bool CTRIRecordPtr::ReadLine(CString& text) {
  std::string bytes;
  while (!AtEnd() && !IsControl(Current())) {
    bytes.push_back(static_cast<char>(Current()));
    Next();
  }
  text = MeshTextToString(bytes);
  return true;
}

bool CTRIRecordPtr::ReadReal(double& value) { return ReadRealStartingWell(*this, value); }
