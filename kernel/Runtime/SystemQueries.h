#pragma once
// What the kernel asks of the system: the user, processors, memory and libraries. Memory figures are 64-bit.

#include <cstdint>

#include "Runtime/KString.h"

CString GetUserFullName();
// Caps the number of plan workers.
unsigned GetProcessorCount();
// The kernel only runs on systems that have everything the old-system fallbacks stood in for.
bool IsWindows2000OrLater();

// The system's text for an error number, as the message a host would show.
CString GetSystemErrorMessage(int systemError);
// The kernel has no screen: the text is logged as information, passed to the installed notice hook (none by
// default) and returned.
using SystemMessageHook = void (*)(const CString& text);
void SetSystemMessageHook(SystemMessageHook hook);
CString ShowSystemErrorMessage(int systemError);

// True when the shared library can be loaded; it is released again at once.
bool CanLoadLibrary(const CString& name);

// The memory status in bytes. The page file stands for what RAM and swap can still back.
struct CMemoryStatus {
  std::uint32_t memoryLoad = 0;
  std::uint64_t totalPhysical = 0;
  std::uint64_t availablePhysical = 0;
  std::uint64_t totalPageFile = 0;
  std::uint64_t availablePageFile = 0;
  std::uint64_t totalVirtual = 0;
  std::uint64_t availableVirtual = 0;
  std::uint64_t availableExtendedVirtual = 0;
};
CMemoryStatus GetMemoryStatusEx();
// The free page file, or what the installed function says (tests give the stock drawing a figure of their
// choice); null puts the system's figure back. Returns the previous function.
std::uint64_t GetAvailablePageFileBytes();
using PageFileBytesFunction = std::uint64_t (*)();
PageFileBytesFunction SetAvailablePageFileFunction(PageFileBytesFunction function);

// The smaller of half the physical memory and three quarters of the available page file.
std::uint64_t MemoryBudgetOf(const CMemoryStatus& status);
// Linux overcommits, so a control group's memory limit is the real ceiling: the physical total is capped at the
// limit and the page file at what the group has left. A limit of 0 changes nothing.
CMemoryStatus CappedByCgroup(CMemoryStatus status, std::uint64_t limit, std::uint64_t usage);
// An address-space limit (ulimit -v) is a ceiling too: the physical total is capped at the limit, of which the
// budget then takes half. Not at what the limit leaves: every thread's stack and heap reserve address space
// beyond what they use, and one job must get one budget at any thread count.
CMemoryStatus CappedByAddressSpace(CMemoryStatus status);
// The allocator's arenas a process may keep under an address-space limit: each reserves 64 MB, and together they
// take at most an eighth of the limit (at least one), where a thread each would take the half the budget leaves
// to everything else. Set when the library is loaded.
int HeapArenasWithin(std::uint64_t addressSpaceLimit);
// The budget of the grids that size themselves to the machine: MemoryBudgetOf the status capped by the
// process's control group and its address space, or what the installed budget function says.
std::uint64_t GetMemoryBudget();
// Replaces the budget (null puts the system's figures back) and returns the previous function; lets tests
// give a box set a budget of their choice.
using MemoryBudgetFunction = std::uint64_t (*)();
MemoryBudgetFunction SetMemoryBudgetFunction(MemoryBudgetFunction budget);
// 100 - trunc(100 * min(available physical + page file, available virtual) / min(total physical + page file,
// total virtual)), kept within 0..100.
unsigned MemoryLoadPercentOf(const CMemoryStatus& status);
unsigned GetMemoryLoadPercent();
