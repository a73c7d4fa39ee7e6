// Every strategy macro exactly as the main program writes it, run through `entry` on models made here, and
// its streamed toolpath judged from outside (StrategyJudge.h): no gouge beyond 0.03 mm, no stock thinner than
// the plan's thickness by more than its tolerance, no feed above the safe height or farther beyond the plan's
// bounds than the cutter's radius and the thickness, and a toolpath where the model has what the strategy
// machines. A strategy whose plans are not built yet ends with the kernel's status and is skipped; once it
// computes it is judged like the others.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "PeerTriangulation.h"
#include "StrategyGuard.h"
#include "StrategyJudge.h"
#include "PencilModels.h"
#include "StrategyModels.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Formats/IGES/Evaluators/IGESNurbsPart.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace strategy_guard;

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

struct Model {
  const char* name;
  std::vector<Triangle> (*make)();
};

void PrintTo(const Model& model, std::ostream* os) { *os << model.name; }

std::vector<Triangle> BundledBlock() {
  return strategy_models::PlacedInBillet(strategy_models::ReadBinaryStl(kSource / "examples" / "stepped_block.stl"));
}

const Model kModels[] = {
    {"SteppedBlockWithPocket", strategy_models::SteppedBlockWithPocket},
    {"HemisphereOnPlate", strategy_models::HemisphereOnPlate},
    {"SineReliefWithBoss", strategy_models::SineReliefWithBoss},
    {"SteppedBlockTurnedOverByTurns", strategy_models::SteppedBlockTurnedOverByTurns},
    {"WheelInFrame", strategy_models::WheelInFrame},
    {"NarrowLedge", strategy_models::NarrowLedge},
    {"SmallPitInBlock", strategy_models::SmallPitInBlock},
    {"SmallFlatsOnPosts", strategy_models::SmallFlatsOnPosts},
};

class StrategyGuard : public ::testing::TestWithParam<std::tuple<Strategy, Model, CutterShape>> {};

TEST_P(StrategyGuard, KeepsItsStockAndNeverCutsThePart) {
  const auto& [strategy, model, shape] = GetParam();
  const std::filesystem::path folder = kSource / "tests" / "data" / "main" / "macros";
  std::vector<std::string> macros = {WithCornerRadius(ReadText(folder / strategy.macro), shape.cornerRadius)};
  for (const char* further : strategy.further)
    macros.push_back(WithCornerRadius(ReadText(folder / further), shape.cornerRadius));
  const StrategyRun run = RunMacros(macros, model.make(), strategy.stockTolerance, strategy.stockTolerance);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  ExpectSound(run, strategy.owesToolpath);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Strategy, Model, CutterShape>>& info) {
  return StrategyName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name + "_" +
         std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Macros, StrategyGuard,
                         ::testing::Combine(::testing::ValuesIn(kStrategies), ::testing::ValuesIn(kModels),
                                            ::testing::ValuesIn(kCutterShapes)),
                         CaseName);

// Area clearance on an IGES part of trimmed NURBS surfaces, read and tessellated by the kernel itself, judged
// over Open CASCADE's triangulation of the same file: the plate's sheet edges and hole rims are where the
// thickness has to hold as a rounded offset.
class StrategyGuardOnCadPart : public ::testing::TestWithParam<CutterShape> {};

TEST_P(StrategyGuardOnCadPart, AreaClearanceKeepsItsStockOverThePeersTriangulation) {
#ifndef MILLROOK_HAVE_OCCT
  GTEST_SKIP() << "Open CASCADE is not installed";
#else
  TempFolder folder;
  const std::filesystem::path model = folder / "part.igs";
  // Placed with its top at the billet's top.
  std::ofstream(model, std::ios::binary) << iges_testing::nurbs_part::NurbsPart(-4.5).Text();
  const std::vector<Triangle> peer = peer_triangulation::IgesTriangles(model.string(), 0.002);
  ASSERT_GT(peer.size(), 1000u);
  const std::filesystem::path folderOfMacros = kSource / "tests" / "data" / "main" / "macros";
  const std::string macro = WithCornerRadius(ReadText(folderOfMacros / "temp_AreaClear.mco"), GetParam().cornerRadius);
  // The kernel's tessellation is within 0.02 of the surfaces, the peer's within 0.002: the stock may lack that
  // much and a little more (0.0195 at worst on this part), no more.
  const StrategyRun run = RunMacrosOnFile({macro}, model, peer, 0.03, 0.03, folder);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  ExpectSound(run, true);
#endif
}

INSTANTIATE_TEST_SUITE_P(Shapes, StrategyGuardOnCadPart, ::testing::ValuesIn(kCutterShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Constant stepover on the bundled model placed in the billet, over the stepovers users pick.
class ConstantStepoverOnBundledModel : public ::testing::TestWithParam<const char*> {};

TEST_P(ConstantStepoverOnBundledModel, ComputesAndKeepsItsStock) {
  std::string macro = ReadText(kSource / "tests" / "data" / "main" / "macros" / "temp_ConstStepover.mco");
  const auto stepover = MacroValueAt(macro, "MachConstStepoverHorizontal");
  ASSERT_TRUE(stepover);
  macro.replace(stepover->first, stepover->second, GetParam());
  const StrategyRun run = RunMacros({macro}, BundledBlock(), 0.02, 0.02);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  ExpectSound(run, true);
}

INSTANTIATE_TEST_SUITE_P(Stepovers, ConstantStepoverOnBundledModel,
                         ::testing::Values("0.3", "0.5", "0.6", "0.8", "1.0", "1.2", "1.5", "2.0", "2.5", "3.0"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.replace(name.find('.'), 1, "_");
                           return name;
                         });

// The three pencil strategies end to end, on the bundled model placed in the billet and on a round pocket with
// a floor fillet tighter than the ball and an island: each streams a complete toolpath whose every cutting move
// keeps above where the cutter rests, probed every 0.05 mm, within 0.001 (what the builder's thinning leaves).
class PencilStrategiesEndToEnd : public ::testing::TestWithParam<std::tuple<const char*, Model>> {};

TEST_P(PencilStrategiesEndToEnd, StreamsALinkedToolpathThatNeverCutsThePart) {
  const auto& [macroName, model] = GetParam();
  const std::string macro = ReadText(kSource / "tests" / "data" / "main" / "macros" / macroName);
  const std::vector<Triangle> triangles = model.make();
  const StrategyRun run = RunMacros({macro}, triangles, 0.02, 1e30);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  EXPECT_TRUE(run.computed);
  EXPECT_GT(run.verdict.cuttingMoves, 0);
  // Every cutting move, from where the move before it ended, against the cutter as the macro gives it.
  strategy_judge::JudgeSettings strict;
  strict.cutter = {MacroValue(macro, "ToolCutterDiameter", 0.0) / 2.0, MacroValue(macro, "ToolCornerRadius", 0.0)};
  strict.gougeTolerance = 1e-3;
  strict.step = 0.05;
  const strategy_judge::Judge judge(triangles, strict);
  for (std::size_t i = 1; i < stream.moves.size(); ++i) {
    if (stream.moves[i].feed != 2) continue;
    Move from = stream.moves[i - 1];
    from.broken = true;
    from.arc = false;
    const strategy_judge::Verdict v = judge.Run({from, stream.moves[i]});
    EXPECT_EQ(v.gouges, 0) << "cutting move " << i << ": " << v.Describe();
  }
  if (std::string(macroName) == "temp_Pencil.mco" && std::string(model.name) == "FilletedPocketWithIsland") {
    // Passes run round the fillet and round the island's foot, where the ball touches floor and wall.
    int fillet = 0, island = 0;
    for (const Move& m : stream.moves) {
      if (m.feed != 2 || std::fabs(m.end.z - pencil_models::kFloor) > 1e-3) continue;
      const double r = std::hypot(m.end.x - pencil_models::kCentreX, m.end.y - pencil_models::kCentreY);
      fillet += std::fabs(r - (pencil_models::kPocketRadius - 3.0)) < 0.05 ? 1 : 0;
      island += std::fabs(r - (pencil_models::kIslandRadius + 3.0)) < 0.05 ? 1 : 0;
    }
    EXPECT_GT(fillet, 20);
    EXPECT_GT(island, 20);
  }
}

const Model kPencilModels[] = {
    {"BundledBlock", BundledBlock},
    {"FilletedPocketWithIsland", pencil_models::FilletedPocketWithIsland},
};

INSTANTIATE_TEST_SUITE_P(Macros, PencilStrategiesEndToEnd,
                         ::testing::Combine(::testing::Values("temp_Pencil.mco", "temp_ParallelPencil.mco",
                                                              "temp_CornerOffset.mco"),
                                            ::testing::ValuesIn(kPencilModels)),
                         [](const auto& info) {
                           std::string macro = std::get<0>(info.param);
                           return macro.substr(5, macro.size() - 9) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
