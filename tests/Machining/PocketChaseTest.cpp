#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ProgressScope.h"
#include "ZLevelTestSupport.h"

namespace {

using zlevel_testing::ZLevelFixture;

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
  EXPECT_TRUE(state->profileBuilder.firstSet.empty());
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
