// Hole detection over a plate 480 x 300 x 20 of IGES surfaces with 1,000 holes in a 40 x 25 grid, a quarter of
// each kind: through ⌀4, blind ⌀3 depth 8 with a 118° drill point, a ⌀6 x 3 counterbore over ⌀3 through, a
// ⌀5 bore of two half walls; each face cell a window of four patches round its hole (about 9,500 surfaces).
// The whole run of the plan (aim: under 2 s on one core), then its stages alone on the same model: surface
// recognition, the merging of split walls, and classification (a probe of every axis line from both sides),
// which writes the hole entities. No peer library finds holes in CAD surfaces, so no ratio is printed.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>

#include "bench/Plans/BenchDatabase.h"
#include "bench/Plans/BenchPlanInputs.h"
#include "Entry/KernelEntry.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Drilling/DetectHolesPlan.h"
#include "Plans/Drilling/HoleClassification.h"
#include "Plans/Drilling/HoleRecognition.h"
#include "Plans/Drilling/PieceMerging.h"
#include "Plans/Drilling/SteppedHoles.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "tests/Plans/Drilling/HolePlate.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kColumns = 40, kRows = 25;
constexpr double kCell = 12, kWindow = 4;

hole_plate::Plate ManyHoles() {
  constexpr double pi = std::numbers::pi;
  hole_plate::Plate plate;
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const double x0 = i * kCell, y0 = j * kCell, cx = x0 + kCell / 2, cy = y0 + kCell / 2;
      const auto face = [&](double z) {
        plate.Patch(x0, y0, x0 + kCell, cy - kWindow, z);
        plate.Patch(x0, cy + kWindow, x0 + kCell, y0 + kCell, z);
        plate.Patch(x0, cy - kWindow, cx - kWindow, cy + kWindow, z);
        plate.Patch(cx + kWindow, cy - kWindow, x0 + kCell, cy + kWindow, z);
      };
      face(20);
      switch ((i + j) % 4) {
        case 0:
          face(0);
          plate.Wall(cx, cy, 0, 2, 20, 2);
          break;
        case 1:
          plate.Patch(x0, y0, x0 + kCell, y0 + kCell, 0);
          plate.Wall(cx, cy, 20, 1.5, 12, 1.5);
          plate.Wall(cx, cy, 12, 1.5, 12 - 1.5 / std::tan(59 * pi / 180), 0);
          break;
        case 2:
          face(0);
          plate.Wall(cx, cy, 17, 3, 20, 3);
          plate.Wall(cx, cy, 0, 1.5, 17, 1.5);
          break;
        default:
          face(0);
          plate.Wall(cx, cy, 0, 2.5, 20, 2.5, 0, pi);
          plate.Wall(cx, cy, 0, 2.5, 20, 2.5, pi, 2 * pi);
          break;
      }
    }
  return plate;
}

// The plate loaded, its surfaces taken as the top surfaces and tessellated, once per process.
struct Model {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "detect-holes-bench";
  std::unique_ptr<CEntityDatabase> db;
  CEntityKey tessellation;

  Model() {
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "plate.igs";
    std::ofstream(path) << ManyHoles().file.Text();
    CEntityDatabaseOptions options = QuietOptions();
    options.pageFileFolder = folder.string();
    RegisterKernelClasses();
    db = std::make_unique<CEntityDatabase>(options);
    SetThreadDatabase(db.get());
    const CEntityKey loader =
        Make(5153, {}, {}, {u"FileName"}, {u"\"" + CString::FromUtf8(path.string()) + u"\""});
    const CEntityKey top = Make(5155, {u"Entities"}, {loader}, {}, {});
    tessellation = Make(5156, {u"Geometry"}, {top}, {}, {});
  }
  ~Model() {
    SetThreadDatabase(nullptr);
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  CEntityKey Make(std::int32_t type, std::vector<CString> inputs, std::vector<CEntityKey> keys,
                  std::vector<CString> parameters, std::vector<CString> texts, bool run = true) {
    return bench_plans::MakePlan(db.get(), type, std::move(inputs), std::move(keys), std::move(parameters),
                                 std::move(texts), run);
  }
  // A new detection plan over the tessellation, not run.
  std::unique_ptr<EvaDetectHolesPlan> Detection() {
    const CEntityKey plan = Make(CDetectHolesPlan::kTypeNumber, {u"Surfaces"}, {tessellation}, {}, {}, false);
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(db.get(), plan);
    auto* detection = dynamic_cast<EvaDetectHolesPlan*>(evaluator.get());
    if (!detection) std::abort();
    evaluator.release();
    return std::unique_ptr<EvaDetectHolesPlan>(detection);
  }
};

Model& TheModel() {
  static Model model;
  return model;
}

struct Stores {
  HoleStore holes;
  CylinderPieceStore cylinders;
  ConePieceStore cones;
};

Stores Recognise(Model& model, const EvaDetectHolesPlan& plan) {
  Stores s;
  CEntityKey tessellations;
  {
    const CTypedDtbObjectPtrR<CPlanBase> surfaces(model.db.get(), model.tessellation, true);
    tessellations = surfaces->GetOutputKey(ParameterId::Tessellations);
  }
  const HoleSurfaceInput input{HoleSurfacesOf(model.db.get(), model.tessellation), CEntityKey(), tessellations};
  DetectSurfaceHoles(model.db.get(), input, plan.Tolerances(), true, s.holes, s.cylinders, s.cones);
  return s;
}

void DetectHolesWholeRun(benchmark::State& state) {
  Model& model = TheModel();
  for (auto _ : state) {
    state.PauseTiming();
    const std::unique_ptr<EvaDetectHolesPlan> plan = model.Detection();
    state.ResumeTiming();
    if (!plan->Execute(nullptr)) state.SkipWithError("the detection failed");
  }
  state.counters["surfaces"] = double(HoleSurfacesOf(model.db.get(), model.tessellation).GetCount());
}
BENCHMARK(DetectHolesWholeRun)->Unit(benchmark::kMillisecond);

void DetectHolesRecognition(benchmark::State& state) {
  Model& model = TheModel();
  const std::unique_ptr<EvaDetectHolesPlan> plan = model.Detection();
  std::size_t found = 0;
  for (auto _ : state) found = Recognise(model, *plan).holes.size();
  state.counters["whole_holes"] = double(found);
}
BENCHMARK(DetectHolesRecognition)->Unit(benchmark::kMillisecond);

void DetectHolesMerging(benchmark::State& state) {
  Model& model = TheModel();
  const std::unique_ptr<EvaDetectHolesPlan> plan = model.Detection();
  const Stores recognised = Recognise(model, *plan);
  for (auto _ : state) {
    HoleStore holes = recognised.holes;
    MergeCylinderPieces(model.db.get(), CEntityKey(), recognised.cylinders, holes);
    MergeConePieces(model.db.get(), CEntityKey(), recognised.cones, holes);
    benchmark::DoNotOptimize(holes.size());
  }
  state.counters["pieces"] = double(recognised.cylinders.size() + recognised.cones.size());
}
BENCHMARK(DetectHolesMerging)->Unit(benchmark::kMillisecond);

// The combined holes of the run, as the plan classifies them.
void DetectHolesClassification(benchmark::State& state) {
  Model& model = TheModel();
  const std::unique_ptr<EvaDetectHolesPlan> plan = model.Detection();
  Stores s = Recognise(model, *plan);
  MergeCylinderPieces(model.db.get(), CEntityKey(), s.cylinders, s.holes);
  MergeConePieces(model.db.get(), CEntityKey(), s.cones, s.holes);
  HoleStore intermediate, combined;
  std::int32_t composites = 0;
  EntityList compositeKeys(false);
  CombineSteppedHoles(*plan, s.holes, true, composites, compositeKeys, intermediate);
  CombineSteppedHoles(*plan, intermediate, false, composites, compositeKeys, combined);
  CEntityKey tessellations;
  {
    const CTypedDtbObjectPtrR<CPlanBase> surfaces(model.db.get(), model.tessellation, true);
    tessellations = surfaces->GetOutputKey(ParameterId::Tessellations);
  }
  std::size_t written = 0;
  for (auto _ : state) {
    HoleDirectionStore directions;
    std::int32_t counter = 0;
    const std::unique_ptr<CHoleProbe> probe = MakeTessellationProbe(model.db.get(), tessellations, plan->Depth());
    ClassifyHoleGroups(*plan, *probe, combined, counter, directions, nullptr);
    written = directions.size();
  }
  state.counters["lines"] = double(combined.size());
  state.counters["holes_written"] = double(written);
}
BENCHMARK(DetectHolesClassification)->Unit(benchmark::kMillisecond);

}  // namespace
