// Every macro the main program writes, on a model of over a hundred thousand triangles, its toolpath posted
// onto a tape that holds an older program: each run is first followed to its end to learn its plans and how
// long each lasts, then stopped as each plan begins, and in the middle and near the end of every plan that
// lasts a fifth of a second or more. `entry` returns within a second of the host's reply every time, and the
// old tape is kept byte for byte.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PencilModels.h"
#include "StrategyGuard.h"
#include "StrategyModels.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/support/TempFolder.h"

namespace stop_survey {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The stop is heard at the host's next progress message: a short poll lets the reply come where it is meant.
constexpr milliseconds kPoll{50};
// A plan shorter than this is only stopped as it begins.
constexpr milliseconds kStoppedWithin{200};
const std::string kOldTape = "%\r\nG0 X0 Y0 Z5\r\nM30\r\n%\r\n";

struct Host {
  Clock::time_point start = Clock::now();
  // Stop this long after the first progress of `stopPlan`; no stop when it is 0.
  int stopPlan = 0;
  milliseconds stopAfter{0};
  Clock::time_point stopFrom{};
  bool stopping = false;
  Clock::time_point replied{};
  bool stopped = false;
  int lastStatus = -1;
  // Each plan type's first and last progress, from the start.
  std::map<int, std::pair<milliseconds, milliseconds>> seen;
  std::vector<int> order;
};
Host surveyHost;

void AnswerSurvey(int code, void* payload) {
  if (code == CallbackCode::Status) {
    StatusPayload status;
    std::memcpy(&status, payload, sizeof status);
    surveyHost.lastStatus = status.status;
    return;
  }
  if (code != CallbackCode::Progress || surveyHost.stopped) return;
  auto* progress = static_cast<ProgressPayload*>(payload);
  const Clock::time_point now = Clock::now();
  const auto at = std::chrono::duration_cast<milliseconds>(now - surveyHost.start);
  if (progress->planType != 0) {
    auto [it, first] = surveyHost.seen.try_emplace(progress->planType, at, at);
    it->second.second = at;
    if (first) surveyHost.order.push_back(progress->planType);
  }
  if (surveyHost.stopPlan == 0) return;
  if (!surveyHost.stopping) {
    if (progress->planType != surveyHost.stopPlan) return;
    surveyHost.stopping = true;
    surveyHost.stopFrom = now;
  }
  if (now - surveyHost.stopFrom < surveyHost.stopAfter) return;
  progress->reply = 1;
  surveyHost.stopped = true;
  surveyHost.replied = now;
}

// The macro on the model, its linked toolpath given the default cutting data and posted onto `tape`.
std::string PostedMacro(std::string macro, const std::filesystem::path& model, const std::filesystem::path& tape) {
  const char* const path = strategy_guard::kMacroModelPath;
  macro.replace(macro.find(path), std::strlen(path), model.string());
  const std::size_t back = macro.rfind("return [e: ");
  const std::size_t end = macro.find(']', back);
  const std::string linking = macro.substr(back + 11, end - back - 11);
  macro.insert(back, "entity ekCutting = CreatePlan(5194, [s: \"ToolpathIn\"], [e: " + linking +
                         "], [s: ], [s: ], false);\n"
                         "entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: ekCutting], "
                         "[s: \"PostProcessorName\", \"FileName\"], [s: \"\\\"LinuxCNC\\\"\", \"\\\"" +
                         tape.string() + "\\\"\"], false);\n");
  return macro;
}

class StopSurvey : public ::testing::TestWithParam<const char*> {
protected:
  static void SetUpTestSuite() {
    // The shipped posts, as the build registers them.
    ::setenv("MILLROOK_KERNEL_SETTINGS", MILLROOK_SETTINGS_FILE, 1);
    RegisterKernelClasses();
  }
  static void TearDownTestSuite() { ::unsetenv("MILLROOK_KERNEL_SETTINGS"); }

  // One run, stopped as `stop` says; the old tape is in place before it starts.
  void Run(const std::filesystem::path& macro, Host stop) {
    folder_.Write("tape.ngc", kOldTape);
    CEntryOptions options;
    options.pollInterval = kPoll;
    options.database.pageFileFolder = folder_.path().string() + "/";
    surveyHost = stop;
    surveyHost.start = Clock::now();
    RunEntryCommand(CString::FromUtf8(macro.string()), AnswerSurvey, options);
  }

  TempFolder folder_;
};

TEST_P(StopSurvey, EveryPlanStopsWithinASecondAndKeepsTheOldTape) {
  const std::filesystem::path model = folder_ / "model.stl";
  // 36 triangles a turn, 2,800 turns.
  strategy_models::WriteBinaryStl(model, pencil_models::FilletedPocketWithIsland(2800));
  const std::filesystem::path tape = folder_ / "tape.ngc";
  const std::filesystem::path macro = folder_.Write(
      "run.mco", PostedMacro(strategy_guard::ReadText(strategy_guard::kMacroFolder / GetParam()), model, tape));

  Run(macro, Host{});
  ASSERT_EQ(surveyHost.lastStatus, -1) << "the run to its end failed";
  ASSERT_NE(strategy_guard::ReadText(tape), kOldTape) << "the run to its end wrote no tape";
  const Host followed = surveyHost;
  for (const int plan : followed.order) {
    const auto [first, last] = followed.seen.at(plan);
    std::vector<milliseconds> stops = {milliseconds(0)};
    if (last - first >= kStoppedWithin) stops.insert(stops.end(), {(last - first) / 2, (last - first) * 9 / 10});
    for (const milliseconds after : stops) {
      const std::string name = "plan " + std::to_string(plan) + " (lasting " + std::to_string((last - first).count()) +
                               " ms), stopped " + std::to_string(after.count()) + " ms in";
      SCOPED_TRACE(name);
      Host stop;
      stop.stopPlan = plan;
      stop.stopAfter = after;
      Run(macro, stop);
      const auto returned = Clock::now();
      if (!surveyHost.stopped) {
        // The run went faster this time and ended before the moment came: nothing was stopped.
        std::printf("stop: %s: %s: ended first\n", GetParam(), name.c_str());
        continue;
      }
      EXPECT_EQ(surveyHost.lastStatus, static_cast<int>(EntryStatus::PollingStopped));
      const auto afterReply = std::chrono::duration_cast<milliseconds>(returned - surveyHost.replied).count();
      // The figures of every stop, for the reader comparing runs on machines under different loads.
      std::printf("stop: %s: %s: returned %lld ms after the reply\n", GetParam(), name.c_str(),
                  static_cast<long long>(afterReply));
      EXPECT_LT(afterReply, 1000);
      EXPECT_EQ(strategy_guard::ReadText(tape), kOldTape);
    }
  }
}

std::string MacroName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = std::filesystem::path(info.param).stem().string();
  return name.substr(name.find('_') + 1);
}

INSTANTIATE_TEST_SUITE_P(Macros, StopSurvey,
                         ::testing::Values("temp_AreaClear.mco", "temp_Horizontal.mco", "temp_Raster.mco",
                                           "temp_BaseRaster.mco", "temp_Spiral.mco", "temp_WaterLine.mco",
                                           "temp_ConstStepover.mco", "temp_CornerOffset.mco", "temp_Pencil.mco",
                                           "temp_ParallelPencil.mco", "temp_RasterRoughing0.mco",
                                           "temp_RasterRoughing1.mco", "temp_RasterRoughing2.mco",
                                           "temp_RasterRoughing3.mco", "temp_Combi1.mco", "temp_Combi2.mco"),
                         MacroName);

}  // namespace
}  // namespace stop_survey
