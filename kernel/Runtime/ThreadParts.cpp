#include "Runtime/ThreadParts.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadDatabase.h"

namespace {

std::atomic<void (*)()> g_afterPart{nullptr};

// One call's parts. It lives on the caller's stack, and the caller leaves only when every part has ended.
struct CPartsCall {
  CPartsCall(const std::function<void(int)>& run, int parts)
      : run(run), parts(parts), helpersAllowed(std::min(parts, MachineThreads()) - 1), database(GetThreadDatabase()),
        stopRun(StopPollStatus()), failures(static_cast<std::size_t>(parts)) {}

  const std::function<void(int)>& run;
  const int parts;
  const int helpersAllowed;
  CThreadDatabaseBase* const database;
  CProgressStatus* const stopRun;
  std::vector<std::exception_ptr> failures;
  int next = 1;  // part 0 is the caller's own
  int helpers = 0;
  int running = 0;
  std::condition_variable ended;
};

void RunPart(CPartsCall& call, int part) {
  try {
    call.run(part);
  } catch (...) {
    call.failures[static_cast<std::size_t>(part)] = std::current_exception();
  }
}

// The threads that run other threads' parts, started when a call first needs them and kept until the library is
// unloaded, so that a call costs a wake-up instead of a thread's start and join. The caller takes parts itself
// as well, and waits only for parts a worker has already begun: a call made from inside a part, on a worker or
// on a caller, always ends, even with every worker busy.
class CPartsPool {
public:
  ~CPartsPool() {
    // A child of fork has none of the parent's threads.
    if (::getpid() != owner_) return;
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  void Run(CPartsCall& call) {
    {
      const std::lock_guard lock(mutex_);
      // Without a thread to start, the caller runs the parts no worker takes.
      try {
        while (static_cast<int>(workers_.size()) < call.helpersAllowed && !closing_)
          workers_.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
      }
      calls_.push_back(&call);
    }
    for (int i = 0; i < call.helpersAllowed; ++i) wake_.notify_one();
    RunPart(call, 0);
    std::unique_lock lock(mutex_);
    while (call.next < call.parts) {
      const int part = Claim(call);
      lock.unlock();
      RunPart(call, part);
      lock.lock();
    }
    Withdraw(call);
    call.ended.wait(lock, [&] { return call.running == 0; });
  }

  bool Forked() const { return ::getpid() != owner_; }

private:
  // Under the lock: the call's next part, and the call out of the queue once it has none left to hand out.
  int Claim(CPartsCall& call) {
    const int part = call.next++;
    if (call.next == call.parts) Withdraw(call);
    return part;
  }

  void Withdraw(CPartsCall& call) {
    const auto at = std::find(calls_.begin(), calls_.end(), &call);
    if (at != calls_.end()) calls_.erase(at);
  }

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return closing_ || !calls_.empty(); });
      if (closing_) return;
      CPartsCall& call = *calls_.front();
      // A call uses no more threads than it was allowed; the caller is one of them.
      if (++call.helpers >= call.helpersAllowed) Withdraw(call);
      while (call.next < call.parts) {
        const int part = Claim(call);
        ++call.running;
        lock.unlock();
        {
          const CThreadDatabaseScope database(call.database);
          const CStopPollScope stop(call.stopRun);
          RunPart(call, part);
        }
        if (void (*work)() = g_afterPart.load(std::memory_order_acquire)) work();
        lock.lock();
        if (--call.running == 0 && call.next == call.parts) call.ended.notify_all();
      }
    }
  }

  const pid_t owner_ = ::getpid();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<CPartsCall*> calls_;
  std::vector<std::thread> workers_;
  bool closing_ = false;
};

CPartsPool& Pool() {
  static CPartsPool pool;
  return pool;
}

}  // namespace

void RunInParts(int parts, const std::function<void(int part)>& run) {
  if (parts <= 1) {
    run(0);
    return;
  }
  CPartsCall call(run, parts);
  CPartsPool& pool = Pool();
  if (call.helpersAllowed == 0 || pool.Forked()) {
    for (int part = 0; part < parts; ++part) RunPart(call, part);
  } else {
    pool.Run(call);
  }
  for (const std::exception_ptr& failure : call.failures)
    if (failure) std::rethrow_exception(failure);
}

void SetAfterPartOnWorker(void (*work)()) { g_afterPart.store(work, std::memory_order_release); }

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
