// Trimming the passes of a plan to protected surfaces: a generated 100 x 100 mm terrain of about 10^5 or 10^6
// triangles, the middle 40 x 40 mm of the same terrain (about 10^4 or 10^5 triangles) protected, a 6 mm ball.
// After passes: the raster plan at a 0.1 mm stepover (about 1,000 passes) run untrimmed and trimmed after its
// passes, set-up included, each the quickest of three turns; "trim_ratio" is the trimmed run's time over the
// untrimmed one (aim: at most 1.5). Per level: a
// waterline plan of 50 levels trimmed with every pass decided by drops (mode 0) and level by level; the
// counters give the trimmer's drop-cutter queries of each (aim: per level at least 3 times fewer), the pieces
// and passes of each (equal), the slices prepared and the moves the slices passed without a drop.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchDatabase.h"
#include "BenchTerrainModel.h"
#include "BenchPlanInputs.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"

namespace {

double Height(double x, double y) {
  return 5.0 * std::sin(x * 0.08) * std::cos(y * 0.06) +
         3.0 * std::exp(-((x - 50) * (x - 50) + (y - 50) * (y - 50)) / 200.0) + 10.0;
}

// n x n cells of the terrain over [x0, x0 + side]^2, two triangles each, as a binary STL file.
void WriteTerrain(const std::filesystem::path& path, int n, double x0, double side) {
  bench_terrain::WriteHeightField(path, n, x0, side, Height);
}

struct Model {
  std::filesystem::path folder;
  std::unique_ptr<CEntityDatabase> db;
  CEntityKey box, surfaces, protectedSurfaces;

  Model(int cells, int protectedCells) {
    folder = std::filesystem::temp_directory_path() / ("surface-trim-bench-" + std::to_string(cells));
    std::filesystem::create_directories(folder);
    WriteTerrain(folder / "terrain.stl", cells, 0.0, 100.0);
    WriteTerrain(folder / "protected.stl", protectedCells, 30.0, 40.0);
    CEntityDatabaseOptions options = QuietOptions();
    options.pageFileFolder = folder.string();
    RegisterKernelClasses();
    db = std::make_unique<CEntityDatabase>(options);
    SetThreadDatabase(db.get());
    surfaces = Tessellation(folder / "terrain.stl");
    protectedSurfaces = Tessellation(folder / "protected.stl");
    box = Make(5157, {u"Surfaces"}, {surfaces}, {u"XMin", u"XMax", u"YMin", u"YMax"}, {u"0", u"100", u"0", u"100"});
  }
  ~Model() {
    SetThreadDatabase(nullptr);
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  CEntityKey Tessellation(const std::filesystem::path& stl) {
    const CString name = u"\"" + CString::FromUtf8(stl.string()) + u"\"";
    const CEntityKey loader = Make(5153, {}, {}, {u"FileName"}, {name});
    const CEntityKey top = Make(5155, {u"Entities"}, {loader}, {}, {});
    return Make(5156, {u"Geometry"}, {top}, {}, {});
  }

  // A passes plan of the type with the 6 mm ball, trimming to the protected terrain when asked.
  CEntityKey Passes(std::int32_t type, std::vector<CString> names, std::vector<CString> values, bool trim) {
    std::vector<CString> n = {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"ToolBodyLength", u"ToolFluteLength",
                              u"ToolShankDiameter", u"ToolCutterDiameter", u"PosContactOnly",
                              u"EnableTrimToSurfaces", u"OverThickness"};
    std::vector<CString> v = {u"3",  u"-1", u"60", u"100", u"55", u"6", u"6", u"false",
                              trim ? u"true" : u"false", u"0.5"};
    n.insert(n.end(), names.begin(), names.end());
    v.insert(v.end(), values.begin(), values.end());
    return Make(type, {u"ConstraintBoundaries", u"Surfaces", u"ProtectedSurfaces"}, {box, surfaces, protectedSurfaces},
                n, v, false);
  }

  CEntityKey Make(std::int32_t type, std::vector<CString> inputs, std::vector<CEntityKey> keys,
                  std::vector<CString> parameters, std::vector<CString> texts, bool run = true) {
    return bench_plans::MakePlan(db.get(), type, std::move(inputs), std::move(keys), std::move(parameters),
                                 std::move(texts), run);
  }
};

struct Timed {
  double seconds = 0.0;
  double drops = 0.0;
  double pieces = 0.0;
  double passes = 0.0;
  double slices = 0.0;
  double movesPassed = 0.0;
};

Timed RunPlan(Model& model, CEntityKey plan) {
  Timed t;
  // The evaluator's set-up builds the models the plan drops onto: it is part of the run.
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(model.db.get(), plan);
  auto* machining = dynamic_cast<EvaMachiningBasePlan*>(evaluator.get());
  CPlanProgress progress(nullptr, GetRootTimerCategory());
  if (!evaluator->Execute(&progress)) throw std::runtime_error("the plan failed");
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (machining) {
    t.drops = double(machining->surfaceTrimmer.dropQueries);
    t.pieces = double(machining->surfaceTrimmer.piecesMade);
    t.passes = double(machining->outputPasses.GetCount());
    t.slices = double(machining->surfaceTrimmer.slicesPrepared);
    t.movesPassed = double(machining->surfaceTrimmer.movesPassed);
  }
  return t;
}

void SurfaceTrimAfterPasses(benchmark::State& state) {
  Model model(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const std::vector<CString> names = {u"RasterAngle", u"MachStepover", u"TrimToSurfaceSimultanious"};
  const CEntityKey plain = model.Passes(5124, names, {u"0", u"0.1", u"false"}, false);
  const CEntityKey trimmed = model.Passes(5124, names, {u"0", u"0.1", u"false"}, true);
  Timed untrimmed, cut;
  // A first run warms the file cache, the heap and the worker threads, so that neither timed run pays for them;
  // then the two take turns, and each keeps its quickest of three, as other work on the machine comes and goes.
  RunPlan(model, plain);
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      const Timed a = RunPlan(model, plain), b = RunPlan(model, trimmed);
      if (k == 0 || a.seconds < untrimmed.seconds) untrimmed = a;
      if (k == 0 || b.seconds < cut.seconds) cut = b;
    }
    state.SetIterationTime(cut.seconds);
  }
  state.counters["untrimmed_s"] = untrimmed.seconds;
  state.counters["trimmed_s"] = cut.seconds;
  state.counters["trim_ratio"] = cut.seconds / untrimmed.seconds;
  state.counters["drops"] = cut.drops;
  state.counters["pieces"] = cut.pieces;
  state.counters["passes"] = untrimmed.passes;
}

void SurfaceTrimPerZLevel(benchmark::State& state) {
  Model model(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // The terrain spans about 5 to 18 mm: 50 levels.
  const std::vector<CString> names = {u"Stepdown", u"AdaptiveStepdown", u"TrimToSurfacePerZLevel"};
  const CEntityKey everyPass = model.Passes(5174, names, {u"0.27", u"false", u"false"}, true);
  const CEntityKey perLevel = model.Passes(5174, names, {u"0.27", u"false", u"true"}, true);
  Timed modeZero, levels;
  for (auto _ : state) {
    modeZero = RunPlan(model, everyPass);
    levels = RunPlan(model, perLevel);
    state.SetIterationTime(levels.seconds);
  }
  state.counters["mode0_s"] = modeZero.seconds;
  state.counters["per_level_s"] = levels.seconds;
  state.counters["mode0_drops"] = modeZero.drops;
  state.counters["per_level_drops"] = levels.drops;
  state.counters["drop_ratio"] = levels.drops > 0 ? modeZero.drops / levels.drops : 0.0;
  // The same pieces and passes either way: the slice only spares drops.
  state.counters["mode0_pieces"] = modeZero.pieces;
  state.counters["per_level_pieces"] = levels.pieces;
  state.counters["mode0_passes"] = modeZero.passes;
  state.counters["per_level_passes"] = levels.passes;
  state.counters["slices"] = levels.slices;
  state.counters["moves_passed"] = levels.movesPassed;
}

// Cells per side: 224 and 707 give about 10^5 and 10^6 triangles; the protected middle 71 and 224.
BENCHMARK(SurfaceTrimAfterPasses)
    ->Args({224, 71})
    ->Args({707, 224})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(SurfaceTrimPerZLevel)
    ->Args({224, 71})
    ->Args({707, 224})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
