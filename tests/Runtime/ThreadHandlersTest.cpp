/*
 * Checks the per-thread set-up for crashes and arithmetic: the new handler, the rounding mode, the
 * signal stack, masked floating-point traps and the thread's name, along with the memory map
 * written to a descriptor. Tests that change or rename a thread do so on a fresh one, so the test
 * runner's own thread keeps its state. The scope object must put back each setting it changed when
 * it ends.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <thread>
#include <unistd.h>

#include "Runtime/Crash/ThreadHandlers.h"
#include "support/HostStreamCapture.h"
#include "support/TempFolder.h"

namespace {

TEST(ThreadHandlers, NormalOrZeroFloats) {
  struct Case {
    float value;
    bool accepted;
  };
  // The smallest normal number is accepted, but half of it is denormal and is not; both zeros
  // count as valid.
  const Case cases[] = {
      {0.0f, true},
      {-0.0f, true},
      {1.5f, true},
      {-3.0e38f, true},
      {std::numeric_limits<float>::min(), true},
      {std::numeric_limits<float>::denorm_min(), false},
      {-std::numeric_limits<float>::min() / 2, false},
      {std::numeric_limits<float>::infinity(), false},
      {-std::numeric_limits<float>::infinity(), false},
      {std::numeric_limits<float>::quiet_NaN(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNormalOrZeroFloat(c.value), c.accepted) << c.value;
}

TEST(ThreadHandlers, FloatingPointTrapsStayMasked) {
  EXPECT_EQ(MaskFloatingPointExceptions(), FE_ALL_EXCEPT);
  SetWorkerFloatingPointMode();
  // Volatile keeps the compiler from folding the division, which has to happen at run time to
  // raise the flag tested below.
  volatile double zero = 0.0;
  const double quotient = 1.0 / zero;  // would trap if division by zero were unmasked
  EXPECT_TRUE(std::isinf(quotient));
  EXPECT_NE(std::fetestexcept(FE_DIVBYZERO), 0);
}

TEST(ThreadHandlers, ScopeInstallsAndRestoresTheThreadsHandlers) {
  std::thread worker([] {
    // Threads start without a signal stack, unless a sanitizer gave them one.
    stack_t before{};
    sigaltstack(nullptr, &before);
    // A rounding mode other than the default is set first, so that both the change and the
    // restoring can be seen.
    std::fesetround(FE_UPWARD);
    {
      const CThreadExceptionHandlers handlers;
      EXPECT_EQ(std::get_new_handler(), &KernelNewHandler);
      EXPECT_EQ(std::fegetround(), FE_TONEAREST);
      stack_t during{};
      sigaltstack(nullptr, &during);
      EXPECT_FALSE(during.ss_flags & SS_DISABLE);
    }
    // Unlike the rounding mode and signal stack, the new handler belongs to the whole process;
    // this expects that none was installed before.
    EXPECT_EQ(std::get_new_handler(), nullptr);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    stack_t after{};
    sigaltstack(nullptr, &after);
    // Compared with the state before, not with "disabled", because a sanitizer may have supplied a
    // stack.
    EXPECT_EQ(after.ss_flags & SS_DISABLE, before.ss_flags & SS_DISABLE);
    EXPECT_EQ(after.ss_sp, before.ss_sp);
  });
  worker.join();
}

TEST(ThreadHandlers, KernelNewHandlerFailsTheAllocationAndLeavesTheHostsStreamsAlone) {
  HostStreamCapture capture;
  EXPECT_THROW(KernelNewHandler(), std::bad_alloc);
  EXPECT_EQ(OutOfMemoryHandler(12345), 0);
  capture.Stop();
  // No debugger is attached to a test run: the report has no reader, and the host's streams stay clean.
  EXPECT_EQ(capture.Text(), "");
}

TEST(ThreadHandlers, VirtualMemoryMapCoversTheAddressSpace) {
  TempFolder folder;
  const auto file = folder / "map";
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  WriteVirtualMemoryMap(fd);
  close(fd);
  const std::string text = ReadFileBytes(file);
  EXPECT_EQ(text.rfind("Start", 0), 0u);
  EXPECT_NE(text.find(" MEM_COMMIT\n"), std::string::npos);
  EXPECT_NE(text.find(" MEM_FREE\n"), std::string::npos);
  // The first region starts at 0 (nothing is mapped there) and sizes are 64-bit.
  EXPECT_NE(text.find("\n0x0000000000000000 "), std::string::npos);
  const auto total = text.find("Total free memory: 0x");
  ASSERT_NE(total, std::string::npos);
  // The label including its "0x" is 21 characters long, so the substring starts at the first
  // hexadecimal digit.
  const unsigned long long freeBytes = std::stoull(text.substr(total + 21), nullptr, 16);
  // Free space above 2^40 bytes, 1 TB, shows that the sum is made in 64 bits over the whole
  // address space.
  EXPECT_GT(freeBytes, 1ull << 40);
  EXPECT_NE(text.find("Largest free block: 0x"), std::string::npos);
}

TEST(ThreadHandlers, ThreadNamesAreCutToWhatTheSystemKeeps) {
  std::thread worker([] {
    char name[32] = {};
    SetThreadNameForDebugger(pthread_self(), "LzyArchvr");
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "LzyArchvr");
    // Linux keeps 16 bytes for a name with its terminator, and pthread_setname_np rejects longer
    // ones, so the name is cut to 15 characters: "Worker_" and eight digits.
    SetThreadNameForDebugger(pthread_self(), "Worker_123456789012345");
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "Worker_12345678");
  });
  worker.join();
}

}  // namespace
