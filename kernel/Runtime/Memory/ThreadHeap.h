#pragma once
// A heap owned by one thread for the many small blocks of machining computations: 32 free lists for blocks of
// up to 256 bytes carved from half-megabyte chunks, the system heap for larger blocks, and no locking at all.
// A plan run's heap is thrown away when the run ends, which returns every block at once: nothing allocated
// here may outlive the run or be used from another thread.

#include <cstddef>
#include <cstdint>

class CThreadHeap {
public:
  static constexpr int kSizeClassShift = 3;
  static constexpr std::size_t kGranularity = 8;
  static constexpr int kFreeListCount = 32;
  static constexpr std::size_t kSmallBlockLimit = 256;
  static constexpr std::size_t kChunkSize = 0x7FFE0;

  // Kept in the last bytes of its chunk.
  struct ChunkHeader {
    char* base;
    char* cursor;
    char* end;  // the header's own address
    ChunkHeader* next;  // the previously current, older chunk
  };
  static constexpr std::size_t kChunkUsableBytes = kChunkSize - sizeof(ChunkHeader);

  // Blocks above the small-block limit are linked through a header in front of them, so that throwing the
  // heap away also returns the large blocks a run never freed. 16 bytes keep the block 16-byte aligned.
  struct LargeBlockHeader {
    LargeBlockHeader* previous;
    LargeBlockHeader* next;
  };
  static constexpr std::size_t kLargeBlockHeaderBytes = sizeof(LargeBlockHeader);

  struct Statistics {
    std::int64_t largeBytesLive = 0;
    std::int64_t largeBlocksLive = 0;
    std::int64_t peakLargeBytes = 0;
    std::int64_t peakLargeBlocks = 0;
    std::int64_t chunkCount = 0;
    std::int64_t totalChunkMemory = 0;
    std::int64_t chunkBytesNotCarved = 0;
    std::int64_t freeListEntries = 0;
    std::int64_t freeListBytes = 0;
    std::int64_t bytesObtained = 0;
    std::int64_t largeBytesReleased = 0;
    std::int64_t sharedBytesAllocated = 0;
    std::int64_t bytesRequested = 0;
    std::int64_t sharedBytesUsed = 0;
  };

  CThreadHeap();
  // Writes the statistics to the thread's database log (when anything was requested), then frees everything.
  ~CThreadHeap();
  CThreadHeap(const CThreadHeap&) = delete;
  CThreadHeap& operator=(const CThreadHeap&) = delete;

  // Throws CBadAllocation when the system has no memory left.
  void* Allocate(std::size_t bytes);
  // `bytes` must be the size the block was allocated with: it picks the free list.
  void Free(void* block, std::size_t bytes) noexcept;
  ChunkHeader* GetChunkWithSpace(std::size_t bytes);

  // Class (n - 1) >> 3 of a small request, occupying (n + 7) & ~7 bytes.
  static int SizeClass(std::size_t bytes) { return static_cast<int>((bytes - 1) >> kSizeClassShift); }
  static std::size_t ClassBytes(std::size_t bytes) { return (bytes + kGranularity - 1) & ~(kGranularity - 1); }

  const Statistics& GetStatistics() const { return statistics_; }
  std::int64_t BytesObtained() const { return statistics_.bytesObtained; }
  // Bytes left for carving in the current chunk (0 before the first chunk).
  std::size_t CurrentChunkFreeBytes() const;
  // The heap of a thread that ends without a reset goes silently: its database may be gone by then.
  void SetReportStatistics(bool report) { reportStatistics_ = report; }

private:
  void WriteStatistics() const;

  void* freeLists_[kFreeListCount] = {};
  ChunkHeader* currentChunk_ = nullptr;
  LargeBlockHeader* largeBlocks_ = nullptr;
  Statistics statistics_;
  bool reportStatistics_ = true;
};

// The calling thread's heap, made on first use.
CThreadHeap* GetThreadHeap();
// As GetThreadHeap when `create`; else null for a thread that has none.
CThreadHeap* GetThreadHeapIfAny(bool create);
// Destroys the calling thread's heap (statistics first), then leaves a fresh one (`makeNew`) or none.
void ResetThreadHeap(bool makeNew);
// A thread-local slot needs no allocation; kept so that kernel load has one place to call.
bool AllocateThreadHeapSlot();
