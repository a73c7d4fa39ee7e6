// What collections ask of toolpath members: boundaries cut into frags, a frag's index and length, a boundary
// copied from a frag, and the frag macro functions' answers.

#include <gtest/gtest.h>

#include "Database/CollectionMemberServices.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// Runs its tests with the toolpath services installed as the member services that collections ask,
// and takes them out again afterwards so that a later test does not meet them.
class MemberServices : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    InstallToolpathMemberServices();
  }
  void TearDown() override { SetCollectionMemberServices(nullptr); }
};

}  // namespace

TEST_F(MemberServices, BoundariesAreCutIntoFragsThatReportClassAndLength) {
  const CEntityKey boundary =
      MakeToolpath({{{V(0, 0), V(3, 0), Break(3, 4), V(0, 4)}}}, ToolpathType::Boundary);
  const auto services = CollectionMemberServices();
  ASSERT_TRUE(services->MakesFragments());
  EntityList frags(false);
  services->CreateFragments(*Db(), boundary, true, frags);
  ASSERT_EQ(frags.GetCount(), 2);
  int index = -5;
  double length = 0.0;
  // Each piece is 3 long: the 4 from (3, 0) to (3, 4) leads to the break and counts in neither.
  // The start values -5 and 0 make it visible that both outputs are written.
  services->GetFragmentIndexAndLength(*Db(), frags[0], index, length);
  EXPECT_EQ(index, 2);
  EXPECT_DOUBLE_EQ(length, 3.0);
  EXPECT_THROW(services->GetFragmentIndexAndLength(*Db(), boundary, index, length), CException);
}

TEST_F(MemberServices, BoundaryFromAFragHoldsItsMovesRotated) {
  // A line of 2, then a half circle of radius 1 about (0, 2), which is pi long. The turn changes
  // neither, so the copy must measure 2 + pi.
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{{V(1, 0), V(1, 2), Centre(0, 2, 0, 5), V(-1, 2)}}}))[0];
  const double quarter = std::acos(-1.0) / 2;
  const CEntityKey copy = BoundaryFromFrag(Db(), frag, CQuaternion(CRotationAngles(0, 0, quarter)));
  ASSERT_FALSE(copy.IsNull());
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(copy);
  EXPECT_EQ(Db()->GetEntityTypeNumber(eva->Frag().sourceKey), ToolpathType::Boundary);
  ToolpathMoveIterator it;
  it.Open(*eva, false);
  int arcs = 0;
  // Open already stands on the first move, so Next comes at the end.
  do {
    arcs += it.move.planarArc;
  } while (it.Next());
  EXPECT_EQ(arcs, 1);
  EXPECT_NEAR(eva->GetLength(), 2.0 + std::acos(-1.0), 1e-5);
}
