#pragma once
// What the scheduler and the executioners ask of the plans they handle. The database-backed directory reads
// plan entities and runs their evaluators; tests script plans behind the same interface.

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Runtime/KString.h"

class CPlanRecord;

enum class PlanRunOutcome { ValidationFailed, Failed, Completed };

class CPlanDirectory {
public:
  virtual ~CPlanDirectory() = default;
  // The plan's inputs that it waits for (duplicates allowed; the scheduler counts each once).
  virtual std::vector<CEntityKey> CollectInputs(CEntityKey plan) = 0;
  // The plan's "SuppressFail" parameter; false for a plan without it.
  virtual bool IsFailureSuppressed(CEntityKey plan) = 0;
  // The name in the plan's attributes, empty when it cannot be read at once.
  virtual CString GetPlanName(CEntityKey plan) = 0;
  virtual std::int32_t GetPlanType(CEntityKey plan) = 0;
  // Builds the plan's evaluator with the record as its progress status, validates and runs it. Exceptions of
  // the plan pass through to the executioner.
  virtual PlanRunOutcome RunPlan(CEntityKey plan, CPlanRecord& record) = 0;
  // A plan that failed: a problem report where those are wanted. Scripted plans report nothing.
  virtual void ReportFailure(CEntityKey /*plan*/) {}
};
