// The stock model plan over the raster passes of a generated 100 x 100 mm surface of about 10^6 triangles (a
// 6 mm ball 0.1 mm apart: about 1,000 passes), at 0.1 and 0.05 mm node spacing (about 1000 x 1000 and
// 2000 x 2000 nodes). Reports the run's seconds, drops, split cells, samples and the model's bytes. The aims:
// 1000 x 1000 nodes in under 5 s on an 8-core machine; 16 bytes per node and per sample. No stock simulator of
// another maker is packaged here to compare with.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Plans/Framework/PlanEditor.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/StockModel/EvaStockModelPlan.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/StockModel/StockModel.h"

namespace {

constexpr double kSize = 100.0;

void WriteTerrain(const std::filesystem::path& path, int n) {
  const double cell = kSize / n;
  auto height = [](double x, double y) {
    return 5.0 * std::sin(x * 0.08) * std::cos(y * 0.06) +
           3.0 * std::exp(-((x - 50) * (x - 50) + (y - 50) * (y - 50)) / 200.0) + 10.0;
  };
  std::string bytes(80, '\0');
  const std::uint32_t count = static_cast<std::uint32_t>(2 * n * n);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  auto facet = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
    const float f[12] = {0, 0, 1, float(x0), float(y0), float(height(x0, y0)), float(x1), float(y1),
                         float(height(x1, y1)), float(x2), float(y2), float(height(x2, y2))};
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
    bytes.append(2, '\0');
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = i * cell, y = j * cell;
      facet(x, y, x + cell, y, x + cell, y + cell);
      facet(x, y, x + cell, y + cell, x, y + cell);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Model {
  std::filesystem::path folder;
  std::unique_ptr<CEntityDatabase> db;
  CEntityKey box, passes;

  explicit Model(int cells) {
    folder = std::filesystem::temp_directory_path() / ("stock-model-bench-" + std::to_string(cells));
    std::filesystem::create_directories(folder);
    WriteTerrain(folder / "terrain.stl", cells);
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = folder.string();
    RegisterKernelClasses();
    db = std::make_unique<CEntityDatabase>(options);
    SetThreadDatabase(db.get());
    const CString stl = u"\"" + CString::FromUtf8((folder / "terrain.stl").string()) + u"\"";
    const CEntityKey loader = Make(5153, {}, {}, {u"FileName"}, {stl});
    const CEntityKey top = Make(5155, {u"Entities"}, {loader}, {}, {});
    const CEntityKey surfaces = Make(5156, {u"Geometry"}, {top}, {}, {});
    box = Make(5157, {u"Surfaces"}, {surfaces}, {u"XMin", u"XMax", u"YMin", u"YMax"},
               {u"0.0000", u"100.0000", u"0.0000", u"100.0000"});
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
  ~Model() {
    SetThreadDatabase(nullptr);
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  CEntityKey Make(std::int32_t type, std::vector<CString> inputs, std::vector<CEntityKey> keys,
                  std::vector<CString> parameters, std::vector<CString> texts, bool run = true) {
    CEntityKey plan;
    {
      CPlanEditor editor(db.get(), db->GetSingletonEntity(type));
      editor.ApplyInputs({std::move(inputs)}, keys);
      editor.ApplyParameters({std::move(parameters)}, texts);
      plan = editor.CreatePlan(true);
    }
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    if (run && !CreatePlanEvaluator(db.get(), plan)->Run(&progress)) throw std::runtime_error("a set-up plan failed");
    return plan;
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

BENCHMARK(StockModelPlanRun)->Arg(1000)->Arg(2000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
