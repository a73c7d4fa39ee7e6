// The z-level plans' runs through their Execute, created by the evaluator table: a run stopped from its
// progress leaves the fragment adjacency unmarked, so no dependent plan takes half a run's passes; the stages of
// the level loop take their shares of the run; and a waterline run stores one toolpath per pocket and level,
// each paired with the toolpath of the level above whose region holds it.

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "Plans/ZLevel/HorizontalAreaPasses.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/SystemQueries.h"
#include "Runtime/TimerCategory.h"
#include "tests/Plans/StageRecorder.h"
#include "tests/Plans/ZProfileFixture.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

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

// The stage's range, within float rounding.
constexpr float kEps = 2e-6f;
void ExpectRange(const plan_test::StageRecorder& status, int i, float from, float to) {
  EXPECT_NEAR(status[i].from, from, kEps) << "stage " << status[i].id << " #" << i;
  EXPECT_NEAR(status[i].to, to, kEps) << "stage " << status[i].id << " #" << i;
}

// The stages opened in `parent` are these, in order, each running from where the one before ended to its end
// fraction of the parent's range; their indices.
std::vector<int> ExpectStages(const plan_test::StageRecorder& status, int parent,
                              const std::vector<std::pair<MessageId, float>>& expected) {
  const std::vector<int> children = status.Children(parent);
  std::vector<int> ids;
  for (const auto& e : expected) ids.push_back(ToInt(e.first));
  EXPECT_EQ(status.Ids(children), ids) << "in stage #" << parent;
  if (children.size() != expected.size()) return children;
  const float from = parent < 0 ? 0.0f : status[parent].from, to = parent < 0 ? 1.0f : status[parent].to;
  float at = from;
  for (std::size_t k = 0; k < children.size(); ++k) {
    const float end = from * (1.0f - expected[k].second) + expected[k].second * to;
    ExpectRange(status, children[k], at, end);
    at = end;
  }
  return children;
}

// The pocket stages of a chase stage: the i-th of n ends at i/n, its extraction at a tenth of it.
void ExpectPocketStages(const plan_test::StageRecorder& status, int chase) {
  const std::size_t n = status.Children(chase).size();
  std::vector<std::pair<MessageId, float>> pockets;
  for (std::size_t i = 0; i < n; ++i) pockets.emplace_back(MessageId::SinglePocketStage, float(i) / float(n));
  for (const int pocket : ExpectStages(status, chase, pockets))
    ExpectStages(status, pocket, {{MessageId::ExtractSinglePocketStage, 0.1f}, {MessageId::ChasesSinglePocketStage, 1.0f}});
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
  RegisterHorizontalAreaPassesPlan();
  for (const std::int32_t type : {5174, 5173, 5216, 5178})
  for (int stopAt : {0, 2}) {
    SCOPED_TRACE(testing::Message() << type << " stopped at check " << stopAt);
    const CEntityKey plan = ZPlan(type);
    if (type == 5216) Set(plan, ParameterId::EnableTrimToBoundaries, u"false");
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
      p.SetInputKey(ParameterId::ConstraintBoundaries,
                    PlanWithOutput(kBarePlanType, ParameterId::Boundaries, Collection(CollectionType::Boundary, {})));
    });
    EXPECT_EQ(FailureText([&] { CreatePlanEvaluator(&db, plan, nullptr); }),
              LoadResourceString(MessageId::NoBoundariesWereProvidedFor));
  }
}

// A weave finer than the machine can hold over the boundary is refused before anything is built, naming the
// resolution and the fibre count; the plan's own resolution still runs.
TEST_F(ZProfileRunTest, AWeaveTooFineForTheMachineIsRefusedUpFront) {
  const auto previous = SetMemoryBudgetFunction([]() -> std::uint64_t { return 1ull << 30; });
  RegisterHorizontalAreaPassesPlan();
  for (const std::int32_t type : {5174, 5173, 5178}) {
    SCOPED_TRACE(type);
    const CEntityKey plan = ZPlan(type);
    Set(plan, ParameterId::MachWeaveResolution, u"0.00001");
    plan_test::StageRecorder status(-1);
    const std::string text = FailureText([&] { Run(plan, status); }).ToUtf8();
    EXPECT_EQ(text.rfind("MachWeaveResolution 0.00001 would make ", 0), 0u) << text;
    EXPECT_NE(text.find(" weave fibres: more than the "), std::string::npos) << text;
    EXPECT_TRUE(zprofile->outputPasses.GetCount() == 0);
  }
  SetMemoryBudgetFunction(previous);
}

// The run's tenth for the set-up, eight tenths for the levels and the last tenth to finish. Each level ends
// where the Z range still to machine leaves it (the level's height as a share of the range) and gives its
// pockets eight tenths, its storing the ninth and its spawning the last; the i-th pocket's stage ends at i/n of
// the pockets' share, so the first has no width.
TEST_F(ZProfileRunTest, LevelStagesTakeTheirSharesOfTheRun) {
  UseModel(TwoPocketBlock());
  plan_test::StageRecorder status;
  ASSERT_TRUE(Run(ZPlan(5174), status));
  const auto range = [&](int i, float from, float to) { ExpectRange(status, i, from, to); };
  const auto ids = [&](const std::vector<int>& stages) { return status.Ids(stages); };
  const std::vector<int> top = status.Children(-1);
  ASSERT_EQ(ids(top), (std::vector<int>{ToInt(MessageId::SetUpStage), ToInt(MessageId::MainStage),
                                        ToInt(MessageId::FinaliseStage)}));
  range(top[0], 0.0f, 0.1f);
  range(top[1], 0.1f, 0.9f);
  range(top[2], 0.9f, 1.0f);
  EXPECT_TRUE(status.Children(top[2]).empty());  // no shaft profile asked for
  const std::vector<int> setUp = status.Children(top[0]);
  ASSERT_EQ(ids(setUp), std::vector<int>{ToInt(MessageId::BuildBoxSetStage)});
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
    ASSERT_EQ(status[hack].id, ToInt(MessageId::HackWeaveStage));
    ASSERT_EQ(status[level].id, ToInt(MessageId::ZProfileLevelStage));
    range(hack, at, at);
    const double left = (std::clamp(heights[k], lo, hi) - lo) / (hi - lo);
    range(level, at, static_cast<float>(0.1 + 0.8 * (1.0 - left)));
    const float from = status[level].from, width = status[level].to - from;
    const std::vector<int> parts = status.Children(level);
    ASSERT_EQ(ids(parts),
              (std::vector<int>{ToInt(MessageId::ZProfileLevelStage), ToInt(MessageId::TrimConcAtAdjLevelStage),
                                ToInt(MessageId::SpawnPutBackWeaveStackStage)}));
    range(parts[0], from, from + 0.8f * width);
    range(parts[1], from + 0.8f * width, from + 0.9f * width);
    range(parts[2], from + 0.9f * width, from + width);
    const std::vector<int> pockets = status.Children(parts[0]);
    ++pocketCounts[pockets.size()];
    float position = from;
    for (std::size_t i = 0; i < pockets.size(); ++i) {
      ASSERT_EQ(status[pockets[i]].id, ToInt(MessageId::SinglePocketStage));
      const float end = from + 0.8f * width * static_cast<float>(i) / static_cast<float>(pockets.size());
      range(pockets[i], position, end);
      position = end;
      const std::vector<int> inner = status.Children(pockets[i]);
      ASSERT_EQ(ids(inner), (std::vector<int>{ToInt(MessageId::ExtractSinglePocketStage),
                                              ToInt(MessageId::ChasesSinglePocketStage)}));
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

// A horizontal area run on the stepped block machines both flats: the top at 20 and the ledge at 10 round the
// upper step. Each level stores its pass toolpaths over the region free at its height and region toolpaths over
// its flat, each region numbered as and parented by a pass of its level; no vertex of either brings the tool
// into a step rising above its level, every region vertex keeps the tool on its flat, and the ledge's pass is
// paired with the top's.
TEST_F(ZProfileRunTest, HorizontalAreasMachineTheFlatOfEveryLevel) {
  RegisterHorizontalAreaPassesPlan();
  plan_test::StageRecorder status;
  ASSERT_TRUE(Run(ZPlan(5178), status));
  constexpr double kRadius = 3.0, kTolerance = 0.02;
  const Step& lower = steps[0];
  const Step& upper = steps[1];

  const std::vector<StoredRegion> passes = StoredRegions();
  std::vector<double> heights;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    EXPECT_EQ(passes[i].type, 5113);
    EXPECT_EQ(passes[i].number, static_cast<std::int32_t>(i));
    EXPECT_TRUE(passes[i].oneHeight);
    if (heights.empty() || heights.back() != passes[i].z) heights.push_back(passes[i].z);
  }
  ASSERT_EQ(heights.size(), 2u);
  EXPECT_NEAR(heights[0], 20.0, 0.01);
  EXPECT_NEAR(heights[1], 10.0, 0.01);

  const auto clearOfSteps = [&](const StoredRegion& r, double slack) {
    for (const auto* rings : {&r.outlines, &r.islands})
      for (const auto& ring : *rings)
        for (const CVector2d& p : ring)
          if (ClearanceAt(p.x, p.y, r.z) < slack) return testing::AssertionFailure() << p.x << ", " << p.y << " at " << r.z;
    return testing::AssertionSuccess();
  };
  for (const StoredRegion& r : passes) EXPECT_TRUE(clearOfSteps(r, kRadius - kTolerance));

  // The region toolpaths, by the level of the pass they belong to.
  EntityList regionKeys;
  db.GetKeysOfType(regionKeys, 5114);
  std::map<double, int> regionsAt;
  std::map<double, CBox3f> reach;
  for (int i = 0; i < regionKeys.GetCount(); ++i) {
    const StoredRegion r = ReadRegion(db, regionKeys[i]);
    CEntityKey parent;
    {
      const CEntityHolderR<CTessToolpathHorizontalArea> stored(&db, regionKeys[i], true);
      parent = stored->regionKey;
    }
    const auto pass = std::find(zprofile->outputPasses.begin(), zprofile->outputPasses.end(), parent);
    ASSERT_NE(pass, zprofile->outputPasses.end()) << "region " << i;
    const StoredRegion& owner = passes[static_cast<std::size_t>(pass - zprofile->outputPasses.begin())];
    EXPECT_EQ(r.number, owner.number);
    EXPECT_EQ(r.z, owner.z);
    ++regionsAt[owner.z];
    const Step& flat = owner.z > 15.0 ? upper : lower;
    for (const auto* rings : {&r.outlines, &r.islands})
      for (const auto& ring : *rings)
        for (const CVector2d& p : ring) {
          EXPECT_LT(DistanceToStep(flat, p.x, p.y), kRadius) << p.x << ", " << p.y << " at " << r.z;
          reach[owner.z].AddPoint(CVector3f(float(p.x), float(p.y), 0));
        }
    EXPECT_TRUE(clearOfSteps(r, kRadius - kTolerance));
  }
  ASSERT_EQ(regionsAt.size(), 2u);
  // The ledge is machined on every side of the upper step.
  const CBox3f& ledge = reach[heights[1]];
  EXPECT_LT(ledge.xmin, upper.x0);
  EXPECT_GT(ledge.xmax, upper.x1);
  EXPECT_LT(ledge.ymin, upper.y0);
  EXPECT_GT(ledge.ymax, upper.y1);

  // Each pass of the ledge is paired with the pass of the top whose region holds it.
  const CEntityHolderR<CFragAdjacency> stored(&db, adjacency, true);
  for (const StoredRegion& r : passes) {
    if (r.z != heights[1]) continue;
    std::vector<std::int32_t> holders;
    for (const StoredRegion& above : passes)
      if (above.z == heights[0] && RegionHolds(above, r)) holders.push_back(above.number);
    ASSERT_EQ(holders.size(), 1u) << r.number;
    EXPECT_NE(std::find(stored->pairs.begin(), stored->pairs.end(), CFragAdjacency::PassPair(r.number, holders[0])),
              stored->pairs.end());
  }
  EXPECT_TRUE(db.IsEntityChanged(adjacency));
}

// The horizontal run gives its set-up the first tenth, each level a stage ending at half the run (so every level
// after the first has no width) and the finish the rest. Inside a level: the flat to 0.3, the region chase to
// 0.8, the pocket loops again to 0.85, the pass chase to 0.9, storing to 0.95 and spawning to the end.
TEST_F(ZProfileRunTest, HorizontalStagesTakeTheirSharesOfTheRun) {
  RegisterHorizontalAreaPassesPlan();
  plan_test::StageRecorder status;
  ASSERT_TRUE(Run(ZPlan(5178), status));
  const std::vector<int> top = ExpectStages(status, -1,
      {{MessageId::SetUpStage, 0.1f}, {MessageId::ZProfileLevelStage, 0.5f}, {MessageId::ZProfileLevelStage, 0.5f}, {MessageId::FinaliseStage, 1.0f}});
  ASSERT_EQ(top.size(), 4u);
  ExpectRange(status, top[2], 0.5f, 0.5f);
  ExpectStages(status, top[0], {{MessageId::BuildBoxSetStage, 1.0f}});
  for (const int level : {top[1], top[2]}) {
    const std::vector<int> parts = ExpectStages(status, level,
        {{MessageId::HackWeaveStage, 0.3f}, {MessageId::ZProfileLevelStage, 0.8f}, {MessageId::ExtractSinglePocketStage, 0.85f},
         {MessageId::ZProfileLevelStage, 0.9f}, {MessageId::TrimConcAtAdjLevelStage, 0.95f}, {MessageId::SpawnPutBackWeaveStackStage, 1.0f}});
    ASSERT_EQ(parts.size(), 6u);
    ExpectStages(status, parts[0], {{MessageId::HackWeaveStage, 0.9f}, {MessageId::HackWeaveStage, 0.95f}, {MessageId::ExtractSinglePocketStage, 1.0f}});
    ExpectPocketStages(status, parts[1]);
    ExpectPocketStages(status, parts[3]);
    EXPECT_EQ(status.Children(parts[1]).size(), 1u);
  }
  EXPECT_TRUE(status.Children(top[3]).empty());
}

// With adaptive stepdown the two-pocket block's region splits at the upper pocket floor (6) into the ring
// round the block and the two pockets, and each part goes on to the next level (4) on its own: the deeper
// pocket's floor is machined there, inside that pocket, under that pocket's pass of the level above.
TEST_F(ZProfileRunTest, HorizontalRegionsSpawnedAtALevelGoOnInTheirPockets) {
  RegisterHorizontalAreaPassesPlan();
  UseModel(TwoPocketBlock());
  const CEntityKey plan = ZPlan(5178);
  Set(plan, ParameterId::AdaptiveStepdown, u"true");
  plan_test::StageRecorder status;
  ASSERT_TRUE(Run(plan, status));
  bool spawned = false;
  for (const auto& line : log.Lines()) spawned |= line.text.Find(u"Spawning weave into 3 parts") >= 0;
  EXPECT_TRUE(spawned);
  constexpr double kRadius = 3.0, kTolerance = 0.02;
  const Step pockets[] = {{30, 35, 45, 55, 4}, {55, 35, 70, 55, 6}};
  const std::vector<StoredRegion> passes = StoredRegions();
  // The pocket a region lies in, by every vertex keeping the tool inside its walls; -1 for none.
  const auto pocketOf = [&](const StoredRegion& r) {
    for (int k = 0; k < 2; ++k) {
      const Step& s = pockets[k];
      bool inside = true;
      for (const auto* rings : {&r.outlines, &r.islands})
        for (const auto& ring : *rings)
          for (const CVector2d& p : ring)
            inside = inside && p.x >= s.x0 + kRadius - kTolerance && p.x <= s.x1 - kRadius + kTolerance &&
                     p.y >= s.y0 + kRadius - kTolerance && p.y <= s.y1 - kRadius + kTolerance;
      if (inside) return k;
    }
    return -1;
  };
  // Flats: the top at 10, the floor of the shallow pocket at 6 and of the deep one at 4, each inside its pocket.
  EntityList regionKeys;
  db.GetKeysOfType(regionKeys, 5114);
  std::map<double, std::vector<int>> flats;
  for (int i = 0; i < regionKeys.GetCount(); ++i) {
    const StoredRegion r = ReadRegion(db, regionKeys[i]);
    flats[std::round(r.z)].push_back(pocketOf(r));
  }
  EXPECT_EQ(flats, (std::map<double, std::vector<int>>{{4.0, {0}}, {6.0, {1}}, {10.0, {-1}}}));
  // The deep pocket's pass at 4 is paired with its own pass at 6.
  const CEntityHolderR<CFragAdjacency> stored(&db, adjacency, true);
  int deep = 0;
  for (const StoredRegion& r : passes) {
    if (std::round(r.z) != 4.0 || pocketOf(r) != 0) continue;
    ++deep;
    std::vector<std::int32_t> holders;
    for (const StoredRegion& above : passes)
      if (std::round(above.z) == 6.0 && RegionHolds(above, r)) holders.push_back(above.number);
    ASSERT_EQ(holders.size(), 1u);
    const StoredRegion& parent = passes[static_cast<std::size_t>(holders[0])];
    EXPECT_EQ(pocketOf(parent), 0);
    EXPECT_NE(std::find(stored->pairs.begin(), stored->pairs.end(), CFragAdjacency::PassPair(r.number, parent.number)),
              stored->pairs.end());
  }
  EXPECT_EQ(deep, 1);
}

}  // namespace
}  // namespace machining_base_test
