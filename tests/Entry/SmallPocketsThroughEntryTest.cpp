// Small pits and flats through `entry`, each strategy's macro as the main program writes it: a pit 9 mm across
// whose passes are closed profiles a couple of millimetres across, and post tops a 6 mm ball rests on only
// about their middle. Every strategy that machines them streams passes there, never below where the cutter
// rests (the strategy guard judges the whole toolpath; this is its quick check).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Entry/KernelEntry.h"
#include "StreamedEvents.h"
#include "slow/StrategyModels.h"
#include "tests/support/TempFolder.h"

namespace {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
constexpr const char* kWindowModelPath = "/home/user/.local/share/Quarrow/temp.stl";

// The macro on the model file with the tool's corner radius, the first value of the list that names it first.
std::string Prepared(std::string macro, const std::filesystem::path& model, const std::string& cornerRadius) {
  macro.replace(macro.find(kWindowModelPath), std::string(kWindowModelPath).size(), model.string());
  const std::size_t names = macro.find("[s: \"ToolCornerRadius\"");
  const std::size_t values = macro.find("[s: \"", macro.find(']', names));
  const std::size_t end = macro.find('"', values + 5);
  macro.replace(values + 5, end - values - 5, cornerRadius);
  return macro;
}

struct SmallFeature {
  const char* macro;
  const char* cornerRadius;
  std::vector<strategy_models::Triangle> (*model)();
  // Where passes are owed: about (x, y), within the radius, at heights from zLo to zHi.
  double x, y, radius, zLo, zHi;
};

void PrintTo(const SmallFeature& f, std::ostream* os) { *os << f.macro << " " << f.cornerRadius; }

class SmallPocketsThroughEntry : public ::testing::TestWithParam<SmallFeature> {};

TEST_P(SmallPocketsThroughEntry, AreMachinedWithoutCuttingThePart) {
  const SmallFeature& f = GetParam();
  TempFolder folder;
  const std::filesystem::path model = folder / "temp.stl";
  const std::vector<strategy_models::Triangle> triangles = f.model();
  strategy_models::WriteBinaryStl(model, triangles);
  const std::string macro = streamed::ReadText(kSource / "tests" / "data" / "main" / "macros" / f.macro);
  const std::vector<streamed::Event> events = streamed::RunMacro(folder.path(), "small", Prepared(macro, model, f.cornerRadius));
  const drop_oracle::Cutter cutter{3.0, std::stod(f.cornerRadius)};
  int inside = 0;
  for (const streamed::Event& e : events) {
    if (e.feed != 2 || std::hypot(e.point.x - f.x, e.point.y - f.y) > f.radius) continue;
    if (e.point.z < f.zLo || e.point.z > f.zHi) continue;
    ++inside;
    const std::optional<double> rest = drop_oracle::Drop(cutter, e.point.x, e.point.y, triangles);
    ASSERT_TRUE(rest.has_value());
    EXPECT_LE(*rest, e.point.z + 0.03) << e.point.x << ", " << e.point.y << ", " << e.point.z;
  }
  EXPECT_GT(inside, 3) << "no passes where the cutter fits";
}

std::vector<strategy_models::Triangle> Pit() { return strategy_models::SmallPitInBlock(); }
std::vector<strategy_models::Triangle> Posts() { return strategy_models::SmallFlatsOnPosts(); }

INSTANTIATE_TEST_SUITE_P(
    Strategies, SmallPocketsThroughEntry,
    ::testing::Values(SmallFeature{"temp_AreaClear.mco", "0.0000", Pit, 50, 40, 5, -4.5, -0.4},
                      SmallFeature{"temp_WaterLine.mco", "0.0000", Pit, 50, 40, 5, -4.5, -0.4},
                      SmallFeature{"temp_Horizontal.mco", "0.0000", Pit, 50, 40, 5, -4.5, -3.5},
                      SmallFeature{"temp_Horizontal.mco", "3.0000", Posts, 21.25, 41.25, 3, -8.0, -7.0},
                      SmallFeature{"temp_Horizontal.mco", "0.0000", Posts, 21.25, 41.25, 3, -8.0, -7.0}),
    [](const auto& info) {
      const std::string macro = info.param.macro;
      return macro.substr(5, macro.size() - 9) + (info.param.model == Pit ? "_Pit_" : "_Posts_") +
             (std::string(info.param.cornerRadius) == "0.0000" ? "Flat" : "Ball");
    });

}  // namespace
