#pragma once
// Asking for memory ahead of its use, for walks whose next objects lie all over a large structure: they arrive
// while the work before them is done. Inlined by force: a separate function that only reads memory counts as one
// without effect, and its calls are dropped.

#include <cstddef>

// The cache line holding p.
[[gnu::always_inline]] inline void PrefetchLine(const void* p) { __builtin_prefetch(p); }

// Every cache line of an object.
template <class T>
[[gnu::always_inline]] inline void PrefetchObject(const T* object) {
  const char* bytes = reinterpret_cast<const char*>(object);
  for (std::size_t offset = 0; offset < sizeof(T); offset += 64) __builtin_prefetch(bytes + offset);
  __builtin_prefetch(bytes + sizeof(T) - 1);
}
