#pragma once
// The threads the program's own loops over a whole model may use: the machine's cores, or MILLROOK_THREADS (1 to
// 1024) as the kernel reads it; 1 gives the one-thread run.

#include <cstddef>
#include <functional>

int ProgramThreads();

// Calls work(first, end) on consecutive ranges covering [0, count): one range a thread, each of `minimum` items at
// least, the first on the calling thread. Returns when every range is done; the ranges must not throw.
void RunInRanges(std::size_t count, std::size_t minimum,
                 const std::function<void(std::size_t first, std::size_t end)>& work);
