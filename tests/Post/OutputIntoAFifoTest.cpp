// Outputs named as a FIFO, as a DNC sender's port is, written through kernel-run. A sender that stops reading
// part-way (as `head -c 1000` does) fails the run at once, naming the file and the broken pipe, where the
// writers that opened the pipe by name could read it too, never heard the reader leave and waited for ever once
// the pipe was full; a sender that stays but reads nothing holds the run until the host stops it. A host of the
// library that leaves SIGPIPE as the system gives it lives on when the sender leaves.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "abi/EntryAbi.h"
#include "tests/Post/KernelRunJob.h"

namespace {

namespace fs = std::filesystem;
namespace job = kernel_run_job;
using testing_support::ToolRun;

// A DNC sender on a FIFO made at `path`: it takes the first `bytes` written and then leaves, or, with `bytes` 0,
// holds the FIFO open and reads nothing until it is destroyed.
class DncSender {
public:
  DncSender(const fs::path& path, std::size_t bytes) : bytes_(bytes) {
    if (::mkfifo(path.c_str(), 0600) != 0) return;
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    opened_ = fd_ >= 0;
    if (opened_ && bytes_ > 0) thread_ = std::thread([this] { Read(); });
  }
  ~DncSender() {
    ending_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  DncSender(const DncSender&) = delete;
  DncSender& operator=(const DncSender&) = delete;

  bool IsOpen() const { return opened_; }

private:
  void Read() {
    char buffer[4096];
    std::size_t taken = 0;
    while (!ending_ && taken < bytes_) {
      pollfd wait{fd_, POLLIN, 0};
      (void)::poll(&wait, 1, 20);
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, bytes_ - taken));
      if (n > 0) taken += static_cast<std::size_t>(n);
    }
    ::close(fd_);
    fd_ = -1;
  }

  std::size_t bytes_;
  bool opened_ = false;
  int fd_ = -1;
  std::atomic<bool> ending_{false};
  std::thread thread_;
};

// The raster example with a fine step-over, so that every output is many times what a pipe holds.
std::string FineRaster(const std::string& tail) {
  return job::RasterMacro(job::kSource / "examples" / "stepped_block.stl", "0.5000", tail);
}

std::string Posted(const std::string& post, const fs::path& output) {
  return FineRaster(job::PostPlan("ekPlan5", post, output) + "return [e: ekPlan5];");
}

struct OutputCase {
  const char* name;
  std::string (*macro)(const fs::path& output);
  const char* planType;  // the plan that writes it
  const char* reason;    // why the output fails once its reader has left
};

// The writers that stream their output; an archive, whose writer goes back in the file, cannot go into a pipe
// at all and fails at once.
const OutputCase kStreamed[] = {
    {"LinuxCncTape", [](const fs::path& output) { return Posted("LinuxCNC", output); }, "5140", "Broken pipe"},
    {"ClData", [](const fs::path& output) { return Posted("Orvane CLD File", output); }, "5140", "Broken pipe"},
    {"VrmlWorld",
     [](const fs::path& output) {
       return FineRaster("entity ekPlans = CreateCollection([e: ekPlan2, ekPlan5]);\n"
                         "entity ekAll = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], "
                         "false);\nentity ekWorld = CreatePlan(5185, [s: \"Entities\"], [e: ekAll], [s: \"FileName\", "
                         "\"Compressed\"], [s: " + job::Quoted(output) + ", \"false\"], false);\nreturn [e: ekPlan5];");
     },
     "5185", "Broken pipe"},
};
const OutputCase kArchive[] = {
    {"Archive",
     [](const fs::path& output) {
       return FineRaster("entity ekArchive = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], "
                         "[e: ekPlan5, GetPlanOutputByIndex(ekPlan5, 0)], [s: \"FileName\", \"CompressionLevel\"], "
                         "[s: " + job::Quoted(output) + ", \"0\"], false);\nreturn [e: ekPlan5];");
     },
     "5161", "Illegal seek"},
};

class OutputIntoAFifo : public ::testing::TestWithParam<OutputCase> {
protected:
  // The case's job run with its output named as the port of a sender that takes `bytes` (see DncSender).
  ToolRun RunIntoThePort(std::size_t bytes, const std::vector<std::string>& options = {}) {
    const fs::path port = folder_.path() / "port";
    DncSender sender(port, bytes);
    EXPECT_TRUE(sender.IsOpen());
    return job::Run(folder_, GetParam().macro(port), options);
  }
  fs::path Port() const { return folder_.path() / "port"; }

  TempFolder folder_;
};
class StreamedIntoAFifo : public OutputIntoAFifo {};

TEST_P(OutputIntoAFifo, WhoseReaderLeavesFailsTheRunNamingTheFile) {
  const OutputCase& c = GetParam();
  const ToolRun run = RunIntoThePort(1000);
  ASSERT_NE(run.exitCode, testing_support::kStillRunning) << run.err;
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find("error: " + Port().string() + ": " + c.reason), std::string::npos) << run.err;
  EXPECT_NE(run.out.find(std::string("100 ") + c.planType + " 101"), std::string::npos) << run.out;
  struct stat info {};
  EXPECT_TRUE(::lstat(Port().c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
}

TEST_P(StreamedIntoAFifo, WhoseReaderReadsNothingEndsAtTheHostsStop) {
  const ToolRun run = RunIntoThePort(0, {"--stop-on-plan", GetParam().planType});
  ASSERT_NE(run.exitCode, testing_support::kStillRunning) << run.err;
  EXPECT_NE(run.out.find("100 0 104"), std::string::npos) << run.out << run.err;
}

// A host that loads the library and calls `entry` with SIGPIPE left at its default (kernel-run and the main
// program ignore it) on the tape job into a sender that takes 1000 bytes and leaves. Ends the process: 0 once
// `entry` has returned with the Post-Processor plan failed, 3 when it returned without, 4 when the library
// could not be loaded; killed by the signal, the host never gets so far.
[[noreturn]] void RunTheTapeJobInABareHost(const fs::path& port, const fs::path& macro) {
  std::signal(SIGPIPE, SIG_DFL);
  ::setenv("MILLROOK_KERNEL_SETTINGS", MILLROOK_SETTINGS_FILE, 1);
  DncSender sender(port, 1000);
  void* library = ::dlopen(MILLROOK_KERNEL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  const auto entryFunction = library ? reinterpret_cast<EntryFunction>(::dlsym(library, "entry")) : nullptr;
  if (!sender.IsOpen() || !entryFunction) std::_Exit(4);
  static bool postFailed = false;
  const std::string narrow = macro.string();
  const std::u16string path(narrow.begin(), narrow.end());
  entryFunction(path.c_str(), [](int code, void* payload) {
    if (code != ENTRY_CODE_STATUS) return;
    const auto* status = static_cast<const StatusPayload*>(payload);
    if (status->value == 5140 && status->status == ENTRY_STATUS_PLAN_FAILED) postFailed = true;
  });
  std::_Exit(postFailed ? 0 : 3);
}

TEST(OutputIntoAFifoOfABareHost, WhoseReaderLeavesFailsThePlanAndTheHostLivesOn) {
  TempFolder folder;
  const fs::path port = folder.path() / "port";
  const fs::path macro = folder.Write("job.mco", Posted("LinuxCNC", port));
  EXPECT_EXIT(RunTheTapeJobInABareHost(port, macro), ::testing::ExitedWithCode(0), "");
}

const auto kName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Streamed, OutputIntoAFifo, ::testing::ValuesIn(kStreamed), kName);
INSTANTIATE_TEST_SUITE_P(Archive, OutputIntoAFifo, ::testing::ValuesIn(kArchive), kName);
INSTANTIATE_TEST_SUITE_P(Streamed, StreamedIntoAFifo, ::testing::ValuesIn(kStreamed), kName);

}  // namespace
