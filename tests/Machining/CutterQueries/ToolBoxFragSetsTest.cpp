// Tool box sets over stored entities: collections of frags walked through their frags' moves, lists of frag
// keys, waterline toolpaths and the toolpaths of every level; members that are no frags and keys that are no
// toolpaths are refused; the tool of a collection gives the set its cutter.

#include <gtest/gtest.h>

#include <random>

#include "Database/CollectionRegistration.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Machining/CutterQueries/ToolBoxEvaluators.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Evaluators/TessMemberServices.h"
#include "Machining/ToolBoxFixtures.h"
#include "Machining/ToolpathCollectionFixture.h"

using namespace toolpath_testing;

namespace {

class ToolBoxFragSetsTest : public ToolpathCollectionTest {
protected:
  // Turns a refusal into a value a test can compare: the id carried by the
  // CExceptionSourceLocation that `run` throws, or 0 when it returns normally. An exception of any
  // other type is not caught here and fails the test by itself.
  template <class Fn>
  int MessageOf(Fn run) {
    try {
      run();
    } catch (const CExceptionSourceLocation& e) {
      return e.MessageId();
    }
    return 0;
  }
};

// The moves of the subpaths as the test wrote them: every straight piece, in order.
std::vector<std::pair<CVector3d, CVector3d>> DirectSegments(const std::vector<Subpath>& subpaths) {
  std::vector<std::pair<CVector3d, CVector3d>> out;
  // The inner loop starts at 1 and pairs each vertex with the one before it, so n vertices give n
  // - 1 segments, and a subpath of one vertex or none gives nothing. No segment joins the end of
  // one subpath to the start of the next.
  for (const Subpath& s : subpaths)
    for (std::size_t i = 1; i < s.vertices.size(); ++i) out.push_back({s.vertices[i - 1].point, s.vertices[i].point});
  return out;
}

}  // namespace

TEST_F(ToolBoxFragSetsTest, CollectionSetWalksEveryMemberFragsMoves) {
  // Three vertices and two vertices give 2 + 1 = 3 expected segments, with a gap between the
  // subpaths that must not show up as a move.
  const std::vector<Subpath> subpaths = {{{V(0, 0, 1), V(4, 0, 1), V(4, 3, 2)}}, {{V(-2, 5, 0), V(-6, 8, 0)}}};
  const EntityList frags = CutIntoFrags(MakeToolpath(subpaths));
  // The same frags go under each collection type, so a difference between the sets can come from
  // the type alone. Of these three, only Boundary raises elementFlag.
  for (std::int32_t type : {CollectionType::Boundary, CollectionType::Toolpath, CollectionType::MachiningPasses}) {
    SCOPED_TRACE(type);
    const CEntityKey key = Collection(type, frags);
    const std::unique_ptr<ToolBoxSet> set = CreateToolBoxEvaluator(Db(), key);
    ASSERT_TRUE(set);
    const auto* fragSet = dynamic_cast<const EvaToolBoxFrags*>(set.get());
    ASSERT_NE(fragSet, nullptr);
    EXPECT_EQ(fragSet->frags.size(), 2u);
    EXPECT_EQ(set->elementFlag, type == CollectionType::Boundary);
    // Both bounds come from the last vertex of the second subpath, (-6, 8, 0), so a box taken from
    // the first frag alone would fail here.
    EXPECT_EQ(set->box.xmin, -6.0f);
    EXPECT_EQ(set->box.ymax, 8.0f);
    toolbox_test::Recorder<> recorder;
    TraverseToolBoxSet(recorder, set.get(), -1, CQuaternion(), false);
    const auto expected = DirectSegments(subpaths);
    // The count has to stop the test on a mismatch, because the loop below indexes the recorded
    // calls by the expected segments.
    ASSERT_EQ(recorder.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(recorder.calls[i].op, "segment");
      EXPECT_EQ(recorder.calls[i].a, expected[i].first);
      EXPECT_EQ(recorder.calls[i].b, expected[i].second);
    }
    // Also as the machining evaluator of the type.
    EvaluatorHolder<EvaToolBoxFrags> evaluator;
    evaluator.Assign(CreateTessEvaluator(Db(), key, CQuaternion(), 0));
    EXPECT_EQ(evaluator->frags.size(), 2u);
  }
}

TEST_F(ToolBoxFragSetsTest, QueriesOverACollectionMatchBruteForceWithAndWithoutGrid) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> where(0.0, 50.0);
  std::vector<Subpath> subpaths(6);
  // Eight vertices give 7 segments per subpath, 42 in all. The coordinates are narrowed to float
  // before the toolpath is made, and the brute force reads these same vertices, so rounding cannot
  // separate the two sides.
  for (Subpath& s : subpaths)
    for (int k = 0; k < 8; ++k)
      s.vertices.push_back(V(static_cast<float>(where(rng)), static_cast<float>(where(rng)), 0));
  const CEntityKey key = Collection(CollectionType::Toolpath, CutIntoFrags(MakeToolpath(subpaths)));
  const auto segments = DirectSegments(subpaths);
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid);
    const std::unique_ptr<ToolBoxSet> set = CreateToolBoxEvaluator(Db(), key);
    if (grid) {
      set->BuildBoxes(nullptr, true, 3.0f, 0.0f);
      // Without this check a grid that failed to build would let the second pass go through as a
      // repeat of the first.
      ASSERT_TRUE(set->built);
    }
    for (int q = 0; q < 50; ++q) {
      // The generator runs on across both passes, so they probe different points. Each pass is
      // held against the brute force, not against the other pass.
      const CVector2d p{where(rng), where(rng)};
      double nearest = 1e300, farthest = 0.0;
      for (const auto& [a, b] : segments) {
        const CVector2d d{b.x - a.x, b.y - a.y}, pa{p.x - a.x, p.y - a.y};
        // The foot of the perpendicular is clamped to the segment's ends. For a = (0, 0), b = (4,
        // 0), p = (6, 3), t = 24 / 16 = 1.5 becomes 1, r = (2, 3) and the distance is about 3.606.
        // A segment of zero length in XY would divide by zero.
        const double t = std::clamp(pa.Dot(d) / d.Dot(d), 0.0, 1.0);
        const CVector2d r = pa - d * t;
        nearest = std::min(nearest, std::sqrt(r.Dot(r)));
        // Distance to a point is convex along a straight segment, so its maximum lies at an end
        // and no interior point needs testing.
        farthest = std::max({farthest, std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y)});
      }
      int tag = 0;
      // The 100 passed in exceeds the diagonal of the 50 by 50 square, about 70.7, so every true
      // distance here lies below it.
      EXPECT_NEAR(DistanceToToolBoxSet2d(p, 100.0, set.get(), 1, -1, &tag), nearest, 1e-9);
      EXPECT_NEAR(MaxDistanceToToolBoxSet(p, set.get()), farthest, 1e-9);
    }
  }
}

TEST_F(ToolBoxFragSetsTest, MemberThatIsNoFragIsRefused) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0)}}});
  // The toolpath's own key is listed instead of the frags cut from it. The collection route and
  // the plain list route must both refuse it with the same message.
  const CEntityKey key = Collection(CollectionType::Toolpath, EntityList(false, {toolpath}));
  EXPECT_EQ(MessageOf([&] { CreateToolBoxEvaluator(Db(), key); }), ToInt(MessageId::EntityWrongTypeInEvaluator));
  EXPECT_EQ(MessageOf([&] { CreateToolBoxFragsOfList(Db(), EntityList(false, {toolpath})); }),
            ToInt(MessageId::EntityWrongTypeInEvaluator));
}

TEST_F(ToolBoxFragSetsTest, CollectionWithoutAKnownToolKeepsTheEmptyCutter) {
  const EntityList frags = CutIntoFrags(MakeToolpath({{{V(0, 0), V(1, 0)}}}));
  for (const CToolpathToolData& tool : {CToolpathToolData(), CToolpathToolData::Unset(0.1, 0.2, 0.3)}) {
    const std::unique_ptr<ToolBoxSet> set = CreateToolBoxEvaluator(Db(), Collection(CollectionType::Toolpath, frags, tool));
    EXPECT_EQ(set->cutter.kind, CCutterShape::Unset);
    EXPECT_EQ(set->cutter.radius, 0.0);
  }
}

TEST_F(ToolBoxFragSetsTest, CollectionWithABallToolGetsItsCutter) {
  const EntityList frags = CutIntoFrags(MakeToolpath({{{V(0, 0), V(1, 0)}}}));
  RealList state;
  const CToolpathToolData ball(3.0, 6.0, 0.0, 3.0, 20.0, 6.0, 0, 40.0, 0, 0, 0, state, 0, 0, 0);
  const std::unique_ptr<ToolBoxSet> set = CreateToolBoxEvaluator(Db(), Collection(CollectionType::Toolpath, frags, ball));
  EXPECT_EQ(set->cutter.kind, CCutterShape::Ball);
  EXPECT_EQ(set->cutter.radius, 3.0);
  EXPECT_EQ(set->cutter.cornerRadius, 3.0);
}

TEST_F(ToolBoxFragSetsTest, EmptyListGivesAnEmptySet) {
  const auto set = CreateToolBoxFragsOfList(Db(), EntityList(false));
  EXPECT_TRUE(set->frags.empty());
  EXPECT_TRUE(set->box.IsEmpty());
  toolbox_test::Recorder<> recorder;
  TraverseToolBoxSet(recorder, set.get(), -1, CQuaternion(), false);
  EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ToolBoxFragSetsTest, BoundaryListTakesTheCallersOffsetCutterAndFlags) {
  const EntityList frags = CutIntoFrags(MakeToolpath({{{V(0, 0, 1), V(2, 0, 1)}}}));
  // The two flags get opposite values, so the checks on tagged and takeAllMoves would notice them
  // being swapped. elementFlag comes out set, as it does for a Boundary collection.
  const auto set = CreateToolBoxBoundariesOfList(Db(), frags, 0.5, CCutterShape(3.0, 1.0), true, false);
  EXPECT_EQ(set->cutter.radius, 3.0);
  EXPECT_TRUE(set->tagged);
  EXPECT_FALSE(set->takeAllMoves);
  EXPECT_TRUE(set->elementFlag);
  toolbox_test::Recorder<> recorder;
  TraverseToolBoxSet(recorder, set.get(), -1, CQuaternion(), false);
  ASSERT_EQ(recorder.calls.size(), 1u);
  // The offset raises every point walked.
  EXPECT_EQ(recorder.calls[0].a, CVector3d(0, 0, 1.5));
}

TEST_F(ToolBoxFragSetsTest, WaterlineToolpathIsWalkedAsItsPolylines) {
  const CEntityKey waterline = MakeToolpath({{{V(0, 0, 2), V(3, 4, 2)}}}, ToolpathType::Waterline);
  const std::unique_ptr<ToolBoxSet> set = CreateToolBoxEvaluator(Db(), waterline);
  ASSERT_TRUE(set);
  // The far end gives sqrt(9 + 16) = 5. Height plays no part: counting z = 2 would give about
  // 5.39.
  EXPECT_DOUBLE_EQ(MaxDistanceToToolBoxSet({0, 0}, set.get()), 5.0);
}

TEST_F(ToolBoxFragSetsTest, TotalProfileAreaPassesOverZeroKeysAndRefusesOtherEntities) {
  const CEntityKey mill = MakeToolpath({{{V(0, 0, 2), V(6, 8, 2)}}});
  // Two keys go in and one holder comes out, since the zero key is skipped rather than refused.
  const auto set = CreateToolBoxTotalProfileArea(Db(), EntityList(false, {CEntityKey(), mill}), 2.0, false);
  EXPECT_EQ(set->holders.size(), 1u);
  EXPECT_EQ(set->height, 2.0);
  EXPECT_DOUBLE_EQ(MaxDistanceToToolBoxSet({0, 0}, set.get()), 10.0);
  // With the area flag a toolpath that has no region outlines is a null entry, walked as nothing.
  const auto areas = CreateToolBoxTotalProfileArea(Db(), EntityList(false, {mill}), 2.0, true);
  ASSERT_EQ(areas->linears.size(), 1u);
  EXPECT_EQ(areas->linears[0], nullptr);
  // With nothing to walk the largest distance stays at 0, so a caller cannot tell an empty set
  // from one lying on the point by this value alone.
  EXPECT_EQ(MaxDistanceToToolBoxSet({0, 0}, areas.get()), 0.0);
  const CEntityKey frag = CutIntoFrags(mill)[0];
  // A frag is a valid member of a collection but not of this list, which wants toolpaths. The
  // refusal carries a different message id from the one for a non-frag member.
  EXPECT_EQ(MessageOf([&] { CreateToolBoxTotalProfileArea(Db(), EntityList(false, {frag}), 0.0, false); }),
            ToInt(MessageId::RecordNotOfTheExpectedType));
}
