#pragma once
// The evaluator base of the z-level plans (waterline, area clearance, core roughing and horizontal areas). The
// run slices the region within the plan's boundaries at successive heights: the weave stack holds the regions
// still descending; for the region taken next the stepdown planner chooses the level and splits the region into
// pockets, each pocket is extracted and chased into offset profiles, the profiles are stored trimmed against
// the level above, and the region is split into one region per pocket or put back for its next level.

#include <cstdint>
#include <vector>

#include "Machining/AreaOffset/ZLevelState.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/ZLevel/WeaveStack.h"

class EvaZProfilePlan : public EvaMachiningBasePlan {
public:
  EvaZProfilePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaZProfilePlan() override;
  bool Execute(CPlanProgress* progress) override = 0;

  // The level loop every z-level plan runs; true on completion.
  bool RunLevels(CProgressScope& progress);
  // Boundary boxes, trim boundaries, the first stack entry over the boundaries, the reference weaves and the
  // machining box set; always true.
  bool SetUp(bool keepReferenceWeaves, CProgressScope& progress);
  // The trim boundaries of the run: the constraint boundaries, for core roughing offset into its own output.
  void SetUpTrimBoundaries();
  // The shaft profile when it is asked for; always 3.
  int FinaliseShaftProfile(CProgressScope& progress);

  // The level stages over the current entry.
  float PlanStepdowns(CProgressScope& progress);
  void ExtractSinglePocket(CProgressScope& progress);
  void ChaseSinglePocket(int mode, CProgressScope& progress);
  // Extracts and chases every pocket of the current level in the chase mode.
  void ChasePockets(int mode, CProgressScope& progress);
  // Stores the level's offset profiles as toolpaths, nested in those of the level above.
  void TrimAtAdjacentLevel(int mode, CProgressScope& progress);
  // The carried profile whose outlines best enclose the reference point of a record of a pocket; -1 without
  // carried profiles.
  int FindParentProfile(int pocket, int record);
  // Trims a record's passes (or its second geometry) against the surfaces: one piece list per polyline into
  // `pieces`, polylines left with nothing emptied in the record.
  void TrimProfileToSurfaces(ZPocketResult& record, bool second, std::vector<std::vector<PositionSpan>>& pieces,
                             CProgressScope& progress);
  // The record stored trimmed against each toolpath the carried profiles list, paired with it.
  void StoreTrimmedAgainstCarried(ZPocketResult& record, bool simultaneous,
                                  std::vector<std::pair<CEntityKey, CEntityKey>>& pairs, CProgressScope& progress);
  // Splits the current entry into one entry per pocket, or puts it back for its next level; clears the current
  // entry.
  void SpawnPutBackWeaveStack(CProgressScope& progress);
  // A stock-shaft tool box over the toolpaths of the profiles at height z; its index.
  int AddStockShaftToolBox(const std::vector<ZPocketResult>& profiles, double z);

  // The entry the level stages work on; null when none.
  WeaveStackEntry* CurrentEntry();

  // True for the clearing plans: pockets are chased in the clearance mode (2), else in the waterline mode (0).
  bool clearance = false;
  // VorProfileFlatRad: the weave's cutter is narrower by it, and the chase offsets by it.
  double flatRadiusOffset = 0.0;
  // The weave stack (its `levels`, `currentLevel`, `currentPocket`), the reference weaves (`prevWeave`,
  // `scratchWeave`), the pocket builder, the stepdown tolerances, the stock-shaft state and tool boxes
  // (`levelSets`) and the parameters the stepdown planner, the extraction and the chase read.
  CZLevelState stack;
  bool toolHolderCheck = false;
  // The number given to the next stored toolpath.
  std::int32_t trimCounter = 0;
  // Working builders of the stepdown planner and the horizontal-area evaluator, and their set-up.
  ToolpathBuilder levelBuilders[2];
  ToolpathBuilderParameters levelBuilderParameters;
};

// The evaluators of the three z-level plans that run the level loop as it stands; each ends by releasing the
// plan's fragment adjacency and marking it changed.
class EvaWaterlinePassesPlan : public EvaZProfilePlan {
public:
  EvaWaterlinePassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;
};

class EvaAreaClearancePlan : public EvaZProfilePlan {
public:
  EvaAreaClearancePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;
};

class EvaCoreRoughingPassesPlan : public EvaZProfilePlan {
public:
  EvaCoreRoughingPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;
};

// The entity and evaluator classes of the waterline, area clearance and core roughing plans.
void RegisterZProfilePlans();
