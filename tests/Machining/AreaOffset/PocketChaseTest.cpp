#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Machining/ZLevelTestSupport.h"

namespace {

using zlevel_testing::ZLevelFixture;

// Two chambers joined by a waist between two reflex corners 4 apart, clockwise.
const std::vector<CVector2d> kWaist = {{0, 0},  {0, 20}, {20, 20}, {25, 12}, {30, 20},
                                       {50, 20}, {50, 0}, {30, 0},  {25, 8},  {20, 0}};

// Distance from (x, y) to the closed loop's sides.
double DistanceToLoop(const std::vector<CVector2d>& loop, double x, double y) {
  double best = 1e300;
  for (size_t i = 0; i < loop.size(); ++i) {
    const CVector2d a = loop[i], b = loop[(i + 1) % loop.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
  }
  return best;
}

// A level with one pocket whose loops the tests write into the profile builder themselves.
class PocketChase : public ZLevelFixture {
protected:
  void SetUp() override {
    ZLevelFixture::SetUp();
    MakeState(zlevel_testing::Block(40, 41, 40, 41, 1), CCutterShape(1, 0), 50, 1);
    state->currentLevel = state->levels.begin();
    CZLevel& level = First();
    level.groups.assign(1, {});
    level.pocketEmpty.assign(1, true);
    level.pocketFailed.assign(1, false);
    level.pocketResults.resize(1);
    state->levelNominalZ = 2.5;
    state->profileZ = 2.0;
    state->profileBuilder.Setup(ToolpathBuilderParameters{}, 0, 0.0003);
  }
  void Loop(const std::vector<CVector2d>& points) {
    state->profileBuilder.AddPoint({points[0].x, points[0].y, 0}, true, 15, false);
    for (size_t i = 1; i < points.size(); ++i) state->profileBuilder.AddLineTo({points[i].x, points[i].y, 0}, true);
    state->profileBuilder.AddLineTo({points[0].x, points[0].y, 0}, true);
    state->profileBuilder.EndProfile();
  }
  void Chase(int mode) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    state->ChaseSinglePocket(mode, silent);
  }
  size_t Lines(const char16_t* part) const { return LinesStartingWith(part).size(); }
};

TEST_F(PocketChase, AnOuterLoopOfThreeWordsIsEmptyWithoutAMessage) {
  Loop({{0, 0}, {5, 5}});
  Chase(0);
  EXPECT_TRUE(First().pocketEmpty[0]);
  EXPECT_FALSE(First().pocketFailed[0]);
  EXPECT_FALSE(First().anyPocketFailed);
  EXPECT_TRUE(First().pocketResults[0].empty());
  EXPECT_EQ(Lines(u"AllPolygonsChecked outer profile 3 nodes of 1"), 1u);
  EXPECT_EQ(Lines(u"Failed to create Z profile"), 0u);
  EXPECT_TRUE(state->profileBuilder.FirstSet().empty());
}

// A real outline that no build can offset (here turning the wrong way) is reported and marked failed, never
// left unmachined in silence.
TEST_F(PocketChase, AnOutlineThatCannotBeBuiltFailsWithTheMessage) {
  Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}});  // counter-clockwise
  Chase(0);
  EXPECT_FALSE(First().pocketEmpty[0]);
  EXPECT_TRUE(First().pocketFailed[0]);
  EXPECT_TRUE(First().anyPocketFailed);
  ASSERT_EQ(First().pocketResults[0].size(), 1u);
  EXPECT_EQ(First().pocketResults[0][0].status, 0);
  EXPECT_EQ(First().pocketResults[0][0].geometry.Count(), 0);
  EXPECT_EQ(Lines(u"AllPolygonsChecked direction check poly wrong on prof 0 of 1 with size 5 direction 1 point on 0,0,0"), 1u);
  EXPECT_EQ(Lines(u"AllPolygonsChecked failed"), 1u);
  const auto message = LinesStartingWith(u"Failed to create Z profile at Z level 2.5");
  ASSERT_EQ(message.size(), 1u);
  EXPECT_EQ(message[0].Find(u"warning: "), 0);
}

TEST_F(PocketChase, ARadiusBeyondThePocketLeavesItEmpty) {
  Loop({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  state->requestedOffsetRadius = 6;  // the square's clearance is 5 at most
  Chase(0);
  EXPECT_TRUE(First().pocketEmpty[0]);
  EXPECT_FALSE(First().pocketFailed[0]);
  EXPECT_TRUE(First().pocketResults[0].empty());
}

struct ModeCase {
  int mode;
  int32_t entityType;
  bool recordLists;
  bool spacedLevels;  // the levels inwards are placed (and nested) only with the smoothing extras
};

class PocketChaseModes : public PocketChase, public testing::WithParamInterface<ModeCase> {};

// Two chambers joined by a waist between two reflex corners 4 apart; the offset at 0.5 crosses the waist's
// bottleneck rays.
TEST_P(PocketChaseModes, ResultsFollowTheModeTable) {
  const ModeCase c = GetParam();
  Loop(kWaist);
  state->requestedOffsetRadius = 0.5;
  state->parameters.MinOffset = 1.5;
  state->parameters.RadExtra = 1.0;
  for (int k = 0; k < 100; ++k) state->profileCodes.push_back(1000 + k);  // stale codes of an earlier region
  Chase(c.mode);
  ASSERT_FALSE(First().pocketEmpty[0]);
  ASSERT_FALSE(First().pocketFailed[0]);
  ASSERT_EQ(First().pocketResults[0].size(), 1u);
  const ZPocketResult& r = First().pocketResults[0][0];
  EXPECT_EQ(r.entityType, c.entityType);
  EXPECT_EQ(r.hasRecordLinks, c.recordLists);
  EXPECT_GT(r.geometry.Count(), 0);
  // One closed profile per record: the first tagged 30; later ones 32 when nested inside another, else 31.
  ASSERT_FALSE(r.codes.empty());
  EXPECT_EQ(r.codes[0].tag, 30);
  const size_t records = r.codes.size();
  for (size_t k = 1; k < records; ++k) EXPECT_EQ(r.codes[k].tag, c.spacedLevels ? 32 : 31) << k;
  if (c.spacedLevels) {
    EXPECT_GT(records, 3u);
    ASSERT_FALSE(r.nesting.empty());
    EXPECT_TRUE(std::is_sorted(r.nesting.begin(), r.nesting.end()));
    for (const auto& [record, linked] : r.nesting) {
      EXPECT_LT(linked, record);
      EXPECT_LT(static_cast<size_t>(record), records);
    }
  } else {
    EXPECT_EQ(records, 1u);
    EXPECT_TRUE(r.nesting.empty());
  }
  if (!c.recordLists) {
    EXPECT_TRUE(r.recordLinks.empty());
    return;
  }
  // The first record passes both rays of every bottleneck (the waist's, and the chambers' mid-lines); nested
  // records keep empty lists. Each pair names a vertex of the record's region polyline, in tracing order, that
  // lies on the offset: the two ends of a bottleneck's bridge.
  ASSERT_EQ(r.recordLinks.size(), records);
  ASSERT_EQ(r.secondCodes.size(), records);
  const auto& pairs = r.recordLinks[0];
  ASSERT_GE(pairs.size(), 2u);
  CGridCCursor region(r.secondCodes[0]);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "pair " << i << " bottleneck " << pairs[i].first);
    EXPECT_EQ(std::count_if(pairs.begin(), pairs.end(), [&](const auto& q) { return q.first == pairs[i].first; }), 2);
    ASSERT_GE(pairs[i].second, 0);
    ASSERT_LT(pairs[i].second, region.Count());
    if (i > 0) {
      EXPECT_GE(pairs[i].second, pairs[i - 1].second);
    }
    for (size_t j = 0; j < i; ++j) {
      if (pairs[j].first == pairs[i].first) {
        EXPECT_NE(pairs[j].second, pairs[i].second);
      }
    }
    const CVector3f p = r.geometry.Get(GridVal::Index(region.GetVertex(pairs[i].second)));
    EXPECT_NEAR(DistanceToLoop(kWaist, p.x, p.y), 0.5, 1e-3) << p.x << ", " << p.y;
  }
  for (size_t k = 1; k < records; ++k) EXPECT_TRUE(r.recordLinks[k].empty()) << k;
}

INSTANTIATE_TEST_SUITE_P(Modes, PocketChaseModes,
                         testing::Values(ModeCase{0, 5115, false, false}, ModeCase{1, 5113, true, false},
                                         ModeCase{2, 5113, true, true}, ModeCase{3, 5114, false, true},
                                         ModeCase{4, 5114, true, true}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                           return "Mode" + std::to_string(info.param.mode);
                         });

// The pairs take the marker positions of the region just traced, never codes left from an earlier one: the
// chase used to stop with a generic failure when the plan's code list was shorter than the pairs.
TEST_F(PocketChase, PairsTakeThePositionsOfTheirOwnRegion) {
  Loop(kWaist);
  state->requestedOffsetRadius = 0.5;
  state->profileCodes = {7};
  ASSERT_NO_THROW(Chase(1));
  ASSERT_EQ(First().pocketResults[0].size(), 1u);
  const ZPocketResult& r = First().pocketResults[0][0];
  ASSERT_FALSE(r.recordLinks.empty());
  std::vector<int32_t> positions;
  for (const auto& pairs : r.recordLinks)
    for (const auto& pair : pairs) positions.push_back(pair.second);
  EXPECT_EQ(positions, state->profileCodes);
  EXPECT_GE(positions.size(), 2u);
}

}  // namespace

namespace {

// The window of a frame, extracted at tip height 3, turns the way the diagram expects: the chase builds it.
TEST_F(ZLevelFixture, AnExtractedWindowBuildsItsDiagram) {
  std::vector<zlevel_testing::Triangle> part;
  for (const auto& bar : {zlevel_testing::Block(-8, -4, -8, 8, 5), zlevel_testing::Block(4, 8, -8, 8, 5),
                          zlevel_testing::Block(-8, 8, 4, 8, 5), zlevel_testing::Block(-8, 8, -8, -4, 5)})
    part.insert(part.end(), bar.begin(), bar.end());
  MakeState(part, CCutterShape(0.5, 0), 10, 0.5f);
  PlaceLevel(3);
  state->currentLevel = state->levels.begin();
  CProgressScope silent = CProgressScope::ConstructSilent();
  First().BuildLoopGroups(nullptr, nullptr, false, silent);
  ASSERT_EQ(First().groups.size(), 1u);
  state->currentPocket = 0;
  state->stepCriteria.emplace(0.01, -1.0, -1.0, -1.0, -1.0, state->cutter);
  state->ExtractSinglePocket(silent);
  state->requestedOffsetRadius = 5;  // beyond the window's clearance of 3.5: no region, but the build must stand
  state->ChaseSinglePocket(0, silent);
  EXPECT_EQ(LinesStartingWith(u"AllPolygonsChecked").size(), 0u);
  EXPECT_FALSE(First().pocketFailed[0]);
  EXPECT_TRUE(First().pocketEmpty[0]);
}

}  // namespace
