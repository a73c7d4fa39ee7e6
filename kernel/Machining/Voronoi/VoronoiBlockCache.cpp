#include "Machining/Voronoi/VoronoiBlockCache.h"

#include <sys/mman.h>

#include <atomic>

#include "Runtime/Memory/SystemMemory.h"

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

std::atomic<std::int64_t> g_systemBlocks{0};

void* MapHugePages(std::size_t count) {
  void* raw = mmap(nullptr, count * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return raw == MAP_FAILED ? nullptr : raw;
}

// Largest blocks side by side on a huge-page boundary, each of which can be unmapped alone. From the heap they
// would often be memory the heap once handed out in small pages, where no huge page comes, or memory it has
// just given back, faulted in again page by page.
void* AllocateHugeBlocks(std::size_t count) {
  // One more page than asked, for the alignment.
  void* raw = MapHugePages(count + 1);
  if (!raw) {
    // The kernel's out-of-memory rules: the new handler's chance to make room, or the exception.
    FreeSystemMemory(AllocateSystemMemory((count + 1) * kHugePage));
    raw = MapHugePages(count + 1);
    if (!raw) ThrowBadAllocation();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = first + count * kHugePage;
  if (first > start) munmap(raw, first - start);
  if (end < start + (count + 1) * kHugePage)
    munmap(reinterpret_cast<void*>(end), start + (count + 1) * kHugePage - end);
  PreferHugePages(reinterpret_cast<void*>(first), count * kHugePage);
  g_systemBlocks.fetch_add(static_cast<std::int64_t>(count), std::memory_order_relaxed);
  return reinterpret_cast<void*>(first);
}

void* AllocateBlock(int sizeClass) {
  if (sizeClass == kLargest) return AllocateHugeBlocks(1);
  void* block = AllocateSystemMemory(VoronoiBlockCache::ClassBytes(sizeClass));
  g_systemBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void FreeBlock(void* block, int sizeClass) noexcept {
  g_systemBlocks.fetch_sub(1, std::memory_order_relaxed);
  if (sizeClass == kLargest) munmap(block, kHugePage);
  else FreeSystemMemory(block);
}

struct KeptBlock {
  KeptBlock* next;
};

// A released block's pages may be taken by the system at any time, so its list lies outside it: a write into
// the block would also tell the system to keep them.
bool ReleaseToSystem(void* block) noexcept {
#ifdef MADV_FREE
  return madvise(block, kHugePage, MADV_FREE) == 0;
#else
  (void)block;
  return false;
#endif
}

class ThreadBlocks {
public:
  ~ThreadBlocks() {
    for (int c = 0; c < VoronoiBlockCache::kSizeClasses; ++c)
      while (void* block = Pop(c)) FreeBlock(block, c);
  }

  void* Pop(int sizeClass) noexcept {
    KeptBlock* block = heads_[sizeClass];
    if (!block && sizeClass == kLargest && statistics_.releasedBlocks > 0) {
      void* released = released_[--statistics_.releasedBlocks];
      BLOCK_UNPOISON(released, kHugePage);
      return released;
    }
    if (!block) return nullptr;
    BLOCK_UNPOISON(block, VoronoiBlockCache::ClassBytes(sizeClass));
    heads_[sizeClass] = block->next;
    --statistics_.keptBlocks;
    statistics_.keptBytes -= VoronoiBlockCache::ClassBytes(sizeClass);
    return block;
  }

  bool Push(void* block, int sizeClass) noexcept {
    const std::size_t bytes = VoronoiBlockCache::ClassBytes(sizeClass);
    if (retentions_ == 0 && statistics_.keptBytes + bytes > VoronoiBlockCache::kKeptBytes)
      return Release(block, sizeClass);
    KeptBlock* kept = static_cast<KeptBlock*>(block);
    kept->next = heads_[sizeClass];
    heads_[sizeClass] = kept;
    BLOCK_POISON(static_cast<char*>(block) + sizeof(KeptBlock), bytes - sizeof(KeptBlock));
    ++statistics_.keptBlocks;
    statistics_.keptBytes += bytes;
    return true;
  }

  const VoronoiBlockCache::Statistics& Statistics() const noexcept { return statistics_; }

  void Retain() noexcept { ++retentions_; }
  void EndRetention() noexcept {
    if (--retentions_ > 0) return;
    for (int c = VoronoiBlockCache::kSizeClasses - 1; c >= 0; --c)
      while (statistics_.keptBytes > VoronoiBlockCache::kKeptBytes && heads_[c]) {
        void* block = Pop(c);
        if (!Release(block, c)) FreeBlock(block, c);
      }
  }

private:
  // A largest block beyond the bound, released while there is room in the list; false for a block to free.
  bool Release(void* block, int sizeClass) noexcept {
    if (sizeClass != kLargest || statistics_.releasedBlocks == VoronoiBlockCache::kReleasedBlocks) return false;
    if (!ReleaseToSystem(block)) return false;
    BLOCK_POISON(block, kHugePage);
    released_[statistics_.releasedBlocks++] = block;
    return true;
  }

  int retentions_ = 0;
  void* released_[VoronoiBlockCache::kReleasedBlocks] = {};
  KeptBlock* heads_[VoronoiBlockCache::kSizeClasses] = {};
  VoronoiBlockCache::Statistics statistics_;
};

// Set once the thread's cache is destroyed: a store cleared later in the thread's exit frees its blocks.
thread_local bool t_cacheGone = false;

struct ThreadBlocksSlot {
  ThreadBlocks blocks;
  ~ThreadBlocksSlot() { t_cacheGone = true; }
};

ThreadBlocks* ThreadCache() noexcept {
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

void VoronoiBlockCache::Give(void* block, int sizeClass) noexcept {
  if (!block) return;
  ThreadBlocks* cache = ThreadCache();
  if (!cache || !cache->Push(block, sizeClass)) FreeBlock(block, sizeClass);
}

VoronoiBlockCache::Retention::Retention() noexcept {
  if (ThreadBlocks* cache = ThreadCache()) cache->Retain();
}

VoronoiBlockCache::Retention::~Retention() {
  if (ThreadBlocks* cache = ThreadCache()) cache->EndRetention();
}

VoronoiBlockCache::Room::Room(std::size_t bytes)
    : data_(nullptr), blocks_(bytes < kLeastRoomBytes ? 0 : (bytes + kHugePage - 1) / kHugePage) {
  data_ = blocks_ == 0 ? AllocateSystemMemory(bytes == 0 ? 1 : bytes) : AllocateHugeBlocks(blocks_);
}

VoronoiBlockCache::Room::~Room() {
  if (blocks_ == 0) FreeSystemMemory(data_);
  for (std::size_t i = 0; i < blocks_; ++i) Give(static_cast<char*>(data_) + i * kHugePage, kLargest);
}

VoronoiBlockCache::Statistics VoronoiBlockCache::ThreadStatistics() noexcept {
  const ThreadBlocks* cache = ThreadCache();
  return cache ? cache->Statistics() : Statistics{};
}

std::int64_t VoronoiBlockCache::SystemBlocks() noexcept { return g_systemBlocks.load(std::memory_order_relaxed); }
