#pragma once
// Cursors over the text forms of the mesh files (ASCII STL, RAW, TRI). Blanks are tab, LF, CR and space, so
// numbers and keywords may be spread over lines freely; a number ends only at a blank or at the end of the
// data. Each cursor is set over the whole file and records its errors into the reader's file.

#include <string>

#include "Files/TextRecordPtr.h"
#include "Runtime/KString.h"

class CTextInputOutputFile;

// What the RAW and TRI cursors share: the blanks, the delimiters, the whole-file view and the numbers.
class CMeshTextRecordPtr : public CTextRecordPtr {
public:
  explicit CMeshTextRecordPtr(CTextInputOutputFile* file) : CTextRecordPtr(file) {}
  // Over every byte of the file's view.
  void SetOverFile(const CTextInputOutputFile& file);

  void SkipBlanks() override;
  bool IsDelimiter(unsigned char character) const override;

  // A real number that must begin with a digit, a sign or a point; anything else returns false with the
  // cursor unmoved and nothing recorded.
  bool ReadReal(double& value);

protected:
  // Every character up to the first control character (codes 0-31 and 127), which stays unread.
  void ReadToControl(CString& text);
};

class CRAWRecordPtr : public CMeshTextRecordPtr {
public:
  explicit CRAWRecordPtr(CTextInputOutputFile* file) : CMeshTextRecordPtr(file) {}

  // Skips blanks, then takes every character up to the first control character, which stays unread. Always
  // true.
  bool ReadLine(CString& text);
};

class CSTLRecordPtr : public CRAWRecordPtr {
public:
  explicit CSTLRecordPtr(CTextInputOutputFile* file) : CRAWRecordPtr(file) {}

  // The rest of the line: graphic characters are appended, spaces passed over; true at CR or LF (not
  // consumed), false at any other character or at the end of the data.
  bool ReadName(CString& text);
  // Skips blanks and matches the lower-case keyword case-insensitively as a prefix; the characters that
  // matched stay consumed when the match fails part-way.
  bool MatchKeyword(const char* keyword);
};

class CTRIRecordPtr : public CMeshTextRecordPtr {
public:
  explicit CTRIRecordPtr(CTextInputOutputFile* file) : CMeshTextRecordPtr(file) {}

  // Tabs, CRs and spaces, then one LF when one follows.
  void SkipToNextLine();
  // Every character up to the first control character, with no skipping before it. Always true.
  bool ReadLine(CString& text);
};

// Bytes 128-255 of mesh names and lines are taken as Windows-1252, the code page these files were written in.
CString MeshTextToString(const std::string& bytes);
