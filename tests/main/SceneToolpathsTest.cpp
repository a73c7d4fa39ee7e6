/*
 * Builds short plans by hand, turns the list into line strips with BuildToolpathLines and checks
 * the flat arrays that come out. Points holds three floats a point and Colours four, both shared
 * by the strips in list order, so a point's number runs on from one strip to the next. The fixture
 * gives each test its own list, which Plan must fill before the lines are built. A last test
 * checks the conversion of window colours by itself.
 */
#include "view/SceneToolpaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Four different colours, so a move drawn in the wrong one cannot pass.
const TToolpathColours kColours{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};

class ToolpathLinesTest : public ::testing::Test {
protected:
  TMachiningData& Plan(std::initializer_list<TCNCMove> moves, TStatus status = TStatus::stEnabled) {
    // Items count from 1, so after growing the list by one, Count() is the index of the new plan.
    list.SetCount(list.Count() + 1);
    TMachiningData& plan = *list.ItemAt(list.Count());
    plan.Status = status;
    for (const TCNCMove& m : moves) plan.AddMove(m.EndV, m.CentreV, m.NormalV, m.CNCMovetype);
    return plan;
  }
  static TCNCMove Line(float x, float y, float z, TCNCMoveType type = TCNCMoveType::cncContourMove) {
    return {{x, y, z}, {}, {}, type};
  }
  static TSceneColour ColourAt(const TToolpathLines& lines, int point) {
    // Point 2, for example, has its colour at floats 8 to 11.
    const float* c = &lines.Colours[static_cast<std::size_t>(point) * 4];
    return {c[0], c[1], c[2], c[3]};
  }
  TMachiningList list;
};

TEST_F(ToolpathLinesTest, APlanOfTwoMovesDrawsNothingAndOneOfThreeAStripThroughThem) {
  Plan({Line(1, 0, 0, TCNCMoveType::cncSelectTool), Line(2, 2, 2)});
  Plan({Line(1, 0, 0, TCNCMoveType::cncSelectTool), Line(2, 2, 2, TCNCMoveType::cncRapid), Line(3, 3, 3)});
  const TToolpathLines lines = BuildToolpathLines(list, kColours, 0.3);
  ASSERT_EQ(lines.Strips.size(), 2u);
  // The plan too short to draw still has a strip, so the second plan's is Strips[1].
  EXPECT_EQ(lines.Strips[0].Count, 0);
  EXPECT_EQ(lines.Strips[1].Count, 3);
  EXPECT_EQ(lines.Points, (std::vector<float>{1, 0, 0, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(ColourAt(lines, 0), kColours.Linear);  // the tool selection is drawn in the plan's colour
  EXPECT_EQ(ColourAt(lines, 1), kColours.Rapid);
  EXPECT_EQ(ColourAt(lines, 2), kColours.Linear);
}

TEST_F(ToolpathLinesTest, DisabledPlansAreLeftOutAndTheCurrentOneIsWide) {
  const std::initializer_list<TCNCMove> moves = {Line(0, 0, 0), Line(1, 0, 0), Line(2, 0, 0)};
  Plan(moves);
  Plan(moves, TStatus::stDisabled);
  Plan(moves, TStatus::stReCalculate);
  list.SetCurrentIndex(3);
  const TToolpathLines lines = BuildToolpathLines(list, kColours, 0.3);
  ASSERT_EQ(lines.Strips.size(), 2u);
  // Plan is the number in the list, not among the strips: the second strip names plan 3.
  EXPECT_EQ(lines.Strips[0].Plan, 1);
  EXPECT_EQ(lines.Strips[0].Width, 1.0f);
  EXPECT_EQ(lines.Strips[1].Plan, 3);
  EXPECT_EQ(lines.Strips[1].Width, 2.5f);
  // Points 0 to 2 are the first plan's and the disabled plan adds none, so 3 to 5 belong to the
  // plan awaiting recalculation.
  for (int p = 3; p < 6; ++p) EXPECT_EQ(ColourAt(lines, p), kColours.Recalc);
}

TEST_F(ToolpathLinesTest, AnArcStartsWhereTheMoveBeforeItEnded) {
  // A half circle of radius 5 about (15, 10) from the tool selection's end (10, 10, 0) to (20, 10, 0).
  Plan({Line(10, 10, 0, TCNCMoveType::cncSelectTool), {{20, 10, 0}, {15, 10, 0}, {0, 0, 1}, TCNCMoveType::cncContourArc},
        Line(20, 20, 0)});
  const TToolpathLines lines = BuildToolpathLines(list, kColours, 0.3);
  // An undivided arc would give at most four points: the selection's end, the arc's start and end,
  // and the line's end.
  ASSERT_GT(lines.PointCount(), 4);
  EXPECT_EQ(lines.Points[3], 10.0f);  // the arc's first point is the tool selection's end
  EXPECT_EQ(lines.Points[4], 10.0f);
  // Leaves out the first point, the selection's own, and the last, the end of the closing line.
  for (int p = 1; p < lines.PointCount() - 1; ++p) {
    const float x = lines.Points[static_cast<std::size_t>(p) * 3], y = lines.Points[static_cast<std::size_t>(p) * 3 + 1];
    EXPECT_NEAR(std::hypot(x - 15, y - 10), 5, 1e-4) << p;
    EXPECT_EQ(ColourAt(lines, p), kColours.Arc);
  }
  // Stops before the closing line, whose 10 mm would break the limit; 0.31 leaves room for
  // rounding over the step of 0.3.
  for (int p = 1; p + 2 < lines.PointCount(); ++p) {
    const auto* a = &lines.Points[static_cast<std::size_t>(p) * 3];
    EXPECT_LE(std::hypot(a[3] - a[0], a[4] - a[1]), 0.31) << p;
  }
}

TEST(SceneColours, WindowColoursAreBlueGreenRed) {
  // The lowest byte is red.
  EXPECT_EQ(SceneColourOf(0x0000FF), (TSceneColour{1, 0, 0, 1}));
  EXPECT_EQ(SceneColourOf(0xFF0000), (TSceneColour{0, 0, 1, 1}));
}

}  // namespace
