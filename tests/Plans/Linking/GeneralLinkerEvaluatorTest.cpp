// The linking evaluator over passes plans whose passes are written straight into their collection: the pass
// kind it derives, the frags it collects and in which direction (waterline levels through the adjacency), the
// cluster pre-order, the drilling order and its link entries, the link box, the core roughing boundaries, and
// a run over passes without frags.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Plans/Linking/GeneralLinkerClusters.h"
#include "Plans/Linking/GeneralLinkerEvaluator.h"
#include "PlanFramework/PlanOfPlans.h"
#include "PlanFramework/PlanProgress.h"
#include "tests/Plans/MillFragFixture.h"
#include "tests/Plans/SurfaceModelStandIn.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/TessellationClasses.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// The two ends of a pass in cutting order. Tests use it both for the passes they put in and for
// the frags they expect back, so swapping the ends means cutting the other way.
struct Segment {
  CVector3d from, to;
};

// Passes builds a passes plan with a hand-filled collection, Linking puts a linking plan on top of
// it, and an evaluator over that plan is then driven stage by stage: SetupStage, RefurbishStage,
// OrderStage. Tests stop after the stage they are about and read the frags back with Ends.
class GeneralLinkerEvaluatorTest : public SurfaceModelTest {
protected:
  // GoogleTest constructs the fixture anew for each test, so these registrations run many times in
  // one process and have to bear repetition. They come before any entity of the test is created.
  GeneralLinkerEvaluatorTest() {
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
    InstallToolpathMemberServices();
    RegisterFragAdjacencyClass();
    RegisterFragAdjacencyEvaluator();
    RegisterToolBoxFragEvaluators();
    RegisterBoxSetEvaluator();
  }

  // A mill toolpath through the points (closed back to the first one when `closed`), cut into its one frag.
  CEntityKey PolylineFrag(const std::vector<CVector3d>& points, bool closed = false) {
    return MillFrag(db, points, closed);
  }
  CEntityKey PassFrag(const Segment& segment) { return PolylineFrag({segment.from, segment.to}); }

  // A plan whose Boundaries output holds the rectangle 0..100 x 0..60.
  CEntityKey ConstraintBoundaries() {
    const CEntityKey collection = Create(CollectionType::Boundary);
    const CEntityKey rectangle = PolylineFrag({{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}}, true);
    Edit<CTessBoundaryCollection>(collection, [&](CTessBoundaryCollection& c) { c.Add(rectangle); });
    const CEntityKey plan = Create(kBarePlanType);
    Edit(plan, [&](CPlanBase& p) { p.AddExistingOutput(ParameterId::Boundaries, collection); });
    return plan;
  }

  // A passes plan of the type whose passes collection holds one frag per segment, in order.
  CEntityKey Passes(std::int32_t type, const std::vector<Segment>& segments) {
    // The model's box has the same 0..100 x 0..60 footprint as the constraint rectangle, so
    // expected values in the tests can be worked out from either.
    const CEntityKey model = SurfaceModel(CVector3f{0, 0, 0}, CVector3f{100, 60, 10}, CollectionType::Surface);
    const CEntityKey collection = Create(CollectionType::MachiningPasses);
    const CEntityKey adjacency = Create(CFragAdjacency::kTypeNumber);
    const CEntityKey boundaries = ConstraintBoundaries();
    Edit<CMachiningPassesCollection>(collection, [&](CMachiningPassesCollection& c) {
      // Member i of the collection is segment i; the waterline test relies on this when it numbers
      // the passes.
      for (const Segment& s : segments) c.Add(PassFrag(s));
      // The adjacency hangs on the passes collection, not on the plan. It is empty here, and a
      // test that needs pairs fetches it again through this key.
      c.associatedKey1 = adjacency;
    });
    const CEntityKey passes = Create(type);
    Edit(passes, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::Surfaces, model);
      plan.SetInputKey(ParameterId::ConstraintBoundaries, boundaries);
      while (!plan.Outputs().empty()) plan.RemoveOutput(plan.Outputs().front().id);
      // With the outputs the plan type brought along removed, this collection is the one found
      // under MachiningPasses. The loop takes the first output until none is left, because the
      // list shrinks with each removal.
      plan.AddExistingOutput(ParameterId::MachiningPasses, collection);
    });
    return passes;
  }

  // Values are given as expression text, and parameters not listed keep their defaults. A rejected
  // expression fails the test with its parameter id. The toolpath output starts as an empty
  // collection.
  CEntityKey Linking(std::int32_t type, CEntityKey passes,
                     std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    const CEntityKey linking = Create(type);
    Edit(linking, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::MachiningPasses, passes);
      for (const auto& [id, text] : values) EXPECT_TRUE(plan.SetDefaultExpression(id, text)) << id;
      plan.AddExistingOutput(ParameterId::Toolpath, Create(CollectionType::Toolpath));
    });
    return linking;
  }

  // Start and end of each frag, in list order.
  std::vector<Segment> Ends(const EntityList& frags) {
    std::vector<Segment> ends;
    for (const CEntityKey& key : frags) {
      // A reversed frag reports its ends swapped, which is how the tests see the cutting
      // direction.
      CEntityHolderR<CToolpathFrag> frag(&db, key, true);
      ends.push_back({frag->GetStartPoint(), frag->GetEndPoint()});
    }
    return ends;
  }
};

// Three raster lines, each one pass.
const std::vector<Segment> kLines = {
    {{0, 0, 5}, {100, 0, 5}}, {{0, 10, 5}, {100, 10, 5}}, {{0, 20, 5}, {100, 20, 5}}};

// Lists are compared place by place and without tolerance, so order and direction both count.
// Exact comparison works because the ends are the coordinates the test gave, only swapped or moved
// in the list.
bool SameEnds(const std::vector<Segment>& a, const std::vector<Segment>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].from != b[i].from || a[i].to != b[i].to) return false;
  return true;
}

Segment Reversed(const Segment& s) { return {s.to, s.from}; }

TEST_F(GeneralLinkerEvaluatorTest, PassKindsOfPassesPlanTypes) {
  struct Case {
    std::int32_t type;
    int kind;
  };
  // Several plan types can share one kind, as 5132, 5133 and 5189 do with 4, and 5157 gives -1
  // instead of a kind.
  const Case cases[] = {{5174, 0}, {5124, 1}, {5135, 2}, {5138, 3}, {5132, 4}, {5133, 4}, {5189, 4}, {5173, 6},
                        {5143, 7}, {5144, 8}, {5145, 9}, {5178, 10}, {5171, 11}, {5216, 12}, {5222, 13}, {5157, -1}};
  for (const Case& c : cases) EXPECT_EQ(PassKindOfPlanType(c.type), c.kind) << c.type;
}

TEST_F(GeneralLinkerEvaluatorTest, RasterDirectionStylesReverseWholePasses) {
  struct Case {
    const char16_t* style;
    const char16_t* reverse;
    std::vector<Segment> expected;
  };
  const Case cases[] = {
      {u"1", u"false", {kLines[0], Reversed(kLines[1]), kLines[2]}},
      {u"1", u"true", {Reversed(kLines[0]), kLines[1], Reversed(kLines[2])}},
      {u"0", u"false", kLines},
      {u"0", u"true", {Reversed(kLines[0]), Reversed(kLines[1]), Reversed(kLines[2])}},
  };
  for (const Case& c : cases) {
    EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, kLines), {{ParameterId::LinkDirectionStyle, c.style}, {ParameterId::LinkReverseDirection, c.reverse}}),
                                nullptr);
    EXPECT_EQ(linker.PassKind(), 1);
    CProgressScope silent = CProgressScope::ConstructSilent();
    // The directions are already settled in the setup stage, so neither refurbishing nor ordering
    // is needed to see them.
    linker.SetupStage(silent);
    EXPECT_TRUE(SameEnds(Ends(linker.Frags()), c.expected))
        << CString(c.style).ToUtf8() << " " << CString(c.reverse).ToUtf8();
  }
}

TEST_F(GeneralLinkerEvaluatorTest, RefurbishValuesAreReadInTheUnitsTheStagesCompareIn) {
  const double pi = std::acos(-1.0);
  // Only styles 2 and 3 switch the down milling option on; the loop checks both sides of that
  // range.
  for (const auto& [style, on] : {std::pair{u"0", false}, {u"1", false}, {u"2", true}, {u"3", true}, {u"4", false}}) {
    const EvaGeneralLinkerPlan linker(
        &db,
        Linking(5163, Passes(5124, kLines),
                {{ParameterId::LinkDirectionStyle, style}, {ParameterId::LinkRFMinProfileDiameter, u"0.1"},
                 {ParameterId::LinkDMShallowSlope, u"45"}, {ParameterId::LinkRFMaxSpikeAngle, u"90"},
                 {ParameterId::LinkDMMergePercentage, u"5"}, {ParameterId::LinkDMMoveIteration, u"7"},
                 {ParameterId::LinkDMMoveBreaks, u"99999.9"}}),
        nullptr);
    // No stage has run: the options are complete once the evaluator is constructed. Degrees have
    // become radians (45 to pi / 4, 90 to pi / 2) and the percentage a fraction (5 to 0.05), while
    // the iteration count and the break length pass through unchanged.
    const FragRefurbishOptions& options = linker.StageOptions().refurbish;
    EXPECT_EQ(options.directionStyleDownMilling, on) << CString(style).ToUtf8();
    // The literal has to be a float: 0.1f and 0.1 are different numbers, and the exact comparison
    // would fail against the double.
    EXPECT_EQ(options.linkRFMinProfileDiameter, 0.1f);
    EXPECT_DOUBLE_EQ(options.linkDMShallowSlope, pi / 4);  // compared with slope ratios, not tangents
    EXPECT_DOUBLE_EQ(options.linkRFMaxSpikeAngle, pi / 2);
    EXPECT_DOUBLE_EQ(options.linkDMMergePercentage, 0.05);
    EXPECT_EQ(options.linkDMMoveIteration, 7);
    EXPECT_EQ(options.linkDMMoveBreaks, 99999.9);
  }
}

TEST_F(GeneralLinkerEvaluatorTest, AreaPassesAreReversedAsOneList) {
  EvaGeneralLinkerPlan linker(&db, Linking(5149, Passes(5173, kLines), {{ParameterId::LinkReverseDirection, u"true"}}),
                              nullptr);
  EXPECT_EQ(linker.PassKind(), 6);
  CProgressScope silent = CProgressScope::ConstructSilent();
  linker.SetupStage(silent);
  // Reversing the whole list turns each frag and also puts the last one first, unlike the raster
  // passes, which keep their places.
  EXPECT_TRUE(SameEnds(Ends(linker.Frags()), {Reversed(kLines[2]), Reversed(kLines[1]), Reversed(kLines[0])}));
}

TEST_F(GeneralLinkerEvaluatorTest, DrillingFragsGoNearestFirstWithOneEntryMore) {
  // Holes as short plunges, given far from their nearest-neighbour order.
  const std::vector<Segment> holes = {{{50, 0, 5}, {50, 0, 0}}, {{0, 0, 5}, {0, 0, 0}}, {{20, 0, 5}, {20, 0, 0}}};
  struct Case {
    const char16_t* simple;
    std::vector<double> xs;
  };
  // From the start at (0, 0) the nearest hole is x = 0, then 20, then 50. With the simple order
  // on, the holes stay as given: 50, 0, 20.
  for (const Case& c : {Case{u"false", {0, 20, 50}}, Case{u"true", {50, 0, 20}}}) {
    // The drilling cycle takes its tool frame from the first drilling data plan of its group.
    const CEntityKey cycle = Passes(5222, holes);
    const CEntityKey dataPlans = Create(CollectionType::Plan);
    Edit<CEntityCollection>(dataPlans, [&](CEntityCollection& plans) { plans.Add(Create(5221)); });
    const CEntityKey group = Create(CPlanOfPlans::kTypeNumber);
    // The data plan is reached over three steps: the cycle's DrillingPlansIn names the group, the
    // group's CollectionOfPlansIn names the collection, and the collection holds the plan.
    Edit(group, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::CollectionOfPlansIn, dataPlans); });
    Edit(cycle, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::DrillingPlansIn, group); });
    EvaGeneralLinkerPlan linker(&db, Linking(5223, cycle, {{ParameterId::LinkSimpleOrder, c.simple}, {ParameterId::LinkStartX, u"0"}, {ParameterId::LinkStartY, u"0"}}), nullptr);
    EXPECT_EQ(linker.PassKind(), 13);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    // Drilling frags have an ordering call of their own, made straight after setup in place of the
    // refurbish and order stages.
    linker.OrderDrillingFrags();
    std::vector<double> xs;
    // The holes differ only in x, so the start's x is enough to tell them apart.
    for (const Segment& s : Ends(linker.Frags())) xs.push_back(s.from.x);
    EXPECT_EQ(xs, c.xs) << CString(c.simple).ToUtf8();
    // Three holes give four entries, one for each hole and one more, all of them retracts.
    ASSERT_EQ(linker.LinkEntries().size(), holes.size() + 1);
    for (const FragLinkEntry& entry : linker.LinkEntries()) EXPECT_EQ(entry.Kind, FragLinkKind::Retract);
  }
}

TEST_F(GeneralLinkerEvaluatorTest, OrderedRasterPassesGetOneEntryEachAndAClosingOne) {
  // Given out of order and all cut in one direction; the pass starting nearest the tool comes first.
  const std::vector<Segment> lines = {kLines[2], kLines[0], kLines[1]};
  struct Case {
    const char16_t* startY;
    double firstY;
  };
  // Style 0 leaves the starts at x = 0, so only y decides. From y = 0 the line at 0 is nearest;
  // from y = 25 the distances to the lines at 0, 10 and 20 are 25, 15 and 5, so the line at 20
  // comes first.
  for (const Case& c : {Case{u"0", 0.0}, Case{u"25", 20.0}}) {
    EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, lines), {{ParameterId::LinkDirectionStyle, u"0"}, {ParameterId::LinkStartX, u"0"}, {ParameterId::LinkStartY, c.startY}}), nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    linker.RefurbishStage(silent);
    // The tool box set does not exist until the order stage makes it, so code that runs earlier
    // finds null here.
    EXPECT_EQ(linker.FragToolBoxSet(), nullptr);
    linker.OrderStage(silent);
    ASSERT_NE(linker.FragToolBoxSet(), nullptr);
    EXPECT_TRUE(linker.FragToolBoxSet()->built);
    const std::vector<Segment> ordered = Ends(linker.Frags());
    ASSERT_EQ(ordered.size(), lines.size());
    EXPECT_EQ(ordered.front().from.y, c.firstY);
    std::vector<double> ys;
    for (const Segment& s : ordered) ys.push_back(s.from.y);
    // Only the first pass is pinned down by the start point. The rest are sorted before comparing,
    // which catches a lost or doubled pass without fixing their order.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<double>{0, 10, 20})) << "every pass once";
    EXPECT_EQ(linker.LinkEntries().size(), lines.size() + 1);
  }
}

// Raster lines in two groups far apart, given interleaved: with the pre-order each group is machined whole, the
// group nearer the start first.
TEST_F(GeneralLinkerEvaluatorTest, ClusterPreOrderMachinesEachSweptRegionWhole) {
  // The left group covers x 0..30 and the right one 60..90. Lines within a group are 5 apart and
  // must merge into one swept region, while the gap of 30 must keep the groups separate.
  const std::vector<Segment> lines = {{{0, 0, 5}, {30, 0, 5}},   {{60, 0, 5}, {90, 0, 5}},
                                      {{0, 5, 5}, {30, 5, 5}},   {{60, 5, 5}, {90, 5, 5}},
                                      {{0, 10, 5}, {30, 10, 5}}, {{60, 10, 5}, {90, 10, 5}}};
  for (const char16_t* startX : {u"0", u"100"}) {
    EvaGeneralLinkerPlan linker(&db,
                                Linking(5163, Passes(5124, lines),
                                        {{ParameterId::LinkORClusterEnablePreOrder, u"true"}, {ParameterId::LinkORClusterWeaveOffset, u"3"}, {ParameterId::LinkORClusterWeaveResolution, u"0.5"}, {ParameterId::LinkDirectionStyle, u"0"},
                                         {ParameterId::LinkStartX, startX}, {ParameterId::LinkStartY, u"0"}}),
                                nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    linker.RefurbishStage(silent);
    linker.OrderStage(silent);
    const std::vector<Segment> ordered = Ends(linker.Frags());
    ASSERT_EQ(ordered.size(), lines.size());
    const bool leftFirst = CString(startX) == CString(u"0");
    for (std::size_t i = 0; i < ordered.size(); ++i) {
      // 45 is the middle of the gap between the groups. Taking the smaller x makes the test
      // independent of the direction a line is cut in.
      const bool left = std::min(ordered[i].from.x, ordered[i].to.x) < 45;
      // The first three places belong to the group nearer the start. For a start at x = 100, i < 3
      // is true and leftFirst false, so those places must hold lines that are not on the left.
      EXPECT_EQ(left, (i < 3) == leftFirst) << i << " from " << CString(startX).ToUtf8();
    }
    EXPECT_EQ(linker.LinkEntries().size(), lines.size() + 1);
    // The clusters are built once more from the ordered frags, to check the grouping itself: two
    // clusters that share the six frags.
    const std::vector<FragCluster> clusters = linker.BuildClusters(silent);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].frags.GetCount() + clusters[1].frags.GetCount(), 6);
  }
}

// Short frags scattered under a coarse weave: many start outside every swept region. Each goes to the region
// it lies in, or else to the nearest region (brute force over the regions' outlines), and every frag is
// ordered exactly once.
TEST_F(GeneralLinkerEvaluatorTest, AFragStartingInNoRegionJoinsTheNearestRegion) {
  // The fixed seed makes the layout repeatable with a given standard library. The distributions
  // may map the same generator output differently in another library, so the checks below are
  // computed from the layout and not written as fixed numbers.
  std::mt19937 rng(29);
  std::uniform_real_distribution<double> x(0, 100), y(0, 60), turn(0, 6.283185307179586);
  std::vector<Segment> frags;
  for (int i = 0; i < 40; ++i) {
    const CVector3d a(x(rng), y(rng), 5);
    const double t = turn(rng);
    // Each frag is 3 long and points in a random direction at a constant height.
    frags.push_back({a, {a.x + 3 * std::cos(t), a.y + 3 * std::sin(t), 5}});
  }
  EvaGeneralLinkerPlan linker(
      &db, Linking(5163, Passes(5124, frags), {{ParameterId::LinkORClusterEnablePreOrder, u"true"}, {ParameterId::LinkORClusterWeaveOffset, u"0.4"}, {ParameterId::LinkORClusterWeaveResolution, u"1.7"}, {ParameterId::LinkDirectionStyle, u"0"}}),
      nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  linker.SetupStage(silent);
  linker.RefurbishStage(silent);
  // This is a copy, taken after refurbishing, so it still shows the frags as they went into the
  // order stage once the linker's own list has been rearranged.
  const EntityList given = linker.Frags();
  linker.OrderStage(silent);
  std::vector<CEntityKey> ordered(linker.Frags().Elements().begin(), linker.Frags().Elements().end());
  std::vector<CEntityKey> expected(given.Elements().begin(), given.Elements().end());
  // Sorting both key lists compares them regardless of order but with repeats counted, so a frag
  // lost or ordered twice shows up.
  std::sort(ordered.begin(), ordered.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ordered, expected) << "every frag once";
  EXPECT_EQ(linker.LinkEntries().size(), expected.size() + 1);

  const std::vector<FragCluster> clusters = linker.BuildClusters(silent);
  // The regions are read after BuildClusters, so the region numbers in the clusters and the
  // outlines used below belong together.
  const FragClusterRegions& regions = *linker.ClusterRegions();
  ASSERT_GT(regions.RegionCount(), 1);
  // Brute force: parity containment and segment distance over the outlines as the regions list them.
  const auto inside = [](const std::vector<CVector2d>& loop, const CVector2d& p) {
    bool in = false;
    for (std::size_t i = 1; i < loop.size(); ++i) {
      const CVector2d &a = loop[i - 1], &b = loop[i];
      if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x) > p.x) in = !in;
    }
    return in;
  };
  const auto distance = [](const std::vector<CVector2d>& loop, const CVector2d& p) {
    double best = 1e300;
    for (std::size_t i = 1; i < loop.size(); ++i) {
      const CVector2d a = loop[i - 1], e = loop[i] - a;
      // The foot of the perpendicular is held within the edge. For the edge (0, 0) to (10, 0) and
      // p = (14, 3), t would be 1.4 and becomes 1, so the distance is measured to the end point
      // (10, 0) and is 5.
      const double t = std::clamp((p - a).Dot(e) / e.Dot(e), 0.0, 1.0);
      const CVector2d d = a + e * t - p;
      best = std::min(best, std::sqrt(d.Dot(d)));
    }
    return best;
  };
  int outside = 0;
  for (const FragCluster& cluster : clusters)
    for (const CEntityKey& key : cluster.frags) {
      CEntityHolderR<CToolpathFrag> frag(&db, key, true);
      const CVector2d p(frag->GetStartPoint().x, frag->GetStartPoint().y);
      // -1 means that no region contains the start. The search ends at the first region that does.
      int expectedRegion = -1;
      for (int r = 0; r < regions.RegionCount() && expectedRegion < 0; ++r) {
        const std::vector<int>& loops = regions.Regions()[static_cast<std::size_t>(r)];
        // The first loop of a region is taken as its outer outline and the others as holes: a
        // point counts as inside when it is within the first and in none of the rest.
        bool in = inside(regions.Outlines()[static_cast<std::size_t>(loops[0])].points, p);
        for (std::size_t h = 1; h < loops.size(); ++h)
          in = in && !inside(regions.Outlines()[static_cast<std::size_t>(loops[h])].points, p);
        if (in) expectedRegion = r;
      }
      if (expectedRegion < 0) {
        ++outside;
        // All loops are measured, holes included, because a start lying in a hole may be closest
        // to the hole's edge. With the strict comparison, the lower region number wins a tie.
        double best = 1e300;
        for (int r = 0; r < regions.RegionCount(); ++r)
          for (const int loop : regions.Regions()[static_cast<std::size_t>(r)]) {
            const double d = distance(regions.Outlines()[static_cast<std::size_t>(loop)].points, p);
            if (d < best) best = d, expectedRegion = r;
          }
      }
      EXPECT_EQ(cluster.region, expectedRegion);
    }
  // Without a start outside the regions, the loop above would never reach the nearest region rule,
  // and the test would pass without having checked it.
  EXPECT_GT(outside, 0) << "the layout should leave some starts outside every region";
}

// Waterline passes with LinkDirectionStyle 1 are taken level by level: the passes nothing precedes, then what
// follows them, each level in collection order and every other level reversed.
TEST_F(GeneralLinkerEvaluatorTest, WaterlineLevelsAreWalkedThroughTheAdjacency) {
  // Passes 0 -> 1 -> 2 and a pass 3 that nothing precedes, given in the order 2, 3, 1, 0.
  const std::vector<Segment> rings = {{{0, 20, 1}, {10, 20, 1}}, {{0, 30, 9}, {10, 30, 9}},
                                      {{0, 10, 5}, {10, 10, 5}}, {{0, 0, 9}, {10, 0, 9}}};
  // Entry i is the pass number of member i, so rings[0] is pass 2, rings[1] pass 3, rings[2] pass
  // 1 and rings[3] pass 0.
  const int passIndex[] = {2, 3, 1, 0};
  struct Case {
    const char16_t* reverse;
    std::vector<Segment> expected;
  };
  // The first level is passes 3 and 0, in collection order rings[1] and rings[3]. Pass 1
  // (rings[2]) follows, reversed as the second level, then pass 2 (rings[0]) in its own direction
  // again. The reverse flag flips every frag but leaves the order of the levels alone.
  const Case cases[] = {
      {u"false", {rings[1], rings[3], Reversed(rings[2]), rings[0]}},
      {u"true", {Reversed(rings[1]), Reversed(rings[3]), rings[2], Reversed(rings[0])}},
  };
  for (const Case& c : cases) {
    const CEntityKey passes = Passes(5174, rings);
    CEntityKey collection;
    {
      CEntityHolderR<CPlanBase> plan(&db, passes, true);
      collection = plan->GetOutputKey(ParameterId::MachiningPasses);
    }
    CEntityKey adjacency;
    EntityList members;
    {
      CEntityHolderR<CMachiningPassesCollection> held(&db, collection, true);
      adjacency = held->associatedKey1;
      members = held->members;
    }
    for (int i = 0; i < members.GetCount(); ++i) {
      CEntityKey source;
      {
        CEntityHolderR<CToolpathFrag> frag(&db, members[i], true);
        // The pass number is kept on the toolpath the frag was cut from, not on the frag. The key
        // is copied out so that the frag is released before its source is edited.
        source = frag->GetSourceKeyRef();
      }
      Edit<CTessToolpath>(source, [&](CTessToolpath& t) { t.toolpathValue = passIndex[i]; });
    }
    Edit<CFragAdjacency>(adjacency, [&](CFragAdjacency& a) {
      // Every pass is paired with -1 on both sides, passes 1 and 2 included. A pair with -1
      // therefore does not by itself make a pass a first one; the levels come from the real pairs
      // 0 -> 1 and 1 -> 2.
      for (int n = 0; n < 4; ++n) a.AddPair(n, -1), a.AddPair(-1, n);
      a.AddPair(0, 1);
      a.AddPair(1, 2);
    });
    EvaGeneralLinkerPlan linker(&db, Linking(5148, passes, {{ParameterId::LinkDirectionStyle, u"1"}, {ParameterId::LinkReverseDirection, c.reverse}}), nullptr);
    EXPECT_EQ(linker.PassKind(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    EXPECT_TRUE(SameEnds(Ends(linker.Frags()), c.expected)) << CString(c.reverse).ToUtf8();
  }
}

// Passes trimmed as they were made may lie anywhere over the model: the link box set then spans the model's
// box (0..100 x 0..60), not only the passes' (y up to 20).
TEST_F(GeneralLinkerEvaluatorTest, TrimmedPassesAreLinkedOverTheModelsBox) {
  for (const bool trimmed : {false, true}) {
    const CEntityKey passes = Passes(5124, kLines);
    // The model's collection measures its stand-in surface with the stand-in's services.
    CEntityKey tessellation;
    {
      // The surface collection is reached from the passes plan through its Surfaces input, and
      // from that model plan through its Tessellations output.
      CEntityHolderR<CPlanBase> plan(&db, passes, true);
      CEntityHolderR<CPlanBase> model(&db, plan->GetInputKey(ParameterId::Surfaces), true);
      tessellation = model->GetOutputKey(ParameterId::Tessellations);
    }
    SetCollectionMemberServices(std::make_shared<CSurfaceBoxes>());
    Edit<CTessCollection>(tessellation, [](CTessCollection& c) {
      // The key is copied before the removal, since a reference into the member list would not
      // survive it. Taking the surface out and adding it again makes the collection measure it
      // with the services installed just above.
      const CEntityKey surface = c.members[0];
      c.Remove(surface);
      c.Add(surface);
    });
    // The member services are a global setting, so the toolpath ones are put back before the
    // linker works with the passes' collections.
    InstallToolpathMemberServices();
    if (trimmed)
      Edit(passes, [&](CPlanBase& plan) {
        // The test sets both switches together: trimming to the surfaces, and doing it while the
        // passes are made.
        EXPECT_TRUE(plan.SetDefaultExpression(ParameterId::EnableTrimToSurfaces, u"true"));
        EXPECT_TRUE(plan.SetDefaultExpression(ParameterId::TrimToSurfaceSimultanious, u"true"));
      });
    EvaGeneralLinkerPlan linker(&db, Linking(5163, passes), nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    linker.RefurbishStage(silent);
    linker.OrderStage(silent);
    linker.BuildLinkBoxSet(silent);
    ASSERT_TRUE(linker.model.get());
    // Both grow by the same margins: only the box they grow from differs.
    const BoxSetGrid& grid = linker.model->Grid();
    // The margins add 112.4 in y altogether. The passes alone span 0..20 and give 132.4; the
    // model's box spans 0..60 and gives 172.4.
    EXPECT_NEAR(grid.yHi - grid.yLo, trimmed ? 60.0 + 112.4 : 20.0 + 112.4, 0.01) << grid.yLo << " " << grid.yHi;
  }
}

// Core roughing links: the extension boundaries are the machining boundary (0..100 x 0..60) grown by the
// extension offset, and the nearest point on them is found; a point is near the passes plan's trim boundaries
// within half the trim offset.
TEST_F(GeneralLinkerEvaluatorTest, CoreRoughingExtensionAndTrimBoundaries) {
  const CEntityKey passes = Passes(5216, kLines);
  const CEntityKey trim = Create(CollectionType::Boundary);
  const CEntityKey trimRectangle = PolylineFrag({{10, 10, 0}, {90, 10, 0}, {90, 50, 0}, {10, 50, 0}}, true);
  Edit<CTessBoundaryCollection>(trim, [&](CTessBoundaryCollection& c) { c.Add(trimRectangle); });
  Edit(passes, [&](CPlanBase& plan) {
    // The trim boundaries are an output of the passes plan, while the extension boundaries below
    // belong to the linking plan.
    plan.AddExistingOutput(ParameterId::CoreRoughingTrimBoundaries, trim);
    EXPECT_TRUE(plan.SetDefaultExpression(ParameterId::CoreRoughingTrimOffset, u"4"));
    EXPECT_TRUE(plan.SetDefaultExpression(ParameterId::MachWeaveResolution, u"0.25"));
  });
  const CEntityKey linking = Linking(5217, passes, {{ParameterId::CoreRoughingExtensionOffset, u"5"}});
  // This collection starts empty; the setup stage fills it with the one grown outline that is
  // checked afterwards.
  const CEntityKey extension = Create(CollectionType::Boundary);
  Edit(linking,
       [&](CPlanBase& plan) { plan.AddExistingOutput(ParameterId::CoreRoughingExtensionBoundaries, extension); });
  EvaGeneralLinkerPlan linker(&db, linking, nullptr);
  EXPECT_EQ(linker.PassKind(), 12);
  CProgressScope silent = CProgressScope::ConstructSilent();
  linker.SetupStage(silent);
  {
    CEntityHolderR<CTessBoundaryCollection> stored(&db, extension, true);
    ASSERT_EQ(stored->members.GetCount(), 1);
  }
  struct Case {
    CVector2d point, nearest;
  };
  // The outline is the rectangle grown by 5. From (50, 20) the bottom side at y = -5 is nearest,
  // 25 away, and from (95, 30) the right side at x = 105. (120, 70) lies diagonally off the corner
  // (100, 60), in direction (2, 1), so its nearest point is 5 along that direction, about (104.47,
  // 62.24).
  const Case cases[] = {{{50, 20}, {50, -5}}, {{95, 30}, {105, 30}}, {{120, 70}, {100 + 5 * 2 / std::sqrt(5.0), 60 + 5 / std::sqrt(5.0)}}};
  for (const Case& c : cases) {
    const CVector2d n = linker.NearestExtensionBoundaryPoint(c.point);
    // The outline lies within a weave spacing of the grown rectangle; corners are rounded by the offset.
    EXPECT_NEAR(n.x, c.nearest.x, 1.6) << c.point.x << " " << c.point.y;
    EXPECT_NEAR(n.y, c.nearest.y, 1.6) << c.point.x << " " << c.point.y;
  }
  struct Near {
    CVector2d point;
    bool near;
  };
  // The trim offset of 4 makes the limit 2, measured to the outline and from either side of it. At
  // x = 50, y = 11.9 is 1.9 from the side at y = 10 and y = 12.1 is 2.1. The point (91.5, 30) lies
  // outside but only 1.5 away. (8.1, 8.1) is 1.9 off in each axis, yet about 2.69 from the corner,
  // so it is not near.
  for (const Near& c : {Near{{50, 11.9}, true}, Near{{50, 12.1}, false}, Near{{91.5, 30}, true},
                        Near{{8.1, 8.1}, false}, Near{{50, 30}, false}})
    EXPECT_EQ(linker.IsNearTrimBoundary(c.point), c.near) << c.point.x << " " << c.point.y;
}

TEST_F(GeneralLinkerEvaluatorTest, PassesWithoutFragsLinkToAnEmptyToolpath) {
  const CEntityKey linking = Linking(5163, Passes(5124, {}));
  EvaGeneralLinkerPlan linker(&db, linking, nullptr);
  // Having nothing to link is not a failure: the run reports success and leaves the toolpath
  // collection empty.
  EXPECT_TRUE(linker.Execute(nullptr));
  EXPECT_TRUE(linker.Frags().IsEmpty());
  CEntityHolderR<CPlanBase> plan(&db, linking, true);
  CEntityHolderR<CTessToolpathCollection> toolpath(&db, plan->GetOutputKey(ParameterId::Toolpath), true);
  EXPECT_TRUE(toolpath->members.IsEmpty());
}

TEST_F(GeneralLinkerEvaluatorTest, StartPointAndLinkCutter) {
  EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, kLines)), nullptr);
  // Before ordering the tool stands at the origin, at LinkSafeZ (no tool rotation).
  const CVector3d start = linker.OrdererStartPoint();
  double safeZ = 0.0;
  // The height is read from the same evaluator, so the test checks where the start point gets its
  // z without fixing the default value.
  ASSERT_TRUE(linker.GetParameter(ParameterId::LinkSafeZ, safeZ));
  EXPECT_EQ(start, (CVector3d{0, 0, safeZ}));
  EXPECT_FALSE(linker.LinkCutterUnthickened());
  EXPECT_FALSE(linker.toolDiffers);
  // As no stage has run, these link values must already be in place after construction.
  EXPECT_NEAR(linker.link.linkClearSurfaceBy, 2, 1e-12);
  EXPECT_NEAR(linker.link.levelStep, 1, 1e-12);  // the passes' stepover
}

}  // namespace
