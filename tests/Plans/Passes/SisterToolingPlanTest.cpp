// The sister tooling plan over a hand-built linked toolpath of three passes, each entered by a ramp-down
// (a drop and a vertical lead-in arc) and left by a ramp-up (a vertical lead-out arc and a climb), joined by
// rapids: which frags each tool's section takes, and the approach, lead-in, lead-out and retract that take a
// fresh tool into its section and out again.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Database/EntityFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/Passes/SisterToolingEvaluator.h"
#include "Plans/Passes/SisterToolingPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace machining_base_test;

constexpr double kPassZ = 12.0;
constexpr double kLeadRadius = 3.0;
constexpr double kLinkZ = 30.0;
constexpr double kClearance = 25.0;
constexpr double kRampOffset = 2.0;

double Distance(const CVector3d& a, const CVector3d& b) { return std::sqrt((a - b).Dot(a - b)); }

struct Piece {
  std::int32_t type = 0;
  CVector3d start, end;
  CEntityKey key;
};

class SisterToolingPlanTest : public MachiningBaseTest {
protected:
  SisterToolingPlanTest() {
    RegisterSisterToolingPlan();
    passesPlan = MachiningPlan(5124);
    BuildLinkedToolpath();
    linkingPlan = Create(5163);
    Edit(linkingPlan, [&](CPlanBase& plan) {
      plan.SetInputKey(ParameterId::MachiningPasses, passesPlan);
      plan.SetInputKey(ParameterId::Surfaces, surfacePlan);
      plan.AddExistingOutput(ParameterId::Toolpath, linked);
    });
    Set(linkingPlan, ParameterId::LinkSafeZ, u"60");
    Set(linkingPlan, ParameterId::LinkZClearance, u"25");
    Set(linkingPlan, ParameterId::LinkClearSurfaceBy, u"2");
    Set(linkingPlan, ParameterId::LinkRampHeightOffset, u"2");
  }

  // One toolpath of the type through the profile the writer lays down; its one frag joins the linked list.
  template <class Write>
  CEntityKey Store(std::int32_t type, Write write) {
    ToolpathBuilder builder;
    builder.Setup(ToolpathBuilderParameters(), 0, 0.0003);
    write(builder);
    builder.EndProfile();
    EntityList frags(false);
    CEntityKey toolpath;
    builder.StoreToolpath(toolpath, &db, frags, type, nullptr, -1);
    EXPECT_EQ(frags.GetCount(), 1);
    input.Add(frags[0]);
    return frags[0];
  }

  // Rapid to above the pass, ramp down and lead in, cut along y from x = 10 to 90, lead out and climb.
  void BuildLinkedToolpath() {
    CVector3d at(0, 0, 60);
    for (const double y : {20.0, 50.0, 80.0}) {
      const CVector3d above(10 - kLeadRadius, y, kLinkZ);
      Store(ToolpathType::Rapid, [&](ToolpathBuilder& b) {
        b.AddPoint(at, true, 25, false);
        b.AddLineTo(above, true);
      });
      Store(ToolpathType::RampDown, [&](ToolpathBuilder& b) {
        b.AddPoint(above, true, 25, false);
        b.AddLineTo({above.x, y, kPassZ + kLeadRadius}, true);
        b.AddArc3D({10, y, kPassZ}, {10, y, kPassZ + kLeadRadius}, kLeadRadius, false, 0);
      });
      mills.push_back(Store(ToolpathType::Mill, [&](ToolpathBuilder& b) {
        b.AddPoint({10, y, kPassZ}, true, 25, false);
        for (int x = 30; x <= 90; x += 20) b.AddLineTo({double(x), y, kPassZ}, true);
      }));
      Store(ToolpathType::RampUp, [&](ToolpathBuilder& b) {
        b.AddPoint({90, y, kPassZ}, true, 25, false);
        b.AddArc3D({90 + kLeadRadius, y, kPassZ + kLeadRadius}, {90, y, kPassZ + kLeadRadius}, kLeadRadius, false, 0);
        b.AddLineTo({90 + kLeadRadius, y, kLinkZ}, true);
      });
      at = {90 + kLeadRadius, y, kLinkZ};
    }
    Store(ToolpathType::Rapid, [&](ToolpathBuilder& b) {
      b.AddPoint(at, true, 25, false);
      b.AddLineTo({at.x, at.y, 60}, true);
    });
    CEntityHolderW<CTessToolpathCollection> collection(&db, linked, CollectionType::Toolpath);
    for (const CEntityKey& frag : input) collection->Add(frag);
  }

  CEntityKey SisterPlan(int tools, int index) {
    const CEntityKey plan = Create(CToolpathSisterToolingPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::ToolpathIn, linkingPlan);
      EXPECT_TRUE(p.AddOutput(ParameterId::Toolpath, CollectionType::Toolpath));
    });
    Set(plan, ParameterId::NumberSisterTools, IntToString(tools));
    Set(plan, ParameterId::IndexSisterTool, IntToString(index));
    return plan;
  }

  // The computed section as the frags it lists, each with its type and end points.
  std::vector<Piece> Run(CEntityKey plan) {
    EvaToolpathSisterToolingPlan evaluator(&db, plan, nullptr);
    EXPECT_TRUE(evaluator.Execute(nullptr));
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::Toolpath);
    }
    EntityList members(false);
    {
      const CEntityHolderR<CTessToolpathCollection> collection(&db, output, true);
      members = collection->members;
    }
    std::vector<Piece> pieces;
    for (const CEntityKey& key : members) {
      const CEntityHolderR<CToolpathFrag> frag(&db, key, true);
      pieces.push_back({db.GetEntityTypeNumber(frag->sourceKey), frag->GetStartPoint(), frag->GetEndPoint(), key});
    }
    return pieces;
  }

  static std::vector<std::int32_t> Types(const std::vector<Piece>& pieces) {
    std::vector<std::int32_t> types;
    for (const Piece& p : pieces) types.push_back(p.type);
    return types;
  }

  static void ExpectUnbroken(const std::vector<Piece>& pieces) {
    for (std::size_t i = 1; i < pieces.size(); ++i)
      EXPECT_LT(Distance(pieces[i].start, pieces[i - 1].end), 1e-5) << "piece " << i << " starts elsewhere";
  }

  CEntityKey passesPlan, linkingPlan, linked;
  EntityList input{false};
  std::vector<CEntityKey> mills;
};

using namespace ToolpathType;

TEST_F(SisterToolingPlanTest, TwoToolsShareThePassesAndEachEntersAndLeavesItsSection) {
  // Half the cutting length is reached in the second pass, so the first tool leaves at the ramp-up it passed
  // after the first pass; the second tool takes the rest.
  const std::vector<Piece> first = Run(SisterPlan(2, 1));
  EXPECT_EQ(Types(first), (std::vector<std::int32_t>{Rapid, RampDown, Mill, RampUp, Rapid}));
  ExpectUnbroken(first);
  EXPECT_EQ(first[2].key, mills[0]);
  // The lead-out follows the lead-out arc and climbs by the ramp height offset; the retract goes on up to
  // the clearance height.
  EXPECT_LT(Distance(first[3].end, {90 + kLeadRadius, 20, kPassZ + kLeadRadius + kRampOffset}), 1e-5);
  EXPECT_LT(Distance(first[4].end, {90 + kLeadRadius, 20, kClearance}), 1e-5);

  const std::vector<Piece> second = Run(SisterPlan(2, 2));
  EXPECT_EQ(Types(second),
            (std::vector<std::int32_t>{Rapid, RampDown, Mill, RampUp, Rapid, RampDown, Mill, RampUp, Rapid}));
  ExpectUnbroken(second);
  EXPECT_EQ(second[2].key, mills[1]);
  EXPECT_EQ(second[6].key, mills[2]);
  // The approach comes down from the clearance height to above the lead-in arc, which the lead-in enters
  // from the ramp height offset above it.
  EXPECT_LT(Distance(second[0].start, {10 - kLeadRadius, 50, kClearance}), 1e-5);
  EXPECT_LT(Distance(second[1].start, {10 - kLeadRadius, 50, kPassZ + kLeadRadius + kRampOffset}), 1e-5);
  EXPECT_LT(Distance(second[1].end, {10, 50, kPassZ}), 1e-5);
  EXPECT_EQ(second.back().key, input[input.GetCount() - 1]);
}

TEST_F(SisterToolingPlanTest, OneToolTakesTheWholeToolpathUnchanged) {
  const std::vector<Piece> all = Run(SisterPlan(1, 1));
  ASSERT_EQ(static_cast<int>(all.size()), input.GetCount());
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].key, input[static_cast<int>(i)]) << i;
}

TEST_F(SisterToolingPlanTest, AToolBeyondTheSectionsGetsNothing) {
  // Three passes make at most three sections.
  EXPECT_TRUE(Run(SisterPlan(4, 4)).empty());
}

TEST_F(SisterToolingPlanTest, AStartAboveTheClearanceHeightNeedsNoApproach) {
  Set(linkingPlan, ParameterId::LinkZClearance, u"5");
  Set(linkingPlan, ParameterId::LinkClearSurfaceBy, u"-8");
  const std::vector<Piece> second = Run(SisterPlan(2, 2));
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front().type, RampDown);
  const std::vector<Piece> first = Run(SisterPlan(2, 1));
  EXPECT_EQ(first.back().type, RampUp) << "an end above the clearance height needs no retract";
}

// A tilted tool comes in along its axis: from the safe height measured along the axis, straight down the
// axis to the curl, round the curl to above the lead-in, then down to it.
TEST_F(SisterToolingPlanTest, ATiltedToolCurlsInAlongItsAxis) {
  Set(linkingPlan, ParameterId::LinkCurlOverradius, u"4");
  const CEntityKey plan = SisterPlan(2, 2);
  Set(plan, ParameterId::ToolARotation, u"20");
  const std::vector<Piece> second = Run(plan);
  ASSERT_GE(second.size(), 2u);
  EXPECT_EQ(second[0].type, Rapid);
  EXPECT_LT(Distance(second[0].end, second[1].start), 1e-5);
  const CQuaternion tilt(CRotationAngles(20.0 * std::acos(-1.0) / 180.0, 0, 0));
  EXPECT_NEAR(tilt.Rotate(second[0].start).z, 60.0, 1e-4) << "the approach starts at the safe height along the axis";
  // The walk: a straight run along the axis, the curl arc, and the drop from the clearance height.
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(&db, second[0].key, CQuaternion(0, 0, 0, 1), 0));
  ToolpathMoveIterator walk;
  walk.Open(*frag, false);
  std::vector<FragMove> moves;
  do {
    if (walk.move.valid) moves.push_back(walk.move);
  } while (walk.Next());
  ASSERT_EQ(moves.size(), 3u);
  const CVector3d axis = tilt.InverseRotate(CVector3d(0, 0, 1));
  const CVector3d run = moves[0].end - moves[0].start;
  EXPECT_NEAR(std::fabs(run.Dot(axis)) / std::sqrt(run.Dot(run)), 1.0, 1e-6) << "the first move runs along the axis";
  ASSERT_TRUE(moves[1].verticalArc);
  EXPECT_NEAR(Distance(moves[1].start, moves[1].centre), 4.0, 1e-4);
  EXPECT_LT(Distance(moves[1].end, {10 - kLeadRadius, 50, kClearance}), 1e-5);
  EXPECT_LT(Distance(moves[2].end, second[1].start), 1e-5);
}

TEST_F(SisterToolingPlanTest, PlanDeclaresItsInputsParametersAndRecord) {
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(5207)));
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->Inputs().size(), 2u);
  EXPECT_EQ(plan->Inputs()[0].id, ParameterId::ToolpathIn);
  EXPECT_EQ(plan->Inputs()[1].id, ParameterId::ProtectedSurfaces);
  struct Row {
    ParameterId id;
    const char16_t* defaultExpression;
    const char16_t* validation;
  };
  for (const Row& row :
       {Row{ParameterId::Surfaces, u"EvaluateE( EvaluateE(ekToolpathIn,6832), 6831)", u"true"},
        Row{ParameterId::ConstraintBoundaries, u"EvaluateE( EvaluateE(ekToolpathIn,6832), 6977)", u"true"},
        Row{ParameterId::NumberSisterTools, u"1", u"DDV_MinInt(NumberSisterTools(), 1)"},
        Row{ParameterId::IndexSisterTool, u"1", u"DDV_MinMaxInt(IndexSisterTool(), 1, NumberSisterTools())"},
        Row{ParameterId::SearchLeadOutDistance, u"1000", u"DDV_MinDistance(SearchLeadOutDistance(), 0.)"},
        Row{ParameterId::LinkRampHeightOffset, u"EvaluateR(ekToolpathIn, 6956)",
            u"DDV_MinDistance(LinkRampHeightOffset(), 0)"},
        Row{ParameterId::MachiningPasses, u"EvaluateE(ekToolpathIn, 6832)", u"true"}}) {
    SCOPED_TRACE(row.id);
    ASSERT_TRUE(plan->HasParameter(row.id));
    EXPECT_EQ(plan->FindParameter(row.id).defaultExpression, CString(row.defaultExpression));
    EXPECT_EQ(plan->FindParameter(row.id).validationExpression, CString(row.validation));
  }

  plan->SetDefaultExpression(ParameterId::NumberSisterTools, u"3");
  PlanMemoryArchive archive;
  plan->Write(archive);
  std::int32_t version = 0;
  std::memcpy(&version, archive.data.data(), 4);
  EXPECT_EQ(version, 1);
  archive.StartReading();
  CToolpathSisterToolingPlan read;
  read.Read(archive);
  EXPECT_EQ(read.FindParameter(ParameterId::NumberSisterTools).defaultExpression, CString(u"3"));

  version = 2;
  std::memcpy(archive.data.data(), &version, 4);
  archive.StartReading();
  CToolpathSisterToolingPlan refused;
  try {
    refused.Read(archive);
    ADD_FAILURE() << "a version 2 record was read";
  } catch (const CEntityArchiveException& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
  }
}

}  // namespace
