// The IGES field cursor: the free-format numbers, Hollerith strings and delimiter definitions, the message
// each malformed field reports, and where the cursor is left.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Files/TextError.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Runtime/Exceptions.h"
#include "support/TempFolder.h"

namespace {

// A file holding `text`, and a cursor over all of it as one record.
struct Record {
  // The members are initialised in declaration order, which matters here: the folder must exist
  // before the file is written, the file before it is opened, and the reader before the cursor
  // points to it. An empty text still writes one blank, but no segment is added, so the cursor has
  // nothing to read.
  explicit Record(const std::string& text, char parameter = ',', char record = ';')
      : path(folder.Write("record.igs", text.empty() ? std::string(" ") : text)),
        file(CString::FromUtf8(path.string())),
        cursor(&file, parameter, record) {
    file.SetCollectErrors(true);
    if (!text.empty()) cursor.AppendSegment(file.ViewText(), file.ViewText() + text.size() - 1);
  }
  // The message ids are not kept, so the texts stand for them.
  std::vector<std::string> Errors() const {
    std::vector<std::string> texts;
    for (const auto& message : file.Messages()) texts.push_back(message->Text().ToUtf8());
    return texts;
  }
  // Needs at least one collected message, so callers check Errors first. The result is -2 when the
  // last message carries no text position.
  std::int64_t LastPosition() const {
    const auto* error = dynamic_cast<const CTextError*>(file.Messages().back().get());
    return error ? error->Position() : -2;
  }
  // The character the cursor is on, or 0 once the data has run out.
  char Here() const { return static_cast<char>(cursor.Current()); }

  TempFolder folder;
  std::filesystem::path path;
  CIGESFile file;
  CIGESRecordPtr cursor;
};

const std::string kBadInteger = "Invalid character found whilst reading an integer number.";
const std::string kBadReal = "Invalid character found whilst reading a real number.";
const std::string kEndInInteger = "End of file found whilst trying to read an integer number.";
const std::string kEndInReal = "End of file found whilst trying to read a real number.";
const std::string kBadStringLength = "Invalid character found whilst reading a string length.";
const std::string kEndInString = "End of file found whilst trying to read a string.";
const std::string kBadDelimiter = "An invalid character was specified as a delimiter";

struct IntegerCase {
  const char* text;
  bool ok;
  std::int32_t value;
  std::string error;
  std::int64_t position;  // of the error
};

// A failed read still stores the digits taken so far. "2147483648," stops at position 9 with
// 214748364, because adding the final 8 would exceed 32 bits. Blanks may follow a number, but a
// second digit after them is an error at that digit.
TEST(IGESRecordPtr, Integers) {
  const IntegerCase cases[] = {
      {",", true, 0, "", 0},           {"  ,", true, 0, "", 0},        {"12  ,", true, 12, "", 0},
      {"1 2,", false, 1, kBadInteger, 2}, {"-17,", true, -17, "", 0},  {"+5;", true, 5, "", 0},
      {"3-4,", false, 3, kBadInteger, 1}, {"12", false, 12, kEndInInteger, 2},
      {"2147483647,", true, 2147483647, "", 0}, {"2147483648,", false, 214748364, kBadInteger, 9},
      {"1.5,", false, 1, kBadInteger, 1},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.text);
    Record record(c.text);
    // Starts at a value no case expects, so an empty field must really write its 0.
    std::int32_t value = -1;
    EXPECT_EQ(record.cursor.ReadInteger(value), c.ok);
    EXPECT_EQ(value, c.value);
    if (c.ok) {
      EXPECT_TRUE(record.Errors().empty());
    } else {
      // Asserted and not merely expected, because LastPosition takes the last message of the list.
      ASSERT_EQ(record.Errors(), std::vector<std::string>{c.error});
      EXPECT_EQ(record.LastPosition(), c.position);
    }
  }
}

struct RealCase {
  const char* text;
  bool ok;
  // Compared for successful reads; in the failing cases it is not checked.
  double value;
  std::string error;
};

// D and E in either case introduce an exponent. An exponent too large, as in 1.0D999, is an error,
// while one too small, as in 1.0D-999, gives 0. A blank is accepted after "12" but not after
// "1.5".
TEST(IGESRecordPtr, Reals) {
  const RealCase cases[] = {
      {",", true, 0.0, ""},          {"1.5D3,", true, 1500.0, ""},   {"1.5E3,", true, 1500.0, ""},
      {"1.5d3,", true, 1500.0, ""},  {"1.5e3,", true, 1500.0, ""},   {"1D3,", true, 1000.0, ""},
      {"-.5,", true, -0.5, ""},      {"7.,", true, 7.0, ""},         {"12  ,", true, 12.0, ""},
      {"1.5 ,", false, 1.5, kBadReal}, {"1.5", false, 1.5, kBadReal}, {"15", false, 15.0, kEndInReal},
      {"1.0D999,", false, 0.0, kBadReal}, {"NaN,", false, 0.0, kBadReal}, {"1.0D-999,", true, 0.0, ""},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.text);
    Record record(c.text);
    double value = -1.0;
    EXPECT_EQ(record.cursor.ReadReal(value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_TRUE(record.Errors().empty());
    } else {
      EXPECT_EQ(record.Errors(), std::vector<std::string>{c.error});
    }
  }
}

struct StringCase {
  const char* text;
  bool ok;
  std::string value;
  char after;  // the character the cursor is left on (0 at the end)
  std::string error;
};

// The count decides where a string ends, so "3HA,B," keeps its inner comma. An empty field and a
// count of 0 succeed without touching the target, and "5Habc" yields the three characters that
// exist.
TEST(IGESRecordPtr, HollerithStrings) {
  const StringCase cases[] = {
      {"3HA,B,", true, "A,B", ',', ""},
      {"  4H a;b;", true, " a;b", ';', ""},
      {",", true, "unchanged", ',', ""},
      {"0H,", true, "unchanged", ',', ""},
      {"+2Hxy,", true, "xy", ',', ""},
      {"5Habc", true, "abc", 0, ""},
      {"3h abc,", false, "unchanged", 'h', kBadStringLength},
      // Count digits run into the delimiter with no H: no string is named, nothing undefined is read.
      {"3,abc,", false, "unchanged", ',', kBadStringLength},
      {"12", false, "unchanged", 0, kEndInString},
      {"999999999Hx,", false, "unchanged", '9', kBadStringLength},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.text);
    Record record(c.text);
    // Preset so that reads which must not write to the target can be told from those that store an
    // empty string.
    std::u16string text = u"unchanged";
    EXPECT_EQ(record.cursor.ParseString(text), c.ok);
    EXPECT_EQ(CString(text).ToUtf8(), c.value);
    EXPECT_EQ(record.Here(), c.after);
    if (c.error.empty())
      EXPECT_TRUE(record.Errors().empty());
    else
      EXPECT_EQ(record.Errors(), std::vector<std::string>{c.error});
  }
}

// The count of 6 is met with three characters from the first segment and three from the second, so
// the boundary adds nothing to the text.
TEST(IGESRecordPtr, StringContinuesAcrossRecords) {
  TempFolder folder;
  const std::string first = std::string(60, ' ').append("6Habc");
  const std::string second = "def,7;";
  const auto path = folder.Write("two.igs", first + second);
  CIGESFile file(CString::FromUtf8(path.string()));
  CIGESRecordPtr cursor(&file);
  // Skips the 60 blanks, so the record starts in the middle of the file. Both ends of a segment
  // are inclusive, and the second segment begins at first.size().
  cursor.AppendSegment(file.ViewText() + 60, file.ViewText() + first.size() - 1);
  cursor.AppendSegment(file.ViewText() + first.size(), file.ViewText() + first.size() + second.size() - 1);
  EXPECT_EQ(cursor.ReadString().ToUtf8(), "abcdef");
  // Shows that the cursor left the string on the right character of the second segment and stepped
  // over its comma.
  EXPECT_EQ(cursor.ReadInteger(), 7);
  EXPECT_TRUE(cursor.AtRecordDelimiter());
}

struct DelimiterCase {
  const char* text;
  bool ok;
  // Stays '#' when the definition is refused or the field is empty, so the caller's default
  // survives.
  char value;
};

// A delimiter must be a string of exactly one character that could not be part of a number or a
// string count: digits, D, E, H, plus, point and blank are refused, while a lower-case d is
// accepted.
TEST(IGESRecordPtr, DelimiterDefinitions) {
  const DelimiterCase cases[] = {
      {"1H;,", true, ';'}, {"1H,,", true, ','}, {"1Hd,", true, 'd'}, {"1H/,", true, '/'}, {",", true, '#'},
      {"1H5,", false, '#'}, {"1HD,", false, '#'}, {"1HE,", false, '#'}, {"1HH,", false, '#'}, {"1H ,", false, '#'},
      {"2H;;,", false, '#'}, {"1H+,", false, '#'}, {"1H.,", false, '#'},
  };
  for (const DelimiterCase& c : cases) {
    SCOPED_TRACE(c.text);
    Record record(c.text);
    char delimiter = '#';
    EXPECT_EQ(record.cursor.ParseDelimiter(delimiter), c.ok);
    EXPECT_EQ(delimiter, c.value);
    if (!c.ok) {
      EXPECT_EQ(record.Errors(), std::vector<std::string>{kBadDelimiter});
    }
  }
}

// After 7 the cursor moves past one comma and stands on the next, so the following read finds an
// empty field. Skipping both commas would return -2.5 there and shift the remaining fields.
TEST(IGESRecordPtr, TypedReadersStepOverOneParameterDelimiterOnly) {
  Record record("7,,-2.5,1,3Habc;");
  EXPECT_EQ(record.cursor.ReadInteger(), 7);
  EXPECT_EQ(record.cursor.ReadReal(), 0.0);  // the empty field
  EXPECT_EQ(record.cursor.ReadReal(), -2.5);
  EXPECT_TRUE(record.cursor.ReadLogical());
  EXPECT_EQ(record.cursor.ReadString().ToUtf8(), "abc");
  ASSERT_TRUE(record.cursor.AtRecordDelimiter());
  // At the record delimiter every further field reads as empty and the cursor stays.
  EXPECT_EQ(record.cursor.ReadInteger(), 0);
  EXPECT_EQ(record.cursor.ReadReal(), 0.0);
  EXPECT_TRUE(record.cursor.ReadPointer().IsNull());
  EXPECT_TRUE(record.cursor.AtRecordDelimiter());
}

// The Read functions turn a failed parse into an exception, whereas the Parse functions and the
// two-way readers above return false. ReadCount also refuses a negative number and a count larger
// than the fields left.
TEST(IGESRecordPtr, TypedReadersThrowAfterTheParserReported) {
  const std::vector<std::pair<const char*, std::function<void(CIGESRecordPtr&)>>> cases = {
      {"1x,", [](CIGESRecordPtr& c) { c.ReadInteger(); }},
      {"1.5 ,", [](CIGESRecordPtr& c) { c.ReadReal(); }},
      {"3x,", [](CIGESRecordPtr& c) { c.ReadString(); }},
      {"-1,", [](CIGESRecordPtr& c) { c.ReadCount(); }},
      {"2147483647,1,2;", [](CIGESRecordPtr& c) { c.ReadCount(); }},
  };
  for (const auto& [text, read] : cases) {
    SCOPED_TRACE(text);
    Record record(text);
    EXPECT_THROW(read(record.cursor), CIGESRecordException);
  }
}

// The announced count may equal the number of fields left. In "2,,;" the two fields are empty, one
// before the comma and one before the semicolon, and they still count as two.
TEST(IGESRecordPtr, CountsUpToWhatTheRecordHolds) {
  Record record("3,1,2,3;");
  EXPECT_EQ(record.cursor.ReadCount(), 3);
  Record empty("2,,;");
  EXPECT_EQ(empty.cursor.ReadCount(), 2);
}

}  // namespace
