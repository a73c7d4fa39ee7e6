#pragma once
// A plan's loop split into parts that run at once: part 0 on the calling thread, every other part on a thread of
// its own with the caller's database and stop run installed. Returns when every part has ended; a part's failure
// is rethrown after all are joined, the lowest part's first. The parts must not allocate on the caller's heap.

#include <cstddef>
#include <functional>

void RunInParts(int parts, const std::function<void(int part)>& run);

// Writes zeros over a block just allocated, each of `parts` threads its own share, so that the first touch of its
// pages (which the system zeroes, and which costs more than the writing) is spread over the cores instead of
// falling on the thread that sizes it. Each share is a megabyte at least; a block for one share is left alone.
void ZeroInParts(void* block, std::size_t bytes, int parts);
