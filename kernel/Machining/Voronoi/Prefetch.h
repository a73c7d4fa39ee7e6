#pragma once
// Asking for memory ahead of its use, for walks whose next objects lie all over a large structure: they arrive
// while the work before them is done. Inlined by force: a separate function that only reads memory counts as one
// without effect, and its calls are dropped.

#include <cstddef>

// The cache line holding p.
[[gnu::always_inline]] inline void PrefetchLine(const void* p) { __builtin_prefetch(p); }

// Every cache line holding one of the first Bytes bytes of an object. Fixed offsets, no loop over the lines the
// object happens to span: where the last line is also the one before, it is asked for twice, which costs less than
// a mispredicted branch.
template <std::size_t Bytes, class T>
[[gnu::always_inline]] inline void PrefetchFront(const T* object) {
  const char* bytes = reinterpret_cast<const char*>(object);
  for (std::size_t offset = 0; offset < Bytes; offset += 64) __builtin_prefetch(bytes + offset);
  __builtin_prefetch(bytes + Bytes - 1);
}
