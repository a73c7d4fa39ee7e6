#pragma once
// Keeps one record per submitted plan, hands ready plans to the workers one at a time in submission order,
// unblocks or fails the dependants of a finished plan, pauses, resumes and cancels, and tells the polling
// loop of the kernel entry whether all plans are done.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Database/EntityKey.h"
#include "Entry/PlanRecord.h"
#include "Entry/PerformanceSummary.h"

class CPlanDirectory;
class CThreadDatabaseBase;

class CPlanScheduler {
public:
  using Records = std::vector<std::shared_ptr<CPlanRecord>>;

  // `log` is the database whose log receives the trace lines; null drops them.
  CPlanScheduler(CPlanDirectory& directory, CThreadDatabaseBase* log);
  CPlanScheduler(const CPlanScheduler&) = delete;
  CPlanScheduler& operator=(const CPlanScheduler&) = delete;

  [[nodiscard]] bool Submit(CEntityKey plan);
  // The first ready record, now executing; none while paused or when nothing is ready (the work signal is
  // then reset).
  std::shared_ptr<CPlanRecord> GetPlanToProcess();
  // For a one-plan runner made under the lock: executing, and counted.
  void MarkExecuting(CPlanRecord& record);
  void RecordFinished(CPlanRecord& record, PlanRecordState state);
  void CancelAll();
  void SetPaused(bool paused);
  bool IsPaused() const;
  bool AllPlansDone() const;
  // Blocks until every plan is done or one has failed with a failure the run reports, or until `deadline`:
  // the polling loop of the kernel entry returns as soon as the work is over instead of at its next poll.
  // Returns early, and true, when WakePoll was called since the last wait.
  bool WaitForEndOrFailure(std::chrono::steady_clock::time_point deadline) const;
  // The host is about to stop the run: the wait above ends at once. Any thread may call it, one holding the
  // lock or not: it takes only the wait's own lock, which is never held while the scheduler's is taken.
  void WakePoll();
  // True, once, when WakePoll was called since the last wait or take.
  bool TakePollWake();

  // Callers that walk the records hold this lock, scoped.
  std::mutex& GetLock() const { return lock_; }
  // Caller holds the lock.
  const Records& GetRecords() const { return records_; }
  std::shared_ptr<CPlanRecord> FindRecord(CEntityKey plan) const;
  // Caller holds the lock. Drops the records of the plans in `sortedPlans`.
  void DropRecords(const std::vector<CEntityKey>& sortedPlans);

  // Blocks a worker until a ready plan may wait or the stop is requested; true for work.
  bool WaitForWork();
  void RequestStop();
  bool IsStopRequested() const;

  // The performance summary of the run (logging, arming and writing).
  void EnableLogging() { logging_ = true; }
  void DisableLogging() { logging_ = false; }
  CPerformanceSummary& Summary() { return summary_; }

  // Tests shorten the pause sleep of new records.
  void SetPauseSleep(std::chrono::milliseconds sleep) { pauseSleep_ = sleep; }

private:
  // Lock held.
  void PlanFinished(CEntityKey plan, PlanRecordState state, bool& allLetThrough, int& dependants);
  void SetWork(bool work);
  void Trace(const CString& text) const;

  CPlanDirectory& directory_;
  CThreadDatabaseBase* log_;
  mutable std::mutex lock_;
  // Counts the finished plans and cancellations (under lock_ too) for the poll's wait, which a host's wake
  // ends as well: a lock of their own, so that a wake never waits for the lock held while the host is called.
  void NotifyFinished();
  mutable std::mutex waitLock_;
  mutable std::condition_variable finished_;
  std::uint64_t finishedCount_ = 0;
  // Written under waitLock_; read without it by TakePollWake's first look, made in every macro statement.
  mutable std::atomic<bool> pollWoken_{false};
  bool allDone_ = true;
  bool paused_ = false;
  Records records_;
  std::vector<std::vector<CEntityKey>> inputsOfRecords_;
  int executing_ = 0;
  std::atomic<bool> logging_{false};
  std::chrono::milliseconds pauseSleep_ = CPlanRecord::kPauseSleep;
  CPerformanceSummary summary_;

  mutable std::mutex workLock_;
  std::condition_variable workChanged_;
  bool work_ = false;
  bool stop_ = false;
};
