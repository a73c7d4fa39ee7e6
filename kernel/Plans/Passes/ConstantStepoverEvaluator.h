#pragma once
// Computes the constant-stepover passes plans: the drive boundaries are divided into regions, each region
// starts one offset front, and the fronts advance ring by ring, each ring one stepover inside the previous
// one, until none produces passes any more. A front that splits into several pockets goes on in the first and
// spawns one front for each further pocket; fronts are advanced from the back of the list, so a spawned front
// runs before the front that spawned it. Every ring is a mill toolpath whose passes follow the pass they were
// offset from.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/AreaOffset/AreaOffsetSettings.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class CProgressScope;

class EvaConstantStepoverPassesPlan : public EvaMachiningBasePlan {
public:
  EvaConstantStepoverPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaConstantStepoverPassesPlan() override;

  bool Execute(CPlanProgress* progress) override;

  // One offset front: its engine (previous ring, pass count, last pass keys, estimates) and its region.
  struct Front {
    CAreaOffsetEngine engine;
    EvaluatorHolder<EvaToolBoxFrags> region;
  };
  struct StepResult {
    bool goesOn = false;  // the front stays in the list
    bool stored = false;  // a pass was stored
  };
  // Advances the back front by one ring.
  StepResult StepFront(Front& front, const CAreaOffsetSettings& step, CProgressScope& progress, bool initial);

  std::int32_t totalCells = 0;
  std::int32_t remainingCells = 0;
  double totalWork = 0.0;
  double remainingWork = 0.0;
  CScanPointList sbspsList;
  CScanPieceList spspcList;
  std::list<Front> fronts;
  EntityList driveBoundaryKeys;
  std::vector<std::vector<int>> regions;
  std::list<EvaluatorHolder<EvaToolBoxFrags>> regionBoundaries;
  std::int32_t subdivisionOverflows = 0;

protected:
  // The start of one region's rings from the region's boundary keys.
  virtual void StartRegion(const EntityList& keys, CProgressScope& progress) = 0;
  // The plan whose boundaries drive the rings.
  virtual CEntityKey DrivePlan();
  virtual float BoxSetStageEnd() const { return 0.1f; }
  virtual float InitialStageEnd() const { return 0.2f; }
  // The 3D start sums the estimates once every region is started.
  virtual bool SumsEstimatesAfterStart() const { return false; }
  // The boundaries a ring's passes are trimmed to: the region's for passes, else the trim boundaries.
  virtual EvaToolBoxFrags* RingTrimBoundaries(Front& front);

  void SetUp(CProgressScope& progress);
  // Refuses, before the box set is built, a weave or offset count over `box` that would not fit the machine.
  void RefuseOversizedJob(const CBox3f& box, float margin) const;
  // A new holder in `regionBoundaries` over the region's keys, its boxes built as the start asks.
  EvaluatorHolder<EvaToolBoxFrags> RegionToolBox(const EntityList& keys, bool withArcTolerance, bool keepPlanarArcs);
  Front& NewFront(const EvaluatorHolder<EvaToolBoxFrags>& region, float startOffset, bool kind4Ends);
  // The front's previous ring from the boundaries of the keys, lowered by the plan's thickness.
  void FillPreviousFromBoundaries(Front& front, const EntityList& keys);
  void LowerIntoFront(Front& front, const WorkMsArray& scratch);
  double RingWeight(std::int32_t passCount) const;
  void ReleaseFronts();
  bool TrimsToSurfacesNow();

  double stepover = 0.0, weaveStep = 0.0, arcTolerance = 0.0, endpointTolerance = 0.0;
  bool limitOffsets = false;
  std::int32_t numberOfOffsets = 0;

public:
  // The ring record of every ring after the first.
  CAreaOffsetSettings stepoverStep;

private:
  class EnginePlan;
  std::unique_ptr<EnginePlan> enginePlan_;
};

class EvaConstantStepoverPassesFrom2DBoundariesPlan : public EvaConstantStepoverPassesPlan {
public:
  using EvaConstantStepoverPassesPlan::EvaConstantStepoverPassesPlan;

protected:
  void StartRegion(const EntityList& keys, CProgressScope& progress) override;
  float BoxSetStageEnd() const override { return 0.05f; }
  float InitialStageEnd() const override { return 0.1f; }
};

class EvaConstantStepoverPassesFrom3DBoundariesPlan : public EvaConstantStepoverPassesPlan {
public:
  EvaConstantStepoverPassesFrom3DBoundariesPlan(CEntityDatabase* database, const CEntityKey& key,
                                                const CPlanRecord* record);

  std::vector<CAreaOffsetSettings> firstOffsetAttempts;

protected:
  void StartRegion(const EntityList& keys, CProgressScope& progress) override;
  bool SumsEstimatesAfterStart() const override { return true; }

private:
  std::vector<double> attemptRadii_;
};

class EvaConstantStepoverPassesFromPassesPlan : public EvaConstantStepoverPassesPlan {
public:
  EvaConstantStepoverPassesFromPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);

  CEntityKey inputPassesKey;

protected:
  void StartRegion(const EntityList& keys, CProgressScope& progress) override;
  CEntityKey DrivePlan() override;
  EvaToolBoxFrags* RingTrimBoundaries(Front& front) override;
};

// Registers the evaluators of the three plan types.
void RegisterConstantStepoverPasses();
