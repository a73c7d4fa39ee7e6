// Boundary plans: the output collection each kind publishes, the tool record written after a run, and the
// bounding box plan's rectangle from its four edges.

#include <cmath>
#include <numbers>

#include "Database/TessBoundaryCollection.h"
#include "tests/Plans/MemoryArchive.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// The plans run with their real evaluators, and just the making of the boundary geometry is
// replaced. `boxes` shows what an evaluator asked for, and `makeFrag` decides whether the request
// succeeds.
class BoundaryPlansTest : public PlanDatabaseTest {
protected:
  BoundaryPlansTest() {
    RegisterBoundaryPlans();
    // Stands in for the boundary geometry: remembers the box and answers with a fresh entity as the frag.
    SetRectangleBoundaryMaker([this](CEntityDatabase* database, const CBox3f& box) {
      boxes.push_back(box);
      // The box is recorded before this check, so a refused request still shows up in `boxes`. The
      // null key is how the maker reports that it has no boundary to give.
      if (!makeFrag) return CEntityKey();
      CEntityKey key;
      EXPECT_TRUE(database->CreateEntity(kBarePlanType, key));
      return key;
    });
  }
  // The maker captures `this` and is held outside the fixture, so it must be cleared here; a call
  // after the test would otherwise reach a destroyed object.
  ~BoundaryPlansTest() override { SetRectangleBoundaryMaker(nullptr); }

  // A plan of `type` with its outputs made, as the macro's CreatePlan leaves it.
  CEntityKey CreatePlanWithOutputs(std::int32_t type, CEntityKey boundariesIn = {}) {
    const CEntityKey plan = Create(type);
    // The input has to be set before the outputs are made, because the plain boundaries plan
    // publishes the collection it was given as its output.
    if (!boundariesIn.IsNull())
      Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::BoundariesIn, boundariesIn); });
    // The boundary plans' outputs do not depend on the evaluator; a bare plan's serves.
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helperEvaluator)); });
    // The tool frame as plain angles: deriving it from the display frame is not what these tests are about.
    SetExpressions(plan, {{ParameterId::ToolARotation, u"0"}, {ParameterId::ToolBRotation, u"0"}, {ParameterId::ToolCRotation, u"0"}});
    return plan;
  }

  // The check covers the acceptance of the text, not its value: `NoSuchFunction()` passes here and
  // fails when the plan runs.
  void SetExpressions(CEntityKey plan, const std::vector<std::pair<ParameterId, CString>>& expressions) {
    Edit(plan, [&](CPlanBase& p) {
      for (const auto& [id, text] : expressions) EXPECT_TRUE(p.SetDefaultExpression(id, text));
    });
  }

  // Reads the first output, so the plan must have its outputs already. The holder closes on
  // return, leaving the plan free for the next access.
  CEntityKey OutputOf(CEntityKey plan) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKeyAt(0);
  }

  // The evaluator is looked up from the plan's entity, so one helper serves both kinds and
  // exercises the registration as well. The run gets no progress object.
  bool RunPlan(CEntityKey plan) {
    std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    return evaluator->Run(nullptr);
  }

  std::vector<CBox3f> boxes;
  bool makeFrag = true;
};

TEST_F(BoundaryPlansTest, EachKindPublishesItsCollection) {
  const CEntityKey given = Create(CollectionType::Boundary);
  const CEntityKey plain = CreatePlanWithOutputs(CBoundariesPlan::kTypeNumber, given);
  // The output is the very collection that went in, not a copy with a key of its own.
  EXPECT_EQ(OutputOf(plain), given);
  EXPECT_TRUE(RunPlan(plain));

  const CEntityKey box = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
  const CEntityKey output = OutputOf(box);
  ASSERT_FALSE(output.IsNull());
  // The box plan has no boundary input, so it must bring a collection of its own, still empty at
  // this point.
  EXPECT_NE(output, given);
  EXPECT_EQ(db.GetEntityTypeNumber(output), CollectionType::Boundary);
}

// The edges are texts because the plan evaluates them as expressions; the expected sides are the
// floats of the finished box.
struct RectangleCase {
  const char16_t* xMin;
  const char16_t* xMax;
  const char16_t* yMin;
  const char16_t* yMax;
  float expected[4];  // xmin, xmax, ymin, ymax
};

TEST_F(BoundaryPlansTest, BoxPlanRectangleFollowsTheEdges) {
  const RectangleCase cases[] = {
      {u"0", u"100", u"0", u"50", {0, 100, 0, 50}},
      {u"-12.5", u"7.25", u"3", u"4", {-12.5f, 7.25f, 3, 4}},
      // Edges given the wrong way round still make the box of the two corners.
      {u"10", u"0", u"5", u"-5", {0, 10, -5, 5}},
      {u"2", u"2", u"1", u"1", {2, 2, 1, 1}},
  };
  for (const RectangleCase& c : cases) {
    // The cases share one list, and the count below must speak for this case alone.
    boxes.clear();
    const CEntityKey plan = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
    SetExpressions(plan, {{ParameterId::XMin, c.xMin}, {ParameterId::XMax, c.xMax}, {ParameterId::YMin, c.yMin}, {ParameterId::YMax, c.yMax}});
    EXPECT_TRUE(RunPlan(plan));
    ASSERT_EQ(boxes.size(), 1u);
    const CBox3f& box = boxes[0];
    // Two points were added, the opposite corners. For edges 10, 0, 5 and -5 these are (10, 5) and
    // (0, -5), and the box sorts them into 0 to 10 and -5 to 5. The case with equal edges also has
    // a count of 2, so a box without extent is still told from an empty one.
    EXPECT_EQ(box.count, 2);
    // Exact comparison is fine for these inputs: whole numbers, -12.5 and 7.25 have exact float
    // forms.
    EXPECT_EQ(box.xmin, c.expected[0]);
    EXPECT_EQ(box.xmax, c.expected[1]);
    EXPECT_EQ(box.ymin, c.expected[2]);
    EXPECT_EQ(box.ymax, c.expected[3]);
    // The four edges say nothing about height, so the rectangle lies at Z zero.
    EXPECT_EQ(box.zmin, 0.0f);
    EXPECT_EQ(box.zmax, 0.0f);
    CEntityHolderR<CTessBoundaryCollection> output(&db, OutputOf(plan), true);
    // The entity the maker answered with must have joined the output, exactly once.
    EXPECT_EQ(output->members.GetCount(), 1);
  }
}

TEST_F(BoundaryPlansTest, BoxPlanFailsWithoutARectangleOrAnEdge) {
  // First failure: the edges are good, but the maker answers with a null key.
  makeFrag = false;
  const CEntityKey noFrag = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
  SetExpressions(noFrag, {{ParameterId::XMin, u"0"}, {ParameterId::XMax, u"1"}, {ParameterId::YMin, u"0"}, {ParameterId::YMax, u"1"}});
  EXPECT_FALSE(RunPlan(noFrag));
  {
    CEntityHolderR<CTessBoundaryCollection> output(&db, OutputOf(noFrag), true);
    // The null key must not end up as a member, or later readers of the collection would find an
    // entry with nothing behind it.
    EXPECT_EQ(output->members.GetCount(), 0);
  }
  // The maker works again and the list is emptied of the first half's box, so the failure below
  // can come only from the edge.
  makeFrag = true;
  boxes.clear();
  const CEntityKey badEdge = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
  SetExpressions(badEdge, {{ParameterId::XMin, u"0"}, {ParameterId::XMax, u"NoSuchFunction()"}, {ParameterId::YMin, u"0"}, {ParameterId::YMax, u"1"}});
  EXPECT_FALSE(RunPlan(badEdge));
  // The bad edge stops the run before the maker is called; no rectangle is built from the three
  // good edges.
  EXPECT_TRUE(boxes.empty());
}

TEST_F(BoundaryPlansTest, ToolRecordAfterTheRun) {
  const double degree = std::numbers::pi / 180.0;
  // Without a tool only the rotary frame is recorded, in radians.
  const CEntityKey noTool = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
  // The angles given here replace the zeros that CreatePlanWithOutputs set, so this call has to
  // come after it.
  SetExpressions(noTool, {{ParameterId::XMin, u"0"}, {ParameterId::XMax, u"1"}, {ParameterId::YMin, u"0"}, {ParameterId::YMax, u"1"},
                          {ParameterId::ToolARotation, u"90"}, {ParameterId::ToolBRotation, u"0"}, {ParameterId::ToolCRotation, u"-45"}});
  EXPECT_TRUE(RunPlan(noTool));
  {
    CEntityHolderR<CTessBoundaryCollection> output(&db, OutputOf(noTool), true);
    // The record counts as unset although its rotations are filled in: the state speaks for the
    // tool, not for the frame. Code that needs the frame must not skip a record for being unset.
    EXPECT_TRUE(output->toolData.IsUnset());
    EXPECT_DOUBLE_EQ(output->toolData.rotationA, 90 * degree);
    EXPECT_DOUBLE_EQ(output->toolData.rotationC, -45 * degree);
    EXPECT_DOUBLE_EQ(output->GetRotationA(), 90 * degree);
  }
  // A 10 mm cutter with corner radius 2: a corner-radius tool of shaft radius 5.
  const CEntityKey withTool = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
  SetExpressions(withTool, {{ParameterId::XMin, u"0"}, {ParameterId::XMax, u"1"}, {ParameterId::YMin, u"0"}, {ParameterId::YMax, u"1"},
                            {ParameterId::ToolARotation, u"0"}, {ParameterId::ToolBRotation, u"30"}, {ParameterId::ToolCRotation, u"0"},
                            {ParameterId::ToolCutterDiameter, u"10"}, {ParameterId::ToolCornerRadius, u"2"}, {ParameterId::ToolTaperAngle, u"0"}});
  EXPECT_TRUE(RunPlan(withTool));
  CEntityHolderR<CTessBoundaryCollection> output(&db, OutputOf(withTool), true);
  EXPECT_EQ(output->toolData.kind, ToolKind::CornerRadius);
  // Half the cutter diameter of 10, the one diameter this test sets.
  EXPECT_DOUBLE_EQ(output->toolData.shaftRadius, 5.0);
  EXPECT_DOUBLE_EQ(output->toolData.cornerRadius, 2.0);
  EXPECT_DOUBLE_EQ(output->toolData.cutterDiameter, 10.0);
  EXPECT_DOUBLE_EQ(output->toolData.rotationB, 30 * degree);
  // No expression in this test sets the holder thickness, so 1.0 is what the record gets when
  // nothing is said about it.
  EXPECT_DOUBLE_EQ(output->toolData.holderThickness, 1.0);
}

TEST_F(BoundaryPlansTest, RecordsRoundTripAndRefuseOtherVersions) {
  const CEntityKey plan = CreatePlanWithOutputs(CBoundingBoxPlan::kTypeNumber);
  SetExpressions(plan, {{ParameterId::OffsetDistance, u"5"}});
  // Writes the stored plan and turns the archive round for reading, so a caller can read at once
  // or change bytes first.
  const auto written = [&](PlanMemoryArchive& archive) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    p->Write(archive);
    archive.StartReading();
  };
  PlanMemoryArchive archive;
  written(archive);
  // A bare object outside the database: the offset of 5 can reach it only through the archive.
  CBoundingBoxPlan read;
  read.Read(archive);
  EXPECT_EQ(read.FindParameter(ParameterId::OffsetDistance).defaultExpression, CString(u"5"));
  // The test never sets this expression; a plan that has been read must still have it, since it
  // ties XMax to XMin.
  EXPECT_EQ(read.FindParameter(ParameterId::XMax).validationExpression, CString(u"DDV_MinDistance(XMax(), XMin())"));
  // Byte 0 is the box plan's version, byte 4 the boundary base's.
  for (std::size_t at : {std::size_t{0}, std::size_t{4}}) {
    PlanMemoryArchive bad;
    written(bad);
    // Changing the low byte of a little-endian word turns the version into 2 and leaves the rest
    // of the record alone. Both versions are tried, as each is checked by a different class.
    bad.data[at] = 2;
    // The object is made anew for each offset, so nothing left from a refused read can affect the
    // next one.
    CBoundingBoxPlan refused;
    EXPECT_THROW(refused.Read(bad), CEntityArchiveException) << at;
  }
}

}  // namespace
