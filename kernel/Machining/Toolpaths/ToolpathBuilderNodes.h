#pragma once
// Where the list nodes of the builders' profiles live. A large profile holds a node per point, and on this
// system the first touch of fresh memory costs far more than building the node, so nodes come from 2 MB
// blocks backed by huge pages (one fault per block instead of one per 4 KB page), and a pool whose last node
// is freed keeps a bounded number of its blocks, already touched, for the next builder. Blocks beyond those are
// handed back lazily: the system takes their memory only when it needs it, and until then the next large
// builder reuses them without touching fresh memory.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

class CBuilderNodePool {
public:
  // Blocks an idle pool keeps for reuse; the others go back to the system.
  static constexpr std::size_t kKeptBlocks = 16;
  // Blocks an idle pool hands back lazily (the system may reclaim them at any time) and reuses while it has not.
  static constexpr std::size_t kLazyBlocks = 256;
  static constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

  CBuilderNodePool(std::size_t nodeBytes, std::size_t alignment);
  CBuilderNodePool(const CBuilderNodePool&) = delete;
  CBuilderNodePool& operator=(const CBuilderNodePool&) = delete;
  // Gives every block back to the system: a pool is destroyed only once no node of it is live.
  ~CBuilderNodePool();

  // Throws std::bad_alloc when the system has no memory left.
  void* Allocate();
  void Free(void* node) noexcept;

  struct Statistics {
    std::size_t liveNodes = 0;
    std::size_t blocks = 0;      // in use and kept
    std::size_t lazyBlocks = 0;  // handed back lazily, waiting for reuse
  };
  Statistics GetStatistics();
  // Summed over the shared pools of every node size.
  static Statistics SharedStatistics();

  // The pool of nodes of this size and alignment, shared by every builder and thread. It lives until the library
  // is unloaded or the program ends; then, if no node of it is live, it gives its blocks back (a host that unloads
  // the kernel keeps none of them), and otherwise it stays for whatever still holds its nodes.
  template <std::size_t Bytes, std::size_t Alignment>
  static CBuilderNodePool& Of() {
    static CBuilderNodePool* const pool = Share(new CBuilderNodePool(Bytes, Alignment));
    return *pool;
  }

private:
  static CBuilderNodePool* Share(CBuilderNodePool* pool);

  struct FreeNode {
    FreeNode* next;
  };
  struct Block {
    Block* next;
  };
  void TakeBlock();
  void Idle() noexcept;

  std::mutex mutex_;
  const std::size_t nodeBytes_;
  const std::size_t headerBytes_;  // the block header, rounded up to the node alignment
  FreeNode* free_ = nullptr;
  Block* used_ = nullptr;  // blocks nodes were carved from since the pool was last idle
  Block* kept_ = nullptr;  // touched blocks waiting for reuse
  std::size_t usedCount_ = 0;
  std::size_t keptCount_ = 0;
  // Lazily handed-back blocks; held apart from them, as the system may clear their contents.
  void* lazy_[kLazyBlocks] = {};
  std::size_t lazyCount_ = 0;
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::size_t live_ = 0;
};

// The allocator of the builder's lists: single nodes from the pool of their size, anything else from the
// system heap. Every instance is equal, so lists splice their nodes freely between one another.
template <typename T>
class BuilderNodeAllocator {
public:
  using value_type = T;
  using is_always_equal = std::true_type;

  BuilderNodeAllocator() noexcept = default;
  template <typename U>
  BuilderNodeAllocator(const BuilderNodeAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count == 1) return static_cast<T*>(Pool().Allocate());
    return std::allocator<T>().allocate(count);
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (count == 1) {
      Pool().Free(block);
    } else {
      std::allocator<T>().deallocate(block, count);
    }
  }

  template <typename U>
  bool operator==(const BuilderNodeAllocator<U>&) const noexcept {
    return true;
  }

  static CBuilderNodePool& Pool() {
    static_assert(alignof(T) <= alignof(std::max_align_t), "nodes are carved at the node alignment");
    return CBuilderNodePool::Of<sizeof(T), alignof(T)>();
  }
};
