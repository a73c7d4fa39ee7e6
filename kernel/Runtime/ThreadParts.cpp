#include "Runtime/ThreadParts.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "Runtime/StopPoll.h"
#include "Runtime/ThreadDatabase.h"

void RunInParts(int parts, const std::function<void(int part)>& run) {
  if (parts <= 1) {
    run(0);
    return;
  }
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(parts));
  std::vector<std::thread> workers;
  workers.reserve(static_cast<std::size_t>(parts) - 1);
  CThreadDatabaseBase* database = GetThreadDatabase();
  CProgressStatus* stopRun = StopPollStatus();
  {
    // Joined on every way out, so that no part outlives what it reads.
    struct CJoin {
      std::vector<std::thread>& threads;
      ~CJoin() {
        for (std::thread& t : threads)
          if (t.joinable()) t.join();
      }
    } join{workers};
    for (int part = 1; part < parts; ++part)
      workers.emplace_back([&, part] {
        const CThreadDatabaseScope scope(database);
        const CStopPollScope stop(stopRun);
        try {
          run(part);
        } catch (...) {
          failures[static_cast<std::size_t>(part)] = std::current_exception();
        }
      });
    try {
      run(0);
    } catch (...) {
      failures[0] = std::current_exception();
    }
  }
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

void ZeroInParts(void* block, std::size_t bytes, int parts) {
  // Shares of less than a megabyte are not worth a thread; with one part the filling touches the pages itself.
  parts = static_cast<int>(std::clamp<std::size_t>(bytes >> 20, 1, static_cast<std::size_t>(std::max(parts, 1))));
  if (parts == 1) return;
  auto* first = static_cast<unsigned char*>(block);
  RunInParts(parts, [&](int part) {
    const std::size_t lo = bytes * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
    const std::size_t hi = bytes * (static_cast<std::size_t>(part) + 1) / static_cast<std::size_t>(parts);
    std::memset(first + lo, 0, hi - lo);
  });
}
