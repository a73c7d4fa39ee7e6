/*
 * Sets the conditions kernel threads run under and reports when they fail.
 * CThreadExceptionHandlers installs the new handler, a signal stack and the floating-point mode,
 * and its destructor puts back what it replaced. When operator new fails, KernelNewHandler has the
 * address space printed if a debugger is attached, then throws. Floating-point traps stay masked
 * while code calculates; RaiseFloatingPointFaults later turns the flags left behind into an
 * exception. The printing works from stack buffers, since it may run when memory has run out.
 */
#include "Runtime/Crash/ThreadHandlers.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Runtime/Crash/CrashReport.h"
#include "platform/SystemInfo.h"

namespace {

// The user part of the address space on x86-64 and the usual arm64 kernels.
constexpr std::uint64_t kUserAddressSpace = std::uint64_t(1) << 47;

// A limit that is absent, unreadable or not below 2^47 bytes (128 TiB) gives 2^47.
std::uint64_t TotalVirtual() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kUserAddressSpace)
    return limit.rlim_cur;
  return kUserAddressSpace;
}

// write may take only part of the text, so the loop goes on from where it stopped. An interrupted
// call is repeated; any other failure drops the rest silently.
void WriteAll(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

template <typename... Args>
void Print(int fd, const char* format, Args... args) {
  char line[256];
  const int length = std::snprintf(line, sizeof line, format, args...);
  // snprintf returns the length the whole text would need, so 300 is cut to the 255 characters
  // that line really holds.
  if (length > 0) WriteAll(fd, line, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof line - 1));
}

struct MapTotals {
  std::uint64_t freeBytes = 0;
  std::uint64_t largestFree = 0;
  std::uint64_t mappedBytes = 0;
};

// Prints the last byte, not the end: 0x1000 to 0x3000 shows as 0x1000, 0x2fff and size 0x2000.
void PrintRegion(int fd, std::uint64_t start, std::uint64_t end, const char* state) {
  Print(fd, "0x%016llx 0x%016llx 0x%016llx %s\n", static_cast<unsigned long long>(start),
        static_cast<unsigned long long>(end - 1), static_cast<unsigned long long>(end - start), state);
}

// Walks /proc/self/maps line by line through a fixed buffer.
MapTotals WalkMap(int out) {
  MapTotals totals;
  const std::uint64_t top = TotalVirtual();
  std::uint64_t cursor = 0;
  auto freeUpTo = [&](std::uint64_t start) {
    // Regions that touch leave no gap, so nothing is printed or counted.
    if (start <= cursor) return;
    if (out >= 0) PrintRegion(out, cursor, start, "MEM_FREE");
    totals.freeBytes += start - cursor;
    if (start - cursor > totals.largestFree) totals.largestFree = start - cursor;
  };
  const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps >= 0) {
    char buffer[4096];
    std::size_t held = 0;
    for (;;) {
      // Appends after the unfinished line kept from the previous read.
      const ssize_t got = ::read(maps, buffer + held, sizeof buffer - held);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      held += static_cast<std::size_t>(got);
      std::size_t lineStart = 0;
      for (std::size_t i = 0; i < held; ++i) {
        if (buffer[i] != '\n') continue;
        buffer[i] = 0;
        unsigned long long start = 0, end = 0;
        char permissions[5] = {};
        // Regions that start at or above the top, such as the x86-64 vsyscall page, are left out
        // of the totals.
        if (std::sscanf(buffer + lineStart, "%llx-%llx %4s", &start, &end, permissions) == 3 && start < top) {
          freeUpTo(start);
          // A mapping without any access right holds only address space, so it is shown as
          // reserved, but its size still counts as mapped.
          if (out >= 0) PrintRegion(out, start, end, std::strncmp(permissions, "---", 3) == 0 ? "MEM_RESERVE" : "MEM_COMMIT");
          totals.mappedBytes += end - start;
          cursor = end;
        }
        lineStart = i + 1;
      }
      std::memmove(buffer, buffer + lineStart, held - lineStart);
      held -= lineStart;
      // With a full buffer the next read would ask for zero bytes, get 0 and end the walk early.
      if (held == sizeof buffer) held = 0;  // a line longer than the buffer is skipped
    }
    ::close(maps);
  }
  // Counts the gap after the last region. If the maps file could not be opened, the cursor is
  // still 0 and the whole range counts as one free block.
  freeUpTo(top);
  return totals;
}

}  // namespace

void WriteVirtualMemoryMap(int fd) {
  Print(fd, "%s", "Start              End                Size               State\n"
                  "--------------------------------------------------------------------\n");
  const MapTotals totals = WalkMap(fd);
  Print(fd, "Total free memory: 0x%llx [%llu] bytes\n", static_cast<unsigned long long>(totals.freeBytes),
        static_cast<unsigned long long>(totals.freeBytes));
  Print(fd, "Largest free block: 0x%llx [%llu] bytes\n", static_cast<unsigned long long>(totals.largestFree),
        static_cast<unsigned long long>(totals.largestFree));
}

int OutOfMemoryHandler(std::size_t requestedBytes) {
  // The host's streams are the host's: the report is for a debugger, and only one that is attached sees it.
  if (!platform::IsDebuggerAttached()) return 0;
  WriteVirtualMemoryMap(STDERR_FILENO);
  const std::uint64_t total = TotalVirtual();
  const MapTotals totals = WalkMap(-1);
  // Clamped to 0, because the unsigned difference would wrap if more were mapped than the total.
  const std::uint64_t available = totals.mappedBytes < total ? total - totals.mappedBytes : 0;
  Print(STDERR_FILENO, "new failed trying to service request for %zu bytes. dwTotalVirtual: %llu dwAvailVirtual: %llu\n",
        requestedBytes, static_cast<unsigned long long>(total), static_cast<unsigned long long>(available));
  return 0;
}

void KernelNewHandler() {
  // operator new does not say how much it asked for: the report's 0 is "unknown", not a request for nothing.
  OutOfMemoryHandler(0);
  // operator new calls its handler again for as long as it returns, so returning without having
  // freed memory would loop forever.
  throw std::bad_alloc();
}

void SetWorkerFloatingPointMode() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
}

// The flags are sticky, so one call after a calculation finds any fault since they were last
// cleared. When several are set, invalid operation wins over division by zero, and that over
// overflow; underflow and inexact results raise nothing.
void RaiseFloatingPointFaults() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (!raised) return;
  // Cleared before the throw, so that a later check does not report the same fault again.
  std::feclearexcept(FE_ALL_EXCEPT);
  CExceptionRecord record;
  record.code = (raised & FE_INVALID)     ? ExceptionCode::FltInvalidOperation
                : (raised & FE_DIVBYZERO) ? ExceptionCode::FltDivideByZero
                                          : ExceptionCode::FltOverflow;
  record.address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  StructuredExceptionTranslator(record, nullptr);
}

int MaskFloatingPointExceptions() {
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
  // fegetexcept gives the enabled traps, so the complement is the masked set.
  return FE_ALL_EXCEPT & ~fegetexcept();
#else
  return FE_ALL_EXCEPT;
#endif
}

// Denormals, infinities and NaN give false; 1e-40f, for example, is a denormal.
bool IsNormalOrZeroFloat(float value) {
  const int kind = std::fpclassify(value);
  return kind == FP_NORMAL || kind == FP_ZERO;
}

void SetThreadNameForDebugger(pthread_t thread, const char* name) {
  // Linux takes at most 15 characters and a terminator and refuses longer names, so
  // "CalculationWorker1" becomes "CalculationWork".
  char shortName[16] = {};
  if (name) std::strncpy(shortName, name, sizeof shortName - 1);
  pthread_setname_np(thread, shortName);
}

CThreadExceptionHandlers::CThreadExceptionHandlers()
    : previousNewHandler_(std::set_new_handler(KernelNewHandler)), ownsSignalStack_(InstallAlternateSignalStack()) {
  // Saved before the mode changes, so the destructor brings back the caller's rounding, traps and
  // flags.
  std::fegetenv(&previousFloatingPoint_);
  SetWorkerFloatingPointMode();
}

CThreadExceptionHandlers::~CThreadExceptionHandlers() {
  // A stack that the thread already had belongs to someone else and stays in place.
  if (ownsSignalStack_) ReleaseAlternateSignalStack();
  std::fesetenv(&previousFloatingPoint_);
  std::set_new_handler(previousNewHandler_);
}
