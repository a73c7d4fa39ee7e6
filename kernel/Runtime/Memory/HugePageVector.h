#pragma once
// Sizing a large fresh vector: huge pages asked for before its pages are first touched, which spares the fill
// most of its page faults, and the first touch spread over `parts` threads, since the faults of a fresh block
// cost more than setting its values.

#include <cstddef>

#include "Runtime/ThreadParts.h"
#include "platform/MemoryAdvice.h"

template <class V>
void SizeOnHugePages(V& v, std::size_t n, int parts) {
  v.clear();
  v.shrink_to_fit();
  v.reserve(n);
  const std::size_t bytes = n * sizeof(typename V::value_type);
  platform::AdviseHugePages(v.data(), bytes);
  ZeroInParts(v.data(), bytes, parts);
  v.resize(n);
}
