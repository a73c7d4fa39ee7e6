/*
 * Checks the crash reports written for faults, both those raised inside the test process and real
 * ones in child processes. The report path is shared by the whole process, so the fixture points
 * it at a temporary file before each test and puts the old path back afterwards. Raised faults
 * append a report and then throw, so the test can catch them and go on. Real faults end the
 * process, so they run in death tests, and the parent reads the file the child left.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>

#include <thread>

#include "Runtime/Crash/CrashReport.h"
#include "Runtime/Crash/ThreadHandlers.h"
#include "Runtime/Paths.h"
#include "support/TempFolder.h"

namespace {

CString PathText(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

// Reports are UTF-16 little-endian; the tests read them as UTF-8.
std::string ReadReport(const std::filesystem::path& file) {
  const std::string bytes = ReadFileBytes(file);
  std::u16string units;
  // Joins two bytes into one unit, low byte first. The casts to unsigned char keep bytes from 0x80
  // up from being sign-extended over the high half, and an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return CString(units).ToUtf8();
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CrashReport : public ::testing::Test {
protected:
  // Setting the path hands back the former one, which has to be kept for TearDown. A test may set
  // another path in between, because the original is already saved.
  void SetUp() override { previous_ = SetCrashReportPath(PathText(report())); }
  void TearDown() override { SetCrashReportPath(previous_); }
  std::filesystem::path report() const { return folder_ / "test.RPT"; }

private:
  TempFolder folder_;
  CString previous_;
};

TEST_F(CrashReport, DefaultPathIsTheExecutableNameInTheTemporaryFolder) {
  const CString path = DefaultCrashReportPath();
  EXPECT_EQ(GetPathDirectory(path), GetTemporaryFilesFolder());
  EXPECT_EQ(GetFileNameWithExtension(path), GetFileNameWithExtension(GetExecutablePath()) + u".RPT");
}

// Two rounds show that the second report is added after the first instead of replacing it: every
// count below is 2.
TEST_F(CrashReport, TranslatedFaultThrowsAndAppendsAReportEachTime) {
  for (int i = 0; i < 2; ++i) {
    try {
      RaiseStructuredException(ExceptionCode::FltDivideByZero);
      FAIL() << "no exception";
    } catch (const CStructuredException& failure) {
      EXPECT_EQ(failure.Code(), ExceptionCode::FltDivideByZero);
      EXPECT_NE(failure.Text().Find(u"EXCEPTION_FLT_DIVIDE_BY_ZERO"), -1);
    }
  }
  const std::string text = ReadReport(report());
  // The separator line ends in two carriage returns and the other lines in one. The search is
  // exact, so a change to either ending fails here.
  EXPECT_EQ(CountOf(text, "//=====================================================\r\r\n"), 2u);
  EXPECT_EQ(CountOf(text, "Exception code: C000008E FLT_DIVIDE_BY_ZERO\r\n"), 2u);
  EXPECT_NE(text.find("\r\nRegisters:\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nCall stack:\r\n"), std::string::npos);
  EXPECT_NE(text.find("Path: " + GetExecutablePath().ToUtf8() + "\r\n"), std::string::npos);
  // Only the century is compared, as the rest of the date changes from run to run.
  EXPECT_NE(text.find("\r\nDate: 20"), std::string::npos);
}

// The division itself does not throw. It sets the processor's status flags, and
// RaiseFloatingPointFaults turns them into an exception later, which is why only that call stands
// inside the try block.
TEST_F(CrashReport, FloatingPointFaultsOfAWorkerBecomeStructuredExceptions) {
  struct Case {
    double numerator;
    double denominator;
    std::uint32_t code;
  };
  const Case cases[] = {
      {1.0, 0.0, ExceptionCode::FltDivideByZero},
      {0.0, 0.0, ExceptionCode::FltInvalidOperation},
      {1e300, 1e-300, ExceptionCode::FltOverflow},
  };
  for (const Case& c : cases) {
    SetWorkerFloatingPointMode();
    // Volatile forces the division to happen at run time. Worked out by the compiler, it would set
    // no flags and nothing would be raised.
    volatile double denominator = c.denominator;
    volatile double quotient = c.numerator / denominator;
    (void)quotient;
    try {
      RaiseFloatingPointFaults();
      ADD_FAILURE() << "no exception for " << std::hex << c.code;
    } catch (const CStructuredException& failure) {
      EXPECT_EQ(failure.Code(), c.code);
      EXPECT_EQ(failure.Text().Find(u"Structured exception caught."), 0);
    }
    // The flags must be clear after the throw, or the next check would report the same fault
    // again.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
  }
  SetWorkerFloatingPointMode();
  EXPECT_NO_THROW(RaiseFloatingPointFaults());
  const std::string text = ReadReport(report());
  EXPECT_NE(text.find("Exception code: C000008E FLT_DIVIDE_BY_ZERO\r\n"), std::string::npos);
  EXPECT_NE(text.find("Exception code: C0000090 FLT_INVALID_OPERATION\r\n"), std::string::npos);
  EXPECT_NE(text.find("Exception code: C0000091 FLT_OVERFLOW\r\n"), std::string::npos);
}

TEST_F(CrashReport, UnknownCodeIsReportedWithoutAName) {
  CExceptionRecord record;
  record.code = 0xE06D7363u;
  WriteCrashReport(record, nullptr);
  const std::string text = ReadReport(report());
  // The space that separates code and name stays even when there is no name.
  EXPECT_NE(text.find("Exception code: E06D7363 \r\n"), std::string::npos);
  // No context: no registers, but still the stack.
  EXPECT_EQ(text.find("Registers:"), std::string::npos);
  EXPECT_NE(text.find("Call stack:"), std::string::npos);
}

TEST_F(CrashReport, ReportFileThatCannotBeOpenedIsSkipped) {
  // The folder "missing" is never created, so the report cannot be opened. The exception must
  // still reach the caller.
  SetCrashReportPath(PathText(report().parent_path() / "missing" / "x.RPT"));
  EXPECT_THROW(RaiseStructuredException(ExceptionCode::IntOverflow), CStructuredException);
}

// The undefined-behaviour checker would stop the store before the processor faults.
__attribute__((no_sanitize("undefined"))) void DereferenceNull() {
  InstallCrashReportFilter();
  // Volatile hides the null from the compiler, which could otherwise drop or replace the store.
  volatile std::uintptr_t address = 0;
  *reinterpret_cast<volatile int*>(address) = 1;
}

volatile long deepestLevel = 1L << 40;  // never reached: the stack runs out first

// Each level takes at least 4096 bytes, so a stack of 8 MiB is gone after about 2000 levels. The
// addition after the recursive call and the volatile frame keep the compiler from turning the
// recursion into a loop that uses no stack, and the volatile limit keeps it from assuming the
// recursion is endless.
long OverflowTheStack(long depth) {
  volatile char frame[4096];
  frame[depth % 4096] = static_cast<char>(depth);
  if (depth >= deepestLevel) return frame[0];
  return OverflowTheStack(depth + 1) + frame[depth % 4096];
}

void OverflowAfterInstall() {
  InstallCrashReportFilter();
  OverflowTheStack(0);
}

// Volatile, so the division by zero is left to the processor.
volatile int divisor = 0;

__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  InstallCrashReportFilter();
  volatile int quotient = 7 / divisor;
  (void)quotient;
}

// A worker's own signal stack lets its overflow be reported too.
void OverflowOnAWorker() {
  InstallCrashReportFilter();
  std::thread worker([] {
    // The object needs a name: an unnamed temporary would be destroyed at the end of its
    // statement, before the overflow.
    const CThreadExceptionHandlers handlers;
    OverflowTheStack(0);
  });
  worker.join();
}

// Receives the raw wait status of the child. Death by the original signal, such as SIGSEGV, is not
// accepted, and neither is a normal exit with 0.
bool DiedOfTheFault(int status) {
  // Without another handler the process aborts; a sanitizer's handler ends it its own way.
  return (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
}

TEST_F(CrashReport, NullDereferenceInAChildLeavesAReport) {
  // In the default death test style the child is a fork of this process, so it inherits the report
  // path from SetUp. The empty pattern accepts whatever the child prints.
  EXPECT_EXIT(DereferenceNull(), DiedOfTheFault, "");
  const std::string text = ReadReport(report());
  EXPECT_NE(text.find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Fault address:  "), std::string::npos);
  EXPECT_NE(text.find("RIP:"), std::string::npos);
  EXPECT_NE(text.find("\r\nCall stack:\r\n"), std::string::npos);
  // The first frame is the faulting instruction in the test program.
  const auto stack = text.find("Call stack:\r\n");
  // Steps over the heading and the line below it: the inner search finds the end of the heading,
  // the outer one the end of the next line, and the last 2 passes its line break.
  const auto firstFrame = text.find("\r\n", text.find("\r\n", stack) + 2) + 2;
  EXPECT_NE(text.find(GetExecutablePath().ToUtf8(), firstFrame), std::string::npos);
  EXPECT_NE(text.find("Date: "), std::string::npos);
}

TEST_F(CrashReport, FaultsInAChildAreReportedWithTheirCode) {
  struct Case {
    const char* name;
    void (*fault)();
    const char* codeLine;
  };
  const Case cases[] = {
      {"integer division", DivideByZero, "Exception code: C0000094 INT_DIVIDE_BY_ZERO\r\n"},
      {"stack overflow", OverflowAfterInstall, "Exception code: C00000FD STACK_OVERFLOW\r\n"},
      {"stack overflow on a worker", OverflowOnAWorker, "Exception code: C00000FD STACK_OVERFLOW\r\n"},
  };
  for (const Case& c : cases) {
    // Reports are appended, and two cases expect the same code line. Without the removal the
    // worker's case could pass on the report of the case before it.
    std::filesystem::remove(report());
    EXPECT_EXIT(c.fault(), DiedOfTheFault, "") << c.name;
    EXPECT_NE(ReadReport(report()).find(c.codeLine), std::string::npos) << c.name;
  }
}

}  // namespace
