// The strategy guard's quick part, in every run: each strategy the main program offers, with a ball, a flat and
// a bull-nosed cutter, on the stepped block with a pocket (floors, walls, corners and a pocket), passes 2 mm
// apart over part of it, judged as the full guard judges (slow/StrategyGuardTest.cpp): no gouge, no thin stock,
// no feed above the safe height or beyond the bounds, and a toolpath where the model has what the strategy
// machines.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "slow/StrategyGuard.h"

namespace {

namespace guard = strategy_guard;

// The main program's macro with the cutter's corner radius of `shape`, its passes and levels 2 mm apart.
std::string CoarseMacro(const char* name, const guard::CutterShape& shape) {
  std::string macro = guard::WithCornerRadius(guard::ReadText(guard::kMacroFolder / name), shape.cornerRadius);
  for (const char* stepover : {"MachStepover", "MachConstStepoverHorizontal"})
    macro = guard::WithValue(macro, stepover, "2.0000");
  // The plan's bounds round the steps, the pocket and the walls between them.
  for (const auto& [bound, value] : {std::pair{"XMin", "20.0000"}, {"XMax", "90.0000"}, {"YMin", "15.0000"},
                                     {"YMax", "65.0000"}})
    macro = guard::WithValue(macro, bound, value);
  // The finishing levels of waterline and the combination's second run; area clearance's 5 mm stay.
  if (guard::MacroValue(macro, "Stepdown", 5.0) < 2.0) macro = guard::WithValue(macro, "Stepdown", "2.0000");
  return macro;
}

class StrategyGuardSubset : public ::testing::TestWithParam<std::tuple<guard::Strategy, guard::CutterShape>> {};

TEST_P(StrategyGuardSubset, KeepsItsStockAndNeverCutsThePart) {
  const auto& [strategy, shape] = GetParam();
  std::vector<std::string> macros = {CoarseMacro(strategy.macro, shape)};
  for (const char* further : strategy.further) macros.push_back(CoarseMacro(further, shape));
  const guard::StrategyRun run = guard::RunMacros(macros, strategy_models::SteppedBlockWithPocket(),
                                                 strategy.stockTolerance, strategy.stockTolerance);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  guard::ExpectSound(run, strategy.owesToolpath);
}

INSTANTIATE_TEST_SUITE_P(Macros, StrategyGuardSubset,
                         ::testing::Combine(::testing::ValuesIn(guard::kStrategies),
                                            ::testing::ValuesIn(guard::kCutterShapes)),
                         [](const auto& info) {
                           return guard::StrategyName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
