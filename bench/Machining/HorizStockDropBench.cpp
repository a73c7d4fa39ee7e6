// Drops of a bull-nose cutter onto a horizontal stock model of nested terraces (concentric rings of 512
// segments each), edges and tops, through the grid and by the full traversal: drops per second.

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>

#include "Machining/Weave/HorizStockModelToolBox.h"
#include "tests/Machining/ToolBoxFixtures.h"

namespace {

using toolbox_test::ListedFrag;

// Builds a stack of closed rings as a stock model and times single cutter drops on it. Terraces
// fills the frags and the model's box first, then calls Setup, and builds the grid last if it is
// asked for. TerraceDrops reads the grid flag and the ring count from its two arguments and cycles
// through 4096 points drawn before the timed loop.
std::unique_ptr<EvaToolBoxHorizStockModel> Terraces(int levels, bool grid) {
  auto model = std::make_unique<EvaToolBoxHorizStockModel>(nullptr, CEntityKey(), 0);
  constexpr int kSegments = 512;
  for (int k = 0; k < levels; ++k) {
    // With 8 levels, ring 0 has radius 100 at z 0 and ring 7 has radius 21.25 at z 14, so higher
    // rings lie inside lower ones.
    const double radius = 100.0 - 90.0 * k / levels, z = 2.0 * k;
    auto frag = std::make_unique<ListedFrag>();
    frag->hasLevel = true;
    frag->level = z;
    for (int i = 0; i < kSegments; ++i) {
      const double a0 = 2 * M_PI * i / kSegments, a1 = 2 * M_PI * (i + 1) / kSegments;
      const CVector3d p(radius * std::cos(a0), radius * std::sin(a0), z), q(radius * std::cos(a1), radius * std::sin(a1), z);
      frag->moves.push_back(ListedFrag::Straight(p, q));
      // Adding p alone is enough, since each q is the next segment's p and the last q closes the
      // ring.
      frag->box.AddPoint(ToVector3f(p));
    }
    model->box.AddBox(frag->box);
    model->frags.push_back(std::move(frag));
  }
  model->Setup(0.02f, CQuaternion(), nullptr);
  if (grid) model->BuildBoxes(nullptr, false, -1.0f, 1.0f);
  return model;
}

void TerraceDrops(benchmark::State& state) {
  const bool grid = state.range(0) != 0;
  auto model = Terraces(static_cast<int>(state.range(1)), grid);
  const CCutterShape cutter(3.0, 1.0);
  std::mt19937 rng(11);
  // The square reaches past the outer radius of 100, so some drops land outside the rings.
  std::uniform_real_distribution<double> where(-110.0, 110.0);
  std::vector<CVector2d> points(4096);
  for (auto& p : points) p = CVector2d(where(rng), where(rng));
  size_t i = 0;
  double sum = 0.0;
  for (auto _ : state) {
    const CVector2d& p = points[i++ % points.size()];
    CDropCutterQuery query(p.x, p.y, -100.0, cutter);
    DropCutterOnHorizStock(query, *model, 0.001);
    sum += query.z;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(grid ? "grid" : "no grid");
}
BENCHMARK(TerraceDrops)->ArgsProduct({{1, 0}, {8, 64}})->Unit(benchmark::kMicrosecond);

}  // namespace
