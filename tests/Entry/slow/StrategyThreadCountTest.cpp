// Every strategy the main program offers streams the same toolpath, bit for bit, at 1, 2 and 8 threads
// (MILLROOK_THREADS): the NC program posted from it is the same on any machine. Each runs its main-program
// macros in turn on a relief with a boss, with walls and slopes to machine; base raster on a stepped block with
// a pocket, for its floors; corner offset once more on a creased relief, whose rings run as many fronts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "StrategyModels.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/support/TempFolder.h"

namespace {

const std::filesystem::path kMacros = std::filesystem::path(MILLROOK_SOURCE_DIR) / "tests" / "data" / "main" / "macros";
constexpr const char* kMacroModelPath = "/home/user/.local/share/Quarrow/temp.stl";

struct Strategy {
  const char* name;
  std::vector<const char*> macros;
  // The relief, or a model with the floors a strategy needs.
  std::vector<strategy_models::Triangle> (*model)() = strategy_models::SineReliefWithBoss;
};

const Strategy kStrategies[] = {
    {"AreaClear", {"temp_AreaClear.mco"}},
    {"Horizontal", {"temp_Horizontal.mco"}},
    {"Raster", {"temp_Raster.mco"}},
    {"BaseRaster", {"temp_BaseRaster.mco"}, strategy_models::SteppedBlockWithPocket},
    {"Spiral", {"temp_Spiral.mco"}},
    {"WaterLine", {"temp_WaterLine.mco"}},
    {"ConstStepover", {"temp_ConstStepover.mco"}},
    {"CornerOffset", {"temp_CornerOffset.mco"}},
    // Many fronts, and cells split again and again: the rings' split queries asked ahead must serve only a
    // cell whose sides have not changed since.
    {"CornerOffsetOnCreases", {"temp_CornerOffset.mco"}, [] { return strategy_models::CreasedRelief(40); }},
    {"Pencil", {"temp_Pencil.mco"}},
    {"ParallelPencil", {"temp_ParallelPencil.mco"}},
    {"RasterRoughing",
     {"temp_RasterRoughing0.mco", "temp_RasterRoughing1.mco", "temp_RasterRoughing2.mco", "temp_RasterRoughing3.mco"}},
    {"Combi", {"temp_Combi1.mco", "temp_Combi2.mco"}},
};

void PrintTo(const Strategy& strategy, std::ostream* os) { *os << strategy.name; }

// The events of the strategy's macros, run in turn with the model filled in, at `threads` threads.
std::vector<streamed::Event> RunAt(const Strategy& strategy, const std::filesystem::path& model, const char* threads,
                                   const TempFolder& folder) {
  ::setenv("MILLROOK_THREADS", threads, 1);
  streamed::Events().clear();
  for (const char* name : strategy.macros) {
    std::string macro = streamed::ReadText(kMacros / name);
    macro.replace(macro.find(kMacroModelPath), std::strlen(kMacroModelPath), model.string());
    const std::string narrow = folder.Write("temp.mco", macro).string();
    const std::u16string wide(narrow.begin(), narrow.end());
    entry(wide.c_str(), streamed::Collect);
  }
  ::unsetenv("MILLROOK_THREADS");
  return streamed::Events();
}

class StrategyThreadCount : public ::testing::TestWithParam<Strategy> {};

TEST_P(StrategyThreadCount, StreamsTheSameToolpathAtAnyThreadCount) {
  TempFolder folder;
  const std::filesystem::path model = folder / "temp.stl";
  strategy_models::WriteBinaryStl(model, GetParam().model());
  const std::vector<streamed::Event> one = RunAt(GetParam(), model, "1", folder);
  std::size_t positions = 0;
  for (const streamed::Event& e : one) positions += e.code == CallbackCode::Point || e.code == CallbackCode::Arc;
  ASSERT_GT(positions, 10u) << "no toolpath to compare";
  for (const char* threads : {"2", "8"}) {
    SCOPED_TRACE(std::string(threads) + " threads");
    const std::vector<streamed::Event> many = RunAt(GetParam(), model, threads, folder);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) ASSERT_TRUE(streamed::SameBits(one[i], many[i])) << "event " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(MainProgramStrategies, StrategyThreadCount, ::testing::ValuesIn(kStrategies),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
