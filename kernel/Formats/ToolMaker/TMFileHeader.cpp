/*
 * Reads the header words in file order, checks them and only then copies them into the fields, so
 * a failed parse leaves the whole header as it was.
 */
#include "Formats/ToolMaker/TMFileHeader.h"

#include "Formats/ToolMaker/TMFile.h"

bool TMFileHeader::Parse(CTMFile& file) {
  std::int32_t words[kWords] = {};
  std::int64_t offsets[kWords] = {};
  constexpr int kNameFirst = 20, kNameWords = 4;
  CString name;
  for (int i = 0; i < kWords; ++i) {
    if (i == kNameFirst) {
      if (!file.ReadText(kNameWords * 4, name)) return false;
      // The name fills words 20 to 23; the loop's own step adds the fourth, so the next word read
      // is 24.
      i += kNameWords - 1;
    } else if (!file.ReadWord(words[i])) {
      return false;
    }
  }
  // The file counts words from 1: word 1 is byte 0 and word 38 is byte 148. Widening before the
  // subtraction keeps an extreme value from overflowing 32 bits.
  for (int i = 0; i < kWords; ++i) offsets[i] = (static_cast<std::int64_t>(words[i]) - 1) * 4;
  const std::int32_t readVersion = words[0];
  if (readVersion != 8996 && readVersion != 9995 && readVersion != 9996) return false;
  for (const int i : {1, 3, 4, 5, 6, 7, 8})
    if (words[i] < 0) return false;
  if (words[10] != 1) return false;
  for (int i = 11; i <= 15; ++i)
    if (!file.IsInside(offsets[i])) return false;
  if (words[18] != 1 && words[18] != 25) return false;
  version = readVersion;
  originalFileName = name;
  units = words[18];
  nameCase = 0;
  itemCount = words[1];
  synonymCount = words[2];
  variableCount = words[3];
  systemItemCount = words[4];
  symbolCount = words[5];
  headerCount = words[6];
  stringCount = words[7];
  realCount = words[8];
  for (int i = 0; i < 6; ++i) sectionOffsets[i] = offsets[10 + i];
  entryWords = words[26];
  namelistCount = words[32];
  namelistOffset = offsets[33];
  viewWindowCount = words[35];
  viewWindowOffset = offsets[36];
  return true;
}
