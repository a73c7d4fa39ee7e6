/*
 * Hands out memory blocks by size class and keeps returned ones in per-thread lists, so a thread's
 * next request of that class can skip the system. Take pops from the calling thread's list and
 * falls back to a system allocation; Give pushes back, or frees the block when the list's byte
 * limit is reached or the thread's cache is gone. The lists need no lock, and only the count of
 * system blocks is shared between threads. A block must be given back with the size class it was
 * taken with, since that decides how it is freed.
 */
#include "Machining/VoronoiBlockCache.h"

#include <atomic>
#include <cstring>

#include "Runtime/SystemMemory.h"

// Kept blocks are poisoned but for their link, so the address sanitizer still catches a store used after clear.
#if defined(__SANITIZE_ADDRESS__)
#define MILLROOK_BLOCK_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MILLROOK_BLOCK_POISONING 1
#endif
#endif
#ifdef MILLROOK_BLOCK_POISONING
#include <sanitizer/asan_interface.h>
#define BLOCK_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define BLOCK_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define BLOCK_POISON(address, size) ((void)(address), (void)(size))
#define BLOCK_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr int kLargest = VoronoiBlockCache::kSizeClasses - 1;
constexpr std::size_t kHugePage = VoronoiBlockCache::kLargestBlockBytes;

// Counts blocks held from the system by all threads, kept ones included. Relaxed order is enough
// because no other data depends on it.
std::atomic<std::int64_t> g_systemBlocks{0};

// A largest block sits on a huge-page boundary inside an allocation of twice its size; the allocation's start
// is kept in the word before it.
void* AllocateHugeBlock() {
  // The extra 16 bytes leave room for the saved pointer even when raw already lies on a boundary.
  // In the worst case rounding up adds kHugePage - 1, so the block ends at raw + 2 * kHugePage +
  // 15, still inside. The mask needs kHugePage to be a power of two.
  char* raw = static_cast<char*>(AllocateSystemMemory(2 * kHugePage + 16));
  const auto start = reinterpret_cast<std::uintptr_t>(raw) + 16;
  char* block = reinterpret_cast<char*>((start + kHugePage - 1) & ~(kHugePage - 1));
  std::memcpy(block - sizeof(char*), &raw, sizeof(char*));
  PreferHugePages(block, kHugePage);
  return block;
}

void* AllocateBlock(int sizeClass) {
  void* block = sizeClass == kLargest ? AllocateHugeBlock()
                                      : AllocateSystemMemory(VoronoiBlockCache::ClassBytes(sizeClass));
  g_systemBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void FreeBlock(void* block, int sizeClass) noexcept {
  g_systemBlocks.fetch_sub(1, std::memory_order_relaxed);
  if (sizeClass != kLargest) {
    FreeSystemMemory(block);
    return;
  }
  char* raw;
  std::memcpy(&raw, static_cast<char*>(block) - sizeof(char*), sizeof(char*));
  FreeSystemMemory(raw);
}

// The link lives in the kept block's own first bytes, so keeping a block allocates nothing.
struct KeptBlock {
  KeptBlock* next;
};

class ThreadBlocks {
public:
  ~ThreadBlocks() {
    for (int c = 0; c < VoronoiBlockCache::kSizeClasses; ++c)
      while (void* block = Pop(c)) FreeBlock(block, c);
  }

  void* Pop(int sizeClass) noexcept {
    KeptBlock* block = heads_[sizeClass];
    if (!block) return nullptr;
    // The whole block is opened again before it leaves the list; its old contents are not cleared.
    BLOCK_UNPOISON(block, VoronoiBlockCache::ClassBytes(sizeClass));
    heads_[sizeClass] = block->next;
    --statistics_.keptBlocks;
    statistics_.keptBytes -= VoronoiBlockCache::ClassBytes(sizeClass);
    return block;
  }

  bool Push(void* block, int sizeClass) noexcept {
    const std::size_t bytes = VoronoiBlockCache::ClassBytes(sizeClass);
    // The limit covers all size classes together. On false the block is untouched and still the
    // caller's to free.
    if (statistics_.keptBytes + bytes > VoronoiBlockCache::kKeptBytes) return false;
    KeptBlock* kept = static_cast<KeptBlock*>(block);
    kept->next = heads_[sizeClass];
    heads_[sizeClass] = kept;
    BLOCK_POISON(static_cast<char*>(block) + sizeof(KeptBlock), bytes - sizeof(KeptBlock));
    ++statistics_.keptBlocks;
    statistics_.keptBytes += bytes;
    return true;
  }

  const VoronoiBlockCache::Statistics& Statistics() const noexcept { return statistics_; }

private:
  KeptBlock* heads_[VoronoiBlockCache::kSizeClasses] = {};
  VoronoiBlockCache::Statistics statistics_;
};

// Set once the thread's cache is destroyed: a store cleared later in the thread's exit frees its blocks.
thread_local bool t_cacheGone = false;

struct ThreadBlocksSlot {
  ThreadBlocks blocks;
  // This body runs before the blocks member is destroyed, so the flag is already set while the
  // kept blocks are being freed.
  ~ThreadBlocksSlot() { t_cacheGone = true; }
};

ThreadBlocks* ThreadCache() noexcept {
  // Must come before the slot is touched, or a late call would reach a destroyed object.
  if (t_cacheGone) return nullptr;
  thread_local ThreadBlocksSlot slot;
  return &slot.blocks;
}

}  // namespace

void* VoronoiBlockCache::Take(int sizeClass) {
  if (ThreadBlocks* cache = ThreadCache())
    if (void* block = cache->Pop(sizeClass)) return block;
  return AllocateBlock(sizeClass);
}

// A block taken on another thread joins the list of the thread that gives it back.
void VoronoiBlockCache::Give(void* block, int sizeClass) noexcept {
  if (!block) return;
  ThreadBlocks* cache = ThreadCache();
  if (!cache || !cache->Push(block, sizeClass)) FreeBlock(block, sizeClass);
}

VoronoiBlockCache::Statistics VoronoiBlockCache::ThreadStatistics() noexcept {
  const ThreadBlocks* cache = ThreadCache();
  return cache ? cache->Statistics() : Statistics{};
}

std::int64_t VoronoiBlockCache::SystemBlocks() noexcept { return g_systemBlocks.load(std::memory_order_relaxed); }
