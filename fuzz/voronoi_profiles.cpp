// Arbitrary point lists as pocket profiles: the Voronoi build with its retries, the offset radius choice and the
// region count must end without a crash or a hang, and whatever they build must hold together.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Geometry/GridVal.h"
#include "Geometry/PointStore.h"
#include "Geometry/Polyline.h"
#include "Machining/VoronoiDiagram.h"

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
  diagram.CountRegions(r);
  return 0;
}
