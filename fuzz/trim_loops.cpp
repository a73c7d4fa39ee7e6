// Turns bytes into a trim loop in the unit box of a plane, a cylinder closed in u or a cone with a pole, and
// traces it over the surface's grid triangulation (placement, spans, boundary spans, chains): no crash, no
// hang, and whatever the tracer hands out refers to vertices the mesh has. The first byte chooses the surface
// and whether the loop comes with its (u, v) parameters; every further pair of bytes is one corner, up to 200.
// The spans are then embedded in a refined mesh with inside and outside regions: no crash, no hang, and every
// triangle of a refinement that did not fail refers to the mesh's vertices and is labelled.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "Geometry/GridVal.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/TrimLoopRefiner.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"
#include "UnitBoxSurfaces.h"

namespace {

struct Prepared {
  std::unique_ptr<UnitBoxSurface> surface;
  ParamMesh mesh;
};

Prepared& Surface(int kind) {
  // Never destroyed: the thread heap the meshes come from is gone by the time statics are.
  static Prepared* const prepared = new Prepared[3];
  Prepared& p = prepared[kind];
  if (p.surface) return p;
  p.surface = MakeUnitBoxSurface(kind);
  bool approximate = false;
  CProgressScope progress = CProgressScope::ConstructSilent();
  UntrimmedGridTriangulator::Triangulate(*p.surface, 0.05, {}, {1e9, 90.0}, false, {}, {}, p.mesh, approximate, 16,
                                         false, progress);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int kind = data[0] % 3;
  const bool withParameters = (data[0] / 3) % 2 == 1;
  Prepared& prepared = Surface(kind);
  ParamMesh mesh;
  mesh.CopySettings(prepared.mesh);
  mesh.vertices = prepared.mesh.vertices;
  mesh.triangles = prepared.mesh.triangles;
  mesh.edges = prepared.mesh.edges;

  Templ_MsArray<std::allocator<float>> polyline;
  HeapVector<CVector2d> parameters;
  for (std::size_t i = 1; i + 1 < size && polyline.Count() < 200; i += 2) {
    const double u = data[i] / 255.0, v = data[i + 1] / 255.0;
    polyline.Append(ToVector3f(prepared.surface->PointAt(u, v)));
    if (withParameters) parameters.push_back({u, v});
  }
  ParamBoundaryTracer tracer;
  HeapVector<BoundarySpan> spans;
  HeapVector<WorkGridC> chains;
  bool odd = false, along = false, failed = false;
  CProgressScope progress = CProgressScope::ConstructSilent();
  tracer.TraceBoundary(mesh, *prepared.surface, polyline.View(), parameters, 0.001, 0.05, spans, chains, odd, along,
                       failed, progress);
  const auto vertices = static_cast<std::int32_t>(mesh.vertices.size());
  for (const BoundarySpan& s : spans)
    if (s.startVertex < 0 || s.startVertex >= vertices || s.endVertex < 0 || s.endVertex >= vertices) std::abort();
  if (failed && !spans.empty()) std::abort();
  for (const WorkGridC& chain : chains)
    for (CGridVal w : chain.words)
      if (GridVal::Index(w) >= vertices) std::abort();
  if (failed || spans.empty()) return 0;
  ParamMesh target;
  TrimLoopRefiner refiner;
  bool orientationOk = false, inverted = false, refineFailed = false;
  refiner.Refine(mesh, {spans}, 0.001, false, target, false, odd, orientationOk, inverted, refineFailed, progress);
  if (refineFailed) return 0;
  const auto targetVertices = static_cast<std::int32_t>(target.vertices.size());
  for (const ParamTriangle& t : target.triangles) {
    for (std::int32_t c : {t.c0, t.c1, t.c2})
      if (c < 0 || c >= targetVertices) std::abort();
    if (t.region != ParamTriangle::kInside && t.region != ParamTriangle::kOutside) std::abort();
  }
  return 0;
}
