#pragma once
// A loop of (u, v) points traced as a trim boundary on a mesh, as the surface tessellation traces one: the
// polyline of the loop's surface points with their parameters, and what the trace gives.

#include <memory>
#include <utility>
#include <vector>

#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"

namespace surface_testing {

struct TracedLoop {
  HeapVector<BoundarySpan> spans;
  HeapVector<WorkGridC> chains;
  bool oddSeamCrossings = false, runsAlongBox = false, failed = false;
};

inline TracedLoop TraceLoop(ParamMesh& mesh, EvaSurface& surface, const std::vector<std::pair<double, double>>& loop,
                            double curveTolerance) {
  Templ_MsArray<std::allocator<float>> store;
  HeapVector<CVector2d> parameters;
  for (auto [u, v] : loop) {
    store.Append(ToVector3f(surface.PointAt(u, v)));
    parameters.push_back({u, v});
  }
  TracedLoop traced;
  ParamBoundaryTracer tracer;
  CProgressScope progress = CProgressScope::ConstructSilent();
  tracer.TraceBoundary(mesh, surface, store.View(), parameters, curveTolerance, 0.01, traced.spans, traced.chains,
                       traced.oddSeamCrossings, traced.runsAlongBox, traced.failed, progress);
  return traced;
}

}  // namespace surface_testing
