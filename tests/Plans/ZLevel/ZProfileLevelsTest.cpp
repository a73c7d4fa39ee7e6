// The z-level evaluator's level stages on the stepped block, for a waterline plan with a flat tool of radius 3:
// the levels step down by 1 (the last five evenly) just off the flat tops, and at every level the contact
// profile keeps the tool exactly 3 from the cross-section of the steps rising above it (chords no closer than
// the machining tolerance), while the region's outline lies outside the boundary, where trimming takes it.

#include <cmath>
#include <functional>

#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Runtime/Ids.h"
#include "tests/Plans/ZProfileFixture.h"

namespace machining_base_test {
namespace {

class TestZProfilePlan : public EvaZProfilePlan {
public:
  using EvaZProfilePlan::EvaZProfilePlan;
  bool Execute(CPlanProgress*) override { return true; }
};

struct Vertex {
  CVector3f p;
  int kind;
};

std::vector<Vertex> VerticesOf(const ZPocketResult& result, const WorkGridC& polyline) {
  CGridCCursor cursor(polyline);
  std::vector<Vertex> out;
  for (int k = 0; k < cursor.Count(); ++k) {
    const CGridVal w = cursor.GetVertex(k);
    out.push_back({result.geometry.Get(GridVal::Index(w)), GridVal::Kind(w)});
  }
  return out;
}

class ZProfileLevelsTest : public ZProfileTest {
protected:
  // Set-up, then per level the stepdown, the extraction and chase of each pocket, and the put-back, as the run
  // takes them; `visit` sees each level after its pockets are chased.
  void RunStages(EvaZProfilePlan& eva, const std::function<void(const WeaveStackEntry&)>& visit) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(eva.SetUp(false, silent));
    for (int guard = 0; !eva.stack.levels.empty(); ++guard) {
      ASSERT_LT(guard, 100);
      eva.PlanStepdowns(silent);
      const WeaveStackEntry& entry = *eva.CurrentEntry();
      for (std::size_t i = 0; i < entry.groups.size(); ++i) {
        eva.stack.currentPocket = static_cast<int>(i);
        eva.ExtractSinglePocket(silent);
        eva.ChaseSinglePocket(eva.clearance ? 2 : 0, silent);
      }
      visit(entry);
      eva.SpawnPutBackWeaveStack(silent);
    }
  }

  bool InsideBoundary(const CVector3f& p) const {
    return p.x > boundaryBox.xmin && p.x < boundaryBox.xmax && p.y > boundaryBox.ymin && p.y < boundaryBox.ymax;
  }
};

TEST_F(ZProfileLevelsTest, WaterlineContoursKeepTheToolRadiusFromTheCrossSection) {
  TestZProfilePlan eva(&db, ZPlan(5174), nullptr);
  constexpr double kRadius = 3.0, kTolerance = 0.02;
  std::vector<double> heights;
  RunStages(eva, [&](const WeaveStackEntry& level) {
    const double z = level.z;
    heights.push_back(z);
    SCOPED_TRACE(testing::Message() << "level " << z);
    ASSERT_EQ(level.groups.size(), 1u);
    ASSERT_FALSE(level.pocketEmpty[0]);
    int contours = 0;
    for (const ZPocketResult& result : level.pocketResults[0]) {
      EXPECT_EQ(result.entityType, 5115);
      for (const WorkGridC& polyline : result.codes) {
        const std::vector<Vertex> vertices = VerticesOf(result, polyline);
        ASSERT_GT(vertices.size(), 3u);
        EXPECT_TRUE(polyline.closed);
        const bool contact = InsideBoundary(vertices[0].p);
        contours += contact ? 1 : 0;
        for (std::size_t k = 0; k < vertices.size(); ++k) {
          const CVector3f& p = vertices[k].p;
          EXPECT_EQ(vertices[k].kind, 0);
          EXPECT_NEAR(p.z, z, 1e-5);
          if (!contact) {
            EXPECT_FALSE(InsideBoundary(p)) << p.x << ", " << p.y;
            continue;
          }
          EXPECT_NEAR(ClearanceAt(p.x, p.y, z), kRadius, 1e-3) << p.x << ", " << p.y;
          if (k == 0) continue;
          const CVector3f& q = vertices[k - 1].p;
          EXPECT_GE(ClearanceAt((p.x + q.x) / 2.0, (p.y + q.y) / 2.0, z), kRadius - kTolerance);
        }
      }
    }
    // One contour round the steps at every level below the top of the block.
    EXPECT_EQ(contours, z < 20.0 ? 1 : 0);
  });
  // Steps of 1 from the top, the last five taken evenly down to the bottom, each just above its nominal height.
  const std::vector<double> nominal = {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  ASSERT_EQ(heights.size(), nominal.size());
  for (std::size_t k = 0; k < nominal.size(); ++k) {
    EXPECT_GE(heights[k], nominal[k]) << k;
    EXPECT_LE(heights[k], nominal[k] + 0.01) << k;
  }
}

// A contact-only boundary offset that equals the weave cutter's radius is widened by a tenth, so the region's
// outline does not run through the tool's contacts with the boundary; any other offset is kept.
TEST_F(ZProfileLevelsTest, BoundaryOffsetEqualToTheWeaveRadiusIsWidened) {
  struct Case {
    const char16_t* offset;
    bool contactOnly;
    double used;
  };
  const Case cases[] = {{u"3", true, 3.3}, {u"3", false, 3.0}, {u"2.5", true, 2.5}};
  for (const Case& c : cases) {
    const CEntityKey plan = ZPlan(5174);
    Set(plan, ParameterId::BoundaryOutwardsOffsetRad, c.offset);
    Set(plan, ParameterId::PosContactOnly, c.contactOnly ? u"true" : u"false");
    Set(plan, ParameterId::EnableTrimToBoundaries, u"false");
    TestZProfilePlan eva(&db, plan, nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(eva.SetUp(false, silent));
    ASSERT_EQ(eva.stack.levels.size(), 1u);
    const WeaveStackEntry& entry = eva.stack.levels.front();
    // The fibres reach a weave step and the margin (offset + 1) beyond the boundary.
    const double step = eva.stack.parameters.MachWeaveResolution;
    EXPECT_NEAR(entry.families[0].spreadLo, boundaryBox.xmin - step - (c.used + 1.0), 1e-4) << c.used;
    EXPECT_NEAR(entry.families[1].spreadHi, boundaryBox.ymax + step + (c.used + 1.0), 1e-4) << c.used;
    // The region's free part reaches the offset beyond the boundary along a fibre through its middle.
    const CWeaveFibreSet& across = entry.families[1];
    const int middle = across.NearestFibre(0.5f * (boundaryBox.ymin + boundaryBox.ymax));
    ASSERT_EQ(across[middle].intervals.size(), 2u);
    EXPECT_NEAR(across[middle].intervals[0].hi, boundaryBox.xmin - c.used, 1e-3) << c.used;
    EXPECT_NEAR(across[middle].intervals[1].lo, boundaryBox.xmax + c.used, 1e-3) << c.used;
  }
}

// Core roughing trims to the constraint boundaries grown by its trim offset, stored in its own output; with
// trimming off that output stays empty.
TEST_F(ZProfileLevelsTest, CoreRoughingStoresItsTrimBoundariesOnlyWhenItTrims) {
  for (const bool trim : {true, false}) {
    const CEntityKey plan = ZPlan(5216);
    Set(plan, ParameterId::EnableTrimToBoundaries, trim ? u"true" : u"false");
    Set(plan, ParameterId::CoreRoughingTrimOffset, u"2");
    CEntityKey output;
    Edit(plan, [&](CPlanBase& p) {
      ASSERT_TRUE(p.AddOutput(ParameterId::CoreRoughingTrimBoundaries, CollectionType::Boundary));
      output = p.GetOutputKey(ParameterId::CoreRoughingTrimBoundaries);
    });
    TestZProfilePlan eva(&db, plan, nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(eva.SetUp(false, silent));
    const CEntityHolderR<CTessBoundaryCollection> collection(&db, output, true);
    if (!trim) {
      EXPECT_EQ(collection->members.GetCount(), 0);
      EXPECT_EQ(eva.trimBoundaries.get(), nullptr);
      continue;
    }
    ASSERT_EQ(collection->members.GetCount(), 1);
    ASSERT_NE(eva.trimBoundaries.get(), nullptr);
    CEntityKey source;
    {
      const CEntityHolderR<CToolpathFrag> frag(&db, collection->members[0], true);
      source = frag->GetSourceKeyRef();
    }
    const CEntityHolderR<CTessToolpath> boundary(&db, source, true);
    ASSERT_GT(boundary->points.Count(), 4);
    // Every point lies the offset from the constraint rectangle, within the weave's resolution.
    const Step rectangle{boundaryBox.xmin, boundaryBox.ymin, boundaryBox.xmax, boundaryBox.ymax, 0};
    const double resolution = eva.stack.parameters.MachWeaveResolution;
    for (int k = 0; k < boundary->points.Count(); ++k) {
      const CVector3f p = boundary->points.Get(k);
      EXPECT_NEAR(DistanceToStep(rectangle, p.x, p.y), 2.0, resolution) << p.x << ", " << p.y;
    }
  }
}

}  // namespace
}  // namespace machining_base_test
