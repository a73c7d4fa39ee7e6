/*
 * Runs comma and blank text records over short texts and checks the return value, the value stored
 * and the messages left behind. RecordFile writes a text to a temporary folder, maps it and builds
 * a record over its lines. The record reports errors to that same file, from which Messages() and
 * ExpectOnlyMessage() read them back. The record gets only a raw pointer to the file, so the
 * RecordFile has to outlive it. The last two tests build records without a file, to check segments
 * and exponent letters alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Files/TextInputOutputFile.h"
#include "Files/TextRecordPtr.h"
#include "support/DelimitedTextRecords.h"
#include "support/TempFolder.h"

namespace {

// The two differ at the end of the text: "12" fails with an end-of-file message as a Comma record,
// while "42" is a complete field as a Blank one.
enum class Kind { Comma, Blank };

// A text file mapped for reading whose lines ('\n' apart) make one record.
class RecordFile {
public:
  explicit RecordFile(const std::string& text) {
    file_ = std::make_unique<CTextInputOutputFile>(CString::FromUtf8(folder_.Write("record.txt", text).string()));
  }
  CTextInputOutputFile& file() { return *file_; }
  std::unique_ptr<CTextRecordPtr> Record(Kind kind) {
    std::unique_ptr<CTextRecordPtr> record;
    if (kind == Kind::Comma)
      record = std::make_unique<CommaRecord>(file_.get());
    else
      record = std::make_unique<BlankRecord>(file_.get());
    // Every record made from one RecordFile reports into the same message list, so a second record
    // would add to the first one's messages.
    AppendLines(*record, file_->ViewText(), file_->Size());
    return record;
  }
  // The codes and offsets of the messages so far.
  std::vector<std::pair<std::string, std::int64_t>> Messages() const {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& message : file_->Messages()) {
      // A message that carries no position shows as -2, which keeps it apart from -1, the position
      // expected for a record with no segment.
      const auto* positioned = dynamic_cast<const CTextError*>(message.get());
      out.emplace_back(message->Text().ToUtf8(), positioned ? positioned->Position() : -2);
    }
    return out;
  }

private:
  // Declared before file_ so that it is destroyed after it: the mapping is gone before the folder
  // is.
  TempFolder folder_;
  std::unique_ptr<CTextInputOutputFile> file_;
};

// No message when `message` is empty, else exactly that one at `offset`.
void ExpectOnlyMessage(const RecordFile& file, const std::string& message, std::int64_t offset) {
  const auto messages = file.Messages();
  if (message.empty()) {
    EXPECT_TRUE(messages.empty());
  } else {
    // Must be an ASSERT, since messages[0] does not exist in an empty list. It ends this helper
    // only; the calling test goes on.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].first, message);
    EXPECT_EQ(messages[0].second, offset);
  }
}

const std::string kIntegerInvalid = "Invalid character found whilst reading an integer number.";
const std::string kIntegerAtEnd = "End of file found whilst trying to read an integer number.";
const std::string kRealInvalid = "Invalid character found whilst reading a real number.";
const std::string kRealAtEnd = "End of file found whilst trying to read a real number.";

struct IntegerCase {
  const char* text;
  Kind kind;
  bool ok;
  // Checked on failure too: the reader keeps what it had read, such as 5 for "5-,".
  std::int32_t value;
  std::string message;  // empty: none
  // Counted from 0 in the text, and ignored when no message is expected.
  std::int64_t offset;
};

TEST(TextRecordPtr, ReadsIntegers) {
  // A sign is accepted while the value is still 0, so "0-5," reads as -5 but "5-," stops at offset
  // 1. Line ends vanish inside a number and blanks may follow it. A digit that would overflow is
  // refused before it is added: "2147483648," keeps 214748364 and reports offset 9, the tenth
  // digit.
  const IntegerCase cases[] = {
      {"12,", Kind::Comma, true, 12, "", 0},
      {"-12;", Kind::Comma, true, -12, "", 0},
      {"  +7,", Kind::Comma, true, 7, "", 0},
      {",", Kind::Comma, true, 0, "", 0},
      {"0-5,", Kind::Comma, true, -5, "", 0},
      {"5-,", Kind::Comma, false, 5, kIntegerInvalid, 1},
      {"12 ,", Kind::Comma, true, 12, "", 0},
      {"12 x,", Kind::Comma, false, 12, kIntegerInvalid, 3},
      {"12\n34;", Kind::Comma, true, 1234, "", 0},
      {"12", Kind::Comma, false, 12, kIntegerAtEnd, 2},
      {"", Kind::Comma, false, 0, kIntegerAtEnd, -1},
      {"", Kind::Blank, true, 0, "", 0},
      {"42", Kind::Blank, true, 42, "", 0},
      {"2147483647,", Kind::Comma, true, 2147483647, "", 0},
      {"-2147483648,", Kind::Comma, true, -2147483647 - 1, "", 0},
      {"2147483648,", Kind::Comma, false, 214748364, kIntegerInvalid, 9},
      {"99999999999999999999,", Kind::Comma, false, 999999999, kIntegerInvalid, 9},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    // An empty file cannot be mapped, so the empty record is one with no segment at all.
    RecordFile file(*row.text ? row.text : " ");
    // For the empty text the record stays null here and is made below without segments; the blank
    // in the file never reaches it.
    auto record = *row.text ? file.Record(row.kind) : std::unique_ptr<CTextRecordPtr>();
    if (!record) {
      if (row.kind == Kind::Comma)
        record = std::make_unique<CommaRecord>(&file.file());
      else
        record = std::make_unique<BlankRecord>(&file.file());
    }
    // No row expects -99, so a reader that leaves the value untouched fails.
    std::int32_t value = -99;
    EXPECT_EQ(record->ReadInteger(value), row.ok);
    EXPECT_EQ(value, row.value);
    ExpectOnlyMessage(file, row.message, row.offset);
  }
}

TEST(TextRecordPtr, IntegerStopsAtTheDelimiter) {
  RecordFile file("12\n34;56,");
  auto record = file.Record(Kind::Comma);
  std::int32_t value = 0;
  ASSERT_TRUE(record->ReadInteger(value));
  EXPECT_EQ(value, 1234);
  EXPECT_EQ(record->Current(), ';');
  // ReadInteger leaves the delimiter current. Without this step the next read would meet ';' at
  // once and give 0, as an empty field does.
  record->Next();
  ASSERT_TRUE(record->ReadInteger(value));
  EXPECT_EQ(value, 56);
}

struct RealCase {
  const char* text;
  Kind kind;
  bool ok;
  double value;
  std::string message;
  std::int64_t offset;
};

TEST(TextRecordPtr, ReadsReals) {
  // The exponent is read as an integer of its own: it may be empty ("1.5E," is 1.5), may start
  // with a blank, and fails with the integer message ("1.5Ex," at offset 4). A blank may follow
  // "7" but not "1.5". Too large a result stores 0 and reports where the number starts, sign
  // included, so offset 2 for "  1e400,"; too small a result is simply 0 and succeeds.
  const RealCase cases[] = {
      {"12,", Kind::Comma, true, 12.0, "", 0},
      {"-12.5,", Kind::Comma, true, -12.5, "", 0},
      {"+.5,", Kind::Comma, true, 0.5, "", 0},
      {"-.25;", Kind::Comma, true, -0.25, "", 0},
      {"1.,", Kind::Comma, true, 1.0, "", 0},
      {"3E2,", Kind::Comma, true, 300.0, "", 0},
      {"1.5D2,", Kind::Comma, true, 150.0, "", 0},
      {"1.5d-3,", Kind::Comma, true, 1.5 * std::pow(10.0, -3.0), "", 0},
      {"2.5e+1,", Kind::Comma, true, 25.0, "", 0},
      {"1.5e 3,", Kind::Comma, true, 1500.0, "", 0},
      {"7 ,", Kind::Comma, true, 7.0, "", 0},
      {",", Kind::Comma, true, 0.0, "", 0},
      {".,", Kind::Comma, true, 0.0, "", 0},
      {"1.5", Kind::Blank, true, 1.5, "", 0},
      {"0e400,", Kind::Comma, true, 0.0, "", 0},
      {"1e-400,", Kind::Comma, true, 0.0, "", 0},
      {"1.5F,", Kind::Comma, false, 1.5, kRealInvalid, 3},
      {"3-,", Kind::Comma, false, 3.0, kRealInvalid, 1},
      {"1.5 ,", Kind::Comma, false, 1.5, kRealInvalid, 3},
      {"12", Kind::Comma, false, 12.0, kRealAtEnd, 2},
      {"1.5E,", Kind::Comma, true, 1.5, "", 0},
      {"1.5Ex,", Kind::Comma, false, 1.5, kIntegerInvalid, 4},
      {"  1e400,", Kind::Comma, false, 0.0, kRealInvalid, 2},
      {"-1D400,", Kind::Comma, false, 0.0, kRealInvalid, 0},
      {"1.7976931348623157e308,", Kind::Comma, true, 1.7976931348623157e308, "", 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.text);
    RecordFile file(row.text);
    auto record = file.Record(row.kind);
    double value = -99.0;
    EXPECT_EQ(record->ReadReal(value), row.ok);
    // Allows a few units in the last place, since scaling by a power of ten may round.
    EXPECT_DOUBLE_EQ(value, row.value);
    ExpectOnlyMessage(file, row.message, row.offset);
  }
}

TEST(TextRecordPtr, RealsThatGrowBeyondRangeAreRefused) {
  // Digits alone can reach infinity, and a long fraction infinity over infinity.
  const std::string cases[] = {std::string(400, '9').append(","), std::string("0.").append(400, '1').append(",")};
  for (const auto& text : cases) {
    RecordFile file(text);
    auto record = file.Record(Kind::Comma);
    double value = -1.0;
    EXPECT_FALSE(record->ReadReal(value));
    // Also fails for a NaN, which equals nothing.
    EXPECT_EQ(value, 0.0);
    ASSERT_EQ(file.Messages().size(), 1u);
    EXPECT_EQ(file.Messages()[0].first, kRealInvalid);
  }
}

TEST(TextRecordPtr, ReadsCharactersUpToADelimiter) {
  RecordFile file(" ab\nc,d");
  auto record = file.Record(Kind::Comma);
  std::string read;
  char c;
  while (record->ReadChar(c)) read += c;
  EXPECT_EQ(read, "abc");
  EXPECT_EQ(record->Current(), ',');
  record->Next();
  ASSERT_TRUE(record->ReadChar(c));
  EXPECT_EQ(c, 'd');
  EXPECT_FALSE(record->ReadChar(c));
  EXPECT_TRUE(record->AtEnd());
  // Stepping on at the end has to leave the record at its end, with 0 as the current character.
  record->Next();
  EXPECT_TRUE(record->AtEnd());
  EXPECT_EQ(record->Current(), 0);
}

TEST(TextRecordPtr, AppendingRewindsAndSkipsEmptySegments) {
  const char text[] = "ab";
  CommaRecord record(nullptr);
  EXPECT_TRUE(record.AtEnd());
  EXPECT_EQ(record.Current(), 0);
  char c;
  EXPECT_FALSE(record.ReadChar(c));
  // The second pointer is the last character itself, not one past it, so this segment holds just
  // 'a'.
  record.AppendSegment(text, text);
  record.Next();
  EXPECT_TRUE(record.AtEnd());
  record.AppendSegment(text + 1, text);  // nothing in it
  record.AppendSegment(text + 1, text + 1);
  EXPECT_EQ(record.Segments().size(), 2u);
  // The record had been walked to its end; appending put it back on the first character.
  EXPECT_EQ(record.Current(), 'a');
  record.Next();
  EXPECT_EQ(record.Current(), 'b');
  // Without a file the readers still work; the message has nowhere to go.
  std::int32_t value;
  EXPECT_FALSE(record.ReadInteger(value));
}

TEST(TextRecordPtr, ExponentLetters) {
  CommaRecord record(nullptr);
  for (unsigned char c = 1; c < 128; ++c)
    EXPECT_EQ(record.IsExponentLetter(c), c == 'D' || c == 'E' || c == 'd' || c == 'e') << c;
}

}  // namespace
