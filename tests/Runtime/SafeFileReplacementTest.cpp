#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "Runtime/FileException.h"
#include "Runtime/Paths.h"
#include "Runtime/SafeFileReplacement.h"
#include "support/TempFolder.h"

namespace {

CString PathText(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

void WriteTo(const CString& path, const std::string& bytes) {
  std::ofstream out(ToNativePath(path), std::ios::binary);
  out << bytes;
}

std::size_t FilesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(SafeFileReplacement, UncommittedReplacementLeavesTheTargetAndRemovesTheTemporaryFile) {
  TempFolder folder;
  const auto target = folder.Write("plan.ini", "old");
  CString temporary;
  {
    CSafeFileReplacement replacement(PathText(target));
    temporary = replacement.TemporaryPath();
    ASSERT_FALSE(temporary.IsEmpty());
    EXPECT_EQ(GetPathDirectory(temporary), PathText(folder.path()) + u"/");
    EXPECT_EQ(GetFileNameWithExtension(temporary).Left(3), u"ZEL");
    WriteTo(temporary, "new, unfinished");
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_FALSE(FileExists(temporary));
  EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST(SafeFileReplacement, CommitReplacesTheTargetAndKeepsItsPermissions) {
  TempFolder folder;
  const auto target = folder.Write("plan.ini", "old");
  chmod(target.c_str(), 0640);
  CSafeFileReplacement replacement(PathText(target));
  WriteTo(replacement.TemporaryPath(), "new");
  replacement.Commit();
  EXPECT_TRUE(replacement.IsCommitted());
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_FALSE(FileExists(replacement.TemporaryPath()));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST(SafeFileReplacement, CommitCreatesAMissingTarget) {
  TempFolder folder;
  const auto target = folder / "new.ini";
  CSafeFileReplacement replacement(PathText(target));
  WriteTo(replacement.TemporaryPath(), "first");
  replacement.Commit();
  EXPECT_EQ(ReadFileBytes(target), "first");
}

// A folder, empty or not, cannot be replaced by a file: each attempt must leave nothing behind.
TEST(SafeFileReplacement, FailedCommitThrowsAndRemovesTheTemporaryFile) {
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty ? "empty folder" : "folder with a file");
    TempFolder folder;
    const auto target = folder / "busy";
    std::filesystem::create_directory(target);
    if (!empty) folder.Write("busy/inside", "x");
    CString temporary;
    {
      CSafeFileReplacement replacement(PathText(target));
      temporary = replacement.TemporaryPath();
      WriteTo(temporary, "written");
      EXPECT_THROW(replacement.Commit(), CFileException);
      EXPECT_FALSE(replacement.IsCommitted());
    }
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_FALSE(FileExists(temporary));
    EXPECT_EQ(FilesIn(folder.path()), 1u);
  }
}

TEST(SafeFileReplacement, ANewTargetGetsTheUsualPermissionsLessTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    TempFolder folder;
    const auto target = folder / "new.kra";
    const mode_t previous = umask(mask);
    {
      CSafeFileReplacement replacement(PathText(target));
      WriteTo(replacement.TemporaryPath(), "first");
      replacement.Commit();
    }
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u & ~mask);
  }
}

TEST(SafeFileReplacement, TargetInAMissingFolderCannotBeCommitted) {
  TempFolder folder;
  CSafeFileReplacement replacement(PathText(folder / "missing" / "x.ini"));
  EXPECT_TRUE(replacement.TemporaryPath().IsEmpty());
  try {
    replacement.Commit();
    FAIL() << "no exception";
  } catch (const CFileException& failure) {
    EXPECT_NE(failure.Text().Find(u"x.ini"), -1);
  }
}

}  // namespace
