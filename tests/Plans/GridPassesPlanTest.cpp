// The grid passes frame over the evaluator-base fixture: raster, radial, spiral and boundary runs store one
// mill toolpath per group, numbered in order, with the fragment adjacency the linker reads. (The heights are
// checked against brute force in the archive test, on a whole kernel run.)

#include <cmath>

#include "MachiningBaseFixture.h"
#include "Plans/GridPassesPlan.h"
#include "Plans/GridPassesPlanEntities.h"
#include "Plans/PlanProgress.h"
#include "Runtime/TimerCategory.h"

namespace machining_base_test {
namespace {

using PairList = std::vector<CFragAdjacency::PassPair>;

constexpr std::int32_t kRasterAngle = 6872;
constexpr std::int32_t kMachStepover = 6873;
constexpr std::int32_t kToolCornerRadius = 6845;
constexpr std::int32_t kToolCutterDiameter = 7275;
constexpr std::int32_t kRadialFocalPointX = 6889;
constexpr std::int32_t kRadialFocalPointY = 6890;
constexpr std::int32_t kRadialFarRad = 6965;
constexpr std::int32_t kRadialEndAngle = 6892;

class GridPassesPlanTest : public MachiningBaseTest {
protected:
  GridPassesPlanTest() {
    RegisterGridPassesPlanEntities();
  }

  CEntityKey Plan(std::int32_t type) {
    const CEntityKey plan = MachiningPlan(type);
    for (std::int32_t id : {ids::EnableTrimToSurfaces, ids::EnableTrimToBoundaries, ids::ShaftProfileEnable})
      Set(plan, id, u"false");
    Set(plan, kToolCutterDiameter, u"6");
    Set(plan, kToolCornerRadius, u"3");
    return plan;
  }

  template <class Evaluator>
  void Run(Evaluator& eva) {
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(eva.Execute(&progress));
  }

  // Mill toolpaths numbered by their place in the output.
  void ExpectNumberedMillToolpaths(const EntityList& toolpaths) {
    for (int i = 0; i < toolpaths.GetCount(); ++i) {
      const CEntityHolderR<CTessToolpath> toolpath(&db, toolpaths[i], true);
      EXPECT_EQ(toolpath->GetTypeNumber(), 5076);
      EXPECT_EQ(toolpath->toolpathValue, i);
      EXPECT_GT(toolpath->points.Count(), 1);
    }
  }

  CEntityKey plan;
};

TEST_F(GridPassesPlanTest, RasterRunStoresOneNumberedToolpathPerLineOnTheModel) {
  plan = Plan(5124);
  Set(plan, kMachStepover, u"10");
  EvaRasterPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  // The boundary is 50 deep across the lines: 6 lines 10 apart, the two on its edges cut away in its band.
  ASSERT_EQ(eva.outputPasses.GetCount(), 4);
  PairList expected;
  for (int k = 0; k < 4; ++k) {
    expected.push_back({k, k == 0 ? -1 : k - 1});
    expected.push_back({-1, k});
  }
  {
    const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
    EXPECT_EQ(adjacency->pairs, expected);
  }
  ExpectNumberedMillToolpaths(eva.outputPasses);
  // Lines run towards -X inside the boundary's X extent [10, 90].
  const CEntityHolderR<CTessToolpath> first(&db, eva.outputPasses[0], true);
  EXPECT_NEAR(first->points.Get(0).x, 90.0f, 1e-3);
  EXPECT_NEAR(first->points.Get(first->points.Count() - 1).x, 10.0f, 1e-3);
  EXPECT_NEAR(first->points.Get(0).y, 30.0f, 1e-3);
}

TEST_F(GridPassesPlanTest, RadialRunLinksTheLastGroupToTheFirst) {
  plan = Plan(5143);
  Set(plan, kMachStepover, u"20");
  Set(plan, kRadialFocalPointX, u"50");
  Set(plan, kRadialFocalPointY, u"45");
  Set(plan, kRadialFarRad, u"20");
  EvaRadialPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  const int n = eva.outputPasses.GetCount();
  ASSERT_GT(n, 2);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  ASSERT_FALSE(adjacency->pairs.empty());
  EXPECT_EQ(adjacency->pairs[0], (CFragAdjacency::PassPair{0, n - 1}));
  EXPECT_EQ(adjacency->pairs[2], (CFragAdjacency::PassPair{1, 0}));
  ExpectNumberedMillToolpaths(eva.outputPasses);
}

TEST_F(GridPassesPlanTest, RadialPartialFanIsLinkedRoundAsWell) {
  plan = Plan(5143);
  Set(plan, kMachStepover, u"10");
  Set(plan, kRadialFocalPointX, u"50");
  Set(plan, kRadialFocalPointY, u"45");
  Set(plan, kRadialFarRad, u"20");
  Set(plan, kRadialEndAngle, u"90");
  EvaRadialPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  const int n = eva.outputPasses.GetCount();
  ASSERT_GT(n, 1);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_EQ(adjacency->pairs[0], (CFragAdjacency::PassPair{0, n - 1}));
}

TEST_F(GridPassesPlanTest, SpiralRunStoresOneToolpathPerTurnOnTheModel) {
  plan = Plan(5144);
  Set(plan, kMachStepover, u"8");
  Set(plan, kRadialFocalPointX, u"50");
  Set(plan, kRadialFocalPointY, u"45");
  Set(plan, kRadialFarRad, u"20");
  EvaSpiralPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  EXPECT_GE(eva.outputPasses.GetCount(), 3);
  ExpectNumberedMillToolpaths(eva.outputPasses);
}

TEST_F(GridPassesPlanTest, BoundaryPassesFollowEachDriveBoundaryUnlinked) {
  plan = Plan(5138);
  Edit(plan, [&](CPlanBase& p) { p.SetInputKey(GridPassesIds::DriveBoundaries, constraintPlan); });
  EvaBoundaryPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  ASSERT_EQ(eva.outputPasses.GetCount(), 1);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_EQ(adjacency->pairs, (PairList{{0, -1}, {-1, 0}}));
  ExpectNumberedMillToolpaths(eva.outputPasses);
  // The closed boundary returns to its first point.
  const CEntityHolderR<CTessToolpath> toolpath(&db, eva.outputPasses[0], true);
  ASSERT_EQ(toolpath->polylines.size(), 1u);
  const GridC& loop = toolpath->polylines[0];
  const CVector3f a = toolpath->points.Get(GridVal::Index(loop.GetVertex(0)));
  const CVector3f b = toolpath->points.Get(GridVal::Index(loop.GetVertex(loop.count - 1)));
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
}

TEST_F(GridPassesPlanTest, LayoutWithoutGroupsStoresNothing) {
  plan = Plan(5143);
  Set(plan, kRadialFarRad, u"0");
  Set(plan, kRadialFocalPointX, u"-500");
  EvaRadialPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  EXPECT_EQ(eva.outputPasses.GetCount(), 0);
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_TRUE(adjacency->pairs.empty());
}

}  // namespace
}  // namespace machining_base_test
