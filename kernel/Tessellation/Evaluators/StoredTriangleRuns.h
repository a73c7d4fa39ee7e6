#pragma once
// The triangles of a mesh surface (raw or triangulated) cut into runs that several threads may walk at once. A run
// begins where a primitive of its strip begins, or at a triangle of a strip-less soup, so walking it alone gives
// the triangles the surface walk gives there, in the same order and with the same corners; the runs of an area in
// order give all of its triangles.

#include <cstddef>
#include <vector>

#include "Tessellation/Evaluators/SurfaceFeeding.h"

struct CStoredTriangleRun {
  static constexpr std::size_t kSoup = static_cast<std::size_t>(-1);
  std::size_t strip = kSoup;       // the strip walked, or kSoup: vertices 3k, 3k + 1, 3k + 2 form triangle k
  std::size_t first = 0, end = 0;  // words of the strip, or vertices of the soup
};

// The area's triangles in at most `parts` pieces of about equal length, in walk order, each a list of runs (a
// piece ends a strip's run where the next strip begins); none for an area that is not a stored mesh.
std::vector<std::vector<CStoredTriangleRun>> SplitStoredTriangles(const EvaTessArea& area, std::size_t parts);

// The stored triangles and vertex source of a mesh area; false for any other area.
struct CStoredMesh {
  const std::vector<CTessStrip>* strips = nullptr;  // none: the vertices are a soup
  CFeedVertexSource vertices;
};
bool StoredMeshOf(const EvaTessArea& area, CStoredMesh& mesh);

// The triangles of one run to the processor's OnTriangle, as FeedSurface hands them there. Strip breaks are not
// given, so the processor must not take them.
template <class P>
void FeedStoredTriangleRun(P& p, const EvaTessArea& area, const CStoredTriangleRun& run) {
  static_assert(!feeding::HasBreakStrip<P>, "a run does not end its strips");
  CStoredMesh mesh;
  if (!StoredMeshOf(area, mesh)) return;
  const CFeedVertexSource& s = mesh.vertices;
  if (run.strip == CStoredTriangleRun::kSoup) {
    for (std::size_t i = run.first; i < run.end && i + 2 < s.count; i += 3) {
      const int k = static_cast<int>(i);
      feeding::Triangle(p, s, k, k + 1, k + 2, SurfaceKind::kTriangleIndependent, 0);
    }
    return;
  }
  const std::vector<std::uint32_t>& words = (*mesh.strips)[run.strip].words;
  CStripWalk walk;
  for (std::size_t w = run.first; w < run.end; ++w) {
    const CStripWalk::Step step = walk.Next(words[w]);
    if (!step.hasTriangle) continue;
    const int kind = step.kind == StripWord::kStrip ? SurfaceKind::kTriangleStrip
                     : step.kind == StripWord::kFan ? SurfaceKind::kTriangleFan
                                                    : SurfaceKind::kTriangleIndependent;
    feeding::Triangle(p, s, step.triangle[0], step.triangle[1], step.triangle[2], kind, 0);
  }
}
