#pragma once
// The adjacency tree of the toolpaths being linked: the pass-number pairs of a frag adjacency entity turned
// into, for every toolpath key, the toolpaths paired before and after it, with the walks that look through
// pass numbers no toolpath carries. Built once by the linker's worker thread and then only read.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaGeometryBase.h"
#include "Geometry/Quaternion.h"

class CFragAdjacency;

struct AdjacencySlot {
  std::int32_t passIndex = 0;
  // Null: no toolpath of the build list carries the number.
  CEntityKey toolpath;
};

struct AdjacencyLists {
  EntityList before{false};
  EntityList after{false};
};

class EvaFragAdjacency : public EvaGeometryBase {
public:
  EvaFragAdjacency(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  ~EvaFragAdjacency() override;

  // From the held pairs and the pass numbers of these toolpaths, replacing what an earlier build made. A
  // negative number gets no slot; a number carried twice keeps the first toolpath of the list, with a warning.
  void Build(const EntityList& toolpaths);
  void Clear();

  // Empty for a toolpath no pair names.
  const EntityList& BeforeList(const CEntityKey& toolpath) const;
  const EntityList& AfterList(const CEntityKey& toolpath) const;
  // The own list, or else the toolpaths found by walking through pass numbers without a toolpath.
  EntityList AfterKeys(const CEntityKey& toolpath) const;
  EntityList BeforeKeys(const CEntityKey& toolpath) const;
  // In input order.
  EntityList KeysWithoutAfter(const EntityList& toolpaths) const;
  EntityList BeforeListUnion(const EntityList& toolpaths) const;
  // Every toolpath reached forward in any number of steps, in ascending pass-number order, each once.
  EntityList AllAfterKeys(const EntityList& toolpaths) const;
  // No toolpath reached backward from the key (the key itself left out) is in the set.
  bool BeforeClosureAvoids(const CEntityKey& toolpath, const EntityList& set) const;
  // The chain of first after entries meets no member of the set, and something reached backward is in it.
  bool IsAfterSet(const CEntityKey& toolpath, const EntityList& set) const;
  bool IsDense() const { return isDense_; }

  // Slots run from pass number 0 to the largest number carried; 0 when new, -1 when cleared.
  int SlotCount() const { return slotCount_; }
  // The toolpath of a pass number; null outside the slots and for an empty slot.
  CEntityKey SlotToolpath(std::int64_t passIndex) const;
  bool Contains(const CEntityKey& toolpath) const { return lists_.count(toolpath) != 0; }

private:
  AdjacencyLists& ListsOf(const CEntityKey& toolpath);
  std::int32_t PassIndexOf(const CEntityKey& toolpath) const;

  CEntityDatabase* database_;
  std::map<CEntityKey, AdjacencyLists> lists_;
  // The filled slots only, ascending by pass number: the table stays small whatever numbers are carried.
  std::vector<AdjacencySlot> slots_;
  std::int32_t slotCount_ = 0;
  bool isDense_ = false;
  std::unordered_map<CEntityKey, std::int32_t> passIndexOf_;
  // Pair partners by pass number, in stored pair order, for the walks; the firsts with their pair's position.
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> secondsOf_;
  std::unordered_map<std::int32_t, std::vector<std::pair<std::size_t, std::int32_t>>> firstsOf_;
};

// The distinct source keys of the frags, ascending.
EntityList CollectSourceToolpaths(CEntityDatabase* database, const EntityList& frags);

void RegisterFragAdjacencyEvaluator();
