/*
 * Checks the figures the kernel takes from the machine: memory budget, memory load, processor
 * count, error texts and loadable libraries. Most memory tests fill a CMemoryStatus by hand, pass
 * it through the control group or address space cap where one applies, and compare the result of
 * the pure calculation, so they do not depend on the host. The live tests can only check how the
 * real figures relate to each other. Parsing of the Linux text files is tested on fixed strings,
 * and the budget function and message hook that a test installs are process state that it must put
 * back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

#include "Runtime/LogSink.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/ThreadDatabase.h"
#include "platform/SystemInfo.h"

namespace {

// The constants are 64 bits wide, so a product such as 64 * kGB is computed without wrapping.
constexpr std::uint64_t kMB = 1024 * 1024;
constexpr std::uint64_t kGB = 1024 * kMB;

TEST(SystemQueries, MemoryBudgetIsTheSmallerOfHalfThePhysicalAndThreeQuartersOfThePageFile) {
  struct Case {
    std::uint64_t physical;
    std::uint64_t availablePageFile;
    std::uint64_t budget;
  };
  // With 512 MB of memory and 100 MB of page file, half is 256 MB and three quarters is 75 MB, so
  // 75 MB wins; with 4 GB of page file the 256 MB wins.
  const Case cases[] = {
      {512 * kMB, 100 * kMB, 75 * kMB},
      {512 * kMB, 4 * kGB, 256 * kMB},
      // Figures beyond 32 bits must not wrap.
      {64 * kGB, 100 * kGB, 32 * kGB},
      {256 * kGB, 8 * kGB, 6 * kGB},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    CMemoryStatus status;
    status.totalPhysical = c.physical;
    status.availablePageFile = c.availablePageFile;
    EXPECT_EQ(MemoryBudgetOf(status), c.budget) << c.physical << " " << c.availablePageFile;
  }
}

TEST(SystemQueries, ControlGroupLimitCapsTheMemoryBudget) {
  struct Case {
    std::uint64_t physical, availablePageFile, limit, usage, budget;
  };
  // In the third row the group has 8 - 6 = 2 GB left; three quarters of that is 1536 MB, less than
  // half the limit, 4 GB. In the fourth row usage exceeds the limit, and what is left must count
  // as 0 instead of wrapping to a huge unsigned number.
  const Case cases[] = {
      {64 * kGB, 100 * kGB, 0, 5 * kGB, 32 * kGB},         // no limit applies
      {64 * kGB, 100 * kGB, 8 * kGB, 0, 4 * kGB},          // half the group's limit
      {64 * kGB, 100 * kGB, 8 * kGB, 6 * kGB, 1536 * kMB}, // three quarters of what the group has left
      {64 * kGB, 100 * kGB, 8 * kGB, 9 * kGB, 0},          // the group is over its limit
      {4 * kGB, 1 * kGB, 64 * kGB, 0, 768 * kMB},          // a limit above the machine changes nothing
  };
  for (const Case& c : cases) {
    CMemoryStatus status;
    status.totalPhysical = c.physical;
    // All physical memory is marked available, so only the group's own usage can lower what is
    // left.
    status.availablePhysical = c.physical;
    status.availablePageFile = c.availablePageFile;
    EXPECT_EQ(MemoryBudgetOf(CappedByCgroup(status, c.limit, c.usage)), c.budget) << c.limit << " " << c.usage;
  }
}

// The limit caps the budget, not what it leaves: what is mapped already grows with every thread's stack and heap.
TEST(SystemQueries, AddressSpaceLimitCapsTheMemoryBudget) {
  struct Case {
    std::uint64_t physical, availablePageFile, totalVirtual, availableVirtual, budget;
  };
  // A 2 GB limit gives half of it, 1 GB, whatever is already mapped: the fourth row has nothing
  // available and still expects 1 GB. The last two rows show that a lower page file or physical
  // figure still decides.
  const Case cases[] = {
      {64 * kGB, 100 * kGB, 128 * 1024 * kGB, 128 * 1024 * kGB, 32 * kGB},  // no limit: the whole user space
      {64 * kGB, 100 * kGB, 2 * kGB, 2 * kGB, 1 * kGB},                     // ulimit -v 2 GB, nothing used yet
      {64 * kGB, 100 * kGB, 2 * kGB, 1400 * kMB, 1 * kGB},                  // 600 MB mapped already
      {64 * kGB, 100 * kGB, 2 * kGB, 0, 1 * kGB},                           // eight threads' heaps mapped
      {64 * kGB, 1 * kGB, 2 * kGB, 2 * kGB, 768 * kMB},                     // the page file is lower still
      {1 * kGB, 100 * kGB, 2 * kGB, 2 * kGB, 512 * kMB},                    // the machine is lower still
  };
  for (const Case& c : cases) {
    CMemoryStatus status;
    status.totalPhysical = c.physical;
    status.availablePhysical = c.physical;
    status.availablePageFile = c.availablePageFile;
    status.totalVirtual = c.totalVirtual;
    status.availableVirtual = c.availableVirtual;
    EXPECT_EQ(MemoryBudgetOf(CappedByAddressSpace(status)), c.budget) << c.totalVirtual << " " << c.availableVirtual;
  }
}

TEST(SystemQueries, UnderAnAddressSpaceLimitTheHeapArenasTakeAnEighthOfIt) {
  // The rows fit one arena for each 64 MB in an eighth of the limit: 4 GB gives 512 MB and so 8
  // arenas, and 800 MB gives 100 MB, rounded down to 1. The result stays between 1, also for a
  // limit of 0, and 1024.
  const struct {
    std::uint64_t limit;
    int arenas;
  } cases[] = {
      {800 * kMB, 1}, {1 * kGB, 2}, {4 * kGB, 8}, {16 * kGB, 32}, {0, 1}, {std::uint64_t(1) << 62, 1024},
  };
  for (const auto& c : cases) EXPECT_EQ(HeapArenasWithin(c.limit), c.arenas) << c.limit;
}

TEST(SystemQueries, ControlGroupFilesAreRead) {
  // Zero stands for "no limit", both for the word max and for an empty file.
  EXPECT_EQ(platform::ParseCgroupLimit("max\n"), 0u);
  EXPECT_EQ(platform::ParseCgroupLimit("9223372036854771712\n"), 0u);  // the v1 form of no limit
  EXPECT_EQ(platform::ParseCgroupLimit("8589934592\n"), 8589934592ull);
  EXPECT_EQ(platform::ParseCgroupLimit(""), 0u);
  // Each line is id, controllers, path. The version 2 group has an empty controller list, which is
  // why an empty name selects the last line; "cpuacct" must be found inside a list separated by
  // commas.
  const char* text = "4:memory:/jobs/a\n2:cpu,cpuacct:/x\n0::/user.slice/session-3.scope\n";
  EXPECT_EQ(platform::CgroupPathOf(text, ""), "/user.slice/session-3.scope");
  EXPECT_EQ(platform::CgroupPathOf(text, "memory"), "/jobs/a");
  EXPECT_EQ(platform::CgroupPathOf(text, "cpuacct"), "/x");
  // Without a line for the unified group the answer is an empty path, not the path of another
  // controller.
  EXPECT_EQ(platform::CgroupPathOf("4:memory:/jobs/a\n", ""), "");
  EXPECT_EQ(platform::CgroupPathOf("garbage", "memory"), "");
  // Whatever the group says, the live budget is within the machine's.
  const platform::CgroupMemory group = platform::ReadCgroupMemory();
  if (group.limit != 0) {
    // Half the group's limit is an upper bound whatever the usage, so this holds on a busy host
    // too.
    EXPECT_LE(GetMemoryBudget(), group.limit / 2);
  }
}

std::uint64_t TinyBudget() { return 1234; }

TEST(SystemQueries, AnInstalledBudgetFunctionStandsInForTheSystemFigures) {
  // The setter returns the function it replaces, which is what allows the test to put the earlier
  // one back below.
  const MemoryBudgetFunction previous = SetMemoryBudgetFunction(&TinyBudget);
  EXPECT_EQ(GetMemoryBudget(), 1234u);
  EXPECT_EQ(SetMemoryBudgetFunction(previous), &TinyBudget);
  EXPECT_NE(GetMemoryBudget(), 1234u);
}

TEST(SystemQueries, MemoryLoadPercent) {
  struct Case {
    std::uint64_t totalPhysical, availablePhysical, totalPageFile, availablePageFile, totalVirtual, availableVirtual;
    unsigned percent;
  };
  // 2^47 bytes is 128 TB. Rows that have all of it available add no load from the address space.
  const std::uint64_t bigVirtual = std::uint64_t(1) << 47;
  // The scarcest resource decides. In the third row physical memory and page file are both a
  // quarter used, hence 25; 667 of 1000 bytes used is 66.7, rounded to 67. A total of zero adds no
  // load and must not cause a division by zero.
  const Case cases[] = {
      {4 * kGB, 1 * kGB, 4 * kGB, 1 * kGB, bigVirtual, bigVirtual, 75},
      // The address space is the scarcer resource.
      {4 * kGB, 4 * kGB, 4 * kGB, 4 * kGB, 2 * kGB, 1 * kGB, 50},
      {64 * kGB, 48 * kGB, 128 * kGB, 96 * kGB, bigVirtual, bigVirtual, 25},
      {8 * kGB, 0, 8 * kGB, 0, bigVirtual, bigVirtual, 100},
      {1000, 333, 0, 0, bigVirtual, bigVirtual, 67},
      {0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CMemoryStatus status;
    status.totalPhysical = c.totalPhysical;
    status.availablePhysical = c.availablePhysical;
    status.totalPageFile = c.totalPageFile;
    status.availablePageFile = c.availablePageFile;
    status.totalVirtual = c.totalVirtual;
    status.availableVirtual = c.availableVirtual;
    EXPECT_EQ(MemoryLoadPercentOf(status), c.percent) << c.totalPhysical << " " << c.availablePhysical;
  }
}

TEST(SystemQueries, MemInfoIsReadIn64BitBytes) {
  const auto figures = platform::ParseMemInfo(
      "MemTotal:       65849752 kB\nMemFree:         1000000 kB\nMemAvailable:   50000000 kB\n"
      "Buffers:          12 kB\nSwapTotal:       8388604 kB\nSwapFree:        8388600 kB\n");
  // The text counts in units of 1024 bytes, and this total is far above 4 GB, so a 32-bit product
  // would wrap.
  EXPECT_EQ(figures.totalPhysical, 65849752ull * 1024);
  EXPECT_EQ(figures.availablePhysical, 50000000ull * 1024);
  // The commit figures are physical memory plus swap, which takes the place of the page file.
  EXPECT_EQ(figures.totalCommit, (65849752ull + 8388604ull) * 1024);
  EXPECT_EQ(figures.availableCommit, (50000000ull + 8388600ull) * 1024);
  // Old kernels have no MemAvailable; a text without fields gives zeros.
  EXPECT_EQ(platform::ParseMemInfo("MemTotal: 100 kB\nMemFree: 40 kB\n").availablePhysical, 40u * 1024);
  EXPECT_EQ(platform::ParseMemInfo("garbage").totalPhysical, 0u);
}

TEST(SystemQueries, LiveFiguresAreConsistent) {
  const CMemoryStatus status = GetMemoryStatusEx();
  EXPECT_GT(status.totalPhysical, 0u);
  EXPECT_LE(status.availablePhysical, status.totalPhysical);
  EXPECT_GE(status.totalPageFile, status.totalPhysical);
  EXPECT_GT(status.availableVirtual, 0u);
  EXPECT_LE(status.availableVirtual, status.totalVirtual);
  EXPECT_LE(GetMemoryLoadPercent(), 100u);
  // The caps can only lower the budget, so half the physical memory bounds it on every host.
  EXPECT_LE(GetMemoryBudget(), status.totalPhysical / 2);
  const unsigned processors = GetProcessorCount();
  EXPECT_GE(processors, 1u);
  // The configured processors are the ceiling; the count may be lower, so equality is not asked
  // for.
  EXPECT_LE(processors, static_cast<unsigned>(sysconf(_SC_NPROCESSORS_CONF)));
}

CString lastNotice;
void RecordNotice(const CString& text) { lastNotice = text; }

// Keeps what the sink delivers; the two vectors grow together, so one index gives a line and its
// severity.
class LineCollector : public CLogLineReceiver {
public:
  void ReceiveLogLine(int severity, CString line) override {
    severities.push_back(severity);
    lines.push_back(line);
  }
  std::vector<int> severities;
  std::vector<CString> lines;
};

TEST(SystemQueries, SystemErrorMessageIsLoggedAndGoesToTheHook) {
  CThreadDatabaseBase database;
  database.SetLogSink(std::make_unique<CLogSink>());
  LineCollector collector;
  database.GetLogSink()->AttachReceiver(&collector);
  // Makes the database current for this thread, so that the message finds its log.
  const CThreadDatabaseScope scope(&database);
  SetSystemMessageHook(RecordNotice);
  const CString text = ShowSystemErrorMessage(ENOENT);
  SetSystemMessageHook(nullptr);
  // The collector is destroyed before the database, being declared after it, so the sink has to
  // let go of it here.
  database.GetLogSink()->DetachReceiver();
  EXPECT_EQ(text, u"No such file or directory");
  EXPECT_EQ(lastNotice, text);
  ASSERT_EQ(collector.lines.size(), 1u);
  EXPECT_EQ(collector.severities[0], LogSeverity::Information);
  // The log line may carry more than the message, so it is searched for the text, not compared
  // with it.
  EXPECT_NE(collector.lines[0].Find(text.str()), -1) << collector.lines[0];
}

TEST(SystemQueries, CanLoadLibrary) {
  // The first name is a Linux library that must be present on the test host; the second is a
  // Windows one, and an empty name is not a library at all.
  EXPECT_TRUE(CanLoadLibrary(u"libz.so.1"));
  EXPECT_FALSE(CanLoadLibrary(u"IMAGEHLP.DLL"));
  EXPECT_FALSE(CanLoadLibrary(u""));
}

TEST(SystemQueries, UserFullNameNeverFails) {
  // Accounts often have no full name; the call must simply not fail.
  const CString name = GetUserFullName();
  // The account's comment field conventionally holds several items separated by commas, the full
  // name first; a comma here would mean that the others came along.
  EXPECT_EQ(name.Find(u','), -1);
  EXPECT_TRUE(IsWindows2000OrLater());
}

}  // namespace
