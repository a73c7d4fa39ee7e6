// Off-screen rendering at 1920 x 1080 under Mesa: a 10^6-triangle mesh and a 10^5-move toolpath drawn through
// the OpenGL draw context, against the same geometry handed to OpenGL as plain vertex arrays (the "ratio"
// counter: the arrays' time over the draw context's), and the PNG encoding of the frame.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Database/ColourDefinition.h"
#include "Database/EntityDatabase.h"
#include "Render/OpenGLDrawContext.h"
#include "Render/RenderingState.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "bench/PeerComparison.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kTriangles = 1000000;
constexpr int kMoves = 100000;

std::filesystem::path Folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// A wavy sheet of 1000 x 500 quads, two triangles each, 100 x 50 model units, and a toolpath zig-zag over it.
struct Scene {
  std::vector<CVector3f> triangles;
  std::vector<CVector3f> normals;
  std::vector<CVector3f> path;
  Scene() {
    const auto height = [](float x, float y) { return 2.0f * std::sin(x * 0.2f) * std::cos(y * 0.3f); };
    triangles.reserve(3 * kTriangles);
    for (int i = 0; i < kTriangles / 2; ++i) {
      const float x = static_cast<float>(i % 1000) * 0.1f, y = static_cast<float>(i / 1000) * 0.1f;
      const CVector3f a{x, y, height(x, y)}, b{x + 0.1f, y, height(x + 0.1f, y)},
          c{x, y + 0.1f, height(x, y + 0.1f)}, d{x + 0.1f, y + 0.1f, height(x + 0.1f, y + 0.1f)};
      for (const CVector3f& p : {a, b, c, b, d, c}) triangles.push_back(p);
    }
    for (std::size_t i = 0; i < triangles.size(); i += 3) {
      const CVector3d n = CrossProduct(ToVector3d(triangles[i + 1] - triangles[i]), ToVector3d(triangles[i + 2] - triangles[i]));
      for (int k = 0; k < 3; ++k) normals.push_back(ToVector3f(n));
    }
    for (int i = 0; i <= kMoves; ++i) {
      const int pass = i / 1000, step = i % 1000;
      const float x = static_cast<float>(pass % 2 == 0 ? step : 1000 - step) * 0.1f, y = static_cast<float>(pass) * 0.5f;
      path.push_back({x, y, height(x, y) + 0.01f});
    }
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

struct Renderer {
  CEntityDatabase database;
  CEntityKey colour;
  CRenderingState state;
  CQuaternion view = CQuaternion::StandardView(6);
  float scale = 0.0f;
  CVector3f translation;
  bool ready = false;

  Renderer() : database(Options()) {
    {
      CEntityHolderW<CColorDefinition> definition(&database, colour, 5100);
      definition->SetColor(0.3f, 0.5f, 0.9f, 1.0f);
    }
    state.SetGeometry(kWidth, kHeight);
    ready = state.Create(CRenderingFormat::Bitmap(), false, 0) && state.MakeCurrent();
    scale = static_cast<float>(kWidth) / CRenderingState::kPixelsPerMillimetre / 120.0f;
    translation = CVector3f(-50, -25, 0);
  }
  static CEntityDatabaseOptions Options() {
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = Folder().string();
    return options;
  }
  void Begin() {
    state.InitGLState(0x00FFFFFFu);
    state.SetViewport();
    state.SetOrthoProjection(scale, -5000.0, 5000.0);
    state.SetModelView(view, translation);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void DrawWithContext() {
    Begin();
    const Scene& scene = TheScene();
    COpenGLDrawContext context(view, translation, scale, &database, &state, colour);
    context.SetShadeModel(13);
    context.SetEntityKey(colour);
    for (std::size_t i = 0; i < scene.triangles.size(); i += 3)
      context.DrawTriangle(scene.triangles[i], scene.triangles[i + 1], scene.triangles[i + 2], GLPrimitive::Triangles, 0);
    context.EndPrimitive();
    context.SetShadeModel(4);
    for (std::size_t i = 1; i < scene.path.size(); ++i)
      context.DrawLineSegment(scene.path[i - 1], scene.path[i], i > 1, 0);
    context.EndPrimitive();
    glFinish();
  }
  void DrawWithArrays() {
    Begin();
    const Scene& scene = TheScene();
    glColor4f(0.3f, 0.5f, 0.9f, 1.0f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, scene.triangles.data());
    glNormalPointer(GL_FLOAT, 0, scene.normals.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(scene.triangles.size()));
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisable(GL_LIGHTING);
    glVertexPointer(3, GL_FLOAT, 0, scene.path.data());
    glDrawArrays(GL_LINE_STRIP, 0, static_cast<GLsizei>(scene.path.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
    glFinish();
  }
};

void BM_RenderFrameAgainstVertexArrays(benchmark::State& state) {
  Renderer renderer;
  if (!renderer.ready) {
    state.SkipWithError("no off-screen OpenGL context");
    return;
  }
  TheScene();
  CompareWithPeer(state, [&] { renderer.DrawWithContext(); }, [&] { renderer.DrawWithArrays(); });
  state.counters["triangles"] = kTriangles;
  state.counters["moves"] = kMoves;
}

void BM_EncodeFramePng(benchmark::State& state) {
  Renderer renderer;
  if (!renderer.ready) {
    state.SkipWithError("no off-screen OpenGL context");
    return;
  }
  renderer.DrawWithContext();
  renderer.state.ReadPixels();
  const std::filesystem::path path = Folder() / "bench_frame.png";
  const CString name = CString::FromUtf8(path.string());
  for (auto _ : state) benchmark::DoNotOptimize(renderer.state.SaveImage(name, ImageType::Png));
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::filesystem::remove(path);
}

BENCHMARK(BM_RenderFrameAgainstVertexArrays)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
BENCHMARK(BM_EncodeFramePng)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
