// Area-clear levels: region profiles joined by bridges into faces, the room measured beyond every profile
// corner (against closed forms worked out here), and the linker's table of levels built from toolpath keys.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Machining/CutterQueries/AreaClearToolpathSet.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Runtime/Messages.h"
#include "Machining/ToolpathTestSupport.h"

namespace {

using namespace toolpath_testing;

// One region polyline: its corners (closed back onto the first), the kind of each corner word, and its
// connection list as (connection id, vertex position) pairs.
struct Profile {
  std::vector<CVector2d> corners;
  int tag = 30;
  std::vector<SubpathPair> connections;
  std::vector<int> kinds;
};

// The level area of most cases: an outer square walked clockwise (the area on its right) with a vertex in
// the middle of its bottom edge, and a square island walked counter-clockwise.
Profile Outer(std::vector<SubpathPair> connections = {}) {
  return {{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {50, 0}}, 30, std::move(connections), {}};
}
Profile Island(std::vector<SubpathPair> connections = {}) {
  return {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}, 31, std::move(connections), {}};
}

constexpr double kTau = static_cast<double>(0.012f);

class AreaClearLevelTest : public ToolpathTest {
protected:
  CEntityKey MakeLevel(const std::vector<Profile>& profiles, float z = 0.0f, std::int32_t type = ToolpathType::AreaClear,
                       int passNumber = 0, CEntityKey waterlineKey = CEntityKey()) {
    MsArray store;
    std::vector<GridC> polylines;
    std::vector<std::vector<SubpathPair>> lists;
    for (const Profile& profile : profiles) {
      GridC polyline(profile.tag);
      const int first = store.Count();
      for (std::size_t i = 0; i < profile.corners.size(); ++i) {
        store.Append(CVector3f(static_cast<float>(profile.corners[i].x), static_cast<float>(profile.corners[i].y), z));
        polyline.Append(GridVal::Make(store.Count() - 1, profile.kinds.empty() ? 0 : profile.kinds[i]));
      }
      polyline.Append(GridVal::Make(first));
      polyline.closed = true;
      polylines.push_back(std::move(polyline));
      lists.push_back(profile.connections);
    }
    std::vector<CGridCView> views;
    for (const GridC& p : polylines) views.push_back(p.View());
    CEntityKey key;
    CEntityHolderW<CTessToolpath> holder(Db(), key, type);
    auto& area = dynamic_cast<CTessToolpathHorizontalArea&>(*holder.get());
    area.SetRegionGeometry(store.View(), nullptr, 0, views.data(), static_cast<int>(views.size()), CEntityKey());
    area.pairLists = lists;
    area.regionKey = waterlineKey;
    area.points.offset = z;
    area.toolpathValue = passNumber;
    return key;
  }

  EvaluatorHolder<EvaTessToolpathAreaClear> Evaluate(CEntityKey key) {
    EvaluatorHolder<EvaTessToolpathAreaClear> evaluator;
    evaluator.Assign(CreateTessEvaluator(Db(), key, CQuaternion(), 0));
    return evaluator;
  }

  // The adjacency tree over these toolpaths with these pass-number pairs.
  const EvaFragAdjacency& Tree(const EntityList& toolpaths, const std::vector<std::pair<int, int>>& pairs) {
    CEntityKey adjacencyKey;
    {
      CEntityHolderW<CFragAdjacency> adjacency(Db(), adjacencyKey, CFragAdjacency::kTypeNumber);
      for (const auto& [a, b] : pairs) adjacency->AddPair(a, b);
    }
    tree.Assign(CreateTessEvaluator(Db(), adjacencyKey, CQuaternion(), 0));
    tree->Build(toolpaths);
    return *tree;
  }

  CAreaClearToolpathSet SetOf(const std::vector<CEntityKey>& keys, double clearance,
                              const std::vector<std::pair<int, int>>& pairs = {}) {
    EntityList list(false);
    for (const CEntityKey k : keys) list.Add(k);
    return CAreaClearToolpathSet(Db(), list, Tree(list, pairs), clearance);
  }

  EvaluatorHolder<EvaFragAdjacency> tree;
};

using Steps = std::vector<std::pair<int, bool>>;

Steps StepsOf(const CAreaClearFace& face) {
  Steps steps;
  for (const CAreaClearFaceStep& s : face) steps.emplace_back(s.bridge, s.forward);
  return steps;
}

TEST_F(AreaClearLevelTest, BridgesPairConnectionPointsByIdAndFacesWalkThem) {
  const Profile third{{{10, 10}, {20, 10}, {20, 20}}, 31, {}, {}};
  struct Case {
    std::string name;
    std::vector<std::vector<SubpathPair>> lists;  // per profile: outer, island, third
    std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> bridges;  // (profile, slot) of A and B
    std::vector<Steps> faces;
  };
  const std::vector<Case> cases = {
      {"no connections", {{}, {}, {}}, {}, {}},
      {"one bridge", {{{7, 1}}, {{7, 2}}, {}}, {{{0, 0}, {1, 0}}}, {{{0, true}, {0, false}}}},
      {"two bridges between two profiles",
       {{{1, 1}, {2, 2}}, {{1, 1}, {2, 3}}, {}},
       {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}},
       {{{0, true}, {1, false}}, {{0, false}, {1, true}}}},
      {"listed out of id order",
       {{{2, 1}, {1, 2}}, {{1, 1}, {2, 3}}, {}},
       {{{0, 1}, {1, 0}}, {{0, 0}, {1, 1}}},
       {{{0, true}, {1, false}}, {{0, false}, {1, true}}}},
      // Id 2 is met once: the bridge of id 3 still joins its own two points, and the walk that reaches the
      // lone point ends there.
      {"an id met once",
       {{{1, 1}, {3, 2}}, {{2, 1}, {3, 2}}, {{1, 1}}},
       {{{0, 0}, {2, 0}}, {{0, 1}, {1, 1}}},
       {{{0, true}, {0, false}, {1, true}}, {{1, false}}}},
      {"an id met three times",
       {{{1, 1}, {2, 2}}, {{1, 1}, {2, 3}}, {{1, 1}}},
       {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}},
       {{{0, true}, {1, false}}, {{0, false}, {1, true}}}},
      {"an entry naming no vertex joins nothing", {{{1, 99}}, {{1, 1}}, {}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey key = MakeLevel({Outer(c.lists[0]), Island(c.lists[1]), {third.corners, 31, c.lists[2], {}}});
    const auto evaluator = Evaluate(key);
    ASSERT_EQ(evaluator->bridges.size(), c.bridges.size());
    for (std::size_t i = 0; i < c.bridges.size(); ++i) {
      const CAreaClearBridge& b = evaluator->bridges[i];
      EXPECT_EQ(std::make_pair(b.a.profile, b.a.slot), c.bridges[i].first);
      EXPECT_EQ(std::make_pair(b.b.profile, b.b.slot), c.bridges[i].second);
    }
    std::vector<Steps> faces;
    for (const CAreaClearFace& f : evaluator->faces) faces.push_back(StepsOf(f));
    EXPECT_EQ(faces, c.faces);
  }
}

TEST_F(AreaClearLevelTest, ABridgeEndCarriesItsVertexAndPoint) {
  const auto evaluator = Evaluate(MakeLevel({Outer({{7, 4}}), Island({{7, 2}})}, -3.0f));
  ASSERT_EQ(evaluator->bridges.size(), 1u);
  const CAreaClearBridge& b = evaluator->bridges[0];
  EXPECT_EQ(b.a.pathProfile, 0);
  EXPECT_EQ(b.a.vertex, 4);
  EXPECT_EQ(std::make_pair(b.a.x, b.a.y), std::make_pair(50.0f, 0.0f));
  EXPECT_EQ(b.b.pathProfile, 1);
  EXPECT_EQ(b.b.vertex, 2);
  EXPECT_EQ(std::make_pair(b.b.x, b.b.y), std::make_pair(60.0f, 60.0f));
  EXPECT_EQ(b.forwardFace, 0);
  EXPECT_EQ(b.backwardFace, 0);
  EXPECT_EQ(b.plannerState, 0);
  EXPECT_FALSE(b.plannerFlag);
  EXPECT_EQ(evaluator->tolerance, 0.0);
  EXPECT_FALSE(evaluator->finished);
  EXPECT_TRUE(evaluator->cornerLists.empty());
}

TEST_F(AreaClearLevelTest, AnEntityOfAnotherKindGivesAnEmptyEvaluator) {
  const CEntityKey key = MakeToolpath({{{V(0, 0), V(1, 0)}, false}}, ToolpathType::Mill);
  EvaTessToolpathAreaClear evaluator(Db(), key, 0);
  EXPECT_EQ(evaluator.horizontalArea, nullptr);
  EXPECT_TRUE(evaluator.bridges.empty() && evaluator.faces.empty());
  evaluator.ComputeCorners(5.0);
  EXPECT_TRUE(evaluator.cornerLists.empty());
}

// Random connection data, every id on two points: each bridge is walked once each way, each walk in the face
// its bridge names, faces closed walks whose next step starts at the connection point after the last one's
// far end, numbered in creation order from the forward walk of bridge 0.
TEST_F(AreaClearLevelTest, RandomConnectionsGiveClosedFacesWalkingEveryBridgeOnceEachWay) {
  std::mt19937 random(26114);
  for (int round = 0; round < 20; ++round) {
    const int ids = 1 + static_cast<int>(random() % 6);
    std::vector<Profile> profiles = {Outer(), Island(), {{{10, 10}, {20, 10}, {20, 20}}, 31, {}, {}}};
    for (int id = 0; id < ids; ++id)
      for (int end = 0; end < 2; ++end) {
        Profile& p = profiles[random() % profiles.size()];
        p.connections.emplace_back(100 - id, static_cast<int>(random() % p.corners.size()));
      }
    const auto evaluator = Evaluate(MakeLevel(profiles));
    const auto& bridges = evaluator->bridges;
    const auto& faces = evaluator->faces;
    ASSERT_EQ(static_cast<int>(bridges.size()), ids);
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(StepsOf(faces[0]).front(), std::make_pair(0, true));
    std::set<std::pair<int, bool>> walked;
    for (int f = 0; f < static_cast<int>(faces.size()); ++f) {
      const CAreaClearFace& face = faces[static_cast<std::size_t>(f)];
      for (std::size_t j = 0; j < face.size(); ++j) {
        const CAreaClearFaceStep& s = face[j];
        EXPECT_TRUE(walked.insert({s.bridge, s.forward}).second);
        const CAreaClearBridge& b = bridges[static_cast<std::size_t>(s.bridge)];
        EXPECT_EQ(s.forward ? b.forwardFace : b.backwardFace, f);
        const CAreaClearBridgeEnd& far = s.forward ? b.b : b.a;
        const CAreaClearFaceStep& next = face[(j + 1) % face.size()];
        const CAreaClearBridge& nb = bridges[static_cast<std::size_t>(next.bridge)];
        const CAreaClearBridgeEnd& near = next.forward ? nb.a : nb.b;
        const int slots = static_cast<int>(profiles[static_cast<std::size_t>(far.profile)].connections.size());
        EXPECT_EQ(near.profile, far.profile);
        EXPECT_EQ(near.slot, (far.slot + 1) % slots);
      }
    }
    EXPECT_EQ(static_cast<int>(walked.size()), 2 * ids);
  }
}

// Room beyond a corner, worked out by hand for the outer square with its island: a probe circle grows along
// the bisector until it meets the next wall (half the way there), and is halved once when a wall beside the
// bisector comes nearer than the circle allows.
TEST_F(AreaClearLevelTest, CornerClearancesMatchTheirClosedForms) {
  const double root2 = std::sqrt(2.0);
  struct Case {
    std::string name;
    double clearance;
    int profile;
    int vertex;
    double expected;
  };
  const std::vector<Case> cases = {
      {"convex corner of the area: no candidate", 30.0, 0, 2, -1.0},
      {"straight-through vertex, no wall within reach", 5.0, 0, 4, 5.0},
      {"straight-through vertex, the island ahead", 30.0, 0, 4, (40.0 - kTau) / 2.0},
      {"island corner, no wall within reach", 5.0, 1, 1, 5.0},
      {"island corner, the outer corner ahead, a wall beside", 40.0, 1, 1, (40.0 - kTau) * root2 / 4.0},
      {"island corner, longer reach gives the same wall", 100.0, 1, 1, (40.0 - kTau) * root2 / 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One bridge joins the island's corner 3 to the outer corner 1, so that both profiles lie in the set.
    const CEntityKey key = MakeLevel({Outer({{5, 1}}), Island({{5, 3}})});
    const CAreaClearToolpathSet set = SetOf({key}, c.clearance);
    const EvaTessToolpathAreaClear& evaluator = *set.evaluators[0];
    ASSERT_EQ(evaluator.cornerLists.size(), 2u);
    EXPECT_EQ(evaluator.cornerLists[0].size(), 6u);
    EXPECT_EQ(evaluator.cornerLists[1].size(), 5u);
    EXPECT_NEAR(evaluator.cornerLists[static_cast<std::size_t>(c.profile)][static_cast<std::size_t>(c.vertex)].clearance,
                c.expected, 1e-4);
  }
}

TEST_F(AreaClearLevelTest, CornerDirectionsSkipRepeatsAndTurnAtArcCentres) {
  // The outer square with its bottom-middle vertex repeated, and a third profile that doubles back.
  Profile outer = Outer();
  outer.corners.push_back({50, 0});
  const Profile spike{{{10, 10}, {20, 10}, {10, 10}, {10, 20}}, 30, {}, {}};
  const CEntityKey key = MakeLevel({outer, Island(), spike});
  const CAreaClearToolpathSet set = SetOf({key}, 5.0);
  const auto& lists = set.evaluators[0]->cornerLists;
  ASSERT_EQ(lists.size(), 3u);
  for (const int u : {4, 5}) {
    const CAreaClearCorner& c = lists[0][static_cast<std::size_t>(u)];
    EXPECT_EQ(std::make_pair(c.forwardX, c.forwardY), std::make_pair(-1.0, 0.0)) << u;
    EXPECT_EQ(std::make_pair(c.backwardX, c.backwardY), std::make_pair(1.0, 0.0)) << u;
    EXPECT_EQ(c.diamond, 2.0) << u;
    EXPECT_EQ(c.clearance, 5.0) << u;
  }
  // The closing vertex shares the record of vertex 0.
  EXPECT_EQ(lists[0].back().diamond, lists[0].front().diamond);
  EXPECT_EQ(lists[0].back().forwardX, lists[0].front().forwardX);
  // Forward equal to backward: diamond 0, no candidate.
  EXPECT_EQ(lists[2][1].diamond, 0.0);
  EXPECT_EQ(lists[2][1].clearance, -1.0);

  // A counter-clockwise arc centre's directions are the arc's end tangent and reversed start tangent.
  const Profile arc{{{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}, {0, 20}}, 30, {}, {0, 0, 5, 0, 0, 0}};
  const CAreaClearToolpathSet arcs = SetOf({MakeLevel({arc})}, 5.0);
  const CAreaClearCorner& centre = arcs.evaluators[0]->cornerLists[0][2];
  EXPECT_EQ(std::make_pair(centre.forwardX, centre.forwardY), std::make_pair(0.0, 1.0));
  EXPECT_EQ(std::make_pair(centre.backwardX, centre.backwardY), std::make_pair(-1.0, 0.0));
  // A clockwise centre word is never a candidate.
  const Profile clockwise{arc.corners, 30, {}, {0, 0, 4, 0, 0, 0}};
  const CAreaClearToolpathSet cw = SetOf({MakeLevel({clockwise})}, 5.0);
  EXPECT_EQ(cw.evaluators[0]->cornerLists[0][2].clearance, -1.0);
  EXPECT_EQ(cw.evaluators[0]->cornerLists[0][2].diamond, 0.0);
}

TEST_F(AreaClearLevelTest, BridgeEndsCapTheirCornersButNotTheClosingCopy) {
  // Bridge 0: outer corner 0 (no candidate) to island corner 0; bridge 1: the outer bottom middle to island
  // corner 1 (both candidates).
  const double b0 = static_cast<double>(0.45f) * std::hypot(40.0, 40.0);
  const double b1 = static_cast<double>(0.45f) * std::hypot(10.0, 40.0);
  struct Case {
    double clearance;
    double outerCorner, islandCorner, outerMiddle, islandCorner1;
  };
  // The island corners' own room at reach 30 (a wall beside the bisector halves it) lies below both caps.
  const double halved = (40.0 - kTau) * std::sqrt(2.0) / 4.0;
  for (const Case& c : {Case{30.0, b0, halved, b1, halved}, Case{20.0, 20.0, 20.0, b1, b1},
                        Case{5.0, 5.0, 5.0, 5.0, 5.0}}) {
    SCOPED_TRACE(c.clearance);
    const CEntityKey key = MakeLevel({Outer({{1, 0}, {2, 4}}), Island({{1, 0}, {2, 1}})});
    const CAreaClearToolpathSet set = SetOf({key}, c.clearance);
    const auto& lists = set.evaluators[0]->cornerLists;
    EXPECT_NEAR(lists[0][0].clearance, c.outerCorner, 1e-6);
    EXPECT_EQ(lists[0][5].clearance, -1.0);
    EXPECT_NEAR(lists[1][0].clearance, c.islandCorner, 1e-4);
    EXPECT_NEAR(lists[0][4].clearance, c.outerMiddle, 1e-4);
    EXPECT_NEAR(lists[1][1].clearance, c.islandCorner1, 1e-4);
  }
}

TEST_F(AreaClearLevelTest, AProfileOfOneVertexHasNoCorners) {
  const Profile point{{{5, 5}}, 30, {}, {}};
  // Its single stored word plus the closing word give two vertices; a truly single word is built by hand.
  const CEntityKey key = MakeLevel({Outer(), point});
  {
    CTypedDtbObjectPtrW<CTessToolpathHorizontalArea> toolpath(Db(), key, true);
    GridC single(30);
    single.Append(GridVal::Make(0));
    toolpath->regionPolylines[1] = single;
  }
  const CAreaClearToolpathSet set = SetOf({key}, 5.0);
  ASSERT_EQ(set.evaluators[0]->cornerLists.size(), 2u);
  EXPECT_TRUE(set.evaluators[0]->cornerLists[1].empty());
}

TEST_F(AreaClearLevelTest, TheSetBuildsOneMeasuredEvaluatorPerKeyAndPairsLevelsAlongTheAdjacency) {
  const CEntityKey a = MakeLevel({Outer()}, 0.0f, ToolpathType::AreaClear, 0);
  const CEntityKey b = MakeLevel({Outer()}, -1.0f, ToolpathType::AreaClear, 1);
  const CEntityKey plain = MakeLevel({Outer()}, 2.0f, ToolpathType::HorizontalArea, 2);
  // Filed under a's key: its deciding key is a, an area clearance, whose next level is b.
  const CEntityKey filed = MakeLevel({Outer()}, -0.5f, ToolpathType::HorizontalArea, 3, a);
  const CEntityKey core = MakeLevel({Outer()}, -2.0f, ToolpathType::CoreRoughing, 4);
  const CAreaClearToolpathSet set = SetOf({a, b, plain, filed, core}, 5.0, {{0, 1}});
  EXPECT_EQ(set.keys.Elements(), (std::vector<CEntityKey>{a, b, plain, filed, core}));
  EXPECT_EQ(set.waterlineKeys.Elements(), (std::vector<CEntityKey>{{}, {}, {}, a, {}}));
  EXPECT_FALSE(set.keys.IsSorted());
  EXPECT_EQ(set.topZ, 2.0f);
  std::vector<std::pair<float, float>> pairs;
  for (const CAreaClearLevelPair& p : set.levelPairs) pairs.emplace_back(p.z, p.nextZ);
  EXPECT_EQ(pairs, (std::vector<std::pair<float, float>>{{0.0f, -1.0f}, {-1.0f, 2.0f}, {-0.5f, -1.0f}, {-2.0f, 2.0f}}));
  ASSERT_EQ(set.evaluators.size(), 5u);
  for (const auto& evaluator : set.evaluators) {
    EXPECT_TRUE(evaluator->built);
    EXPECT_TRUE(evaluator->tagged);
    EXPECT_EQ(evaluator->tolerance, static_cast<double>(0.012f));
    EXPECT_EQ(evaluator->cornerLists.size(), 1u);
  }
  CAreaClearToolpathSet found = set;
  EXPECT_EQ(found.Find(a), set.evaluators[0].get());
  EXPECT_EQ(found.foundIndex, 0);
  EXPECT_EQ(found.Find(filed), set.evaluators[3].get());

  const CAreaClearToolpathSet empty = SetOf({}, 5.0);
  EXPECT_EQ(empty.topZ, 0.0f);
  EXPECT_TRUE(empty.levelPairs.empty() && empty.evaluators.empty());
}

TEST_F(AreaClearLevelTest, KeysOfOtherKindsFailWithTheRecordMessages) {
  const CEntityKey level = MakeLevel({Outer()}, 0.0f, ToolpathType::AreaClear, 0);
  const CEntityKey mill = MakeToolpath({{{V(0, 0), V(1, 0)}, false}}, ToolpathType::Mill);
  const CEntityKey plainNext = MakeLevel({Outer()}, -1.0f, ToolpathType::HorizontalArea, 1);
  struct Case {
    std::string name;
    std::vector<CEntityKey> keys;
    std::vector<std::pair<int, int>> pairs;
    MessageId message;
  };
  const std::vector<Case> cases = {
      {"a mill toolpath", {level, mill}, {}, MessageId::RecordNotOfTheExpectedType},
      {"key 0", {CEntityKey()}, {}, MessageId::RecordNotOfExpectedType},
      {"a key not in the database", {CEntityKey(987654)}, {}, MessageId::RecordNotOfExpectedType},
      {"a next level that is no area clearance", {level, plainNext}, {{0, 1}}, MessageId::RecordNotOfTheExpectedType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)SetOf(c.keys, 5.0, c.pairs);
      ADD_FAILURE() << "no error";
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), ToInt(c.message));
    }
  }
}

}  // namespace
