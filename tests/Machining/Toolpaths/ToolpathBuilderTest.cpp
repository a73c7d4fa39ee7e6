// The toolpath builder: how calls become profile entries, the direction flags, the conversion into words,
// thinning (cuts at lengths, reversals, tolerances, fitted arcs, checked against the raw vertices), helices,
// and storing toolpaths and boundaries with their frags.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// The single precision value widened to double, so it is not the same number as the double literal
// 0.0003. The short-arc test relies on its size: a chord of about 0.00014 lies below it.
constexpr double kMinMove = static_cast<double>(0.0003f);

// Mode 0 leaves a profile unthinned, mode 1 replaces runs of moves by lines, and mode 2 may also
// fit arcs. A maxLength of 0 sets no length limit: the flat quarter circle in
// ArcsFitRunsAtOneHeightOnly, about 15.7 long, stays one entry.
ToolpathBuilderParameters Thinning(int mode, double tolerance = 0.005, double maxLength = 0.0) {
  ToolpathBuilderParameters p;
  p.thinningMode = mode;
  p.thinCurveTolerance = tolerance;
  p.segmentLengthMax = maxLength;
  return p;
}

// Keeps profile order and includes end markers, so a single comparison checks both the sequence
// and whether the profile was left open.
std::vector<int> EntryKinds(const BuilderProfile& profile) {
  std::vector<int> kinds;
  for (const BuilderEntry& e : profile) kinds.push_back(e.Kind());
  return kinds;
}

// GoogleTest constructs the fixture anew for each test, so the member builder starts empty every
// time. Tests that loop over modes or cases declare a local builder instead, since profiles would
// otherwise pile up from one pass to the next.
class Builder : public ToolpathTest {
protected:
  ToolpathBuilder builder;
};

}  // namespace

// A point with no move after it must not vanish: ending the profile turns it into a line whose
// start and end coincide. Only mode 0 then adds the end marker.
TEST_F(Builder, PointThenEndIsOneZeroLengthLineOpenOnlyWithoutThinning) {
  for (const int mode : {0, 1}) {
    ToolpathBuilder b;
    b.Setup(Thinning(mode), 0, kMinMove);
    b.AddPoint({1, 2, 3}, true, 25, false);
    b.EndProfile();
    ASSERT_EQ(b.FirstSet().size(), 1u);
    const BuilderProfile& p = b.FirstSet()[0];
    EXPECT_EQ(p.front().Kind(), MoveKind::Line);
    EXPECT_EQ(p.front().head.StartPoint(), p.front().head.EndPoint());
    // Compares two truth values: the last entry is a marker exactly when the mode is 0.
    EXPECT_EQ(p.back().Kind() == MoveKind::ProfileMarker, mode == 0) << mode;
  }
}

// Connectors, class 3 here, are kept even at zero length, so two calls give two moves. For class 0
// both calls are dropped.
TEST_F(Builder, LinesToTheCurrentPointAddNothingUnlessTheyAreConnectors) {
  struct Case {
    int moveClass;
    std::size_t moves;
  };
  for (const Case c : {Case{0, 0}, Case{3, 2}}) {
    ToolpathBuilder b;
    b.Setup(Thinning(1), 0, kMinMove);
    b.AddPoint({0, 0, 0}, true, 25, false);
    b.AddLine({0, 0, 0}, true, c.moveClass);
    b.AddLine({0, 0, 0}, true, c.moveClass);
    // The profile is still open at this point. AddPoint has already created its entry, so back()
    // is valid even when no move was added, and the count is then 0.
    EXPECT_EQ(b.FirstSet()[0].back().moves.size(), c.moves) << c.moveClass;
  }
}

// The first arc has a chord of about 0.00014, under kMinMove, and becomes a line. The second
// sweeps only about 0.0002 radians less than a half circle and is still split into two arcs.
TEST_F(Builder, ShortArcsBecomeLinesAndHalfCirclesAreHalved) {
  builder.Setup(Thinning(0), 0, kMinMove);
  builder.AddPoint({1, 0, 0}, true, 25, false);
  builder.AddArcXY({1.0001, 0.0001, 0}, {0, 0}, -1, false, 0, true, 0);
  builder.AddArcXY({-1.0001, 0.0001, 0}, {0, 0}, -1, false, 0, true, 0);
  builder.EndProfile();
  const std::vector<int> kinds = EntryKinds(builder.FirstSet()[0]);
  EXPECT_EQ(kinds, (std::vector<int>{MoveKind::Line, MoveKind::ArcXY, MoveKind::ArcXY, MoveKind::ProfileMarker}));
  // The second entry is the first half of the split arc. It runs over the top of the circle, so it
  // ends near (0, 1.0001); a split on the wrong side would give a negative y.
  const ToolpathMove& middle = std::next(builder.FirstSet()[0].begin())->head;
  EXPECT_NEAR(middle.EndPoint().y, 1.0001, 1e-3);
}

// The calls pass the flags true, true, false, false, the first one with the point. By the or rule
// a line gets 1 if its own flag or the one before it is true, which gives 1, 1, -1. By the follow
// rule a line takes its own flag, and by the and rule both flags must be true, so the second line
// is already -1.
TEST_F(Builder, DirectionFlagsCombineByTheChosenRule) {
  struct Case {
    const char* name;
    bool follow, andFlags;
    std::vector<int> directions;
  };
  for (const Case& c : {Case{"or", false, false, {1, 1, -1}}, Case{"follow", true, false, {1, -1, -1}},
                        Case{"and", false, true, {1, -1, -1}}}) {
    ToolpathBuilder b;
    b.Setup(Thinning(0), 0, kMinMove);
    b.Options().followFlagChanges = c.follow;
    b.Options().andFlags = c.andFlags;
    b.AddPoint({0, 0, 0}, true, 25, false);
    b.AddLine({1, 0, 0}, true, 0);
    b.AddLine({2, 0, 0}, false, 0);
    b.AddLine({3, 0, 0}, false, 0);
    std::vector<int> directions;
    for (const BuilderEntry& e : b.FirstSet()[0])
      if (e.Kind() == MoveKind::Line) directions.push_back(e.head.direction);
    EXPECT_EQ(directions, c.directions) << c.name;
  }
}

// A profile that returns to its start is closed and needs no end marker. One that was ended and
// then continued keeps its marker even if it returns to its start.
TEST_F(Builder, ClosedLoopKeepsNoEndMarkerUnlessContinued) {
  builder.Setup(Thinning(0), 0, kMinMove);
  builder.AddPointXY({0, 0}, true, 30, false);
  EXPECT_EQ(builder.SpecialProfile(), 0);
  for (const CVector3d p : {CVector3d{4, 0, 0}, CVector3d{4, 4, 0}, CVector3d{0, 4, 0}, CVector3d{0, 0, 0}})
    builder.AddLine(p, true, 0);
  builder.EndProfile();
  EXPECT_NE(builder.FirstSet()[0].back().Kind(), MoveKind::ProfileMarker);

  ToolpathBuilder continued;
  continued.Setup(Thinning(0), 0, kMinMove);
  continued.AddPoint({0, 0, 0}, true, 25, false);
  continued.AddLine({4, 0, 0}, true, 0);
  continued.EndProfile();
  // The last argument asks to continue the profile just ended. The point passed is then ignored:
  // the current point stays at (4, 0, 0) instead of moving to (9, 9, 9), and no second profile is
  // opened.
  continued.AddPoint({9, 9, 9}, true, 25, true);
  EXPECT_EQ(continued.CurrentPoint(), CVector3d(4, 0, 0));
  for (const CVector3d p : {CVector3d{4, 4, 0}, CVector3d{0, 0, 0}}) continued.AddLine(p, true, 0);
  continued.EndProfile();
  ASSERT_EQ(continued.FirstSet().size(), 1u);
  // The lines do lead back to (0, 0, 0), so the marker here comes from the continuation and not
  // from an open shape.
  EXPECT_EQ(continued.FirstSet()[0].back().Kind(), MoveKind::ProfileMarker);
}

TEST_F(Builder, ConversionWritesPointsCentresAndMarkers) {
  builder.Setup(Thinning(0), 0, kMinMove);
  // Makes the first line take its own false flag. By the or rule the true flag of the starting
  // point would win, the direction would be 1 and the marker checked below would not be written.
  builder.Options().followFlagChanges = 1;
  builder.AddPoint({0, 0, 0}, true, 25, false);
  builder.AddLine({4, 0, 0}, false, 0);  // direction -1: marker 4
  builder.AddArcXY({4, 4, 0}, {4, 2}, -1, true, 0, false, 0);
  builder.AddLine({0, 4, 0}, true, 0);
  builder.AddLine({0, 0, 0}, true, 0);
  builder.EndProfile();
  WorkMsArray store;
  std::vector<WorkGridC> polylines;
  ToolpathBuilder::RunLists runs;
  ToolpathBuilder::ConnectorLists connectors;
  EXPECT_TRUE(builder.ConvertProfiles(store, polylines, builder.FirstSet(), runs, connectors, false));
  ASSERT_EQ(polylines.size(), 1u);
  // The vertices in order are (0,0), (4,0), centre, (2,2), centre, (4,4), (0,4) and the closing
  // (0,0). That makes 8 references but 7 stored points: the centre is stored once for each half,
  // while the closing vertex shares the point of the first.
  const WorkGridC& p = polylines[0];
  EXPECT_EQ(p.tag, 25);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.count, 8);        // the half circle is halved: two centres
  EXPECT_EQ(store.Count(), 7);  // the closing point is removed
  CGridCCursor cursor(p.View());
  EXPECT_EQ(GridVal::Marker(cursor.GetVertex(1)), 4);
  EXPECT_EQ(GridVal::Kind(cursor.GetVertex(2)), GridVal::kClockwiseCentre);
  // Closing is expressed by a shared index and not by a second point with equal coordinates, so
  // moving the stored point would move both ends.
  EXPECT_EQ(GridVal::Index(cursor.GetVertex(7)), GridVal::Index(cursor.GetVertex(0)));

  // With no profiles the conversion returns false and leaves the polyline list as it was, so a
  // caller can tell that there is nothing to store.
  ToolpathBuilder empty;
  std::vector<WorkGridC> none;
  EXPECT_FALSE(empty.ConvertProfiles(store, none, empty.FirstSet(), runs, connectors, false));
  EXPECT_TRUE(none.empty());
}

// 250 steps of 0.1 make a straight run of 25. With a limit of 10 it is cut into 10, 10 and a
// remainder of 5; the lengths are not evened out. Only the limit can cut here, because all the
// points are collinear.
TEST_F(Builder, LengthLimitCutsAStraightRunAtTenAndTwenty) {
  builder.Setup(Thinning(1, 0.005, 10.0), 0, kMinMove);
  builder.AddPoint({0, 0, 0}, true, 25, false);
  for (int i = 1; i <= 250; ++i) builder.AddLine({i * 0.1, 0, 0}, true, 0);
  builder.EndProfile();
  builder.ThinAllProfiles();
  std::vector<double> ends;
  for (const BuilderEntry& e : builder.FirstSet()[0])
    if (e.Kind() == MoveKind::Line) ends.push_back(e.head.EndPoint().x);
  ASSERT_EQ(ends.size(), 3u);
  EXPECT_NEAR(ends[0], 10.0, 1e-9);
  EXPECT_NEAR(ends[1], 20.0, 1e-9);
  EXPECT_NEAR(ends[2], 25.0, 1e-9);
}

// The tolerance of 100 is far larger than the path, so distance alone would let one line from 0 to
// 2 stand for all the moves. The turn back at x = 6 must still be cut, which leaves the runs 0 to
// 6 and 6 to 2.
TEST_F(Builder, ReversalsAreCutInEveryMode) {
  for (const int mode : {1, 2}) {
    ToolpathBuilder b;
    b.Setup(Thinning(mode, 100.0), 0, kMinMove);
    b.AddPoint({0, 0, 0}, true, 25, false);
    b.AddLine({5, 0, 0}, true, 0);
    b.AddLine({6, 0, 0}, true, 0);
    b.AddLine({2, 0, 0}, true, 0);
    b.EndProfile();
    b.ThinAllProfiles();
    EXPECT_EQ(b.FirstSet()[0].size(), 3u) << mode;  // two runs and the end marker
  }
}

TEST_F(Builder, ThinnedHeadsStayWithinToleranceOfEveryRawVertex) {
  // The fixed seed repeats the same paths on every run, so a failure can be reproduced from the
  // mode and round in its message.
  std::mt19937 random(1234);
  std::normal_distribution<double> wobble(0.0, 0.01);
  for (const int mode : {1, 2}) {
    for (int round = 0; round < 10; ++round) {
      const double tolerance = 0.005;
      ToolpathBuilder b;
      b.Setup(Thinning(mode, tolerance), 0, kMinMove);
      std::vector<CVector3d> raw;
      CVector3d p{0, 0, 0};
      b.AddPoint(p, true, 25, false);
      raw.push_back(p);
      double heading = 0.0;
      for (int i = 0; i < 300; ++i) {
        // Rounds 0, 3, 6 and 9 turn by 0.02 per step of 0.05, which is a curve of radius about
        // 2.5. The other rounds only wander, so both bent and nearly straight paths are thinned.
        heading += (round % 3 == 0 ? 0.02 : 0.0) + wobble(random);
        p = p + CVector3d{0.05 * std::cos(heading), 0.05 * std::sin(heading), 0.0};
        b.AddLine(p, true, 0);
        raw.push_back(p);
      }
      b.EndProfile();
      b.ThinAllProfiles();
      // Every raw vertex lies within tolerance of the head of the entry that holds its move.
      std::size_t next = 1;
      // Thinning keeps the raw moves inside the entry whose head replaces them, so each move can
      // be measured against its own head. Measuring against the nearest head of the profile would
      // hide a move filed under the wrong entry.
      for (BuilderEntry& e : b.FirstSet()[0]) {
        if (e.Kind() != MoveKind::Line && e.Kind() != MoveKind::ArcXY) continue;
        for (ToolpathMove& m : e.moves) {
          const CVector3d q = m.EndPoint();
          double d;
          if (e.Kind() == MoveKind::Line) {
            // The distance is taken to the segment and not to the endless line, so a vertex that
            // overshoots the end of the head counts as a deviation.
            d = std::sqrt(SquaredDistancePointToSegment(q, e.head.StartPoint(), e.head.EndPoint()));
          } else {
            // For an arc the deviation is the difference between the vertex's distance from the
            // centre and the radius. XY is enough because the whole path lies at height 0.
            const CVector2d r = CVector2d{q.x, q.y} - e.head.arc.centre;
            d = std::fabs(std::sqrt(r.Dot(r)) - e.head.arc.radius);
          }
          // The small factor only absorbs rounding, for vertices that lie right at the tolerance.
          EXPECT_LE(d, tolerance * 1.0001) << "mode " << mode << " round " << round;
          ++next;
        }
      }
      // Guards against the loop above passing because it saw too few moves. There are 301 raw
      // points and next starts at 1, so at least 299 moves must have been measured.
      EXPECT_GE(next, raw.size() - 1);
      EXPECT_LT(b.FirstSet()[0].size(), raw.size() / 3) << "thinning kept nearly every move";
    }
  }
}

// The vertices lie on a quarter circle of radius 10, 3 degrees apart, so in the flat case one arc
// fits them all. In the other case the middle vertex is lifted by 0.001. That is less than the
// tolerance of 0.005, yet it must still prevent the single arc: an arc needs equal heights, not
// heights within tolerance.
TEST_F(Builder, ArcsFitRunsAtOneHeightOnly) {
  for (const bool lifted : {false, true}) {
    ToolpathBuilder b;
    b.Setup(Thinning(2, 0.005), 0, kMinMove);
    b.AddPoint({10, 0, 0}, true, 25, false);
    for (int i = 1; i <= 30; ++i) {
      const double a = i * (kPi / 2.0) / 30.0;
      b.AddLine({10 * std::cos(a), 10 * std::sin(a), lifted && i == 15 ? 0.001 : 0.0}, true, 0);
    }
    b.EndProfile();
    b.ThinAllProfiles();
    const BuilderEntry& first = b.FirstSet()[0].front();
    if (!lifted) {
      EXPECT_EQ(first.Kind(), MoveKind::ArcXY);
      EXPECT_NEAR(first.head.arc.radius, 10.0, 0.01);
      // The one arc and the end marker.
      EXPECT_EQ(b.FirstSet()[0].size(), 2u);
    } else {
      // The lifted vertex keeps any one arc from standing for the whole run.
      EXPECT_GT(b.FirstSet()[0].size(), 2u);
    }
  }
}

// One head has to stand for moves that disagree. Classes 1, 0, 0 give the head class 1, and
// directions that are not all alike give 0 instead of 1 or -1.
TEST_F(Builder, ClassesAndDirectionsOfThinnedEntries) {
  builder.Setup(Thinning(1, 100.0), 0, kMinMove);
  builder.AddPoint({0, 0, 0}, true, 25, false);
  builder.AddLine({1, 0, 0}, true, 1);
  builder.AddLine({2, 0, 0}, false, 0);
  builder.AddLine({3, 0, 0}, false, 0);
  builder.EndProfile();
  builder.ForgetFlagAndClassChanges();  // keep the run in one entry
  builder.ThinAllProfiles();
  const BuilderEntry& e = builder.FirstSet()[0].front();
  EXPECT_EQ(e.head.moveClass, 1);
  EXPECT_EQ(e.head.direction, 0);
}

// The entry is put together by hand so that its first move is a point marker, with a head that
// spans only the two lines. FindSplit is called directly and learns of the marker through the
// flags.
TEST_F(Builder, ARunStartingWithAMarkerIsCutAfterIt) {
  BuilderEntry entry;
  entry.moves.push_back(ToolpathMove::MakePoint({0, 0, 0}, 7, 1, 0, true));
  entry.moves.push_back(ToolpathMove::MakeLine({0, 0, 0}, {1, 0, 0}, 1, 0, true));
  entry.moves.push_back(ToolpathMove::MakeLine({1, 0, 0}, {2, 0, 0}, 1, 0, true));
  entry.head = ToolpathMove::MakeLine({0, 0, 0}, {2, 0, 0}, 1, 0, true);
  ThinningFlags flags;
  flags.marker = true;
  SplitPosition position;
  ASSERT_TRUE(builder.FindSplit(entry, Thinning(1), flags, position));
  // The cut is named by a move and a fraction along it. Fraction 1 on the first move means the end
  // of the marker, so the lines after it form their own run. The position is an iterator into
  // entry.moves, so the entry has to outlive it.
  EXPECT_EQ(position.move, entry.moves.begin());
  EXPECT_EQ(position.fraction, 1.0);
}

// Start and end are given as points on the unit circle, matching the radius of 1.0 passed to
// AddHelix. Equal points at one height count as a full turn and give four arcs, while an end above
// the start gives no arcs at all.
TEST_F(Builder, HelixTurnsFollowThePitch) {
  struct Case {
    const char* name;
    double startAngle, endAngle, startZ, endZ, pitch;
    std::size_t arcs;
  };
  const std::vector<Case> cases = {{"QuarterTurnDown", 0.0, kPi / 2.0, 10.0, 0.0, 4.0, 10},
                                   {"FullTurnAtOneHeight", 0.0, 0.0, 0.0, 0.0, 4.0, 4},
                                   {"EndAbove", 0.0, 0.0, 0.0, 5.0, 4.0, 0}};
  for (const Case& c : cases) {
    ToolpathBuilder b;
    b.Setup(Thinning(0), 0, kMinMove);
    b.AddHelix({std::cos(c.startAngle), std::sin(c.startAngle)}, c.startZ, {std::cos(c.endAngle), std::sin(c.endAngle)},
               c.endZ, {0, 0}, 1.0, false, c.pitch, false);
    std::size_t arcs = 0;
    for (const BuilderProfile& p : b.FirstSet())
      for (const BuilderEntry& e : p) arcs += e.Kind() == MoveKind::ArcXY;
    EXPECT_EQ(arcs, c.arcs) << c.name;
  }
  ToolpathBuilder b;
  b.Setup(Thinning(0), 0, kMinMove);
  // No number of turns with pitch 0 can cover the drop of 10, so the call has to throw.
  // ADD_FAILURE is reached only if it returns, and an exception of another type is not caught here
  // and fails the test as well.
  try {
    b.AddHelix({1, 0}, 10, {0, 1}, 0, {0, 0}, 1.0, false, 0.0, false);
    ADD_FAILURE() << "a zero pitch was accepted";
  } catch (const CExceptionSourceLocation&) {
  }
}

// With followFlagChanges the three lines get the directions 1, -1, 1. The middle one is a break
// and belongs to no frag, so the lines on either side of it become two frags of one toolpath.
TEST_F(Builder, StoredToolpathIsCutIntoFragsAndTheBuilderCleared) {
  builder.Setup(Thinning(0), 0, kMinMove);
  builder.Options().followFlagChanges = 1;
  builder.AddPoint({0, 0, 0}, true, 25, false);
  builder.AddLine({4, 0, 0}, true, 0);
  builder.AddLine({4, 4, 0}, false, 0);  // a break move
  builder.AddLine({0, 4, 0}, true, 0);
  builder.EndProfile();
  EntityList frags(false);
  CEntityKey key;
  builder.StoreToolpath(key, Db(), frags, ToolpathType::Mill, nullptr, 1000);
  ASSERT_FALSE(key.IsNull());
  EXPECT_TRUE(builder.FirstSet().empty());
  EXPECT_EQ(frags.GetCount(), 2);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(Db(), key, true);
  EXPECT_EQ(toolpath->toolpathValue, 1000);
  EXPECT_TRUE(Db()->IsEntityChanged(key));

  ToolpathBuilder nothing;
  nothing.Setup(Thinning(0), 0, kMinMove);
  nothing.AddPoint({0, 0, 0}, true, 25, false);
  nothing.EndProfile();
  // Starts as a non-null key so the check below can tell that StoreToolpath resets it when there
  // is nothing to store. The builder is cleared in that case too.
  CEntityKey none(5);
  EntityList unchanged(false);
  nothing.StoreToolpath(none, Db(), unchanged, ToolpathType::Mill, nullptr, 1000);
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(unchanged.GetCount(), 0);
  EXPECT_TRUE(nothing.FirstSet().empty());
}

// Two closed triangles, with legs of 1 and 5, are collected as separate profiles and stored in one
// call with a minimum of 2.0. Only the larger one yields a key.
TEST_F(Builder, BoundariesSmallerThanTheMinimumAreNotStored) {
  builder.Setup(Thinning(0), 0, kMinMove);
  for (const double size : {1.0, 5.0}) {
    builder.AddPoint({0, 0, 3}, true, 13, false);
    for (const CVector3d p : {CVector3d{size, 0, 3}, CVector3d{size, size, 3}, CVector3d{0, 0, 3}}) builder.AddLine(p, true, 0);
    builder.EndProfile();
  }
  EntityList keys(false);
  builder.StoreBoundaries(Db(), keys, CString(u"Outline"), 2.0);
  ASSERT_EQ(keys.GetCount(), 1);
  // The keys handed back are those of frags; the boundary itself is reached through the frag's
  // sourceKey.
  const auto frag = Frag(keys[0]);
  const CTypedDtbObjectPtrR<CTessBoundary> boundary(Db(), frag->sourceKey, true);
  EXPECT_TRUE(boundary->points.planar);
  EXPECT_EQ(boundary->box.zmax, 0.0f);  // boundary points lose their height
  // Unlike StoreToolpath, StoreBoundaries leaves the profiles in the builder, so a caller that
  // reuses it still has them.
  EXPECT_FALSE(builder.FirstSet().empty());
}

// The frag has a line from (0,0) to (2,0) and a quarter arc about (2,1) to (3,1), all at height 1.
// AddFrag reports 2, one for each move and none for the centre, and the last argument lifts
// everything by 1 to height 2.
TEST_F(Builder, FragProfileReproducesTheFragRaised) {
  const CEntityKey frag = CutIntoFrags(MakeToolpath({{{V(0, 0, 1), V(2, 0, 1), Centre(2, 1, 1, 5), V(3, 1, 1)}}}))[0];
  EvaluatorHolder<EvaToolpathFrag> eva = Evaluator(frag);
  builder.Setup(Thinning(0), 0, kMinMove);
  EXPECT_EQ(builder.AddFrag(*eva, true, false, 1.0f), 2);
  const BuilderProfile& p = builder.FirstSet()[0];
  EXPECT_EQ(p.front().head.StartPoint(), CVector3d(0, 0, 2));
  EXPECT_EQ(std::next(p.begin())->Kind(), MoveKind::ArcXY);
  EXPECT_EQ(std::next(p.begin())->head.EndPoint(), CVector3d(3, 1, 2));
}
