#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/SaveFile.h"
#include "support/FifoReader.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// One whole save of `bytes` to `path`: 0 when it is done, else the errno of the step that failed.
int Save(const std::string& path, const std::string& bytes) {
  platform::SaveFile file;
  if (!file.Open(path, "save.")) return errno;
  if (::write(file.Descriptor(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return errno;
  return file.Commit(0666) ? 0 : errno;
}

mode_t TypeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

std::size_t Entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A regular file is replaced whole, keeping its permissions; through a link the linked file is, and the link
// stays.
TEST(PlatformSaveFile, ARegularFileIsReplacedAndALinkSavedThrough) {
  TempFolder folder;
  const fs::path old = folder.Write("old.nc", "old");
  ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
  fs::create_symlink("old.nc", folder / "link.nc");
  EXPECT_EQ(Save((folder / "link.nc").string(), "new"), 0);
  EXPECT_EQ(ReadFileBytes(old), "new");
  EXPECT_EQ(TypeOf(folder / "link.nc"), S_IFLNK);
  struct stat info {};
  ASSERT_EQ(::stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Save((folder / "made.nc").string(), "made"), 0);
  EXPECT_EQ(ReadFileBytes(folder / "made.nc"), "made");
  EXPECT_EQ(Entries(folder.path()), 3u);  // nothing pending left behind
}

// A FIFO or a character device is written into and stays what it was; what cannot take a program is refused by
// its reason and left as it was.
TEST(PlatformSaveFile, ANodeThatIsNoRegularFileIsWrittenIntoOrRefusedNeverReplaced) {
  TempFolder folder;
  const bool devices = ::mknod((folder / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                       ::mknod((folder / "full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0;
  ASSERT_EQ(::mkfifo((folder / "unread").c_str(), 0600), 0);
  fs::create_directory(folder / "folder");
  fs::create_symlink("itself", folder / "itself");
  const struct {
    const char* name;
    int error;
    mode_t type;
  } cases[] = {
      {"unread", ENXIO, S_IFIFO},  // no program reads it: waiting would hang the save
      {"folder", EISDIR, S_IFDIR},
      {"itself", ELOOP, S_IFLNK},
      {"null", 0, S_IFCHR},
      {"full", ENOSPC, S_IFCHR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.type == S_IFCHR && !devices) continue;  // making a device node needs the right to
    EXPECT_EQ(Save((folder / c.name).string(), "program"), c.error);
    EXPECT_EQ(TypeOf(folder / c.name), c.type);
  }
  {
    FifoReader reader((folder / "read").string());
    ASSERT_TRUE(reader.IsOpen());
    fs::create_symlink("read", folder / "to-read");
    const std::string program(200000, 'G');  // more than a pipe holds: the writer waits for the reader
    EXPECT_EQ(Save((folder / "to-read").string(), program), 0);
    EXPECT_EQ(reader.Finish(), program);
  }
  EXPECT_EQ(TypeOf(folder / "read"), S_IFIFO);
  EXPECT_EQ(TypeOf(folder / "to-read"), S_IFLNK);
  EXPECT_EQ(Entries(folder.path()), devices ? 7u : 5u);
}

// A name that holds a control character is no name to write: a NUL would end it early, at another file.
TEST(PlatformSaveFile, ANameWithAControlCharacterIsRefused) {
  TempFolder folder;
  folder.Write("job.MK3", "project");
  for (const std::string tail : {std::string("\0x", 2), std::string("\n"), std::string("\x1b[0m"), std::string("\x7f")}) {
    EXPECT_EQ(Save((folder / "job.MK3").string() + tail, "program"), EINVAL);
    EXPECT_EQ(ReadFileBytes(folder / "job.MK3"), "project");
    EXPECT_EQ(Entries(folder.path()), 1u);
  }
}

}  // namespace
