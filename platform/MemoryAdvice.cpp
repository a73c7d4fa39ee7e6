/*
 * Shrinks the block to its whole 2 MB pages and advises the kernel on those alone.
 */
#include "platform/MemoryAdvice.h"

#include <cstdint>
#include <sys/mman.h>

namespace platform {

void AdviseHugePages(void* block, std::size_t bytes) {
  constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
  if (!block || bytes < 2 * kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  // A 5 MB block starting at 1 MB gives 2 MB to 6 MB.
  const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1), end = (start + bytes) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace platform
