// The z-level plans' runs through their Execute, created by the evaluator table: a run stopped from its
// progress leaves the fragment adjacency unmarked, so no dependent plan takes half a run's passes; the stages of
// the level loop take their shares of the run; and a waterline run stores one toolpath per pocket and level,
// each paired with the toolpath of the level above whose region holds it.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Plans/HorizontalAreaPasses.h"
#include "Plans/PlanEvaluatorTable.h"
#include "Plans/PlanProgress.h"
#include "Plans/ZProfileStages.h"
#include "Runtime/Exceptions.h"
#include "Runtime/TimerCategory.h"
#include "StageRecorder.h"
#include "ZProfileFixture.h"

namespace machining_base_test {
namespace {

namespace stage = zprofile_stage;
using PairList = std::vector<CFragAdjacency::PassPair>;

// A block 10 high over (20, 25)-(80, 65) with two pockets side by side, sunk to 4 and to 6.
std::vector<drop_oracle::Triangle> TwoPocketBlock() {
  return PocketedBlockTriangles({{30, 35, 45, 55, 4}, {55, 35, 70, 55, 6}}, 20, 25, 80, 65, 0, 10);
}

// One stored toolpath as plain polygons: its outlines (tag 30) and islands (tag 31) in XY, and its height.
struct StoredRegion {
  std::int32_t number = -1;
  std::int32_t type = 0;
  double z = 0.0;
  bool oneHeight = true;
  std::vector<std::vector<CVector2d>> outlines, islands;
};

StoredRegion ReadRegion(CEntityDatabase& db, const CEntityKey& key) {
  const CEntityHolderR<CTessToolpath> toolpath(&db, key, true);
  StoredRegion r;
  r.number = toolpath->toolpathValue;
  r.type = toolpath->GetTypeNumber();
  bool first = true;
  for (const GridC& polyline : toolpath->polylines) {
    std::vector<CVector2d> ring;
    for (int k = 0; k < polyline.count; ++k) {
      const CVector3f p = toolpath->points.Get(GridVal::Index(polyline.GetVertex(k)));
      if (first) r.z = p.z;
      first = false;
      r.oneHeight = r.oneHeight && p.z == static_cast<float>(r.z);
      ring.emplace_back(p.x, p.y);
    }
    (polyline.tag == 31 ? r.islands : r.outlines).push_back(std::move(ring));
  }
  return r;
}

bool InsidePolygon(const std::vector<CVector2d>& ring, const CVector2d& p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const CVector2d &a = ring[i], &b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

double DistanceToPolygon(const std::vector<CVector2d>& ring, const CVector2d& p) {
  double d = 1e30;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const CVector2d &a = ring[j], &b = ring[i];
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    const double t = len == 0.0 ? 0.0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len, 0.0, 1.0);
    d = std::min(d, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
  }
  return d;
}

// The point lies in the region (inside an outline, outside every island) or within `slack` of its edge.
bool InRegion(const StoredRegion& r, const CVector2d& p, double slack) {
  for (const auto& ring : r.outlines)
    if (DistanceToPolygon(ring, p) <= slack) return true;
  for (const auto& ring : r.islands)
    if (DistanceToPolygon(ring, p) <= slack) return true;
  const bool inOutline = std::any_of(r.outlines.begin(), r.outlines.end(), [&](const auto& ring) { return InsidePolygon(ring, p); });
  const bool inIsland = std::any_of(r.islands.begin(), r.islands.end(), [&](const auto& ring) { return InsidePolygon(ring, p); });
  return inOutline && !inIsland;
}

// Every vertex of `inner` lies in the region of `outer`, up to the thinning of equal outlines of two levels.
constexpr double kSlack = 0.01;
bool RegionHolds(const StoredRegion& outer, const StoredRegion& inner) {
  for (const auto* rings : {&inner.outlines, &inner.islands})
    for (const auto& ring : *rings)
      for (const CVector2d& p : ring)
        if (!InRegion(outer, p, kSlack)) return false;
  return true;
}

class ZProfileRunTest : public ZProfileTest {
protected:
  // Runs the plan's own evaluator (from the evaluator table) with the status; the evaluator stays for reading.
  bool Run(const CEntityKey& plan, CProgressStatus& status) {
    eva = CreatePlanEvaluator(&db, plan, nullptr);
    zprofile = dynamic_cast<EvaZProfilePlan*>(eva.get());
    EXPECT_NE(zprofile, nullptr);
    adjacency = zprofile->fragAdjacencyKey;
    CTimerCategory category(CTimerCategory::kPrimaryNameId);
    CPlanProgress progress(&status, category);
    return eva->Execute(&progress);
  }

  std::vector<StoredRegion> StoredRegions() {
    std::vector<StoredRegion> out;
    for (int i = 0; i < zprofile->outputPasses.GetCount(); ++i) out.push_back(ReadRegion(db, zprofile->outputPasses[i]));
    return out;
  }

  std::unique_ptr<EvaPlan> eva;
  EvaZProfilePlan* zprofile = nullptr;
  CEntityKey adjacency;
};

TEST_F(ZProfileRunTest, StoppedRunLeavesTheAdjacencyUnmarked) {
  for (const std::int32_t type : {5174, 5173, 5216})
  for (int stopAt : {0, 2}) {
    SCOPED_TRACE(testing::Message() << type << " stopped at check " << stopAt);
    const CEntityKey plan = ZPlan(type);
    if (type == 5216) Set(plan, ids::EnableTrimToBoundaries, u"false");
    plan_test::StageRecorder status(stopAt);
    EXPECT_THROW(Run(plan, status), CPlanTerminationException);
    ASSERT_FALSE(adjacency.IsNull());
    EXPECT_FALSE(db.IsEntityChanged(adjacency));
  }
}

// An empty boundary collection refuses every z-level plan when its evaluator is made, core roughing too, whose
// region is the boundaries' extent tripled: an empty extent has nothing to triple.
TEST_F(ZProfileRunTest, EmptyBoundariesAreRefusedBeforeTheRun) {
  RegisterHorizontalAreaPassesPlan();
  for (const std::int32_t type : {5174, 5173, 5216, 5178}) {
    SCOPED_TRACE(type);
    const CEntityKey plan = ZPlan(type);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ids::ConstraintBoundaries,
                    PlanWithOutput(kBarePlanType, ids::Boundaries, Collection(CollectionType::Boundary, {})));
    });
    EXPECT_EQ(FailureText([&] { CreatePlanEvaluator(&db, plan, nullptr); }), LoadResourceString(8032));
  }
}

// The run's tenth for the set-up, eight tenths for the levels and the last tenth to finish. Each level ends
// where the Z range still to machine leaves it (the level's height as a share of the range) and gives its
// pockets eight tenths, its storing the ninth and its spawning the last; the i-th pocket's stage ends at i/n of
// the pockets' share, so the first has no width.
TEST_F(ZProfileRunTest, LevelStagesTakeTheirSharesOfTheRun) {
  UseModel(TwoPocketBlock());
  plan_test::StageRecorder status;
  ASSERT_TRUE(Run(ZPlan(5174), status));
  constexpr float kEps = 2e-6f;
  const auto range = [&](int i, float from, float to) {
    EXPECT_NEAR(status[i].from, from, kEps) << "stage " << status[i].id << " #" << i;
    EXPECT_NEAR(status[i].to, to, kEps) << "stage " << status[i].id << " #" << i;
  };
  const auto ids = [&](const std::vector<int>& stages) {
    std::vector<int> out;
    for (int i : stages) out.push_back(status[i].id);
    return out;
  };
  const std::vector<int> top = status.Children(-1);
  ASSERT_EQ(ids(top), (std::vector<int>{stage::SetUp, stage::Main, stage::Finalise}));
  range(top[0], 0.0f, 0.1f);
  range(top[1], 0.1f, 0.9f);
  range(top[2], 0.9f, 1.0f);
  EXPECT_TRUE(status.Children(top[2]).empty());  // no shaft profile asked for
  const std::vector<int> setUp = status.Children(top[0]);
  ASSERT_EQ(ids(setUp), std::vector<int>{stage::BuildBoxSet});
  range(setUp[0], 0.0f, 0.1f);

  // The levels' heights, from the stored toolpaths in the order stored.
  std::vector<double> heights;
  for (const StoredRegion& r : StoredRegions())
    if (heights.empty() || heights.back() != r.z) heights.push_back(r.z);
  const double lo = zprofile->stack.parameters.PosZLo, hi = zprofile->stack.parameters.PosZHi;
  ASSERT_LT(lo, hi);

  const std::vector<int> main = status.Children(top[1]);
  ASSERT_EQ(main.size(), 2 * heights.size());
  float at = 0.1f;
  std::map<std::size_t, int> pocketCounts;
  for (std::size_t k = 0; k < heights.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "level " << heights[k]);
    const int hack = main[2 * k], level = main[2 * k + 1];
    ASSERT_EQ(status[hack].id, stage::HackWeave);
    ASSERT_EQ(status[level].id, stage::ZProfileLevel);
    range(hack, at, at);
    const double left = (std::clamp(heights[k], lo, hi) - lo) / (hi - lo);
    range(level, at, static_cast<float>(0.1 + 0.8 * (1.0 - left)));
    const float from = status[level].from, width = status[level].to - from;
    const std::vector<int> parts = status.Children(level);
    ASSERT_EQ(ids(parts), (std::vector<int>{stage::ZProfileLevel, stage::TrimConcAtAdjLevel, stage::SpawnPutBackWeaveStack}));
    range(parts[0], from, from + 0.8f * width);
    range(parts[1], from + 0.8f * width, from + 0.9f * width);
    range(parts[2], from + 0.9f * width, from + width);
    const std::vector<int> pockets = status.Children(parts[0]);
    ++pocketCounts[pockets.size()];
    float position = from;
    for (std::size_t i = 0; i < pockets.size(); ++i) {
      ASSERT_EQ(status[pockets[i]].id, stage::SinglePocket);
      const float end = from + 0.8f * width * static_cast<float>(i) / static_cast<float>(pockets.size());
      range(pockets[i], position, end);
      position = end;
      const std::vector<int> inner = status.Children(pockets[i]);
      ASSERT_EQ(ids(inner), (std::vector<int>{stage::ExtractSinglePocket, stage::ChasesSinglePocket}));
      const float w = end - status[pockets[i]].from;
      range(inner[0], status[pockets[i]].from, status[pockets[i]].from + 0.1f * w);
      range(inner[1], status[pockets[i]].from + 0.1f * w, end);
    }
    at = status[level].to;
  }
  // The last level, just above the bottom, leaves almost nothing; levels in one, two and three pockets were seen.
  EXPECT_NEAR(at, 0.9f, 0.001f);
  EXPECT_EQ(pocketCounts.size(), 3u) << testing::PrintToString(pocketCounts);
  EXPECT_TRUE(std::is_sorted(status.percents.begin(), status.percents.end()));
}

// Waterline toolpaths as stored: one per pocket and level, each at its level's height, numbered in the order
// stored; each below the top is paired with the one toolpath of the level just above whose region holds all of
// it (checked vertex by vertex against the polygons), the top one with none.
TEST_F(ZProfileRunTest, WaterlineToolpathsArePairedWithTheEnclosingToolpathAbove) {
  struct Case {
    const char* name;
    std::vector<drop_oracle::Triangle> model;
    std::size_t levels, toolpaths;
  };
  std::vector<Case> cases;
  cases.push_back({"stepped block", {}, 21, 21});
  cases.push_back({"two pockets", TwoPocketBlock(), 11, 21});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.model.empty()) UseModel(c.model);
    plan_test::StageRecorder status;
    ASSERT_TRUE(Run(ZPlan(5174), status));
    const std::vector<StoredRegion> regions = StoredRegions();
    ASSERT_EQ(regions.size(), c.toolpaths);
    std::vector<double> heights;
    for (std::size_t i = 0; i < regions.size(); ++i) {
      const StoredRegion& r = regions[i];
      EXPECT_EQ(r.type, 5115);
      EXPECT_EQ(r.number, static_cast<std::int32_t>(i));
      EXPECT_TRUE(r.oneHeight) << i;
      EXPECT_EQ(r.outlines.size(), 1u) << i;
      if (heights.empty() || heights.back() != r.z) heights.push_back(r.z);
    }
    ASSERT_EQ(heights.size(), c.levels);
    EXPECT_TRUE(std::is_sorted(heights.rbegin(), heights.rend()));

    PairList expected;
    for (std::size_t i = 0; i < regions.size(); ++i) {
      expected.emplace_back(-1, regions[i].number);
      const auto level = std::find(heights.begin(), heights.end(), regions[i].z);
      if (level == heights.begin()) {
        expected.emplace_back(regions[i].number, -1);
        continue;
      }
      std::vector<std::int32_t> holders;
      for (const StoredRegion& above : regions)
        if (above.z == *(level - 1) && RegionHolds(above, regions[i])) holders.push_back(above.number);
      ASSERT_EQ(holders.size(), 1u) << "toolpath " << i << " at " << regions[i].z;
      expected.emplace_back(regions[i].number, holders[0]);
    }
    const CEntityHolderR<CFragAdjacency> stored(&db, adjacency, true);
    PairList pairs = stored->pairs;
    std::sort(pairs.begin(), pairs.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(db.IsEntityChanged(adjacency));
  }
}

}  // namespace
}  // namespace machining_base_test
