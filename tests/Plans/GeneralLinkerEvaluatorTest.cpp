// The linking evaluator over passes plans whose passes are written straight into their collection: the pass
// kind it derives, the frags it collects and in which direction, the drilling order and its link entries, and
// a run over passes without frags.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Database/TessBoundaryCollection.h"
#include "Machining/EvaBoxSet.h"
#include "Machining/FragAdjacency.h"
#include "Machining/FragAdjacencyTree.h"
#include "Machining/FragCreation.h"
#include "Machining/ToolBoxFragSets.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/ToolpathFrag.h"
#include "Machining/ToolpathGeometry.h"
#include "Machining/ToolpathKinds.h"
#include "Machining/ToolpathMemberServices.h"
#include "Plans/GeneralLinkerEvaluator.h"
#include "Plans/PlanProgress.h"
#include "MillFragFixture.h"
#include "SurfaceModelStandIn.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/TessellationClasses.h"

namespace {

using namespace plan_test;

struct Segment {
  CVector3d from, to;
};

class GeneralLinkerEvaluatorTest : public SurfaceModelTest {
protected:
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
    Edit(plan, [&](CPlanBase& p) { p.AddExistingOutput(6980, collection); });
    return plan;
  }

  // A passes plan of the type whose passes collection holds one frag per segment, in order.
  CEntityKey Passes(std::int32_t type, const std::vector<Segment>& segments) {
    const CEntityKey model = SurfaceModel(CVector3f{0, 0, 0}, CVector3f{100, 60, 10}, CollectionType::Surface);
    const CEntityKey collection = Create(CollectionType::MachiningPasses);
    const CEntityKey adjacency = Create(CFragAdjacency::kTypeNumber);
    const CEntityKey boundaries = ConstraintBoundaries();
    Edit<CMachiningPassesCollection>(collection, [&](CMachiningPassesCollection& c) {
      for (const Segment& s : segments) c.Add(PassFrag(s));
      c.associatedKey1 = adjacency;
    });
    const CEntityKey passes = Create(type);
    Edit(passes, [&](CPlanBase& plan) {
      plan.SetInputKey(6831, model);
      plan.SetInputKey(6977, boundaries);
      while (!plan.Outputs().empty()) plan.RemoveOutput(plan.Outputs().front().id);
      plan.AddExistingOutput(6832, collection);
    });
    return passes;
  }

  CEntityKey Linking(std::int32_t type, CEntityKey passes,
                     std::initializer_list<std::pair<std::int32_t, const char16_t*>> values = {}) {
    const CEntityKey linking = Create(type);
    Edit(linking, [&](CPlanBase& plan) {
      plan.SetInputKey(6832, passes);
      for (const auto& [id, text] : values) EXPECT_TRUE(plan.SetDefaultExpression(id, text)) << id;
      plan.AddExistingOutput(6960, Create(CollectionType::Toolpath));
    });
    return linking;
  }

  // Start and end of each frag, in list order.
  std::vector<Segment> Ends(const EntityList& frags) {
    std::vector<Segment> ends;
    for (const CEntityKey& key : frags) {
      CEntityHolderR<CToolpathFrag> frag(&db, key, true);
      ends.push_back({frag->GetStartPoint(), frag->GetEndPoint()});
    }
    return ends;
  }
};

// Three raster lines, each one pass.
const std::vector<Segment> kLines = {
    {{0, 0, 5}, {100, 0, 5}}, {{0, 10, 5}, {100, 10, 5}}, {{0, 20, 5}, {100, 20, 5}}};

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
    EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, kLines), {{6768, c.style}, {6763, c.reverse}}),
                                nullptr);
    EXPECT_EQ(linker.PassKind(), 1);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    EXPECT_TRUE(SameEnds(Ends(linker.Frags()), c.expected))
        << CString(c.style).ToUtf8() << " " << CString(c.reverse).ToUtf8();
  }
}

TEST_F(GeneralLinkerEvaluatorTest, AreaPassesAreReversedAsOneList) {
  EvaGeneralLinkerPlan linker(&db, Linking(5149, Passes(5173, kLines), {{6763, u"true"}}), nullptr);
  EXPECT_EQ(linker.PassKind(), 6);
  CProgressScope silent = CProgressScope::ConstructSilent();
  linker.SetupStage(silent);
  EXPECT_TRUE(SameEnds(Ends(linker.Frags()), {Reversed(kLines[2]), Reversed(kLines[1]), Reversed(kLines[0])}));
}

TEST_F(GeneralLinkerEvaluatorTest, DrillingFragsGoNearestFirstWithOneEntryMore) {
  // Holes as short plunges, given far from their nearest-neighbour order.
  const std::vector<Segment> holes = {{{50, 0, 5}, {50, 0, 0}}, {{0, 0, 5}, {0, 0, 0}}, {{20, 0, 5}, {20, 0, 0}}};
  struct Case {
    const char16_t* simple;
    std::vector<double> xs;
  };
  for (const Case& c : {Case{u"false", {0, 20, 50}}, Case{u"true", {50, 0, 20}}}) {
    EvaGeneralLinkerPlan linker(
        &db, Linking(5223, Passes(5222, holes), {{6767, c.simple}, {6753, u"0"}, {6754, u"0"}}), nullptr);
    EXPECT_EQ(linker.PassKind(), 13);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    linker.OrderDrillingFrags();
    std::vector<double> xs;
    for (const Segment& s : Ends(linker.Frags())) xs.push_back(s.from.x);
    EXPECT_EQ(xs, c.xs) << CString(c.simple).ToUtf8();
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
  for (const Case& c : {Case{u"0", 0.0}, Case{u"25", 20.0}}) {
    EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, lines), {{6768, u"0"}, {6753, u"0"}, {6754, c.startY}}), nullptr);
    CProgressScope silent = CProgressScope::ConstructSilent();
    linker.SetupStage(silent);
    linker.RefurbishStage(silent);
    EXPECT_EQ(linker.FragToolBoxSet(), nullptr);
    linker.OrderStage(silent);
    ASSERT_NE(linker.FragToolBoxSet(), nullptr);
    EXPECT_TRUE(linker.FragToolBoxSet()->built);
    const std::vector<Segment> ordered = Ends(linker.Frags());
    ASSERT_EQ(ordered.size(), lines.size());
    EXPECT_EQ(ordered.front().from.y, c.firstY);
    std::vector<double> ys;
    for (const Segment& s : ordered) ys.push_back(s.from.y);
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, (std::vector<double>{0, 10, 20})) << "every pass once";
    EXPECT_EQ(linker.LinkEntries().size(), lines.size() + 1);
  }
}

TEST_F(GeneralLinkerEvaluatorTest, ClusterPreOrderWaitsForTheWeave) {
  EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, kLines), {{7398, u"true"}}), nullptr);
  CProgressScope silent = CProgressScope::ConstructSilent();
  linker.SetupStage(silent);
  try {
    linker.OrderStage(silent);
    ADD_FAILURE() << "the pre-order needs the weave";
  } catch (const CException& e) {
    EXPECT_GE(e.Text().Find(u"BuildClusters"), 0) << e.Text().ToUtf8();
  }
}

TEST_F(GeneralLinkerEvaluatorTest, PassesWithoutFragsLinkToAnEmptyToolpath) {
  const CEntityKey linking = Linking(5163, Passes(5124, {}));
  EvaGeneralLinkerPlan linker(&db, linking, nullptr);
  EXPECT_TRUE(linker.Execute(nullptr));
  EXPECT_TRUE(linker.Frags().IsEmpty());
  CEntityHolderR<CPlanBase> plan(&db, linking, true);
  CEntityHolderR<CTessToolpathCollection> toolpath(&db, plan->GetOutputKey(6960), true);
  EXPECT_TRUE(toolpath->members.IsEmpty());
}

TEST_F(GeneralLinkerEvaluatorTest, StartPointAndLinkCutter) {
  EvaGeneralLinkerPlan linker(&db, Linking(5163, Passes(5124, kLines)), nullptr);
  // Before ordering the tool stands at the origin, at LinkSafeZ (no tool rotation).
  const CVector3d start = linker.OrdererStartPoint();
  double safeZ = 0.0;
  ASSERT_TRUE(linker.GetParameter(6755, safeZ));
  EXPECT_EQ(start, (CVector3d{0, 0, safeZ}));
  EXPECT_FALSE(linker.LinkCutterUnthickened());
  EXPECT_FALSE(linker.toolDiffers);
  EXPECT_NEAR(linker.link.clearSurfaceBy, 2, 1e-12);
  EXPECT_NEAR(linker.link.stepdown, 1, 1e-12);  // the passes' stepover
}

}  // namespace
