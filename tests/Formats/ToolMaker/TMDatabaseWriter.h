#pragma once
// Writes ToolMaker databases for the tests from the file layout: the 37-word header, the directory of 14-word
// entries and the word after it, then every item's body followed by its trailer, which ends where the next
// item's body begins.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tm_testing {

inline std::uint32_t Real(double value) { return std::bit_cast<std::uint32_t>(static_cast<float>(value)); }
inline std::uint32_t Int(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// Four characters a word, first character in the first byte, padded with blanks.
inline std::vector<std::uint32_t> Text(const std::string& text, std::size_t characters) {
  std::string padded = text;
  padded.resize(characters, ' ');
  std::vector<std::uint32_t> words(characters / 4);
  std::memcpy(words.data(), padded.data(), characters);
  return words;
}

// A trailer of `words` words whose last eight are [2 skipped][u min, u max, v min, v max][2 skipped].
inline std::vector<std::uint32_t> Trailer(std::size_t words, double u0, double u1, double v0, double v1) {
  std::vector<std::uint32_t> trailer(words, 0);
  if (words >= 8) {
    trailer[words - 6] = Real(u0);
    trailer[words - 5] = Real(u1);
    trailer[words - 4] = Real(v0);
    trailer[words - 3] = Real(v1);
  }
  return trailer;
}

struct Item {
  std::int32_t type = 0;
  std::string name;
  std::int32_t number = 0;
  std::int32_t count1 = -1;
  std::int32_t count2 = -1;
  // Version 8996: the level; later versions: the number of the trimming boundary.
  std::int32_t word1 = 0;
  std::int32_t level = 0;
  std::int32_t subType = 0;
  std::int32_t matrixFlag = 0;
  bool visible = true;
  std::int32_t colour = 0;
  std::vector<std::uint32_t> body;
  std::vector<std::uint32_t> trailer;
};

struct Database {
  std::int32_t version = 9996;
  std::int32_t units = 1;
  std::int32_t entryWords = 14;
  std::vector<Item> items;
  std::string originalName = "PART.DTB";

  static constexpr std::int32_t kDirectoryIndex = 38;
  std::int32_t DataIndex() const { return kDirectoryIndex + 14 * static_cast<std::int32_t>(items.size()) + 1; }

  std::vector<std::uint32_t> Words() const {
    std::vector<std::uint32_t> words(37, 0);
    words[0] = Int(version);
    words[1] = Int(static_cast<std::int32_t>(items.size()));
    words[10] = 1;
    for (int i = 11; i <= 15; ++i) words[static_cast<std::size_t>(i)] = Int(kDirectoryIndex);
    words[15] = Int(DataIndex());
    words[18] = Int(units);
    const auto name = Text(originalName, 16);
    for (std::size_t i = 0; i < 4; ++i) words[20 + i] = name[i];
    words[26] = Int(entryWords);
    std::vector<std::uint32_t> data;
    for (const Item& item : items) {
      std::vector<std::uint32_t> entry(14, 0);
      entry[0] = Int(static_cast<std::int32_t>(data.size()) + 1);
      entry[1] = Int(word1Of(item));
      entry[2] = Int(item.type);
      entry[3] = Int((item.level + 1001) * 10 + item.subType);
      entry[6] = Int(item.count1);
      entry[7] = Int(item.count2);
      const auto itemName = Text(item.name, 12);
      for (std::size_t i = 0; i < 3; ++i) entry[8 + i] = itemName[i];
      entry[11] = Int(item.number);
      entry[12] = Int(item.matrixFlag);
      entry[13] = (item.visible ? 1u : 0u) | (static_cast<std::uint32_t>(item.colour & 0xff) << 16);
      words.insert(words.end(), entry.begin(), entry.end());
      data.insert(data.end(), item.body.begin(), item.body.end());
      data.insert(data.end(), item.trailer.begin(), item.trailer.end());
    }
    words.push_back(Int(static_cast<std::int32_t>(data.size()) + 1));
    words.insert(words.end(), data.begin(), data.end());
    // The data area starts inside the file even when it holds nothing.
    words.push_back(0);
    return words;
  }

  std::string Bytes() const {
    const auto words = Words();
    std::string bytes(words.size() * 4, '\0');
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
  }

private:
  std::int32_t word1Of(const Item& item) const { return version == 8996 ? item.level : item.word1; }
};

}  // namespace tm_testing
