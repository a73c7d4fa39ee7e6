#pragma once
// The plans of a database as the scheduler sees them: plan entities, their attributes and their evaluators.

#include "Entry/PlanDirectory.h"

class CEntityDatabase;

class CDatabasePlanDirectory final : public CPlanDirectory {
public:
  explicit CDatabasePlanDirectory(CEntityDatabase& database) : database_(database) {}

  std::vector<CEntityKey> CollectInputs(CEntityKey plan) override;
  bool IsFailureSuppressed(CEntityKey plan) override;
  CString GetPlanName(CEntityKey plan) override;
  std::int32_t GetPlanType(CEntityKey plan) override;
  PlanRunOutcome RunPlan(CEntityKey plan, CPlanRecord& record) override;
  void ReportFailure(CEntityKey plan) override;

private:
  CEntityDatabase& database_;
};
