/*
 * Writes CL data records through a replacement file and reads them back as byte ranges of the
 * mapped view. Records to write gather in pending_, go out in blocks and take effect at Close, so
 * Open comes first and Close last. For reading, OpenAndScan settles the layout, walks the file
 * with ReadRecord, which leaves the checks to ReadRecordHeader, and passes the records to Import.
 * Both sides share sequence_: the next number to write, or the lowest one the next record may
 * carry. A CLDRecordReader holds offsets, not data, so its owner must outlive it and keep its
 * layout.
 */
#include "Post/CLDataFile.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "Runtime/FileException.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {

// Pending bytes that make WriteRecord flush. The test follows a complete record, so a record is
// never split between two writes, and the buffer can grow past this size by the record just added.
constexpr std::size_t kFlushSize = 1 << 16;
// The largest length (mm) a record may hold: no machine travels a kilometre, and a coordinate of 1e38 was posted
// as a word of 39 digits that a control takes.
constexpr double kLargestLength = 1e6;

// The comparison is false for NaN and infinity as well, so a product that overflowed float in the
// scaling is refused here too.
bool IsLength(double value) { return std::fabs(value) <= kLargestLength; }

// A type and subtype pair, the CLDCode value it maps to, and the code of the records that may
// continue it (0 for none).
struct RecordType {
  std::int32_t type, subtype;
  int code, continuation;
};

// Rows that share a code must share the continuation too, since GetCLDContinuationCode stops at
// the first row with the code. Only linear motion (8) has one, code 9.
constexpr RecordType kRecordTypes[] = {
    {-2000, 20, 3, 0},   {2000, 1, 2, 0},    {2000, 2, 2, 0},    {2000, 3, 2, 0},    {2000, 5, 16, 0},
    {2000, 17, 2, 0},    {2000, 1007, 2, 0}, {2000, 1009, 11, 0}, {2000, 1010, 2, 0}, {2000, 1012, 2, 0},
    {2000, 1016, 2, 0},  {2000, 1022, 2, 0}, {2000, 1027, 2, 0}, {2000, 1030, 12, 0}, {2000, 1031, 13, 0},
    {2000, 1037, 2, 0},  {2000, 1044, 2, 0}, {2000, 1045, 2, 0}, {2000, 1046, 2, 0}, {2000, 1054, 2, 0},
    {2000, 1055, 14, 0}, {2000, 1056, 15, 0}, {2000, 1083, 2, 0}, {3000, 2, 6, 0},    {5000, 3, 4, 0},
    {5000, 5, 8, 9},     {5000, 6, 9, 0},    {9000, 2, 2, 0},    {9000, 9, 17, 0},   {14000, 0, 18, 0},
    {15000, 3, 7, 0},
};

// VAX F-floating to IEEE single: the two halves exchanged and the exponent lowered by 2. A zero exponent is
// 0.0, or with the sign set the reserved operand, which is no number.
bool DecodeVax(std::uint32_t word, double& value) {
  const std::uint32_t b0 = word & 0xff, b1 = (word >> 8) & 0xff, b2 = (word >> 16) & 0xff, b3 = word >> 24;
  // The exponent straddles two bytes: seven bits in b1, the lowest in the top bit of b0. For 1.0
  // the word is 0x4080, so b1 = 0x40, b0 = 0x80 and the exponent is 129.
  const std::uint32_t exponent = ((b1 & 0x7f) << 1) | (b0 >> 7);
  if (exponent == 0) {
    if (b1 & 0x80) return false;
    value = 0.0;
    return true;
  }
  // Below the smallest IEEE normal: as good as 0.
  if (exponent <= 2) {
    value = 0.0;
    return true;
  }
  // Taking 1 from b1 lowers the exponent by 2, because b1 holds it without its lowest bit. It
  // can't borrow from the sign: an exponent of 3 or more leaves at least 1 in the low seven bits.
  // 0x4080 becomes 0x3f800000, which is 1.0.
  const std::uint32_t ieee = b2 | (b3 << 8) | (b0 << 16) | ((b1 - 1) << 24);
  value = std::bit_cast<float>(ieee);
  return true;
}

std::uint32_t ByteSwapped(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
}

std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A token's word: a real when it holds a '.', else a decimal integer whose bit pattern is kept (unsigned
// values above the int range included); a token that is neither gives 0.
std::uint32_t TokenWord(std::u16string_view token) {
  while (!token.empty() && token.back() == u' ') token.remove_suffix(1);
  if (token.find(u'.') != std::u16string_view::npos) {
    double value = 0.0;
    ParseRealPrefix(token, u".", value);
    return std::bit_cast<std::uint32_t>(static_cast<float>(value));
  }
  // A unit outside ASCII becomes '?', which ends the number there instead of being cut down to
  // some digit.
  std::string narrow;
  for (const char16_t unit : token) narrow += unit < 0x80 ? static_cast<char>(unit) : '?';
  long long value = 0;
  const char* begin = narrow.data();
  if (!narrow.empty() && narrow[0] == '+') ++begin;
  // from_chars takes no leading '+', hence the step over it. On failure or overflow of long long
  // it leaves value at 0. The cast keeps the low 32 bits, so 4294967295 and -1 give the same word.
  std::from_chars(begin, narrow.data() + narrow.size(), value);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

int LookUpCLDRecordCode(std::int32_t type, std::int32_t subtype) {
  for (const RecordType& row : kRecordTypes)
    if (row.type == type && row.subtype == subtype) return row.code;
  // An unlisted negative type is skipped, while any other unlisted pair is Invalid and makes
  // ReadRecordHeader fail.
  return type < 0 ? CLDCode::Ignored : CLDCode::Invalid;
}

int GetCLDContinuationCode(int code) {
  for (const RecordType& row : kRecordTypes)
    if (row.code == code) return row.continuation;
  return 1;
}

std::uint32_t CLDLeadWord(int layout, int fieldCount) {
  // The count goes through 16 bits with its sign, as it is stored in the file.
  const std::uint32_t n = static_cast<std::uint32_t>(static_cast<std::int16_t>(fieldCount));
  switch (layout) {
    case 0: return n * 4u + 0x30004u;
    // The whole record's length, big-endian; for up to 61 fields this is (n << 26) + 0xa000000.
    case 1: return ByteSwapped(static_cast<std::uint32_t>(fieldCount) * 4u + 10u);
    default: return n * 4u + 2u;
  }
}

// Undoes CLDLeadWord: in all three layouts the result is 4n + 2, the two bytes of the field count
// and n words. For n = 5 in layout 1 the swapped lead is 30 and the length 22.
std::int64_t CLDDataLengthOfLeadWord(int layout, std::uint32_t leadWord) {
  switch (layout) {
    case 0: return static_cast<std::int64_t>(leadWord) - 0x30002;
    case 1: return static_cast<std::int64_t>(ByteSwapped(leadWord)) - 8;
    default: return leadWord;
  }
}

void CLDRecordReader::AddRange(std::uint64_t begin, std::uint64_t end) {
  ranges_.emplace_back(begin, end);
  if (ranges_.size() == 1) at_ = begin;
  Normalise();
}

// Leaves the cursor on a whole word or past the last range, stepping over ranges with fewer than
// four bytes left. That is how reading runs on from a motion into its continuations.
void CLDRecordReader::Normalise() {
  while (range_ < ranges_.size() && at_ + 4 > ranges_[range_].second) {
    if (++range_ < ranges_.size()) at_ = ranges_[range_].first;
  }
}

bool CLDRecordReader::ReadWord(std::uint32_t& word) {
  if (range_ >= ranges_.size()) return false;
  word = Get32(owner_->Data() + at_);
  at_ += 4;
  // Done after the read rather than before the next one, so that HasWords is already false once
  // the last word is taken.
  Normalise();
  return true;
}

bool CLDRecordReader::ReadInt(std::int32_t& value) {
  std::uint32_t word = 0;
  if (!ReadWord(word)) return false;
  value = static_cast<std::int32_t>(word);
  return true;
}

bool CLDRecordReader::ReadReal(double& value) {
  std::uint32_t word = 0;
  if (!ReadWord(word)) return false;
  // Only layout 0 stores VAX reals. The decoded exponent is at most 253, so this branch needs no
  // test for infinity or NaN.
  if (owner_->Layout() == 0) return DecodeVax(word, value);
  value = std::bit_cast<float>(word);
  return std::isfinite(value);
}

bool CLDRecordReader::ReadScaledReal(double& value, float scale) {
  if (!ReadReal(value)) return false;
  // The product is rounded to single precision before the range test, and value holds it even when
  // the result is false.
  value = static_cast<float>(value * scale);
  return IsLength(value);
}

bool CLDRecordReader::ReadPoint(CVector3d& point, float scale) {
  // Scaling waits until all three are read, so a record that ends early leaves the coordinates
  // read so far in file units.
  if (!ReadReal(point.x) || !ReadReal(point.y) || !ReadReal(point.z)) return false;
  point.x = static_cast<float>(point.x * scale);
  point.y = static_cast<float>(point.y * scale);
  point.z = static_cast<float>(point.z * scale);
  return IsLength(point.x) && IsLength(point.y) && IsLength(point.z);
}

void CLDRecordReader::SkipWords(int count) {
  // The words are dropped from the front of each range, so leading words repeated in a
  // continuation go as well. With a count of 2, ranges 100-124 and 140-160 become 108-124 and
  // 148-160. A range shorter than that becomes empty.
  for (auto& range : ranges_) range.first = std::min<std::uint64_t>(range.second, range.first + 4ull * static_cast<std::uint64_t>(count));
  range_ = 0;
  // Reading starts again at the first word left, wherever the cursor stood before.
  at_ = ranges_.empty() ? 0 : ranges_[0].first;
  Normalise();
}

CLDataFile::CLDataFile(const CString& path) {
  (void)OpenForReading(path);
  SetCollectErrors(true);
}

CLDataFile::~CLDataFile() {
  // Nobody closed the file, so it may be unfinished: the old file stays, and the log says so.
  if (!IsWriting()) return;
  CLogFilePtr(LogSeverity::Error).AppendString(FormatResourceString(MessageId::NeverClosed, output_.Target()));
  GiveUp();
}

bool CLDataFile::Open(const CString& path) {
  pending_.clear();
  sequence_ = 1;
  SetCollectErrors(true);
  output_.Open(*this, path);
  return true;
}

void CLDataFile::GiveUp() noexcept {
  pending_.clear();
  sequence_ = 1;
  output_.GiveUp(*this);
}

void CLDataFile::Flush() {
  // The buffer is emptied before the write, so if Write throws, the same bytes are not sent a
  // second time by a later flush.
  std::vector<std::uint8_t> bytes = std::move(pending_);
  pending_.clear();
  if (!bytes.empty()) output_.Write(*this, bytes.data(), bytes.size());
}

void CLDataFile::WriteRecord(const std::vector<std::uint32_t>& words) {
  // The field count includes the sequence number, which is not among the words. Four words give n
  // = 5 and a record of 4 + 2 + 20 + 4 = 30 bytes, the length its lead word states. Callers keep n
  // within kMaxCLDFieldCount, since the count is stored in two bytes.
  const int n = static_cast<int>(words.size()) + 1;
  const std::uint32_t lead = CLDLeadWord(1, n);
  Put32(pending_, lead);
  pending_.push_back(static_cast<std::uint8_t>(n));
  pending_.push_back(static_cast<std::uint8_t>(n >> 8));
  Put32(pending_, static_cast<std::uint32_t>(sequence_++));
  for (const std::uint32_t word : words) Put32(pending_, word);
  // The reader compares this closing word with the lead, so both must be the same value.
  Put32(pending_, lead);
  if (pending_.size() >= kFlushSize) Flush();
}

bool CLDataFile::WriteTextRecord(const CString& text) {
  std::vector<std::uint32_t> words;
  const std::u16string& units = text.str();
  std::size_t at = 0;
  std::vector<std::size_t> starts;
  while (at < units.size()) {
    while (at < units.size() && units[at] == u' ') ++at;
    if (at >= units.size()) break;
    starts.push_back(at);
    while (at < units.size() && units[at] != u' ') ++at;
  }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // A token ends one unit before the next start, and TokenWord trims further spaces. In "5000 5
    // 1.5" the starts are 0, 5 and 8; the second token is "5 " and yields the integer 5, the third
    // a real.
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 1 : units.size();
    words.push_back(TokenWord(std::u16string_view(units).substr(starts[i], end - starts[i])));
  }
  if (static_cast<int>(words.size()) + 1 > kMaxCLDFieldCount) {
    Report(kError, MessageId::CldTooManyFields, kMaxCLDFieldCount, static_cast<int>(words.size()) + 1);
    return false;
  }
  WriteRecord(words);
  return true;
}

bool CLDataFile::WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1,
                                   std::int32_t reserved2, std::span<const double> coordinates) {
  // The sequence number and four ints, then the coordinates.
  const std::size_t fields = coordinates.size() + 5;
  // Tested as size_t before any narrowing, so a very long list can't wrap to a small count. The
  // longest list that fits has 32762 coordinates.
  if (fields > static_cast<std::size_t>(kMaxCLDFieldCount)) {
    Report(kError, MessageId::CldTooManyFields, kMaxCLDFieldCount, static_cast<long long>(fields));
    return false;
  }
  std::vector<std::uint32_t> words;
  words.reserve(coordinates.size() + 4);
  for (const std::int32_t v : {type, subtype, reserved1, reserved2}) words.push_back(static_cast<std::uint32_t>(v));
  for (const double c : coordinates) words.push_back(std::bit_cast<std::uint32_t>(static_cast<float>(c)));
  WriteRecord(words);
  return true;
}

bool CLDataFile::Close() {
  sequence_ = 1;
  if (!IsWriting()) {
    (void)CloseAtLength(0);
    return true;
  }
  // The rest of the buffer has to be written before Finish puts the new file in the target's
  // place.
  Flush();
  output_.Finish(*this);
  return true;
}

void CLDataFile::Rewind(int layout) {
  cursor_ = 0;
  sequence_ = 1;
  layout_ = layout;
}

bool CLDataFile::ReadLittle32(std::uint32_t& value) {
  if (!Holds(cursor_, 4)) return false;
  value = Get32(View() + cursor_);
  cursor_ += 4;
  return true;
}

// Checks one header and leaves the cursor on the first data word; the caller steps over data and
// trail word. On failure the cursor may stand anywhere in the record, so callers that go on must
// restore it.
bool CLDataFile::ReadRecordHeader(int& fieldCount, std::int32_t& sequence, int& code) {
  std::uint32_t lead = 0, s = 0, t = 0, u = 0;
  // The file ends cleanly between records: the caller says whether an end of data was missing.
  if (View() != nullptr && cursor_ >= Size()) return false;
  const bool headerRead = View() != nullptr && ReadLittle32(lead) && Holds(cursor_, 2);
  std::int16_t n = 0;
  if (headerRead) {
    n = static_cast<std::int16_t>(View()[cursor_] | (View()[cursor_ + 1] << 8));
    cursor_ += 2;
  }
  if (!headerRead || !ReadLittle32(s) || !ReadLittle32(t) || !ReadLittle32(u)) {
    Report(kError, MessageId::CldHeaderFailed);
    return false;
  }
  // Old files of more than 61 fields carry the length that wrapped in one byte; both forms are read.
  const bool leadMatches = lead == CLDLeadWord(layout_, n) ||
                           (layout_ == 1 && lead == (static_cast<std::uint32_t>(n) << 26) + 0xa000000u);
  const std::int64_t dataLength =
      lead == CLDLeadWord(layout_, n) ? CLDDataLengthOfLeadWord(layout_, lead) : 4ll * n + 2;
  if (!leadMatches || dataLength > static_cast<std::int64_t>(Size())) {
    Report(kError, MessageId::BadCldLead, static_cast<long long>(lead), static_cast<int>(n));
    return false;
  }
  // The sequence number, type and subtype are always counted. A smaller or negative count would
  // make n - 3 a huge unsigned length below.
  if (n < 3) {
    Report(kError, MessageId::BadCldFieldCount, static_cast<int>(n));
    return false;
  }
  const auto seq = static_cast<std::int32_t>(s), type = static_cast<std::int32_t>(t), subtype = static_cast<std::int32_t>(u);
  // Equal numbers and gaps pass; only a step backwards fails. As sequence_ starts at 1, zero and
  // negative numbers are refused.
  if (seq < sequence_) {
    Report(kError, MessageId::BadCldSequence, seq, sequence_);
    return false;
  }
  if (LookUpCLDRecordCode(type, subtype) == CLDCode::Invalid) {
    Report(kError, MessageId::BadCldType, type, subtype);
    return false;
  }
  sequence_ = seq;
  const std::uint64_t dataWords = static_cast<std::uint64_t>(n - 3);
  const std::uint64_t dataStart = cursor_;
  // Data cut off by the end of the file fails without a message here; OpenAndScan then reports the
  // missing end of data.
  if (!Holds(dataStart, dataWords * 4)) return false;
  if (layout_ != 0) {
    const std::uint64_t trailAt = dataStart + dataWords * 4;
    const std::uint32_t trail = Holds(trailAt, 4) ? Get32(View() + trailAt) : 0;
    if (!Holds(trailAt, 4) || trail != lead) {
      Report(kError, MessageId::BadCldTrail, static_cast<long long>(lead), static_cast<long long>(trail), static_cast<int>(n - 3));
      return false;
    }
  }
  fieldCount = n;
  sequence = seq;
  code = LookUpCLDRecordCode(type, subtype);
  return true;
}

bool CLDataFile::DetectLayout() {
  int n = 0, code = 0;
  std::int32_t s = 0;
  // One valid first header decides. The failed attempts move the cursor, hence the Rewind for each
  // layout.
  for (const int layout : {1, 2, 0}) {
    Rewind(layout);
    if (ReadRecordHeader(n, s, code)) return true;
  }
  return false;
}

bool CLDataFile::ReadRecord() {
  int n = 0, code = 0;
  std::int32_t s = 0;
  if (!ReadRecordHeader(n, s, code)) return false;
  const auto skipRecord = [&](int fields) {
    const std::uint64_t begin = cursor_;
    cursor_ += 4ull * static_cast<std::uint64_t>(fields - 3);
    const std::uint64_t end = cursor_;
    if (layout_ != 0) cursor_ += 4;
    return std::make_pair(begin, end);
  };
  // The word count covers the first record alone; words of merged continuations show up only in
  // the ranges.
  CLDRecordReader record(*this, code, s, n - 3);
  const auto [begin, end] = skipRecord(n);
  record.AddRange(begin, end);
  if (const int continuation = GetCLDContinuationCode(code); continuation != 0) {
    for (;;) {
      const std::uint64_t remembered = cursor_;
      const std::int32_t sequence = sequence_;
      int nextCode = 0;
      // A record after the motion that is no continuation is read again as a record of its own, and
      // reports its faults then.
      const bool collect = CollectErrors();
      SetCollectErrors(false);
      const bool read = ReadRecordHeader(n, s, nextCode);
      SetCollectErrors(collect);
      if (!read || nextCode != continuation) {
        cursor_ = remembered;
        // ReadRecordHeader may have raised the number before it failed on the trail word, so it is
        // put back along with the cursor.
        sequence_ = sequence;
        break;
      }
      const auto [b, e] = skipRecord(n);
      record.AddRange(b, e);
    }
  }
  records_.push_back(std::move(record));
  return true;
}

bool CLDataFile::OpenAndScan(CEntityDatabase& database, EntityList& keys) {
  SetCollectErrors(false);
  const bool found = DetectLayout();
  SetCollectErrors(true);
  if (!found) return false;
  // Detection has already read past the first header. The walk starts over, keeping the layout_
  // that was found.
  cursor_ = 0;
  sequence_ = 1;
  while (ReadRecord() && records_.back().Code() != CLDCode::EndOfData) {
  }
  if (records_.empty() || records_.back().Code() != CLDCode::EndOfData) Report(kError, MessageId::CldUnexpectedEnd);
  // A scan that stopped at a bad record still imports the records before it and returns true;
  // false means that no layout fitted.
  Import(database, keys);
  return true;
}
