#pragma once
// Hints to the system about how a block of memory will be used.

#include <cstddef>

namespace platform {

// Asks for huge pages on the whole 2 MB pages inside the block (blocks under 4 MB are left alone); a hint only,
// ignored where the system does not offer it.
void AdviseHugePages(void* block, std::size_t bytes);

}  // namespace platform
