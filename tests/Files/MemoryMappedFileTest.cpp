/*
 * Checks a file class that maps a file for reading or writes it through calls, and that closes
 * itself when destroyed. Files that cannot be mapped, such as empty ones and folders, leave the
 * object closed, while system failures raise an exception carrying the error number. Readers share
 * a file and a writer excludes them. The later tests shorten files that are still mapped: reads
 * through the view must survive this, and copies through read calls must report what the file
 * holds now.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/FileException.h"
#include "Files/MemoryMappedFile.h"
#include "support/TempFolder.h"

namespace {

CString PathOf(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

// The closed state looks the same however it came about, so failed opens, closing and moving away
// are all checked here.
void ExpectClosed(const CMemoryMappedFile& file) {
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.IsWriting());
  EXPECT_EQ(file.View(), nullptr);
  EXPECT_EQ(file.Size(), 0u);
}

TEST(MemoryMappedFile, MapsTheWholeFileForReading) {
  TempFolder folder;
  // The length is given because the text holds a NUL: 10 + 8 + 1 + 4 = 23 bytes. Without it the
  // string would end after 18, and the test would not show that a NUL passes through the view.
  const std::string bytes("line one\r\nline two\0tail", 23);
  const auto path = folder.Write("a.txt", bytes);
  const auto file = CMemoryMappedFile::ConstructForReading(PathOf(path));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_FALSE(file.IsWriting());
  EXPECT_EQ(file.Size(), bytes.size());
  EXPECT_EQ(std::string(file.ViewText(), file.Size()), bytes);
  EXPECT_EQ(file.Path(), PathOf(path));
}

TEST(MemoryMappedFile, FilesThatCannotBeMappedLeaveItClosed) {
  TempFolder folder;
  const auto empty = folder.Write("empty.txt", "");
  std::filesystem::create_directory(folder / "sub");
  const auto pipe = folder / "pipe";
  // A plain blocking open of a pipe for reading waits until a writer appears, so code that opened
  // it that way would hang here.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const auto& path : {empty, folder / "sub", pipe}) {
    SCOPED_TRACE(path.string());
    CMemoryMappedFile file;
    // These cases answer false and do not throw; the exception is kept for opens the system or the
    // name check refuses.
    EXPECT_FALSE(file.OpenForReading(PathOf(path)));
    ExpectClosed(file);
    EXPECT_TRUE(file.Close());
  }
}

TEST(MemoryMappedFile, OpenFailuresRaiseTheFileException) {
  TempFolder folder;
  struct Row {
    std::filesystem::path path;
    bool writing;
    int systemError;
  };
  // A folder opened for writing raises EISDIR, although opening one for reading only returns
  // false. Names holding a NUL are refused in both directions, and the name with an escape
  // character is refused for writing, each with EINVAL.
  const Row rows[] = {
      {folder / "missing.txt", false, ENOENT},
      {folder / "no-folder" / "x.txt", false, ENOENT},
      {folder / "no-folder" / "x.txt", true, ENOENT},
      {folder.path(), true, EISDIR},
      // Cut at the NUL, the name would be the model's.
      {folder.Write("model.stl", "solid").string() + std::string("\0x", 2), false, EINVAL},
      {folder.Write("model.stl", "solid").string() + std::string("\0", 1), true, EINVAL},
      {(folder / "new\x1b.nc").string(), true, EINVAL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path.string());
    CMemoryMappedFile file;
    try {
      if (row.writing)
        static_cast<void>(file.OpenForWriting(PathOf(row.path), 0));
      else
        static_cast<void>(file.OpenForReading(PathOf(row.path)));
      // Reached only if the open returned, whether with true or false; every row must throw.
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& failure) {
      EXPECT_EQ(failure.SystemError(), row.systemError);
      // The exception leaves the path empty and carries just the system's text, so a caller that
      // wants to name the file has to add it.
      EXPECT_TRUE(failure.Path().IsEmpty());
      EXPECT_EQ(failure.Text(), SystemErrorText(row.systemError));
    }
    ExpectClosed(file);
  }
}

TEST(MemoryMappedFile, ConstructForReadingAMissingFileRaises) {
  TempFolder folder;
  EXPECT_THROW(CMemoryMappedFile::ConstructForReading(PathOf(folder / "missing")), CFileException);
}

// The length given when opening and when closing decides where a written file ends.
TEST(MemoryMappedFile, WrittenFilesEndWhereTheyAreCut) {
  struct Row {
    const char* name;
    std::int64_t openLength;
    std::string written;
    std::int64_t closeLength;  // -1: closed by destruction
    std::size_t expectedSize;
  };
  // Closed by destruction, a file ends after what was written: ten bytes, or none, even when 50
  // were reserved. A length given at closing wins over both, so ten bytes closed at 4 leave "0123"
  // and an untouched file closed at 50 keeps 50.
  const Row rows[] = {
      {"ten bytes over an old file", 0, "0123456789", -1, 10},
      {"pre-sized, nothing written", 50, "", -1, 0},
      {"pre-sized, closed at a length", 50, "", 50, 50},
      {"written, closed at a shorter length", 0, "0123456789", 4, 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder folder;
    // The old file has 100 bytes, more than any expected size, so a file that was not cut would
    // show.
    const auto path = folder.Write("out.bin", std::string(100, 'x'));
    {
      // The block ends before the contents are read, because rows with closeLength -1 get their
      // final size only when the object is destroyed.
      auto file = CMemoryMappedFile::ConstructForWriting(PathOf(path), row.openLength);
      ASSERT_TRUE(file.IsOpen());
      EXPECT_TRUE(file.IsWriting());
      // A file open for writing has no view; its bytes go through Write alone.
      EXPECT_EQ(file.View(), nullptr);
      EXPECT_EQ(file.GetPosition(), 0);
      if (!row.written.empty()) {
        EXPECT_TRUE(file.Write(row.written.data(), row.written.size()));
      }
      if (row.closeLength >= 0) {
        EXPECT_TRUE(file.CloseAtLength(row.closeLength));
        ExpectClosed(file);
      }
    }
    const std::string contents = ReadFileBytes(path);
    EXPECT_EQ(contents.size(), row.expectedSize);
    // Both sides are limited to the shorter length, so the row cut at 4 compares "0123" with
    // "0123".
    EXPECT_EQ(contents.substr(0, row.written.size()), row.written.substr(0, row.expectedSize));
  }
}

TEST(MemoryMappedFile, SeekAndPositionUseSixtyFourBits) {
  TempFolder folder;
  const auto path = folder / "big.bin";
  // Cut to 32 bits this offset would be 7, so any narrow step in seeking, writing or mapping lands
  // on the wrong byte.
  const std::int64_t beyond32Bits = (std::int64_t{1} << 32) + 7;
  {
    auto file = CMemoryMappedFile::ConstructForWriting(PathOf(path), 0);
    EXPECT_EQ(file.Seek(beyond32Bits, CMemoryMappedFile::SeekOrigin::FromStart), beyond32Bits);
    EXPECT_TRUE(file.Write("!", 1));
    EXPECT_EQ(file.GetPosition(), beyond32Bits + 1);
    EXPECT_EQ(file.Seek(-1, CMemoryMappedFile::SeekOrigin::FromCurrent), beyond32Bits);
    EXPECT_THROW(file.Seek(-1, CMemoryMappedFile::SeekOrigin::FromStart), CFileException);
    // The position is back on the '!' after the seeks, so a length of one more than that position
    // keeps the byte in the file.
    EXPECT_TRUE(file.CloseAtLength(beyond32Bits + 1));
  }
  EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(beyond32Bits + 1));
  const auto file = CMemoryMappedFile::ConstructForReading(PathOf(path));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), static_cast<std::uint64_t>(beyond32Bits + 1));
  EXPECT_EQ(file.View()[beyond32Bits], '!');
  EXPECT_TRUE(file.Holds(beyond32Bits, 1));
  EXPECT_FALSE(file.Holds(beyond32Bits, 2));
}

TEST(MemoryMappedFile, HoldsChecksRangesWithoutOverflow) {
  TempFolder folder;
  const auto file = CMemoryMappedFile::ConstructForReading(PathOf(folder.Write("ten", "0123456789")));
  EXPECT_TRUE(file.Holds(0, 10));
  // An empty range may start at the end, at 10, but not behind it, at 11.
  EXPECT_TRUE(file.Holds(10, 0));
  EXPECT_FALSE(file.Holds(11, 0));
  EXPECT_FALSE(file.Holds(1, 10));
  // Added in 64 bits, 2 + UINT64_MAX wraps to 1, which a test of offset + count against the size
  // would accept.
  EXPECT_FALSE(file.Holds(2, UINT64_MAX));
  // The address just past the last byte still counts as part of the view.
  EXPECT_TRUE(file.PointsInto(file.View() + 10));
  EXPECT_FALSE(file.PointsInto(file.View() + 11));
}

TEST(MemoryMappedFile, WritesOnlyWhenOpenForWriting) {
  TempFolder folder;
  CMemoryMappedFile closed;
  EXPECT_THROW(closed.Write("x", 1), CFileException);
  auto reading = CMemoryMappedFile::ConstructForReading(PathOf(folder.Write("r", "abc")));
  EXPECT_THROW(reading.Write("x", 1), CFileException);
  EXPECT_EQ(ReadFileBytes(folder / "r"), "abc");
}

TEST(MemoryMappedFile, ReadersShareAFileAWriterDoesNot) {
  TempFolder folder;
  const auto path = PathOf(folder.Write("shared", "abc"));
  {
    const auto first = CMemoryMappedFile::ConstructForReading(path);
    const auto second = CMemoryMappedFile::ConstructForReading(path);
    EXPECT_TRUE(first.IsOpen());
    EXPECT_TRUE(second.IsOpen());
    try {
      // Both readers belong to this same process, so the conflict must come from a lock tied to
      // each open file. Classic fcntl record locks belong to the process and would let the writer
      // in.
      CMemoryMappedFile::ConstructForWriting(path, 0);
      ADD_FAILURE() << "a writer opened a file being read";
    } catch (const CFileException& failure) {
      EXPECT_EQ(failure.SystemError(), EWOULDBLOCK);
    }
  }
  // The two readers were destroyed at the end of the block above; while either was alive this
  // would raise.
  auto writer = CMemoryMappedFile::ConstructForWriting(path, 0);
  writer.Write("abcd", 4);
  EXPECT_THROW(CMemoryMappedFile::ConstructForReading(path), CFileException);
  // Closing must release the writer's hold at once, since the object itself lives on while the
  // next line opens the file.
  writer.Close();
  EXPECT_TRUE(CMemoryMappedFile::ConstructForReading(path).IsOpen());
}

TEST(MemoryMappedFile, ClosingTwiceAndNeverOpenedDoNothing) {
  TempFolder folder;
  CMemoryMappedFile never;
  EXPECT_TRUE(never.Close());
  // With nothing open the length is ignored and closing still counts as a success.
  EXPECT_TRUE(never.CloseAtLength(5));
  auto file = CMemoryMappedFile::ConstructForReading(PathOf(folder.Write("f", "abc")));
  EXPECT_TRUE(file.Close());
  ExpectClosed(file);
  EXPECT_TRUE(file.Close());
}

TEST(MemoryMappedFile, MovingHandsOverTheMapping) {
  TempFolder folder;
  auto first = CMemoryMappedFile::ConstructForReading(PathOf(folder.Write("f", "abc")));
  const std::uint8_t* view = first.View();
  CMemoryMappedFile second(std::move(first));
  // The object moved from must be closed, or two destructors would release one mapping.
  ExpectClosed(first);
  // The address stays the same, so pointers taken into the view before a move are still good after
  // it.
  EXPECT_EQ(second.View(), view);
  CMemoryMappedFile third;
  third = std::move(second);
  EXPECT_EQ(third.View(), view);
  EXPECT_EQ(std::memcmp(third.View(), "abc", 3), 0);
}

// Another program may cut a file short or rewrite it while the kernel has it mapped; the pages past the new end
// must not take the process down. They read as zeros, and the file says that bytes were lost.
TEST(MemoryMappedFile, AFileCutShortUnderItsReaderLosesBytesInsteadOfFaulting) {
  TempFolder folder;
  const long page = sysconf(_SC_PAGESIZE);
  const std::string bytes(static_cast<std::size_t>(4 * page), 'x');
  struct Case {
    const char* name;
    off_t newSize;
    std::size_t readAt;
    char expected;
    bool lost;
  };
  // Only whole pages behind the new end fault when touched. The rest of the page holding the end
  // reads as zeros without a fault, so a file cut to page + 10 and read at page + 20 gives 0 but
  // reports no loss.
  const Case cases[] = {
      {"cut to one page, read in the last page", page, bytes.size() - 1, 0, true},
      {"cut to nothing, read the first byte", 0, 0, 0, true},
      {"cut inside a page, read past the cut in that page", page + 10, static_cast<std::size_t>(page) + 20, 0, false},
      {"cut to one page, read before the cut", page, 5, 'x', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.Write("shrinking.bin", bytes);
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(PathOf(path));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_FALSE(file.LostBytes());
    ASSERT_EQ(truncate(path.c_str(), c.newSize), 0);
    // Volatile makes the compiler perform each load. Loss is noticed only when a missing page is
    // touched, so the read has to come before LostBytes is asked.
    const volatile std::uint8_t* view = file.View();
    EXPECT_EQ(view[c.readAt], static_cast<std::uint8_t>(c.expected));
    EXPECT_EQ(file.LostBytes(), c.lost);
    // The bytes before the cut are still the file's.
    if (c.newSize > 0) {
      EXPECT_EQ(view[0], 'x');
    }
    EXPECT_TRUE(file.Close());
    // Closing clears the mark, so an object opened again does not carry over an earlier loss.
    EXPECT_FALSE(file.LostBytes());
  }
}

// Copies through the read call see the file as it is now: a piece past a new end is refused, not zero-filled;
// the copy of what is left stops there.
TEST(MemoryMappedFile, ReadAtCopiesWhatTheFileHoldsNow) {
  TempFolder folder;
  std::string bytes(10000, '\0');
  // The values repeat every 251 bytes, which does not divide a page of 4096, so a copy taken from
  // one page too early or too late does not match.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
  struct Case {
    const char* name;
    CMemoryMappedFile::ReadPattern pattern;
    off_t cutTo;  // -1: the file stays whole
    std::uint64_t offset;
    std::size_t count;
    bool read;
    std::size_t copiedUpTo;  // what ReadUpTo copies of the same piece
  };
  // ReadAt takes all or refuses, while ReadUpTo copies what is there: across the cut at 6000, a
  // piece of 2000 from 5000 is refused by the first and gives 1000 bytes to the second. Zero bytes
  // may be read at the end, 10000, but not from 10001.
  const Case cases[] = {
      {"the whole file", CMemoryMappedFile::ReadPattern::Whole, -1, 0, 10000, true, 10000},
      {"a piece in the middle, mapped in pieces", CMemoryMappedFile::ReadPattern::Pieces, -1, 4093, 5000, true, 5000},
      {"the last byte", CMemoryMappedFile::ReadPattern::Pieces, -1, 9999, 1, true, 1},
      {"nothing at the end", CMemoryMappedFile::ReadPattern::Pieces, -1, 10000, 0, true, 0},
      {"one byte past the end", CMemoryMappedFile::ReadPattern::Pieces, -1, 9999, 2, false, 1},
      {"an offset past the end", CMemoryMappedFile::ReadPattern::Whole, -1, 10001, 0, false, 0},
      {"before a cut", CMemoryMappedFile::ReadPattern::Pieces, 6000, 1000, 5000, true, 5000},
      {"across a cut", CMemoryMappedFile::ReadPattern::Pieces, 6000, 5000, 2000, false, 1000},
      {"after the file was emptied", CMemoryMappedFile::ReadPattern::Whole, 0, 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder.Write("pieces.bin", bytes);
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(PathOf(path), c.pattern);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(std::memcmp(file.View(), bytes.data(), 16), 0);
    if (c.cutTo >= 0) {
      ASSERT_EQ(truncate(path.c_str(), c.cutTo), 0);
    }
    std::string copy(c.count, '?');
    EXPECT_EQ(file.ReadAt(c.offset, copy.data(), c.count), c.read);
    if (c.read) {
      EXPECT_EQ(copy, bytes.substr(c.offset, c.count));
    }
    std::string upTo(c.count, '?');
    ASSERT_EQ(file.ReadUpTo(c.offset, upTo.data(), c.count), c.copiedUpTo);
    // substr throws when its start lies behind the end, so the offset 10001 is brought back to
    // 10000 first.
    EXPECT_EQ(upTo.substr(0, c.copiedUpTo), bytes.substr(std::min<std::size_t>(c.offset, bytes.size()), c.copiedUpTo));
    // The buffer behind the copied bytes must be left untouched, not filled with zeros.
    EXPECT_EQ(upTo.substr(c.copiedUpTo), std::string(c.count - c.copiedUpTo, '?'));
  }
  CMemoryMappedFile closed;
  char byte = 0;
  EXPECT_FALSE(closed.ReadAt(0, &byte, 1));
  EXPECT_EQ(closed.ReadUpTo(0, &byte, 1), 0u);
}

TEST(MemoryMappedFile, ManyMappedFilesAtOnceStayReadableWhenTheyShrink) {
  TempFolder folder;
  const long page = sysconf(_SC_PAGESIZE);
  const auto path = folder.Write("many.bin", std::string(static_cast<std::size_t>(2 * page), 'y'));
  // More files than the recovery keeps track of: the rest are read into memory of their own.
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  // A process may raise its soft limit up to the hard one without extra rights. The 1100 files
  // each need a descriptor, and 1200 leaves room for those already open; the raised limit stays
  // for the rest of the process.
  if (limit.rlim_cur < 1200 && limit.rlim_max >= 1200) {
    limit.rlim_cur = 1200;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  if (limit.rlim_cur < 1200) GTEST_SKIP() << "too few file descriptors allowed";
  std::vector<CMemoryMappedFile> files;
  for (int i = 0; i < 1100; ++i) {
    files.push_back(CMemoryMappedFile::ConstructForReading(PathOf(path)));
    ASSERT_TRUE(files.back().IsOpen()) << i;
  }
  // One cut reaches every object in the list, since they all opened the same path.
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  for (const CMemoryMappedFile& file : files) {
    const volatile std::uint8_t* view = file.View();
    const std::uint8_t last = view[file.Size() - 1];
    // A mapped file now reads 0 here, and one held in its own memory still reads 'y'. Either is
    // accepted, but the loss flag must agree with the byte.
    EXPECT_TRUE(last == 0 || last == 'y');
    EXPECT_EQ(file.LostBytes(), last == 0);
  }
}

}  // namespace
