// Tape files as a post writes them (UTF-8 or UTF-16 lines ended by CR LF, an old longer file cut back) and the
// two file entities a script holds them by, which archive no file.

#include <gtest/gtest.h>

#include <cstring>

#include "Post/FileEntities.h"
#include "Runtime/Exceptions.h"
#include "tests/support/MemoryEntityArchive.h"
#include "tests/support/TempFolder.h"

namespace {

class TapeFileTest : public ::testing::Test {
protected:
  std::string Write(bool unicode, std::initializer_list<const char16_t*> lines) {
    CTapeFile tape;
    EXPECT_TRUE(tape.Open(CString::FromUtf8(path.string()), unicode));
    for (const char16_t* line : lines) EXPECT_TRUE(tape.WriteLine(line));
    EXPECT_TRUE(tape.Close());
    return ReadFileBytes(path);
  }

  TempFolder folder;
  std::filesystem::path path = folder / "part.ngc";
};

TEST_F(TapeFileTest, LinesEndWithCarriageReturnAndLineFeed) {
  EXPECT_EQ(Write(false, {u"G0 X1", u"", u"M30 (\u00e9)"}), "G0 X1\r\n\r\nM30 (\xc3\xa9)\r\n");
}

TEST_F(TapeFileTest, UnicodeTapeIsLittleEndianAfterAByteOrderMark) {
  EXPECT_EQ(Write(true, {u"G0"}), std::string("\xff\xfe\x47\x00\x30\x00\x0d\x00\x0a\x00", 10));
  EXPECT_EQ(Write(true, {u""}), std::string("\xff\xfe\x0d\x00\x0a\x00", 6));
}

TEST_F(TapeFileTest, ShorterRewriteCutsOffTheOldFile) {
  folder.Write("part.ngc", std::string(100000, 'x'));
  EXPECT_EQ(Write(false, {u"%", u"G0 X0", u"%"}), "%\r\nG0 X0\r\n%\r\n");
}

TEST_F(TapeFileTest, LongTapeIsWrittenWhole) {
  CTapeFile tape;
  ASSERT_TRUE(tape.Open(CString::FromUtf8(path.string()), false));
  std::string expected;
  for (int i = 0; i < 50000; ++i) {
    const std::string line = "G1 X" + std::to_string(i);
    EXPECT_TRUE(tape.WriteLine(CString::FromUtf8(line)));
    expected += line + "\r\n";
  }
  EXPECT_TRUE(tape.Close());
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(TapeFileTest, ClosedTapeRefusesWritesAndClosesAgain) {
  CTapeFile never;
  EXPECT_TRUE(never.Close());
  EXPECT_FALSE(never.WriteLine(u"G0"));
  Write(false, {u"G0"});
  CTapeFile tape;
  ASSERT_TRUE(tape.Open(CString::FromUtf8(path.string()), false));
  EXPECT_TRUE(tape.WriteLine(u"G1"));
  EXPECT_TRUE(tape.Close());
  EXPECT_FALSE(tape.WriteLine(u"G2"));
  EXPECT_TRUE(tape.Close());
  EXPECT_EQ(ReadFileBytes(path), "G1\r\n");
}

TEST_F(TapeFileTest, TapeInAMissingFolderCannotBeOpened) {
  CTapeFile tape;
  bool opened = true;
  try {
    opened = tape.Open(CString::FromUtf8((folder / "no" / "such.ngc").string()), false);
  } catch (const CException&) {
    opened = false;
  }
  EXPECT_FALSE(opened);
  EXPECT_FALSE(tape.WriteLine(u"G0"));
}

template <class Entity>
void ExpectArchivedVersions() {
  Entity written;
  MemoryEntityArchive archive;
  written.Write(archive);
  archive.Rewind();
  Entity read;
  read.Read(archive);
  EXPECT_TRUE(archive.AtEnd());
  EXPECT_FALSE(read.file.IsOpen());
  EXPECT_TRUE(read.Close());

  const auto withVersion = [&](std::int32_t version) {
    std::vector<std::uint8_t> bytes = archive.Bytes();
    std::memcpy(bytes.data(), &version, sizeof version);
    return bytes;
  };
  MemoryEntityArchive deprecated(withVersion(1));
  EXPECT_THROW(Entity().Read(deprecated), CDeprecatedEntityException);
  MemoryEntityArchive newer(withVersion(3));
  try {
    Entity().Read(newer);
    ADD_FAILURE() << "version 3 read";
  } catch (const CEntityArchiveException& error) {
    EXPECT_EQ(error.MessageId(), 8012);
  }
}

TEST(PostFileEntities, ArchiveHoldsNoFileAndOnlyTheCurrentVersionReads) {
  ExpectArchivedVersions<CTapeFileEntity>();
  ExpectArchivedVersions<CCLDFileEntity>();
}

}  // namespace
