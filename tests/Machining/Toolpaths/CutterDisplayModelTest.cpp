// The cutter display model: tool values after the thickness difference, flute-body state and kind, radius at
// a height against the closed forms of the corner and flank, profile boxes, and what each part type draws.

#include <gtest/gtest.h>

#include <cmath>

#include "Machining/Toolpaths/CutterDisplayModel.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"

namespace {

// The defaults describe a flat, untapered cutter whose flank (radius 3) is level with its shank
// (diameter 6). A case names just the fields it changes, so altering a default shifts the expected
// values of the cases below.
struct Tool {
  double corner = 0.0, diameter = 6.0, taper = 0.0, radius = 3.0, flute = 20.0, shank = 6.0;
  double body = 30.0, thicknessXY = 0.0, thicknessZ = 0.0;
  std::int32_t state = 0;
};

// The constructor takes its arguments by position and nearly all are plain numbers, so a swapped
// pair would still compile.
CToolpathToolData Record(const Tool& t) {
  return CToolpathToolData(t.corner, t.diameter, t.taper, t.radius, t.flute, t.shank, t.state, t.body, 0.1, 0.2, 0.3,
                           RealList(), t.thicknessXY, t.thicknessZ, 1.0);
}

// The tool to build, then the values expected of the model: shaft radius, cutter diameter,
// flute-body state and kind.
struct ValueCase {
  const char* name;
  Tool tool;
  double radius, diameter;
  std::int32_t state, kind;
};

class CutterModelValues : public ::testing::TestWithParam<ValueCase> {};

}  // namespace

TEST_P(CutterModelValues, FollowTheThicknessesTheFlankAndTheCorner) {
  const ValueCase& c = GetParam();
  const CutterDisplayModel model(Record(c.tool));
  EXPECT_TRUE(model.filled);
  EXPECT_NEAR(model.shaftRadius, c.radius, 1e-12);
  EXPECT_NEAR(model.cutterDiameter, c.diameter, 1e-12);
  EXPECT_EQ(model.fluteBodyState, c.state);
  EXPECT_EQ(model.kind, c.kind);
  // Ten intervals, hence eleven rings when a part draws them. Neither this nor the cross size
  // varies with the tool in these cases.
  EXPECT_EQ(model.ringCount, 10);
  EXPECT_EQ(model.crossHalfSize, 1.0f);
  EXPECT_FALSE(model.plainProfile.empty());
}

// The size shrinks by thicknessXY minus thicknessZ: 0.1 - 0 takes the radius from 3 to 2.9 and the
// diameter from 6 to 5.8, while 0.2 - 0.2 changes nothing. The state compares flank and half
// shank: 6.0018 / 2 exceeds 3 by 0.0009 and counts as level (0), 6.004 / 2 exceeds it by 0.002 and
// gives 1, and 5 / 2 gives -1. Kind is 1 without a corner, 3 when the corner equals the radius, 2
// in between. The tapered case sets the shank to twice the flank radius, about 9.823, so its state
// is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CutterModelValues,
    ::testing::Values(
        ValueCase{"EqualThicknessesKeepTheSize", {.thicknessXY = 0.2, .thicknessZ = 0.2}, 3.0, 6.0, 0, 1},
        ValueCase{"RadialExcessShrinksRadiusAndDiameter", {.thicknessXY = 0.1}, 2.9, 5.8, 1, 1},
        ValueCase{"ShrinkingStopsAtZero", {.thicknessXY = 5.0}, 0.0, 0.0, 1, 1},
        ValueCase{"FlankWithinAThousandthOfTheShankIsLevel", {.shank = 6.0018}, 3.0, 6.0, 0, 1},
        ValueCase{"ThinnerFlankThanShank", {.shank = 6.004}, 3.0, 6.0, 1, 1},
        ValueCase{"ThickerFlankThanShank", {.shank = 5.0}, 3.0, 6.0, -1, 1},
        ValueCase{"BallEnd", {.corner = 3.0}, 3.0, 6.0, 0, 3},
        ValueCase{"CornerRadiused", {.corner = 1.0}, 3.0, 6.0, 0, 2},
        // Flank radius at the flute length: k c + (R - k) + s (L - (k - k s)) / c.
        ValueCase{"TaperedFlankAgainstTheShank",
                  {.corner = 1.0, .taper = 0.1, .shank = 2 * (std::cos(0.1) + 2.0 + std::sin(0.1) * (20.0 - (1.0 - std::sin(0.1))) / std::cos(0.1))},
                  3.0, 6.0, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CutterModel, ARecordWithoutAToolLeavesTheModelEmpty) {
  const CutterDisplayModel model{CToolpathToolData()};
  EXPECT_FALSE(model.filled);
  EXPECT_TRUE(model.plainProfile.empty());
  EXPECT_EQ(model.ringCount, 0);
  CRecordingDrawContext context;
  const int points[4] = {1, 1, 1, 1};
  // A part of type 1 is a single vertex that needs no profile, so four of them still appear from
  // an empty model.
  model.Draw(context, points, {1, 2, 3});
  EXPECT_EQ(context.Count(CDrawRecord::Vertex), 4u);
}

TEST(CutterModel, RadiusAtHeightFollowsTheCornerArcAndTheFlank) {
  Tool ball;
  // A corner equal to the tool radius leaves no flat bottom, so the radius starts at 0 at the tip.
  ball.corner = 3.0;
  const CutterDisplayModel b(Record(ball));
  EXPECT_NEAR(CutterRadiusAtHeight(b.shape, b.plainProfile, 0.0), 0.0, 1e-12);
  EXPECT_NEAR(CutterRadiusAtHeight(b.shape, b.plainProfile, 3.0), 3.0, 1e-9);
  // On the arc the radius follows from the circle about height 3: at h = 1 it is sqrt(9 - 4),
  // about 2.236.
  for (double h : {0.5, 1.0, 2.0, 2.9}) EXPECT_NEAR(CutterRadiusAtHeight(b.shape, b.plainProfile, h), std::sqrt(9.0 - (3.0 - h) * (3.0 - h)), 1e-9) << h;

  Tool bull;
  bull.corner = 1.0;
  const CutterDisplayModel r(Record(bull));
  // The flat bottom reaches 3 - 1 = 2 before the corner arc begins; the arc meets the flank at
  // height 1 with the full radius 3.
  EXPECT_NEAR(CutterRadiusAtHeight(r.shape, r.plainProfile, 0.0), 2.0, 1e-12);
  EXPECT_NEAR(CutterRadiusAtHeight(r.shape, r.plainProfile, 1.0), 3.0, 1e-9);
  EXPECT_NEAR(CutterRadiusAtHeight(r.shape, r.plainProfile, 10.0), 3.0, 1e-9);
  // Above the profile: the last radius.
  EXPECT_NEAR(CutterRadiusAtHeight(r.shape, r.plainProfile, 1e6), r.plainProfile.back().end.x, 1e-12);
}

TEST(CutterModel, ProfileBoxesHoldTheSolidOfRevolution) {
  // Points are radius, then height. The step from 3 to 4 at height 20 breaks the chain, so four
  // profile points enter the box and the largest radius sets x and y.
  const std::vector<CutterProfileSegment> profile = {{{3, 0}, {3, 20}}, {{4, 20}, {4, 30}}};
  CBox3f box;
  CutterProfileBox(box, profile);
  EXPECT_EQ(box.xmin, -4.0f);
  EXPECT_EQ(box.xmax, 4.0f);
  EXPECT_EQ(box.ymin, -4.0f);
  EXPECT_EQ(box.ymax, 4.0f);
  EXPECT_EQ(box.zmin, 0.0f);
  EXPECT_EQ(box.zmax, 30.0f);
  // The origin, both ends of the first segment, and the start of a segment that does not continue.
  EXPECT_EQ(box.count, 1 + 4 * 4);
}

struct PartCase {
  int type;
  std::size_t vertices, arcs;
};

class CutterModelParts : public ::testing::TestWithParam<PartCase> {};

TEST_P(CutterModelParts, DrawTheirPointsCrossesOrRings) {
  const PartCase& c = GetParam();
  const CutterDisplayModel model(Record(Tool{}));
  CRecordingDrawContext context;
  // The zero entries draw nothing, so the counts belong to the one part under test.
  const int types[4] = {c.type, 0, 0, 0};
  model.Draw(context, types, {1, 2, 3});
  EXPECT_EQ(context.Count(CDrawRecord::Vertex), c.vertices);
  EXPECT_EQ(context.Count(CDrawRecord::Arc), c.arcs);
  // Drawing has to leave the context without offset or rotation, whatever the part type.
  EXPECT_EQ(context.zOffset, 0.0f);
  EXPECT_EQ(context.rotationA, 0.0f);
  EXPECT_EQ(context.rotationC, 0.0f);
}

// A flat cutter has radius 3 at every ring: ringCount + 1 circles of four quarter arcs.
INSTANTIATE_TEST_SUITE_P(Types, CutterModelParts,
                         ::testing::Values(PartCase{1, 1, 0}, PartCase{3, 4, 0}, PartCase{11, 0, 44},
                                           PartCase{13, 0, 44}, PartCase{14, 0, 44}, PartCase{17, 0, 44},
                                           PartCase{2, 0, 0}, PartCase{12, 0, 0}));

TEST(CutterModel, RingsRiseEvenlyAndShrinkToPointsAtTheTipOfABall) {
  Tool ball;
  ball.corner = 3.0;
  const CutterDisplayModel model(Record(ball));
  CRecordingDrawContext context;
  // Four intervals give five rings; the lowest has radius 0 at the tip and is drawn as one vertex
  // instead of a circle.
  DrawCutterRings(context, model.shape, model.plainProfile, 4, {0, 0, 0});
  ASSERT_EQ(context.Count(CDrawRecord::Vertex), 1u);
  EXPECT_EQ(context.records.front().kind, CDrawRecord::Vertex);
  EXPECT_EQ(context.records.front().points[0], CVector3f(0, 0, 0));
  // The profile's heights do not include the ball's corner, so its radius 3 is added to get the
  // height above the tip.
  const double top = 3.0 + model.plainProfile.back().end.y;
  std::vector<float> heights;
  // A circle is a chain of arcs whose first does not continue another, so this takes one height
  // per ring.
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Arc && !r.continues) heights.push_back(r.points[1].z);
  // Stops the test on a wrong count, before the loop indexes heights.
  ASSERT_EQ(heights.size(), 4u);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(heights[i - 1], i * top / 4, 1e-4);
}
