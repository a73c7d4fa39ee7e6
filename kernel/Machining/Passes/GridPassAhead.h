#pragma once
// The passes of later groups stepped ahead on worker threads while the plan stores the earlier ones in group
// order. Every worker has its own surface (its own drop marks) and its own stepper, and a group's passes are
// the finished node lists of its polylines: the nodes one stepper gives, so what the plan stores from them
// does not depend on the number of threads. Workers stay at most a window of groups ahead of the plan.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Machining/Passes/GridPassStepping.h"

// The finished nodes of one polyline of a group.
struct GridPass {
  std::size_t polyline = 0;
  std::vector<CToolPosition> nodes;
};

// What the steppers did: drops of base steps and of refinement, and the most nodes one pass held.
struct GridPassCounters {
  std::int64_t baseDrops = 0;
  std::int64_t refinementDrops = 0;
  std::size_t peakPassNodes = 0;

  void Add(const GridPassStepper& stepper);
};

class GridPassAhead {
public:
  // Steps the polylines of a group with the worker's stepper, appending every finished pass.
  using StepGroup = std::function<void(std::size_t group, GridPassStepper& stepper, std::vector<GridPass>& passes)>;
  // A surface for one worker; it is used on that worker's thread only.
  using MakeSurface = std::function<std::unique_ptr<GridPassSurface>()>;

  // Starts `threads` workers over groups 0 .. groups-1, or as many as the system lets start; with none, Take
  // steps each group on the caller's thread. The criteria, the limits and what the callbacks reach
  // must outlive the object and stand still while it lives.
  GridPassAhead(std::size_t groups, int threads, const CStepCriteria& criteria, const GridPassLimits& limits,
                const MakeSurface& makeSurface, StepGroup stepGroup);
  // Stops the workers (a group being stepped is finished first, or ended by the run's stop) and waits for them.
  ~GridPassAhead();
  GridPassAhead(const GridPassAhead&) = delete;
  GridPassAhead& operator=(const GridPassAhead&) = delete;

  // The passes of the group, once stepped; groups are taken in order. Rethrows what stepping it raised; looks at
  // the run's stop while it waits.
  std::vector<GridPass> Take(std::size_t group);
  // Waits for the workers and sums their counters; call once every group is taken.
  GridPassCounters Counters();

private:
  struct Slot {
    bool ready = false;
    std::vector<GridPass> passes;
    std::exception_ptr failure;
  };
  struct Worker {
    std::unique_ptr<GridPassSurface> surface;
    std::unique_ptr<GridPassStepper> stepper;
  };
  void Work(Worker& worker);
  void Stop();

  StepGroup stepGroup_;
  std::size_t window_;
  std::mutex mutex_;
  std::condition_variable stepped_;  // a group became ready
  std::condition_variable room_;     // a group was taken, or the run stops
  std::vector<Slot> slots_;
  std::size_t next_ = 0;   // the next group to step
  std::size_t taken_ = 0;  // groups taken by the plan
  bool stop_ = false;
  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<std::thread> threads_;
};

// How many threads to step ahead on: `requested` (0 for every core), at most one per group.
int GridPassAheadThreads(int requested, std::size_t groups);
