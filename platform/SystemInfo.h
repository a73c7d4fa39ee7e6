#pragma once
// Processor count, memory figures, the user's name and the debugger, read from the system.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The processors this process may run on (its affinity), at least 1.
unsigned ProcessorCount();

// Memory figures in bytes, all 64-bit. "Commit" is what can still be backed: RAM plus swap.
struct MemoryFigures {
  std::uint64_t totalPhysical = 0;
  std::uint64_t availablePhysical = 0;
  std::uint64_t totalCommit = 0;
  std::uint64_t availableCommit = 0;
  std::uint64_t totalVirtual = 0;
  std::uint64_t availableVirtual = 0;
};
MemoryFigures ReadMemoryFigures();
// The figures from the text of /proc/meminfo (physical and commit only); fields that are missing stay 0.
MemoryFigures ParseMemInfo(std::string_view text);

// The memory limit of the process's control group (cgroup v2 memory.max, else v1 memory.limit_in_bytes) and
// what the group uses now; limit 0 when no limit applies.
struct CgroupMemory {
  std::uint64_t limit = 0;
  std::uint64_t usage = 0;
};
CgroupMemory ReadCgroupMemory();
// A limit file's text: "max", a value beyond 2^62 (the v1 form of no limit) or text that is no number give 0.
std::uint64_t ParseCgroupLimit(std::string_view text);
// The group path of a controller in the text of /proc/self/cgroup: the v2 line "0::PATH" when `controller` is
// empty, else the v1 line naming it; empty when absent.
std::string CgroupPathOf(std::string_view procCgroupText, std::string_view controller);

// The full name of the user the process runs as (the first field of the account's comment), or empty.
std::string UserFullName();

// True when a tracer (a debugger) is attached to the process.
bool IsDebuggerAttached();

}  // namespace platform
