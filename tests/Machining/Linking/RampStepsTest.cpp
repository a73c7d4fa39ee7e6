// Ramping down along a fragment: the step count, the step positions zig-zagging on open and winding round
// closed fragments with their remaining counts, and the written ramp descending evenly to the fragment.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/LinkerTestSupport.h"
#include "Machining/Linking/RampSteps.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;
using namespace linker_testing;

TEST(RampStepCount, CountsWholeStepsPlusOneAndNeverLessThanOne) {
  struct Case {
    double from, to;
    float step;
    int n;
  };
  for (const Case& c : std::vector<Case>{{5, 0, 0.0f, 1}, {5, 0, 1.0f, 6}, {5, 0, 2.0f, 3}, {0, 5, 1.0f, 1},
                                         {1, 0, 0.3f, 4}, {0, 0, 1.0f, 1}})
    EXPECT_EQ(RampStepCount(c.from, c.to, c.step), c.n) << c.from << " " << c.to << " " << c.step;
}

class RampSteps : public ToolpathTest {
protected:
  EntityList Frags(const std::vector<Subpath>& subpaths, std::int32_t type = ToolpathType::Mill) {
    return CutIntoFrags(MakeToolpath(subpaths, type));
  }
};

TEST_F(RampSteps, OpenFragmentShorterThanAStepTurnsAtEachEnd) {
  const EntityList keys = Frags({{{V(0, 0, 1), V(3, 0, 1)}, false}});
  auto frag = Evaluator(keys[0]);
  std::vector<CRampStep> steps;
  const int n = 3;
  const bool reversed = BuildRampSteps(*frag, n, 5.0, steps, false);
  // Visiting order: far end first, the start last with all n steps to go.
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().remaining, n);
  EXPECT_EQ(steps.back().position.point, CVector3d(0, 0, 1));
  EXPECT_EQ(steps.front().remaining, 0);
  for (const CRampStep& s : steps) EXPECT_TRUE(s.position.point.x == 0.0 || s.position.point.x == 3.0);
  // Each end reached directly after a turn counts as a step: start, end, start, end.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps.front().position.point.x, 3.0);
  EXPECT_FALSE(reversed);  // the last step ran towards the fragment's end
}

TEST_F(RampSteps, ZeroStepsIsTheStartAlone) {
  const EntityList keys = Frags({{{V(0, 0), V(10, 0)}, false}});
  auto frag = Evaluator(keys[0]);
  std::vector<CRampStep> steps;
  BuildRampSteps(*frag, 0, 1.0, steps, false);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].remaining, 0);
  ToolpathBuilder b;
  b.Setup({}, 0, double(0.0003f));
  AddRampDownMoves(b, *frag, steps, 5.0, false);
  const std::vector<WrittenMove> moves = WrittenMoves(b);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].start, CVector3d(0, 0, 5));
}

TEST_F(RampSteps, RampOnAnOpenFragmentDescendsEvenlyToItsStart) {
  // A sloped fragment: the ramp follows the surface with a lift shrinking to 0 at the start.
  const EntityList keys = Frags({{{V(0, 0, 0), V(10, 0, 2)}, false}});
  auto frag = Evaluator(keys[0]);
  std::vector<CRampStep> steps;
  const int n = 4;
  const bool reversed = BuildRampSteps(*frag, n, 2.0, steps, false);
  ASSERT_EQ(steps.size(), 5u);
  const double top = steps.front().position.point.z + 4.0;
  ToolpathBuilder b;
  b.Setup({}, 0, double(0.0003f));
  AddRampDownMoves(b, *frag, steps, top, reversed);
  const std::vector<WrittenMove> moves = WrittenMoves(b);
  ASSERT_FALSE(moves.empty());
  const CVector3d last = moves.back().end;
  EXPECT_NEAR(last.x, 0.0, 1e-9);
  EXPECT_NEAR(last.z, 0.0, 1e-9);
  // Every written point lies above the fragment by the share of the lift still to lose.
  for (const WrittenMove& m : moves) {
    const double surface = m.end.x * 0.2;
    EXPECT_GE(m.end.z, surface - 1e-9);
    EXPECT_LE(m.end.z, top + 1e-9);
  }
}

TEST_F(RampSteps, ClosedFragmentIsWoundRoundWithEvenCounts) {
  // A closed square of perimeter 8 wound by 5 steps of 3.
  const EntityList keys =
      Frags({{{V(0, 0, 1), V(2, 0, 1), V(2, 2, 1), V(0, 2, 1), V(0, 0, 1)}, true}}, ToolpathType::Waterline);
  auto frag = Evaluator(keys[0]);
  ASSERT_TRUE(frag->Frag().closed);
  std::vector<CRampStep> steps;
  const int n = 5;
  EXPECT_TRUE(BuildRampSteps(*frag, n, 3.0, steps, false));
  EXPECT_EQ(steps.back().remaining, n);
  EXPECT_EQ(steps.front().remaining, 0);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].remaining, steps[i - 1].remaining);
}
