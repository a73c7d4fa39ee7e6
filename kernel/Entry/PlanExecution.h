#pragma once
// The scheduler and the worker threads of one database, attached to it as its plan execution: the database
// stops them (cancel, then join every thread) before its entity store goes.

#include <memory>
#include <mutex>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Entry/PlanDirectory.h"
#include "Entry/PlanExecutioner.h"
#include "Entry/PlanScheduler.h"
#include "SystemFunctions/RunReports.h"

class CPlanExecution final : public CPlanExecutionService, public CRunReports {
public:
  // Starts min(workerCount, processors) workers named "Worker_1", "Worker_2", ...; a processor count that reads
  // 0 counts as 1.
  CPlanExecution(CThreadDatabaseBase* database, std::unique_ptr<CPlanDirectory> directory, int workerCount,
                 unsigned processorCount);
  ~CPlanExecution() override;

  // Makes the execution of `database` over its plan entities and attaches it.
  static CPlanExecution& AttachTo(CEntityDatabase& database, int workerCount);

  void StopAndJoin() override;
  bool SubmitPlan(CEntityKey plan) override { return scheduler_.Submit(plan); }
  // The ready record runs on a "Worker_S" thread; the call waits for it, so that whoever asked for it (the
  // macro) reads what the plan wrote only after it is written.
  bool RunPlanNow(CEntityKey plan) override;
  bool IsPaused() const override { return scheduler_.IsPaused(); }
  void SetPaused(bool paused) override { scheduler_.SetPaused(paused); }

  void EnableLogging() override { scheduler_.EnableLogging(); }
  void DisableLogging() override { scheduler_.DisableLogging(); }
  void SetSummaryFile(const CString& name) override;
  void WriteSystemReport() override;

  CPlanScheduler& Scheduler() { return scheduler_; }
  CPlanDirectory& Directory() { return *directory_; }
  int WorkerCount() const { return workerCount_; }

private:
  CThreadDatabaseBase* database_;
  std::unique_ptr<CPlanDirectory> directory_;
  CPlanScheduler scheduler_;
  std::mutex executionersLock_;
  std::vector<std::unique_ptr<CPlanExecutioner>> executioners_;
  int workerCount_ = 0;
  bool stopped_ = false;
};
