// The pencil passes plan and the fillet surfaces plan over the generated 100 x 100 mm surface of the raster
// benchmark at about 10^5 and 10^6 triangles, with a 6 mm ball, and the fillet surfaces plan again over a round
// pocket cut 10 mm into a flat top of the same size, whose wall foot is a concave edge the ball fillets: each plan's run (net, pieces or surfaces,
// store; the mesh loaded beforehand). Reports chains, pieces, strips with their kept sections, patches and
// seconds; the pencil plan's run against the raster plan's (0.1 mm stepover) on the same model in this binary,
// the aim being at most 2x at 10^6 triangles; and the fillet strips' kept sections per second, the aim being
// at least 10^5 cross-sections per second on one core. The window's pencil strategies (pencil, parallel pencil,
// corner offset) against the window's raster on the same model and boundary: the terrain and a creased relief.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>
#include <memory>

#include "BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "Plans/Passes/FilletSurfacesPlan.h"
#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/Passes/PencilPassesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Runtime/Ids.h"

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
      output = plan->GetOutputKey(ParameterId::Tessellations);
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

// A creased relief, a stand-in for a scanned carving: V-shaped valleys a 6 mm ball cannot reach into, round
// heads, a terrace and ripples tighter than the ball (bench/main/write-creased-relief.py over 100 x 100 mm).
double CreasedHeight(double x, double y) {
  const double valleys = 4.0 * std::fabs(std::sin(x / 9.0 + 0.4 * std::sin(y / 7.0))) * (0.6 + 0.4 * std::cos(y / 13.0));
  const double heads = 6.0 * std::exp(-((x - 30) * (x - 30) + (y - 45) * (y - 45)) / 150.0) +
                       5.0 * std::exp(-((x - 70) * (x - 70) + (y - 35) * (y - 35)) / 120.0);
  return valleys + heads - (y < 20.0 ? 2.0 : 0.0) + 0.25 * std::sin(x * 1.3) * std::sin(y * 1.1);
}

// The window's tools and values: a 6 mm ball, raster at 45 degrees and 0.6 mm with 0.5 mm thickness, pencil
// without thickness, and the parallel pencil's five offsets and the corner offset's unlimited ones 0.6 mm apart
// from pencil passes with 0.5 mm thickness.
struct WindowJobs : bench_terrain::TerrainModel {
  CEntityKey raster, pencil, thickPencil, parallel, corner;
  WindowJobs(int cells, const bench_terrain::HeightFunction& height) : TerrainModel("pencil-window-jobs", cells, height) {
    const std::vector<CString> tool = {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"ToolBodyLength", u"ToolFluteLength",
                                       u"ToolShankDiameter", u"ToolCutterDiameter"};
    const std::vector<CString> toolValues = {u"3", u"-20", u"30", u"100", u"55", u"6", u"6"};
    const auto with = [&](std::vector<CString> names, std::vector<CString> values) {
      std::pair<std::vector<CString>, std::vector<CString>> all{tool, toolValues};
      all.first.insert(all.first.end(), names.begin(), names.end());
      all.second.insert(all.second.end(), values.begin(), values.end());
      return all;
    };
    const auto r = with({u"RasterAngle", u"MachStepover", u"PosContactOnly", u"ToolThickness"}, {u"45", u"0.6", u"false", u"0.5"});
    raster = Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, r.first, r.second, false);
    const auto p = with({u"PosContactOnly"}, {u"false"});
    pencil = Make(5135, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, p.first, p.second, false);
    const auto t = with({u"PosContactOnly", u"MachConstStepoverHorizontal", u"ToolThickness"}, {u"false", u"0.6", u"0.5"});
    thickPencil = Make(5135, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces}, t.first, t.second, false);
    const std::vector<CString> offsets = {u"MachConstNumberOfOffsets", u"PosContactOnly", u"MachConstLimitOffsets",
                                          u"MachConstStepoverHorizontal", u"MachConstStepover2D"};
    parallel = Make(5133, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {box, thickPencil}, offsets,
                    {u"5", u"true", u"true", u"0.6", u"false"}, false);
    corner = Make(5133, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {box, thickPencil}, offsets,
                  {u"5", u"false", u"false", u"0.6", u"false"}, false);
  }
  double Timed(const CEntityKey& plan, benchmark::State& state) {
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    try {
      if (!CreatePlanEvaluator(db.get(), plan)->Run(&progress)) state.SkipWithError("the plan failed");
    } catch (...) {
      state.SkipWithError("the plan ended with an error");
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

// Each pencil strategy's plans against the raster finishing plan on the same model and boundary, in this
// binary: pencil alone; parallel pencil and corner offset each as their pencil passes (with thickness) and
// their offsets. The aim is at most 3x the raster. The first argument picks the model (0 the smooth terrain,
// 1 the creased relief), the second its cells per side.
void PencilStrategiesOverRaster(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(1));
  WindowJobs jobs(cells, state.range(0) ? bench_terrain::HeightFunction(CreasedHeight) : bench_terrain::SmoothHeight);
  double raster = 0.0, pencil = 0.0, thick = 0.0, parallel = 0.0, corner = 0.0;
  for (auto _ : state) {
    raster += jobs.Timed(jobs.raster, state);
    pencil += jobs.Timed(jobs.pencil, state);
    thick += jobs.Timed(jobs.thickPencil, state);
    parallel += jobs.Timed(jobs.parallel, state);
    corner += jobs.Timed(jobs.corner, state);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = 2.0 * cells * cells;
  state.counters["raster_s"] = raster / runs;
  state.counters["pencil_s"] = pencil / runs;
  state.counters["parallel_s"] = (thick + parallel) / runs;
  state.counters["corner_s"] = (thick + corner) / runs;
  state.counters["pencil_over_raster"] = pencil / raster;
  state.counters["parallel_over_raster"] = (thick + parallel) / raster;
  state.counters["corner_over_raster"] = (thick + corner) / raster;
}

// 224 and 707 cells per side give 100,352 and 999,698 triangles; the fillet plan's second argument picks the
// pocket (1) instead of the smooth terrain (0).
BENCHMARK(PencilPassesPlanRun)->Arg(224)->Arg(707)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// 88 cells per side give 15,488 triangles (about mount_rush's), 707 the 10^6 of the terrain.
BENCHMARK(PencilStrategiesOverRaster)
    ->Args({1, 88})
    ->Args({0, 707})
    ->Args({1, 707})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(FilletSurfacesPlanRun)
    ->ArgsProduct({{224, 707}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
