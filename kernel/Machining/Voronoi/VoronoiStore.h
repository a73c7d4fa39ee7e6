#pragma once
// The append-only stores that a Voronoi diagram and its sweep keep their objects in, on the thread's block cache.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Machining/Voronoi/VoronoiBlockCache.h"
#include "Runtime/Memory/HeapAllocator.h"

template <class T>
using VoronoiHeapVector = std::vector<T, HeapAllocator<T>>;

// An append-only store of diagram objects: elements keep their address until the store is cleared and are
// visited in the order they were added. Blocks grow from one page to one huge page, so a small pocket's diagram
// stays small and a large one is one pass over long runs of memory; they come from the thread's block cache and
// go back to it on clear, so the next diagram finds them touched.
template <class T>
class VoronoiStore {
  static_assert(std::is_trivially_destructible_v<T>, "a store is cleared without running destructors");
  static_assert(alignof(T) <= 16 && sizeof(T) <= VoronoiBlockCache::kSmallestBlockBytes);
  struct Block {
    T* data;
    uint32_t size;
    uint32_t capacity;
  };

public:
  explicit VoronoiStore(CThreadHeap* heap) : blocks_(HeapAllocator<Block>(heap)) {}
  VoronoiStore(VoronoiStore&& other) noexcept : blocks_(std::move(other.blocks_)), size_(other.size_) {
    other.blocks_.clear();
    other.size_ = 0;
  }
  VoronoiStore(const VoronoiStore&) = delete;
  VoronoiStore& operator=(const VoronoiStore&) = delete;
  VoronoiStore& operator=(VoronoiStore&&) = delete;
  ~VoronoiStore() { clear(); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (blocks_.empty() || blocks_.back().size == blocks_.back().capacity) AddBlock();
    Block& block = blocks_.back();
    T* element = ::new (static_cast<void*>(block.data + block.size)) T(std::forward<Args>(args)...);
    ++block.size;
    ++size_;
    return *element;
  }
  T& push_back(const T& value) { return emplace_back(value); }
  T& back() { return blocks_.back().data[blocks_.back().size - 1]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() {
    for (size_t i = 0; i < blocks_.size(); ++i) VoronoiBlockCache::Give(blocks_[i].data, SizeClassOf(i));
    blocks_.clear();
    size_ = 0;
  }

  template <class V, class B>
  class Iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<V>;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;
    Iterator() = default;
    explicit Iterator(B* block) : block_(block) {}
    V& operator*() const { return block_->data[index_]; }
    V* operator->() const { return block_->data + index_; }
    Iterator& operator++() {
      // A block is added with its first element, so none is empty.
      if (++index_ == block_->size) ++block_, index_ = 0;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& o) const { return block_ == o.block_ && index_ == o.index_; }

  private:
    B* block_ = nullptr;
    uint32_t index_ = 0;
  };
  using iterator = Iterator<T, Block>;
  using const_iterator = Iterator<const T, const Block>;

  iterator begin() { return iterator(blocks_.data()); }
  iterator end() { return iterator(blocks_.data() + blocks_.size()); }
  const_iterator begin() const { return const_iterator(blocks_.data()); }
  const_iterator end() const { return const_iterator(blocks_.data() + blocks_.size()); }

private:
  static int SizeClassOf(size_t blockIndex) {
    return static_cast<int>(std::min<size_t>(blockIndex, VoronoiBlockCache::kSizeClasses - 1));
  }

  void AddBlock() {
    // Room first, so that a block once taken always reaches the list and goes back on clear.
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(std::max<size_t>(16, 2 * blocks_.capacity()));
    const int sizeClass = SizeClassOf(blocks_.size());
    T* data = static_cast<T*>(VoronoiBlockCache::Take(sizeClass));
    const auto capacity = static_cast<uint32_t>(VoronoiBlockCache::ClassBytes(sizeClass) / sizeof(T));
    blocks_.push_back({data, 0, capacity});
  }

  VoronoiHeapVector<Block> blocks_;
  size_t size_ = 0;
};
