// The two post outputs (tape files and CL-data files) over an old program: a disk that fills up, a post that
// gives up half-way, a target that cannot be replaced and a writer destroyed while open each leave the old
// program as it was and no temporary file beside it; a failure names the target and says why.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>

#include "Post/CLDataFile.h"
#include "Post/TapeFile.h"
#include "Runtime/FileException.h"
#include "tests/Entry/KernelDatabaseTest.h"

namespace {

namespace fs = std::filesystem;

// The process may write no file beyond `bytes` while this lives: the write past it fails as on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

// One output kind: how it opens, writes n lines, gives up, closes.
struct Writer {
  const char* name;
  std::function<bool(const CString& path)> open;
  std::function<void(int lines)> write;
  std::function<void()> giveUp;
  std::function<bool()> close;
  std::function<void()> destroy;
};

class OutputReplacement : public KernelDatabaseTest {
protected:
  std::vector<Writer> Writers() {
    return {
        Writer{"tape", [this](const CString& p) { return tape->Open(p, false); },
               [this](int n) {
                 for (int i = 0; i < n; ++i) tape->WriteLine(CString::FromUtf8("G1 X" + std::to_string(i) + " Y1.5 Z-2"));
               },
               [this] { tape->GiveUp(); }, [this] { return tape->Close(); }, [this] { tape.reset(); }},
        Writer{"cld", [this](const CString& p) { return cld->Open(p); },
               [this](int n) {
                 for (int i = 0; i < n; ++i) cld->WriteTextRecord(CString::FromUtf8("5000 5 1.0 2.0 " + std::to_string(i)));
               },
               [this] { cld->GiveUp(); }, [this] { return cld->Close(); }, [this] { cld.reset(); }},
    };
  }
  void Renew() {
    tape = std::make_unique<CTapeFile>();
    cld = std::make_unique<CLDataFile>();
  }
  static std::string OldProgram() {
    std::string text(18000, 'G');
    text.append("\r\nM30\r\n");
    return text;
  }
  // The old program, 18 KB ending in M30.
  const std::string oldProgram = OldProgram();
  fs::path Target() { return folder.Write("part.ngc", oldProgram); }
  std::size_t FilesInFolder() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++n;
    return n;
  }

  std::unique_ptr<CTapeFile> tape = std::make_unique<CTapeFile>();
  std::unique_ptr<CLDataFile> cld = std::make_unique<CLDataFile>();
};

TEST_F(OutputReplacement, AFullDiskKeepsTheOldProgramAndSaysWhy) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    Renew();
    const fs::path target = Target();
    const CString path = CString::FromUtf8(target.string());
    CString reason;
    {
      const FileSizeLimit full(40960);
      try {
        ASSERT_TRUE(w.open(path));
        w.write(20000);
        w.close();
      } catch (const CFileException& failure) {
        reason = failure.Text();
      }
    }
    EXPECT_EQ(reason, path + u": " + SystemErrorText(EFBIG));
    EXPECT_EQ(ReadFileBytes(target), oldProgram);
    EXPECT_EQ(FilesInFolder(), 1u);
    // A writer that failed is closed: a later close does nothing.
    EXPECT_TRUE(w.close());
  }
}

TEST_F(OutputReplacement, AGivenUpOutputLeavesTheOldProgramAndNoTemporaryFile) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    Renew();
    const fs::path target = Target();
    ASSERT_TRUE(w.open(CString::FromUtf8(target.string())));
    w.write(50000);  // well past a block, so bytes have reached the disk
    w.giveUp();
    EXPECT_EQ(ReadFileBytes(target), oldProgram);
    EXPECT_EQ(FilesInFolder(), 1u);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(ReadFileBytes(target), oldProgram);
  }
}

TEST_F(OutputReplacement, TheNewProgramAppearsWholeOnlyAtClose) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    Renew();
    const fs::path target = Target();
    ASSERT_TRUE(w.open(CString::FromUtf8(target.string())));
    w.write(50000);
    EXPECT_EQ(ReadFileBytes(target), oldProgram);
    EXPECT_TRUE(w.close());
    EXPECT_NE(ReadFileBytes(target), oldProgram);
    EXPECT_GT(fs::file_size(target), 50000u * 10);
    EXPECT_EQ(FilesInFolder(), 1u);
  }
}

TEST_F(OutputReplacement, ATargetThatCannotBeReplacedIsNamedAndStays) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    Renew();
    const fs::path target = folder / "busy.ngc";
    const CString path = CString::FromUtf8(target.string());
    // A folder in the target's place is refused at once, before anything is written.
    fs::create_directory(target);
    try {
      (void)w.open(path);
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& failure) {
      EXPECT_EQ(failure.Path(), path);
      EXPECT_EQ(failure.SystemError(), EISDIR);
    }
    fs::remove(target);
    Renew();
    // One that takes the target's place while the program is written fails the replacement.
    ASSERT_TRUE(w.open(path));
    w.write(10);
    fs::create_directory(target);
    folder.Write("busy.ngc/inside", "x");
    try {
      w.close();
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& failure) {
      EXPECT_EQ(failure.Path(), path);
      EXPECT_NE(failure.SystemError(), 0);
    }
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(FilesInFolder(), 1u);
    fs::remove_all(target);
  }
}

TEST_F(OutputReplacement, AMissingFolderRefusesTheOpenNamingTheTarget) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    Renew();
    const CString path = CString::FromUtf8((folder / "none" / "part.ngc").string());
    try {
      (void)w.open(path);
      ADD_FAILURE() << "no exception";
    } catch (const CFileException& failure) {
      EXPECT_EQ(failure.Text(), path + u": " + SystemErrorText(ENOENT));
    }
  }
}

// A writer destroyed while open may be unfinished: it is given up, throwing nothing even on a full disk.
TEST_F(OutputReplacement, DestroyingAnOpenWriterGivesItUpAndThrowsNothing) {
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    Renew();
    const fs::path target = Target();
    const FileSizeLimit full(4096);
    ASSERT_TRUE(w.open(CString::FromUtf8(target.string())));
    w.write(400);  // under a block: everything is still pending
    EXPECT_NO_THROW(w.destroy());
    EXPECT_EQ(ReadFileBytes(target), oldProgram);
    EXPECT_EQ(FilesInFolder(), 1u);
  }
}

}  // namespace
