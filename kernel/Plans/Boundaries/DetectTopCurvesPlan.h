#pragma once
// Selects the curves of a model that stand at the top of its entity structure: every classified curve that no
// other classified entity (composite, offset or surface curve, plane, surface of revolution, tabulated
// cylinder, bounded or trimmed surface) is built from, after the level, blank and dependency filters.

#include <cstdint>

#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CDetectTopCurvesPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5154;
  static constexpr std::int32_t kClassVersion = 1;

  CDetectTopCurvesPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaDetectTopCurvesPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

  void ClassifyEntity(CEntityKey key, EntityList& referenced, EntityList& curves, bool includeHidden,
                      bool includeDependent, const IntList& levels);
};

// The boundary curves behind tessellated trimmed surfaces: for each trimmed tessellation or triangulated
// surface of the input, the boundary curves of the CAD surface it was made from.
class CConvertPCurveToTopCurvePlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5204;
  static constexpr std::int32_t kClassVersion = 1;

  CConvertPCurveToTopCurvePlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaConvertPCurveToTopCurvePlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  // A member whose source geometry is missing ends the run with the typed-reference error; what was
  // gathered before stays in the output.
  bool Execute(CPlanProgress* progress) override;
};
