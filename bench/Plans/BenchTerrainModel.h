#pragma once
// A generated 100 x 100 mm terrain loaded through the kernel's own plans, for the benchmarks of plans that
// machine it: the mesh written as a binary STL, a database with every kernel class, and plans made as the
// macro's CreatePlan makes them.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"

namespace bench_terrain {

constexpr double kSize = 100.0;

using HeightFunction = std::function<double(double, double)>;

// The smooth terrain the benchmarks machine unless told otherwise.
inline double SmoothHeight(double x, double y) {
  return 5.0 * std::sin(x * 0.08) * std::cos(y * 0.06) +
         3.0 * std::exp(-((x - 50) * (x - 50) + (y - 50) * (y - 50)) / 200.0) + 10.0;
}

// n x n cells over [x0, x0 + side]^2 at the heights height(x, y), two triangles each, as a binary STL file.
template <class Height>
void WriteHeightField(const std::filesystem::path& path, int n, double x0, double side, Height height) {
  const double cell = side / n;
  std::string bytes(80, '\0');
  const std::uint32_t count = static_cast<std::uint32_t>(2 * n * n);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  const auto vertex = [&](int i, int j, float* out) {
    const double x = x0 + i * cell, y = x0 + j * cell;
    out[0] = static_cast<float>(x), out[1] = static_cast<float>(y), out[2] = static_cast<float>(height(x, y));
  };
  const auto facet = [&](int ai, int aj, int bi, int bj, int ci, int cj) {
    float f[12] = {0, 0, 1};
    vertex(ai, aj, f + 3), vertex(bi, bj, f + 6), vertex(ci, cj, f + 9);
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
    bytes.append(2, '\0');
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      facet(i, j, i + 1, j, i + 1, j + 1);
      facet(i, j, i + 1, j + 1, i, j + 1);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

// A terrain of n x n cells over the 100 mm square, sampled from `height`.
inline void WriteTerrain(const std::filesystem::path& path, int n, const HeightFunction& height = SmoothHeight) {
  WriteHeightField(path, n, 0.0, kSize, height);
}

// The terrain of `cells` per side (sampled from `height`) loaded, its top surfaces tessellated and bounded by its
// 100 x 100 box.
struct TerrainModel {
  std::filesystem::path folder;
  std::unique_ptr<CEntityDatabase> db;
  CEntityKey surfaces, box;

  TerrainModel(const std::string& name, int cells, const HeightFunction& height = SmoothHeight) {
    folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(cells));
    std::filesystem::create_directories(folder);
    WriteTerrain(folder / "terrain.stl", cells, height);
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
    surfaces = Make(5156, {u"Geometry"}, {top}, {}, {});
    box = Make(5157, {u"Surfaces"}, {surfaces}, {u"XMin", u"XMax", u"YMin", u"YMax"},
               {u"0.0000", u"100.0000", u"0.0000", u"100.0000"});
  }
  ~TerrainModel() {
    SetThreadDatabase(nullptr);
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // A plan made as the macro's CreatePlan makes it, and run at once unless it is the plan to measure.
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

}  // namespace bench_terrain
