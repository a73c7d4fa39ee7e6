/*
 * Allocates through malloc or an installed function; on failure it runs the new-handler and tries
 * again, until a block comes or an exception ends the loop.
 */
#include "Runtime/SystemMemory.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<SystemAllocateFunction> g_allocate{nullptr};
}

void ThrowBadAllocation() { throw CBadAllocation(); }

void* AllocateSystemMemory(std::size_t bytes) {
  // malloc(0) may return null, which the loop would take for a failure.
  if (bytes == 0) bytes = 1;
  for (;;) {
    const SystemAllocateFunction allocate = g_allocate.load(std::memory_order_acquire);
    void* block = allocate ? allocate(bytes) : std::malloc(bytes);
    if (block) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) ThrowBadAllocation();
    // A handler that gives up throws; whatever out-of-memory exception it throws, callers see the kernel's.
    try {
      handler();
    } catch (const std::bad_alloc&) {
      ThrowBadAllocation();
    }
  }
}

// Blocks from an installed function are released here too, so free must accept them.
void FreeSystemMemory(void* block) noexcept { std::free(block); }

SystemAllocateFunction SetSystemAllocateFunction(SystemAllocateFunction allocate) {
  return g_allocate.exchange(allocate, std::memory_order_acq_rel);
}
