// A frame of the 3D view with the toolpaths of 1,000,000 moves, drawn from the vertex buffers uploaded once, and
// a frame of the simulated billet's height field at the 600,000-cell cap. Run on a display (xvfb-run -a).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cmath>

#include "model/MachiningStrategy.h"
#include "simulation/SimulationField.h"
#include "view/SceneToolpaths.h"
#include "view/SceneView.h"

namespace {

// Opens a view of 800 x 600 and waits until it can draw; false (with the reason given to `state`) when not.
bool OpenView(benchmark::State& state, TSceneView& view) {
  if (!TSceneView::OpenGLAvailable()) {
    state.SkipWithError("no OpenGL on this platform: run on a display, e.g. xvfb-run -a");
    return false;
  }
  view.resize(800, 600);
  view.show();
  QElapsedTimer clock;
  clock.start();
  while (!view.HasGL() && clock.elapsed() < 10000) QCoreApplication::processEvents();
  if (!view.HasGL()) {
    state.SkipWithError("the view made no OpenGL context");
    return false;
  }
  view.Camera().Position = {0, -250, 250};
  view.Camera().Target = {0, 0, 0};
  view.Camera().Up = {0, 0, 1};
  return true;
}

void BM_FrameOfAMillionMoves(benchmark::State& state) {
  TSceneView view;
  if (!OpenView(state, view)) return;
  // A raster over a 200 x 100 billet: 1,000 lines of 1,000 moves each.
  TMachiningList plans;
  plans.SetCount(1);
  TMachiningData& plan = plans.GetItemData(1);
  plan.AddMove({1, 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
  constexpr int kLines = 1000, kPerLine = 1000;
  for (int line = 0; line < kLines; ++line)
    for (int k = 0; k < kPerLine; ++k) {
      const float x = line % 2 ? 200.0f - 0.2f * static_cast<float>(k) : 0.2f * static_cast<float>(k);
      plan.AddMove({x, 0.1f * static_cast<float>(line), -1.0f - 0.5f * std::sin(x * 0.1f)}, {}, {},
                   k == 0 ? TCNCMoveType::cncZFeed : TCNCMoveType::cncContourMove);
    }
  TToolpathColours colours;
  colours.Linear = {0, 1, 0, 1};
  colours.Rapid = {1, 0, 0, 1};
  view.SetBillet(200, 100, 20);
  view.SetToolpaths(BuildToolpathLines(plans, colours, 0.3));
  view.SetVisible(SceneSet(TSceneObject::SolidBillet, TSceneObject::TheBillet, TSceneObject::ToolPathDirect));
  view.DrawFrameNow();  // uploads the buffers
  const int uploads = view.ToolpathUploads();
  for (auto _ : state) view.DrawFrameNow();
  state.counters["moves"] = plan.PathCount();
  state.counters["uploads_while_timed"] = view.ToolpathUploads() - uploads;
}
BENCHMARK(BM_FrameOfAMillionMoves)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FrameOfTheSimulatedBillet(benchmark::State& state) {
  TSceneView view;
  if (!OpenView(state, view)) return;
  TSimulationGrid grid;
  grid.Reset(0.2, 200, 100, 20);  // 0.2 mm cells: 500,000
  grid.SelectTool({3, true, 25, 25});
  for (int line = 0; line < 50; ++line)
    grid.SimulateCut({5, 2.0f * static_cast<float>(line), -2}, {195, 2.0f * static_cast<float>(line), -2});
  TSimulationField field;
  field.Build(grid, 0);
  view.SetBillet(200, 100, 20);
  view.SetSimulationField(&field);
  view.SetVisible(SceneSet(TSceneObject::SimGrid));
  view.DrawFrameNow();
  for (auto _ : state) view.DrawFrameNow();
  state.counters["samples"] = static_cast<double>(field.Vertices().size());
}
BENCHMARK(BM_FrameOfTheSimulatedBillet)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
