// Whole linking runs over a bump on a plate: raster passes lying at the ball's drop height, linked by the
// linking plan's evaluator into its Toolpath collection. The linked toolpath is checked against a drop height
// computed here over every facet, for one unbroken chain, for every pass cut once, and for the Z clearances
// after the maximum cutting distance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "tests/Plans/MillFragFixture.h"
#include "Plans/Linking/GeneralLinkerEvaluator.h"
#include "Runtime/Ids.h"

namespace {

using namespace machining_base_test;

constexpr double kBall = 3.0;

double Distance(const CVector3d& a, const CVector3d& b) { return std::sqrt((a - b).Dot(a - b)); }

// One streamed move of the linked toolpath, as the kernel's entry sends it.
struct LinkedMove {
  std::int32_t type = 0;  // toolpath type of the frag it belongs to
  CVector3d start, end;
  bool straight = true;
};

class GeneralLinkerRunTest : public MachiningBaseTest {
protected:
  GeneralLinkerRunTest() {
    RegisterFragAdjacencyEvaluator();
    RegisterToolBoxFragEvaluators();
    triangles = Triangles();
  }

  double DropHeight(double x, double y) const {
    const std::optional<double> z = drop_oracle::Drop(drop_oracle::Cutter{kBall, kBall}, x, y, triangles);
    return z ? *z : -1e30;
  }

  // A mill toolpath along y = const from x0 to x1, its points every 2 mm at the ball's drop height.
  CEntityKey PassFrag(double y, double x0, double x1) {
    std::vector<CVector3d> points;
    const int steps = static_cast<int>(std::lround(std::fabs(x1 - x0) / 2.0));
    for (int i = 0; i <= steps; ++i) {
      const double x = x0 + (x1 - x0) * i / steps;
      points.push_back({x, y, DropHeight(x, y)});
    }
    return plan_test::MillFrag(db, points);
  }

  // A raster passes plan on the bump whose collection holds one pass per y, all cut from x = 10 to 90.
  CEntityKey RasterPasses(const std::vector<double>& ys) {
    const CEntityKey passes = MachiningPlan(5124);
    CEntityKey collection;
    {
      const CEntityHolderR<CPlanBase> plan(&db, passes, true);
      collection = plan->GetOutputKeyAt(0);
    }
    const CEntityKey adjacency = Create(CFragAdjacency::kTypeNumber);
    Edit<CMachiningPassesCollection>(collection, [&](CMachiningPassesCollection& c) {
      for (const double y : ys) c.Add(PassFrag(y, 10, 90));
      c.associatedKey1 = adjacency;
    });
    Ball(passes);
    return passes;
  }

  void Ball(CEntityKey plan) {
    Set(plan, ParameterId::ToolCornerRadius, u"3");
    Set(plan, ParameterId::ToolCutterDiameter, u"6");
  }

  CEntityKey RasterLinking(CEntityKey passes, std::initializer_list<std::pair<ParameterId, const char16_t*>> values) {
    const CEntityKey linking = Create(5163);
    Edit(linking, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::MachiningPasses, passes);
      plan.SetInputKey(ParameterId::Surfaces, surfacePlan);
      EXPECT_TRUE(plan.AddOutput(ParameterId::Toolpath, CollectionType::Toolpath));
    });
    Ball(linking);
    Set(linking, ParameterId::LinkStartX, u"0");
    Set(linking, ParameterId::LinkStartY, u"0");
    for (const auto& [id, text] : values) Set(linking, id, text);
    return linking;
  }

  // The moves of the plan's Toolpath collection, in stream order.
  std::vector<LinkedMove> Moves(CEntityKey linking) {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> plan(&db, linking, true);
      output = plan->GetOutputKey(ParameterId::Toolpath);
    }
    EntityList members(false);
    {
      const CEntityHolderR<CTessToolpathCollection> collection(&db, output, true);
      members = collection->members;
    }
    std::vector<LinkedMove> moves;
    for (const CEntityKey& key : members) {
      EvaluatorHolder<EvaToolpathFrag> frag;
      frag.Assign(CreateTessEvaluator(&db, key, CQuaternion(), 0));
      const std::int32_t type = db.GetEntityTypeNumber(frag->Frag().sourceKey);
      ToolpathMoveIterator walk;
      walk.Open(*frag, false);
      do {
        const FragMove& m = walk.CurrentMove();
        if (m.valid) moves.push_back({type, m.start, m.end, m.straight});
      } while (walk.Next());
    }
    return moves;
  }

  std::vector<drop_oracle::Triangle> triangles;
};

const std::vector<double> kPassYs = {30, 40, 50, 60, 70};

TEST_F(GeneralLinkerRunTest, LinkedRasterIsOneChainAboveTheModel) {
  const CEntityKey linking = RasterLinking(RasterPasses(kPassYs), {});
  EvaGeneralLinkerPlan linker(&db, linking, nullptr);
  ASSERT_TRUE(linker.Execute(nullptr));
  const std::vector<LinkedMove> moves = Moves(linking);
  ASSERT_FALSE(moves.empty());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const LinkedMove& m = moves[i];
    if (i > 0 && moves[i - 1].type != ToolpathType::RapidBreak) {
      EXPECT_LT(Distance(m.start, moves[i - 1].end), 1e-6) << "move " << i << " does not start where the last ended";
    }
    // Every point of a linking move, ten per straight move, stays on or above the ball's drop height; the
    // passes' own chords are the passes plan's.
    if (m.type == ToolpathType::Mill) continue;
    const int samples = m.straight ? 10 : 1;
    for (int k = 0; k <= samples; ++k) {
      const CVector3d p = m.start + (m.end - m.start) * (static_cast<double>(k) / samples);
      EXPECT_GE(p.z, DropHeight(p.x, p.y) - 1e-3) << "move " << i << " of type " << m.type << " at " << p.x << ", "
                                                   << p.y;
    }
  }
}

// LinkDirectionStyle 1 cuts every second pass the other way; LinkReverseDirection turns the first pass round,
// and the others with it. The passes were made from x = 10 to 90.
TEST_F(GeneralLinkerRunTest, EveryPassIsCutOnceAndZigZagAlternates) {
  struct Case {
    const char16_t* style;
    const char16_t* reverse;
    bool alternates;
  };
  for (const Case& c : {Case{u"0", u"false", false}, Case{u"1", u"false", true}, Case{u"0", u"true", false},
                        Case{u"1", u"true", true}}) {
    const bool reverse = CString(c.reverse) == CString(u"true");
    const CEntityKey linking = RasterLinking(RasterPasses(kPassYs), {{ParameterId::LinkDirectionStyle, c.style}, {ParameterId::LinkReverseDirection, c.reverse}});
    EvaGeneralLinkerPlan linker(&db, linking, nullptr);
    ASSERT_TRUE(linker.Execute(nullptr));
    // The mill moves that run along a pass line, grouped by line in cutting order, with their direction.
    std::vector<double> order;
    std::vector<int> directions;
    for (const LinkedMove& m : Moves(linking)) {
      if (m.type != ToolpathType::Mill || std::fabs(m.start.y - m.end.y) > 1e-9) continue;
      const auto line = std::find(kPassYs.begin(), kPassYs.end(), m.start.y);
      if (line == kPassYs.end() || std::fabs(m.end.x - m.start.x) < 1e-9) continue;
      const int direction = m.end.x > m.start.x ? 1 : -1;
      if (order.empty() || order.back() != *line) {
        order.push_back(*line);
        directions.push_back(direction);
      } else {
        EXPECT_EQ(directions.back(), direction) << "a pass turns back on itself";
      }
    }
    std::vector<double> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    const std::string what = "style " + CString(c.style).ToUtf8() + ", reverse " + CString(c.reverse).ToUtf8();
    EXPECT_EQ(sorted, kPassYs) << what;
    // Each pass line in the direction its place in the passes plan gives it.
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::size_t place = std::size_t(std::find(kPassYs.begin(), kPassYs.end(), order[i]) - kPassYs.begin());
      const bool turned = reverse != (c.alternates && place % 2 == 1);
      EXPECT_EQ(directions[i], turned ? -1 : 1) << what << ", the pass at y = " << order[i];
    }
    // Unreversed the passes are cut in their order, turning at the end of each. Reversed, the first pass may
    // start farther from where the tool comes from than the second, which the orderer then takes first.
    if (reverse) continue;
    for (std::size_t i = 1; i < directions.size(); ++i)
      EXPECT_EQ(directions[i] != directions[i - 1], c.alternates) << what << ", pass " << i;
  }
}

TEST_F(GeneralLinkerRunTest, MaxCuttingDistClearsBeforeEveryLongerFrag) {
  struct Case {
    const char16_t* enable;
    std::vector<int> clearances;
  };
  for (const Case& c : {Case{u"true", {0, 1, 2, 3, 4}}, Case{u"false", {}}}) {
    const CEntityKey linking = RasterLinking(RasterPasses(kPassYs), {{ParameterId::EnableMaxCuttingDist, c.enable}, {ParameterId::MaxCuttingDist, u"50"}});
    EvaGeneralLinkerPlan linker(&db, linking, nullptr);
    ASSERT_TRUE(linker.Execute(nullptr));
    EXPECT_EQ(linker.ClearancesBefore(), c.clearances);
    // Before the first frag the clearance only hands the empty output over: each later one breaks the chain.
    const std::vector<LinkedMove> moves = Moves(linking);
    std::vector<std::int32_t> types;
    for (const LinkedMove& m : moves)
      if (types.empty() || types.back() != m.type) types.push_back(m.type);
    const auto breaks = std::count(types.begin(), types.end(), ToolpathType::RapidBreak);
    EXPECT_EQ(breaks, c.clearances.empty() ? 0 : static_cast<long>(c.clearances.size()) - 1);
  }
}

}  // namespace

// Protected surfaces other than the machined model (the linking plan's clamp surfaces) get a box set of their
// own over the link box; the model's own surfaces, or none, give none.
TEST_F(GeneralLinkerRunTest, ProtectedSurfacesOtherThanTheModelGetABoxSetOfTheirOwn) {
  CEntityKey clamp;
  {
    CEntityHolderW<CTriangulatedSurface> s(&db, clamp, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s, 4, kSize);
    for (CVector3f& p : s->points) p.z = 20.0f;
    s->RecomputeBoxes();
  }
  const CEntityKey clampPlan =
      PlanWithOutput(kSurfacePlanType, ParameterId::Tessellations, Collection(CollectionType::Surface, {clamp}));
  struct Case {
    std::string name;
    CEntityKey clamps;
    bool own;
  };
  const std::vector<Case> cases = {
      {"no protected surfaces", CEntityKey(), false},
      {"the model's own surfaces", surfacePlan, false},
      {"clamp surfaces", clampPlan, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey linking = RasterLinking(RasterPasses(kPassYs), {});
    if (!c.clamps.IsNull())
      Edit(linking, [&](CPlanBase& plan) { EXPECT_TRUE(plan.SetInputKey(ParameterId::LinkClampSurfaces, c.clamps)); });
    EvaGeneralLinkerPlan linker(&db, linking, nullptr);
    ASSERT_TRUE(linker.Execute(nullptr));
    EXPECT_EQ(static_cast<bool>(linker.protectedModel), c.own);
    if (!c.own) continue;
    EXPECT_TRUE(linker.protectedModel->Built());
    // The clamp plate at z = 20 lifts a cutter standing on the bump's plate by 20.
    CCutterLocation at;
    at.tip = {70.0, 30.0, 0.0};
    EXPECT_NEAR(linker.LiftOverProtectedSurfaces(at), 20.0, 1e-6);
  }
}
