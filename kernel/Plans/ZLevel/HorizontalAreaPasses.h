#pragma once
// The horizontal area passes plan: only the flat faces of the part are machined. Its evaluator finds the flat
// levels first, then takes every region of the weave stack down those levels from the highest; at each level
// the region is cut down to the level's flat area and its pockets are chased twice: the first chase's
// profiles are stored as region toolpaths, the second chase's as the numbered pass toolpaths that are linked
// across levels, and every region toolpath is attached to the pass toolpath that best encloses it.

#include <vector>

#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/ZLevel/HorizontalLevels.h"
#include "Plans/ZLevel/ZProfilePlan.h"

class CHorizontalAreaPassesPlan : public CZProfilePlanClass {
public:
  static constexpr std::int32_t kTypeNumber = 5178;
  CHorizontalAreaPassesPlan() : CZProfilePlanClass(kTypeNumber) {}
};

class EvaHorizontalAreaClearancePlan : public EvaAreaClearancePlan {
public:
  EvaHorizontalAreaClearancePlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaHorizontalAreaClearancePlan() override;
  bool Execute(CPlanProgress* progress) override;

  // Fills the level list from the machining model, highest first.
  void DetectHorizontalLevels();
  // The next region moved to its next level and cut down to its flat area; false when it had none left.
  bool HackWeaveAtLevel(CProgressScope& progress);
  // Makes the region toolpath a child of the pass toolpath: its parent key and number, then its frags, kept in
  // the region's frag keys for the pass to gather (they are what the level machines).
  void AttachRegionToPass(ZPocketResult& region, CEntityDatabase* database, const ZPocketResult& pass);

  // Tool-tip height ranges of the flat faces, highest first.
  std::vector<HorizontalLevel> levels;

  // Attaches every stored region to the pass record whose outlines hold its reference point most deeply.
  void MatchRegionsToPasses(std::vector<ZPocketResult>& regions);
};

// The plan entity and its evaluator.
void RegisterHorizontalAreaPassesPlan();
