// The two stock model plan entities: their inputs and parameters, their records (a version word of 1 before
// the machining plan's record, whose versions 4 and 5 are read), their validation, the Z range and tool
// rotation they take over from their inputs, their dialogs, and the tool groups and box widths of their
// evaluators.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "Database/CollectionRegistration.h"
#include "Database/EntityFactory.h"
#include "UI/PlanDialogBase.h"
#include "Plans/MemoryArchive.h"
#include "Plans/PlanTestSupport.h"
#include "Plans/StockModel/EvaStockModelPlanBase.h"
#include "Plans/StockModel/StockModelPlanDialogs.h"
#include "Plans/StockModel/StockModelPlanRegistration.h"
#include "Plans/StockModel/StockModelPlans.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// The helpers hand back entity keys, not objects: a test reaches a plan through Edit or a holder,
// and an evaluator opens it by the same key.
class StockModelPlansTest : public PlanDatabaseTest {
protected:
  StockModelPlansTest() {
    RegisterCollectionClasses();
    RegisterStockModelPlans();
    // The plan test database names a bare plan by the stock plan's type: the real class takes it back.
    RegisterEntityClass(CStockModelPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CStockModelPlan(); });
  }

  // CreateOutputs asks for an evaluator, and one over a fresh 2D stock plan is passed whatever the
  // type of `plan`. It serves only because the output checked here is the same for both types. The
  // key comes back unchanged, so the call can wrap Create.
  CEntityKey WithOutputs(CEntityKey plan) {
    EvaPlan helper(&db, Create(C2DStockModelPlan::kTypeNumber));
    Edit(plan, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helper)); });
    return plan;
  }

  // The values are expression texts, not numbers, so a case can give a parameter whatever a user
  // could type. No outputs are made; a test that needs them goes through WithOutputs.
  CEntityKey StockPlan(std::int32_t type, std::initializer_list<std::pair<ParameterId, const char16_t*>> values = {}) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      for (const auto& [id, text] : values) p.SetDefaultExpression(id, text);
    });
    return plan;
  }
};

// Makes a plan object straight from the class factory, with no database entity or key behind it. A
// type whose class is not a plan gives a null pointer through the cast, so the first test asserts
// on the result before using it.
std::unique_ptr<CPlanBase> NewPlan(std::int32_t type) {
  return std::unique_ptr<CPlanBase>(dynamic_cast<CPlanBase*>(CreateEntityObject(type)));
}

TEST_F(StockModelPlansTest, DeclareTheirInputsInOrderAndTheStockParametersOfTheirType) {
  struct Case {
    std::int32_t type;
    ParameterId own, other;
  };
  // The two types differ in one step parameter. Each case names the one its type must have and the
  // other type's, which must be absent, so a parameter declared in a shared base would fail here.
  for (const Case c : {Case{5141, ParameterId::StockModelHorizontalStep, ParameterId::StockModelMinZStep},
                       Case{5211, ParameterId::StockModelMinZStep, ParameterId::StockModelHorizontalStep}}) {
    SCOPED_TRACE(c.type);
    auto plan = NewPlan(c.type);
    ASSERT_NE(plan, nullptr);
    // Asserted, not expected: the lines below index both inputs and would read past the end of a
    // shorter list.
    ASSERT_EQ(plan->Inputs().size(), 2u);
    EXPECT_EQ(plan->Inputs()[0].id, ParameterId::ConstraintBoundaries);
    EXPECT_EQ(plan->Inputs()[1].id, ParameterId::MachiningPassesIn);
    for (const CPlanLink& input : plan->Inputs()) {
      EXPECT_EQ(input.linkKind, 0);
      EXPECT_TRUE(input.flag);
    }
    for (ParameterId id :
         {ParameterId::ToolARotation, ParameterId::PosZLo, ParameterId::PosZHi, ParameterId::MachWeaveResolution,
          ParameterId::ToolpathInterpolationArcTolerance, ParameterId::MachBoundaryArcTolerance})
      EXPECT_TRUE(plan->HasParameter(id)) << id;
    EXPECT_TRUE(plan->HasParameter(c.own));
    EXPECT_FALSE(plan->HasParameter(c.other));
  }
}

TEST_F(StockModelPlansTest, CreateTheirSurfaceCollectionOutput) {
  for (std::int32_t type : {5141, 5211}) {
    const CEntityKey plan = WithOutputs(Create(type));
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    ASSERT_EQ(p->Outputs().size(), 1u) << type;
    EXPECT_EQ(p->Outputs()[0].id, ParameterId::Tessellations);
    EXPECT_EQ(db.GetEntityTypeNumber(p->GetOutputKey(ParameterId::Tessellations)), 5093) << type;
  }
}

TEST_F(StockModelPlansTest, RecordsReadBackAndRefuseVersionsTheyDoNotKnow) {
  for (std::int32_t type : {5141, 5211}) {
    SCOPED_TRACE(type);
    auto written = NewPlan(type);
    written->SetDefaultExpression(ParameterId::MachWeaveResolution, u"0.25");
    // 23 is just a number to carry through the record; the test creates no entity for it.
    written->SetInputKey(ParameterId::MachiningPassesIn, CEntityKey(23));
    PlanMemoryArchive archive;
    written->Write(archive);
    // The reader is a new object, so the 0.25 and the key 23 found in it must come from the
    // archive.
    auto read = NewPlan(type);
    EXPECT_EQ(ReadError(*read, archive), 0);
    // Reaching the end shows that reading takes exactly as many bytes as Write put there; a field
    // missed at the tail would otherwise go unnoticed.
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(read->FindParameter(ParameterId::MachWeaveResolution).defaultExpression, CString(u"0.25"));
    EXPECT_EQ(read->GetInputKey(ParameterId::MachiningPassesIn), CEntityKey(23));

    // Word 0 is the plan's own version, word 1 the machining plan's.
    struct Version {
      std::size_t word;
      std::int32_t value;
      int error;
    };
    // The refused values sit directly beside the accepted ones: 0 and 2 around the plan's own 1, 3
    // and 6 around the machining plan's 4 and 5. The last case is the older accepted version,
    // which must read without an error.
    for (const Version v : {Version{0, 0, 8012}, Version{0, 2, 8012}, Version{1, 3, 8012}, Version{1, 6, 8012},
                            Version{1, 4, 0}}) {
      // A new archive for each case keeps the patch of one case out of the next.
      PlanMemoryArchive changed;
      written->Write(changed);
      // Words are four bytes, so word 1 starts at byte 4. The rest of the record stays as written,
      // which leaves the patched version as the sole cause of an error.
      std::memcpy(changed.data.data() + 4 * v.word, &v.value, 4);
      EXPECT_EQ(ReadError(*NewPlan(type), changed), v.error) << "word " << v.word << " version " << v.value;
    }
  }
}

TEST_F(StockModelPlansTest, ValidationTakesOnlyTheArcToleranceSentinelOrAPositiveOneAndAnOrderedZRange) {
  struct Case {
    const char16_t* arcTolerance;
    const char16_t* zLow;
    const char16_t* zHigh;
    bool valid;
  };
  // -1.0 passes as a sentinel although it is negative, while -0.5 and 0.0 fail. The last case
  // keeps the accepted -1.0, so only the reversed range from 5 to 1 can make it invalid.
  const Case cases[] = {{u"-1.0", u"0", u"10", true}, {u"0.01", u"0", u"10", true}, {u"0.0", u"0", u"10", false},
                        {u"-0.5", u"0", u"10", false}, {u"-1.0", u"5", u"1", false}};
  for (std::int32_t type : {5141, 5211})
    for (const Case& c : cases) {
      // The rotations are fixed at plain zeros, so the verdict rests on the arc tolerance and the
      // Z range of the case.
      const CEntityKey plan = StockPlan(type, {{ParameterId::MachBoundaryArcTolerance, c.arcTolerance},
                                               {ParameterId::PosZLo, c.zLow},
                                               {ParameterId::PosZHi, c.zHigh},
                                               {ParameterId::ToolARotation, u"0"},
                                               {ParameterId::ToolBRotation, u"0"},
                                               {ParameterId::ToolCRotation, u"0"}});
      EvaPlan evaluator(&db, plan);
      EXPECT_EQ(evaluator.Validate(), c.valid)
          << type << " arc " << CString(c.arcTolerance).ToUtf8() << " z " << CString(c.zLow).ToUtf8();
    }
}

TEST_F(StockModelPlansTest, EmptyPassesGiveAZeroZRangeAndTheBoundaryPlansRotationIsTakenOver) {
  const CEntityKey passes = Group({});
  {
    EvaPlan helper(&db, Create(C2DStockModelPlan::kTypeNumber));
    Edit(passes, [&](CPlanBase& p) { EXPECT_TRUE(p.CreateOutputs(helper)); });
  }
  // A 2D stock plan fills the boundary slot here. What the test needs from it is a tool rotation
  // of its own, and 90 can be told from the 0.0 that `a` starts with.
  const CEntityKey boundary = StockPlan(5211, {{ParameterId::ToolARotation, u"90"}});
  for (std::int32_t type : {5141, 5211}) {
    const CEntityKey plan = Create(type);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::MachiningPassesIn, passes);
      p.SetInputKey(ParameterId::ConstraintBoundaries, boundary);
    });
    EvaPlan evaluator(&db, plan);
    // The starting values differ from the expected 0, 0 and 90, so a GetParameter that returned
    // true without writing its result would still fail.
    double low = -1.0, high = -1.0, a = 0.0;
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::PosZLo, low)) << type;
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::PosZHi, high)) << type;
    EXPECT_EQ(low, 0.0) << type;
    EXPECT_EQ(high, 0.0) << type;
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::ToolARotation, a)) << type;
    EXPECT_EQ(a, 90.0) << type;
  }
}

TEST_F(StockModelPlansTest, DialogFactoryGivesOneParameterPageEach) {
  struct Case {
    std::int32_t type;
    std::int32_t page;
  };
  for (const Case c : {Case{5141, CStockModelDlg::kParameterPage}, Case{5211, C2DStockModelDlg::kParameterPage}}) {
    const std::unique_ptr<CPlanBaseDlg> dialog = CreateRegisteredPlanDialog(&db, Create(c.type));
    ASSERT_NE(dialog, nullptr) << c.type;
    // Comparing the whole list fixes the page and the count together: a second page would fail as
    // surely as a wrong one.
    EXPECT_EQ(dialog->PageTemplates(), std::vector<std::int32_t>{c.page}) << c.type;
  }
}

TEST(StockToolGroups, ToolsOfOneShapeAndThicknessShareANumberInInputOrder) {
  // The keys differ from `a` in chosen fields: `c` in the second alone, `thicker` in the third
  // alone, `b` in the first two. A grouping that ignored the second or the third field would merge
  // a pair that must stay apart.
  const CStockToolKey a{5, 5, 0}, b{3, 3, 0}, c{5, 1, 0}, thicker{5, 5, 0.2};
  // Numbers start at 1 and follow first appearance: a takes 1, b takes 2, the second a gets 1
  // again, and c takes 3 because the repeat used up no number.
  EXPECT_EQ(StockToolGroups({a, b, a, c}), (std::vector<std::int32_t>{1, 2, 1, 3}));
  EXPECT_EQ(StockToolGroups({a, a, c}), (std::vector<std::int32_t>{1, 1, 2}));
  EXPECT_EQ(StockToolGroups({a, thicker, a}), (std::vector<std::int32_t>{1, 2, 1}));
  EXPECT_TRUE(StockToolGroups({}).empty());
}

TEST(StockBoxWidth, IsTheRadiusAndTheResolutionAndAThirdOfTheRadiusInSinglePrecision) {
  // Exact equality holds because the expected value is summed from floats in the same order.
  // Working in double and rounding once at the end could differ in the last bit.
  EXPECT_EQ(StockBoxWidth(10.0f, 0.1f), 10.0f + 0.1f + 10.0f / 3.0f);
  // Checks the size of the result on its own: 10 + 0.1 + 3.3333 = 13.4333.
  EXPECT_NEAR(StockBoxWidth(10.0f, 0.1f), 13.4333f, 1e-4f);
}

}  // namespace
