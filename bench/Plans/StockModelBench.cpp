// The stock model plan over the raster passes of a generated 100 x 100 mm surface of about 10^6 triangles (a
// 6 mm ball 0.1 mm apart: about 1,000 passes), at 0.1 and 0.05 mm node spacing (about 1000 x 1000 and
// 2000 x 2000 nodes), and the 2D plan at about 50 levels. Reports the run's seconds, drops, split cells, samples
// and the model's bytes. The aims: 1000 x 1000 nodes in under 5 s on an 8-core machine; 16 bytes per node and per
// sample. No stock simulator of another maker is packaged here to compare the height field with; the cleared
// region of one 2D level is set beside Clipper's offset of the same moves ("ratio": Clipper's time over ours).

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../PeerComparison.h"
#include "BenchTerrainModel.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Machining/Weave/Weave.h"
#include "Plans/StockModel/Eva2DStockModelPlan.h"
#include "Plans/StockModel/EvaStockModelPlan.h"
#include "Plans/StockModel/StockSliceRegion.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/StockModel/StockModel.h"
#include "Runtime/Ids.h"

namespace {

// The terrain with the plan of plans over its raster passes, the stock plans' `MachiningPassesIn`.
struct Model : bench_terrain::TerrainModel {
  CEntityKey passes;
  explicit Model(int cells) : TerrainModel("stock-model-bench", cells) {
    const CEntityKey raster =
        Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box, surfaces},
             {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"RasterAngle", u"MachStepover", u"ToolBodyLength",
              u"ToolFluteLength", u"ToolShankDiameter", u"ToolCutterDiameter", u"ToolThickness"},
             {u"3.0000", u"-1.0000", u"60.0000", u"0", u"0.1000", u"100", u"55", u"6.0000", u"6.0000", u"0.0000"});
    CEntityKey collection;
    if (!db->CreateEntity(CPlanCollection::kTypeNumber, collection)) throw std::runtime_error("no collection");
    {
      CDtbObjectPtrW<CPlanCollection> c(db->AcquireEntity(collection, AccessMode::Write, true));
      c->members.Add(raster);
    }
    passes = Make(5175, {u"CollectionOfPlansIn"}, {collection}, {}, {});
  }
};

void StockModelPlanRun(benchmark::State& state) {
  static Model model(707);
  const CString resolution = state.range(0) == 1000 ? u"0.1" : u"0.05";
  const CEntityKey plan = model.Make(5141, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {model.box, model.passes},
                                     {u"MachWeaveResolution"}, {resolution}, false);
  double seconds = 0.0;
  std::int64_t drops = 0, samples = 0, split = 0, nodes = 0;
  for (auto _ : state) {
    EvaStockModelPlan evaluator(model.db.get(), plan, nullptr);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    if (!evaluator.Execute(&progress)) state.SkipWithError("the stock model plan failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    drops = evaluator.drops;
    samples = evaluator.samples;
    const CEntityHolderR<CStockModel> stock(model.db.get(), evaluator.modelKey, true);
    nodes = static_cast<std::int64_t>(stock->nodes.size());
    split = stock->complexIndexCount - static_cast<std::int64_t>(stock->complexCells.size());
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["run_s"] = seconds / runs;
  state.counters["drops"] = static_cast<double>(drops);
  state.counters["split_cells"] = static_cast<double>(split);
  state.counters["samples"] = static_cast<double>(samples);
  state.counters["model_MB"] = 16.0 * static_cast<double>(nodes + samples) / 1e6;
}

// The 2D plan over the same passes: no flats, so the levels step down the terrain's range by the maximum step,
// about 50 of them. The aim: under 5 s.
void Stock2DModelPlanRun(benchmark::State& state) {
  static Model model(707);
  const CEntityKey plan = model.Make(5211, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {model.box, model.passes},
                                     {u"StockModelMaxZStep"}, {u"0.3"}, false);
  double seconds = 0.0;
  std::size_t slices = 0;
  for (auto _ : state) {
    std::unique_ptr<EvaPlan> made = CreatePlanEvaluator(model.db.get(), plan);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    const auto start = std::chrono::steady_clock::now();
    if (!made->Execute(&progress)) state.SkipWithError("the 2D stock model plan failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const CEntityHolderR<CPlanBase> p(model.db.get(), plan, true);
    const CEntityHolderR<CEntityCollection> output(model.db.get(), p->GetOutputKeyAt(0), true);
    slices = static_cast<std::size_t>(output->members.GetCount());
  }
  state.counters["run_s"] = seconds / static_cast<double>(state.iterations());
  state.counters["slice_frags"] = static_cast<double>(slices);
}

// The moves' parts with heights in [zLo, zHi) as polylines (consecutive parts that meet are joined), in Clipper's
// integer units.
ClipperLib::Paths PartsBetween(const std::vector<CStockMove>& moves, float zLo, float zHi, double scale) {
  ClipperLib::Paths paths;
  const auto point = [scale](const CVector3f& p) {
    return ClipperLib::IntPoint(ClipperLib::cInt(std::llround(p.x * scale)),
                                ClipperLib::cInt(std::llround(p.y * scale)));
  };
  bool joined = false;
  for (const CStockMove& m : moves) {
    // The move's parameter range inside the slab.
    double t0 = 0.0, t1 = 1.0;
    const double dz = double(m.b.z) - m.a.z;
    if (dz == 0.0) {
      if (m.a.z < zLo || m.a.z >= zHi) t1 = -1.0;
    } else {
      const double ta = (zLo - m.a.z) / dz, tb = (zHi - m.a.z) / dz;
      t0 = std::max(t0, std::min(ta, tb));
      t1 = std::min(t1, std::max(ta, tb));
    }
    if (t1 <= t0) {
      joined = false;
      continue;
    }
    const CVector3f a = m.a + (m.b - m.a) * static_cast<float>(t0), b = m.a + (m.b - m.a) * static_cast<float>(t1);
    if (!joined) paths.push_back({point(a)});
    paths.back().push_back(point(b));
    joined = t1 >= 1.0;
  }
  return paths;
}

// The cleared region of the middle level: ours laid into the weave, Clipper's as the union of round-ended
// offsets of the moves' parts in bands of depth below the level, each by the cutter's radius at its band's
// middle depth (the full radius below the corner), clipped to the stock region. "area" and "peerArea" compare the two.
void Stock2DClearedRegionVsClipper(benchmark::State& state) {
  static Model model(707);
  const CEntityKey plan = model.Make(5211, {u"ConstraintBoundaries", u"MachiningPassesIn"}, {model.box, model.passes},
                                     {u"StockModelMaxZStep"}, {u"0.3"}, false);
  Eva2DStockModelPlan evaluator(model.db.get(), plan, nullptr);
  CPlanProgress progress(nullptr, GetRootTimerCategory());
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::SetUpStage, 1.0f);
    if (!evaluator.PrepareToolpathSets(stage) || !evaluator.HasStockRegion()) {
      state.SkipWithError("no toolpath sets");
      return;
    }
  }
  evaluator.ComputeZLevels();
  const float h = evaluator.levels[evaluator.levels.size() / 2];
  const float resolution = static_cast<float>(evaluator.ReadReal(ParameterId::MachWeaveResolution));
  CWeave region;
  region.ConstructOverBox(*evaluator.boundaryEvaluator, 2.0f * resolution + 1.0f, resolution);
  region.FillFromToolBoxSet(*evaluator.boundaryEvaluator, 0.0f, 0, false, nullptr);
  const std::vector<CStockMove> moves = CollectStockMoves(*evaluator.toolpathSets[0]);
  const CCutterShape& cutter = evaluator.toolpathSets[0]->cutter;
  constexpr double kScale = 1e4;
  CWeave level;
  level.CopySetup(region);
  ClipperLib::Paths peerResult;
  CompareWithPeer(
      state, [] {},
      [&] {
        level.ClearIntervals();
        FillClearedRegion(level, region, moves, cutter, h);
      },
      [&] {
        constexpr double kBand = 0.25;
        const int bands = static_cast<int>(std::ceil(cutter.cornerRadius / kBand));
        ClipperLib::Clipper unite;
        for (int k = 0; k <= bands; ++k) {
          const float top = h - static_cast<float>(k * kBand);
          const float bottom = k == bands ? -1e30f : h - static_cast<float>((k + 1) * kBand);
          const double radius = k == bands ? cutter.radius : cutter.RadiusAtHeight((k + 0.5) * kBand);
          ClipperLib::ClipperOffset offset(2.0, 0.005 * kScale);
          offset.AddPaths(PartsBetween(moves, bottom, top, kScale), ClipperLib::jtRound, ClipperLib::etOpenRound);
          ClipperLib::Paths grown;
          offset.Execute(grown, radius * kScale);
          unite.AddPaths(grown, ClipperLib::ptSubject, true);
        }
        ClipperLib::Paths united;
        unite.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // Inside the stock region, the terrain's 100 x 100 box.
        const ClipperLib::cInt side = ClipperLib::cInt(100 * kScale);
        ClipperLib::Clipper clip;
        clip.AddPaths(united, ClipperLib::ptSubject, true);
        clip.AddPath({{0, 0}, {side, 0}, {side, side}, {0, side}}, ClipperLib::ptClip, true);
        clip.Execute(ClipperLib::ctIntersection, peerResult, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      },
      1);
  double area = 0.0;
  const CWeaveFibreSet& fibres = level.families[0];
  for (int i = 0; i < fibres.count; ++i)
    for (const CWeaveInterval& interval : fibres[i].intervals) area += interval.hi - interval.lo;
  double peerArea = 0.0;
  for (const ClipperLib::Path& path : peerResult) peerArea += ClipperLib::Area(path);
  state.counters["level"] = h;
  state.counters["moves"] = static_cast<double>(moves.size());
  state.counters["resolution"] = resolution;
  state.counters["area"] = area * resolution;
  state.counters["peerArea"] = peerArea / (kScale * kScale);
}

BENCHMARK(Stock2DModelPlanRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(Stock2DClearedRegionVsClipper)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(StockModelPlanRun)->Arg(1000)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
