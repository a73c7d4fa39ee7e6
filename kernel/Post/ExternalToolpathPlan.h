#pragma once
// The External Toolpath plan: one toolpath collection made by another plan (typically a CL data file the
// Database Loader read) taken over as this plan's output, with the tool and cutting values the collection
// holds as the defaults of its tool parameters.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"

class CLoadToolpathsPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5214;
  static constexpr std::int32_t kClassVersion = 1;

  CLoadToolpathsPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaLoadToolpathsPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  ~EvaLoadToolpathsPlan() override;
  // False when ToolpathNumber names no member of the source's first output.
  bool Execute(CPlanProgress* progress) override;
};

void RegisterExternalToolpathPlan();
