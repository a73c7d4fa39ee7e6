#pragma once
// The evaluators of the edit-passes plans: to boundaries (5142), and to surfaces or the tool holder (5151,
// 5209), which hand the input passes one at a time to the machining base's store step so that the surface
// trimmer prepares each Z level once.

#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class EvaToolpathEditingPlan : public EvaMachiningBasePlan {
public:
  using EvaMachiningBasePlan::EvaMachiningBasePlan;
  bool Execute(CPlanProgress* progress) override;
};

class EvaTrimPassesToSurfacePlan : public EvaMachiningBasePlan {
public:
  using EvaMachiningBasePlan::EvaMachiningBasePlan;
  bool Execute(CPlanProgress* progress) override;
  bool TrimInputPasses(CProgressScope& progress);
};

// The passes collection that is output 0 of the plan named by the plan's `MachiningPassesIn`.
CEntityKey InputPassesOf(EvaMachBoundaryBasePlan& evaluator);
