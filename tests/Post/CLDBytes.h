#pragma once
// CL data records built byte by byte in each of the three layouts, for the reader's tests.

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Post/CLDataFile.h"
#include "Runtime/Messages.h"

namespace cld_testing {

inline void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

inline std::uint32_t Real(float value) { return std::bit_cast<std::uint32_t>(value); }

// One record: sequence, type, subtype, then the data words; lead and trail word as the layout has them unless
// given.
struct RecordBytes {
  RecordBytes(std::int32_t sequence_, std::int32_t type_, std::int32_t subtype_, std::vector<std::uint32_t> data_ = {})
      : sequence(sequence_), type(type_), subtype(subtype_), data(std::move(data_)) {}
  std::int32_t sequence, type, subtype;
  std::vector<std::uint32_t> data;
  std::optional<std::uint32_t> lead, trail;
  std::optional<int> count;
};

inline std::string Record(int layout, const RecordBytes& r) {
  const int n = r.count.value_or(static_cast<int>(r.data.size()) + 3);
  const std::uint32_t lead = r.lead.value_or(CLDLeadWord(layout, static_cast<int>(r.data.size()) + 3));
  std::string out;
  Put32(out, lead);
  out.push_back(static_cast<char>(n & 0xff));
  out.push_back(static_cast<char>((n >> 8) & 0xff));
  Put32(out, static_cast<std::uint32_t>(r.sequence));
  Put32(out, static_cast<std::uint32_t>(r.type));
  Put32(out, static_cast<std::uint32_t>(r.subtype));
  for (const std::uint32_t w : r.data) Put32(out, w);
  if (layout != 0) Put32(out, r.trail.value_or(lead));
  return out;
}

inline std::string Records(int layout, const std::vector<RecordBytes>& records) {
  std::string out;
  for (const RecordBytes& r : records) out += Record(layout, r);
  return out;
}

inline RecordBytes EndOfData(std::int32_t sequence) { return {sequence, 14000, 0, {}}; }
inline RecordBytes Feed(std::int32_t sequence, float feed) { return {sequence, 2000, 1009, {Real(feed)}}; }
inline RecordBytes Tool(std::int32_t sequence, float diameter, float shaftRadius, float cornerRadius) {
  return {sequence, -2000, 20, {Real(diameter), Real(shaftRadius), Real(cornerRadius)}};
}
inline RecordBytes Rapid(std::int32_t sequence) { return {sequence, 2000, 5, {}}; }
inline RecordBytes StartPoint(std::int32_t sequence, float x, float y, float z) {
  return {sequence, 5000, 3, {0, 0, Real(x), Real(y), Real(z)}};
}
inline RecordBytes Units(std::int32_t sequence, std::uint32_t code, float scale) {
  return {sequence, 9000, 9, {code, Real(scale)}};
}
// A linear motion through the points (x, y, z triples).
inline RecordBytes Motion(std::int32_t sequence, const std::vector<float>& coordinates, std::int32_t subtype = 5) {
  RecordBytes r{sequence, 5000, subtype, {0, 0}};
  for (const float c : coordinates) r.data.push_back(Real(c));
  return r;
}

// The id of a reader's message, found by the fixed part of its text; 0 for none of them.
inline int MessageIdOf(const CString& message) {
  const std::string text = message.ToUtf8();
  for (const int id : {6300, 6301, 6302, 6303, 6304, 6305, 6306, 6307, 6308, 6310, 6311, 6312, 6313, 62400}) {
    std::string fixed = LoadResourceString(id).ToUtf8();
    if (const std::size_t colon = fixed.find(": "); colon != std::string::npos) fixed = fixed.substr(colon + 2);
    fixed = fixed.substr(0, fixed.find_first_of("%("));
    if (text.find(fixed) != std::string::npos) return id;
  }
  return 0;
}

inline std::vector<int> MessageIds(const CInputOutputFile& file) {
  std::vector<int> ids;
  for (const auto& message : file.Messages()) ids.push_back(MessageIdOf(message->Text()));
  return ids;
}

}  // namespace cld_testing
