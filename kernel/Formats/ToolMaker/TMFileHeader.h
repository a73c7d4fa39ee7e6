#pragma once
// The 37-word header of a ToolMaker database: its version, counts, units and the places of its sections.

#include <cstdint>

#include "Runtime/KString.h"

class CTMFile;

struct TMFileHeader {
  static constexpr int kWords = 37;
  static constexpr int kEntryWords = 14;

  std::int32_t version = 9996;
  std::int32_t itemCount = 0;
  std::int32_t synonymCount = 0;
  std::int32_t variableCount = 0;
  std::int32_t systemItemCount = 0;
  std::int32_t symbolCount = 0;
  std::int32_t headerCount = 0;
  std::int32_t stringCount = 0;
  std::int32_t realCount = 0;
  // Header words 10-15 as byte offsets: word 12 the directory, word 15 the data area.
  std::int64_t sectionOffsets[6] = {};
  std::int32_t units = 1;
  CString originalFileName;
  std::int32_t entryWords = 0;
  std::int32_t namelistCount = 0;
  std::int64_t namelistOffset = 0;
  std::int32_t viewWindowCount = 0;
  std::int64_t viewWindowOffset = 0;
  // 0 names in lower case, 2 in upper case, 1 mixed; set while the directory is read.
  int nameCase = 0;

  std::int64_t DirectoryOffset() const { return sectionOffsets[2]; }
  std::int64_t DataOffset() const { return sectionOffsets[5]; }
  double UnitsFactor() const { return units == 25 ? 25.4 : 1.0; }

  // Reads the words through the file's header cursor and checks them; false (version and units untouched) at
  // the first word the file does not hold or the first check that fails.
  bool Parse(CTMFile& file);
};
