#pragma once
// The edge table of an area from its triangles: one record per vertex pair (two directed sides at most), in the
// stable order of the pairs' addresses, each linked to the next side of the triangle running along it either way,
// and flagged where the forward triangle faces down. Several threads may share the work; the table is the same
// at any count.

#include <cstdint>
#include <vector>

#include "Tessellation/Evaluators/EvaTessArea.h"

struct CBuiltEdgeTable {
  std::vector<CAreaEdge> edges;
  std::vector<std::uint32_t> flags;
};

// The triangles come from the surface feeding walk over the area's prepared vertices [vertices, vertices +
// count); a mesh's walk is split over the threads as well.
CBuiltEdgeTable BuildAreaEdgeTable(EvaTessArea& area, const CVector3f* vertices, std::size_t count, int threads);
