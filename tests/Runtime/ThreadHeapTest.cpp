/*
 * Checks the heap each thread owns and the allocator that puts standard containers on it. Small
 * requests are rounded to a size class and served from that class's free list or carved from a
 * chunk, while larger ones go to the system one by one; the statistics show which path a request
 * took. A used heap reports its figures to the current thread's log when it is destroyed, so most
 * tests switch the report off and the log tests install a database first. Failure tests replace
 * the system allocation function and the new handler, and their fixture restores both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Memory/HeapAllocator.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/Memory/SystemMemory.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Memory/ThreadHeap.h"

namespace {

// The range is half open: the address just past the chunk does not belong to it.
bool Inside(const void* block, const void* base, std::size_t size) {
  const auto* b = static_cast<const char*>(block);
  const auto* start = static_cast<const char*>(base);
  return b >= start && b < start + size;
}

// Carves the current chunk down to `left` free bytes with blocks that are never freed.
void CarveUntil(CThreadHeap& heap, std::size_t left) {
  // A request above the small-block limit would go to the system and leave the chunk as it is, so
  // the excess is taken in pieces no larger than that. Sizes are rounded up to multiples of 8, so
  // `left` should be one too, or the last piece goes below it.
  while (heap.CurrentChunkFreeBytes() > left) {
    const std::size_t excess = heap.CurrentChunkFreeBytes() - left;
    heap.Allocate(excess < CThreadHeap::kSmallBlockLimit ? excess : CThreadHeap::kSmallBlockLimit);
  }
}

TEST(ThreadHeap, RequestsFallIntoSizeClasses) {
  struct Row {
    std::size_t bytes;
    int sizeClass;
    std::size_t occupies;
  };
  // Classes are 8 bytes apart: 17 bytes round up to 24, three units, and so fall in class 2. The
  // last class, 31, ends at 256.
  const Row rows[] = {{1, 0, 8}, {8, 0, 8}, {9, 1, 16}, {16, 1, 16}, {17, 2, 24}, {255, 31, 256}, {256, 31, 256}};
  for (const Row& row : rows) {
    EXPECT_EQ(CThreadHeap::SizeClass(row.bytes), row.sizeClass) << row.bytes;
    EXPECT_EQ(CThreadHeap::ClassBytes(row.bytes), row.occupies) << row.bytes;
    // A new heap for each row, so that the chunk's used bytes come from this one request.
    CThreadHeap heap;
    heap.SetReportStatistics(false);
    heap.Allocate(row.bytes);
    EXPECT_EQ(CThreadHeap::kChunkUsableBytes - heap.CurrentChunkFreeBytes(), row.occupies) << row.bytes;
    EXPECT_EQ(heap.GetStatistics().largeBlocksLive, 0);
  }
}

TEST(ThreadHeap, LargeRequestsGoToTheSystemAndAreCounted) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  // 257 is the first size beyond the last class.
  void* first = heap.Allocate(257);
  void* second = heap.Allocate(1000);
  // A reference to the live counters: the checks after the frees read the updated values through
  // it.
  const auto& s = heap.GetStatistics();
  EXPECT_EQ(s.chunkCount, 0);
  EXPECT_EQ(s.largeBlocksLive, 2);
  EXPECT_EQ(s.largeBytesLive, 1257);
  // The header in front of each large block counts as obtained, but not as live or requested.
  EXPECT_EQ(s.bytesObtained, 1257 + 2 * static_cast<std::int64_t>(CThreadHeap::kLargeBlockHeaderBytes));
  heap.Free(first, 257);
  heap.Free(second, 1000);
  EXPECT_EQ(s.largeBlocksLive, 0);
  EXPECT_EQ(s.largeBytesLive, 0);
  // The peaks stay at their highest values after both blocks are gone.
  EXPECT_EQ(s.peakLargeBytes, 1257);
  EXPECT_EQ(s.peakLargeBlocks, 2);
  EXPECT_EQ(s.largeBytesReleased, 1257);
  EXPECT_EQ(s.bytesRequested, 1257);
}

TEST(ThreadHeap, FreedBlocksAreReusedWithinTheirClassOnly) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  void* eight = heap.Allocate(8);
  heap.Free(eight, 8);
  EXPECT_EQ(heap.GetStatistics().freeListEntries, 1);
  EXPECT_EQ(heap.GetStatistics().freeListBytes, 8);
  void* other = heap.Allocate(9);
  // Nine bytes belong to the 16-byte class, so the free 8-byte block must be left alone although
  // it is the only one on a list.
  EXPECT_NE(other, eight);
  // Five bytes round up to 8 and take that block back.
  EXPECT_EQ(heap.Allocate(5), eight);
  EXPECT_EQ(heap.GetStatistics().freeListEntries, 0);

  // Last freed, first reused.
  void* a = heap.Allocate(100);
  void* b = heap.Allocate(100);
  heap.Free(a, 100);
  heap.Free(b, 100);
  // 97, 100 and 104 bytes all round up to 104, so the three sizes share one free list.
  EXPECT_EQ(heap.Allocate(97), b);
  EXPECT_EQ(heap.Allocate(104), a);
}

TEST(ThreadHeap, ANewChunkIsTakenWhenTheCurrentOneIsShortAndTheOlderOneServesOneStepBack) {
  CThreadHeap fresh;
  fresh.SetReportStatistics(false);
  fresh.Allocate(8);
  CarveUntil(fresh, 8);
  // The current chunk still has its 8 bytes, so this returns it; the pointer is kept to recognise
  // its addresses later.
  CThreadHeap::ChunkHeader* first = fresh.GetChunkWithSpace(8);
  // Sixteen bytes do not fit in the 8 that are left, so a second chunk is taken.
  void* needs16 = fresh.Allocate(16);
  EXPECT_EQ(fresh.GetStatistics().chunkCount, 2);
  EXPECT_FALSE(Inside(needs16, first->base, CThreadHeap::kChunkSize));
  // The new chunk has room, so it serves 8 bytes.
  EXPECT_FALSE(Inside(fresh.Allocate(8), first->base, CThreadHeap::kChunkSize));
  // Fill the new chunk; the older chunk's last 8 bytes are then used, once.
  CarveUntil(fresh, 0);
  void* stepBack = fresh.Allocate(8);
  EXPECT_TRUE(Inside(stepBack, first->base, CThreadHeap::kChunkSize));
  EXPECT_EQ(fresh.GetStatistics().chunkCount, 2);
  // Both chunks are now full, which forces a third.
  fresh.Allocate(8);
  EXPECT_EQ(fresh.GetStatistics().chunkCount, 3);
  // Chunk memory counts only the usable part, while the bytes obtained count whole chunks.
  EXPECT_EQ(fresh.GetStatistics().totalChunkMemory, 3 * static_cast<std::int64_t>(CThreadHeap::kChunkUsableBytes));
  EXPECT_EQ(fresh.GetStatistics().bytesObtained, 3 * static_cast<std::int64_t>(CThreadHeap::kChunkSize));
}

// The collector is declared before the database and so outlives it. The destructor still detaches
// it first, while both exist.
class HeapStatisticsLog : public ::testing::Test {
protected:
  HeapStatisticsLog() {
    database.SetLogSink(std::make_unique<CLogSink>());
    database.GetLogSink()->AttachReceiver(&collector);
  }
  ~HeapStatisticsLog() override { database.GetLogSink()->DetachReceiver(); }

  CLogLineCollector collector;
  CThreadDatabaseBase database;
};

TEST_F(HeapStatisticsLog, DestroyingAUsedHeapWritesNineDiagnosticLines) {
  // The scope has to enclose the heap, as the report is written by the heap's destructor to the
  // database current at that moment.
  const CThreadDatabaseScope scope(&database);
  {
    CThreadHeap heap;
    // Ten bytes occupy a 16-byte block, which ends on a free list; 300 bytes go to the system.
    // This gives the 16 and the 300 in the lines below.
    heap.Free(heap.Allocate(10), 10);
    heap.Free(heap.Allocate(300), 300);
  }
  const auto lines = collector.Lines();
  ASSERT_EQ(lines.size(), 9u);
  for (const auto& line : lines) EXPECT_EQ(line.severity, 0x8000001);
  const std::int64_t usable = CThreadHeap::kChunkUsableBytes;
  // 310 is 10 + 300 as asked for, while the allocated total is one whole chunk, one large-block
  // header and the 300 bytes.
  const std::vector<std::string> expected = {
      "information: TotalBytesRequested: 310\n",
      "information: Max raw bytes in heap: 300,  Max raw pieces in heap: 1\n",
      "information: Total chunk memory: " + std::to_string(usable) + ",  in 1 chunks with effective wastage 0\n",
      "information: Freelist memory: 16,  in 1 entries.\n",
      "information: TotalBytesRequested: 310\n",
      "information: TotalBytesAllocated: " + std::to_string(CThreadHeap::kChunkSize + CThreadHeap::kLargeBlockHeaderBytes + 300) + "\n",
      "information: LargeBlockBytesAllocated: 300\n",
      "information: SharedBytesAllocated: 0\n",
      "information: SharedBytesUsed: 0\n",
  };
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].text.ToUtf8(), expected[i]) << i;
}

TEST_F(HeapStatisticsLog, AnUnusedHeapWritesNothing) {
  const CThreadDatabaseScope scope(&database);
  { CThreadHeap heap; }
  // Neither form of reset may write a report for a heap that served no request.
  ResetThreadHeap(true);
  ResetThreadHeap(false);
  EXPECT_EQ(collector.Count(), 0u);
}

TEST_F(HeapStatisticsLog, ResetAfterARunReportsAndLeavesTheSlotAsAsked) {
  const CThreadDatabaseScope scope(&database);
  CThreadHeap* heap = GetThreadHeap();
  ASSERT_NE(heap, nullptr);
  // The first call creates the heap; later ones return the same one.
  EXPECT_EQ(GetThreadHeap(), heap);
  heap->Allocate(40);
  ResetThreadHeap(true);
  EXPECT_EQ(collector.Count(), 9u);
  // This only looks at the slot. After a reset with true it holds a new heap with zeroed counters,
  // after one with false it is empty.
  CThreadHeap* fresh = GetThreadHeapIfAny(false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetStatistics().bytesRequested, 0);
  ResetThreadHeap(false);
  EXPECT_EQ(GetThreadHeapIfAny(false), nullptr);
}

TEST(ThreadHeap, DestroyingTheHeapReturnsLargeBlocksNeverFreed) {
  // The leak checker of the sanitizer build fails this test if any of them is left behind.
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  // Only the middle block is freed, so the destructor has to find the ones on both sides of it by
  // itself.
  void* kept[3] = {heap.Allocate(300), heap.Allocate(5000), heap.Allocate(70000)};
  heap.Free(kept[1], 5000);
  EXPECT_EQ(heap.GetStatistics().largeBlocksLive, 2);
  // Writes the last byte, to show that the whole size asked for can be used.
  static_cast<char*>(kept[2])[69999] = 1;
}

TEST(ThreadHeapSlot, EachThreadHasItsOwnHeap) {
  CThreadHeap* mine = GetThreadHeap();
  // Starts as a non-null value, so that the null expected below can only have come from the
  // thread.
  CThreadHeap* before = mine;
  CThreadHeap* theirs = nullptr;
  std::thread([&] {
    before = GetThreadHeapIfAny(false);
    theirs = GetThreadHeap();
    // Left without a reset: the thread's exit frees it.
    theirs->Allocate(64);
    theirs->Allocate(4096);
  }).join();
  EXPECT_EQ(before, nullptr);
  EXPECT_NE(theirs, nullptr);
  EXPECT_NE(theirs, mine);
  // Empties this thread's slot, so that later tests do not inherit the heap.
  ResetThreadHeap(false);
}

// Lets a test make the system refuse memory. Refuse stands in for the system allocator, and
// Restore is a new handler that puts the real one back, so a retry after it can succeed. The
// handler found at the start is saved and none is left installed; the destructor undoes both
// changes even when a test fails.
class FailingSystem : public ::testing::Test {
protected:
  static void* Refuse(std::size_t) { return nullptr; }
  static void Restore() {
    ++handlerCalls;
    SetSystemAllocateFunction(nullptr);
  }
  ~FailingSystem() override {
    SetSystemAllocateFunction(nullptr);
    std::set_new_handler(previous);
  }
  std::new_handler previous = std::set_new_handler(nullptr);
  // Static because a new handler is a plain function without an object; it is shared between
  // tests, so a test that reads it must reset it first.
  static inline int handlerCalls = 0;
};

TEST_F(FailingSystem, WithoutAHandlerEveryKindOfRequestThrowsBadAllocation) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  SetSystemAllocateFunction(&Refuse);
  // Eight bytes need a chunk and 300 go straight to the system, so both ways of asking for memory
  // are refused.
  for (std::size_t bytes : {std::size_t{8}, std::size_t{300}}) {
    try {
      heap.Allocate(bytes);
      ADD_FAILURE() << bytes;
    } catch (const std::bad_alloc& failure) {
      // The text differs from the one a plain std::bad_alloc has in libstdc++, so it shows that
      // the heap throws an exception of its own.
      EXPECT_STREQ(failure.what(), "bad allocation");
    }
  }
  // A failed request must leave no trace in the counters.
  EXPECT_EQ(heap.GetStatistics().chunkCount, 0);
  EXPECT_EQ(heap.GetStatistics().largeBlocksLive, 0);
}

TEST_F(FailingSystem, TheNewHandlerGetsItsChance) {
  handlerCalls = 0;
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  SetSystemAllocateFunction(&Refuse);
  std::set_new_handler(&Restore);
  EXPECT_NE(heap.Allocate(300), nullptr);
  // One refusal, one handler call, then a retry that succeeds.
  EXPECT_EQ(handlerCalls, 1);
}

TEST_F(FailingSystem, AHandlerThatGivesUpEndsInBadAllocation) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  SetSystemAllocateFunction(&Refuse);
  // The handler throws a standard std::bad_alloc; the text expected below shows that callers still
  // get the heap's own exception.
  std::set_new_handler([] { throw std::bad_alloc(); });
  try {
    heap.Allocate(1);
    ADD_FAILURE();
  } catch (const std::bad_alloc& failure) {
    EXPECT_STREQ(failure.what(), "bad allocation");
  }
}

TEST(HeapAllocator, ZeroElementsGiveNullWithoutTouchingTheHeap) {
  CThreadHeap heap;
  HeapAllocator<double> allocator(&heap);
  EXPECT_EQ(allocator.Allocate(0), nullptr);
  // A null block is ignored whatever count comes with it.
  allocator.Deallocate(nullptr, 3);
  EXPECT_EQ(heap.GetStatistics().bytesRequested, 0);
  // Nearly 2^62 elements of 8 bytes pass 2^64, so the byte count does not fit in size_t and the
  // request has to fail.
  EXPECT_THROW(allocator.Allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}

TEST(HeapAllocator, StandardContainersLiveOnTheHeap) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  const HeapAllocator<int> allocator(&heap);
  {
    // The inner block ends the containers before the counters are read. The list and map convert
    // the allocator to their own node types, yet all three containers draw on the same heap.
    std::vector<int, HeapAllocator<int>> values(allocator);
    for (int i = 0; i < 1000; ++i) values.push_back(i * 3);
    std::list<int, HeapAllocator<int>> nodes(allocator);
    for (int i = 0; i < 100; ++i) nodes.push_back(i);
    std::map<int, double, std::less<int>, HeapAllocator<std::pair<const int, double>>> table(allocator);
    for (int i = 0; i < 100; ++i) table[i] = i * 0.5;
    EXPECT_EQ(values[999], 2997);
    EXPECT_EQ(nodes.back(), 99);
    EXPECT_EQ(table.at(40), 20.0);
    EXPECT_EQ(table.get_allocator().Heap(), &heap);
  }
  // Every node went back to a free list; the vector's large buffers to the system.
  const auto& s = heap.GetStatistics();
  // The 1000 ints alone take 4000 bytes; the vector's earlier buffers and the nodes add to that.
  EXPECT_GT(s.bytesRequested, 4000);
  EXPECT_EQ(s.largeBlocksLive, 0);
  EXPECT_EQ(s.freeListEntries > 0, true);
}

TEST(HeapAllocator, EqualityFollowsTheHeap) {
  CThreadHeap one;
  CThreadHeap two;
  // The element type does not matter: equal allocators can free each other's memory, which depends
  // only on the heap.
  EXPECT_TRUE(HeapAllocator<int>(&one) == HeapAllocator<char>(&one));
  EXPECT_FALSE(HeapAllocator<int>(&one) == HeapAllocator<int>(&two));
  EXPECT_TRUE(HeapAllocator<int>() == HeapAllocator<int>(nullptr));
  // A container without an explicit heap must work as well.
  std::vector<int, HeapAllocator<int>> plain;
  plain.assign(500, 7);
  EXPECT_EQ(plain[499], 7);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer only reports this because the heap marks freed blocks as poisoned: the memory
// stays in the heap's chunk and is never returned to the system. The volatile pointer keeps the
// write from being optimised away.
TEST(ThreadHeapDeathTest, UseOfAFreedBlockIsCaught) {
  EXPECT_DEATH(
      {
        CThreadHeap heap;
        auto* block = static_cast<volatile int*>(heap.Allocate(16));
        heap.Free(const_cast<int*>(block), 16);
        block[2] = 1;
      },
      "use-after-poison");
}

// The second call has to touch the block while it is still poisoned, so it ends in the same report
// as a stray write.
TEST(ThreadHeapDeathTest, FreeingABlockTwiceIsCaught) {
  EXPECT_DEATH(
      {
        CThreadHeap heap;
        void* block = heap.Allocate(24);
        heap.Free(block, 24);
        heap.Free(block, 24);
      },
      "use-after-poison");
}
#endif

}  // namespace
