#pragma once
// Two field rules for text records and a record made of a text's lines, shared by the record tests and the
// record fuzz target.

#include <cstddef>

#include "Files/TextRecordPtr.h"

// Fields end at a comma or semicolon; the end of the record is no delimiter.
class CommaRecord : public CTextRecordPtr {
public:
  using CTextRecordPtr::CTextRecordPtr;
  bool IsDelimiter(unsigned char c) const override { return c == ',' || c == ';'; }
};

// Fields end at a blank or a comma, and the end of the record ends a field too.
class BlankRecord : public CTextRecordPtr {
public:
  using CTextRecordPtr::CTextRecordPtr;
  bool IsDelimiter(unsigned char c) const override { return c == 0 || c == ' ' || c == ','; }
};

// Appends each non-empty line of the `size` bytes at `text` ('\n' apart, the '\n' left out) as one segment.
inline void AppendLines(CTextRecordPtr& record, const char* text, std::size_t size) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || text[i] == '\n') {
      if (i > start) record.AppendSegment(text + start, text + i - 1);
      start = i + 1;
    }
  }
}
