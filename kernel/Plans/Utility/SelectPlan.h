#pragma once
// Select (5212): one output of a source plan filtered by level and colour. The filter is a macro function
// the plan writes into its SelExpression parameter; the plan stands in for its source, reporting the
// source's type and sharing its other outputs.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CSelectPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5212;
  static constexpr std::int32_t kClassVersion = 1;

  CSelectPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The source plan's type: 8018 for a null source, 8026 when it is not a plan.
  std::int32_t GetPlanType() const override;
  // The output named by OutputID is a new entity of the source's type; the others are the source's own.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaSelectPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};

// The default text of SelExpression: the union of the members selected by level and by colour, each when
// its switch is on. It calls the other parameters, so changing them needs no new text.
CString SelectionFunctionText();
