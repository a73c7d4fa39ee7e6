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

// The full name of the user the process runs as (the first field of the account's comment), or empty.
std::string UserFullName();

// True when a tracer (a debugger) is attached to the process.
bool IsDebuggerAttached();

}  // namespace platform
