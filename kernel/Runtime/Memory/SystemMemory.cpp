/*
 * Allocates in a retry loop like that of operator new: after each refusal the new handler runs and
 * the request is tried again, until it succeeds or an exception ends it. A replacement function
 * can stand in for malloc, but blocks still go back through free, so it must return memory that
 * free accepts.
 */
#include "Runtime/Memory/SystemMemory.h"

#include <sys/mman.h>

#include <cstdint>

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<SystemAllocateFunction> g_allocate{nullptr};
}

void ThrowBadAllocation() { throw CBadAllocation(); }

void* AllocateSystemMemory(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  for (;;) {
    const SystemAllocateFunction allocate = g_allocate.load(std::memory_order_acquire);
    void* block = allocate ? allocate(bytes) : std::malloc(bytes);
    if (block) return block;
    // Read anew in each round, because a handler may install another one or remove itself.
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

void FreeSystemMemory(void* block) noexcept { std::free(block); }

SystemAllocateFunction SetSystemAllocateFunction(SystemAllocateFunction allocate) {
  return g_allocate.exchange(allocate, std::memory_order_acq_rel);
}

void PreferHugePages(const void* data, std::size_t bytes) noexcept {
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // The start rounds up and the end down: 3 MiB starting at address 1 MiB advises only 2 MiB to 4
  // MiB. A range without a whole huge page makes no call.
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
