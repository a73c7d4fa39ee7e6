// The model side of the desktop program: reading a binary STL (Assimp reading the same bytes beside it, the
// counter "ratio" its time over ours), rasterising 1,000,000 triangles into the 600,000-point model grid, and
// simulating 10 m of toolpath with a 6 mm ball at 0.2 mm cells, keeping the rapids of that toolpath out of the
// stock it has not cut (in its billet, and in the corner of a 2 m one, with the memory its stock grid takes there),
// and finding where its ways into the job's stock begin.
#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <malloc.h>

#include <cmath>
#include <ctime>

#include "../PeerComparison.h"
#include "geometry/HeightGrid.h"
#include "geometry/RapidGuard.h"
#include "geometry/StlFile.h"
#include "geometry/StockEntries.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "simulation/Simulation.h"

namespace {

// A wavy surface of n x n squares over 100 x 60 mm, two triangles each.
TFreeForm WavySurface(int n) {
  TFreeForm form;
  TMeshObject& mesh = form.MeshObjects.emplace_back();
  const auto at = [n](int i, int j) {
    const float x = 100.0f * i / n, y = 60.0f * j / n;
    return TVector3f{x, y, static_cast<float>(-5 + 2 * std::sin(x * 0.3) * std::cos(y * 0.2))};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      AddTriangle(mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1));
      AddTriangle(mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1));
    }
  return form;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ReadBinaryStl(benchmark::State& state) {
  const QByteArray data = WriteStl(WavySurface(708));  // 1,002,528 triangles, 50 MB
  Assimp::Importer importer;
  // On a loaded machine the wall time follows the share of a core the reader gets; its CPU time does not.
  double cpu = 0;
  CompareWithPeer(
      state,
      [&] {
        const double start = ThreadCpuSeconds();
        std::optional<TMeshObject> mesh = ReadStl(data);
        benchmark::DoNotOptimize(mesh);
        cpu += ThreadCpuSeconds() - start;
      },
      [&] {
        const aiScene* scene = importer.ReadFileFromMemory(data.constData(), static_cast<std::size_t>(data.size()), 0, "stl");
        benchmark::DoNotOptimize(scene);
        importer.FreeScene();
      });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data.size());
  state.counters["MB_per_cpu_second"] =
      cpu > 0 ? static_cast<double>(state.iterations()) * static_cast<double>(data.size()) / 1e6 / cpu : 0.0;
}
BENCHMARK(BM_ReadBinaryStl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_RasteriseMillionTriangles(benchmark::State& state) {
  const TAffineVectorList triangles = WavySurface(708).Triangles();
  for (auto _ : state) {
    THeightGrid grid;
    grid.Reset(ModelGridAccuracy(0.1, 100, 60), 100, 60, -10);
    grid.Rasterise(triangles, false);
    benchmark::DoNotOptimize(grid.Cell(10, 10));
  }
  state.counters["triangles"] = static_cast<double>(triangles.size() / 3);
}
BENCHMARK(BM_RasteriseMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

// Tool 1 a 6 mm ball.
void BallTools(TToolOffsets& tools) {
  tools.SetCount(1);
  tools.GetItemData(1).SetDiameter(6);
  tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
}

// A raster over a 200 x 100 billet: 53 lines 190 mm long, 1.7 mm apart, 10.07 m of cutting with the steps between
// them, or each line left by a rapid up and entered by one down. Returns the metres of cutting.
double TenMetreRaster(TMachiningData& plan, bool rapidsBetweenLines) {
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  double length = 0;
  for (int line = 0; line < 53; ++line) {
    const float y = 5 + line * 1.7f, z = -1 - static_cast<float>(line % 5) * 0.3f;
    const float from = line % 2 ? 195.0f : 5.0f, to = line % 2 ? 5.0f : 195.0f;
    if (rapidsBetweenLines) {
      plan.AddMove({from, y, 5}, {}, {}, TCNCMoveType::cncRapid);
      plan.AddMove({from, y, z + 1}, {}, {}, TCNCMoveType::cncRapid);
    }
    plan.AddMove({from, y, z}, {}, {}, TCNCMoveType::cncContourMove);
    plan.AddMove({to, y, z}, {}, {}, TCNCMoveType::cncContourMove);
    if (rapidsBetweenLines) plan.AddMove({to, y, 5}, {}, {}, TCNCMoveType::cncRapid);
    length += 190;
  }
  return length / 1000;
}

void RunSimulation(TSimulationGrid& grid, const TMachiningList& plans, const TToolOffsets& tools) {
  grid.Reset(0.2, 200, 100, 20);
  TSimulationRun run(grid, tools);
  run.Start(plans, 0.3);
  while (run.RunSlice() != TSimulationRun::TSlice::Finished) {
  }
  benchmark::DoNotOptimize(grid.Cell(100, 100));
}

void BM_SimulateTenMetres(benchmark::State& state) {
  TToolOffsets tools;
  BallTools(tools);
  TMachiningList plans;
  plans.SetCount(1);
  const double metres = TenMetreRaster(plans.GetItemData(1), false);
  TSimulationGrid grid;
  for (auto _ : state) RunSimulation(grid, plans, tools);
  state.counters["metres"] = metres;
}
BENCHMARK(BM_SimulateTenMetres)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeping the rapids of a computed plan out of uncut stock, on the raster entered and left by rapids. The
// counter "ratio" is the time of the material-removal simulation on the same moves (what the user already waits
// for after computing) over the guard's.
void BM_GuardRapidsOfTenMetres(benchmark::State& state) {
  TToolOffsets tools;
  BallTools(tools);
  TMachiningList plans;
  plans.SetCount(1);
  TenMetreRaster(plans.GetItemData(1), true);
  const TPathArray moves = plans.GetItemData(1).Path();
  TMachiningData guarded;
  TSimulationGrid grid;
  int changed = 0;
  CompareWithPeer(
      state,
      [&] {
        guarded.ClearPaths();
        for (const TCNCMove& m : moves) guarded.AddMove(m.EndV, m.CentreV, m.NormalV, m.CNCMovetype);
      },
      [&] {
        const TGuardResult result = GuardRapids(guarded, {200, 100, 20}, {3, TGuardShape::Ball}, 5, 0.3);
        changed = result.RapidsShortened + result.RapidsFed;
      },
      [&] { RunSimulation(grid, plans, tools); }, 1);
  state.counters["rapids_into_stock"] = changed;
}
BENCHMARK(BM_GuardRapidsOfTenMetres)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The moves of the raster.
TPathArray TenMetreRasterMoves(bool rapidsBetweenLines) {
  TMachiningList plans;
  plans.SetCount(1);
  TenMetreRaster(plans.GetItemData(1), rapidsBetweenLines);
  return plans.GetItemData(1).Path();
}

// A ball of the radius the benchmark's argument gives in hundredths of a millimetre.
TGuardTool BallOfTheArgument(const benchmark::State& state) {
  return {static_cast<double>(state.range(0)) / 100, TGuardShape::Ball};
}

// The same raster in the corner of a 2 m billet, with a 20, a 6 and a 0.5 mm ball: the grid follows the tool, and
// only the part the raster cuts takes memory.
void BM_GuardRapidsOfTenMetresOnATwoMetreBillet(benchmark::State& state) {
  const TPathArray moves = TenMetreRasterMoves(true);
  const TGuardTool tool = BallOfTheArgument(state);
  TMachiningData guarded;
  int changed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    guarded.ClearPaths();
    for (const TCNCMove& m : moves) guarded.AddMove(m.EndV, m.CentreV, m.NormalV, m.CNCMovetype);
    state.ResumeTiming();
    const TGuardResult result = GuardRapids(guarded, {2000, 2000, 20}, tool, 5, 0.3);
    changed = result.RapidsShortened + result.RapidsFed;
  }
  state.counters["rapids_into_stock"] = changed;
}
BENCHMARK(BM_GuardRapidsOfTenMetresOnATwoMetreBillet)->Arg(1000)->Arg(300)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(3);

// The guard's stock grid under the same raster in the corner of a 2 m billet, asked for its height every 0.5 mm
// along every line, so that every tile the raster reaches is stamped: the most memory the raster can make it take
// (the counter "grid_mb", what the heap holds for it) and the time of its questions, which stamp the tiles.
void BM_StockHeightsUnderTenMetresOnATwoMetreBillet(benchmark::State& state) {
  const TPathArray moves = TenMetreRasterMoves(false);
  const TGuardTool tool = BallOfTheArgument(state);
  // What the heap holds, mapped blocks too.
  const auto heldBytes = [] {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
  };
  double grown = 0, questions = 0, askingCpu = 0;
  for (auto _ : state) {
    const double before = heldBytes();
    TStockHeights stock({2000, 2000, 20}, tool);
    for (std::size_t k = 2; k < moves.size(); ++k) stock.Cut(moves[k - 1].EndV, moves[k].EndV);
    questions = 0;
    double highest = -1e30;
    const double start = ThreadCpuSeconds();
    for (std::size_t k = 2; k < moves.size(); ++k) {
      const TVector3f& a = moves[k - 1].EndV;
      const TVector3f& b = moves[k].EndV;
      const int steps = static_cast<int>(std::ceil(std::hypot(b.X - a.X, b.Y - a.Y) / 0.5));
      for (int s = 0; s < steps; ++s) {
        const TVector3f p = PointBetween(a, b, static_cast<double>(s) / steps);
        highest = std::max(highest, stock.ContactHeight(p.X, p.Y));
        ++questions;
      }
    }
    askingCpu = ThreadCpuSeconds() - start;
    benchmark::DoNotOptimize(highest);
    grown = std::max(grown, heldBytes() - before);
  }
  state.counters["grid_mb"] = grown / 1e6;
  state.counters["questions"] = questions;
  // In CPU time, which a loaded machine does not stretch.
  state.counters["cpu_us_per_question"] = askingCpu / questions * 1e6;
}
BENCHMARK(BM_StockHeightsUnderTenMetresOnATwoMetreBillet)->Arg(1000)->Arg(300)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(3);

// What writing a program adds to it: following the job's stock to find where the ways into it begin, on the
// guarded raster after a plan of the same raster cut it before. The counter "ratio" is the material-removal
// simulation of both plans over it.
void BM_StockEntriesOfTenMetres(benchmark::State& state) {
  TToolOffsets tools;
  BallTools(tools);
  TMachiningList plans;
  plans.SetCount(2);
  for (int k = 1; k <= 2; ++k) {
    TenMetreRaster(plans.GetItemData(k), true);
    GuardRapids(plans.GetItemData(k), {200, 100, 20}, {3, TGuardShape::Ball}, 5, 0.3);
  }
  TSimulationGrid grid;
  std::size_t moves = 0;
  CompareWithPeer(
      state,
      [&] {
        TStockEntries entries({200, 100, 20}, 0.3);
        moves = 0;
        for (int k = 1; k <= 2; ++k) moves += entries.Moves(plans.GetItemData(k), {3, TGuardShape::Ball}).size();
      },
      [&] { RunSimulation(grid, plans, tools); });
  state.counters["moves"] = static_cast<double>(moves);
}
BENCHMARK(BM_StockEntriesOfTenMetres)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
