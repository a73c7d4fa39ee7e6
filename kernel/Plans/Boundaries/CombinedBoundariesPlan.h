#pragma once
// The plans that combine the boundaries of one input plan as polygons: union, intersection, subtraction (the
// area inside an odd number of them) and offset. One evaluator computes all four; the plans differ only in
// the defaults of the operation parameters.

#include <cstdint>

#include "Evaluator/EvaluatorHolder.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Plans/Boundaries/BoundaryRegions.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "PlanFramework/EvaPlan.h"

// The operation each plan computes unless its parameters say otherwise.
struct CombinedBoundariesDefaults {
  bool intersect = false;
  bool enableOffset = false;
  std::int32_t direction = 2;
  double distance = 0.0;
};

class CCombinedBoundariesPlan : public CBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5176;
  static constexpr std::int32_t kClassVersion = 1;

  void Write(EntityArchive& archive) const override;
  // The plans' own class version is absent from archives of format 4.0.
  void Read(EntityArchive& archive) override;

protected:
  CCombinedBoundariesPlan(std::int32_t planType, const CombinedBoundariesDefaults& defaults);

private:
  void DeclareWeaveParameters();
  void DeclareOffsetParameters(const CombinedBoundariesDefaults& defaults);
};

class CUnionBoundariesPlan : public CCombinedBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5182;
  CUnionBoundariesPlan() : CCombinedBoundariesPlan(kTypeNumber, {false, false, 2, 0.0}) {}
};

class CIntersectBoundariesPlan : public CCombinedBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5183;
  CIntersectBoundariesPlan() : CCombinedBoundariesPlan(kTypeNumber, {true, false, 2, 0.0}) {}
};

class CSubtractBoundariesPlan : public CCombinedBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5184;
  CSubtractBoundariesPlan() : CCombinedBoundariesPlan(kTypeNumber, {false, true, 2, 0.0}) {}
};

class COffsetBoundariesPlan : public CCombinedBoundariesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5181;
  COffsetBoundariesPlan() : CCombinedBoundariesPlan(kTypeNumber, {false, true, 1, 1.0}) {}
};

class EvaCombinedBoundariesPlan : public EvaPlan {
public:
  EvaCombinedBoundariesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // Fails when the input's boundaries have no tool box evaluator (an Editable Boundary Collection).
  bool Execute(CPlanProgress* progress) override;

private:
  // The operation the parameters ask for and the name its boundaries get.
  RegionRequest Request(CString& name);

  EvaluatorHolder<ToolBoxSet> inputSet_;
  ToolBoxSet* input_ = nullptr;
  ToolpathBuilderParameters thinning_;
  float minDiameter_ = 0.0f;
  float offsetDistance_ = 0.0f;
  std::int32_t offsetDirection_ = 0;
};
