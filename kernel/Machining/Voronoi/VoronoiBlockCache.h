#pragma once
// Where the blocks of the Voronoi diagram's stores come from. A diagram is built and thrown away for every pocket,
// and on this system the first touch of a fresh page costs more than filling it, so each thread keeps a bounded
// number of touched blocks of the sizes the stores ask for and hands them to the next store. The largest blocks
// are 2 MiB on a 2 MiB boundary and ask for a huge page: one fault each instead of 512.
//
// Largest blocks beyond the bound are released rather than unmapped: their pages become the system's to take
// whenever it needs memory, at no cost to the thread, and until it does, the next large diagram finds them
// touched. A pocket of a million sites is about a gigabyte of blocks, whose first touch is a large part of its
// build.

#include <cstddef>
#include <cstdint>

class VoronoiBlockCache {
public:
  // Block sizes double from one page to one huge page.
  static constexpr std::size_t kSmallestBlockBytes = 4096;
  static constexpr int kSizeClasses = 10;
  static constexpr std::size_t kLargestBlockBytes = kSmallestBlockBytes << (kSizeClasses - 1);
  static_assert(kLargestBlockBytes == std::size_t(2) << 20);
  // What an idle thread keeps, in bytes; beyond it blocks go back to the system.
  static constexpr std::size_t kKeptBytes = std::size_t(32) << 20;
  // Largest blocks an idle thread holds released beyond the bound; past them blocks are unmapped.
  static constexpr std::size_t kReleasedBlocks = 1024;

  static constexpr std::size_t ClassBytes(int sizeClass) { return kSmallestBlockBytes << sizeClass; }

  // A block of ClassBytes(sizeClass) bytes, 16-byte aligned (the largest class on a 2 MiB boundary): a kept one
  // of the calling thread when there is one, else a released one; its contents are undefined. Follows the
  // kernel's out-of-memory rules.
  static void* Take(int sizeClass);
  // Keeps the block for the calling thread's next Take; past the bound releases a largest block and frees a
  // smaller one; frees it once the thread's cache has gone at thread exit. Any thread may give back a block
  // another thread took.
  static void Give(void* block, int sizeClass) noexcept;

  // While a retention lives on a thread, the thread keeps every block given back, past the bound; when the last
  // one ends, what lies beyond the bound goes back to the system (released or freed), the largest blocks first.
  // A build retried on the same outline holds one, so that the next attempt fills the pages the failed one
  // touched, not fresh ones.
  class Retention {
  public:
    Retention() noexcept;
    ~Retention();
    Retention(const Retention&) = delete;
    Retention& operator=(const Retention&) = delete;
  };

  // Room for a large buffer that lives through only part of a build (the clearance tree's segments): largest
  // blocks side by side, given back one by one when the room ends, so that under a retention the stores grow
  // into its touched pages instead of fresh ones. Below kLeastRoomBytes the room comes from the heap and leaves
  // the cache alone: there the cache's bound holds the whole diagram, and a fresh block would only add to it.
  class Room {
  public:
    explicit Room(std::size_t bytes);
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    void* Data() const { return data_; }
    // The largest blocks it is made of; 0 for room from the heap.
    std::size_t Blocks() const { return blocks_; }

  private:
    void* data_;
    std::size_t blocks_;
  };
  static constexpr std::size_t kLeastRoomBytes = 2 * kLargestBlockBytes;

  struct Statistics {
    std::size_t keptBlocks = 0;
    std::size_t keptBytes = 0;
    std::size_t releasedBlocks = 0;
  };
  // The calling thread's kept and released blocks.
  static Statistics ThreadStatistics() noexcept;
  // Blocks of every thread obtained from the system and not yet freed, kept and released ones included.
  static std::int64_t SystemBlocks() noexcept;
};
