/*
 * Exercises file access on real files in a temporary folder: 64-bit positions, open modes, refused
 * names and unique file creation. Failures are checked by return value, and for refused names also
 * by errno and by what is left on disk. Each test has its own folder, so counts of entries see
 * only its own files.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/File.h"
#include "platform/UniqueFile.h"
#include "support/TempFolder.h"

namespace {

TEST(PlatformFile, PositionsAndSizesBeyondFourGigabytes) {
  TempFolder folder;
  platform::File file;
  ASSERT_TRUE(file.Open((folder / "sparse").string(), platform::File::Mode::ReadWrite));
  // 5368709123; cut to 32 bits it would be 1073741827, so a truncated position shows up in the
  // comparisons below.
  const std::int64_t far = (std::int64_t(5) << 30) + 3;  // past what 32 bits can hold
  ASSERT_EQ(file.Seek(far, SEEK_SET), far);
  // Writing one byte past the end leaves a hole before it, so the file is huge in size but takes
  // little disk space.
  ASSERT_TRUE(file.Write("x", 1));
  EXPECT_EQ(file.Tell(), far + 1);
  EXPECT_EQ(file.Size(), far + 1);
  ASSERT_EQ(file.Seek(far, SEEK_SET), far);
  char back = 0;
  EXPECT_EQ(file.Read(&back, 1), 1);
  EXPECT_EQ(back, 'x');
  EXPECT_TRUE(file.Sync());
  EXPECT_TRUE(file.Close());
}

// A name with a NUL would open the file its first part names; a new one holds no control character either.
TEST(PlatformFile, ANameWithANulOrAControlCharacterIsRefused) {
  TempFolder folder;
  const std::string model = folder.Write("model.stl", "solid").string();
  platform::File file;
  for (const platform::File::Mode mode : {platform::File::Mode::Read, platform::File::Mode::WriteTruncate}) {
    // Cleared so that EINVAL can only come from this round's Open.
    errno = 0;
    // The explicit length 2 keeps the NUL, at which a plain literal would end.
    EXPECT_FALSE(file.Open(model + std::string("\0x", 2), mode));
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_FALSE(file.Open((folder / "new\n.nc").string(), platform::File::Mode::WriteTruncate));
  // Had the truncating open reached the file named before the NUL, its contents would be gone.
  EXPECT_EQ(ReadFileBytes(model), "solid");
  // Only model.stl is there: the refused name created nothing.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

TEST(PlatformFile, ModesAndFailures) {
  TempFolder folder;
  const std::string path = (folder / "f").string();
  platform::File file;
  EXPECT_FALSE(file.Open(path, platform::File::Mode::Read));
  EXPECT_FALSE(file.Write("a", 1));
  ASSERT_TRUE(file.Open(path, platform::File::Mode::WriteTruncate));
  ASSERT_TRUE(file.Write("abc", 3));
  // Opened again without a Close: the same object moves on to the new mode.
  ASSERT_TRUE(file.Open(path, platform::File::Mode::WriteAppend));
  file.Seek(0, SEEK_SET);
  ASSERT_TRUE(file.Write("de", 2));  // appended whatever the position
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), "abcde");
  ASSERT_TRUE(file.Open(path, platform::File::Mode::WriteTruncate));
  file.Close();
  EXPECT_EQ(ReadFileBytes(path), "");
  EXPECT_FALSE(file.Open((folder / "no" / "f").string(), platform::File::Mode::WriteTruncate));
  EXPECT_TRUE(platform::SyncFolder(folder.path().string()));
  EXPECT_FALSE(platform::SyncFolder((folder / "no").string()));
}

TEST(PlatformUniqueFile, CreatesDistinctEmptyFiles) {
  TempFolder folder;
  const std::string first = platform::CreateUniqueFile(folder.path().string(), "KR");
  // A folder given with a trailing slash is accepted too.
  const std::string second = platform::CreateUniqueFile(folder.path().string() + "/", "KR");
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(first.rfind(folder.path().string() + "/KR", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_EQ(platform::CreateUniqueFile("", "KR"), "");
  EXPECT_EQ(platform::CreateUniqueFile((folder / "no").string(), "KR"), "");
}

}  // namespace
