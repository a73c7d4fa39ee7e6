#pragma once
// What both stock model evaluators share: the tool orientation, the stock's Z range and one tool box set per
// machining plan the plan names, each gridded over the stock region and numbered by its tool group.

#include <cstdint>
#include <vector>

#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Coordinates.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class CProgressScope;

// The end (radius, height) of the first segment of the cutter's outline: how wide and how high it cuts.
CVector2d CuttingTop(const CCutterShape& cutter);

// What makes two tool box sets one tool group: the same radius, corner radius and thickness difference.
struct CStockToolKey {
  double radius = 0.0;
  double cornerRadius = 0.0;
  double thicknessDifference = 0.0;
};
// Group numbers in input order: a tool seen before takes its number, a new one the next number from 1.
std::vector<std::int32_t> StockToolGroups(const std::vector<CStockToolKey>& tools);
// The grid box width of a set whose cutter cuts `radius` wide, on a weave of the resolution (single precision).
float StockBoxWidth(float radius, float resolution);

class EvaStockModelPlanBase : public EvaMachBoundaryBasePlan {
public:
  EvaStockModelPlanBase(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaStockModelPlanBase() override;
  bool Execute(CPlanProgress* progress) override = 0;

  // Reads the machining plans and grids their passes; false (after logging why) when the run must stop.
  bool PrepareToolpathSets(CProgressScope& progress);
  bool HasStockRegion() const { return boundaryEvaluator && !boundaryEvaluator->frags.empty(); }

  std::vector<EvaluatorHolder<ToolBoxSet>> toolpathSets;
  // Per set: tools of equal radius, corner radius and thickness difference share a number, from 1 up.
  std::vector<std::int32_t> groupNumbers;
  double aRotation = 0.0;
  double bRotation = 0.0;
  double cRotation = 0.0;
  float zLow = 0.0f;
  float zHigh = 0.0f;

private:
  void AddToolpathSet(const CEntityKey& machiningPlan, double arcTolerance);
  bool ToolAxesAgree() const;
};
