// The constant-stepover plan over 3D boundaries on a flat plate: its ring limit (the first offset is already
// a stepover ring, and a first ring that the limit exhausts at once ends the region) and the retries of its
// first offset with larger radii. Slow: the first offsets of lying boundaries are refined finely.

#include <cmath>

#include "Runtime/Ids.h"
#include "tests/Plans/ConstantStepoverFixture.h"

namespace constant_stepover_test {
namespace {

// N 0 and 1 end the front with its first ring: no further attempt stores a second first ring.
TEST_F(ConstantStepoverTest, RingLimitOf3DBoundaryPlans) {
  struct Case {
    const char16_t* count;
    std::size_t rings;
  };
  const CEntityKey boundaries = BoundaryPlan({Circle(50, 50, 4.0)});
  for (const Case& c : {Case{u"0", 1}, Case{u"1", 1}, Case{u"2", 2}, Case{u"3", 3}}) {
    SCOPED_TRACE(CString(c.count).ToUtf8());
    log.Clear();
    const CEntityKey plan = Plan(5189, boundaries);
    Set(plan, ParameterId::MachConstLimitOffsets, u"true");
    Set(plan, ParameterId::MachConstNumberOfOffsets, c.count);
    const std::vector<Ring> rings = Run<EvaConstantStepoverPassesFrom3DBoundariesPlan>(plan);
    EXPECT_EQ(rings.size(), c.rings);
    EXPECT_EQ(LoggedCount(u"First offset failed."), 0);
    ASSERT_FALSE(rings.empty());
    // The first ring lies the tolerance inside the boundary, whose arcs the ring's tool box reads as chords
    // within the arc tolerance (0.005), give or take the endpoint tolerance (0.002).
    for (const CVector3f& p : rings[0].points) EXPECT_NEAR(std::hypot(p.x - 50.0, p.y - 50.0), 4.0 - 0.1, 0.007);
  }
}

// A profile smaller than every attempt's radius fails them all, each retry logged with the next radius (1.5,
// 2.25 and 3.375 times the tolerance), the last with the profile's first point, and the plan stores nothing.
TEST_F(ConstantStepoverTest, FirstOffsetsOf3DBoundariesRetryWithLargerRadii) {
  const CEntityKey plan = Plan(5189, BoundaryPlan({Circle(50, 50, 3.0)}));
  Set(plan, ParameterId::Mach3DBoundaryTolerance, u"4");
  EXPECT_TRUE(Run<EvaConstantStepoverPassesFrom3DBoundariesPlan>(plan).empty());
  const std::vector<CString> retries = LinesWith(u"First offset failed.  Retry with rad = ");
  ASSERT_EQ(retries.size(), 3u);
  EXPECT_GE(retries[0].Find(u"rad = 6"), 0);
  EXPECT_GE(retries[1].Find(u"rad = 9"), 0);
  EXPECT_GE(retries[2].Find(u"rad = 13.5"), 0);
  EXPECT_EQ(LoggedCount(u"All first offset attempts failed on this profile.  53.000000,50.000000,0.000000"), 1);
}

}  // namespace
}  // namespace constant_stepover_test
