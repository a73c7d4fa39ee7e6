#pragma once
// The two plans that compute what is left of the stock after a list of machining plans: as a height field
// (5141) or as a stack of slices at the toolpaths' flat levels (5211). Both take the stock region and the plan
// that lists the machining plans, and publish their result in the "Tessellations" collection.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

class CStockModelPlanBase : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kClassVersion = 1;
  explicit CStockModelPlanBase(std::int32_t planType);
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class CStockModelPlan : public CStockModelPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5141;
  CStockModelPlan() : CStockModelPlanBase(kTypeNumber) {}
};

class C2DStockModelPlan : public CStockModelPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5211;
  C2DStockModelPlan() : CStockModelPlanBase(kTypeNumber) {}
};
