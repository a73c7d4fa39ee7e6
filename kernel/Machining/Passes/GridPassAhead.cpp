#include "Machining/Passes/GridPassAhead.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <system_error>

#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadDatabase.h"

namespace {
// Groups a worker may run ahead of the plan, per worker.
constexpr std::size_t kGroupsAheadPerWorker = 4;
// How often the plan's thread looks at the run's stop while it waits for a group.
constexpr auto kStopLookWhileWaiting = std::chrono::milliseconds(5);
}  // namespace

void GridPassCounters::Add(const GridPassStepper& stepper) {
  baseDrops += stepper.BaseDrops();
  refinementDrops += stepper.RefinementDrops();
  peakPassNodes = std::max(peakPassNodes, stepper.PeakPassNodes());
}

int GridPassAheadThreads(int requested, std::size_t groups) {
  const int threads = requested > 0 ? requested : MachineThreads();
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), std::max<std::size_t>(groups, 1)));
}

GridPassAhead::GridPassAhead(std::size_t groups, int threads, const CStepCriteria& criteria,
                             const GridPassLimits& limits, const MakeSurface& makeSurface, StepGroup stepGroup)
    : stepGroup_(std::move(stepGroup)), window_(kGroupsAheadPerWorker * static_cast<std::size_t>(std::max(threads, 1))),
      slots_(groups) {
  for (int i = 0; i < threads; ++i) {
    auto worker = std::make_unique<Worker>();
    worker->surface = makeSurface();
    worker->stepper = std::make_unique<GridPassStepper>(criteria, *worker->surface, limits);
    workers_.push_back(std::move(worker));
  }
  CThreadDatabaseBase* database = GetThreadDatabase();
  // A stop of the run ends a worker's group too, so the plan never waits for a long pass to finish.
  CProgressStatus* run = StopPollStatus();
  try {
    for (const std::unique_ptr<Worker>& worker : workers_)
      threads_.emplace_back([this, database, run, w = worker.get()] {
        const CThreadDatabaseScope scope(database);
        const CStopPollScope stop(run);
        Work(*w);
      });
  } catch (const std::system_error&) {
    // A thread that cannot start (the address space or the thread limit is used up) means fewer workers; with
    // none, the plan's thread steps each group itself as it takes it (see Take).
  } catch (...) {
    Stop();
    throw;
  }
  workers_.resize(std::max<std::size_t>(threads_.size(), 1));
}

GridPassAhead::~GridPassAhead() { Stop(); }

void GridPassAhead::Stop() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
}

void GridPassAhead::Work(Worker& worker) {
  for (;;) {
    std::size_t group;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      room_.wait(lock, [&] { return stop_ || next_ >= slots_.size() || next_ < taken_ + window_; });
      if (stop_ || next_ >= slots_.size()) return;
      group = next_++;
    }
    std::vector<GridPass> passes;
    std::exception_ptr failure;
    try {
      stepGroup_(group, *worker.stepper, passes);
    } catch (...) {
      failure = std::current_exception();
      worker.stepper->RecyclePass();
    }
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      Slot& slot = slots_[group];
      slot.passes = std::move(passes);
      slot.failure = failure;
      slot.ready = true;
    }
    stepped_.notify_all();
  }
}

std::vector<GridPass> GridPassAhead::Take(std::size_t group) {
  std::vector<GridPass> passes;
  if (threads_.empty()) {
    GridPassStepper& stepper = *workers_.front()->stepper;
    try {
      stepGroup_(group, stepper, passes);
    } catch (...) {
      stepper.RecyclePass();
      throw;
    }
    return passes;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = slots_.at(group);
    while (!stepped_.wait_for(lock, kStopLookWhileWaiting, [&] { return slot.ready; })) {
      lock.unlock();
      PollStop();
      lock.lock();
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    passes = std::move(slot.passes);
    slot.passes.clear();
    taken_ = std::max(taken_, group + 1);
  }
  room_.notify_all();
  return passes;
}

GridPassCounters GridPassAhead::Counters() {
  {
    // Every group is taken, so the workers find no more and end.
    const std::lock_guard<std::mutex> lock(mutex_);
    taken_ = slots_.size();
  }
  room_.notify_all();
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  GridPassCounters counters;
  for (const std::unique_ptr<Worker>& worker : workers_) counters.Add(*worker->stepper);
  return counters;
}
