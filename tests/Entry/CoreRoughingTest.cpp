// Core roughing as docs/plans.md sets it up (a Core Roughing Passes plan on the model's box and surfaces, its
// linking plan over it) clears the stepped block with a pocket with a ball, a flat and a bull-nosed cutter,
// judged as the strategy guard judges: no gouge, no thin stock, no feed above the safe height, and a toolpath.
// It clears around the part as well, so the box's bounds are not the judge's.

#include <gtest/gtest.h>

#include <string>

#include "slow/StrategyGuard.h"

namespace {

namespace guard = strategy_guard;

std::string CoreRoughingMacro(const guard::CutterShape& shape) {
  return std::string(
             "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
             "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"") +
         guard::kMacroModelPath +
         "\\\"\"], false);\n"
         "entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], false);\n"
         "entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], false);\n"
         "entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: ], [s: ], false);\n"
         "entity ekPlan4 = CreatePlan(5216, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
         "[s: \"ToolCutterDiameter\", \"ToolCornerRadius\", \"ToolThickness\", \"Stepdown\"], [s: \"6.0000\", \"" +
         shape.cornerRadius +
         "\", \"0.5000\", \"2.0000\"], false);\n"
         "entity ekPlan5 = CreatePlan(5217, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\", "
         "\"LinkZClearance\"], [s: \"5.0000\", \"5.0000\"], false);\n"
         "return [e: ekPlan5];\n}\n";
}

class CoreRoughing : public ::testing::TestWithParam<guard::CutterShape> {};

TEST_P(CoreRoughing, ClearsTheBlockAndNeverCutsThePart) {
  const guard::StrategyRun run =
      guard::RunMacros({CoreRoughingMacro(GetParam())}, strategy_models::SteppedBlockWithPocket(), 0.02, 0.02);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  guard::ExpectSound(run, true);
}

INSTANTIATE_TEST_SUITE_P(Cutters, CoreRoughing, ::testing::ValuesIn(guard::kCutterShapes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
