#pragma once
// One call of the kernel: build the database, run the macro's "main" with the scheduler paused, let the plans
// run while polling them, stream the returned plan's geometry, destroy the database. Every callback is made on
// the calling thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Database/EntityDatabase.h"
#include "Entry/HostCallback.h"
#include "abi/EntryAbi.h"
#include "Runtime/KString.h"

struct CEntryOptions {
  std::chrono::milliseconds pollInterval{2000};
  std::chrono::milliseconds pauseSleep{1000};
  // While "main" runs, a progress message {0, 0} goes to the host this often; a nonzero reply stops "main" and
  // the run ends with 104, as a stop during the polls does.
  std::chrono::milliseconds mainProgressInterval{1000};
  CEntityDatabaseOptions database;
  int workerCount = 1;
};

// The role that decides how a returned plan is streamed; a plan of another role is no result.
enum class ResultRole : int { Other = 0, Boundaries = 5, LinkedToolpath = 7 };
ResultRole ResultRoleOfPlanType(std::int32_t planType);

class CPlanExecution;
// Polls the running plans every poll interval (progress 200, the first unsuppressed failure 101, then 104 after
// the next sleep) until all are done, then streams the result plan or reports that it did not complete.
void PollAndStream(CEntityDatabase& database, CPlanExecution& execution, CEntityKey resultPlan,
                   KernelCallback callback, const CEntryOptions& options);

// Drivers that record transcripts shorten the poll through this variable (milliseconds, below the default);
// anything else leaves the options of the protocol.
inline constexpr const char* kPollIntervalVariable = "MILLROOK_POLL_INTERVAL_MS";
CEntryOptions EntryOptionsFromEnvironment(const char* pollIntervalText);

void RunEntryCommand(const CString& macroPath, KernelCallback callback, const CEntryOptions& options);

// Makes the kernel's entity classes, evaluators and system functions known; idempotent.
void RegisterKernelClasses();
