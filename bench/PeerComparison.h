#pragma once
// Runs this kernel's work and a peer library's work on the same input, one after the other in every iteration,
// each side first in every other iteration, so that neither always finds the input just prepared in the caches.
// The benchmark's time is the kernel's; the counter "ratio" is the peer's time over the kernel's, so 1.0 means
// equal throughput and above 1 means the kernel is faster. Each side runs `batch` times per iteration, so that
// short work is not lost in the clock's own cost. Register with ->UseManualTime().

#include <benchmark/benchmark.h>

#include <chrono>

// `setup` runs before each iteration, outside both timings.
template <class Setup, class Ours, class Peer>
void CompareWithPeer(benchmark::State& state, Setup&& setup, Ours&& ours, Peer&& peer, int batch) {
  using Clock = std::chrono::steady_clock;
  double oursSeconds = 0, peerSeconds = 0;
  bool oursFirst = true;
  // The seconds of `batch` runs of one side.
  const auto timeBatch = [batch](auto&& work) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (auto _ : state) {
    setup();
    double oursTime = 0, peerTime = 0;
    if (oursFirst) {
      oursTime = timeBatch(ours);
      peerTime = timeBatch(peer);
    } else {
      peerTime = timeBatch(peer);
      oursTime = timeBatch(ours);
    }
    oursFirst = !oursFirst;
    oursSeconds += oursTime;
    peerSeconds += peerTime;
    state.SetIterationTime(oursTime);
  }
  state.counters["ratio"] = oursSeconds > 0 ? peerSeconds / oursSeconds : 0.0;
}

template <class Ours, class Peer>
void CompareWithPeer(benchmark::State& state, Ours&& ours, Peer&& peer, int batch = 1) {
  CompareWithPeer(state, [] {}, ours, peer, batch);
}
