#pragma once
// Project Settings (5201): states the run's project data once. The evaluator copies its parameters, which
// default to the current values, into the database's project fields; other plans' default file names follow.

#include <cstdint>
#include <functional>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/KString.h"

class CProjectSettingsPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5201;
  static constexpr std::int32_t kClassVersion = 1;

  CProjectSettingsPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaProjectSettingsPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};

// How a profile of plan defaults is loaded: the kernel entry installs its settings-backed loader. Without
// one, naming a profile loads nothing and leaves the database's profile name as it was.
using PlanDefaultsLoader = std::function<bool(CEntityDatabase& database, const CString& profile)>;
void SetPlanDefaultsLoader(PlanDefaultsLoader loader);
