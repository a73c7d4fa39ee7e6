// Reads and tessellates a generated IGES part of 1,000 trimmed NURBS surfaces (40 x 25 bicubic plates of
// 20 x 12 mm with a bump and a round hole, each a 144 over a 128 with 142 loops) at a tolerance of 0.01 mm:
// the kernel's loader and its Surface Tessellation plan, and where Open CASCADE is installed its IGES reader
// (read and transfer) with BRepMesh_IncrementalMesh at the same deflection on the same file in the same
// binary; "ratio" is Open CASCADE's time over the kernel's.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/PeerComparison.h"
#include "bench/Plans/BenchDatabase.h"
#include "bench/Plans/BenchPlanInputs.h"
#include "Database/EntityCollection.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Formats/IGES/Evaluators/IGESNurbsPart.h"
#include "Runtime/Ids.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepMesh_IncrementalMesh.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>
#endif

namespace {

// Writes one IGES part made of a grid of trimmed plates and times reading and tessellating it.
// KernelRead loads the file, gathers the trimmed surfaces into a collection, feeds that through an
// input plan to a tessellation plan, evaluates the plan and counts what comes out. A pass is good
// only if the count equals kSurfaces. A new KernelRead is made for every pass outside the measured
// work, so no pass finds entities of an earlier one. With Open CASCADE present, the second
// benchmark sets its reader and mesher beside this.
constexpr int kColumns = 40, kRows = 25, kSurfaces = kColumns * kRows;
// Reaches only the Open CASCADE mesher. The kernel's tolerance is the text 0.01 in Run, so the two
// must be changed together for a fair ratio.
constexpr double kDeflection = 0.01;

// Plates of 20 x 12 stand at steps of 22 x 14, which leaves a gap of 2 between neighbours. The
// last one, in column 39 and row 24, starts at (858, 336).
const std::filesystem::path& PartFile() {
  static const std::filesystem::path path = [] {
    iges_testing::File file;
    file.wholeParameters = true;
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column)
        iges_testing::nurbs_part::AppendTrimmedPlate(file, 22.0 * column, 14.0 * row, 20, 12, 2, 3);
    const auto made = std::filesystem::temp_directory_path() /
                      ("millrook-bench-trimmed-" + std::to_string(getpid()) + ".igs");
    // The unnamed stream closes at the end of this statement, so the file is complete before its
    // path is handed out.
    std::ofstream(made, std::ios::binary) << file.Text();
    return made;
  }();
  return path;
}

// The kernel's side: a database with the plan framework, the IGES classes and the tessellation plans.
class KernelRead {
public:
  // The database is constructed first and the classes and plans are registered before Run creates
  // any entity. This happens for every object, so the registrations are repeated on each pass.
  KernelRead() : database_(QuietOptions()) {
    RegisterPlanFramework();
    InstallSystemFunctionNatives();
    RegisterIGESGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
    bench_plans::RegisterInputPlanClass();
  }

  // Loads the file and tessellates its trimmed surfaces; the number of tessellations made, 0 on failure.
  int Run(const std::filesystem::path& path) {
    CThreadDatabaseScope scope(&database_);
    CIGESFile reader(CString::FromUtf8(path.string()));
    if (!reader.IsIGESFile()) return 0;
    EntityList keys(false);
    CProgressScope progress = CProgressScope::ConstructSilent();
    if (!LoadIGESFile(reader, database_, keys, progress)) return 0;
    CEntityKey collection;
    {
      // The holder lives only in this block, so write access to the collection has ended before
      // its key goes to the input plan.
      CEntityHolderW<CEntityCollection> c(&database_, collection, CollectionType::Entity);
      // A trimmed surface also brings its base surface and loops into the file as entities of
      // their own. Keeping type 144 alone gives one member a plate.
      for (CEntityKey key : keys)
        if (database_.GetEntityTypeNumber(key) == 144) c->Add(key);
    }
    // The tessellation plan takes its geometry from another plan, so the collection is wrapped in
    // one that holds it as its Geometry parameter.
    const CEntityKey source = bench_plans::InputPlanHolding(database_, ParameterId::Geometry, collection);
    CEntityKey plan, helper;
    if (!database_.CreateEntity(CSurfaceTessellationPlan::kTypeNumber, plan) ||
        !database_.CreateEntity(bench_plans::kInputPlanType, helper))
      return 0;
    // This second plan takes no part in the tessellation; it only supplies the evaluator that
    // CreateOutputs asks for.
    EvaPlan helperEvaluator(&database_, helper);
    bool made = false;
    // The edit happens inside a callback, so the success of CreateOutputs is carried out through
    // made.
    bench_plans::EditPlan(database_, plan, [&](CPlanBase& p) {
      made = p.CreateOutputs(helperEvaluator);
      p.SetInputKey(ParameterId::Geometry, source);
      p.SetDefaultExpression(ParameterId::Tolerance, u"0.01");
    });
    // Without outputs the plan is not run at all, since the test of made comes first.
    if (!made || !CreatePlanEvaluator(&database_, plan)->Run(nullptr)) return 0;
    CEntityKey results;
    {
      CEntityHolderR<CPlanBase> p(&database_, plan, true);
      results = p->GetOutputKey(ParameterId::Tessellations);
    }
    CEntityHolderR<CEntityCollection> c(&database_, results, true);
    // An empty result gives 0 just as the failures above do; the callers compare with 1000, so
    // both count as a failed pass.
    return static_cast<int>(c->members.GetCount());
  }

private:
  CEntityDatabase database_;
};

void BM_IGESReadAndTessellate(benchmark::State& state) {
  const auto& path = PartFile();
  for (auto _ : state) {
    state.PauseTiming();
    auto kernel = std::make_unique<KernelRead>();
    state.ResumeTiming();
    if (kernel->Run(path) != kSurfaces) state.SkipWithError("not every surface was tessellated");
    state.PauseTiming();
    kernel.reset();
    state.ResumeTiming();
  }
  // The amount is that of one pass, as this kind of rate accounts for the iterations itself: 1000
  // surfaces in 2 seconds show as 500.
  state.counters["surfaces_per_s"] =
      benchmark::Counter(kSurfaces, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IGESReadAndTessellate)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef MILLROOK_HAVE_OCCT
void BM_IGESReadAndTessellateBesideOpenCascade(benchmark::State& state) {
  const auto& path = PartFile();
  std::unique_ptr<KernelRead> kernel;
  // Once false, a flag stays false to the end. The kernel's run and the peer's read stand to the
  // left of &&, so they are carried out on every pass even after a failure.
  bool ours = true, peers = true;
  CompareWithPeer(
      state, [&] { kernel = std::make_unique<KernelRead>(); },
      [&] { ours = kernel->Run(path) == kSurfaces && ours; },
      [&] {
        IGESControl_Reader peer;
        // Set before the transfer, so that the shape comes out in millimetres and the deflection
        // of 0.01 is measured in the same unit.
        Interface_Static::SetCVal("xstep.cascade.unit", "MM");
        peers = peer.ReadFile(path.string().c_str()) == IFSelect_RetDone && peers;
        peer.TransferRoots();
        const TopoDS_Shape shape = peer.OneShape();
        // The constructor does the meshing itself, so this line holds the peer's tessellation
        // time.
        BRepMesh_IncrementalMesh mesh(shape, kDeflection);
        int faces = 0;
        // Counting the faces holds the peer to the same result as the kernel: a transfer that lost
        // a plate would look faster than it is.
        for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) ++faces;
        peers = mesh.IsDone() && faces == kSurfaces && peers;
      },
      1);
  if (!ours || !peers) state.SkipWithError("a side failed");
  state.counters["surfaces_per_s"] =
      benchmark::Counter(kSurfaces, benchmark::Counter::kIsIterationInvariantRate);
}
// Manual time means the clock is the one reported from within CompareWithPeer; nothing in this
// function sets it.
BENCHMARK(BM_IGESReadAndTessellateBesideOpenCascade)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
#endif

}  // namespace
