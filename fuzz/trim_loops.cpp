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

#include "Evaluator/EvaSurface.h"
#include "Geometry/GridVal.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/TrimLoopRefiner.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class UnitBoxSurface : public EvaSurface {
public:
  using Point = std::function<CVector3d(double, double)>;
  explicit UnitBoxSurface(Point point)
      : EvaSurface(nullptr, CEntityKey(), CEntityKey(), 0, 0, CEntityKey()), point_(std::move(point)) {
    SetParameterRanges(CInterval{0, 1}, CInterval{0, 1});
  }
  int GetUBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  int GetVBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  CVector3d Evaluate(double u, double v) override { return point_(u, v); }
  CVector3d DerivativeU(double u, double v) override { return (point_(u + 1e-6, v) - point_(u - 1e-6, v)) / 2e-6; }
  CVector3d DerivativeV(double u, double v) override { return (point_(u, v + 1e-6) - point_(u, v - 1e-6)) / 2e-6; }

private:
  Point point_;
};

struct Prepared {
  std::unique_ptr<UnitBoxSurface> surface;
  ParamMesh mesh;
};

Prepared& Surface(int kind) {
  // Never destroyed: the thread heap the meshes come from is gone by the time statics are.
  static Prepared* const prepared = new Prepared[3];
  Prepared& p = prepared[kind];
  if (p.surface) return p;
  switch (kind) {
    case 0: p.surface = std::make_unique<UnitBoxSurface>([](double u, double v) { return CVector3d(10 * u, 10 * v, 0); }); break;
    case 1:
      p.surface = std::make_unique<UnitBoxSurface>([](double u, double v) {
        return CVector3d(5 * std::cos(2 * kPi * u), 5 * std::sin(2 * kPi * u), 10 * v);
      });
      break;
    default:
      p.surface = std::make_unique<UnitBoxSurface>([](double u, double v) {
        return CVector3d(5 * (1 - v) * std::cos(kPi * u), 5 * (1 - v) * std::sin(kPi * u), 10 * v);
      });
  }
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
