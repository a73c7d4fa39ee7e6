#pragma once
// Clusters for the frag orderer: passes written as toolpaths with pass numbers, the pairs that relate them,
// the linker's values, and a run of the orderer in either search mode.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Runtime/ProgressScope.h"
#include "ToolpathTestSupport.h"

namespace frag_order_testing {

using namespace toolpath_testing;

// A straight pass along X at height y.
inline Subpath Line(double x0, double x1, double y, double z = 0.0) { return {{V(x0, y, z), V(x1, y, z)}, false}; }
inline Subpath Square(double x, double y, double side, double z = 0.0) {
  return {{V(x, y, z), V(x + side, y, z), V(x + side, y + side, z), V(x, y + side, z), V(x, y, z)}, true};
}

struct OrderResult {
  std::vector<CEntityKey> output;
  std::vector<FragLinkEntry> entries;
  FragOrderStatistics statistics;
};

class FragOrderTest : public ToolpathTest {
protected:
  // One toolpath per pass, numbered; its frags join the cluster in creation order. The level height of the
  // waterline kinds is the store's offset.
  EntityList AddPass(const std::vector<Subpath>& subpaths, int passNumber, std::int32_t type = ToolpathType::Mill,
                     double level = 0.0) {
    const CEntityKey key = MakeToolpath(subpaths, type);
    {
      CTypedDtbObjectPtrW<CTessToolpath> toolpath(Db(), key, true);
      toolpath->toolpathValue = passNumber;
      toolpath->points.offset = level;
    }
    toolpaths.Add(key);
    const EntityList frags = CutIntoFrags(key);
    for (CEntityKey f : frags) cluster.Append(f);
    return frags;
  }

  void Pair(int before, int after) { pairs.emplace_back(before, after); }

  void BuildTree() {
    CEntityKey adjacencyKey;
    {
      CEntityHolderW<CFragAdjacency> adjacency(Db(), adjacencyKey, CFragAdjacency::kTypeNumber);
      for (const auto& [a, b] : pairs) adjacency->AddPair(a, b);
    }
    tree.Assign(CreateTessEvaluator(Db(), adjacencyKey, CQuaternion(), 0));
    tree->Build(toolpaths);
  }

  OrderResult Order(bool plainScans) {
    if (!tree) BuildTree();
    host.database = Db();
    CProgressScope silent = CProgressScope::ConstructSilent();
    FragOrderer orderer(host, cluster, *tree, silent, plainScans);
    orderer.OrderAll(silent);
    return {orderer.Ordered().Elements(), orderer.LinkEntries(), orderer.Statistics()};
  }

  std::unique_ptr<FragOrderer> MakeOrderer(bool plainScans = false) {
    if (!tree) BuildTree();
    host.database = Db();
    CProgressScope silent = CProgressScope::ConstructSilent();
    return std::make_unique<FragOrderer>(host, cluster, *tree, silent, plainScans);
  }

  FragOrderOptions& Options() { return host.options.order; }

  FragStageValues host;
  EntityList toolpaths{false};
  EntityList cluster{false};
  std::vector<std::pair<int, int>> pairs;
  EvaluatorHolder<EvaFragAdjacency> tree;
};

// The cluster frag an output key stands for: itself, or the frag it re-enters.
inline CEntityKey SourceOfOutput(CEntityDatabase* db, CEntityKey key, const EntityList& cluster) {
  if (cluster.Contains(key)) return key;
  const CTypedDtbObjectPtrR<CToolpathFrag> made(db, key, true);
  for (CEntityKey c : cluster) {
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(db, c, true);
    if (frag->sourceKey == made->sourceKey && frag->subpathIndex == made->subpathIndex) return c;
  }
  return CEntityKey();
}

inline bool SameEntries(const std::vector<FragLinkEntry>& a, const std::vector<FragLinkEntry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].Kind != b[i].Kind || a[i].Height != b[i].Height) return false;
    // Emission makes new frags in both runs: keys of made frags differ, their presence must not.
    if (a[i].EntryMarker.IsNull() != b[i].EntryMarker.IsNull() || a[i].ExitMarker.IsNull() != b[i].ExitMarker.IsNull())
      return false;
  }
  return true;
}

}  // namespace frag_order_testing
