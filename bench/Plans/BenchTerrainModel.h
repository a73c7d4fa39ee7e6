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
#include "Plans/Framework/PlanEditor.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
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

// A terrain of n x n cells, two triangles each, sampled from `height`, as a binary STL file.
inline void WriteTerrain(const std::filesystem::path& path, int n, const HeightFunction& height = SmoothHeight) {
  const double cell = kSize / n;
  std::vector<float> h(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) h[static_cast<std::size_t>(i * (n + 1) + j)] = static_cast<float>(height(i * cell, j * cell));
  std::string bytes(80, '\0');
  const std::uint32_t count = static_cast<std::uint32_t>(2 * n * n);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  auto vertex = [&](int i, int j, float* out) {
    out[0] = static_cast<float>(i * cell), out[1] = static_cast<float>(j * cell);
    out[2] = h[static_cast<std::size_t>(i * (n + 1) + j)];
  };
  auto facet = [&](int a[2], int b[2], int c[2]) {
    float f[12] = {0, 0, 1};
    vertex(a[0], a[1], f + 3), vertex(b[0], b[1], f + 6), vertex(c[0], c[1], f + 9);
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
    bytes.append(2, '\0');
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int p00[2] = {i, j}, p10[2] = {i + 1, j}, p11[2] = {i + 1, j + 1}, p01[2] = {i, j + 1};
      facet(p00, p10, p11);
      facet(p00, p11, p01);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

// The terrain of `cells` per side (sampled from `height`) loaded, its top surfaces tessellated and bounded by its 100 x 100 box.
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
