// The moves of unthinned entries, which share their entry's head: read through a const list they are the
// head, and cutting, copying or changing an entry behaves as if each list held a copy of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

namespace {

constexpr double kMinMove = static_cast<double>(0.0003f);

void ExpectSameMove(const ToolpathMove& a, const ToolpathMove& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.direction, b.direction);
  EXPECT_EQ(a.moveClass, b.moveClass);
  EXPECT_EQ(a.StartPoint(), b.StartPoint());
  EXPECT_EQ(a.EndPoint(), b.EndPoint());
  EXPECT_EQ(a.sweep, b.sweep);
}

// A square of lines and, from its last corner, an arc of 172 degrees about (5, 0): one move each, unthinned.
void BuildUnthinned(ToolpathBuilder& b) {
  b.Setup(ToolpathBuilderParameters(), 0, kMinMove);
  b.AddPoint({0, 0, 0}, true, 25, false);
  b.AddLineTo({10, 0, 0}, true);
  b.AddLineTo({10, 10, 0}, false);
  b.AddLineTo({0, 10, 0}, true);
  b.AddLineTo({0, 0, 0}, true);
  const double a = kPi - 172.0 * kPi / 180.0;
  b.AddArcXY({5 + 5 * std::cos(a), 5 * std::sin(a), 0}, {5, 0}, 5, true, 0, true, 0);
  b.EndProfile();
}

TEST(BuilderMoves, EachUnthinnedEntryHoldsOneMoveEqualToItsHead) {
  ToolpathBuilder b;
  BuildUnthinned(b);
  ASSERT_EQ(b.FirstSet().size(), 1u);
  int geometric = 0;
  for (const BuilderEntry& e : std::as_const(b.FirstSet()[0])) {
    if (e.Kind() != MoveKind::Line && e.Kind() != MoveKind::ArcXY) continue;
    ++geometric;
    ASSERT_EQ(e.moves.size(), 1u);
    ExpectSameMove(e.moves.front(), e.head);
    int walked = 0;
    for (auto it = e.moves.rbegin(); it != e.moves.rend(); ++it) ++walked;
    EXPECT_EQ(walked, 1);
  }
  EXPECT_EQ(geometric, 5);
}

TEST(BuilderMoves, CuttingAnUnthinnedArcGivesEachHalfItsOwnMove) {
  ToolpathBuilder b;
  BuildUnthinned(b);
  BuilderProfile& profile = b.FirstSet()[0];
  auto arc = profile.begin();
  while (arc != profile.end() && arc->Kind() != MoveKind::ArcXY) ++arc;
  ASSERT_NE(arc, profile.end());
  const ToolpathMove whole = arc->head;
  ASSERT_TRUE(b.CutEntryOnce(profile, arc));
  const BuilderEntry& first = *arc;
  const BuilderEntry& second = *std::next(arc);
  ASSERT_EQ(first.moves.size(), 1u);
  ASSERT_EQ(second.moves.size(), 1u);
  ExpectSameMove(first.head, first.moves.front());
  ExpectSameMove(second.head, second.moves.front());
  EXPECT_EQ(first.head.StartPoint(), whole.StartPoint());
  EXPECT_EQ(second.head.EndPoint(), whole.EndPoint());
  EXPECT_EQ(first.head.EndPoint(), second.head.StartPoint());
  EXPECT_NEAR(first.head.sweep + second.head.sweep, whole.sweep, 1e-12);
  EXPECT_NEAR(first.head.sweep, whole.sweep / 2.0, 1e-9);
}

TEST(BuilderMoves, CopiesAndChangesLeaveOtherEntriesAlone) {
  ToolpathBuilder b;
  BuildUnthinned(b);
  BuilderEntry& original = b.FirstSet()[0].front();
  ASSERT_TRUE(original.moves.SharesHead());
  const ToolpathMove before = original.head;

  // A copy holds its own move: changing the original's head afterwards does not reach it.
  const BuilderEntry copy = original;
  original.head = ToolpathMove::MakeLine({1, 1, 1}, {2, 2, 2}, 1, 0, true);
  ExpectSameMove(copy.moves.front(), before);
  ExpectSameMove(copy.head, before);

  // A move changed through a mutable list is the list's own: the head keeps what it was.
  BuilderEntry& next = *std::next(b.FirstSet()[0].begin());
  const ToolpathMove head = next.head;
  next.moves.front() = ToolpathMove::MakeLine({7, 7, 7}, {8, 8, 8}, -1, 0, true);
  ExpectSameMove(next.head, head);
  EXPECT_EQ(std::as_const(next.moves).front().StartPoint(), (CVector3d{7, 7, 7}));
  EXPECT_EQ(next.moves.size(), 1u);

  // A moved entry keeps the move it stood for.
  BuilderEntry& third = *std::next(b.FirstSet()[0].begin(), 2);
  const ToolpathMove thirdHead = third.head;
  const BuilderEntry moved = std::move(third);
  third.head = ToolpathMove();
  ASSERT_EQ(moved.moves.size(), 1u);
  ExpectSameMove(moved.moves.front(), thirdHead);
}

}  // namespace
