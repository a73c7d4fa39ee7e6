#pragma once
// The 3D stock model: a height field over the grid of a weave's fibres laid over the stock region. Each node
// keeps the lowest height the tools cut down to, the height the cutting tool reaches there, the normal and the
// tool group; the grid edges across which the stock jumps carry extra samples found by halving.

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Machining/Weave/Weave.h"
#include "Plans/StockModel/EvaStockModelPlanBase.h"
#include "Plans/StockModel/StockEdgeSampler.h"

class CStockModel;

class EvaStockModelPlan : public EvaStockModelPlanBase {
public:
  EvaStockModelPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaStockModelPlan() override;
  bool Execute(CPlanProgress* progress) override;

  // Lowers the stock at (x, y) to where the tools reach, never below the floor; unchanged when no tool cuts
  // lower than the stock already is. Shared queries may run on several threads at once; `drops` counts.
  // `seeds`, when given, holds one tool position per toolpath set (NaN z for none): each drop first tries it, which
  // bounds the search from the start, and gets this point's lowest tool position back.
  void UpdatePoint(double x, double y, float floor, CStockEdgeSample& stock, bool shared, std::int64_t& drops,
                   std::vector<CVector3d>* seeds = nullptr) const;
  // The stock at a point of the grid: uncut at the top inside the region, else outside at the bottom.
  CStockEdgeSample EvaluatePoint(double x, double y, bool inside);

  // The threads that carve the grid's rows; 0 takes every core. Every count gives the same model: gridded sets are
  // always queried without visit stamps, so the order rows are carved in does not matter.
  int carvingThreads = 0;
  CWeave weave;
  CEntityKey modelKey;
  std::int32_t normalThreshold = 0;
  std::int64_t drops = 0;
  std::int64_t samples = 0;

private:
  void InitialiseGrid(CStockModel& model);
  void CarveCells(CStockModel& model, CProgressScope& progress);
  void Sharpen(CStockModel& model, CProgressScope& progress);
};
