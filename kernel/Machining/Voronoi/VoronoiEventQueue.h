#pragma once
// The sweep's queue of pending vertices: increasing radius, equal radii in the order they were pushed. A heap of
// eight children per node whose radii lie apart from the rest, each group of eight on one cache line: a pop on a
// large diagram reads one line per level, about a third of the levels of a binary heap.
//
// The first few entries in order are held apart, sorted, in front of the heap, so that the sweep knows its next
// events several events ahead and can ask for what they read. A push nearer than the last of them takes its
// place and sends that one to the heap with its push order; a pop refills them from the heap's top.
//
// The heap holds only the entries below a limit, so that it stays within the nearer caches on a large diagram:
// the others wait unordered in buckets of radius ranges above it, each push an append, and the nearest bucket
// is poured into the heap once the heap runs empty. A heap grown past its split size is cut at radii sampled
// from it into a smaller heap and buckets. Every entry keeps its push order, so the order is the one heap's.
//
// A bucket's entries lie in blocks of the thread's block cache: on a large diagram the far buckets hold most of
// the sites' first vertices, and as growing arrays they were copied at every doubling into memory the system had
// to clear first, on every pocket.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "Machining/Voronoi/VoronoiStore.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/Memory/ThreadHeap.h"

template <class T>
class VoronoiEventQueue {
public:
  // Heaps of up to a few thousand entries lie in the nearer caches. A split aims at buckets of a sixteenth of
  // the split size.
  static constexpr size_t kSplitSize = 8192;
  static constexpr size_t kLeastSplitSize = 32;
  explicit VoronoiEventQueue(size_t splitSize = kSplitSize)
      : splitSize_(std::max(splitSize, kLeastSplitSize)), splitAt_(splitSize_), heap_(GetThreadHeap()) {}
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
  size_t Size() const { return frontSize_ + size_ + waiting_; }
  T* Top() const { return front_[0].item.value; }
  T* Ahead(size_t k) const { return k < frontSize_ ? front_[k].item.value : nullptr; }

  void Push(double radius, T* value) {
    const Entry entry{radius, {sequence_++, value}};
    if (frontSize_ == kAhead) {
      // Pushed last, the entry follows every one of equal radius.
      if (!(radius < front_[kAhead - 1].radius)) return Place(entry);
      Place(front_[--frontSize_]);
    }
    size_t k = frontSize_++;
    for (; k > 0 && radius < front_[k - 1].radius; --k) front_[k] = front_[k - 1];
    front_[k] = entry;
  }

  void Pop() {
    std::copy(front_ + 1, front_ + frontSize_, front_);
    --frontSize_;
    if (size_ == 0 && !Pour()) return;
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
  // The entries from its lower end (in lowers_) up to the next bucket's, unordered.
  struct Bucket {
    explicit Bucket(CThreadHeap* heap) : entries(heap) {}
    VoronoiStore<Entry> entries;
  };

  // An entry leaving the front: into the heap below the limit, else into its bucket.
  void Place(const Entry& entry) {
    if (entry.radius < limit_ || buckets_.empty()) {
      HeapPush(entry);
      if (size_ > splitAt_) Split();
      return;
    }
    BucketFor(entry.radius).entries.push_back(entry);
    ++waiting_;
  }

  // The bucket whose range holds radius, at or above the limit: the one with the highest lower end not above it.
  Bucket& BucketFor(double radius) {
    // Lower ends decrease along the list.
    const auto at = std::partition_point(lowers_.begin(), lowers_.end(), [radius](double l) { return l > radius; });
    return buckets_[static_cast<size_t>(at - lowers_.begin())];
  }

  // Pours the nearest bucket into the empty heap; false when no entry waits. A bucket larger than the split size
  // is cut on its way in, so that the heap holds about its split size at most and stays in the pages it has
  // touched.
  bool Pour() {
    while (!buckets_.empty()) {
      const VoronoiStore<Entry> entries(std::move(buckets_.back().entries));
      buckets_.pop_back();
      lowers_.pop_back();
      limit_ = lowers_.empty() ? kNoLimit : lowers_.back();
      waiting_ -= entries.size();
      if (entries.empty()) continue;
      const auto forEach = [&entries](auto&& f) {
        for (const Entry& e : entries) f(e);
      };
      if (entries.size() <= splitAt_ || !Cut(entries.size(), forEach)) {
        for (const Entry& e : entries) Append(e);
        if (size_ > splitAt_) splitAt_ = 2 * size_;
      }
      Heapify();
      if (size_ > 0) return true;
    }
    return false;
  }

  // Cuts the heap at radii sampled from it: the entries below the first cut stay, the others go to new buckets
  // between the heap and the nearest old one.
  void Split() {
    const size_t count = size_;
    size_ = 0;
    // The entries kept are written back in place, never ahead of the one read.
    const auto forEach = [this, count](auto&& f) {
      for (size_t i = 0; i < count; ++i) f(Entry{keys_[i], items_[i]});
    };
    if (!Cut(count, forEach)) {
      // Radii all alike: the heap stays whole until it doubles.
      size_ = count;
      splitAt_ = 2 * size_;
      return;
    }
    Heapify();
  }

  // Cuts count entries, visited in a fixed order by forEach, at radii sampled from them: those below the first
  // cut are appended to the heap, unordered, and the others go to new buckets between the heap and the nearest
  // old one. False, with nothing moved, when their radii are all alike.
  template <class ForEach>
  bool Cut(size_t count, const ForEach& forEach) {
    constexpr size_t kSamples = 4096;
    const size_t step = std::max<size_t>(1, count / kSamples);
    std::vector<double> sample;
    sample.reserve(count / step + 1);
    size_t at = 0;
    forEach([&](const Entry& e) {
      if (at++ % step == 0 && !std::isnan(e.radius)) sample.push_back(e.radius);
    });
    std::sort(sample.begin(), sample.end());
    const size_t cuts = count / (splitSize_ / 16) - 1;
    std::vector<double> lowers;
    for (size_t k = cuts; k >= 1 && !sample.empty(); --k) {
      const double cut = sample[k * sample.size() / (cuts + 1)];
      if (cut > sample.front() && (lowers.empty() || cut < lowers.back())) lowers.push_back(cut);
    }
    if (lowers.empty()) return false;
    for (double lower : lowers) {
      buckets_.emplace_back(heap_);
      lowers_.push_back(lower);
    }
    limit_ = lowers.back();
    forEach([&](const Entry& e) {
      if (e.radius < limit_) {
        Append(e);
      } else {
        BucketFor(e.radius).entries.push_back(e);
        ++waiting_;
      }
    });
    splitAt_ = splitSize_;
    return true;
  }

  // An entry at the heap's end, out of order until the heap is made again.
  void Append(const Entry& e) {
    if (size_ == capacity_) Grow(std::max<size_t>(64, 2 * capacity_));
    keys_[size_] = e.radius;
    items_[size_] = e.item;
    ++size_;
  }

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
    SiftDown(0, keys_[size_], items_[size_]);
  }

  void Heapify() {
    if (size_ < 2) return;
    for (size_t i = (size_ - 2) / kArity + 1; i-- > 0;) SiftDown(i, keys_[i], items_[i]);
  }

  // Places the entry at the hole or below it, moving nearer children up.
  void SiftDown(size_t hole, const double radius, const Item item) {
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
  static constexpr double kNoLimit = std::numeric_limits<double>::infinity();
  // The heap holds the entries below the limit, the nearest bucket's lower end.
  double limit_ = kNoLimit;
  // The buckets farthest first, and their lower ends.
  std::vector<Bucket> buckets_;
  std::vector<double> lowers_;
  size_t waiting_ = 0;  // entries in the buckets
  size_t splitSize_;
  size_t splitAt_;
  CThreadHeap* heap_;
};
