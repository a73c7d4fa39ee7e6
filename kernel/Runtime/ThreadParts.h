#pragma once
// A plan's loop split into parts that run at once: part 0 on the calling thread, the others on threads kept for
// the run (no more than `MachineThreads()` at once, the caller among them; the caller takes parts no worker has
// taken), each with the caller's database and stop run installed. Returns when every part has ended; a part's
// failure is rethrown after all have ended, the lowest part's first. A part may itself run parts. The parts must
// not allocate on the caller's heap, and must not wait for one another: any of them may run after the others.

#include <cstddef>
#include <functional>

void RunInParts(int parts, const std::function<void(int part)>& run);

// Work a worker does after each part it ran, as the end of a thread of its own would have done (null: none).
void SetAfterPartOnWorker(void (*work)());

// Writes zeros over a block just allocated, each of `parts` threads its own share, so that the first touch of its
// pages (which the system zeroes, and which costs more than the writing) is spread over the cores instead of
// falling on the thread that sizes it. Each share is a megabyte at least; a block for one share is left alone.
void ZeroInParts(void* block, std::size_t bytes, int parts);
