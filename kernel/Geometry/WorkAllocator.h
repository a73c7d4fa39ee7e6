#pragma once
// The allocator of the working (per-computation) forms of polylines and point stores: the calling thread's
// small-block heap. Persistent forms use the standard allocator and may travel with their entity.

#include <memory>
#include <type_traits>

#include "Runtime/Memory/HeapAllocator.h"

template <class T>
using WorkAllocator = HeapAllocator<T>;

// A fresh array allocator: a heap allocator holds the constructing thread's heap (made on first use).
template <class Alloc>
Alloc NewArrayAllocator() {
  if constexpr (std::is_same_v<Alloc, HeapAllocator<typename Alloc::value_type>>) return Alloc(GetThreadHeap());
  else return Alloc();
}
