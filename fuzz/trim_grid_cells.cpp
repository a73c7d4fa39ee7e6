// Turns bytes into trim loops on a plane, a cylinder closed in u or a cone with a pole, and tessellates the
// trimmed surface on the grid of its net (loops snapped and cut at the grid lines, events per cell, cut cells
// triangulated, the grid refined and the loops placed again): no crash, no hang, a trimmed or a broken
// trimmed tessellation, and every grid word and strip triangle of it refers to a point it has.
// The first byte chooses the surface, whether the corners lie on a lattice of half grid cells (loops along
// grid lines and through nodes are then common) and whether the loops belong to a bounded surface (none is
// named the exterior); the second the number of loops, 1 to 4. Every further pair of bytes is one corner, up to
// 200, dealt to the loops in turn; the first loop is the exterior unless the surface is bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Geometry/GridVal.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "ReaderFuzzing.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/TessellationClasses.h"
#include "UnitBoxSurfaces.h"

namespace {

constexpr int kMaxLoops = 4;
constexpr int kGridSteps = 8;
constexpr std::int32_t kBoundedSurfaceType = 143;

// A boundary curve that only names its entity: the structure matches pcurves to boundaries by it.
class NamingBoundary : public EvaPCurve {
public:
  NamingBoundary(CEntityDatabase* database, CEntityKey key) : EvaPCurve(database, key, CEntityKey(), 0, 0, CEntityKey()) {}
  int GetBreakPoints(std::vector<double>& b) override {
    b = {0, 1};
    return 2;
  }
  CVector3d PointAt(double) override { return {}; }
  CVector3d DerivativeAt(double, int) override { return {}; }
  CVector3d ParameterPointAt(double t) override { return {t, t, 0}; }
  CVector3d ParameterDerivativeAt(double) override { return {1, 1, 0}; }
};

class FuzzTrimmedSurface : public EvaTrimmedSurface {
public:
  // entity: a bounded surface's entity (all loops interior), or none (the first loop is the exterior).
  FuzzTrimmedSurface(CEntityDatabase* database, CEntityKey entity, const EvaluatorHolder<EvaSurface>& base,
                     const std::vector<CEntityKey>& curves)
      : EvaTrimmedSurface(entity.IsNull() ? nullptr : database, entity, CEntityKey(), 0, 0) {
    baseSurface_ = base;
    const bool bounded = !entity.IsNull();
    std::size_t first = 0;
    if (!bounded) {
      outerBoundaryGiven_ = 1;
      outerBoundary_ = EvaluatorHolder<EvaPCurve>(new NamingBoundary(database, curves[0]));
      first = 1;
    }
    for (std::size_t k = first; k < curves.size(); ++k) innerBoundaries_.emplace_back(new NamingBoundary(database, curves[k]));
    innerBoundaryCount_ = static_cast<int>(innerBoundaries_.size());
  }
};

struct Prepared {
  EvaluatorHolder<EvaSurface> surfaces[3];
  CEntityDatabase* database = nullptr;
  CEntityKey nets[3];
  CEntityKey curves[kMaxLoops];
  CEntityKey bounded;
};

CEntityKey Create(CEntityDatabase& database, std::int32_t type) {
  CEntityKey key;
  if (!database.CreateEntity(type, key)) std::abort();
  return key;
}

// A net with a constant-u and a constant-v line at every eighth of the box, its points on the surface.
CEntityKey MakeGridNet(CEntityDatabase& database, EvaSurface& surface) {
  MsArray store;
  std::vector<CVector2d> uv;
  const int n = kGridSteps + 1;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double u = static_cast<double>(i) / kGridSteps, v = static_cast<double>(j) / kGridSteps;
      store.Append(ToVector3f(surface.PointAt(u, v)));
      uv.push_back({u, v});
    }
  std::vector<CBoxedVertexList> uLines(static_cast<std::size_t>(n)), vLines(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    uLines[static_cast<std::size_t>(i)].tag = CTessSimpleNet::kConstantUTag;
    vLines[static_cast<std::size_t>(i)].tag = CTessSimpleNet::kConstantVTag;
    for (int j = 0; j < n; ++j) {
      uLines[static_cast<std::size_t>(i)].words.push_back(GridVal::Make(i * n + j));
      vLines[static_cast<std::size_t>(i)].words.push_back(GridVal::Make(j * n + i));
    }
  }
  const CEntityKey key = Create(database, CTessSimpleNet::kTypeNumber);
  CEntityHolderW<CTessSimpleNet> net(&database, key, true);
  net->Assign(store.View(), uv.data(), uv.size(), uLines.data(), uLines.size(), vLines.data(), vLines.size(),
              CEntityKey(), false);
  return key;
}

// Never destroyed: the thread heap the database's entities come from is gone by the time statics are.
Prepared& Prepare() {
  static Prepared* const prepared = [] {
    auto* p = new Prepared;
    for (int k = 0; k < 3; ++k) p->surfaces[k] = EvaluatorHolder<EvaSurface>(MakeUnitBoxSurface(k).release());
    p->database = &ReaderFuzzDatabase([] {
      RegisterTessellationEntityClasses();
      RegisterIGESGeometryClasses();
    });
    for (int k = 0; k < 3; ++k) p->nets[k] = MakeGridNet(*p->database, *p->surfaces[k]);
    // Stand-ins for the boundary curves: only their keys are used.
    for (CEntityKey& curve : p->curves) curve = Create(*p->database, CTessPCurve::kTypeNumber);
    p->bounded = Create(*p->database, kBoundedSurfaceType);
    return p;
  }();
  return *prepared;
}

CEntityKey PCurveThrough(CEntityDatabase& database, CEntityKey curve, const std::vector<CVector2d>& uv) {
  const CEntityKey key = Create(database, CTessPCurve::kTypeNumber);
  CEntityHolderW<CTessPCurve> p(&database, key, true);
  p->sourceKey = curve;
  p->parameterPoints = uv;
  std::vector<CGridVal> words;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    p->points.Append(CVector3f(static_cast<float>(uv[i].x), static_cast<float>(uv[i].y), 0.0f));
    words.push_back(GridVal::Make(static_cast<int>(i)));
  }
  p->polylines.emplace_back(CGridValSpan{words.data(), static_cast<std::int32_t>(words.size())});
  return key;
}

void CheckResult(CEntityDatabase& database, CEntityKey key) {
  const std::int32_t type = database.GetEntityTypeNumber(key);
  if (type != TessGridSurfaceType::Trimmed && type != TessGridSurfaceType::BrokenTrimmed) std::abort();
  CTypedDtbObjectPtrR<CTessTrimmedSurface> result(&database, key, true);
  const auto points = static_cast<int>(result->vertices.size());
  if (result->parameters.size() != result->vertices.size()) std::abort();
  for (const CTessGridPatch& patch : result->patches) {
    if (patch.words.size() != static_cast<std::size_t>(patch.nu) * static_cast<std::size_t>(patch.nv)) std::abort();
    for (int a = 0; a + 1 < patch.nu; ++a)
      for (int b = 0; b + 1 < patch.nv; ++b) {
        if (!patch.HasCell(a, b)) continue;
        for (const std::uint32_t w : {patch.Word(a, b), patch.Word(a + 1, b), patch.Word(a, b + 1), patch.Word(a + 1, b + 1)})
          if (GridWord::Index(w) >= points) std::abort();
      }
  }
  for (const CTessStrip& strip : result->trimStrips)
    ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
      if (a < 0 || b < 0 || c < 0 || a >= points || b >= points || c >= points) std::abort();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Prepared& prepared = Prepare();
  CEntityDatabase& database = *prepared.database;
  const int kind = data[0] % 3;
  const bool lattice = (data[0] / 3) % 2 == 1;
  const bool bounded = (data[0] / 6) % 2 == 1;
  const int loopCount = 1 + data[1] % kMaxLoops;

  std::vector<std::vector<CVector2d>> loops(static_cast<std::size_t>(loopCount));
  int corners = 0;
  for (std::size_t i = 2; i + 1 < size && corners < 200; i += 2, ++corners) {
    // Off the lattice a little beyond the box too, so that snapping clamps and the overshoot grows.
    const auto coordinate = [lattice](std::uint8_t b) {
      return lattice ? (b % (2 * kGridSteps + 1)) / (2.0 * kGridSteps) : b / 255.0 * 1.1 - 0.05;
    };
    loops[static_cast<std::size_t>(corners % loopCount)].push_back({coordinate(data[i]), coordinate(data[i + 1])});
  }
  std::vector<CEntityKey> curves(prepared.curves, prepared.curves + loopCount);
  EntityList pcurves(false);
  for (int k = 0; k < loopCount; ++k)
    pcurves.Append(PCurveThrough(database, curves[static_cast<std::size_t>(k)], loops[static_cast<std::size_t>(k)]));

  CEntityKey result;
  {
    FuzzTrimmedSurface trimmed(&database, bounded ? prepared.bounded : CEntityKey(), prepared.surfaces[kind], curves);
    try {
      result = CreateTrimmedSurfaceTessellation(&database, trimmed, prepared.nets[kind], pcurves, 0.001,
                                                CTrimSurfaceSettings{0.05, -1, -1, 200});
    } catch (const CException&) {
      // A refusal with the system's message is a clean end.
    }
  }
  if (!result.IsNull()) {
    CheckResult(database, result);
    database.DeleteEntity(result);
  }
  for (CEntityKey key : pcurves) database.DeleteEntity(key);
  return 0;
}
