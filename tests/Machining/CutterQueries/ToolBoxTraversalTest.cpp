/*
 * Checks which pieces the tool box traversals hand to a visitor, in what order, with which tags
 * and with which "continues" flag. A recorder stores the calls and Ops squeezes them into a short
 * string that the tests compare with a hand-worked one. The tests cover raw polylines, lists of
 * frags, area-clearance loops, waterline and profile areas, and finally the walk over grid cells.
 * Tags follow one pattern in the raw, frag and waterline walks, index + count x position, while
 * the area-clearance walks carry the loop index instead.
 */
#include <gtest/gtest.h>

#include "Machining/CutterQueries/ToolBoxTraversal.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Machining/ToolBoxFixtures.h"

using namespace toolbox_test;

namespace {

using WholeRecorder = Recorder<ToolBoxArcRule::Whole>;
using SplitRecorder = Recorder<ToolBoxArcRule::Split>;

// Gives the first letter of the call, the tag, then + if the piece continues the one before or -
// if it starts afresh. Vertex visits and vertical arcs both show as v. Each entry ends in a space,
// so expected strings need the trailing one.
std::string Ops(const std::vector<Call>& calls) {
  std::string s;
  for (const auto& c : calls) s += c.op.substr(0, 1) + std::to_string(c.tag) + (c.continues ? "+" : "-") + " ";
  return s;
}

TEST(RawPolylineWalk, FragBreakSuppressesThePieceEndingOnIt) {
  // Words 0-5, word 3 carrying the break marker.
  for (const bool takeAll : {false, true}) {
    RawPaths paths;
    std::vector<CGridVal> words;
    for (int i = 0; i < 6; ++i) words.push_back(GridVal::Make(paths.Point(i, 0, 0), 0, i == 3 ? 4 : 0));
    paths.Add(words);
    auto set = paths.MakeSet(takeAll);
    WholeRecorder v;
    TraverseToolBoxSet(v, set.get(), -1, CQuaternion(), false);
    // With one polyline the tag is the word index. The piece ending on word 3 is dropped, and the
    // next, s4, starts a new chain; with takeAll the marker has no effect.
    EXPECT_EQ(Ops(v.calls), takeAll ? "s1- s2+ s3+ s4+ s5+ " : "s1- s2+ s4- s5+ ") << takeAll;
  }
}

TEST(RawPolylineWalk, ArcsAndTagsFollowTheWordPositions) {
  // Polyline 1 of 2: A, c, B, D with c a planar centre, then a vertical arc E, v, F.
  RawPaths paths;
  paths.AddChain({{0, 0, 0}, {1, 0, 0}});
  const int a = paths.Point(0, 0, 0), c = paths.Point(1, 0, 0), b = paths.Point(2, 0, 0), d = paths.Point(3, 0, 0),
            v = paths.Point(3, 0, 1), f = paths.Point(3, 0, 2);
  paths.Add({GridVal::Make(a), GridVal::Make(c, 4), GridVal::Make(b), GridVal::Make(d), GridVal::Make(v, 6),
             GridVal::Make(f)});
  auto set = paths.MakeSet();
  WholeRecorder rec;
  TraverseToolBoxSet(rec, set.get(), -1, CQuaternion(), false);
  ASSERT_EQ(rec.calls.size(), 4u);
  // An arc is tagged by its centre word and a straight piece by its end word: the arc A-B is 1 + 2
  // x 1 = 3, B-D is 1 + 2 x 3 = 7. The leading s2 is word 1 of polyline 0.
  EXPECT_EQ(Ops(rec.calls), "s2- a3- s7+ v9+ ");
  EXPECT_TRUE(rec.calls[1].flag);
  // For an arc, c holds the end point B; the centre is (1, 0, 0).
  EXPECT_EQ(rec.calls[1].c, CVector3d(2, 0, 0));
  EXPECT_TRUE(rec.calls[3].flag);
  // The tag names the polyline and the word: 9 = 1 + 2 x 4.
  EXPECT_EQ(rec.calls[3].tag % 2, 1);
  EXPECT_EQ(rec.calls[3].tag / 2, 4);
}

TEST(RawPolylineWalk, BrokenArcEndRestartsTheChain) {
  RawPaths paths;
  const int a = paths.Point(0, 0, 0), c = paths.Point(1, 0, 0), b = paths.Point(2, 0, 0), d = paths.Point(3, 0, 0);
  paths.Add({GridVal::Make(a), GridVal::Make(c, 5), GridVal::Make(b, 0, 4), GridVal::Make(d)});
  auto set = paths.MakeSet(false);
  WholeRecorder rec;
  TraverseToolBoxSet(rec, set.get(), -1, CQuaternion(), false);
  // The arc, tag 1, ends on the marked word and is dropped whole, so the segment B-D has nothing
  // to continue.
  EXPECT_EQ(Ops(rec.calls), "s3- ");
}

FragMove Move(const CVector3d& a, const CVector3d& b) { return ListedFrag::Straight(a, b); }

// Takes over the frags. Their order in the list becomes the index used in the tags.
std::unique_ptr<EvaToolBoxFrags> FragSet(std::vector<std::unique_ptr<ListedFrag>> frags) {
  auto set = std::make_unique<EvaToolBoxFrags>(nullptr, CEntityKey(), 0);
  for (auto& f : frags) set->frags.push_back(std::move(f));
  return set;
}

TEST(FragWalk, ZeroLengthMovesAreSkippedAndJoinsContinue) {
  auto frag = std::make_unique<ListedFrag>();
  frag->moves = {Move({0, 0, 0}, {0, 0, 0}), Move({0, 0, 0}, {1, 0, 0}), Move({1, 0, 0}, {1, 0, 0}),
                 Move({1, 0, 0}, {2, 0, 0})};
  std::vector<std::unique_ptr<ListedFrag>> list;
  list.push_back(std::move(frag));
  auto set = FragSet(std::move(list));
  WholeRecorder rec;
  TraverseToolBoxSet(rec, set.get(), -1, CQuaternion(), true);
  // Vertices: the first start, then every end; moves tagged index + count x code index.
  EXPECT_EQ(Ops(rec.calls), "v0- v0- v0- s3- s7+ ");
  EXPECT_EQ(rec.calls[0].a, CVector3d(0, 0, 0));
  EXPECT_EQ(rec.calls[2].a, CVector3d(2, 0, 0));
}

TEST(FragWalk, ArcRulesAndRotation) {
  const CQuaternion quarter(CVector3d(0, 0, 1), kHalfPi);
  const CVector3d s(1, 0, 0), c(0, 0, 0), e(0, 1, 0);
  for (const bool rotated : {false, true}) {
    std::vector<std::unique_ptr<ListedFrag>> list;
    list.push_back(std::make_unique<ListedFrag>());
    list.back()->moves = {ListedFrag::Planar(s, c, e, false), Move(e, {0, 2, 0}),
                          ListedFrag::Vertical({0, 2, 0}, {0, 2, 1}, {0, 2, 2}, true)};
    auto set = FragSet(std::move(list));
    const CQuaternion rotation = rotated ? quarter : CQuaternion();
    SplitRecorder split;  // tolerance -1: one chord
    TraverseToolBoxSet(split, set.get(), -1, rotation, false);
    ASSERT_EQ(Ops(split.calls), "s1- s3+ v5+ ");
    // Under the split rule the arc comes as a chord with its ends already rotated, like the
    // straight move after it.
    const CVector3d rs = rotation.Rotate(s), re = rotation.Rotate(e);
    EXPECT_NEAR(split.calls[0].a.x, rs.x, 1e-7);
    EXPECT_NEAR(split.calls[0].b.y, re.y, 1e-7);
    EXPECT_NEAR(split.calls[1].a.x, re.x, 1e-7);
    // Vertical arcs and whole arcs arrive unrotated.
    EXPECT_EQ(split.calls[2].a, CVector3d(0, 2, 0));
    WholeRecorder whole;
    TraverseToolBoxSet(whole, set.get(), -1, rotation, false);
    ASSERT_EQ(Ops(whole.calls), "a1- s3+ v5+ ");
    // Also holds in the rotated pass, so a visitor that takes whole arcs has to apply the rotation
    // itself if it needs it.
    EXPECT_EQ(whole.calls[0].a, s);
  }
}

TEST(FragWalk, HelicalArcChordsRiseWithTheAngle) {
  std::vector<std::unique_ptr<ListedFrag>> list;
  list.push_back(std::make_unique<ListedFrag>());
  list.back()->moves = {ListedFrag::Planar({10, 0, 0}, {0, 0, 0}, {-10, 0, 4}, false)};
  auto set = FragSet(std::move(list));
  SplitRecorder rec;
  rec.tolerance = 0.1;
  TraverseToolBoxSet(rec, set.get(), -1, CQuaternion(), false);
  const int n = static_cast<int>(rec.calls.size());
  ASSERT_GT(n, 2);
  // The chord count follows from the tolerance and is not fixed here; what counts is equal steps
  // of angle with the height in step, so halfway round z is 2. Chord 0 is left out because it
  // continues nothing, and with i < n the angle stays below pi, where atan2 would jump to -pi.
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    EXPECT_NEAR(rec.calls[i].a.z, 4 * t, 1e-6);
    EXPECT_NEAR(std::atan2(rec.calls[i].a.y, rec.calls[i].a.x), kPi * t, 1e-6);
    EXPECT_TRUE(rec.calls[i].continues);
  }
}

TEST(FragWalk, LevelAndOffsetSetEveryHeight) {
  std::vector<std::unique_ptr<ListedFrag>> list;
  list.push_back(std::make_unique<ListedFrag>());
  list.back()->moves = {ListedFrag::Planar({1, 0, 7}, {0, 0, 9}, {0, 1, 3}, true)};
  list.back()->hasLevel = true;
  list.back()->level = 2.0;
  auto set = FragSet(std::move(list));
  set->zOffset = 0.5;
  WholeRecorder rec;
  TraverseToolBoxSet(rec, set.get(), -1, CQuaternion(), false);
  ASSERT_EQ(rec.calls.size(), 1u);
  // The level replaces the move's own heights 7, 9 and 3, and the offset is added on top: 2.0 +
  // 0.5. Both values are exact in binary, so equality is a fair test.
  EXPECT_EQ(rec.calls[0].a.z, 2.5);
  EXPECT_EQ(rec.calls[0].b.z, 2.5);
  EXPECT_EQ(rec.calls[0].c.z, 2.5);
}

TEST(FragWalk, RejectedFragGetsNoVisitAtAll) {
  std::vector<std::unique_ptr<ListedFrag>> list;
  for (int i = 0; i < 3; ++i) {
    list.push_back(std::make_unique<ListedFrag>());
    list.back()->moves = {Move({double(i), 0, 0}, {double(i), 1, 0})};
    list.back()->box = CBox3f(CVector3f(i, 0, 0), CVector3f(i, 1, 0));
  }
  auto set = FragSet(std::move(list));
  WholeRecorder rec;
  // This is the box of frag 1. Its two vertices must stay away as well as its move.
  rec.rejectBox = CBox3f(CVector3f(1, 0, 0), CVector3f(1, 1, 0));
  TraverseToolBoxSet(rec, set.get(), -1, CQuaternion(), true);
  // Frag 2 keeps its place in the tags: 2 + 3 x 1.
  EXPECT_EQ(Ops(rec.calls), "v0- v0- s3- v0- v0- s5- ");
}

// An area-clearance toolpath: one closed square polyline 0-1-2-3-0 with marks at 0 and 2.
struct AreaFixture {
  // The set keeps views into store and words. Both are declared before it, so they are destroyed
  // after it.
  MsArray store;
  std::vector<CGridVal> words;
  std::unique_ptr<EvaTessToolpathAreaClear> set = std::make_unique<EvaTessToolpathAreaClear>(nullptr, CEntityKey(), 0);

  explicit AreaFixture(std::vector<CVector3f> corners, std::vector<int> kinds = {}) {
    for (const auto& p : corners) store.Append(p);
    for (size_t i = 0; i < corners.size(); ++i)
      words.push_back(GridVal::Make(static_cast<int>(i), kinds.empty() ? 0 : kinds[i]));
    // Closes the polyline, so n corners give n + 1 words. It must come before the view is filled
    // in below, since a growing vector may move its buffer.
    words.push_back(GridVal::Make(0));
    CGridCView view;
    view.count = static_cast<int32_t>(words.size());
    view.contiguous = false;
    view.words = words.data();
    view.wordCount = view.count;
    set->toolpath.points = store.View();
    // The second, identical polyline shows up as extra calls if a walk goes beyond polyline 0.
    set->toolpath.polylines = {view, view};
    // One list for each polyline, both empty at first; tests that need marks fill marks[0].
    set->toolpath.marks = {{}, {}};
  }
  // Positions index words, not points; the coordinates are looked up through the word. Tests may
  // then move an end's x and y without changing where it sits on the polyline.
  CAreaClearBridge Node(int positionA, int positionB) {
    CAreaClearBridge node;
    node.a.vertex = positionA;
    node.b.vertex = positionB;
    const CVector3f pa = store.Get(GridVal::Index(words[positionA])), pb = store.Get(GridVal::Index(words[positionB]));
    node.a.x = pa.x;
    node.a.y = pa.y;
    node.b.x = pb.x;
    node.b.y = pb.y;
    return node;
  }
};

TEST(AreaClearWalk, WithoutNodesOnlyPolylineZeroOnceRound) {
  AreaFixture area({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  WholeRecorder rec;
  // With no nodes or faces there are no loops to choose from: index 3 is passed, yet the square
  // still comes, tagged 0.
  TraverseToolBoxSet(rec, area.set.get(), 3, CQuaternion(), false);
  EXPECT_EQ(Ops(rec.calls), "s0+ s0+ s0+ s0+ ");
  EXPECT_EQ(rec.calls[0].a, CVector3d(0, 0, 0));
  EXPECT_EQ(rec.calls[3].b, CVector3d(0, 0, 0));
}

TEST(AreaClearWalk, LoopEdgesRunFromTheLastReferenceAndCarryTheLoopIndex) {
  // Nodes a (0,1), b (2,3), c (4,5) on an eight-word hexagon-like polyline; loop 1 = [a, b, c].
  AreaFixture area({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}});
  area.set->toolpath.marks[0] = {0, 1, 2, 3, 4, 5};
  area.set->bridges = {area.Node(1, 2), area.Node(3, 4), area.Node(5, 6)};
  // Each edge leaves one node at its b position and reaches the next at its a position. Loop 0 is
  // left empty for the second walk below.
  area.set->faces = {{}, {{0, true}, {1, true}, {2, true}}};
  WholeRecorder rec;
  TraverseToolBoxSet(rec, area.set.get(), 1, CQuaternion(), false);
  // (c, a): from 6 round to 1; (a, b): 2 to 3; (b, c): 4 to 5.
  EXPECT_EQ(Ops(rec.calls), "s1+ s1+ s1+ s1+ s1+ ");
  EXPECT_EQ(rec.calls[0].a, CVector3d(0, 2, 0));
  EXPECT_EQ(rec.calls[2].b, CVector3d(1, 0, 0));
  EXPECT_EQ(rec.calls[3].a, CVector3d(2, 0, 0));
  EXPECT_EQ(rec.calls[4].b, CVector3d(1, 2, 0));
  WholeRecorder other;
  TraverseToolBoxSet(other, area.set.get(), 0, CQuaternion(), false);
  EXPECT_TRUE(other.calls.empty());
}

TEST(AreaClearWalk, EqualEndsDecideBetweenEmptyEdgeAndWholeLoop) {
  // The edge leaves the previous node at position 1, P = (1, 0), whose other end Q lies along +x; it reaches
  // the node at position 1 too. R, where the loop leaves the node, left of P-Q makes the edge empty.
  struct Case {
    float ry;
    size_t marks;
    size_t calls;
  };
  // With P = (1, 0), Q = (2, 0) and R = (1.5, ry), the cross product of Q - P and R - P equals ry.
  // For 2 R is on the left and the edge is empty; for -2 or 0 it is not, and the four sides are
  // walked. With a single mark the whole loop is walked even though R is on the left.
  for (const Case c : {Case{2.0f, 2, 0}, Case{-2.0f, 2, 4}, Case{0.0f, 2, 4}, Case{2.0f, 1, 4}}) {
    AreaFixture area({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    area.set->toolpath.marks[0].assign(c.marks, 1);
    CAreaClearBridge previous = area.Node(1, 0);
    previous.b.x = 2.0f;
    previous.b.y = 0.0f;
    CAreaClearBridge node = area.Node(1, 2);
    node.b.x = 1.5f;
    node.b.y = c.ry;
    WholeRecorder rec;
    // The false leaves the previous node from its a end, so b serves as Q; the true arrives at
    // this node's a end, so its b serves as R.
    WalkAreaClearEdge(area.set->toolpath, rec, previous, false, node, true, 0);
    EXPECT_EQ(rec.calls.size(), c.calls) << c.ry << " " << c.marks;
  }
}

TEST(AreaClearWalk, AnEndHeldByACentreWordRaisesInsteadOfLooping) {
  AreaFixture area({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 4, 0});
  WholeRecorder rec;
  // From position 1 towards position 2, the centre of the arc 1-2-3: stepped over every lap.
  EXPECT_THROW(WalkAreaClearToolpath(area.set->toolpath, rec, 0, 1, 2, 0), CException);
}

TEST(AreaPolylineWalk, WaterlineAndTotalProfileTags) {
  CTessLinearBase linear(0);
  for (int i = 0; i < 3; ++i) linear.points.Append(CVector3f(i, 0, 0));
  for (const int tag : {29, 30, 31}) {
    GridC polyline(tag);
    polyline.count = 2;
    polyline.contiguous = false;
    polyline.words = {GridVal::Make(0), GridVal::Make(1)};
    linear.polylines.push_back(polyline);
  }
  EvaToolBoxWaterlineArea waterline(nullptr, CEntityKey(), 0);
  waterline.linear = &linear;
  WholeRecorder w;
  TraverseToolBoxSet(w, &waterline, -1, CQuaternion(), false);
  // The waterline walk takes the three polylines whatever their tag: index + 3 x word 1 gives 3, 4
  // and 5.
  EXPECT_EQ(Ops(w.calls), "s3- s4- s5- ");
  EvaToolBoxTotalProfileArea profiles(nullptr, CEntityKey(), 0);
  profiles.profilesTagged = true;
  profiles.linears = {&linear};
  WholeRecorder t;
  TraverseToolBoxSet(t, &profiles, -1, CQuaternion(), false);
  // With profilesTagged set, one of the tags 29, 30 and 31 is passed over. The call tag is 1
  // throughout, so it does not tell the polylines apart.
  EXPECT_EQ(Ops(t.calls), "s1- s1- ");
  profiles.profilesTagged = false;
  profiles.entries = {&linear};
  WholeRecorder all;
  TraverseToolBoxSet(all, &profiles, -1, CQuaternion(), false);
  // The linears list still holds the entity, yet three calls come and not more, so just one of the
  // two lists is walked.
  EXPECT_EQ(Ops(all.calls), "s1- s1- s1- ");
  ToolBoxSet plain(nullptr, CEntityKey(), 0);
  WholeRecorder none;
  TraverseToolBoxSet(none, &plain, -1, CQuaternion(), false);
  EXPECT_TRUE(none.calls.empty());
}

// Adds the query that the cell walk asks its visitor for.
struct CellRecorder : WholeRecorder {
  CToolBoxCellQuery query;
  CToolBoxCellQuery CellQuery() const { return query; }
};

TEST(CellWalk, IndexFilterStampsTheEntriesItPassesOver) {
  RawPaths paths;
  paths.AddChain({{5, 50, 0}, {95, 50, 0}, {95, 60, 0}});
  paths.AddChain({{5, 40, 0}, {95, 40, 0}});
  auto set = paths.MakeSet(true, true);
  const float x[2] = {0, 100}, y[2] = {0, 100}, z[2] = {-1, 1};
  set->BuildGrid(nullptr, x, y, z, 10.0f, false, CQuaternion());
  CellRecorder rec;
  rec.query = {{0, 45}, {100, 45}, 20.0f};
  const int tag = 0 + 2 * 1;  // polyline 0, word 1
  TraverseToolBoxCells(rec, set.get(), tag);
  // The other pieces come within the radius of 20 too, so it is the tag that keeps them out. The
  // wanted segment spans x from 5 to 95 across cells 10 wide, yet arrives once.
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].tag, tag);
  EXPECT_FALSE(rec.calls[0].continues);  // a raw set's element flag
  // Every entry of the walked cells carries the query's stamp now, filtered or not.
  for (const auto& e : set->segments) {
    // The stamp is held through a pointer that may be null; such entries are left out of the
    // check.
    if (e.stamp) {
      EXPECT_EQ(*e.stamp, set->CurrentStamp());
    }
  }
}

TEST(CellWalk, WithoutGridTheFullTraversalRuns) {
  RawPaths paths;
  AddRandomChains(paths, 5, 30, 100.0, true);
  auto set = paths.MakeSet();
  CellRecorder cells;
  cells.query = {{50, 50}, {50, 50}, 1.0f};
  TraverseToolBoxCells(cells, set.get(), -1);
  WholeRecorder full;
  TraverseToolBoxSet(full, set.get(), -1, CQuaternion(), false);
  // The small query round (50, 50) does not narrow the result when no grid is built, so a visitor
  // must be ready for pieces far outside its query.
  EXPECT_EQ(Ops(cells.calls), Ops(full.calls));
}

}  // namespace
