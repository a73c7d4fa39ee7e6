// The morphed passes evaluator over the evaluator-base fixture (a cone on a plate, the rectangle (10, 20) -
// (90, 70) as the constraint boundary): drive boundaries read from the drive plan's boundaries, connectors for
// two of a kind, passes dropped onto the part (heights against a brute-force drop over every triangle) and
// linked in order.

#include <cmath>

#include "tests/Plans/MachiningBaseFixture.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/Passes/MorphedPassesEvaluator.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/TimerCategory.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

using PairList = std::vector<CFragAdjacency::PassPair>;

constexpr double kBall = 3.0;

struct DriveShape {
  std::vector<CVector2d> points;
  bool closed = false;
  bool perpendicular = false;
};

class MorphedPassesPlanTest : public MachiningBaseTest {
protected:
  MorphedPassesPlanTest() { RegisterGridPassesPlanEntities(); }

  CEntityKey DriveFrag(const DriveShape& shape) {
    MsArray store;
    GridC polyline;
    for (std::size_t i = 0; i < shape.points.size(); ++i) {
      store.Append(CVector3f{static_cast<float>(shape.points[i].x), static_cast<float>(shape.points[i].y), 0.0f});
      polyline.Append(GridVal::Make(static_cast<int>(i)));
    }
    if (shape.closed) polyline.Append(GridVal::Make(0));
    const CEntityKey frag = CreateBoundaryFrag(&db, store.View(), polyline.View());
    CEntityKey boundary;
    {
      const CEntityHolderR<CToolpathFrag> f(&db, frag, true);
      boundary = f->sourceKey;
    }
    CEntityHolderW<CTessBoundary>(&db, boundary, true)->perpendicular = shape.perpendicular;
    return frag;
  }

  CEntityKey Plan(const std::vector<DriveShape>& drives, const CString& stepover) {
    CEntityKey collection;
    {
      CEntityHolderW<CEntityCollection> c(&db, collection, CollectionType::Boundary);
      for (const DriveShape& shape : drives) c->Add(DriveFrag(shape));
    }
    const CEntityKey plan = PlanWithoutDrives(stepover);
    const CEntityKey drivePlan = PlanWithOutput(kBarePlanType, ParameterId::Boundaries, collection);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::DriveBoundaries, drivePlan); });
    return plan;
  }

  CEntityKey PlanWithoutDrives(const CString& stepover) {
    const CEntityKey plan = MachiningPlan(CMorphedPassesPlan::kTypeNumber);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries, ParameterId::ShaftProfileEnable})
      Set(plan, id, u"false");
    Set(plan, ParameterId::ToolCutterDiameter, u"6");
    Set(plan, ParameterId::ToolCornerRadius, u"3");
    Set(plan, ParameterId::MachStepover, stepover);
    return plan;
  }

  void Run(EvaMorphedPassesPlan& eva) {
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(eva.Execute(&progress));
  }
};

// Two parallel drive lines 40 apart give two perpendicular connectors closing a rectangle; at stepover 10 its
// six passes are the lines y = 25 + 8 k from x = 15 to 85, each point at the ball's brute-force drop height,
// each pass following the one before.
TEST_F(MorphedPassesPlanTest, TwoOpenLinesGiveStraightPassesOnThePartInOrder) {
  const CEntityKey plan =
      Plan({{{{15, 25}, {85, 25}}, false, false}, {{{15, 65}, {85, 65}}, false, false}}, u"10");
  EvaMorphedPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  ASSERT_EQ(eva.DriveBoundaryKeys().size(), 4u);
  for (std::size_t i = 2; i < 4; ++i) {
    const CEntityHolderR<CTessBoundary> connector(&db, eva.DriveBoundaryKeys()[i], true);
    EXPECT_TRUE(connector->IsPerpendicular());
  }
  ASSERT_EQ(eva.Graph().patches.size(), 1u);
  ASSERT_EQ(eva.outputPasses.GetCount(), 6);
  const std::vector<drop_oracle::Triangle> triangles = Triangles();
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const CEntityHolderR<CTessToolpath> toolpath(&db, eva.outputPasses[k], true);
    EXPECT_EQ(toolpath->GetTypeNumber(), 5076);
    EXPECT_EQ(toolpath->toolpathValue, k);
    ASSERT_GT(toolpath->points.Count(), 1);
    float xmin = 1e9f, xmax = -1e9f;
    for (int i = 0; i < toolpath->points.Count(); ++i) {
      const CVector3f p = toolpath->points.Get(i);
      EXPECT_NEAR(p.y, 25.0 + 8.0 * k, 1e-4);
      const std::optional<double> z = drop_oracle::Drop(drop_oracle::Cutter{kBall, kBall}, p.x, p.y, triangles);
      ASSERT_TRUE(z.has_value());
      EXPECT_NEAR(p.z, *z, 1e-3) << p.x;
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    }
    EXPECT_NEAR(xmin, 15.0f, 1e-3);
    EXPECT_NEAR(xmax, 85.0f, 1e-3);
  }
  PairList expected;
  for (int k = 0; k < 6; ++k) {
    expected.push_back({k, k == 0 ? -1 : k - 1});
    expected.push_back({-1, k});
  }
  const CEntityHolderR<CFragAdjacency> adjacency(&db, eva.fragAdjacencyKey, true);
  EXPECT_EQ(adjacency->pairs, expected);
}

// Passes reaching beyond the constraint boundary keep only what lies inside it.
TEST_F(MorphedPassesPlanTest, PassesAreTrimmedToTheConstraintBoundary) {
  const CEntityKey plan = Plan({{{{0, 30}, {100, 30}}, false, false}, {{{0, 60}, {100, 60}}, false, false}}, u"10");
  EvaMorphedPassesPlan eva(&db, plan, nullptr);
  Run(eva);
  ASSERT_EQ(eva.outputPasses.GetCount(), 5);
  for (int k = 0; k < 5; ++k) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, eva.outputPasses[k], true);
    for (int i = 0; i < toolpath->points.Count(); ++i) {
      EXPECT_GE(toolpath->points.Get(i).x, 10.0f - 1e-3f);
      EXPECT_LE(toolpath->points.Get(i).x, 90.0f + 1e-3f);
    }
  }
}

// Connectors only for exactly two drive boundaries of one edge type, both open or both closed.
TEST_F(MorphedPassesPlanTest, ConnectorsJoinOnlyTwoBoundariesOfOneKind) {
  const DriveShape low{{{15, 25}, {85, 25}}, false, false}, high{{{15, 65}, {85, 65}}, false, false};
  const DriveShape highPerpendicular{{{15, 65}, {85, 65}}, false, true};
  const DriveShape middle{{{15, 45}, {85, 45}}, false, false};
  const DriveShape inner{{{40, 40}, {60, 40}, {60, 50}, {40, 50}}, true, false};
  const DriveShape outer{{{30, 30}, {70, 30}, {70, 60}, {30, 60}}, true, false};
  struct Case {
    const char* name;
    std::vector<DriveShape> drives;
    std::size_t connectors;
  };
  for (const Case& c : {Case{"one", {low}, 0}, Case{"three", {low, middle, high}, 0},
                        Case{"two types", {low, highPerpendicular}, 0}, Case{"open and closed", {low, inner}, 0},
                        Case{"two open", {low, high}, 2}, Case{"two rings", {inner, outer}, 1}}) {
    SCOPED_TRACE(c.name);
    EvaMorphedPassesPlan eva(&db, Plan(c.drives, u"5"), nullptr);
    Run(eva);
    EXPECT_EQ(eva.DriveBoundaryKeys().size(), c.drives.size() + c.connectors);
  }
}

// Two nested rectangles and their connector: one four-sided patch whose passes are rings in between.
TEST_F(MorphedPassesPlanTest, NestedRingsGiveRingPasses) {
  const DriveShape inner{{{40, 40}, {60, 40}, {60, 50}, {40, 50}}, true, false};
  const DriveShape outer{{{20, 30}, {80, 30}, {80, 60}, {20, 60}}, true, false};
  EvaMorphedPassesPlan eva(&db, Plan({inner, outer}, u"5"), nullptr);
  Run(eva);
  ASSERT_EQ(eva.DriveBoundaryKeys().size(), 3u);
  ASSERT_EQ(eva.Graph().patches.size(), 1u);
  for (int side = 0; side < 4; ++side) EXPECT_TRUE(eva.Graph().patches[0].HasSide(side)) << side;
  EXPECT_GE(eva.outputPasses.GetCount(), 3);
  // Every pass is a closed ring: it ends where it starts.
  for (int k = 0; k < eva.outputPasses.GetCount(); ++k) {
    const CEntityHolderR<CTessToolpath> toolpath(&db, eva.outputPasses[k], true);
    ASSERT_FALSE(toolpath->polylines.empty());
    const GridC &first = toolpath->polylines.front(), &last = toolpath->polylines.back();
    const CVector3f a = toolpath->points.Get(GridVal::Index(first.GetVertex(0)));
    const CVector3f b = toolpath->points.Get(GridVal::Index(last.GetVertex(last.count - 1)));
    EXPECT_NEAR(a.x, b.x, 1e-3) << k;
    EXPECT_NEAR(a.y, b.y, 1e-3) << k;
  }
}

TEST_F(MorphedPassesPlanTest, NonPositiveStepoverFailsThePlan) {
  for (const char16_t* stepover : {u"0", u"-1"}) {
    const CEntityKey plan =
        Plan({{{{15, 25}, {85, 25}}, false, false}, {{{15, 65}, {85, 65}}, false, false}}, stepover);
    EXPECT_EQ(FailureText([&] {
                EvaMorphedPassesPlan eva(&db, plan, nullptr);
                CPlanProgress progress(nullptr, GetRootTimerCategory());
                eva.Execute(&progress);
              }).Find(LoadResourceString(MessageId::BadInputData).str()) >= 0,
              true);
  }
}

// Drive boundaries the evaluator cannot read end the plan with the typed holders' messages: no drive
// boundaries plan, a drive plan without its boundaries output, a collection member that is not a frag.
TEST_F(MorphedPassesPlanTest, DriveBoundariesThatCannotBeReadFailThePlan) {
  const DriveShape low{{{15, 25}, {85, 25}}, false, false};
  const auto drivenBy = [&](CEntityKey drivePlan) {
    const CEntityKey plan = PlanWithoutDrives(u"5");
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::DriveBoundaries, drivePlan); });
    return plan;
  };
  CEntityKey boundary;
  {
    const CEntityHolderR<CToolpathFrag> frag(&db, DriveFrag(low), true);
    boundary = frag->sourceKey;
  }
  struct Case {
    const char* name;
    CEntityKey plan;
    int message;
  };
  for (const Case& c : {Case{"no drive plan", PlanWithoutDrives(u"5"), 8018},
                        Case{"no boundaries output", drivenBy(Create(kBarePlanType)), 8018},
                        Case{"a boundary, not a frag",
                             drivenBy(PlanWithOutput(kBarePlanType, ParameterId::Boundaries,
                                                     Collection(CollectionType::Boundary, {boundary}))),
                             8026}}) {
    SCOPED_TRACE(c.name);
    const CString text = FailureText([&] {
      EvaMorphedPassesPlan eva(&db, c.plan, nullptr);
      CPlanProgress progress(nullptr, GetRootTimerCategory());
      eva.Execute(&progress);
    });
    EXPECT_GE(text.Find(LoadResourceString(c.message).str()), 0) << text.ToUtf8();
  }
}

}  // namespace
}  // namespace machining_base_test
