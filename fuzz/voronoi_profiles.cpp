// Arbitrary point lists as pocket profiles: the Voronoi build with its retries, the offset radius choice, the
// region count and each region's offset diagram, levels and traced profiles must end without a crash or a hang,
// and whatever they build must hold together. An inconsistent diagram may be refused with a kernel error.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Voronoi/OffsetDiagram.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Voronoi/VoronoiDiagram.h"
#include "Runtime/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  const auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
  MsArray store;
  std::vector<GridC> profiles;
  const int profileCount = 1 + byte() % 4;
  for (int k = 0; k < profileCount && at < size; ++k) {
    const int count = 3 + byte() % 40;
    GridC profile;
    const int first = store.Count();
    for (int i = 0; i < count; ++i) {
      // Coordinates on a coarse lattice make coincident and collinear points common.
      const int x = static_cast<int8_t>(byte()), y = static_cast<int8_t>(byte());
      store.Append(CVector3f(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.5f, 0.0f));
      profile.Append(GridVal::Make(first + i, 0, byte() % 5 == 4 ? 4 : 0));
    }
    profile.Append(GridVal::Make(first));
    profiles.push_back(profile);
  }
  if (profiles.empty()) return 0;
  std::vector<CGridCView> views;
  for (const GridC& p : profiles) views.emplace_back(p);
  VoronoiDiagram diagram(1e6, 1e-4, 1e-4);
  if (!diagram.BuildWithPerturbation(store, views, 0.0003)) return 0;
  for (const VoronoiEdge& e : diagram.edges)
    if (e.kind != BisectorKind::kNone && (!e.start || !e.end)) std::abort();
  for (const VoronoiVertex& v : diagram.vertices)
    if (v.kind != VoronoiKind::kRemoved && !(v.radius >= 0.0 && std::isfinite(v.radius))) std::abort();
  const double r = diagram.ChooseOffsetRadius(1.0, 0.002, 0.5);
  if (!std::isfinite(r)) std::abort();
  const int regions = diagram.CountRegions(r);
  ToolpathBuilder builder;
  builder.Setup(ToolpathBuilderParameters{}, 4, 0.0003);
  for (int j = 0; j < regions; ++j) {
    try {
      OffsetDiagram offsets(2e-5, 2e-4, 0.00022);
      offsets.Build(diagram, j, r);
      VoronoiHeapVector<OffsetLevel> levels{HeapAllocator<OffsetLevel>(GetThreadHeap())};
      offsets.PositionOffsets(levels, 0.5, 1.0, 0.05, 0.1);
      for (const OffsetLevel& level : levels) {
        OffsetLinkList links{HeapAllocator<std::pair<int32_t, int32_t>>(GetThreadHeap())};
        offsets.TraceOffsetLevel(builder, level, 0.001, 2.0, 0.01, 0.01, &links, 31, false);
      }
    } catch (const CExceptionSourceLocation&) {
    }
  }
  return 0;
}
