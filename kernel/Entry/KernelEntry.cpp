#include "Entry/KernelEntry.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "Database/EntityTypeTable.h"
#include "Database/Lists.h"
#include "abi/EntryAbi.h"
#include "platform/PipeSignalBlock.h"
#include "Runtime/KernelSettings.h"
#include "Entry/HostLog.h"
#include "Entry/HostStopWake.h"
#include "Entry/PlanDefaults.h"
#include "Entry/PlanExecution.h"
#include "Entry/PlanPauseGuard.h"
#include "Entry/ResultStream.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroListBridge.h"
#include "Macro/MacroList.h"
#include "Macro/MacroProgram.h"
#include "PlanFramework/PlanKind.h"
#include "Plans/Tools/RunToolStores.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Crash/ThreadHandlers.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::array<std::int32_t, 17> kBoundaryPlanTypes = {5130, 5131, 5136, 5157, 5159, 5160, 5168, 5169, 5170,
                                                             5172, 5181, 5182, 5183, 5184, 5199, 5200, 5225};
// The linking plans, and the External Toolpath plan (5214), whose output is a linked toolpath read from a file.
constexpr std::array<std::int32_t, 14> kLinkingPlanTypes = {5148, 5149, 5152, 5163, 5164, 5165, 5166,
                                                            5167, 5186, 5196, 5214, 5215, 5217, 5223};

// Compiles the file and calls its "main" with the null key and an empty list; false when either fails. While
// "main" runs the host hears from it every main progress interval, or at once when it wakes the poll, and can
// stop it by its reply; `stopped` then tells so.
bool RunMainMacro(CEntityDatabase& database, const CString& path, EntityList& result, KernelCallback callback,
                  std::chrono::milliseconds interval, CPlanScheduler& scheduler, bool& stopped) {
  // The language's own log lines (compile errors, refusals of system functions) go to the thread's database.
  CThreadDatabaseScope logTo(&database);
  CMacroEnvironment environment(&database);
  if (!environment.CompileFile(path)) return false;
  CMacroProgram program(environment, &database, GetLengthUnitIndex());
  auto lastReport = std::chrono::steady_clock::now();
  program.SetInterruptCheck([&] {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastReport < interval && !scheduler.TakePollWake()) return;
    lastReport = now;
    // No plan executes yet: the record names none.
    ProgressPayload payload{0, 0, 0};
    callback(CallbackCode::Progress, &payload);
    if (payload.reply == 0) return;
    stopped = true;
    throw CMacroTerminateException();
  });
  CMacroList resultList(CMacroType::Entity, false);
  CMacroList input(CMacroType::Entity, false);
  input.AddEntity(0);
  CMacroList arguments(CMacroType::Entity, false);
  try {
    if (!program.CallFunction(u"main", &resultList, {&input, &arguments})) {
      // A file "main" left open is unfinished: the file it would replace keeps its old contents.
      program.Reset(CMacroProgram::OpenOutputs::GiveUp);
      return false;
    }
  } catch (const CMacroRuntimeException& failure) {
    // A run-time error is "main" failing: the run is rejected with its log line, not ended as an exception. A
    // refused call has said why and where already; an error raised without a place takes the call's.
    if (!failure.Reported()) {
      if (failure.Executing().IsEmpty() && program.CallSource())
        database.LogLine(LogSeverity::Error,
                         FormatResourceString(MessageId::MacroRuntimeError, *program.CallSource(), program.CallLine()));
      else
        database.LogLine(LogSeverity::Error, failure.Text());
    }
    program.Reset(CMacroProgram::OpenOutputs::GiveUp);
    return false;
  } catch (...) {
    program.Reset(CMacroProgram::OpenOutputs::GiveUp);
    throw;
  }
  return AssignDatabaseList(result, resultList);
}

// Why a result that "main" returned is no result of a run.
void LogRejectedResult(CEntityDatabase& database, const CString& macroPath, const EntityList& result) {
  if (result.GetCount() != 1) {
    database.LogLine(LogSeverity::Error,
                     FormatResourceString(MessageId::ResultCountRefused, macroPath, result.GetCount()));
    return;
  }
  const std::int32_t type = GetPlanTypeOf(database, result[0]);
  database.LogLine(LogSeverity::Error,
                   FormatResourceString(MessageId::ResultRoleRefused, macroPath, type, GetEntityTypeName(type)));
}

// The first record in submission order whose failure the run reports, or null. The caller holds the lock.
std::shared_ptr<CPlanRecord> FirstReportedFailure(const CPlanScheduler& scheduler) {
  for (const auto& record : scheduler.GetRecords())
    if (record->GetState() == PlanRecordState::Failed && !record->IsFailureSuppressed()) return record;
  return nullptr;
}

// One poll under the scheduler's lock; true when polling should stop.
bool PollPlanProgress(CPlanExecution& execution, KernelCallback callback) {
  CPlanScheduler& scheduler = execution.Scheduler();
  std::lock_guard guard(scheduler.GetLock());
  for (const auto& record : scheduler.GetRecords()) {
    const PlanRecordState state = record->GetState();
    if (state == PlanRecordState::Executing) {
      ProgressPayload payload{execution.Directory().GetPlanType(record->GetPlanKey()), record->GetProgress(), 0};
      callback(CallbackCode::Progress, &payload);
      if (payload.reply != 0) return true;
    } else if (state == PlanRecordState::Failed && !record->IsFailureSuppressed()) {
      SendEntryStatus(callback, execution.Directory().GetPlanType(record->GetPlanKey()), EntryStatus::PlanFailed);
      return true;
    }
  }
  return false;
}

}  // namespace

void PollAndStream(CEntityDatabase& database, CPlanExecution& execution, CEntityKey resultPlan,
                   KernelCallback callback, const CEntryOptions& options) {
  CPlanScheduler& scheduler = execution.Scheduler();
  bool stop = false;
  for (;;) {
    if (scheduler.AllPlansDone()) {
      if (stop) break;
      std::lock_guard guard(scheduler.GetLock());
      const std::shared_ptr<CPlanRecord> record = scheduler.FindRecord(resultPlan);
      // A returned plan that was never submitted has no output to stream: it did not complete. When a plan
      // it waited for failed, that plan is named, the one whose fault it is, as a poll that saw it would.
      if (!record || record->GetState() != PlanRecordState::Completed) {
        const std::shared_ptr<CPlanRecord> cause = FirstReportedFailure(scheduler);
        SendEntryStatus(callback, execution.Directory().GetPlanType(cause ? cause->GetPlanKey() : resultPlan),
                        EntryStatus::PlanFailed);
      } else if (const std::shared_ptr<CPlanRecord> failed = FirstReportedFailure(scheduler)) {
        // Any plan of the run that failed after the last poll (a save, say) is heard of before a success.
        SendEntryStatus(callback, execution.Directory().GetPlanType(failed->GetPlanKey()), EntryStatus::PlanFailed);
      } else {
        StreamPlanResults(database, resultPlan,
                          ResultRoleOfPlanType(execution.Directory().GetPlanType(resultPlan)) == ResultRole::Boundaries,
                          callback);
      }
      return;
    }
    if (stop) break;
    stop = PollPlanProgress(execution, callback);
    // A host that wakes the wait is about to stop: the next poll asks it at once.
    if (!stop) scheduler.WaitForEndOrFailure(std::chrono::steady_clock::now() + options.pollInterval);
  }
  SendEntryStatus(callback, 0, EntryStatus::PollingStopped);
}

namespace {

// The run's errors, from whichever thread logged them, kept until the calling thread hands them to the host
// (code 1300) before the status they explain; the host's own streams stay untouched.
class CHostMessages : public CLogLineReceiver {
public:
  // `echo`, where a command-line host asked for the log on its standard error, sees every line as well.
  explicit CHostMessages(CLogLineReceiver* echo) : echo_(echo) {}
  void ReceiveLogLine(int severity, CString line) override {
    if (echo_) echo_->ReceiveLogLine(severity, line);
    if ((severity & LogSeverity::DiagnosticFlag) != 0 || severity != LogSeverity::Error) return;
    const std::lock_guard hold(lock_);
    lines_.push_back(std::move(line));
  }
  void Deliver(KernelCallback callback) {
    std::vector<CString> lines;
    {
      const std::lock_guard hold(lock_);
      lines.swap(lines_);
    }
    for (CString& line : lines) {
      std::u16string text = line.str();
      while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
      MessagePayload payload{LogSeverity::Error, static_cast<std::int32_t>(text.size()), text.c_str()};
      callback(CallbackCode::Message, &payload);
    }
  }

private:
  CLogLineReceiver* echo_;
  std::mutex lock_;
  std::vector<CString> lines_;
};

// The messages of the run on this thread, if one is running.
thread_local CHostMessages* runMessages = nullptr;

void RunGuarded(const CString& macroPath, KernelCallback callback, const CEntryOptions& options) {
  // Declared first: it outlives the database whose sink delivers to it.
  CHostMessages messages(HostLogReceiverFromEnvironment(std::getenv(kKernelLogVariable)));
  CEntityDatabase database(options.database);
  auto sink = std::make_unique<CLogSink>(CString(u"host"));
  sink->AttachReceiver(&messages);
  database.SetLogSink(std::move(sink));
  runMessages = &messages;
  struct Forget {
    ~Forget() { runMessages = nullptr; }
  } forget;
  AttachRunToolStores(database);
  // The profile the settings name; with the production settings none opens and the database keeps no profile.
  LoadPlanDefaults(database, KernelSettings::Get(), KernelSettings::Get().GetDefaultPlanDefaults());
  CPlanExecution& execution = CPlanExecution::AttachTo(database, options.workerCount);
  execution.Scheduler().SetPauseSleep(options.pauseSleep);
  // Gone before the scheduler it wakes.
  const CHostStopWake wake(execution.Scheduler());
  wake.Announce(callback);
  CPlanPauseGuard pause(database);
  EntityList result;
  bool stopped = false;
  const bool ran = RunMainMacro(database, macroPath, result, callback, options.mainProgressInterval,
                                execution.Scheduler(), stopped);
  if (stopped) {
    SendEntryStatus(callback, 0, EntryStatus::PollingStopped);
    return;  // the guard cancels the plans "main" made before it ends the pause
  }
  const bool accepted =
      ran && result.GetCount() == 1 && ResultRoleOfPlanType(GetPlanTypeOf(database, result[0])) != ResultRole::Other;
  if (ran && !accepted) LogRejectedResult(database, macroPath, result);
  if (!accepted) {
    SendEntryStatus(callback, 0, EntryStatus::MacroRejected);
    return;  // the guard cancels the plans before it ends the pause
  }
  pause.Resume();
  PollAndStream(database, execution, result[0], callback, options);
}

}  // namespace

void SendEntryStatus(KernelCallback callback, std::int32_t value, EntryStatus status) {
  if (runMessages) runMessages->Deliver(callback);
  StatusPayload payload{value, static_cast<std::int32_t>(status)};
  callback(CallbackCode::Status, &payload);
}

ResultRole ResultRoleOfPlanType(std::int32_t planType) {
  if (std::find(kBoundaryPlanTypes.begin(), kBoundaryPlanTypes.end(), planType) != kBoundaryPlanTypes.end())
    return ResultRole::Boundaries;
  if (std::find(kLinkingPlanTypes.begin(), kLinkingPlanTypes.end(), planType) != kLinkingPlanTypes.end())
    return ResultRole::LinkedToolpath;
  return ResultRole::Other;
}

std::int32_t MoveClassToFeedType(std::int32_t moveClass) { return (moveClass >= 0 && moveClass <= 3) ? moveClass : 2; }

void RunEntryCommand(const CString& macroPath, KernelCallback callback, const CEntryOptions& options) {
  CThreadExceptionHandlers handlers;
  RegisterKernelClasses();
  bool failed = false;
  try {
    RunGuarded(macroPath, callback, options);
  } catch (...) {
    failed = true;  // reported once the database and everything else of the run is gone
  }
  if (failed) SendEntryStatus(callback, 0, EntryStatus::Exception);
}

CEntryOptions EntryOptionsFromEnvironment(const char* pollIntervalText) {
  CEntryOptions options;
  if (!pollIntervalText) return options;
  char* end = nullptr;
  const long milliseconds = std::strtol(pollIntervalText, &end, 10);
  // Only a shorter poll is taken, and only a whole number: the caller's protocol stays as it is.
  if (end != pollIntervalText && *end == '\0' && milliseconds >= 1 && milliseconds < options.pollInterval.count())
    options.pollInterval = std::chrono::milliseconds(milliseconds);
  return options;
}

void entry(const EntryChar16* macroPath, EntryCallback callback) {
  if (!callback) return;
  // A tape whose reader leaves fails its plan with the reason, and the host lives on, whatever it does with the
  // signal; the library's threads start from this one and keep the block.
  const platform::PipeSignalBlock pipeWrites;
  if (!macroPath) {
    SendEntryStatus(callback, 0, EntryStatus::NoMacroPath);
    return;
  }
  RunEntryCommand(CString(macroPath), callback, EntryOptionsFromEnvironment(std::getenv(kPollIntervalVariable)));
}
