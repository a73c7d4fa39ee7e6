// CL data records as the writer lays them out and as the reader walks them in each layout: lead and trail
// words, field counts, sequence numbers, record types, continuations and the two kinds of reals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CLDBytes.h"
#include "tests/Entry/KernelDatabaseTest.h"

using namespace cld_testing;

namespace {

// Builds CL data files byte by byte or through CLDataFile's writer, then checks what the reader
// makes of them: layout, kept records, message ids and values. Written returns the writer's output
// as bytes. ReadBack detects the layout and reads record after record, while Scan runs the same
// bytes through OpenAndScan with the fixture's database. Both readers need the bytes on disk
// first, so each stores them in the test's folder. The sizes follow one rule: a record of n fields
// takes 4n + 10 bytes, where n counts the sequence number, type, subtype and data words.
std::uint32_t Word(const std::string& bytes, std::size_t at) {
  std::uint32_t w = 0;
  // Copied rather than cast, because fields start after a two-byte count and so sit at offsets
  // such as 18 that are not multiples of four. There is no bounds check: callers assert the size
  // of the string first.
  std::memcpy(&w, bytes.data() + at, 4);
  return w;
}

class CLDataFileTest : public KernelDatabaseTest {
protected:
  // Runs the callback on an open file and returns the bytes on disk. The file is closed before it
  // is read, so the string holds the finished output, and it is empty if the writer refused the
  // record.
  std::string Written(const std::function<void(CLDataFile&)>& write) {
    const auto path = folder / "written.cld";
    CLDataFile file;
    EXPECT_TRUE(file.Open(CString::FromUtf8(path.string())));
    write(file);
    EXPECT_TRUE(file.Close());
    return ReadFileBytes(path);
  }
  // The file read back: detection, then every record up to the end of data.
  std::unique_ptr<CLDataFile> ReadBack(const std::string& bytes, bool* detected = nullptr) {
    auto file = std::make_unique<CLDataFile>(CString::FromUtf8(folder.Write("read.cld", bytes).string()));
    const bool found = file->DetectLayout();
    if (detected) *detected = found;
    // The file is returned even when no layout fits, so a caller that expects failure has to look
    // at detected before it uses the records.
    if (!found) return file;
    const int layout = file->Layout();
    // Detection has already read from the file, so reading starts again from the beginning in the
    // layout found.
    file->Rewind(layout);
    // The call to back() relies on a successful read leaving at least one record. A file without
    // an end record leaves the loop when ReadRecord fails, which lets a single written record be
    // read back alone.
    while (file->ReadRecord() && file->Records().back().Code() != CLDCode::EndOfData) {
    }
    return file;
  }
  // The scan and the import into this database.
  std::unique_ptr<CLDataFile> Scan(const std::string& bytes, EntityList& keys, bool* found = nullptr) {
    auto file = std::make_unique<CLDataFile>(CString::FromUtf8(folder.Write("scan.cld", bytes).string()));
    const bool ok = file->OpenAndScan(db, keys);
    if (found) *found = ok;
    return file;
  }
};

// Four fields give 4 * 4 + 10 = 26 bytes: a lead word of 26 with its high byte first, the count 4
// in two bytes with its low byte first, sequence number 1, type 2000, subtype 1009, the real, and
// the lead word again as trail.
TEST_F(CLDataFileTest, TextRecordOfAFeedIsTwentySixBytesAndReadsBackAsAFeedRecord) {
  const std::string bytes = Written([](CLDataFile& f) { EXPECT_TRUE(f.WriteTextRecord(u"2000 1009 12.5")); });
  ASSERT_EQ(bytes.size(), 26u);
  const std::string expected =
      std::string("\x00\x00\x00\x1a\x04\x00", 6) + std::string("\x01\x00\x00\x00\xd0\x07\x00\x00\xf1\x03\x00\x00", 12);
  EXPECT_EQ(bytes.substr(0, 18), expected);
  EXPECT_EQ(Word(bytes, 18), Real(12.5f));
  EXPECT_EQ(bytes.substr(22), std::string("\x00\x00\x00\x1a", 4));

  const auto file = ReadBack(bytes);
  EXPECT_EQ(file->Layout(), 1);
  ASSERT_EQ(file->Records().size(), 1u);
  EXPECT_EQ(file->Records()[0].Code(), CLDCode::FeedRate);
  // Only the data after sequence number, type and subtype is counted, so four fields leave one
  // word.
  EXPECT_EQ(file->Records()[0].WordCount(), 1);
}

TEST_F(CLDataFileTest, TokensWithAPointAreRealsTheOthersIntegers) {
  struct Case {
    const char16_t* token;
    std::uint32_t word;
  };
  // Integers may use the signed or the unsigned 32-bit range: -7 is stored as 0xfffffff9 and
  // 4294967295 as 0xffffffff. The point alone decides the kind, so "3" and "3." give different
  // words for the same value.
  for (const Case c : {Case{u"3", 3u}, Case{u"3.", Real(3.0f)}, Case{u"3.0", Real(3.0f)}, Case{u"-7", 0xfffffff9u},
                       Case{u"4294967295", 0xffffffffu}}) {
    const std::string bytes = Written([&](CLDataFile& f) { EXPECT_TRUE(f.WriteTextRecord(CString(u"2000 1009 ") + c.token)); });
    ASSERT_EQ(bytes.size(), 26u);
    EXPECT_EQ(Word(bytes, 18), c.word) << CString(c.token).ToUtf8();
  }
}

TEST_F(CLDataFileTest, EmptyTextRecordHasOneFieldWhichTheReaderRefuses) {
  const std::string empty = Written([](CLDataFile& f) { EXPECT_TRUE(f.WriteTextRecord(u"")); });
  // The sequence number is the only field, so n is 1 and the size 4 + 10 = 14.
  ASSERT_EQ(empty.size(), 14u);
  {
    const auto alone = std::make_unique<CLDataFile>(CString::FromUtf8(folder.Write("a.cld", empty).string()));
    int n = 0, code = 0;
    std::int32_t s = 0;
    // Rewind sets layout 1 directly, without detection, so the header check is tested by itself.
    alone->Rewind(1);
    EXPECT_FALSE(alone->ReadRecordHeader(n, s, code));
    // The file ends after 14 bytes, but lead word, count and the three header fields need 18, so
    // the header counts as cut off.
    EXPECT_EQ(MessageIds(*alone), std::vector<int>{6306});
  }
  // With another record behind it the 18 bytes can be read, and now the count of 1 is refused for
  // being below the three header fields.
  const std::string followed = empty + Record(1, EndOfData(2));
  const auto file = std::make_unique<CLDataFile>(CString::FromUtf8(folder.Write("b.cld", followed).string()));
  int n = 0, code = 0;
  std::int32_t s = 0;
  file->Rewind(1);
  EXPECT_FALSE(file->ReadRecordHeader(n, s, code));
  EXPECT_EQ(MessageIds(*file), std::vector<int>{6302});
}

TEST_F(CLDataFileTest, DetectionFindsEachLayoutAndRefusesAMismatchedTrailWord) {
  for (const int layout : {1, 2, 0}) {
    bool detected = false;
    const auto file = ReadBack(Records(layout, {Feed(1, 100.0f), EndOfData(2)}), &detected);
    EXPECT_TRUE(detected) << layout;
    EXPECT_EQ(file->Layout(), layout);
    EXPECT_EQ(file->Records().size(), 2u) << layout;
  }
  RecordBytes broken = Feed(1, 100.0f);
  // The trail is four more than the lead word of a four-field record. As this is the first record,
  // no layout is found at all; the same fault in a later record is reported as 6305 instead.
  broken.trail = CLDLeadWord(2, 4) + 4;
  EntityList keys;
  bool found = true;
  Scan(Records(2, {broken, EndOfData(2)}), keys, &found);
  EXPECT_FALSE(found);
}

TEST_F(CLDataFileTest, FallingSequenceNumberStopsTheScanAndKeepsWhatCameBefore) {
  EntityList keys;
  const auto file = Scan(Records(1, {Feed(5, 100.0f), Feed(6, 200.0f), Feed(4, 300.0f), EndOfData(7)}), keys);
  // The specific fault comes first, then 6300 because the end record was never reached.
  EXPECT_EQ(MessageIds(*file), (std::vector<int>{6303, 6300}));
  EXPECT_EQ(file->Records().size(), 2u);
}

TEST_F(CLDataFileTest, UnknownRecordTypesStopTheScanNegativeTypesAreIgnored) {
  EntityList keys;
  // The braces give sequence number, type, subtype and data words, here with no data.
  const auto unknown = Scan(Records(1, {Feed(1, 100.0f), {2, 12345, 0, {}}, EndOfData(3)}), keys);
  EXPECT_EQ(MessageIds(*unknown), (std::vector<int>{6304, 6300}));
  const auto negative = Scan(Records(1, {Feed(1, 100.0f), {2, -7, 0, {}}, EndOfData(3)}), keys);
  EXPECT_TRUE(MessageIds(*negative).empty());
  ASSERT_EQ(negative->Records().size(), 3u);
  // The ignored record keeps its place in the list, so indexes still match the records in the
  // file.
  EXPECT_EQ(negative->Records()[1].Code(), CLDCode::Ignored);
}

TEST_F(CLDataFileTest, ContinuationRecordsJoinTheMotionAsRangesAndSkipWordsSkipsInEach) {
  // Subtype 6 marks a continuation. It adds a range to the motion before it instead of a record of
  // its own, so four records in the file become two.
  const auto file = ReadBack(Records(1, {Motion(1, {1, 2, 3}), Motion(2, {4, 5, 6}, 6), Motion(3, {7, 8, 9}, 6),
                                         EndOfData(4)}));
  ASSERT_EQ(file->Records().size(), 2u);
  CLDRecordReader motion = file->Records()[0];
  EXPECT_EQ(motion.Code(), CLDCode::LinearMotion);
  EXPECT_EQ(motion.RangeCount(), 3u);
  EXPECT_TRUE(file->Messages().empty());
  // Each range begins with two words ahead of its coordinates. One call skips them in all three
  // ranges; otherwise the later pairs would turn up among the coordinates.
  motion.SkipWords(2);
  std::vector<double> read;
  double value = 0.0;
  while (motion.ReadReal(value)) read.push_back(value);
  EXPECT_EQ(read, (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(CLDataFileTest, MissingEndOfDataIsReportedOnce) {
  EntityList keys;
  const auto file = Scan(Records(1, {Feed(1, 100.0f), Motion(2, {1, 2, 3})}), keys);
  EXPECT_EQ(MessageIds(*file), std::vector<int>{6300});
  EXPECT_EQ(file->Records().size(), 2u);
}

TEST_F(CLDataFileTest, LayoutZeroReadsVaxReals) {
  struct Case {
    std::uint32_t word;
    bool finite;
    double value;
  };
  // Words as the file holds their bytes, read little-endian: 80 40 00 00 is 1.0, 00 80 00 00 the reserved operand.
  for (const Case c : {Case{0x00000000u, true, 0.0}, Case{0x00004080u, true, 1.0}, Case{0x0000c0c0u, true, -1.5},
                       Case{0x00008000u, false, 0.0}}) {
    const auto file = ReadBack(Records(0, {{1, 2000, 1009, {c.word}}, EndOfData(2)}));
    ASSERT_EQ(file->Layout(), 0);
    CLDRecordReader record = file->Records()[0];
    // Starts at a value no case expects, so the zero case shows that ReadReal really stored
    // something.
    double value = -1.0;
    EXPECT_EQ(record.ReadReal(value), c.finite) << std::hex << c.word;
    if (c.finite) {
      EXPECT_EQ(value, c.value) << std::hex << c.word;
    }
  }
}

TEST_F(CLDataFileTest, IeeeRealsThatAreNoNumberAreNotRead) {
  for (const float bad : {std::nanf(""), INFINITY, -INFINITY}) {
    const auto file = ReadBack(Records(1, {Feed(1, bad), EndOfData(2)}));
    CLDRecordReader record = file->Records()[0];
    double value = 0.0;
    EXPECT_FALSE(record.ReadReal(value));
  }
}

TEST_F(CLDataFileTest, LongMotionRecordsCarryTheirTrueLengthAndReadBack) {
  // 18 points make 59 fields and 246 bytes, the last length here that fits one byte; 19 make 62
  // fields and 258 bytes. 10920 points give 32765 fields, close to the largest count of 32767.
  for (const int points : {18, 19, 1000, 10920}) {
    std::vector<double> coordinates;
    // Multiples of 0.25 up to about 8190 are exact in single precision, so the values can be
    // compared for equality after the round trip.
    for (int i = 0; i < 3 * points; ++i) coordinates.push_back(0.25 * i);
    const std::string bytes =
        Written([&](CLDataFile& f) { EXPECT_TRUE(f.WriteMotionRecord(5000, 5, 0, 0, coordinates)); });
    const int n = 3 * points + 5;
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(4 * n + 10));
    const std::uint32_t lead = Word(bytes, 0);
    EXPECT_EQ(__builtin_bswap32(lead), static_cast<std::uint32_t>(4 * n + 10)) << points;
    // The writer numbered its record 1, so the end record appended here takes 2 to keep the
    // sequence rising.
    const auto file = ReadBack(bytes + Record(1, EndOfData(2)));
    ASSERT_EQ(file->Records().size(), 2u) << points;
    CLDRecordReader record = file->Records()[0];
    record.SkipWords(2);
    double value = 0.0;
    int read = 0;
    while (record.ReadReal(value)) EXPECT_EQ(value, 0.25 * read++);
    EXPECT_EQ(read, 3 * points);
  }
}

TEST_F(CLDataFileTest, RecordsTooLongForTheirCountAreRefusedAndNothingIsWritten) {
  // With the five leading fields this makes 32768, one more than a signed two-byte count can hold.
  // The 32762 values further down reach exactly 32767 and are accepted, although they are not
  // whole points.
  const std::vector<double> coordinates(32763, 1.0);
  bool written = true;
  const std::string bytes = Written([&](CLDataFile& f) {
    written = f.WriteMotionRecord(5000, 5, 0, 0, coordinates);
    EXPECT_EQ(MessageIds(f), std::vector<int>{62400});
  });
  EXPECT_FALSE(written);
  EXPECT_TRUE(bytes.empty());
  const std::vector<double> fits(32762, 1.0);
  EXPECT_EQ(Written([&](CLDataFile& f) { EXPECT_TRUE(f.WriteMotionRecord(5000, 5, 0, 0, fits)); }).size(),
            4u * 32767 + 10);
}

// An old lead word keeps only the low byte of the length. Here 60 coordinates and two words give n
// = 65 and a length of 270, of which 14 remains, and the reader must still take the record whole.
TEST_F(CLDataFileTest, OldLeadWordsOfLongRecordsStillRead) {
  RecordBytes motion = Motion(1, std::vector<float>(60, 2.0f));
  const int n = static_cast<int>(motion.data.size()) + 3;
  motion.lead = static_cast<std::uint32_t>((n << 26) + 0xa000000);
  const auto file = ReadBack(Record(1, motion) + Record(1, EndOfData(2)));
  EXPECT_TRUE(file->Messages().empty());
  ASSERT_EQ(file->Records().size(), 2u);
  EXPECT_EQ(file->Records()[0].WordCount(), 62);
}

// Broken files: each ends in the reader's message, the records before the fault kept.
struct MalformedCase {
  const char* name;
  std::function<std::string()> bytes;
  std::vector<int> messages;
  std::size_t records;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MalformedCase. Failures then show the case name.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class CLDataMalformedTest : public CLDataFileTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(CLDataMalformedTest, EndsWithTheReadersMessage) {
  EntityList keys;
  bool found = false;
  const auto file = Scan(GetParam().bytes(), keys, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(MessageIds(*file), GetParam().messages);
  EXPECT_EQ(file->Records().size(), GetParam().records);
}

// Two sound records in front of each fault let detection succeed, and account for the two records
// that most cases expect to be kept.
std::string Good() { return Records(1, {Feed(1, 100.0f), Tool(2, 6.0f, 3.0f, 0.0f)}); }

// Changes the count and makes lead and trail agree with it, so the reader cannot reject the record
// for a mismatch between them and has to judge the count itself.
RecordBytes WithCount(RecordBytes r, int count) {
  r.count = count;
  r.lead = CLDLeadWord(1, count);
  r.trail = r.lead;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CLDataMalformedTest,
    ::testing::Values(
        MalformedCase{"TruncatedData", [] { return Good() + Record(1, Motion(3, {1, 2, 3})).substr(0, 20); },
                      {6300}, 2},
        MalformedCase{"TruncatedHeader", [] { return Good() + Record(1, Motion(3, {1, 2, 3})).substr(0, 9); },
                      {6306, 6300}, 2},
        MalformedCase{"TruncatedAfterAMotion",
                      [] { return Good() + Record(1, Motion(3, {1, 2, 3})) + Record(1, Motion(4, {1, 2, 3})).substr(0, 9); },
                      {6306, 6300}, 3},
        MalformedCase{"WrongLead",
                      [] {
                        RecordBytes r = Motion(3, {1, 2, 3});
                        // The lead word is for ten fields while the record has eight: three header
                        // fields, two words and three coordinates.
                        r.lead = CLDLeadWord(1, 10);
                        return Good() + Record(1, r);
                      },
                      {6301, 6300}, 2},
        MalformedCase{"LeadPastTheEnd",
                      [] { return Good() + Record(1, WithCount(Motion(3, {1, 2, 3}), 32767)); }, {6301, 6300}, 2},
        MalformedCase{"WrongTrail",
                      [] {
                        RecordBytes r = Motion(3, {1, 2, 3});
                        r.trail = 7;
                        return Good() + Record(1, r) + Record(1, EndOfData(4));
                      },
                      {6305, 6300}, 2},
        MalformedCase{"NegativeCountUnderAForeignLead",
                      [] {
                        RecordBytes r = Motion(3, {1, 2, 3});
                        r.count = -5;
                        // The lead matches no count, and the expected 6301 shows that the lead is
                        // reported rather than the negative count.
                        r.lead = 0x12345678u;
                        return Good() + Record(1, r);
                      },
                      {6301, 6300}, 2},
        MalformedCase{"CountZero", [] { return Good() + Record(1, WithCount(EndOfData(3), 0)); }, {6302, 6300}, 2},
        MalformedCase{"CountTwo", [] { return Good() + Record(1, WithCount(EndOfData(3), 2)); }, {6302, 6300}, 2},
        MalformedCase{"HugeSequenceJumpThenFall",
                      [] { return Good() + Records(1, {Feed(2147483000, 5.0f), Feed(3, 6.0f)}); }, {6303, 6300}, 3},
        MalformedCase{"NaNCoordinate",
                      [] {
                        // A coordinate that is no number does not stop the scan: 6307 is reported,
                        // all five records are kept, and 6300 is absent because the end record is
                        // reached.
                        return Good() + Records(1, {StartPoint(3, 0, 0, 0), Motion(4, {1, std::nanf(""), 3}),
                                                    EndOfData(5)});
                      },
                      {6307}, 5},
        MalformedCase{"CircleAsLastRecord",
                      [] { return Good() + Record(1, {3, 3000, 2, {0, 0, 0, 0, 0, Real(0), Real(0), Real(0), Real(0), Real(0), Real(1)}}); },
                      {6300}, 3}));

TEST_F(CLDataFileTest, EveryCutOfAFileReadsWithoutFault) {
  const std::string whole = Records(1, {Tool(1, 6.0f, 3.0f, 1.0f), Feed(2, 100.0f), StartPoint(3, 0, 0, 0),
                                        Motion(4, {1, 0, 0, 1, 1, 0}), Motion(5, {2, 2, 0}, 6), EndOfData(6)});
  // Cuts fall inside lead words, counts, data and trails as well as between records. Messages
  // differ from cut to cut, so only the record count is bounded, by the six records written.
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    EntityList keys;
    const auto file = Scan(whole.substr(0, cut), keys);
    EXPECT_LE(file->Records().size(), 6u);
  }
}

}  // namespace
