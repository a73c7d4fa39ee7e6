// The surface tessellation plan over 100 and 1,000 test surfaces at the default tolerance (0.02 mm): domes and
// plates with two round holes, by the parameter-space triangulation and by the net and its grid; and one
// trimmed dome with 1, 10 and 100 holes at 0.01 mm by both, the grid's share of cut cells (cells the loops pass
// through, of all the cells the face keeps) printed beside. Surfaces and triangles per second; where Open
// CASCADE is installed, BRepMesh_IncrementalMesh over the same faces at the same deflection, its time over
// ours as "ratio".

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "BenchDatabase.h"
#include "Database/EntityCollection.h"
#include "Entry/KernelEntry.h"
#include "bench/PeerComparison.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "tests/Plans/CadTestSurfaces.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include "Runtime/Ids.h"
#include "tests/Plans/OcctFaces.h"
#endif

namespace {

using namespace cad_testing;

using Holes = std::vector<std::pair<CVector2d, double>>;
// The mark of a grid cell that a trim loop passes through, triangulated into the trim strips.
constexpr int kCutCell = 5;
const Holes kHoles = {{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}};

struct Model {
  CEntityKey source;  // a collection of the surfaces
  // Each surface's patch and its round holes ((u, v) centres and radii); untrimmed without holes.
  std::vector<std::pair<PatchShape, Holes>> faces;
};

CEntityKey Make(CEntityDatabase& db, std::int32_t type) {
  CEntityKey key;
  if (!db.CreateEntity(type, key)) std::abort();
  return key;
}

// The patch, trimmed by its parameter box and the holes when there are any.
CEntityKey AddSurface(CEntityDatabase& db, Model& model, const PatchShape& shape, const Holes& holes) {
  model.faces.emplace_back(shape, holes);
  const CEntityKey patch = Make(db, kPatchType);
  {
    CEntityHolderW<CTestPatch> entity(&db, patch, true);
    entity->shape = shape;
  }
  if (holes.empty()) return patch;
  auto loop = [&](const CVector2d& centre, double radius, std::vector<CVector2d> corners) {
    const CEntityKey key = Make(db, kLoopType);
    CEntityHolderW<CTestLoop> entity(&db, key, true);
    entity->surface = patch, entity->centre = centre, entity->radius = radius, entity->corners = std::move(corners);
    return key;
  };
  const CEntityKey face = Make(db, kTrimmedType);
  const CEntityKey outer = loop({}, 0, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  std::vector<CEntityKey> inner;
  for (const auto& [centre, radius] : holes) inner.push_back(loop(centre, radius, {}));
  CEntityHolderW<CTestTrimmed> entity(&db, face, true);
  entity->base = patch, entity->outer = outer, entity->inner = inner;
  return face;
}

void Collect(CEntityDatabase& db, Model& model, const EntityList& members) {
  model.source = Make(db, CollectionType::Entity);
  CEntityHolderW<CEntityCollection> collection(&db, model.source, true);
  collection->AddAll(members);
}

// Domes, and every second surface a plate with two holes.
Model BuildModel(CEntityDatabase& db, int count) {
  Model model;
  EntityList members;
  for (int i = 0; i < count; ++i) {
    const double x = 50.0 * (i % 32), y = 50.0 * (i / 32);
    const bool plate = i % 2 == 1;
    members.Append(plate ? AddSurface(db, model, PlanePatch(x, y, 40, 40, 1), kHoles)
                         : AddSurface(db, model, Dome(x, y, 40, 0, 15 + (i % 5)), {}));
  }
  Collect(db, model, members);
  return model;
}

// One dome with holes on a square grid of cells, each hole a third of its cell wide.
Model BuildHoledDome(CEntityDatabase& db, int holeCount) {
  Model model;
  const int k = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holeCount))));
  Holes holes;
  for (int i = 0; i < holeCount; ++i)
    holes.push_back({{(i % k + 0.5) / k, (i / k + 0.5) / k}, 1.0 / (3.0 * k)});
  EntityList members;
  members.Append(AddSurface(db, model, Dome(0, 0, 40, 0, 15), holes));
  Collect(db, model, members);
  return model;
}

// The grid's cells that the trimmed face keeps: whole and cut.
struct CellCounts {
  long long whole = 0, cut = 0;
};

long long RunPlan(CEntityDatabase& db, CEntityKey loader, bool newTriangulation, const char16_t* tolerance,
                  CellCounts& cells) {
  const CEntityKey plan = Make(db, CSurfaceTessellationPlan::kTypeNumber);
  {
    CEntityHolderW<CPlanBase> p(&db, plan, true);
    EvaPlan helper(&db, loader);
    p->CreateOutputs(helper);
    p->SetInputKey(ParameterId::Geometry, loader);
    p->SetDefaultExpression(ParameterId::NewTessellationPlan, newTriangulation ? u"true" : u"false");
    p->SetDefaultExpression(ParameterId::Tolerance, tolerance);
  }
  CreatePlanEvaluator(&db, plan)->Run(nullptr);
  long long triangles = 0;
  CEntityKey output;
  {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    output = p->GetOutputKey(ParameterId::Tessellations);
  }
  {
    CEntityHolderR<CEntityCollection> collection(&db, output, true);
    for (CEntityKey key : collection->members) {
      if (newTriangulation) {
        CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, key, true);
        for (const CTessStrip& strip : s->strips) triangles += static_cast<long long>(strip.words.size() / 3);
      } else {
        CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(&db, key, true);
        for (const CTessGridPatch& patch : s->patches)
          for (int a = 0; a + 1 < patch.nu; ++a)
            for (int b = 0; b + 1 < patch.nv; ++b) {
              triangles += patch.HasCell(a, b) ? 2 : 0;
              cells.whole += patch.HasCell(a, b) ? 1 : 0;
              cells.cut += patch.HasCell(a, b, kCutCell) || patch.HasCell(a, b, GridWord::kOutlined) ? 1 : 0;
            }
        if (const auto* trimmed = dynamic_cast<const CTessTrimmedSurface*>(s.get()))
          for (const CTessStrip& strip : trimmed->trimStrips)
            ForEachStripTriangle(strip, [&](int, int, int, int) { ++triangles; });
      }
    }
  }
  // An equivalent later plan would take over this plan's results: without it every run tessellates afresh.
  db.DeleteEntity(plan);
  return triangles;
}

// Runs the plan over the model beside the peer's mesher on the same faces, with the counters.
void MeasureBesidePeer(benchmark::State& state, CEntityDatabase& db, const Model& model, bool newTriangulation,
                       const char16_t* tolerance, double deflection) {
  // A bare plan whose Geometry output is the model's collection.
  const CEntityKey loader = Make(db, 5153);
  {
    CEntityHolderW<CPlanBase> p(&db, loader, true);
    p->AddOutput(ParameterId::Geometry, CollectionType::Entity);
  }
  {
    CEntityKey geometry;
    {
      CEntityHolderR<CPlanBase> p(&db, loader, true);
      geometry = p->GetOutputKey(ParameterId::Geometry);
    }
    EntityList members;
    {
      CEntityHolderR<CEntityCollection> c(&db, model.source, true);
      members = c->members;
    }
    CEntityHolderW<CEntityCollection> c(&db, geometry, true);
    c->AddAll(members);
  }
  long long triangles = 0, runs = 0;
  CellCounts cells;
#ifdef MILLROOK_HAVE_OCCT
  TopoDS_Compound compound;
  BRep_Builder builder;
  builder.MakeCompound(compound);
  for (const auto& [shape, holes] : model.faces)
    builder.Add(compound, occt_testing::FaceOf(shape, holes));
  long long peerTriangles = 0;
  CompareWithPeer(
      state, [&] { BRepTools::Clean(compound); },
      [&] {
        triangles += RunPlan(db, loader, newTriangulation, tolerance, cells);
        ++runs;
      },
      [&] {
        BRepMesh_IncrementalMesh mesh(compound, deflection);
        peerTriangles = 0;
        for (TopExp_Explorer e(compound, TopAbs_FACE); e.More(); e.Next()) {
          TopLoc_Location location;
          const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(e.Current()), location);
          if (!t.IsNull()) peerTriangles += t->NbTriangles();
        }
      },
      1);
  state.counters["peer_triangles"] = static_cast<double>(peerTriangles);
#else
  (void)deflection;
  for (auto _ : state) {
    triangles += RunPlan(db, loader, newTriangulation, tolerance, cells);
    ++runs;
  }
  state.counters["ratio"] = 0;  // no peer library installed
#endif
  state.counters["surfaces/s"] =
      benchmark::Counter(static_cast<double>(model.faces.size()) * runs, benchmark::Counter::kIsRate);
  state.counters["triangles/s"] = benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsRate);
  state.counters["triangles"] = runs ? static_cast<double>(triangles / runs) : 0;
  if (!newTriangulation)
    state.counters["cut_cell_share"] =
        cells.whole + cells.cut ? static_cast<double>(cells.cut) / static_cast<double>(cells.whole + cells.cut) : 0;
}

void TessellationPlanRun(benchmark::State& state) {
  const bool newTriangulation = state.range(1) != 0;
  RegisterKernelClasses();
  RegisterTestSurfaceClasses();
  CEntityDatabase db(QuietOptions());
  SetThreadDatabase(&db);
  const Model model = BuildModel(db, static_cast<int>(state.range(0)));
  MeasureBesidePeer(state, db, model, newTriangulation, u"0.02", 0.02);
  SetThreadDatabase(nullptr);
}
BENCHMARK(TessellationPlanRun)
    ->ArgsProduct({{100, 1000}, {1, 0}})
    ->ArgNames({"surfaces", "new"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A trimmed bicubic patch with 1, 10 and 100 round holes at 0.01 mm by the parameter-space triangulation and by
// the net and its grid.
void TrimmedPatchHoles(benchmark::State& state) {
  RegisterKernelClasses();
  RegisterTestSurfaceClasses();
  CEntityDatabase db(QuietOptions());
  SetThreadDatabase(&db);
  const Model model = BuildHoledDome(db, static_cast<int>(state.range(0)));
  MeasureBesidePeer(state, db, model, state.range(1) != 0, u"0.01", 0.01);
  SetThreadDatabase(nullptr);
}
BENCHMARK(TrimmedPatchHoles)
    ->ArgsProduct({{1, 10, 100}, {1, 0}})
    ->ArgNames({"holes", "new"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
