#pragma once
// The standard allocator over a CThreadHeap: std::vector<int, HeapAllocator<int>> v(HeapAllocator<int>(heap)).
// Without a heap it takes memory from the standard allocator. A container on a thread's heap must be built,
// changed and destroyed on that thread, and must not outlive the heap.

#include <cstddef>
#include <limits>
#include <memory>
#include <type_traits>

#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/Memory/ThreadHeap.h"

template <typename T>
class HeapAllocator {
public:
  using value_type = T;
  // Containers that swap or assign take the other's heap with its blocks.
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  HeapAllocator() noexcept = default;
  explicit HeapAllocator(CThreadHeap* heap) noexcept : heap_(heap) {}
  template <typename U>
  HeapAllocator(const HeapAllocator<U>& other) noexcept : heap_(other.Heap()) {}

  CThreadHeap* Heap() const noexcept { return heap_; }

  // Zero elements give null without touching the heap.
  T* Allocate(std::size_t count) {
    static_assert(alignof(T) <= CThreadHeap::kGranularity, "the thread heap aligns blocks to 8 bytes");
    if (count == 0) return nullptr;
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) ThrowBadAllocation();
    if (!heap_) return std::allocator<T>().allocate(count);
    return static_cast<T*>(heap_->Allocate(count * sizeof(T)));
  }
  void Deallocate(T* block, std::size_t count) noexcept {
    if (!block) return;
    if (!heap_) std::allocator<T>().deallocate(block, count);
    else heap_->Free(block, count * sizeof(T));
  }

  T* allocate(std::size_t count) { return Allocate(count); }
  void deallocate(T* block, std::size_t count) noexcept { Deallocate(block, count); }

  template <typename U>
  bool operator==(const HeapAllocator<U>& other) const noexcept { return heap_ == other.Heap(); }

private:
  CThreadHeap* heap_ = nullptr;
};

// An allocator on the calling thread's heap.
template <typename T>
HeapAllocator<T> ThreadHeapAllocator() {
  return HeapAllocator<T>(GetThreadHeap());
}
