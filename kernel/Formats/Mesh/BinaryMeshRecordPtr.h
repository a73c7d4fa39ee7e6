#pragma once
// Cursors over the binary mesh files. A DMT file gives its byte order and its real size in its header; a TTR
// file is little-endian floats throughout. Every read fails at the end of the data.

#include <cstdint>

#include "Files/ByteRecordPtr.h"
#include "Runtime/KString.h"

class CMemoryMappedFile;

// Over every byte of the file's view.
void SetOverFile(CByteRecordPtr& cursor, const CMemoryMappedFile& file);

class CDMTRecordPtr : public CByteRecordPtr {
public:
  // In the file's byte order.
  bool ReadInt16(std::int16_t& value);
  bool ReadInt32(std::int32_t& value);
  // A double when the file's reals are doubles, else a float, as a float; a double beyond the float range
  // reads as an infinity.
  bool ReadReal(float& value);
  // Characters up to a NUL, which is passed; false at a control character other than CR and LF or at the 82nd
  // character.
  bool ReadTitle(CString& title);
  // Two bytes as they lie, before the byte order is known.
  bool ReadRawWord(std::uint16_t& value);

  // The bytes that one real takes.
  std::uint64_t RealBytes() const { return doubleReals ? 8 : 4; }

  bool littleEndian = true;
  bool doubleReals = false;
};

class CTTRRecordPtr : public CByteRecordPtr {
public:
  // `count` bytes, one character each; the text before the first NUL.
  bool ReadFixedString(std::size_t count, CString& text);
  bool ReadFloat(float& value);
};
