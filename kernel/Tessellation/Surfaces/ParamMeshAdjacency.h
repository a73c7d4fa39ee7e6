#pragma once
// The triangles and edges at each vertex of a parameter mesh, each list in index order, so that a lookup through
// them finds first what a scan of the whole mesh finds first. Vertices added after it was built have none; a
// triangle or edge added or changed after it was built is not seen.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "Tessellation/Surfaces/ParamMesh.h"

class ParamMeshAdjacency {
public:
  explicit ParamMeshAdjacency(const ParamMesh& mesh) {
    const std::size_t n = mesh.vertices.size();
    Fill(n, mesh.triangles, [](const ParamTriangle& t) { return std::array{t.c0, t.c1, t.c2}; }, triangleStart,
         triangleList);
    Fill(n, mesh.edges, [](const ParamEdge& e) { return std::array{e.lo, e.hi}; }, edgeStart, edgeList);
  }
  std::span<const std::int32_t> TrianglesAt(std::int32_t v) const { return At(v, triangleStart, triangleList); }
  std::span<const std::int32_t> EdgesAt(std::int32_t v) const { return At(v, edgeStart, edgeList); }

private:
  HeapVector<std::int32_t> triangleStart, triangleList, edgeStart, edgeList;

  // Counts, then lists each record once under each of its distinct vertices.
  template <class Records, class Corners>
  static void Fill(std::size_t n, const Records& records, Corners corners, HeapVector<std::int32_t>& start,
                   HeapVector<std::int32_t>& list) {
    start.assign(n + 1, 0);
    const auto each = [&](auto&& visit) {
      for (std::size_t r = 0; r < records.size(); ++r) {
        const auto c = corners(records[r]);
        for (auto k = c.begin(); k != c.end(); ++k)
          if (*k >= 0 && static_cast<std::size_t>(*k) < n && std::find(c.begin(), k, *k) == k)
            visit(static_cast<std::size_t>(*k), static_cast<std::int32_t>(r));
      }
    };
    each([&](std::size_t v, std::int32_t) { ++start[v + 1]; });
    for (std::size_t v = 0; v < n; ++v) start[v + 1] += start[v];
    list.assign(static_cast<std::size_t>(start[n]), -1);
    HeapVector<std::int32_t> next(start.begin(), start.end() - 1);
    each([&](std::size_t v, std::int32_t r) { list[static_cast<std::size_t>(next[v]++)] = r; });
  }
  static std::span<const std::int32_t> At(std::int32_t v, const HeapVector<std::int32_t>& start,
                                          const HeapVector<std::int32_t>& list) {
    if (v < 0 || static_cast<std::size_t>(v) + 1 >= start.size()) return {};
    const auto first = static_cast<std::size_t>(start[static_cast<std::size_t>(v)]);
    const auto last = static_cast<std::size_t>(start[static_cast<std::size_t>(v) + 1]);
    return {list.data() + first, last - first};
  }
};
