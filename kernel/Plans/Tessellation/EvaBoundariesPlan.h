#pragma once
// Evaluators of the boundary plans: the plain plan, which only publishes its input, the step that records the
// tool in the output collection, and the bounding box plan's rectangle.

#include <functional>

#include "Geometry/Box3f.h"
#include "PlanFramework/EvaPlan.h"

class EvaBoundariesPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

protected:
  void StoreToolData() { StoreBoundariesToolData(*this); }

public:
  // Records the plan's tool (or, for a plan without one, only the rotary frame) in its Boundaries output.
  static void StoreBoundariesToolData(EvaPlan& plan);
};

class EvaBoundingBoxPlan : public EvaBoundariesPlan {
public:
  using EvaBoundariesPlan::EvaBoundariesPlan;
  // Fails when the rectangle yields no boundary.
  bool Execute(CPlanProgress* progress) override;
};

// Makes the closed rectangle of a box's XY extent at z = 0 as a boundary and returns the key of its first
// frag (null when nothing was made). The boundary geometry lives above the plans, so it installs the maker;
// until then the box plan fails.
using RectangleBoundaryMaker = std::function<CEntityKey(CEntityDatabase* database, const CBox3f& box)>;
void SetRectangleBoundaryMaker(RectangleBoundaryMaker maker);

// The boundary plans in the entity factory and their evaluators; safe to call repeatedly.
void RegisterBoundaryPlans();
