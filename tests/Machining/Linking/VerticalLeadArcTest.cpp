/*
 * Lays short lead-in portions piece by piece and checks what the piece cursor, the vertical arc
 * fit and the arc run make of them against plane geometry. Each test takes a new movement, appends
 * its pieces, marks the link ends and only then sets up a cursor, which it reads directly or hands
 * to FitVerticalLeadArc or RunVerticalLeadArc. Expected points are worked out by hand, so moving a
 * piece means working them out again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Machining/LinkMovementChecks.h"
#include "Machining/Linking/VerticalLeadArc.h"

namespace {

using link_testing::LinkFixture;
using link_testing::LinkPart;
using link_testing::MakeConnect;

// A lead-in portion laid by hand: the link's last piece at the origin, then the path along +x.
class LeadPortion : public LinkFixture {
protected:
  void SetUp() override {
    LinkFixture::SetUp();
    part = std::make_unique<LinkPart>(db, link_testing::Plane(), 3.0, 3.0, parameters);
  }
  CLinkMovementConnect Movement() { return MakeConnect(*part, 1, parameters); }
  // The link start, then the end portion's points; the link's last piece is the first of them.
  static void Lay(CLinkMovementConnect& m, std::initializer_list<std::pair<CVector3d, int>> portion) {
    // This point lies before the walk: the cursor tests expect the walk to start at the first
    // piece of the portion, not here.
    m.InsertPiece(m.End(), CLinkMovementBase::PieceAt({-5, 0, 10}), 8, 0);
    for (const auto& [p, kind] : portion) m.InsertPiece(m.End(), CLinkMovementBase::PieceAt(p), kind, 0);
    // The link spans the first two pieces, so the portion needs at least one point; with none, the
    // second iterator would be the end position.
    m.SetLinkEnds(m.Begin(), std::next(m.Begin()));
  }
  LinkParameters parameters = link_testing::TypicalLinkParameters();
  std::unique_ptr<LinkPart> part;
};

TEST_F(LeadPortion, CursorWalksSegmentsAndArcsOfThePortion) {
  CLinkMovementConnect m = Movement();
  // Kind 4 marks an arc centre, not a point on the path. The walk is a line to (1,0), a half
  // circle of radius 1 about (1,1) to (1,2), then a line to (3,2).
  Lay(m, {{{0, 0, 0}, 5}, {{1, 0, 0}, 5}, {{1, 1, 0}, 4}, {{1, 2, 0}, 5}, {{3, 2, 0}, 5}});
  CLinkPieceCursor c;
  c.Init(&m, false, false);
  EXPECT_EQ(c.WalkStartPoint(), CVector3d(0, 0, 0));
  EXPECT_EQ(c.WalkEndPoint(), CVector3d(3, 2, 0));
  EXPECT_FALSE(c.IsArc());
  EXPECT_EQ(c.SegmentEnd(), CVector3d(1, 0, 0));
  ASSERT_TRUE(c.Advance());
  ASSERT_TRUE(c.IsArc()) << "the point before an arc centre leads straight to the arc";
  EXPECT_EQ(c.SegmentStart(), CVector3d(1, 0, 0));
  EXPECT_EQ(c.ArcCentre(), CVector3d(1, 1, 0));
  EXPECT_EQ(c.SegmentEnd(), CVector3d(1, 2, 0));
  EXPECT_DOUBLE_EQ(c.ArcRadius(), 1.0);
  // Half a turn at radius 1 gives a length of pi, measured along the arc and not across the chord
  // of 2.
  EXPECT_NEAR(c.HorizontalLength(), M_PI, 1e-12);
  ASSERT_TRUE(c.Advance());
  EXPECT_FALSE(c.IsArc());
  EXPECT_EQ(c.ArcRadius(), 1.0) << "a straight segment keeps the arc's radius";
  EXPECT_EQ(c.SegmentEnd(), CVector3d(3, 2, 0));
  EXPECT_FALSE(c.NotAtEnd());
  EXPECT_FALSE(c.Advance());
  // Advancing again at the end must fail again and leave the last segment in place.
  EXPECT_FALSE(c.Advance());
  EXPECT_EQ(c.SegmentEnd(), CVector3d(3, 2, 0));

  CLinkPieceCursor back;
  // With the last argument true the walk starts at the far end, so the same arc comes back with
  // its ends swapped.
  back.Init(&m, false, true);
  EXPECT_EQ(back.WalkStartPoint(), CVector3d(3, 2, 0));
  EXPECT_EQ(back.SegmentEnd(), CVector3d(1, 2, 0));
  ASSERT_TRUE(back.Advance());
  EXPECT_TRUE(back.IsArc());
  EXPECT_EQ(back.SegmentEnd(), CVector3d(1, 0, 0));
}

TEST_F(LeadPortion, FitPutsTheTangentPointWhereTheArcTouchesThePath) {
  const double a = 2.0;
  const double rise = std::tan(M_PI / 6.0);
  struct Case {
    const char* name;
    std::vector<CVector3d> path;
    double tangentX;
    bool vertical;
  };
  // The circle of radius a touches both the vertical through the start and the path. On the level
  // its tangent point is at x = a. At 30 degrees the centre is at x = a and the tangent point a *
  // sin 30 further on, so x = 2 + 1 = 3. A path of length 1 cannot reach x = 2, which gives the
  // vertical answer.
  const Case cases[] = {
      {"level", {{0, 0, 0}, {10, 0, 0}}, a, false},
      {"rising at 30 degrees", {{0, 0, 0}, {10, 0, 10 * rise}}, 1.5 * a, false},
      {"too short", {{0, 0, 0}, {1, 0, 0}}, 0.0, true},
  };
  for (const Case& c : cases) {
    CLinkMovementConnect m = Movement();
    m.InsertPiece(m.End(), CLinkMovementBase::PieceAt({-5, 0, 10}), 8, 0);
    for (const CVector3d& p : c.path) m.InsertPiece(m.End(), CLinkMovementBase::PieceAt(p), 5, 0);
    m.SetLinkEnds(m.Begin(), std::next(m.Begin()));
    CLinkPieceCursor cursor;
    cursor.Init(&m, false, false);
    CVerticalLeadFit fit;
    const CLeadArcLengths lengths = FitVerticalLeadArc(cursor, a, fit, false, 0.0);
    if (c.vertical) {
      EXPECT_EQ(lengths.pathLength, 0.0) << c.name;
      EXPECT_EQ(fit.entryB, CVector3d(0, 0, a)) << c.name;
      EXPECT_EQ(fit.entryA, CVector3d(0, 0, 0)) << c.name;
      continue;
    }
    EXPECT_NEAR(fit.tangentPoint.x, c.tangentX, 1e-12) << c.name;
    // Both fitted paths end at x = 10, so z / 10 is the slope and the tangent point must lie on
    // the path.
    EXPECT_NEAR(fit.tangentPoint.z, c.tangentX * (c.path.back().z / 10.0), 1e-12) << c.name;
    // The arc's centre stands a above the walk start's level by the tangent geometry: the entry points lie on
    // the vertical line through the walk start.
    EXPECT_EQ(fit.entryA.x, 0.0) << c.name;
    EXPECT_EQ(fit.entryA, fit.entryB) << c.name;
    const CVector3d centre(0 + a, 0, fit.entryA.z);
    EXPECT_NEAR(std::hypot(fit.tangentPoint.x - centre.x, fit.tangentPoint.z - centre.z), a, 1e-9) << c.name;
  }
}

TEST_F(LeadPortion, RunEndingInALevelFirstSegmentTopsOutOnTheCircle) {
  struct Case {
    double a, r;
    bool unchecked;
    double top;  // above the walk start
    bool vertical;
  };
  // The height is that of a circle of radius r centred on the path r past the start: sqrt(r² - (r
  // - a)²). For a = 1, r = 2 that is sqrt(3), and for a = 2 it is 2. At a = 5 the root would be
  // negative and the height is 0. A zero a or r gives the vertical answer, with the top r above
  // the start.
  const Case cases[] = {
      {1.0, 2.0, true, std::sqrt(4.0 - 1.0), false},
      {2.0, 2.0, false, 2.0, false},
      {5.0, 2.0, true, 0.0, false},
      {0.0, 2.0, false, 2.0, true},
      {1.0, 0.0, false, 0.0, true},
  };
  for (const Case& c : cases) {
    CLinkMovementConnect m = Movement();
    Lay(m, {{{0, 0, 1}, 5}, {{10, 0, 1}, 5}});
    CLinkPieceCursor cursor;
    cursor.Init(&m, false, false);
    CVector3d top, base;
    // Starts at -1 so that the later check for 0 proves the call wrote it.
    int laps = -1;
    const double run = RunVerticalLeadArc(cursor, c.a, c.r, top, base, laps, false, c.unchecked);
    SCOPED_TRACE(testing::Message() << "a " << c.a << " r " << c.r);
    if (c.vertical) {
      EXPECT_EQ(run, 0.0);
      EXPECT_EQ(base, CVector3d(0, 0, 1));
      EXPECT_EQ(top, CVector3d(0, 0, 1 + c.r));
      continue;
    }
    EXPECT_NEAR(run, c.a, 1e-12);
    EXPECT_NEAR(base.x, c.a, 1e-12);
    EXPECT_NEAR(top.z, 1.0 + c.top, 1e-12);
    EXPECT_EQ(laps, 0);
  }
}

TEST_F(LeadPortion, RunEndingInsideAFirstArcUsesItsOwnCircleCentre) {
  CLinkMovementConnect m = Movement();
  // The first piece is already an arc, a half circle of radius 5 about (0,5). Only relations are
  // checked: the top stands over the base and not below path level 1.
  Lay(m, {{{0, 0, 1}, 5}, {{0, 5, 1}, 4}, {{0, 10, 1}, 5}});
  CLinkPieceCursor cursor;
  cursor.Init(&m, false, false);
  ASSERT_TRUE(cursor.IsArc());
  CVector3d top, base;
  int laps = 0;
  const double run = RunVerticalLeadArc(cursor, 1.0, 2.0, top, base, laps, false, false);
  EXPECT_GE(run, 0.0);
  EXPECT_EQ(top.x, base.x);
  EXPECT_EQ(top.y, base.y);
  EXPECT_GE(top.z, 1.0);
}

TEST_F(LeadPortion, VerticalFirstSegmentGivesTheVerticalAnswer) {
  CLinkMovementConnect m = Movement();
  // The first segment climbs straight up and has no horizontal direction to run along. Top and
  // base both stay at the start, without the r of 2 that the vertical cases above add.
  Lay(m, {{{0, 0, 1}, 5}, {{0, 0, 3}, 5}, {{5, 0, 3}, 5}});
  CLinkPieceCursor cursor;
  cursor.Init(&m, false, false);
  CVector3d top, base;
  int laps = 0;
  EXPECT_EQ(RunVerticalLeadArc(cursor, 1.0, 2.0, top, base, laps, true, false), 0.0);
  EXPECT_EQ(base, CVector3d(0, 0, 1));
  EXPECT_EQ(top, CVector3d(0, 0, 1));
}

}  // namespace
