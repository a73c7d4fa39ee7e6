#include <benchmark/benchmark.h>

#include <list>

#include "Runtime/Memory/HeapAllocator.h"
#include "Runtime/Memory/ThreadHeap.h"

namespace {

// List nodes are the typical small block of the machining code: build and drop many of them.
void ListNodesOnTheThreadHeap(benchmark::State& state) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  for (auto _ : state) {
    std::list<int, HeapAllocator<int>> nodes{HeapAllocator<int>(&heap)};
    for (int i = 0; i < 1000; ++i) nodes.push_back(i);
    benchmark::DoNotOptimize(nodes.back());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ListNodesOnTheThreadHeap);

void ListNodesOnTheStandardHeap(benchmark::State& state) {
  for (auto _ : state) {
    std::list<int> nodes;
    for (int i = 0; i < 1000; ++i) nodes.push_back(i);
    benchmark::DoNotOptimize(nodes.back());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ListNodesOnTheStandardHeap);

}  // namespace
