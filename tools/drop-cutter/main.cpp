// drop-cutter MESH.stl ball|flat|bull DIAMETER CORNER_RADIUS STEP: loads the mesh as a finishing plan's machining
// model and prints, row by row from the mesh's lowest y and x fastest, "x y z" with z the height of the tip of
// the vertical cutter resting on the mesh, or "x y miss" where the cutter touches nothing. Exit 2 for bad
// arguments, 1 for a file the reader refuses. With MILLROOK_DROP_CUTTER_TIMES set it also says on standard error
// how long each step took, on the wall and on this thread's and the process's clocks, to the microsecond.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/Exceptions.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadParts.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"

namespace {

constexpr int kRefused = 1;

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// The wall, this thread's and the process's seconds of each step, said as "step wall thread process" lines.
class StepTimes {
public:
  StepTimes() : on_(std::getenv("MILLROOK_DROP_CUTTER_TIMES") != nullptr) { Mark(); }
  void Say(const char* step) {
    const double wall = wall_, thread = thread_, process = process_;
    Mark();
    if (on_)
      std::fprintf(stderr, "drop-cutter time: %s %.6f %.6f %.6f\n", step, wall_ - wall, thread_ - thread,
                   process_ - process);
  }

private:
  void Mark() {
    wall_ = Seconds(CLOCK_MONOTONIC);
    thread_ = Seconds(CLOCK_THREAD_CPUTIME_ID);
    process_ = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  }
  bool on_;
  double wall_ = 0, thread_ = 0, process_ = 0;
};
constexpr int kUsage = 2;

int Usage(const char* why) {
  std::fprintf(stderr, "drop-cutter: %s\nusage: drop-cutter MESH.stl ball|flat|bull DIAMETER CORNER_RADIUS STEP\n", why);
  return kUsage;
}

bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(value);
}

// One line "x y z" or "x y miss" per point, each number as printf's %.17g writes it.
void AppendLine(std::string& text, const CDropPoint& point, double height, bool raised) {
  char line[3 * 32];
  char* out = line;
  const auto number = [&](double value) {
    out = std::to_chars(out, line + sizeof line, value, std::chars_format::general, 17).ptr;
  };
  number(point.x);
  *out++ = ' ';
  number(point.y);
  *out++ = ' ';
  if (raised) {
    number(height);
  } else {
    std::memcpy(out, "miss", 4);
    out += 4;
  }
  *out++ = '\n';
  text.append(line, out);
}

// The lines are formatted in runs of points on every thread, then written in order: the formatting would
// otherwise be the one long serial part of a run on many threads.
void WriteHeights(const std::vector<CDropPoint>& points, const std::vector<double>& heights,
                  const std::vector<bool>& raised) {
  constexpr std::size_t kPointsPerRun = 4096;
  const std::size_t runs = (points.size() + kPointsPerRun - 1) / kPointsPerRun;
  std::vector<std::string> texts(runs);
  const int parts = static_cast<int>(std::min<std::size_t>(runs, static_cast<std::size_t>(MachineThreads())));
  std::atomic<std::size_t> next{0};
  RunInParts(std::max(parts, 1), [&](int) {
    for (std::size_t run; (run = next.fetch_add(1)) < runs;) {
      const std::size_t end = std::min(points.size(), (run + 1) * kPointsPerRun);
      std::string& text = texts[run];
      text.reserve((end - run * kPointsPerRun) * 72);
      for (std::size_t k = run * kPointsPerRun; k < end; ++k) AppendLine(text, points[k], heights[k], raised[k]);
    }
  });
  for (const std::string& text : texts) std::fwrite(text.data(), 1, text.size(), stdout);
}

int Run(int argc, char** argv) {
  if (argc != 6) return Usage("five arguments are needed");
  const std::string kind = argv[2];
  double diameter = 0, corner = 0, step = 0;
  if (!ParseNumber(argv[3], diameter) || !(diameter > 0)) return Usage("DIAMETER must be a positive number");
  if (!ParseNumber(argv[4], corner)) return Usage("CORNER_RADIUS must be a number");
  if (!ParseNumber(argv[5], step) || !(step > 0)) return Usage("STEP must be a positive number");
  const double R = diameter / 2;
  double c = 0;
  if (kind == "ball" || kind == "flat") {
    if (corner != 0) return Usage("a ball or flat cutter takes CORNER_RADIUS 0");
    c = kind == "ball" ? R : 0.0;
  } else if (kind == "bull") {
    if (!(corner > 0 && corner < R)) return Usage("a bull cutter needs 0 < CORNER_RADIUS < DIAMETER / 2");
    c = corner;
  } else {
    return Usage("the cutter is ball, flat or bull");
  }

  StepTimes times;
  RegisterCollectionClasses();
  RegisterRawSurfaceClasses();
  RegisterRawSurfaceEvaluators();
  RegisterSurfaceCollectionEvaluators();
  CEntityDatabase database;
  CProgressScope progress = CProgressScope::ConstructSilent();

  EntityList surfaces(false);
  CBox3f meshBox;
  try {
    CSTLFile file(CString::FromUtf8(argv[1]));
    file.SetCollectErrors(true);
    if (!file.Load(&database, surfaces, progress)) {
      bool said = false;
      for (const auto& message : file.Messages()) {
        std::fprintf(stderr, "%s\n", message->Text().ToUtf8().c_str());
        said = true;
      }
      if (!said) std::fprintf(stderr, "drop-cutter: %s is not an STL file\n", argv[1]);
      return kRefused;
    }
  } catch (const CException& e) {
    std::fprintf(stderr, "%s\n", e.Text().ToUtf8().c_str());
    return kRefused;
  }
  times.Say("read");
  CEntityKey collectionKey;
  {
    CEntityHolderW<CTessSurfaceCollection> collection(&database, collectionKey, CollectionType::Surface);
    for (int i = 0; i < surfaces.GetCount(); ++i) collection->Add(surfaces[i]);
  }
  EvaluatorHolder<EvaBoxSet> evaluator;
  evaluator.Assign(CreateTessEvaluator(&database, collectionKey, CQuaternion(), 0));
  EvaBoxSet* set = evaluator.get();
  set->Prepare();
  for (int i = 0; i < set->AreaCount(); ++i) meshBox.AddBox(set->Area(i)->AreaBox());
  if (meshBox.IsEmpty()) {
    std::fprintf(stderr, "drop-cutter: %s holds no triangles\n", argv[1]);
    return kRefused;
  }
  times.Say("prepare");
  const CCutterShape cutter(R, c);
  BuildMachiningModel(*set, cutter, meshBox, progress);
  times.Say("model");
  const double start = MachiningFloorHeight(meshBox, cutter);

  std::vector<CDropPoint> points;
  for (long j = 0;; ++j) {
    const double y = meshBox.ymin + j * step;
    if (!(y <= meshBox.ymax)) break;
    for (long i = 0;; ++i) {
      const double x = meshBox.xmin + i * step;
      if (!(x <= meshBox.xmax)) break;
      points.push_back({x, y});
    }
  }
  std::vector<double> heights(points.size());
  std::vector<bool> raised;
  DropCutterBatch(*set, cutter, start, points, heights, 0, &raised);
  times.Say("drops");
  WriteHeights(points, heights, raised);
  std::fflush(stdout);
  times.Say("write");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const CException& e) {
    std::fprintf(stderr, "%s\n", e.Text().ToUtf8().c_str());
    return kRefused;
  }
}
