// The pencil passes plan and the fillet surfaces plan over the generated 100 x 100 mm surface of the raster
// benchmark at about 10^5 and 10^6 triangles, with a 6 mm ball, and the fillet surfaces plan again over a round
// pocket cut 10 mm into a flat top of the same size, whose wall foot is a concave edge the ball fillets: each plan's run (net, pieces or surfaces,
// store; the mesh loaded beforehand). Reports chains, pieces, strips with their kept sections, patches and
// seconds; the pencil plan's run against the raster plan's (0.1 mm stepover) on the same model in this binary,
// the aim being at most 2x at 10^6 triangles; and the fillet strips' kept sections per second, the aim being
// at least 10^5 cross-sections per second on one core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/MachiningBase/MachiningBaseIds.h"
#include "Plans/Passes/PencilPassesPlan.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"

namespace {

std::vector<CString> BallNames() {
  return {u"ToolCornerRadius", u"ToolCutterDiameter", u"ToolThickness", u"ToolBodyLength", u"ToolFluteLength",
          u"ToolShankDiameter"};
}
std::vector<CString> BallValues() { return {u"3", u"6", u"0", u"100", u"55", u"6"}; }

// A flat top at 10 mm with a round pocket of radius 30 mm to 0 mm in its middle; the wall is one cell wide.
double PocketHeight(double x, double y) { return (x - 50) * (x - 50) + (y - 50) * (y - 50) < 900.0 ? 0.0 : 10.0; }

struct Model : bench_terrain::TerrainModel {
  CEntityKey pencil, fillet, raster;
  explicit Model(int cells, const bench_terrain::HeightFunction& height = bench_terrain::SmoothHeight)
      : TerrainModel("pencil-plans-bench", cells, height) {
    pencil = Make(5135, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, BallNames(), BallValues(), false);
    fillet = Make(5177, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, BallNames(), BallValues(), false);
    std::vector<CString> names = BallNames(), values = BallValues();
    names.insert(names.end(), {u"MachStepover", u"PosContactOnly", u"PosZLo", u"PosZHi"});
    values.insert(values.end(), {u"0.1", u"false", u"-1", u"60"});
    raster = Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, names, values, false);
  }
};

template <class Evaluator>
double TimedRun(Evaluator& evaluator, benchmark::State& state) {
  CPlanProgress progress(nullptr, GetRootTimerCategory());
  const auto start = std::chrono::steady_clock::now();
  try {
    if (!evaluator.Execute(&progress)) state.SkipWithError("the plan failed");
  } catch (...) {
    state.SkipWithError("the plan ended with an error");
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PencilPassesPlanRun(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  Model model(cells);
  double pencilSeconds = 0.0, rasterSeconds = 0.0;
  std::size_t chains = 0;
  int pieces = 0;
  for (auto _ : state) {
    EvaPencilPassesPlan pencil(model.db.get(), model.pencil, nullptr);
    pencilSeconds += TimedRun(pencil, state);
    chains = pencil.Net().Chains().size();
    pieces = pencil.outputPasses.GetCount();
    EvaRasterPassesPlan raster(model.db.get(), model.raster, nullptr);
    rasterSeconds += TimedRun(raster, state);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = 2.0 * cells * cells;
  state.counters["chains"] = static_cast<double>(chains);
  state.counters["pieces"] = pieces;
  state.counters["pencil_s"] = pencilSeconds / runs;
  state.counters["raster_s"] = rasterSeconds / runs;
  // No pencil search is packaged as a peer: the raster plan on the same model is the yardstick.
  state.counters["pencil_over_raster"] = rasterSeconds > 0.0 ? pencilSeconds / rasterSeconds : 0.0;
}

void FilletSurfacesPlanRun(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  Model model(cells, state.range(1) ? bench_terrain::HeightFunction(PocketHeight) : bench_terrain::SmoothHeight);
  double seconds = 0.0;
  std::size_t chains = 0;
  int strips = 0, patches = 0;
  std::size_t sections = 0;
  for (auto _ : state) {
    EvaFilletSurfacesPlan fillet(model.db.get(), model.fillet, nullptr);
    seconds += TimedRun(fillet, state);
    chains = fillet.Net().Chains().size();
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> plan(model.db.get(), model.fillet, true);
      output = plan->GetOutputKey(machining_ids::Tessellations);
    }
    strips = patches = 0;
    sections = 0;
    const CEntityHolderR<CEntityCollection> surfaces(model.db.get(), output, true);
    for (int m = 0; m < surfaces->members.GetCount(); ++m) {
      const CEntityHolderR<CTessUntrimmedSurface> surface(model.db.get(), surfaces->members[m], true);
      if (surface->GetTypeNumber() == TessGridSurfaceType::UnparametrizedTria) {
        ++patches;
      } else {
        ++strips;
        if (!surface->patches.empty()) sections += static_cast<std::size_t>(surface->patches[0].nu);
      }
    }
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = 2.0 * cells * cells;
  state.counters["chains"] = static_cast<double>(chains);
  state.counters["strips"] = strips;
  state.counters["strip_sections"] = static_cast<double>(sections);
  state.counters["patches"] = patches;
  state.counters["run_s"] = seconds / runs;
  state.counters["sections_per_s"] = static_cast<double>(sections) * runs / seconds;
}

// 224 and 707 cells per side give 100,352 and 999,698 triangles; the fillet plan's second argument picks the
// pocket (1) instead of the smooth terrain (0).
BENCHMARK(PencilPassesPlanRun)->Arg(224)->Arg(707)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(FilletSurfacesPlanRun)
    ->ArgsProduct({{224, 707}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
