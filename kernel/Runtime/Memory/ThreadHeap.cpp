/*
 * Serves small requests from a free list per size class or by moving a cursor through a chunk, and
 * large ones directly from system memory. A freed small block returns to its class's list and its
 * chunk stays until the heap is destroyed, whereas a freed large block goes back to the system at
 * once. Each thread reaches its heap through a thread-local slot, and since nothing locks, a block
 * must be freed on the thread that allocated it.
 */
#include "Runtime/Memory/ThreadHeap.h"

#include <algorithm>

#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/ThreadDatabase.h"

// Blocks on the free lists and uncarved chunk memory are poisoned, so the address sanitizer still catches a
// use after free that the heap's own reuse would otherwise hide.
#if defined(__SANITIZE_ADDRESS__)
#define MILLROOK_HEAP_POISONING 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MILLROOK_HEAP_POISONING 1
#endif
#endif
#ifdef MILLROOK_HEAP_POISONING
#include <sanitizer/asan_interface.h>
#define HEAP_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define HEAP_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define HEAP_POISON(address, size) ((void)(address), (void)(size))
#define HEAP_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

constexpr int kStatisticsSeverity = LogSeverity::DiagnosticFlag | LogSeverity::Information;

// A null chunk counts as full, so the first request, and a chunk with no older neighbour, need no
// special case.
std::size_t FreeBytes(const CThreadHeap::ChunkHeader* chunk) {
  return chunk ? static_cast<std::size_t>(chunk->end - chunk->cursor) : 0;
}

}  // namespace

CThreadHeap::CThreadHeap() = default;

CThreadHeap::~CThreadHeap() {
  if (reportStatistics_ && statistics_.bytesRequested != 0) {
    try {
      WriteStatistics();
    } catch (...) {
      // Statistics are a diagnostic; running out of memory while writing them must not stop the cleanup.
    }
  }
  // The links live inside the blocks being freed, so the next one is read before the release.
  for (LargeBlockHeader* large = largeBlocks_; large;) {
    LargeBlockHeader* next = large->next;
    FreeSystemMemory(large);
    large = next;
  }
  for (ChunkHeader* chunk = currentChunk_; chunk;) {
    ChunkHeader* older = chunk->next;
    char* base = chunk->base;
    // The chunk header lies inside this same memory, which is why base and the older chunk were
    // copied out first. The manual poisoning is lifted before the system heap gets the memory
    // back.
    HEAP_UNPOISON(base, kChunkSize);
    FreeSystemMemory(base);
    chunk = older;
  }
}

void CThreadHeap::WriteStatistics() const {
  const Statistics& s = statistics_;
  const CThreadDatabaseBase* database = GetThreadDatabase();
  // Space left in the current chunk can still be carved and is not counted as waste: with 40 bytes
  // left in an older chunk and 1000 in the current one, 1040 - 1000 gives 40.
  const std::int64_t wastage = s.chunkBytesNotCarved - static_cast<std::int64_t>(CurrentChunkFreeBytes());
  CLogFilePtr(kStatisticsSeverity, database).AppendText(u"TotalBytesRequested: ").AppendLong(s.bytesRequested);
  CLogFilePtr(kStatisticsSeverity, database)
      .AppendText(u"Max raw bytes in heap: ").AppendLong(s.peakLargeBytes)
      .AppendText(u",  Max raw pieces in heap: ").AppendLong(s.peakLargeBlocks);
  CLogFilePtr(kStatisticsSeverity, database)
      .AppendText(u"Total chunk memory: ").AppendLong(s.totalChunkMemory)
      .AppendText(u",  in ").AppendLong(s.chunkCount)
      .AppendText(u" chunks with effective wastage ").AppendLong(wastage);
  CLogFilePtr(kStatisticsSeverity, database)
      .AppendText(u"Freelist memory: ").AppendLong(s.freeListBytes)
      .AppendText(u",  in ").AppendLong(s.freeListEntries).AppendText(u" entries.");
  CLogFilePtr(kStatisticsSeverity, database).AppendText(u"TotalBytesRequested: ").AppendLong(s.bytesRequested);
  CLogFilePtr(kStatisticsSeverity, database).AppendText(u"TotalBytesAllocated: ").AppendLong(s.bytesObtained);
  CLogFilePtr(kStatisticsSeverity, database)
      .AppendText(u"LargeBlockBytesAllocated: ").AppendLong(s.largeBytesReleased);
  CLogFilePtr(kStatisticsSeverity, database)
      .AppendText(u"SharedBytesAllocated: ").AppendLong(s.sharedBytesAllocated);
  CLogFilePtr(kStatisticsSeverity, database).AppendText(u"SharedBytesUsed: ").AppendLong(s.sharedBytesUsed);
}

void* CThreadHeap::Allocate(std::size_t bytes) {
  // Zero must become 1 before the class is computed, since bytes - 1 would wrap around.
  if (bytes == 0) bytes = 1;
  statistics_.bytesRequested += static_cast<std::int64_t>(bytes);
  if (bytes > kSmallBlockLimit) {
    // The header goes in front of the block and is pushed at the head of a doubly linked list, so
    // Free can unlink it without a search.
    auto* header = static_cast<LargeBlockHeader*>(AllocateSystemMemory(kLargeBlockHeaderBytes + bytes));
    *header = LargeBlockHeader{nullptr, largeBlocks_};
    if (largeBlocks_) largeBlocks_->previous = header;
    largeBlocks_ = header;
    statistics_.largeBytesLive += static_cast<std::int64_t>(bytes);
    statistics_.largeBlocksLive += 1;
    statistics_.peakLargeBytes = std::max(statistics_.peakLargeBytes, statistics_.largeBytesLive);
    statistics_.peakLargeBlocks = std::max(statistics_.peakLargeBlocks, statistics_.largeBlocksLive);
    statistics_.bytesObtained += static_cast<std::int64_t>(kLargeBlockHeaderBytes + bytes);
    return header + 1;
  }
  // 20 bytes give class 19 >> 3 = 2 and occupy 24; 256 bytes give class 31, the last list. Blocks
  // on one list all have the same size, so the first one fits.
  const int sizeClass = SizeClass(bytes);
  const std::size_t size = ClassBytes(bytes);
  if (void* head = freeLists_[sizeClass]) {
    // The link to the next free block is stored in the block's own first bytes, so the poison must
    // go before it is read.
    HEAP_UNPOISON(head, size);
    freeLists_[sizeClass] = *static_cast<void**>(head);
    statistics_.freeListEntries -= 1;
    statistics_.freeListBytes -= static_cast<std::int64_t>(size);
    return head;
  }
  // May return the older chunk instead of the current one, so the cursor to move is that of the
  // returned chunk.
  ChunkHeader* chunk = GetChunkWithSpace(size);
  char* block = chunk->cursor;
  chunk->cursor += size;
  statistics_.chunkBytesNotCarved -= static_cast<std::int64_t>(size);
  HEAP_UNPOISON(block, size);
  return block;
}

void CThreadHeap::Free(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes == 0) bytes = 1;
  // The size alone decides the path. A small block passed with a size above the limit would have
  // the bytes in front of it read as a header.
  if (bytes > kSmallBlockLimit) {
    auto* header = static_cast<LargeBlockHeader*>(block) - 1;
    // A block without a previous one is the list head, so largeBlocks_ itself moves on.
    if (header->previous) header->previous->next = header->next;
    else largeBlocks_ = header->next;
    if (header->next) header->next->previous = header->previous;
    FreeSystemMemory(header);
    statistics_.largeBytesReleased += static_cast<std::int64_t>(bytes);
    statistics_.largeBytesLive -= static_cast<std::int64_t>(bytes);
    statistics_.largeBlocksLive -= 1;
    return;
  }
  const int sizeClass = SizeClass(bytes);
  const std::size_t size = ClassBytes(bytes);
  *static_cast<void**>(block) = freeLists_[sizeClass];
  freeLists_[sizeClass] = block;
  // Poisoned only after the link has been written into the block; even the smallest class has 8
  // bytes to hold it.
  HEAP_POISON(block, size);
  statistics_.freeListBytes += static_cast<std::int64_t>(size);
  statistics_.freeListEntries += 1;
}

// Finds room without searching all chunks. If the current chunk has 16 bytes left and the older
// one 100, a request for 24 is carved from the older one, and the current chunk stays current for
// smaller requests.
CThreadHeap::ChunkHeader* CThreadHeap::GetChunkWithSpace(std::size_t bytes) {
  if (FreeBytes(currentChunk_) >= bytes) return currentChunk_;
  // Only one step back: the rest of any older chunk is left as wastage.
  if (currentChunk_ && FreeBytes(currentChunk_->next) >= bytes) return currentChunk_->next;
  char* base = static_cast<char*>(AllocateSystemMemory(kChunkSize));
  statistics_.bytesObtained += static_cast<std::int64_t>(kChunkSize);
  // The header takes the chunk's last bytes and its own address is the carving limit, so the
  // cursor can never run into it. Only the usable part is poisoned, which keeps the header
  // readable.
  auto* header = reinterpret_cast<ChunkHeader*>(base + kChunkUsableBytes);
  *header = ChunkHeader{base, base, reinterpret_cast<char*>(header), currentChunk_};
  HEAP_POISON(base, kChunkUsableBytes);
  currentChunk_ = header;
  statistics_.totalChunkMemory += static_cast<std::int64_t>(kChunkUsableBytes);
  statistics_.chunkBytesNotCarved += static_cast<std::int64_t>(kChunkUsableBytes);
  statistics_.chunkCount += 1;
  return header;
}

std::size_t CThreadHeap::CurrentChunkFreeBytes() const { return FreeBytes(currentChunk_); }

namespace {

// Frees a heap left behind by a thread that ends without a reset, so no thread leaks its chunks.
struct HeapSlot {
  CThreadHeap* heap = nullptr;
  ~HeapSlot() {
    if (!heap) return;
    // The destructor would otherwise look up the thread's database and log to it while the thread
    // is ending.
    heap->SetReportStatistics(false);
    delete heap;
  }
};

thread_local HeapSlot t_heapSlot;

}  // namespace

CThreadHeap* GetThreadHeap() { return GetThreadHeapIfAny(true); }

// The slot belongs to the calling thread, so checking and filling it needs no lock.
CThreadHeap* GetThreadHeapIfAny(bool create) {
  if (!t_heapSlot.heap && create) t_heapSlot.heap = new CThreadHeap();
  return t_heapSlot.heap;
}

void ResetThreadHeap(bool makeNew) {
  CThreadHeap* old = t_heapSlot.heap;
  // The slot is emptied before the delete, so that code called by the destructor, such as the
  // logging of statistics, cannot get the dying heap from it. Blocks still held from the old heap
  // dangle after this call.
  t_heapSlot.heap = nullptr;
  delete old;
  if (makeNew) t_heapSlot.heap = new CThreadHeap();
}

bool AllocateThreadHeapSlot() { return true; }
