#pragma once
// Turns one chunk of a vertex soup into an indexed net: exactly equal points are merged, degenerate and
// repeated facets dropped, each connected sheet given one orientation, and facets that fit no orientation
// (or sit on an edge shared by more than two facets) kept as triangles with vertices of their own.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/Entities/TessStrip.h"

class CProgressScope;

struct CRawCleaningCounts {
  std::int32_t degenerate = 0;
  std::int32_t duplicate = 0;
  std::int32_t exceptional = 0;
  std::int32_t triangles = 0;
  // Third and later facets met on one edge, one warning line each.
  std::int32_t nonManifoldEdges = 0;
};

// `vertices` and `strip` come in empty; the strip goes out with its box. The records (a multiple of three) are reordered and their slots
// overwritten. Writes two information lines, and a warning per extra facet on an edge, to the calling
// thread's log. With a progress scope, the run's stop request is checked between sort passes and once per
// block of facets; a stop raises the plan-termination exception and leaves the outputs half-filled. With more
// than one thread the sorts and scans of a large soup are shared out; the result is the same to the byte.
CRawCleaningCounts CleanRawTriangles(std::vector<CVector3f>& vertices, CTessStrip& strip, CRawVertexRecord* first,
                                     CRawVertexRecord* end, CProgressScope* progress = nullptr, unsigned threads = 1);

// The same cleaning for a helper thread: it writes nothing to any log (ReportRawCleaning does that later, on
// the thread whose log it is) and, where CleanRawTriangles would check for a stop, raises
// CRawCleaningAbandoned once `abandon` is set.
CRawCleaningCounts CleanRawTrianglesQuietly(std::vector<CVector3f>& vertices, CTessStrip& strip,
                                            CRawVertexRecord* first, CRawVertexRecord* end,
                                            const std::atomic<bool>& abandon, unsigned threads = 1);
struct CRawCleaningAbandoned {};

// The lines CleanRawTriangles writes, in its order, for a cleaning of `recordCount` records that gave the
// vertex and word counts.
void ReportRawCleaning(const CRawCleaningCounts& counts, std::size_t recordCount, std::size_t vertexCount,
                       std::size_t wordCount);
