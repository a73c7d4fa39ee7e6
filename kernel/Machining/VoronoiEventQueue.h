#pragma once
// The sweep's queue of pending vertices: increasing radius, equal radii in the order they were pushed. A heap of
// eight children per node whose radii lie apart from the rest, each group of eight on one cache line: a pop on a
// large diagram reads one line per level, about a third of the levels of a binary heap.
//
// The first few entries in order are held apart, sorted, in front of the heap, so that the sweep knows its next
// events several events ahead and can ask for what they read. A push nearer than the last of them takes its
// place and sends that one to the heap with its push order; a pop refills them from the heap's top.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Runtime/SystemMemory.h"

template <class T>
class VoronoiEventQueue {
public:
  VoronoiEventQueue() = default;
  VoronoiEventQueue(const VoronoiEventQueue&) = delete;
  VoronoiEventQueue& operator=(const VoronoiEventQueue&) = delete;

  // Room for n entries at once; memory is only touched as entries arrive.
  void Reserve(size_t n) {
    if (n > capacity_) Grow(n);
  }
  // The queue's next entries are held apart from the heap: the entry k places after the top (0: the top) unless
  // nearer ones are pushed first, for k below kAhead; null beyond.
  static constexpr size_t kAhead = 4;

  bool Empty() const { return frontSize_ == 0; }
  size_t Size() const { return frontSize_ + size_; }
  T* Top() const { return front_[0].item.value; }
  T* Ahead(size_t k) const { return k < frontSize_ ? front_[k].item.value : nullptr; }

  void Push(double radius, T* value) {
    const Entry entry{radius, {sequence_++, value}};
    if (frontSize_ == kAhead) {
      // Pushed last, the entry follows every one of equal radius.
      if (!(radius < front_[kAhead - 1].radius)) return HeapPush(entry);
      HeapPush(front_[--frontSize_]);
    }
    size_t k = frontSize_++;
    for (; k > 0 && radius < front_[k - 1].radius; --k) front_[k] = front_[k - 1];
    front_[k] = entry;
  }

  void Pop() {
    std::copy(front_ + 1, front_ + frontSize_, front_);
    --frontSize_;
    if (size_ == 0) return;
    front_[frontSize_++] = {keys_[0], items_[0]};
    HeapPop();
  }

private:
  static constexpr size_t kArity = 8;
  static constexpr size_t kLine = 64;
  struct Item {
    int64_t sequence;
    T* value;
  };
  struct Entry {
    double radius;
    Item item;
  };

  void HeapPush(const Entry& entry) {
    if (size_ == capacity_) Grow(std::max<size_t>(64, 2 * capacity_));
    const double radius = entry.radius;
    const Item item = entry.item;
    size_t hole = size_++;
    while (hole > 0) {
      const size_t parent = (hole - 1) / kArity;
      if (!Earlier(radius, item.sequence, keys_[parent], items_[parent].sequence)) break;
      keys_[hole] = keys_[parent];
      items_[hole] = items_[parent];
      hole = parent;
    }
    keys_[hole] = radius;
    items_[hole] = item;
  }

  void HeapPop() {
    if (--size_ == 0) return;
    const double radius = keys_[size_];
    const Item item = items_[size_];
    size_t hole = 0;
    for (;;) {
      const size_t first = kArity * hole + 1;
      if (first >= size_) break;
      const size_t last = std::min(first + kArity, size_);
      size_t best = first;
      for (size_t c = first + 1; c < last; ++c)
        if (Before(c, best)) best = c;
      if (!Earlier(keys_[best], items_[best].sequence, radius, item.sequence)) break;
      keys_[hole] = keys_[best];
      items_[hole] = items_[best];
      hole = best;
    }
    keys_[hole] = radius;
    items_[hole] = item;
  }

  struct Free {
    void operator()(void* p) const noexcept { FreeSystemMemory(p); }
  };

  // The queue's order: increasing radius, equal radii in push order.
  static bool Earlier(double radiusA, int64_t sequenceA, double radiusB, int64_t sequenceB) {
    return radiusA < radiusB || (radiusA == radiusB && sequenceA < sequenceB);
  }
  bool Before(size_t a, size_t b) const { return Earlier(keys_[a], items_[a].sequence, keys_[b], items_[b].sequence); }

  void Grow(size_t capacity) {
    // The children of node i start at 8i + 1: key 1 on a line boundary puts every group on one line.
    std::unique_ptr<void, Free> keyBlock(AllocateSystemMemory((capacity + kArity) * sizeof(double) + kLine));
    std::unique_ptr<void, Free> itemBlock(AllocateSystemMemory(capacity * sizeof(Item)));
    const auto base = reinterpret_cast<std::uintptr_t>(keyBlock.get()) + kLine;
    double* keys = reinterpret_cast<double*>((base & ~(kLine - 1)) - sizeof(double));
    Item* items = static_cast<Item*>(itemBlock.get());
    std::copy(keys_, keys_ + size_, keys);
    std::copy(items_, items_ + size_, items);
    keyBlock_ = std::move(keyBlock);
    itemBlock_ = std::move(itemBlock);
    keys_ = keys;
    items_ = items;
    capacity_ = capacity;
  }

  std::unique_ptr<void, Free> keyBlock_;
  std::unique_ptr<void, Free> itemBlock_;
  double* keys_ = nullptr;
  Item* items_ = nullptr;
  Entry front_[kAhead];
  size_t frontSize_ = 0;
  size_t size_ = 0;  // entries in the heap
  size_t capacity_ = 0;
  int64_t sequence_ = 0;
};
