#pragma once
// Computes an axially offset passes plan: every source pass becomes a stack of copies from the highest down
// to its own height, each copy an output pass, the higher ones linked before the lower.

#include <cstdint>

#include "Database/Lists.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class EvaFragAdjacency;

class EvaAxiallyOffsetPassesPlan : public EvaMachiningBasePlan {
public:
  EvaAxiallyOffsetPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // False, making nothing, when the input plan's passes are of a kind that is not copied.
  bool Execute(CPlanProgress* progress) override;

  CEntityKey CopyToolpathWithOffset(const CEntityKey& source, double shift, std::int32_t orderValue);
  // The source toolpaths of the collection's frags in frag order, a toolpath once per run of its frags.
  EntityList CollectSourceToolpaths(const EntityList& frags);

  // Raster, radial, spiral and morphed passes: each copy also follows the previous pass's copy at its height.
  bool OffsetPassesCrossLinked(const CEntityKey& passes, CProgressScope& progress);
  bool OffsetBoundaryPasses(const CEntityKey& passes, CProgressScope& progress);
  // Horizontal areas keep the collection's order, one progress stage per copy.
  bool OffsetHorizontalAreaPasses(const CEntityKey& passes, CProgressScope& progress);

private:
  enum class Order { ByAdjacency, AsListed };
  bool MakeOffsetPasses(const CEntityKey& passes, Order order, bool crossLink, CProgressScope& progress);
};

// The next source pass after `current` (null: the first of a run) by the input's adjacency: the first of its
// successors still remaining, else the first remaining pass; it is removed from `remaining`.
CEntityKey ChooseNextSourceToolpath(const CEntityKey& current, EntityList& remaining, const EvaFragAdjacency& adjacency);

void RegisterAxiallyOffsetPassesEvaluator();
