/*
 * Checks the editing steps of a link movement on short lists of pieces whose results can be worked
 * out by hand. A test takes a fresh movement from the fixture, lays points and arc centres with
 * their kinds, runs a step such as smoothing or arc merging, and reads back piece counts,
 * positions, flags or selectors. An arc is written as three consecutive pieces: start, centre,
 * end. Two tests call the free geometry functions directly, and one lets the movement build a
 * whole retract link itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Machining/LinkMovementChecks.h"
#include "Runtime/Exceptions.h"

namespace {

using link_testing::LinkFixture;
using link_testing::LinkPart;
using link_testing::MakeConnect;

// A movement over the plane with pieces laid by hand.
class LinkPieces : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    part = std::make_unique<LinkPart>(db, link_testing::Plane(), 3.0, 3.0, parameters);
  }
  // Passes the parameters as they stand at the call, so a test that needs another value must set
  // it before asking for a movement.
  CLinkMovementConnect Movement(int kind = 1) { return MakeConnect(*part, kind, parameters); }
  // Appends the points in list order with selector 0, and only then marks link ends and guards,
  // because Begin and Last name the outer pieces only once the list is filled. In these lists 8 is
  // a fixed point, 5 a plain one, 6 a pending one, 1 the centre of an upward arc and 2 of a
  // downward one.
  static void Lay(CLinkMovementConnect& m, std::initializer_list<std::pair<CVector3d, int>> points) {
    for (const auto& [p, kind] : points) m.InsertPiece(m.End(), CLinkMovementBase::PieceAt(p), kind, 0);
    m.SetLinkEnds(m.Begin(), m.Last());
    m.SetGuards(m.Begin(), m.Last());
  }
  LinkParameters parameters = link_testing::TypicalLinkParameters();
  std::unique_ptr<LinkPart> part;
};

TEST_F(LinkPieces, ErasedNodesAreReusedAndTheCountFollows) {
  CLinkMovementConnect m = Movement();
  EXPECT_EQ(m.PieceCount(), 0);
  EXPECT_TRUE(m.Pieces().empty());
  EXPECT_EQ(m.MaxRaise(), 0.0);
  Lay(m, {{{0, 0, 0}, 8}, {{1, 0, 0}, 5}, {{2, 0, 0}, 5}, {{3, 0, 0}, 5}, {{4, 0, 0}, 8}});
  // Nodes are recognised by address, so the addresses are noted before the erase. Three nodes
  // become spare and the two inserts below take theirs from them, which leaves 3 - 2 = 1.
  std::set<const CSCutLConnect*> erased;
  for (PiecePos p = std::next(m.Begin()); p != m.Last(); ++p) erased.insert(&*p);
  m.ErasePieces(std::next(m.Begin()), m.Last());
  EXPECT_EQ(m.PieceCount(), 2);
  const PiecePos a = m.InsertPiece(m.Last(), CLinkMovementBase::PieceAt({1, 1, 1}), 5, 1);
  const PiecePos b = m.InsertPiece(m.Last(), CLinkMovementBase::PieceAt({2, 1, 1}), 5, 1);
  EXPECT_EQ(m.PieceCount(), 4);
  EXPECT_EQ(m.PieceCount(), static_cast<int>(m.Pieces().size()));
  EXPECT_TRUE(erased.count(&*a) && erased.count(&*b)) << "both nodes come from the erased ones";
  EXPECT_EQ(m.SpareNodeCount(), 1u);
  EXPECT_EQ(a->Position(), CVector3d(1, 1, 1));
}

TEST_F(LinkPieces, PieceKindsSetTheirFlagsAndPushesTheirParameters) {
  CLinkMovementConnect m = Movement();
  CSCutLConnect source = CLinkMovementBase::PieceAt({0, 0, 0});
  source.flags = PieceFlag::Fixed | PieceFlag::ArcTangent;
  source.selector = 7;
  m.PushFront(source, PieceKind::Fixed, 0);
  m.PushBack(source, PieceKind::Fixed, 0);
  EXPECT_EQ(m.Begin()->parameter, 0.0f);
  EXPECT_EQ(m.Last()->parameter, 1.0f);
  // The Fixed kind replaces the flags of the source, so its ArcTangent bit is gone.
  EXPECT_EQ(m.Begin()->flags, PieceFlag::Fixed);
  // Keep takes flags and selector from the source, so 7 wins over the argument 1. Point, below,
  // does the opposite: it clears the flags and uses the argument.
  const PiecePos kept = m.InsertPiece(m.Last(), source, PieceKind::Keep, 1);
  EXPECT_EQ(kept->flags, source.flags);
  EXPECT_EQ(kept->selector, 7);
  const PiecePos plain = m.InsertPiece(m.Last(), source, PieceKind::Point, 1);
  EXPECT_EQ(plain->flags, 0);
  EXPECT_EQ(plain->selector, 1);
  struct Case {
    int kind;
    uint8_t before, after;
  };
  // Kinds change bits relative to the flags already there, hence a starting value in each row.
  // Kinds 1 and 2 both leave 0x02 set and differ in 0x04; 3 and 4 differ likewise in 0x10. Kinds 6
  // and 8 swap 0x40 and 0x80, while 9 adds 0x80 and keeps 0x40. Kind 5 clears all of 0xFE.
  const Case cases[] = {{1, 0, 0x06},    {2, 0x04 | 0x02, 0x02}, {3, 0, 0x18}, {4, 0x18, 0x08},
                        {6, 0x40, 0x80}, {7, 0, 0x20},           {8, 0x80, 0x40}, {9, 0x40, 0xC0},
                        {9, 0, 0x80},    {5, 0xFE, 0x00}};
  for (const Case& c : cases) {
    plain->flags = c.before;
    m.SetPieceKind(plain, c.kind);
    EXPECT_EQ(plain->flags, c.after) << "kind " << c.kind;
  }
}

TEST_F(LinkPieces, NextPointSkipsCentresAndPendingRuns) {
  CLinkMovementConnect m = Movement();
  Lay(m, {{{0, 0, 0}, 8}, {{1, 0, 1}, 2}, {{2, 0, 0}, 5}, {{3, 0, 0}, 6}, {{4, 0, 0}, 6}, {{5, 0, 0}, 8}});
  const PiecePos arcEnd = m.NextPoint(m.Begin(), false);
  EXPECT_EQ(arcEnd->Position().x, 2.0);
  // With true the pending pieces at x = 3 and 4 are passed over as well, so the fixed end at 5 is
  // next. From the last piece the result is End, which must not be dereferenced.
  EXPECT_EQ(m.NextPoint(arcEnd, true)->Position().x, 5.0);
  EXPECT_EQ(m.NextPoint(m.Last(), true), m.End());
  EXPECT_TRUE(m.IsArcBetween(m.Begin(), arcEnd));
}

TEST_F(LinkPieces, ArcCheckAllowsThreePercentOfTheEndRadius) {
  struct Case {
    double startRadius;
    bool throws;
  };
  // The end radius is 10, so the allowance is 0.3: a start radius of 10.29 is off by 0.29 and
  // passes, while 10.3 reaches the limit and throws.
  for (const Case c : {Case{10.0, false}, Case{10.29, false}, Case{10.3, true}}) {
    CLinkMovementConnect m = Movement();
    Lay(m, {{{-c.startRadius, 0, 0}, 8}, {{0, 0, 0}, 1}, {{0, 0, 10}, 8}});
    if (c.throws) {
      EXPECT_THROW(m.CheckArcs(m.Begin(), m.Last()), CExceptionSourceLocation) << c.startRadius;
    } else {
      EXPECT_NO_THROW(m.CheckArcs(m.Begin(), m.Last())) << c.startRadius;
    }
  }
}

TEST_F(LinkPieces, ShortDownwardArcsBecomeLinesAndUpwardOnesStay) {
  struct Case {
    int kind;
    double sweepDegrees;
    bool kept;
  };
  // The minimum arc angle is 5 degrees.
  const Case cases[] = {{2, 3.0, false}, {2, 40.0, true}, {1, 3.0, true}};
  for (const Case& c : cases) {
    CLinkMovementConnect m = Movement();
    const double a = c.sweepDegrees * M_PI / 180.0;
    // The arc starts at the bottom of a circle of radius 10 about the origin. Turning it into a
    // line removes just the centre, so the count drops from 3 to 2.
    Lay(m, {{{0, 0, -10}, 8}, {{0, 0, 0}, c.kind}, {{10 * std::sin(a), 0, -10 * std::cos(a)}, 8}});
    m.CheckArcs(m.Begin(), m.Last());
    EXPECT_EQ(m.PieceCount(), c.kept ? 3 : 2) << c.kind << " " << c.sweepDegrees;
  }
  // RemoveShortArcs ignores the sense that CheckArcs respects. The sweep of 0.03 radians is about
  // 1.7 degrees, below the minimum of 5, so the centre goes and three of four pieces remain.
  CLinkMovementConnect up = Movement();
  Lay(up, {{{0, 0, 10}, 8}, {{0, 0, 0}, 1}, {{10 * std::sin(0.03), 0, 10 * std::cos(0.03)}, 8}, {{5, 0, 0}, 8}});
  up.RemoveShortArcs(up.Begin(), up.Last());
  EXPECT_EQ(up.PieceCount(), 3) << "a short upward arc goes too";
}

TEST_F(LinkPieces, PendingPiecesGoWithTheirArcCentre) {
  CLinkMovementConnect m = Movement();
  // The centre at x = 2 belongs to the arc starting at the pending piece. Left behind, it would
  // pair with the start at x = 0, at distance 2, and the end at x = 3, at distance 1, which is no
  // arc.
  Lay(m, {{{0, 0, 0}, 8}, {{1, 0, 0}, 6}, {{2, 0, 0}, 2}, {{3, 0, 0}, 5}, {{4, 0, 0}, 8}});
  m.RemovePendingPieces(m.Begin(), m.Last());
  ASSERT_EQ(m.PieceCount(), 3);
  EXPECT_EQ(std::next(m.Begin())->Position().x, 3.0);
  EXPECT_FALSE(std::next(m.Begin())->IsCentre());
}

TEST_F(LinkPieces, RedundantPiecesOfAStraightRunGoUnlessFixedOrOnAnotherCutter) {
  struct Case {
    const char* name;
    int middleKind;
    int middleSelector;
    bool removed;
  };
  // All three middles lie exactly on the straight, so only the kind or the selector can save them.
  const Case cases[] = {{"plain", 5, 0, true}, {"fixed", 8, 0, false}, {"other cutter", 5, 1, false}};
  for (const Case& c : cases) {
    CLinkMovementConnect m = Movement();
    Lay(m, {{{0, 0, 0}, 8}, {{0.2, 0, 0}, 5}, {{0.4, 0, 0}, 8}});
    const PiecePos middle = std::next(m.Begin());
    m.SetPieceKind(middle, c.middleKind);
    middle->selector = c.middleSelector;
    m.RemoveRedundantPieces(m.Begin(), m.Last());
    EXPECT_EQ(m.PieceCount(), c.removed ? 2 : 3) << c.name;
  }
}

TEST_F(LinkPieces, SmoothingDropsDipsRaisesFixedPointsAndNeverLowers) {
  {
    CLinkMovementConnect m = Movement();
    Lay(m, {{{0, 0, 5}, 8}, {{5, 0, 1}, 5}, {{10, 0, 5}, 8}});
    m.SmoothAll();
    EXPECT_EQ(m.PieceCount(), 2) << "a V dip goes";
  }
  {
    CLinkMovementConnect m = Movement();
    // Halfway between heights 5 and 7 the line is at 6. A fixed point may not be dropped like the
    // dip above, so it is lifted there.
    Lay(m, {{{0, 0, 5}, 8}, {{5, 0, 1}, 8}, {{10, 0, 7}, 8}});
    m.SmoothAll();
    ASSERT_EQ(m.PieceCount(), 3);
    EXPECT_DOUBLE_EQ(std::next(m.Begin())->Position().z, 6.0) << "a fixed point rises to the line";
  }
  {
    CLinkMovementConnect m = Movement();
    Lay(m, {{{0, 0, 5}, 8}, {{5, 0, 9}, 5}, {{10, 0, 5}, 8}});
    m.SmoothAll();
    EXPECT_EQ(m.PieceCount(), 3) << "a point above the line stays";
  }
  {
    CLinkMovementConnect m = Movement();
    // The line between the range ends is z = x. The point at x = 2 is already above it and keeps
    // 9; the one at x = 4 rises from -1 to 4. Interpolating from the neighbour at height 9 instead
    // would give 9.25.
    Lay(m, {{{0, 0, 0}, 8}, {{2, 0, 9}, 5}, {{4, 0, -1}, 5}, {{10, 0, 10}, 8}});
    m.InterpolateHeights(m.Begin(), m.Last());
    auto p = std::next(m.Begin());
    EXPECT_EQ(p->Position().z, 9.0);
    EXPECT_DOUBLE_EQ((++p)->Position().z, 4.0);
  }
}

// Two upward arcs joined by a straight: smoothing moves each end of the straight to the tangent from the other,
// stepping back after every move on the second arc, until the straight is the circles' common tangent.
TEST_F(LinkPieces, AWalkThatOnlyStepsBackEndsOnTheCommonTangent) {
  CLinkMovementConnect m = Movement();
  const double r1 = 2.0, r2 = 4.0;
  const CVector3d c1(4, 0, 0), c2(10, 0, 0);
  // B starts at 150 degrees on the second circle, about (6.54, 2), so the first straight is level
  // at z = 2. It touches the first circle at its top but cuts the second, so both ends have to
  // move.
  const CVector3d b(c2.x + r2 * std::cos(5 * M_PI / 6), 0, r2 * std::sin(5 * M_PI / 6));
  Lay(m, {{{-10, 0, -20}, 8},
          {{c1.x - r1, 0, 0}, 5},
          {c1, 1},
          {{c1.x, 0, r1}, 5},
          {b, 5},
          {c2, 1},
          {{c2.x + r2, 0, 0}, 8}});
  m.SmoothAll();
  // A is the end of the first arc and B the start of the second. On the common tangent A has moved
  // back from x = 4 to 4 + 2 * (2 - 4) / 6 = 3.33.
  const PiecePos A = std::next(m.Begin(), 3), B = std::next(A);
  ASSERT_EQ(m.PieceCount(), 7);
  ASSERT_TRUE(std::next(m.Begin(), 2)->IsArcCentre() && std::next(B)->IsArcCentre());
  // Both ends still on their circles, and the straight between them as far from each centre as its radius; the
  // walk stops once every tangent point lies within a thousandth of the piece it moves.
  const CVector3d a = A->Position(), d = B->Position() - a;
  const double length = std::sqrt(d.Dot(d));
  // The cross product of the straight with the vector to c, divided by the length, is the distance
  // of c from the line; it equals the radius exactly when the line is tangent.
  auto lineDistance = [&](const CVector3d& c) { return std::abs((c.x - a.x) * d.z - (c.z - a.z) * d.x) / length; };
  auto radius = [](const CVector3d& p, const CVector3d& c) { return std::hypot(p.x - c.x, p.z - c.z); };
  EXPECT_NEAR(radius(a, c1), r1, 1e-3);
  EXPECT_NEAR(radius(B->Position(), c2), r2, 1e-3);
  EXPECT_NEAR(lineDistance(c1), r1, 2e-3);
  EXPECT_NEAR(lineDistance(c2), r2, 2e-3);
  // The upper tangent: its normal n has n . (c2 - c1) = r1 - r2.
  EXPECT_NEAR(a.x, c1.x + r1 * (r1 - r2) / (c2.x - c1.x), 2e-3);
}

TEST_F(LinkPieces, PlainShapesAndMergedArcs) {
  CLinkMovementConnect m = Movement();
  Lay(m, {{{0, 0, 0}, 8}, {{5, 0, 0}, 5}, {{10, 0, 0}, 8}});
  EXPECT_TRUE(m.IsPlainShape(m.Begin(), m.Last()));
  CLinkMovementConnect five = Movement();
  Lay(five, {{{0, 0, 0}, 8}, {{1, 0, 0}, 5}, {{2, 0, 0}, 5}, {{3, 0, 0}, 5}, {{4, 0, 0}, 5}, {{5, 0, 0}, 8}});
  EXPECT_FALSE(five.IsPlainShape(five.Begin(), five.Last()));
  for (const bool sameSense : {true, false}) {
    CLinkMovementConnect arcs = Movement();
    const double s = std::sqrt(0.5) * 10;
    // A quarter circle split at 45 degrees. Merging removes the joint and one of the two equal
    // centres, 5 - 2 = 3; with opposite senses the halves are not one arc and all five stay.
    Lay(arcs, {{{-10, 0, 0}, 8}, {{0, 0, 0}, 1}, {{-s, 0, s}, 5}, {{0, 0, 0}, sameSense ? 1 : 2}, {{0, 0, 10}, 8}});
    arcs.MergeArcs(arcs.Begin(), arcs.Last());
    EXPECT_EQ(arcs.PieceCount(), sameSense ? 3 : 5) << sameSense;
  }
}

TEST_F(LinkPieces, ClearingTheSurfaceSwitchesCuttersAtTwoAndEight) {
  // Set before Movement is called. On a link of length 10 the switch points fall at 2 and 10 - 2 =
  // 8.
  parameters.linkClearSurfaceWithin = 2.0;
  CLinkMovementConnect m = Movement(2);
  Lay(m, {{{0, 0, 0}, 8}, {{10, 0, 0}, 8}});
  m.ClearSurfaceWithin();
  std::vector<std::pair<double, int>> got;
  for (const CSCutLConnect& p : m.Pieces()) got.push_back({p.Position().x, p.selector});
  const std::vector<std::pair<double, int>> expected = {{0, 0}, {2, 1}, {8, 0}, {10, 0}};
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, expected[i].first, 1e-12) << i;
    EXPECT_EQ(got[i].second, expected[i].second) << i;
  }
  // With length 4 both switch points would fall at x = 2, leaving nothing between them, so no
  // piece is inserted.
  CLinkMovementConnect shortLink = Movement(2);
  Lay(shortLink, {{{0, 0, 0}, 8}, {{4, 0, 0}, 8}});
  shortLink.ClearSurfaceWithin();
  EXPECT_EQ(shortLink.PieceCount(), 2) << "no middle zone";
}

TEST_F(LinkPieces, CurlArcEndsFitTheChord) {
  struct Case {
    const char* name;
    CVector3d A, B;
    double rA, rB;
    CVector3d farA, centreA;
    double radiusA;
  };
  // The arc at A runs level towards B: centre one radius along, far end two. Radius 3 needs 6,
  // which fits a chord of 10 but not one of 4, where it is cut to 4 / 2 = 2. With B straight above
  // A there is no level direction, so the radius becomes 0 and all points fall on A.
  const Case cases[] = {
      {"fits", {0, 0, 0}, {10, 0, 2}, 3, 3, {6, 0, 0}, {3, 0, 0}, 3},
      {"clamped to the chord", {0, 0, 0}, {4, 0, 2}, 3, 1, {4, 0, 0}, {2, 0, 0}, 2},
      {"half the chord exactly", {0, 0, 0}, {4, 0, 2}, 2, 1, {4, 0, 0}, {2, 0, 0}, 2},
      {"one above the other", {1, 1, 0}, {1, 1, 5}, 3, 3, {1, 1, 0}, {1, 1, 0}, 0},
      {"zero radius", {0, 0, 0}, {4, 0, 2}, 0, 1, {0, 0, 0}, {0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    CVector3d centreA, farA, farB, centreB;
    // Starting at -1 tells a radius written as 0 from one never written.
    double radiusA = -1, radiusB = -1;
    // Inputs and outputs are mixed, and the B side lists its far end before its centre. All are
    // the same vector type, so a swapped pair would still compile.
    ComputeCurlArcEnds(c.A, centreA, farA, radiusA, farB, centreB, c.B, c.rA, c.rB, radiusB);
    EXPECT_EQ(farA, c.farA) << c.name;
    EXPECT_EQ(centreA, c.centreA) << c.name;
    EXPECT_EQ(radiusA, c.radiusA) << c.name;
    EXPECT_EQ(farB.z, c.B.z) << c.name;
  }
}

TEST_F(LinkPieces, CommonTangentOfEqualLevelCirclesRunsOverTheirTops) {
  const auto [a, b] = CommonTangentPoints({0, 0, 0}, {3, 0, 0}, {6, 0, 0}, 3, {4, 0, 0}, {7, 0, 0}, {10, 0, 0}, 3);
  EXPECT_NEAR(a.x, 3, 1e-12);
  EXPECT_NEAR(a.z, 3, 1e-12);
  EXPECT_NEAR(b.x, 7, 1e-12);
  EXPECT_NEAR(b.z, 3, 1e-12);
  // Coincident centres give the tangent no direction; both points then fall on the top of the
  // circle, (3, 0, 3).
  const auto [c, d] = CommonTangentPoints({0, 0, 0}, {3, 0, 0}, {6, 0, 0}, 3, {3, 0, 0}, {3, 0, 0}, {6, 0, 0}, 3);
  EXPECT_EQ(c, CVector3d(3, 0, 3)) << "coincident centres";
  EXPECT_EQ(d, CVector3d(3, 0, 3));
}

TEST_F(LinkPieces, RetractLinkOfHighEndsIsItsTwoEndsOnTheLinkCutter) {
  CLinkMovementConnect m = Movement();
  // Both ends, at 20 and 25, are already above the level 15, so no points are added between them.
  m.BuildRetract({0, 0, 20}, {10, 0, 25}, true, 15.0);
  ASSERT_EQ(m.PieceCount(), 2);
  EXPECT_EQ(m.Begin()->selector, 1);
  EXPECT_EQ(m.Last()->selector, 1);
  // Here the higher end is at 2, so the first inner point must reach at least 2 + 1 = 3.
  CLinkMovementConnect searched = Movement();
  searched.BuildRetract({0, 0, 0}, {10, 0, 2}, false, 0.0);
  ASSERT_EQ(searched.PieceCount(), 4);
  EXPECT_GE(std::next(searched.Begin())->Position().z, 3.0) << "at least 1.0 above the higher end";
}

}  // namespace
