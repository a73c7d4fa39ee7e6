#pragma once
// Asking for memory ahead of its use, for walks whose next objects lie all over a large structure: they arrive
// while the work before them is done. Inlined by force: a separate function that only reads memory counts as one
// without effect, and its calls are dropped.

#include <cstddef>
#include <cstdint>

// The cache line holding p.
[[gnu::always_inline]] inline void PrefetchLine(const void* p) { __builtin_prefetch(p); }

// Every cache line holding one of the first `bytes` bytes of an object, each asked for once: the lines in flight,
// not how early they are asked for, limit a walk over cold memory.
template <class T>
[[gnu::always_inline]] inline void PrefetchFront(const T* object, std::size_t bytes) {
  const auto first = reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t{63};
  const auto last = (reinterpret_cast<std::uintptr_t>(object) + bytes - 1) & ~std::uintptr_t{63};
  for (std::uintptr_t line = first; line <= last; line += 64) __builtin_prefetch(reinterpret_cast<const void*>(line));
}
