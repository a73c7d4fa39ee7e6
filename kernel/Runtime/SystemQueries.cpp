/*
 * Answers questions about the user, the processors, system errors, loadable libraries and, above
 * all, memory. The platform's figures go into a CMemoryStatus, are narrowed by the cgroup and
 * address-space limits, and end as a memory budget. The steps that take a status work on their
 * arguments alone, so they can be tried with made-up figures. Functions installed in the atomics
 * replace the measured budget or page-file answer altogether.
 */
#include "Runtime/SystemQueries.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>

#include "Runtime/FileException.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "platform/SystemInfo.h"

namespace {
std::atomic<SystemMessageHook> messageHook{nullptr};
std::atomic<MemoryBudgetFunction> budgetFunction{nullptr};
std::atomic<PageFileBytesFunction> pageFileFunction{nullptr};
}

CString GetUserFullName() { return CString::FromUtf8(platform::UserFullName()); }

unsigned GetProcessorCount() { return platform::ProcessorCount(); }

bool IsWindows2000OrLater() { return true; }

CString GetSystemErrorMessage(int systemError) { return SystemErrorText(systemError); }

void SetSystemMessageHook(SystemMessageHook hook) { messageHook.store(hook); }

CString ShowSystemErrorMessage(int systemError) {
  const CString text = GetSystemErrorMessage(systemError);
  CLogFilePtr(LogSeverity::Information).AppendString(text);
  // Read once into a local, so a hook cleared by another thread between the test and the call is
  // not called as null.
  if (const SystemMessageHook hook = messageHook.load()) hook(text);
  return text;
}

bool CanLoadLibrary(const CString& name) {
  if (name.IsEmpty()) return false;
  // The library is really loaded, initializers included, and then released. With lazy binding, a
  // function it needs but cannot find may go unnoticed here.
  void* library = dlopen(name.ToUtf8().c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) return false;
  dlclose(library);
  return true;
}

CMemoryStatus GetMemoryStatusEx() {
  const platform::MemoryFigures figures = platform::ReadMemoryFigures();
  CMemoryStatus status;
  status.totalPhysical = figures.totalPhysical;
  status.availablePhysical = figures.availablePhysical;
  status.totalPageFile = figures.totalCommit;
  status.availablePageFile = figures.availableCommit;
  status.totalVirtual = figures.totalVirtual;
  status.availableVirtual = figures.availableVirtual;
  // With 8 GiB in all and 2 GiB available the load is 100 - 25 = 75. The test keeps a total of 0
  // out of the division.
  if (status.totalPhysical > 0)
    status.memoryLoad = static_cast<std::uint32_t>(
        100 - (status.availablePhysical >= status.totalPhysical
                   ? 100
                   : status.availablePhysical * 100 / status.totalPhysical));
  return status;
}

std::uint64_t GetAvailablePageFileBytes() {
  if (const PageFileBytesFunction function = pageFileFunction.load(std::memory_order_acquire)) return function();
  return GetMemoryStatusEx().availablePageFile;
}

PageFileBytesFunction SetAvailablePageFileFunction(PageFileBytesFunction function) {
  return pageFileFunction.exchange(function, std::memory_order_acq_rel);
}

// Dividing before multiplying keeps the product from overflowing. With 16 GiB physical and 8 GiB
// of page file available, the budget is min(8, 6) = 6 GiB.
std::uint64_t MemoryBudgetOf(const CMemoryStatus& status) {
  return std::min(status.totalPhysical / 2, (status.availablePageFile / 4) * 3);
}

// A limit of 0 means no cap. Usage at or above the limit leaves 0 instead of wrapping around.
// memoryLoad is not recomputed, so it still describes the figures before the cap.
CMemoryStatus CappedByCgroup(CMemoryStatus status, std::uint64_t limit, std::uint64_t usage) {
  if (limit == 0) return status;
  const std::uint64_t left = usage < limit ? limit - usage : 0;
  status.totalPhysical = std::min(status.totalPhysical, limit);
  status.availablePhysical = std::min(status.availablePhysical, left);
  status.availablePageFile = std::min(status.availablePageFile, left);
  return status;
}

CMemoryStatus CappedByAddressSpace(CMemoryStatus status) {
  status.totalPhysical = std::min(status.totalPhysical, status.totalVirtual);
  return status;
}

// An eighth of the address space, counted in reservations of 64 MiB: a 4 GiB limit gives 512 / 64
// = 8 arenas. Below 512 MiB the quotient is 0, which the clamp raises to 1.
int HeapArenasWithin(std::uint64_t addressSpaceLimit) {
  constexpr std::uint64_t kArenaReservation = std::uint64_t(64) << 20;
  return static_cast<int>(std::clamp<std::uint64_t>(addressSpaceLimit / 8 / kArenaReservation, 1, 1024));
}

namespace {
// Set when the library is loaded, before any of its threads has a heap of its own.
const bool arenasKeptWithinTheLimit = [] {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    mallopt(M_ARENA_MAX, HeapArenasWithin(limit.rlim_cur));
  return true;
}();
}  // namespace

// The caps must come before the budget formula: a cgroup limit of 4 GiB with 1 GiB used gives at
// most min(2, 2.25) = 2 GiB, whatever the machine holds. An installed function skips them.
std::uint64_t GetMemoryBudget() {
  if (const MemoryBudgetFunction budget = budgetFunction.load(std::memory_order_acquire)) return budget();
  const platform::CgroupMemory group = platform::ReadCgroupMemory();
  return MemoryBudgetOf(CappedByAddressSpace(CappedByCgroup(GetMemoryStatusEx(), group.limit, group.usage)));
}

MemoryBudgetFunction SetMemoryBudgetFunction(MemoryBudgetFunction budget) {
  return budgetFunction.exchange(budget, std::memory_order_acq_rel);
}

unsigned MemoryLoadPercentOf(const CMemoryStatus& status) {
  const std::uint64_t available =
      std::min(status.availablePhysical + status.availablePageFile, status.availableVirtual);
  const std::uint64_t total = std::min(status.totalPhysical + status.totalPageFile, status.totalVirtual);
  if (total == 0) return 0;
  if (available >= total) return 0;
  // Dividing first keeps 100 * figure out of reach of overflow for any 64-bit size.
  const long double freeShare = static_cast<long double>(available) / static_cast<long double>(total);
  // The free share is cut to a whole percent, so the load rounds up: one third free gives 100 - 33
  // = 67.
  return 100u - static_cast<unsigned>(100.0L * freeShare);
}

// Unlike GetMemoryBudget, this applies no cgroup cap to the status.
unsigned GetMemoryLoadPercent() { return MemoryLoadPercentOf(GetMemoryStatusEx()); }
