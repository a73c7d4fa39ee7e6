#include "Entry/PlanExecution.h"

#include <algorithm>
#include <string>
#include <thread>

#include "Entry/DatabasePlanDirectory.h"
#include "Runtime/KernelSettings.h"

CPlanExecution::CPlanExecution(CThreadDatabaseBase* database, std::unique_ptr<CPlanDirectory> directory,
                               int workerCount, unsigned processorCount)
    : database_(database), directory_(std::move(directory)), scheduler_(*directory_, database) {
  const int processors = static_cast<int>(std::max(1u, processorCount));
  workerCount_ = std::max(0, std::min(workerCount, processors));
  for (int i = 1; i <= workerCount_; ++i) {
    auto worker = std::make_unique<CMultiPlanExecutioner>(database_, scheduler_, *directory_);
    worker->StartThread("Worker_" + std::to_string(i));
    executioners_.push_back(std::move(worker));
  }
}

CPlanExecution::~CPlanExecution() { StopAndJoin(); }

CPlanExecution& CPlanExecution::AttachTo(CEntityDatabase& database, int workerCount) {
  auto execution = std::make_unique<CPlanExecution>(&database, std::make_unique<CDatabasePlanDirectory>(database),
                                                    workerCount, std::thread::hardware_concurrency());
  CPlanExecution& attached = *execution;
  database.AttachPlanExecution(std::move(execution));
  return attached;
}

void CPlanExecution::StopAndJoin() {
  std::vector<std::unique_ptr<CPlanExecutioner>> executioners;
  {
    std::lock_guard guard(executionersLock_);
    if (stopped_) return;
    stopped_ = true;
    executioners.swap(executioners_);
  }
  scheduler_.RequestStop();
  scheduler_.CancelAll();
  executioners.clear();
}

bool CPlanExecution::RunPlanNow(CEntityKey plan) {
  if (plan.IsNull()) return false;
  CPlanExecutioner* runner = nullptr;
  {
    std::lock_guard guard(scheduler_.GetLock());
    const std::shared_ptr<CPlanRecord> record = scheduler_.FindRecord(plan);
    if (!record) return false;
    if (record->GetState() == PlanRecordState::Ready) {
      std::lock_guard executionersGuard(executionersLock_);
      if (stopped_) return true;
      auto single = std::make_unique<CSinglePlanExecutioner>(database_, scheduler_, *directory_, record);
      single->StartThread("Worker_S");
      runner = single.get();
      executioners_.push_back(std::move(single));
    }
  }
  if (runner) runner->Join();
  return true;
}

void CPlanExecution::SetSummaryFile(const CString& name) {
  const auto* database = dynamic_cast<const CEntityDatabase*>(database_);
  const CString projectDirectory = database ? database->ProjectDirectory() : CString();
  std::lock_guard guard(scheduler_.GetLock());
  scheduler_.Summary().ArmFile(name, projectDirectory);
}

void CPlanExecution::WriteSystemReport() {
  // The program may run for minutes: it writes into a report of its own, and only the path is handed over
  // under the lock, which the workers need to finish their plans.
  CPerformanceSummary report;
  report.MakeSystemReport(KernelSettings::Get().GetTemporaryFilesFolder());
  std::lock_guard guard(scheduler_.GetLock());
  scheduler_.Summary().SetSystemReportPath(report.GetSystemReportPath());
}
