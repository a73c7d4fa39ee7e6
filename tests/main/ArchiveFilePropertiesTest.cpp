// What the program reads of an entity archive to show its properties: the properties record and the counts of
// the directory, from archives written here byte by byte and from ones the kernel wrote; every damaged or
// foreign file is refused with its reason, never read past its end.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "model/ArchiveFileProperties.h"
#include "model/EntityTypeNames.h"
#include "support/TestArchive.h"

using namespace test_archive;

namespace {

// A file that can't be opened gives the same empty array as an empty file, so a caller must check
// for emptiness before it trusts the bytes.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(ArchiveFilePropertiesTest, ChecksumIsTheArchiveCrc) {
  // The literal ties ArchiveCrc to a value that does not come from BitwiseCrc. Tests further down
  // repair checksums with BitwiseCrc, so the two must agree or those archives would fail at the
  // checksum and not at the check they aim for.
  EXPECT_EQ(ArchiveCrc("abc", 3), 0x2C17398Cu);
  EXPECT_EQ(ArchiveCrc("", 0), 0u);
  const QByteArray text = "entity archives keep a checksum of every block";
  EXPECT_EQ(ArchiveCrc(text.constData(), std::size_t(text.size())), BitwiseCrc(text));
}

TEST(ArchiveFilePropertiesTest, HeaderFieldsAndCountsByType) {
  TArchiveLayout layout;
  // Two collections, a vanished entity, a plan collection, and an index given twice (the first counts).
  layout.entries = {{1, 5106}, {2, 0}, {3, 5109}, {4, 5106}, {4, 5109}};
  const TArchiveFileProperties read = ReadArchiveFileProperties(Archive(layout));
  // The result converts to false on an error; stopping here keeps the field checks from reporting
  // a string of empty values, and the streamed number tells which error it was.
  ASSERT_TRUE(read) << int(read.Error);
  EXPECT_TRUE(read.Header.WideStrings);
  // Comparing doubles exactly is sound here, since 45000.5 has an exact binary form.
  EXPECT_EQ(read.Header.Created, 45000.5);
  EXPECT_EQ(read.Header.ComputerName, "MILL-01");
  EXPECT_EQ(read.Header.WriterVersion, "1,0,0,0");
  EXPECT_EQ(read.Header.ProjectDirectory, "/jobs/a/");
  EXPECT_EQ(read.Header.ProjectComment, "first article");
  const std::map<std::int32_t, int> counts = read.CountsByType();
  // Index 4 counts as 5106 from its first entry, which makes 5106 two with index 1 and leaves 5109
  // with index 3 alone. If the last entry won, the counts would be one and two instead. The
  // vanished entity is counted too, under type 0.
  EXPECT_EQ(counts, (std::map<std::int32_t, int>{{0, 1}, {5106, 2}, {5109, 1}}));
  EXPECT_EQ(EntityTypeName(0), "Null");
  EXPECT_EQ(EntityTypeName(5106), "Entity Collection");
  EXPECT_EQ(EntityTypeName(5109), "Plan Collection");
  // A number without a name of its own still gets a text, built from the number itself.
  EXPECT_EQ(EntityTypeName(99999), "Type 99999");
}

TEST(ArchiveFilePropertiesTest, AnArchiveWithoutEntitiesHasAnEmptyDirectory) {
  const TArchiveLayout layout;
  const QByteArray bytes = Archive(layout);
  // The properties record starts at byte 36, and a directory without entries is three 32-bit
  // words: its checksum at 0, another word at 4 and the entry count at 8.
  EXPECT_EQ(bytes.size(), 36 + PropertiesRecord(layout).size() + 12);
  const TArchiveFileProperties read = ReadArchiveFileProperties(bytes);
  ASSERT_TRUE(read);
  EXPECT_TRUE(read.CountsByType().empty());
}

TEST(ArchiveFilePropertiesTest, EveryReadableLayout) {
  struct Case {
    const char* name;
    // A function, not the bytes, so each archive is built inside the loop below, under the trace
    // that names its case.
    std::function<QByteArray()> bytes;
    QString computerName;
    QString projectComment;
    std::map<std::int32_t, int> counts;
  };
  // Each case starts from a fresh layout with the same three entries, so a change made for one
  // case can't leak into the next and all of them can share the expected counts.
  const auto with = [](std::function<void(TArchiveLayout&)> change) {
    TArchiveLayout layout;
    layout.entries = {{1, 5106}, {2, 5106}, {3, 2}};
    change(layout);
    return layout;
  };
  const std::map<std::int32_t, int> three = {{2, 1}, {5106, 2}};
  const Case cases[] = {
      {"record version 2", [&] { return Archive(with([](TArchiveLayout& s) { s.recordVersion = 2; })); }, "MILL-01",
       "first article", three},
      {"record version 3", [&] { return Archive(with([](TArchiveLayout& s) { s.recordVersion = 3; })); }, "MILL-01",
       "first article", three},
      // Directory version 1 numbers its entries 1, 2, 3 in file order.
      {"directory version 1", [&] { return Archive(with([](TArchiveLayout& s) { s.directoryVersion = 1; })); },
       "MILL-01", "first article", three},
      // Narrow strings are Windows-1252 and end at their first zero byte.
      {"narrow strings",
       [&] {
         return Archive(with([](TArchiveLayout& s) {
           s.wide = false;
           // The explicit length carries the array past the embedded zero; without it the
           // constructor would stop there and nothing would show that the reader stops by itself.
           // Byte 0x80 tells the encodings apart: it is the euro sign in Windows-1252 but a
           // control character in Latin-1.
           s.narrowComputerName = QByteArray("CAF\xC9-\x80\0tail", 10);
         }));
       },
       QString::fromUtf8("CAF\xC3\x89-\xE2\x82\xAC"), "first article", three},
      {"empty computer name", [&] { return Archive(with([](TArchiveLayout& s) { s.computerName.clear(); })); }, "",
       "first article", three},
      {"other product, format 3", [&] { return OtherProductArchive(3, with([](TArchiveLayout&) {})); }, "MILL-01",
       "first article", three},
      {"other product, format 4", [&] { return OtherProductArchive(4, with([](TArchiveLayout&) {})); }, "MILL-01",
       "first article", three},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TArchiveFileProperties read = ReadArchiveFileProperties(c.bytes());
    // A failed assertion leaves the whole test, so the cases after it do not run.
    ASSERT_TRUE(read) << int(read.Error);
    EXPECT_EQ(read.Header.ComputerName, c.computerName);
    EXPECT_EQ(read.Header.ProjectComment, c.projectComment);
    EXPECT_EQ(read.CountsByType(), c.counts);
  }
}

TEST(ArchiveFilePropertiesTest, ArchivesTheKernelWrote) {
  // The kernel's golden archive: two collections over points, block clouds, a source entity, an attributes
  // entity and one entity that vanished before it was written.
  for (const char* level : {"0", "9"}) {
    SCOPED_TRACE(level);
    const QByteArray bytes =
        FileBytes(QStringLiteral(MILLROOK_ARCHIVE_TEST_DATA "/golden-level%1.kra").arg(QLatin1String(level)));
    // Catches a golden file that is absent or unreadable, which would otherwise show up as a
    // refused archive.
    ASSERT_FALSE(bytes.isEmpty());
    const TArchiveFileProperties read = ReadArchiveFileProperties(bytes);
    ASSERT_TRUE(read) << int(read.Error);
    EXPECT_EQ(read.Header.Created, 46100.5);
    EXPECT_EQ(read.Header.ComputerName, "MILL-01");
    EXPECT_EQ(read.Header.WriterVersion, "1,0,0,0");
    EXPECT_EQ(read.Header.ProjectDirectory, "/jobs/golden/");
    EXPECT_EQ(read.Header.ProjectComment, "bytes that never change");
    const std::map<std::int32_t, int> counts = read.CountsByType();
    // Lookup with at() throws when the type is absent, which fails the test; operator[] would not
    // compile on this const map.
    EXPECT_EQ(counts.at(0), 1);
    EXPECT_EQ(counts.at(2), 1);
    EXPECT_EQ(counts.at(5106), 2);
    EXPECT_EQ(counts.at(7321), 3);
    // The four counts above add up to 7, so the size also covers entries of the directory that
    // they do not name.
    EXPECT_EQ(read.Directory.size(), 10u);
  }
}

TEST(ArchiveFilePropertiesTest, DamagedAndForeignFilesAreRefusedWithTheirReason) {
  TArchiveLayout layout;
  layout.entries = {{1, 5106}, {2, 5109}};
  const QByteArray good = Archive(layout);
  // The four words lie at bytes 20, 24, 28 and 32, which puts the record right behind them at 36.
  const qsizetype words = 20;  // directory position, directory length, properties length, properties CRC
  const qsizetype record = 36;
  // Patches a copy and leaves the stored checksums as they were, so a flipped bit in a block must
  // come out as Modified.
  const auto changed = [&](std::function<void(QByteArray&)> change) {
    QByteArray bytes = good;
    change(bytes);
    return bytes;
  };
  // Builds the archive anew from a changed layout instead of patching bytes, for versions and
  // formats that should be refused for what they are and not for a checksum.
  const auto spec_with = [&](std::function<void(TArchiveLayout&)> change) {
    TArchiveLayout s = layout;
    change(s);
    return Archive(s);
  };
  // A string count inside the properties record, its checksum kept right, so only the count is wrong.
  const auto recordWith = [&](qsizetype offset, std::int32_t value) {
    QByteArray bytes = good;
    SetInt32(bytes, record + offset, value);
    const std::int32_t length = std::int32_t(PropertiesRecord(layout).size());
    // Must come after the new value is in place. With the old checksum the reader would answer
    // Modified and the string count would not be tested.
    SetInt32(bytes, words + 12, std::int32_t(BitwiseCrc(bytes.mid(record, length))));
    return bytes;
  };
  // Byte 16 of the record, so byte 52 of the file. The largest count written there, 0x7FFFFFFF,
  // doubles to 4294967294, which is -2 in 32 signed bits and would slip under a plain comparison
  // with the bytes left.
  const qsizetype computerNameCount = 4 + 4 + 8;
  struct Case {
    const char* name;
    QByteArray bytes;
    TArchiveReadError error;
  };
  // Neighbouring cases mark the borders between reasons: 15 bytes are not an archive, 16 are one
  // that is too short. The directory length 0x7FFFFFF0 fits in 32 signed bits, but added to a
  // position of 36 or more it does not, so the sum needs a wider type.
  const Case cases[] = {
      {"empty file", QByteArray(), TArchiveReadError::NotAnArchive},
      {"fewer than 16 bytes", good.left(15), TArchiveReadError::NotAnArchive},
      {"identification without its zero byte", changed([](QByteArray& b) { b[15] = 'X'; }),
       TArchiveReadError::NotAnArchive},
      {"a text file", QByteArray("solid box\nendsolid box\n"), TArchiveReadError::NotAnArchive},
      {"identification only", good.left(16), TArchiveReadError::TooShort},
      {"header words cut", good.left(30), TArchiveReadError::TooShort},
      {"format 3 of the own kind", spec_with([](TArchiveLayout& s) { s.format = 3; }),
       TArchiveReadError::NewerOrCorrupt},
      {"other product, format 1", OtherProductArchive(1, layout), TArchiveReadError::OlderOtherProduct},
      {"other product, format 2", OtherProductArchive(2, layout), TArchiveReadError::OlderOtherProduct},
      {"other product, format 5", OtherProductArchive(5, layout), TArchiveReadError::NewerOrCorrupt},
      {"properties record changed", changed([&](QByteArray& b) { b[record + 20] ^= 1; }), TArchiveReadError::Modified},
      {"directory changed", changed([&](QByteArray& b) { b[b.size() - 5] ^= 1; }), TArchiveReadError::Modified},
      {"properties longer than the file", changed([&](QByteArray& b) { SetInt32(b, words + 8, 1 << 30); }),
       TArchiveReadError::TooShort},
      {"negative properties length", changed([&](QByteArray& b) { SetInt32(b, words + 8, -4); }),
       TArchiveReadError::Corrupt},
      {"directory past the end", changed([&](QByteArray& b) { SetInt32(b, words, std::int32_t(b.size())); }),
       TArchiveReadError::TooShort},
      {"directory length past the end", changed([&](QByteArray& b) { SetInt32(b, words + 4, 0x7FFFFFF0); }),
       TArchiveReadError::TooShort},
      {"negative directory position", changed([&](QByteArray& b) { SetInt32(b, words, -8); }),
       TArchiveReadError::Corrupt},
      {"file cut inside the directory", good.left(good.size() - 3), TArchiveReadError::TooShort},
      {"record version 5", spec_with([](TArchiveLayout& s) { s.recordVersion = 5; }), TArchiveReadError::NewerOrCorrupt},
      {"record version 1", spec_with([](TArchiveLayout& s) { s.recordVersion = 1; }), TArchiveReadError::NewerOrCorrupt},
      {"negative string count", recordWith(computerNameCount, -1), TArchiveReadError::Corrupt},
      {"string past its record", recordWith(computerNameCount, 1 << 20), TArchiveReadError::Corrupt},
      {"string count overflowing twice its size", recordWith(computerNameCount, 0x7FFFFFFF),
       TArchiveReadError::Corrupt},
      {"directory version 3", spec_with([](TArchiveLayout& s) { s.directoryVersion = 3; }),
       TArchiveReadError::NewerOrCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TArchiveFileProperties read = ReadArchiveFileProperties(c.bytes);
    EXPECT_EQ(read.Error, c.error);
    // A refusal must not hand out a partly read directory, even when the damage lies behind blocks
    // that were read well.
    EXPECT_TRUE(read.Directory.empty());
    EXPECT_FALSE(ArchiveReadErrorText("/jobs/x.kra", read.Error).isEmpty());
    EXPECT_TRUE(ArchiveReadErrorText("/jobs/x.kra", read.Error).contains("/jobs/x.kra"));
  }
}

TEST(ArchiveFilePropertiesTest, DirectoryCountsAreCheckedAgainstTheBlock) {
  // The directory claims more entries than its body holds, with a checksum that agrees with the claim.
  TArchiveLayout layout;
  layout.entries = {{1, 5106}};
  QByteArray bytes = Archive(layout);
  // The position is stored low byte first. Each byte goes through uint8_t because char may be
  // signed, and a byte of 0x80 or more would then spread its sign over the higher bits.
  const qsizetype position = qsizetype(std::uint8_t(bytes[20])) | qsizetype(std::uint8_t(bytes[21])) << 8 |
                             qsizetype(std::uint8_t(bytes[22])) << 16 | qsizetype(std::uint8_t(bytes[23])) << 24;
  SetInt32(bytes, position + 8, 100000);
  // The directory's first word is the checksum of everything from the next word to the end of the
  // file. It is written last, over the false count, so that the reader gets as far as comparing
  // 100000 entries with the room for one.
  SetInt32(bytes, position, std::int32_t(BitwiseCrc(bytes.mid(position + 4))));
  EXPECT_EQ(ReadArchiveFileProperties(bytes).Error, TArchiveReadError::Corrupt);
}

TEST(ArchiveFilePropertiesTest, EveryCutOfAnArchiveIsRefused) {
  TArchiveLayout layout;
  layout.entries = {{1, 5106}, {2, 0}};
  const QByteArray good = Archive(layout);
  // Runs from the empty file to one byte short; the full length is left out because that archive
  // is readable. Only the refusal is checked, as the reason changes with the place of the cut.
  for (qsizetype size = 0; size < good.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_FALSE(ReadArchiveFileProperties(good.left(size)));
  }
}

TEST(ArchiveFilePropertiesTest, DateNumbers) {
  struct Case {
    double date;
    QDateTime expected;
  };
  // Day 0 is 30 December 1899 and the fraction is a part of 24 hours, so .75 is 18:00. For -1.25
  // the whole part is -1, the 29th, and .25 gives 06:00; rounding down to -2 would give 18:00 on
  // the 28th. The last case lies about 9 microseconds before midnight, less than the millisecond
  // QTime can hold.
  const Case cases[] = {
      {25569.0, QDateTime(QDate(1970, 1, 1), QTime(0, 0))},
      {36526.75, QDateTime(QDate(2000, 1, 1), QTime(18, 0))},
      {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
      // Before the epoch the days count back, and the fraction is still the time of that day.
      {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
      // A fraction that rounds up to midnight is the next day.
      {1.9999999999, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DateTimeOfDateNumber(c.date), c.expected);
  }
  // Not a number, infinity and a finite value far beyond any integer type: converting any of them
  // to an integer is undefined in C++, so they have to be turned away before the days are split
  // off.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300})
    EXPECT_FALSE(DateTimeOfDateNumber(bad).isValid());
}
