#pragma once
// What a VDA-FS file says about itself: the lines of its HEADER statement and how many statements created an
// entity of each type. The reader fills it; the database keeps it after the load.

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Files/InputFileProperties.h"
#include "Runtime/KString.h"

// Header lines 1-20 by number (index 0 stays empty), and the lines beyond the twentieth as (label, value).
struct VDAHeaderRecord {
  static constexpr int kNumberedLines = 20;
  std::array<CString, kNumberedLines + 1> lines;
  std::vector<std::pair<CString, CString>> furtherLines;
};

class VDAFileProperties : public CInputFileProperties {
public:
  explicit VDAFileProperties(CString path) : CInputFileProperties(std::move(path)) {}
  ~VDAFileProperties() override = default;

  // Called at the start of every load.
  void Reset();
  // `text` is the card's 72 statement columns. Lines 1-20 keep columns 21-72 untrimmed; later lines become a
  // (columns 1-19, columns 21-72) pair, each trimmed of trailing white space; n below 1 is ignored.
  void SetHeaderLine(int n, const CString& text);
  void CountStatement(std::int32_t typeNumber) { ++typeCounts_[typeNumber]; }

  const VDAHeaderRecord& Header() const { return header_; }
  const std::map<std::int32_t, std::int32_t>& TypeCounts() const { return typeCounts_; }

  // The kernel has no screen: the sheet model is built for a host to show, and false says nothing was shown.
  bool ShowProperties() override;

private:
  VDAHeaderRecord header_;
  std::map<std::int32_t, std::int32_t> typeCounts_;
};
