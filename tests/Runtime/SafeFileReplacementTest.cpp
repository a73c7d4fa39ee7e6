/*
 * Checks that replacing a file is all or nothing: new bytes go to a temporary file, and Commit
 * puts it in the target's place or throws and leaves the target alone. A caller takes
 * TemporaryPath, writes and closes that file, then calls Commit; destruction without a commit
 * discards it. Counting the folder's entries afterwards reveals leftovers. The parameterised suite
 * covers unnamed and named temporary files, and one test kills a writing process.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/FileException.h"
#include "Runtime/Paths.h"
#include "Runtime/SafeFileReplacement.h"
#include "platform/PendingFile.h"
#include "support/TempFolder.h"

namespace {

CString PathText(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

void WriteTo(const CString& path, const std::string& bytes) {
  // The stream closes when the function returns, so the bytes have left its buffer before a caller
  // goes on to Commit.
  std::ofstream out(ToNativePath(path), std::ios::binary);
  out << bytes;
}

std::size_t FilesIn(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Both kinds of temporary file: the unnamed one, which never shows in the folder, and the named stand-in of
// filesystems without unnamed files, a "ZEL" file beside the target.
class SafeFileReplacementKinds : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override { platform::SetUnnamedFilesForTesting(GetParam()); }
  // The setting outlives the fixture, so it is turned back to unnamed files for the tests that
  // follow.
  void TearDown() override { platform::SetUnnamedFilesForTesting(true); }
};

TEST_P(SafeFileReplacementKinds, UncommittedReplacementLeavesTheTargetAndRemovesTheTemporaryFile) {
  const bool unnamed = GetParam();
  TempFolder folder;
  const auto target = folder.Write("plan.ini", "old");
  CString temporary;
  {
    CSafeFileReplacement replacement(PathText(target));
    temporary = replacement.TemporaryPath();
    ASSERT_FALSE(temporary.IsEmpty());
    WriteTo(temporary, "new, unfinished");
    if (unnamed) {
      EXPECT_EQ(FilesIn(folder.path()), 1u) << "the temporary file has a name while it is written";
    } else {
      EXPECT_EQ(GetPathDirectory(temporary), PathText(folder.path()) + u"/");
      EXPECT_EQ(GetFileNameWithExtension(temporary).Left(3), u"ZEL");
    }
  }
  EXPECT_EQ(ReadFileBytes(target), "old");
  EXPECT_FALSE(FileExists(temporary));
  EXPECT_EQ(FilesIn(folder.path()), 1u);
}

TEST_P(SafeFileReplacementKinds, CommitPutsTheWrittenBytesInPlace) {
  TempFolder folder;
  const auto target = folder.Write("plan.ini", "old");
  CSafeFileReplacement replacement(PathText(target));
  WriteTo(replacement.TemporaryPath(), "new");
  replacement.Commit();
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(FilesIn(folder.path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(UnnamedAndNamed, SafeFileReplacementKinds, ::testing::Bool());

// A writer killed outright (no handler runs) part way through its output: the old file stays whole and the
// folder holds nothing else.
TEST(SafeFileReplacement, AWriterKilledPartWayLeavesTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  const auto target = folder.Write("part.tap", "old program\nM30\n");
  // The pipe tells the parent when the child has written its megabyte; a kill before that might
  // come when there is no output yet.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CSafeFileReplacement replacement(PathText(target));
    WriteTo(replacement.TemporaryPath(), std::string(1 << 20, 'G'));
    (void)!write(ready[1], "w", 1);
    // The child must not return from here, or it would carry on inside the test runner and run the
    // destructor that removes the temporary file.
    for (;;) pause();
  }
  // With the parent's copy of the write end closed, a child that dies early makes read return 0
  // and the assertion fail, instead of leaving the test waiting.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // SIGKILL cannot be caught, so no destructor runs. An unnamed file vanishes when the kernel
  // closes its last descriptor; a named one would remain and raise the count to 2.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadFileBytes(target), "old program\nM30\n");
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
  // The mode comes from the old target: 0640 differs from the 0644 that a new file gets under
  // umask 022, so a lost mode would show.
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
  // The expected mode is 0644 less the mask: 022 leaves 0644, 077 leaves 0600, and 0 still gives
  // 0644, not 0666.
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
    // The umask belongs to the process, so it is put back before an assertion can leave the test
    // early.
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u & ~mask);
  }
}

TEST(SafeFileReplacement, TargetInAMissingFolderCannotBeCommitted) {
  TempFolder folder;
  CSafeFileReplacement replacement(PathText(folder / "missing" / "x.ini"));
  // The constructor does not throw when it has no temporary file to offer; the empty path is the
  // sign, and Commit reports the failure with the target's name in its text.
  EXPECT_TRUE(replacement.TemporaryPath().IsEmpty());
  try {
    replacement.Commit();
    FAIL() << "no exception";
  } catch (const CFileException& failure) {
    EXPECT_NE(failure.Text().Find(u"x.ini"), -1);
  }
}

}  // namespace
