/*
 * Turns a set of entity keys into a list in which dependencies come first. The keys become graph
 * nodes, a dependency source is asked for the edges, and newly found dependencies join the nodes
 * until none are left to visit. Further edges then chain entities of one type by sequence value,
 * and a topological sort gives the order. If those chains make the graph unsortable, it is sorted
 * again without them. The source is installed process-wide under a mutex, and each orderer holds
 * its own reference to one.
 */
#include "Database/EntityOrderer.h"

#include <algorithm>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "Database/EntityDatabase.h"
#include "Runtime/Memory/HeapAllocator.h"

namespace {

std::mutex sourceMutex;
std::shared_ptr<const CDependencySource> installedSource;

using Edge = std::pair<std::size_t, std::size_t>;  // (dependant, dependency)

// Working storage of one ordering lives on the calling thread's heap and goes with the call.
template <typename T>
using Scratch = std::vector<T, HeapAllocator<T>>;

template <typename T>
Scratch<T> MakeScratch(std::size_t count = 0, const T& value = T()) {
  return Scratch<T>(count, value, ThreadHeapAllocator<T>());
}

// Kahn's order over the edges: ready nodes on a stack, the most recently readied first.
Scratch<std::size_t> TopologicalOrder(std::size_t nodeCount, const Scratch<Edge>& edges) {
  // Counts the dependencies of each node not yet placed. A duplicate edge is harmless: it is
  // counted twice here and taken off twice below.
  Scratch<int> pending = MakeScratch<int>(nodeCount, 0);
  std::vector<Scratch<std::size_t>> dependants(nodeCount, MakeScratch<std::size_t>());
  for (const auto& [dependant, dependency] : edges) {
    ++pending[dependant];
    dependants[dependency].push_back(dependant);
  }
  // Used as a stack, so unconnected nodes come out highest index first: three nodes without edges
  // give 2, 1, 0.
  Scratch<std::size_t> ready = MakeScratch<std::size_t>();
  for (std::size_t i = 0; i < nodeCount; ++i)
    if (pending[i] == 0) ready.push_back(i);
  Scratch<std::size_t> order = MakeScratch<std::size_t>();
  while (!ready.empty()) {
    const std::size_t i = ready.back();
    ready.pop_back();
    order.push_back(i);
    for (std::size_t d : dependants[i])
      if (--pending[d] == 0) ready.push_back(d);
  }
  // Nodes on a cycle, and those that depend on one, never reach zero and are missing here. A
  // result shorter than nodeCount is how the caller learns of it.
  return order;
}

}  // namespace

EntityList CDependencySource::GetDependencies(CEntityDatabase&, CEntityKey) const { return EntityList(false); }

int CDependencySource::GetSequenceValue(CEntityDatabase&, CEntityKey key) const { return key.Value(); }

void InstallDependencySource(std::shared_ptr<const CDependencySource> source) {
  std::lock_guard lock(sourceMutex);
  installedSource = std::move(source);
}

// Makes the base source on first use if none was installed, so the result is not null unless null
// is installed again in between. The shared pointer keeps a source alive for its holders after
// another replaces it.
std::shared_ptr<const CDependencySource> CurrentDependencySource() {
  std::lock_guard lock(sourceMutex);
  if (!installedSource) installedSource = std::make_shared<CDependencySource>();
  return installedSource;
}

CEntityOrderer::CEntityOrderer(CEntityDatabase& database, std::shared_ptr<const CDependencySource> source)
    : database_(database), source_(source ? std::move(source) : CurrentDependencySource()) {}

EntityList CEntityOrderer::GetDependencies(CEntityKey key) const {
  if (key.IsNull()) return EntityList(false);
  return source_->GetDependencies(database_, key);
}

int CEntityOrderer::GetSequenceValue(CEntityKey key) const { return source_->GetSequenceValue(database_, key); }

void CEntityOrderer::OrderFromKey(CEntityKey key, const IntList& excludedTypes, std::vector<CEntityKey>& out) {
  EntityList keys(false);
  keys.Append(key);
  OrderByDependencies(keys, excludedTypes, out);
}

void CEntityOrderer::OrderByDependencies(const EntityList& keys, const IntList& excludedTypes,
                                         std::vector<CEntityKey>& out) {
  Scratch<CEntityKey> nodes = MakeScratch<CEntityKey>();
  Scratch<std::int32_t> types = MakeScratch<std::int32_t>();
  using IndexAllocator = HeapAllocator<std::pair<const CEntityKey, std::size_t>>;
  std::unordered_map<CEntityKey, std::size_t, std::hash<CEntityKey>, std::equal_to<CEntityKey>, IndexAllocator>
      indexOf(16, std::hash<CEntityKey>(), std::equal_to<CEntityKey>(), IndexAllocator(GetThreadHeap()));
  Scratch<Edge> edges = MakeScratch<Edge>();
  // Each entity becomes one node however many paths reach it, so shared dependencies cost nothing extra and a
  // cycle ends the walk.
  auto nodeFor = [&](CEntityKey key, std::int32_t typeNumber) {
    // The index offered is the one the key would get if appended, so indexOf, nodes and types must
    // grow together. A known key keeps its first index.
    const auto [at, added] = indexOf.try_emplace(key, nodes.size());
    if (added) {
      nodes.push_back(key);
      types.push_back(typeNumber);
    }
    return at->second;
  };

  for (CEntityKey key : keys) {
    if (key.IsNull()) continue;
    const std::int32_t typeNumber = database_.GetEntityTypeNumber(key);
    if (!excludedTypes.Contains(typeNumber)) nodeFor(key, typeNumber);
  }
  // The list grows while it is walked, which makes it the work queue as well. Indices stay valid
  // when the vector reallocates; iterators or references would not.
  for (std::size_t j = 0; j < nodes.size(); ++j) {
    const EntityList dependencies = GetDependencies(nodes[j]);
    for (CEntityKey dependency : dependencies) {
      if (dependency.IsNull()) continue;
      const std::int32_t typeNumber = database_.GetEntityTypeNumber(dependency);
      // Skipped before it becomes a node, so its own dependencies are not asked for through this
      // path.
      if (excludedTypes.Contains(typeNumber)) continue;
      const std::size_t index = nodeFor(dependency, typeNumber);
      // An entity that names itself would otherwise wait for itself and look like a cycle.
      if (index != j) edges.emplace_back(j, index);
    }
  }

  // Entities of one type follow their sequence values: each depends on its predecessor of the same type.
  Scratch<std::tuple<std::int32_t, int, std::size_t>> ranked = MakeScratch<std::tuple<std::int32_t, int, std::size_t>>();
  // Sorting by type, sequence value and node index puts each type in one run, with ties settled by
  // discovery order. Nodes 0, 1, 2 of one type with values 5, 2, 7 rank as 1, 0, 2; the chain
  // edges (0,1) and (2,0) then force that order.
  ranked.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) ranked.emplace_back(types[i], GetSequenceValue(nodes[i]), i);
  std::sort(ranked.begin(), ranked.end());
  // A copy, because the plain dependencies are needed again if the chained graph cannot be sorted.
  // That happens when node 0 depends on node 1 of its own type but has the lower sequence value.
  Scratch<Edge> chained = edges;
  for (std::size_t i = 1; i < ranked.size(); ++i)
    if (std::get<0>(ranked[i]) == std::get<0>(ranked[i - 1]))
      chained.emplace_back(std::get<2>(ranked[i]), std::get<2>(ranked[i - 1]));

  Scratch<std::size_t> order = TopologicalOrder(nodes.size(), chained);
  if (order.size() < nodes.size()) {
    // The sequence contradicts a dependency, or the dependencies form a cycle: keep the dependencies alone,
    // and put what a cycle leaves over last, later discoveries first.
    order = TopologicalOrder(nodes.size(), edges);
    Scratch<char> placed = MakeScratch<char>(nodes.size(), 0);
    for (std::size_t i : order) placed[i] = true;
    for (std::size_t i = nodes.size(); i-- > 0;)
      if (!placed[i]) order.push_back(i);
  }
  out.reserve(out.size() + order.size());
  for (std::size_t i : order) out.push_back(nodes[i]);
}
