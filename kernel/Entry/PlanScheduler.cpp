#include "Entry/PlanScheduler.h"

#include <algorithm>
#include <string>

#include "Entry/PlanDirectory.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "platform/ThreadId.h"

namespace {
constexpr int kTraceSeverity = LogSeverity::DiagnosticFlag | LogSeverity::Information;

CString Decimal(long long value) { return CString::FromUtf8(std::to_string(value)); }
}  // namespace

CPlanScheduler::CPlanScheduler(CPlanDirectory& directory, CThreadDatabaseBase* log) : directory_(directory), log_(log) {}

void CPlanScheduler::Trace(const CString& text) const { CLogFilePtr(kTraceSeverity, log_).AppendString(text); }

void CPlanScheduler::SetWork(bool work) {
  {
    std::lock_guard guard(workLock_);
    work_ = work;
  }
  if (work) workChanged_.notify_all();
}

bool CPlanScheduler::WaitForWork() {
  std::unique_lock guard(workLock_);
  workChanged_.wait(guard, [this] { return work_ || stop_; });
  return !stop_;
}

void CPlanScheduler::RequestStop() {
  {
    std::lock_guard guard(workLock_);
    stop_ = true;
  }
  workChanged_.notify_all();
}

bool CPlanScheduler::IsStopRequested() const {
  std::lock_guard guard(workLock_);
  return stop_;
}

bool CPlanScheduler::Submit(CEntityKey plan) {
  std::lock_guard guard(lock_);
  std::vector<CEntityKey> inputs = directory_.CollectInputs(plan);
  std::sort(inputs.begin(), inputs.end());
  inputs.erase(std::unique(inputs.begin(), inputs.end()), inputs.end());
  std::int32_t blocking = 0;
  for (const CEntityKey input : inputs) {
    const auto found = std::find_if(records_.begin(), records_.end(),
                                    [input](const auto& record) { return record->GetPlanKey() == input; });
    if (found != records_.end() && (*found)->IsPending()) ++blocking;
  }
  const CString name = directory_.GetPlanName(plan);
  Trace(name + u" submitted.");
  if (blocking > 0) Trace(name + u" submitted but blocked by " + Decimal(blocking) + u" plans");
  auto record = std::make_shared<CPlanRecord>(
      plan, blocking > 0 ? PlanRecordState::Blocked : PlanRecordState::Ready, blocking, logging_.load());
  record->SetPauseSleep(pauseSleep_);
  records_.push_back(record);
  inputsOfRecords_.push_back(std::move(inputs));
  allDone_ = false;
  if (!paused_ && blocking == 0) SetWork(true);
  return true;
}

std::shared_ptr<CPlanRecord> CPlanScheduler::GetPlanToProcess() {
  std::lock_guard guard(lock_);
  if (paused_) return nullptr;
  for (const auto& record : records_) {
    if (record->GetState() != PlanRecordState::Ready) continue;
    Trace(u"GetPlanToProcess: " + Decimal(static_cast<long long>(platform::CurrentThreadId())) +
          u": Executing: " + directory_.GetPlanName(record->GetPlanKey()));
    record->SetState(PlanRecordState::Executing);
    ++executing_;
    return record;
  }
  SetWork(false);
  return nullptr;
}

void CPlanScheduler::MarkExecuting(CPlanRecord& record) {
  record.SetState(PlanRecordState::Executing);
  ++executing_;
}

void CPlanScheduler::RecordFinished(CPlanRecord& record, PlanRecordState state) {
  std::lock_guard guard(lock_);
  --executing_;
  record.SetState(state);
  allDone_ = executing_ == 0;
  bool allLetThrough = true;
  int dependants = 0;
  PlanFinished(record.GetPlanKey(), state, allLetThrough, dependants);
  if (state == PlanRecordState::Failed) {
    // Decided here, once, so that whether the run goes on never depends on when a poll looks.
    const bool own = directory_.IsFailureSuppressed(record.GetPlanKey());
    record.SetFailureSuppressed(own || (dependants > 0 && allLetThrough));
  }
  for (const auto& other : records_)
    if (other->IsPending()) allDone_ = false;
  if (record.IsLogged())
    summary_.AddLine(directory_.GetPlanName(record.GetPlanKey()), record.GetState(), record.GetElapsed(),
                     record.GetMemory());
  if (summary_.IsArmed() && allDone_) summary_.Write();
  NotifyFinished();
}

void CPlanScheduler::PlanFinished(CEntityKey plan, PlanRecordState state, bool& allLetThrough, int& dependants) {
  for (std::size_t i = 0; i < records_.size(); ++i) {
    CPlanRecord& dependant = *records_[i];
    if (dependant.GetState() != PlanRecordState::Blocked) continue;
    if (!std::binary_search(inputsOfRecords_[i].begin(), inputsOfRecords_[i].end(), plan)) continue;
    ++dependants;
    PlanRecordState effective = state;
    if (state == PlanRecordState::Failed &&
        (directory_.IsFailureSuppressed(plan) || directory_.IsFailureSuppressed(dependant.GetPlanKey())))
      effective = PlanRecordState::Completed;
    if (effective == PlanRecordState::Completed) {
      const std::int32_t left = dependant.DecrementPendingInputs();
      const CString name = directory_.GetPlanName(dependant.GetPlanKey());
      if (left > 0) {
        Trace(name + u" still blocked by " + Decimal(left) + u" plans.");
      } else {
        Trace(name + u" unblocked.");
        dependant.SetState(PlanRecordState::Ready);
        if (!paused_) SetWork(true);
      }
    } else {
      allLetThrough = false;
      dependant.SetState(effective);
      bool ignoredLetThrough = true;
      int ignoredCount = 0;
      PlanFinished(dependant.GetPlanKey(), effective, ignoredLetThrough, ignoredCount);
      dependant.ClearPendingInputs();
    }
  }
}

void CPlanScheduler::CancelAll() {
  std::lock_guard guard(lock_);
  for (const auto& record : records_)
    if (record->IsPending()) record->SetState(PlanRecordState::Cancelled);
  NotifyFinished();
}

void CPlanScheduler::SetPaused(bool paused) {
  std::lock_guard guard(lock_);
  const PlanRecordState running = paused_ ? PlanRecordState::Paused : PlanRecordState::Executing;
  for (const auto& record : records_)
    if (record->GetState() == running)
      record->SetState(paused ? PlanRecordState::Paused : PlanRecordState::Executing);
  paused_ = paused;
  SetWork(!paused);
}

bool CPlanScheduler::IsPaused() const {
  std::lock_guard guard(lock_);
  return paused_;
}

bool CPlanScheduler::AllPlansDone() const {
  std::lock_guard guard(lock_);
  return allDone_;
}

bool CPlanScheduler::WaitForEndOrFailure(std::chrono::steady_clock::time_point deadline) const {
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard wait(waitLock_);
      if (pollWoken_.exchange(false)) return true;
      seen = finishedCount_;
    }
    {
      std::lock_guard guard(lock_);
      if (allDone_) return false;
      for (const auto& record : records_)
        if (record->GetState() == PlanRecordState::Failed && !record->IsFailureSuppressed()) return false;
    }
    // A plan that finishes after the look above has counted already, and the wait returns at once.
    std::unique_lock wait(waitLock_);
    if (!finished_.wait_until(wait, deadline, [&] { return pollWoken_ || finishedCount_ != seen; })) return false;
  }
}

void CPlanScheduler::WakePoll() {
  {
    std::lock_guard wait(waitLock_);
    pollWoken_ = true;
  }
  finished_.notify_all();
}

bool CPlanScheduler::TakePollWake() {
  if (!pollWoken_.load(std::memory_order_relaxed)) return false;
  std::lock_guard wait(waitLock_);
  return pollWoken_.exchange(false);
}

void CPlanScheduler::NotifyFinished() {
  {
    std::lock_guard wait(waitLock_);
    ++finishedCount_;
  }
  finished_.notify_all();
}

void CPlanScheduler::DropRecords(const std::vector<CEntityKey>& sortedPlans) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < records_.size(); ++i) {
    if (std::binary_search(sortedPlans.begin(), sortedPlans.end(), records_[i]->GetPlanKey())) continue;
    if (kept != i) {
      records_[kept] = std::move(records_[i]);
      inputsOfRecords_[kept] = std::move(inputsOfRecords_[i]);
    }
    ++kept;
  }
  records_.resize(kept);
  inputsOfRecords_.resize(kept);
}

std::shared_ptr<CPlanRecord> CPlanScheduler::FindRecord(CEntityKey plan) const {
  for (const auto& record : records_)
    if (record->GetPlanKey() == plan) return record;
  return nullptr;
}
