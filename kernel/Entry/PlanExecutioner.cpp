#include "Entry/PlanExecutioner.h"

#include <exception>
#include <new>

#include "Entry/PlanDirectory.h"
#include "Entry/PlanRecord.h"
#include "Entry/PlanScheduler.h"
#include "Database/EntityTypeTable.h"
#include "PlanFramework/JobSizeCheck.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Crash/ThreadHandlers.h"
#include "Runtime/Memory/ThreadHeap.h"
#include "Runtime/Ids.h"

namespace {
constexpr int kMessageLimit = 256;

CString Limited(const CString& text) { return text.GetLength() > kMessageLimit ? text.Left(kMessageLimit) : text; }
}  // namespace

CPlanExecutioner::CPlanExecutioner(CThreadDatabaseBase* database, CPlanScheduler& scheduler, CPlanDirectory& directory)
    : scheduler_(scheduler), database_(database), directory_(directory) {}

CPlanExecutioner::~CPlanExecutioner() {
  // The derived destructors have already joined; a thread left here would run on a dead object.
  if (thread_.Joinable()) thread_.Join();
}

void CPlanExecutioner::StartThread(const std::string& name) {
  thread_ = platform::NamedThread(name, [this] { ThreadMain(); });
}

void CPlanExecutioner::ThreadMain() {
  CThreadExceptionHandlers handlers;
  SetWorkerFloatingPointMode();
  CThreadDatabaseScope databaseScope(database_);
  Run();
  ResetThreadHeap(false);
}

void CPlanExecutioner::RunPlan(CPlanRecord& record) {
  bool result = false;
  const CThreadDatabaseBase* log = database_;
  record.StartTimer();
  ForgetCheckedJobs();
  const std::int32_t type = directory_.GetPlanType(record.GetPlanKey());
  // Warnings the plan meets over and over are said once, when it ends.
  CLogSink* sink = database_ ? database_->GetLogSink() : nullptr;
  if (sink) sink->BeginTally();
  try {
    const PlanRunOutcome outcome = directory_.RunPlan(record.GetPlanKey(), record);
    if (outcome == PlanRunOutcome::ValidationFailed) {
      CLogFilePtr(LogSeverity::Error, log).AppendString(LoadResourceString(MessageId::ValidationFailed8033));
    } else if (outcome == PlanRunOutcome::Completed) {
      result = true;
      if (record.GetProgress() != 100) record.SetProgress(100);
    }
  } catch (const CPlanTerminationException&) {
    result = true;
  } catch (const CException& failure) {
    CLogFilePtr(LogSeverity::Error, log).AppendString(Limited(failure.Text()));
  } catch (const std::bad_alloc&) {
    CLogFilePtr(LogSeverity::Error, log)
        .AppendString(LoadResourceString(MessageId::OutOfMemory) + u"\n" +
                      MemoryShortageCause(type, GetEntityTypeName(type)));
  } catch (const std::exception& failure) {
    CLogFilePtr(LogSeverity::Error, log).AppendString(CString::FromUtf8(failure.what()));
  } catch (...) {
    CLogFilePtr(LogSeverity::Error, log).AppendString(LoadResourceString(MessageId::UnknownException));
  }
  if (sink) sink->EndTally(type, GetEntityTypeName(type));
  const CThreadHeap* heap = GetThreadHeapIfAny(false);
  record.SetMemory(heap ? heap->GetStatistics().bytesRequested : 0);
  ResetThreadHeap(false);
  if (!result) directory_.ReportFailure(record.GetPlanKey());
  PlanRecordState state = PlanRecordState::Failed;
  if (result) {
    const PlanRecordState current = record.GetState();
    state = (current == PlanRecordState::Executing || current == PlanRecordState::Paused) ? PlanRecordState::Completed
                                                                                            : current;
  }
  scheduler_.RecordFinished(record, state);
}

CMultiPlanExecutioner::~CMultiPlanExecutioner() {
  SetFinished();
  scheduler_.RequestStop();
  Join();
}

int CMultiPlanExecutioner::Run() {
  while (!IsFinished()) {
    if (!scheduler_.WaitForWork()) {
      SetFinished();
      break;
    }
    if (auto record = scheduler_.GetPlanToProcess()) RunPlan(*record);
  }
  return 0;
}

CSinglePlanExecutioner::CSinglePlanExecutioner(CThreadDatabaseBase* database, CPlanScheduler& scheduler,
                                               CPlanDirectory& directory, std::shared_ptr<CPlanRecord> record)
    : CPlanExecutioner(database, scheduler, directory), record_(std::move(record)) {
  if (record_) scheduler_.MarkExecuting(*record_);
}

CSinglePlanExecutioner::~CSinglePlanExecutioner() { Join(); }

int CSinglePlanExecutioner::Run() {
  if (record_) RunPlan(*record_);
  SetFinished();
  return record_ ? 0 : 1;
}
