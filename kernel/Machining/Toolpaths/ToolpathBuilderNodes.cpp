#include "Machining/Toolpaths/ToolpathBuilderNodes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t alignment) { return (bytes + alignment - 1) / alignment * alignment; }

// One 2 MB block on a 2 MB boundary, so that the whole block can be one huge page.
void* MapBlock() {
  constexpr std::size_t size = CBuilderNodePool::kBlockBytes;
  void* mapped = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + size - 1) & ~(size - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + 2 * size, alignedEnd = aligned + size;
  if (end > alignedEnd) munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, size, MADV_HUGEPAGE);
  return block;
}

// The shared pools. Constant-initialised, so that it is there before any code of the library runs; destroyed
// when the library is unloaded or the program ends, after every static object constructed later.
struct SharedPoolRegistry {
  constexpr SharedPoolRegistry() = default;
  ~SharedPoolRegistry() {
    std::lock_guard<std::mutex> lock(mutex);
    std::erase_if(pools, [](CBuilderNodePool* pool) {
      if (pool->GetStatistics().liveNodes > 0) return false;
      delete pool;
      return true;
    });
  }
  std::mutex mutex;
  std::vector<CBuilderNodePool*> pools;
};
constinit SharedPoolRegistry sharedPools;

}  // namespace

CBuilderNodePool::CBuilderNodePool(std::size_t nodeBytes, std::size_t alignment)
    : nodeBytes_(RoundUp(std::max(nodeBytes, sizeof(FreeNode)), std::max(alignment, alignof(FreeNode)))),
      headerBytes_(RoundUp(sizeof(Block), std::max(alignment, alignof(FreeNode)))) {}

CBuilderNodePool::~CBuilderNodePool() {
  for (Block* block : {used_, kept_})
    while (block) {
      Block* next = block->next;
      munmap(block, kBlockBytes);
      block = next;
    }
  for (std::size_t k = 0; k < lazyCount_; ++k) munmap(lazy_[k], kBlockBytes);
}

void CBuilderNodePool::TakeBlock() {
  Block* block;
  if (kept_) {
    block = kept_;
    kept_ = block->next;
    --keptCount_;
  } else if (lazyCount_ > 0) {
    // Whatever the system left of its contents, every byte carved from it is written before it is read.
    block = static_cast<Block*>(lazy_[--lazyCount_]);
  } else {
    block = static_cast<Block*>(MapBlock());
  }
  block->next = used_;
  used_ = block;
  ++usedCount_;
  cursor_ = reinterpret_cast<char*>(block) + headerBytes_;
  end_ = reinterpret_cast<char*>(block) + headerBytes_ + (kBlockBytes - headerBytes_) / nodeBytes_ * nodeBytes_;
}

void* CBuilderNodePool::Allocate() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (free_) {
    FreeNode* node = free_;
    free_ = node->next;
    ++live_;
    return node;
  }
  if (cursor_ == end_) TakeBlock();
  void* node = cursor_;
  cursor_ += nodeBytes_;
  ++live_;
  return node;
}

void CBuilderNodePool::Free(void* node) noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  FreeNode* freed = static_cast<FreeNode*>(node);
  freed->next = free_;
  free_ = freed;
  if (--live_ == 0) Idle();
}

void CBuilderNodePool::Idle() noexcept {
  // No node is live: the free list only points into the blocks, which start afresh.
  while (used_) {
    Block* next = used_->next;
    if (keptCount_ < kKeptBlocks) {
      used_->next = kept_;
      kept_ = used_;
      ++keptCount_;
    } else if (lazyCount_ < kLazyBlocks && madvise(used_, kBlockBytes, MADV_FREE) == 0) {
      lazy_[lazyCount_++] = used_;
    } else {
      munmap(used_, kBlockBytes);
    }
    used_ = next;
  }
  usedCount_ = 0;
  free_ = nullptr;
  cursor_ = end_ = nullptr;
}

CBuilderNodePool::Statistics CBuilderNodePool::GetStatistics() {
  std::lock_guard<std::mutex> lock(mutex_);
  return {live_, usedCount_ + keptCount_, lazyCount_};
}

CBuilderNodePool* CBuilderNodePool::Share(CBuilderNodePool* pool) {
  std::lock_guard<std::mutex> lock(sharedPools.mutex);
  sharedPools.pools.push_back(pool);
  return pool;
}

CBuilderNodePool::Statistics CBuilderNodePool::SharedStatistics() {
  std::lock_guard<std::mutex> lock(sharedPools.mutex);
  Statistics total;
  for (CBuilderNodePool* pool : sharedPools.pools) {
    const Statistics s = pool->GetStatistics();
    total.liveNodes += s.liveNodes;
    total.blocks += s.blocks;
    total.lazyBlocks += s.lazyBlocks;
  }
  return total;
}
