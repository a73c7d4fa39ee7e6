// The stock model on 1000 x 1000 and 2000 x 2000 nodes with about 1 % of the cells split by walls between two
// tools: the diagonal choice on one core, split cells triangulated per second, and the bytes of the entity, the
// evaluator and its draw acceleration with the time to build and prepare the evaluator.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "Database/EntityDatabase.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/SystemQueries.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaStockModel.h"
#include "Tessellation/StockModel/StockCellTriangulator.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/StockModelFixtures.h"

namespace {

using namespace stock_testing;

// n x n nodes one unit apart in draw blocks of 64; every 200th x edge carries a wall between two tools, which
// splits the cells above and below it.
void Fill(CStockModel& m, int n) {
  GridShape shape;
  shape.nx = shape.ny = n;
  shape.blockSize = 64;
  shape.height = [](float x, float y) { return 3.0f * std::sin(x * 0.01f) * std::cos(y * 0.013f); };
  shape.tool = [](int i, int) { return 1 + (i / 97) % 3; };
  auto built = MakeGrid(shape);
  for (int j = 1; j + 1 < n; ++j)
    for (int i = 1; i < n; ++i) {
      if ((i * 7 + j * 13) % 200 != 0) continue;
      CellOf(*built, i, j).xEdge = {Sample(0.4f, 0.5f, 1, true, false), Sample(0.4f, -0.5f, 2, false, true)};
    }
  for (int j = 1; j < n; ++j)
    for (int i = 1; i < n; ++i) {
      CStockGridCell cell;
      cell.Set(i - 1, i, j - 1, j, *built);
      if (cell.IsSplit() && built->Node(i, j).complexIndex < 0) built->Node(i, j).complexIndex = built->complexIndexCount++;
    }
  MoveModel(m, *built);
  m.finished = true;
}

std::size_t EntityBytes(const CStockModel& m) {
  std::size_t bytes = m.nodes.capacity() * sizeof(CStockNode) + m.complexCells.capacity() * sizeof(CStockComplexCell) +
                      (m.xs.capacity() + m.ys.capacity()) * sizeof(float) + m.blockBoxes.capacity() * sizeof(CBox3f);
  for (const CStockComplexCell& c : m.complexCells)
    bytes += (c.xEdge.capacity() + c.yEdge.capacity()) * sizeof(CStockEdgeSample);
  return bytes;
}

std::vector<std::pair<int, int>> SplitCells(const CStockModel& m) {
  std::vector<std::pair<int, int>> cells;
  CStockGridCell cell;
  for (int j = 1; j < m.NodeRows(); ++j)
    for (int i = 1; i < m.NodeColumns(); ++i) {
      cell.Set(i - 1, i, j - 1, j, m);
      if (cell.IsSplit()) cells.push_back({i, j});
    }
  return cells;
}

void BM_StockChooseDiagonals(benchmark::State& state) {
  CStockModel m;
  Fill(m, static_cast<int>(state.range(0)));
  CProgressScope silent = CProgressScope::ConstructSilent();
  for (auto _ : state) m.ChooseDiagonals(silent);
  const double cells = double(m.NodeColumns() - 1) * (m.NodeRows() - 1);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
  state.counters["split_fraction"] = double(SplitCells(m).size()) / cells;
}
BENCHMARK(BM_StockChooseDiagonals)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StockTriangulateSplitCells(benchmark::State& state) {
  CStockModel m;
  Fill(m, static_cast<int>(state.range(0)));
  const std::vector<std::pair<int, int>> cells = SplitCells(m);
  CStockVertexList scratch;
  CStockGridCell cell;
  std::size_t codes = 0;
  for (auto _ : state)
    for (const auto& [i, j] : cells) {
      cell.Set(i - 1, i, j - 1, j, m);
      CStockCellTriangulator t(&scratch);
      t.BuildFromCell(cell, m, nullptr);
      codes += t.Codes().size();
    }
  benchmark::DoNotOptimize(codes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
  state.counters["split_cells"] = double(cells.size());
}
BENCHMARK(BM_StockTriangulateSplitCells)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

std::uint64_t Plenty() { return std::uint64_t(1) << 40; }

// The evaluator built over the entity in a database, with its acceleration, and prepared.
void BM_StockMemory(benchmark::State& state) {
  RegisterTessellationEntityClasses();
  auto database = std::make_unique<CEntityDatabase>();
  CEntityKey key;
  std::size_t entity = 0, nodes = 0, samples = 0, splits = 0;
  {
    CEntityHolderW<CStockModel> holder(database.get(), key, CStockModel::kTypeNumber);
    CStockModel& m = *holder.get();
    Fill(m, static_cast<int>(state.range(0)));
    CProgressScope silent = CProgressScope::ConstructSilent();
    m.ChooseDiagonals(silent);
    m.ComputeBlockBoxes();
    entity = EntityBytes(m);
    nodes = m.nodes.size();
    for (const CStockComplexCell& c : m.complexCells) samples += c.xEdge.size() + c.yEdge.size();
    splits = SplitCells(m).size();
  }
  const PageFileBytesFunction previous = SetAvailablePageFileFunction(Plenty);
  std::size_t evaluator = 0, acceleration = 0;
  for (auto _ : state) {
    EvaStockModel eva(database.get(), key, CQuaternion(), 0);
    eva.Prepare();
    evaluator = eva.EvaluatorBytes();
    acceleration = eva.AccelerationBytes();
  }
  SetAvailablePageFileFunction(previous);
  state.counters["entity_MB"] = entity / 1e6;
  state.counters["evaluator_MB"] = evaluator / 1e6;
  state.counters["acceleration_MB"] = acceleration / 1e6;
  state.counters["total_MB"] = (entity + evaluator + acceleration) / 1e6;
  state.counters["entity_bytes_per_node"] = double(entity) / double(nodes);
  state.counters["samples"] = double(samples);
  state.counters["split_cells"] = double(splits);
}
BENCHMARK(BM_StockMemory)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
