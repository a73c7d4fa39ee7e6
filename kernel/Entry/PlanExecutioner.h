#pragma once
// The worker threads of a database and the code that runs one plan: build its evaluator, validate, run it
// under a progress scope, turn every failure into one log line, record the memory figure and report the end
// state to the scheduler.

#include <memory>
#include <string>

#include "platform/Thread.h"

class CPlanDirectory;
class CPlanRecord;
class CPlanScheduler;
class CThreadDatabaseBase;

class CPlanExecutioner {
public:
  CPlanExecutioner(CThreadDatabaseBase* database, CPlanScheduler& scheduler, CPlanDirectory& directory);
  virtual ~CPlanExecutioner();
  CPlanExecutioner(const CPlanExecutioner&) = delete;
  CPlanExecutioner& operator=(const CPlanExecutioner&) = delete;

  void StartThread(const std::string& name);
  void Join() { thread_.Join(); }
  bool HasThread() const { return thread_.Joinable(); }
  bool IsFinished() const { return finished_.load(); }

  // Runs one plan to its end state; survives every exception the plan raises.
  void RunPlan(CPlanRecord& record);

protected:
  virtual int Run() = 0;
  void SetFinished() { finished_.store(true); }
  CPlanScheduler& scheduler_;

private:
  void ThreadMain();

  CThreadDatabaseBase* database_;
  CPlanDirectory& directory_;
  std::atomic<bool> finished_{false};
  platform::NamedThread thread_;
};

// A long-lived worker: takes ready plans until the stop is requested.
class CMultiPlanExecutioner final : public CPlanExecutioner {
public:
  using CPlanExecutioner::CPlanExecutioner;
  ~CMultiPlanExecutioner() override;

protected:
  int Run() override;
};

// Runs exactly one record on a thread of its own (a project settings plan that must run at once).
class CSinglePlanExecutioner final : public CPlanExecutioner {
public:
  // Marks the record executing; call with the scheduler's lock held.
  CSinglePlanExecutioner(CThreadDatabaseBase* database, CPlanScheduler& scheduler, CPlanDirectory& directory,
                         std::shared_ptr<CPlanRecord> record);
  ~CSinglePlanExecutioner() override;

protected:
  int Run() override;

private:
  std::shared_ptr<CPlanRecord> record_;
};
