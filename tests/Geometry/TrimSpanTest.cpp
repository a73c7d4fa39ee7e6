/*
 * Checks a trim span's starting values and the heaps its two index lists allocate from. A list
 * uses the heap of the thread that constructs the span, copies get storage of their own, and
 * assignment leaves the target on its own heap.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Geometry/TrimSpan.h"

namespace {

TEST(TrimSpan, DefaultsAreNone) {
  const CTrimSpan s;
  for (int v : {s.startVertex, s.endVertex, s.edge, s.triangle, s.startEdge, s.endEdge, s.realisingEdge})
    EXPECT_EQ(v, -1);
  for (bool b : {s.alongEdge, s.startOnEdge, s.startAtVertex, s.endOnEdge, s.endAtVertex, s.removed}) EXPECT_FALSE(b);
  EXPECT_EQ(s.count, 1);
  EXPECT_TRUE(s.successors.empty());
  EXPECT_TRUE(s.predecessors.empty());
  EXPECT_EQ(s.successors.get_allocator().Heap(), GetThreadHeap());
  EXPECT_EQ(s.predecessors.get_allocator().Heap(), GetThreadHeap());
}

TEST(TrimSpan, ConstructionCreatesTheThreadsHeap) {
  // Starts as a non-null marker, so the null check below also proves that the worker stored its
  // answer. A fresh thread is used because this one may already have a heap.
  CThreadHeap* before = reinterpret_cast<CThreadHeap*>(1);
  CThreadHeap* first = nullptr;
  CThreadHeap* second = nullptr;
  std::thread worker([&] {
    before = GetThreadHeapIfAny(false);
    const CTrimSpan a, b;
    first = a.successors.get_allocator().Heap();
    second = b.predecessors.get_allocator().Heap();
  });
  worker.join();
  EXPECT_EQ(before, nullptr);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, second);
}

TEST(TrimSpan, CopiesOwnTheirListsAndAssignmentKeepsTheHeap) {
  CTrimSpan source;
  source.successors = {5};
  source.predecessors = {3, 9};
  source.count = 0;
  source.removed = true;
  CTrimSpan copy(source);
  EXPECT_EQ(copy.successors, source.successors);
  EXPECT_EQ(copy.predecessors, source.predecessors);
  EXPECT_NE(copy.predecessors.data(), source.predecessors.data());
  EXPECT_EQ(copy.predecessors.get_allocator().Heap(), source.predecessors.get_allocator().Heap());
  EXPECT_EQ(copy.count, 0);
  EXPECT_TRUE(copy.removed);
  copy.predecessors.push_back(11);
  EXPECT_EQ(source.predecessors.size(), 2u);

  // Declared before the span so that it is destroyed after it and outlives lists allocated from
  // it.
  CThreadHeap other;
  CTrimSpan foreign;
  foreign.successors = CTrimSpan::IndexList({1, 2}, HeapAllocator<std::int32_t>(&other));
  {
    // Constructed first and assigned afterwards, since initialising it from foreign would test the
    // copy constructor instead.
    CTrimSpan target;
    target = foreign;
    EXPECT_EQ(target.successors, foreign.successors);
    EXPECT_EQ(target.successors.get_allocator().Heap(), GetThreadHeap());
  }
}

}  // namespace
