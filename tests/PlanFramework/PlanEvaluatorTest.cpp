// Compiling plans into macro functions, evaluating, caching, overriding, source plans, validation and runs.

#include <gtest/gtest.h>

#include <typeinfo>

#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanKind.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// Plans are written into the fixture's database, then opened through an EvaPlan whose values,
// errors and log lines are checked. Edits come before the evaluator is built, because its
// constructor compiles the plan's texts and it holds the plan for reading; later changes go
// through the evaluator itself. A parameter read is answered from the cache, from the compiled
// function, or from the source plan when the plan does not declare it. ErrorId reduces a failure
// to its message id, with 0 for no exception, and lets other exception types through.
int ErrorId(const std::function<void()>& action) {
  try {
    action();
  } catch (const CExceptionSourceLocation& error) {
    return error.MessageId();
  } catch (const CEntityArchiveException& error) {
    return error.MessageId();
  }
  return 0;
}

class PlanEvaluatorTest : public PlanDatabaseTest {};

TEST_F(PlanEvaluatorTest, BarePlanCompilesEveryBaseParameter) {
  const CEntityKey key = Create(kBarePlanType);
  EvaPlan evaluator(&db, key);
  // Checked before any value is read, so it covers the compilation the constructor does.
  EXPECT_EQ(log.Count(), 0u);
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::Strategy), CString(u"Stock Model"));
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::Caption), CString(u"Stock Model"));
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::DefaultEntityLabel), CString(u"Stock Model 0"));
  for (const char16_t* name : {u"Strategy_Validate", u"PlanInstance_Enabled", u"Caption_Validate"}) {
    // Starts false, so a true afterwards can only come from the function.
    bool value = false;
    EXPECT_TRUE(evaluator.EvaluateBoolFunction(name, value)) << CString(name);
    EXPECT_TRUE(value);
  }
}

TEST_F(PlanEvaluatorTest, ForwardReferenceToLargerId) {
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) {
    // The text calls a function whose id is larger, so it compiles only if both prototypes are
    // declared before the bodies. 12 / 4.0 gives 3.
    plan.AddRealExpressionParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, u"ToolCutterDiameter() / 4.0");
    plan.AddRealParameter(ParameterId::ToolCutterDiameter, QuantityKind::Length, 12);
  });
  EvaPlan evaluator(&db, key);
  double radius = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, radius));
  EXPECT_EQ(radius, 3.0);
}

TEST_F(PlanEvaluatorTest, FailingTextStopsTheRestOfItsStep) {
  // Strategy (7015) has the smallest id: its bad validation text leaves every later parameter without body.
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) { plan.FindParameter(ParameterId::Strategy).validationExpression = u"(true"; });
  EvaPlan evaluator(&db, key);
  EXPECT_GT(log.Count(), 0u);
  // Strategy's own value still reads: its body was compiled before the validation text failed.
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::Strategy), CString(u"Stock Model"));
  std::int32_t instance = 7;
  EXPECT_FALSE(evaluator.GetParameter(ParameterId::PlanInstance, instance));
  // A failed read leaves the caller's variable as it was.
  EXPECT_EQ(instance, 7);
  // This getter has no success result; a parameter without a body shows as empty text.
  EXPECT_TRUE(evaluator.GetStringParameter(ParameterId::Caption).IsEmpty());
}

TEST_F(PlanEvaluatorTest, EvaluatesOnceAndOverrideRecompiles) {
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) { plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 2.5); });
  EvaPlan evaluator(&db, key);
  double value = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, value));
  // With the function gone, only the cache can answer.
  evaluator.Environment().RemoveFunction(u"ToolCornerRadius");
  value = 0;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, value));
  EXPECT_EQ(value, 2.5);
  // EvaluateSinglet calls the function and does not consult the cache, so it fails once the
  // function is gone.
  EXPECT_FALSE(evaluator.EvaluateSinglet(ParameterId::ToolCornerRadius, value));

  // Overriding must also drop the cached 2.5, or the next read would return it in place of 4.5 + 1
  // = 5.5.
  EXPECT_TRUE(evaluator.OverrideParameter(ParameterId::ToolCornerRadius, u"4.5 + 1"));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, value));
  EXPECT_EQ(value, 5.5);
  // A text that does not compile leaves a prototype without body: no value.
  EXPECT_FALSE(evaluator.OverrideParameter(ParameterId::ToolCornerRadius, u"4.5 +"));
  EXPECT_FALSE(evaluator.GetParameter(ParameterId::ToolCornerRadius, value));
  // The override belongs to the compiled function; the parameter's own text stays 2.5.
  EXPECT_EQ(evaluator.FindParameter(ParameterId::ToolCornerRadius).defaultExpression, CString(u"2.5"));
}

TEST_F(PlanEvaluatorTest, CachedValueOfAnotherTypeIsABadCast) {
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) { plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 2.5); });
  EvaPlan evaluator(&db, key);
  double value = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, value));
  std::int32_t asInt = 0;
  // The read above cached a double. A cached value is not converted, so asking for it as an int
  // throws.
  EXPECT_THROW(evaluator.GetParameter(ParameterId::ToolCornerRadius, asInt), std::bad_cast);
  // A real function asked for an int gives no value rather than a wrong one.
  std::int32_t instance = 0;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::PlanInstance, instance));
  double instanceAsReal = 0;
  // PlanInstance is an int function. Asked for a real, the function call returns false, where a
  // cached value of the wrong type would throw.
  EXPECT_FALSE(evaluator.EvaluateSinglet(ParameterId::PlanInstance, instanceAsReal));
}

TEST_F(PlanEvaluatorTest, EvaluatorOfAnEntityThatIsNoPlanIsABadCast) {
  RegisterEntityClass(7001, [](std::int32_t t) -> CEntityBase* { return new CEntityBase(t); });
  const CEntityKey key = Create(7001);
  EXPECT_THROW(EvaPlan(&db, key), std::bad_cast);
}

TEST_F(PlanEvaluatorTest, SourcePlanChainAnswersUndeclaredParameters) {
  const CEntityKey raster = Create(kBarePlanType);
  Edit(raster,
       [](CPlanBase& plan) { plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 3.5); });
  const CEntityKey select = Create(kSelectType);
  // The chain runs from edited to select to raster and is built from the far end, because each
  // plan needs the key of the next.
  Edit(select, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::SourcePlan, raster); });
  const CEntityKey edited = Create(kEditedPassesType);
  Edit(edited, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::SourcePlan, select); });

  EvaPlan evaluator(&db, edited);
  double radius = 0;
  // Neither edited nor select declares the radius, so the read passes through two source plans to
  // reach 3.5.
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolCornerRadius, radius));
  EXPECT_EQ(radius, 3.5);
  // The Strategy default of these types reads the source plan's Strategy.
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::Strategy), CString(u"Stock Model"));
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::DefaultEntityLabel), CString(u"Remaining Stock Model 0"));
  EXPECT_EQ(GetPlanKind(&db, edited), 6);

  // A plan type without a source answers false; so does a source type whose source key is null.
  EvaPlan bare(&db, raster);
  // The raster plan declares a corner radius but no cutter diameter, and its type has no source to
  // ask.
  EXPECT_FALSE(bare.GetParameter(ParameterId::ToolCutterDiameter, radius));
  const CEntityKey orphan = Create(kEditedPassesType);
  EvaPlan orphaned(&db, orphan);
  EXPECT_FALSE(orphaned.GetParameter(ParameterId::ToolCornerRadius, radius));
}

TEST_F(PlanEvaluatorTest, PlanReferenceCyclesFailWithBadInputData) {
  const CEntityKey first = Create(kSelectType);
  const CEntityKey second = Create(kSelectType);
  // Both plans exist before either is edited, since each needs the other's key.
  Edit(first, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::SourcePlan, second); });
  Edit(second, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::SourcePlan, first); });
  // Stands outside ErrorId, so building on a looped plan must not throw: the loop is met only when
  // a value or kind is asked for.
  EvaPlan evaluator(&db, first);
  double value = 0;
  // Source-plan fall-back round the loop.
  EXPECT_EQ(ErrorId([&] { evaluator.GetParameter(ParameterId::ToolCornerRadius, value); }), 8017);
  // Label and Strategy chains (EvaluateS of each other's Strategy).
  EXPECT_EQ(ErrorId([&] { evaluator.GetStringParameter(ParameterId::Strategy); }), 8017);
  // Plan kinds delegate to the first input.
  EXPECT_EQ(ErrorId([&] { GetPlanKind(&db, first); }), 8017);
  // A plan that is its own source.
  const CEntityKey self = Create(kEditedPassesType);
  Edit(self, [&](CPlanBase& plan) { plan.SetInputKey(ParameterId::SourcePlan, self); });
  EvaPlan selfEvaluator(&db, self);
  EXPECT_EQ(ErrorId([&] { selfEvaluator.GetParameter(ParameterId::ToolCornerRadius, value); }), 8017);
}

TEST_F(PlanEvaluatorTest, PlanKinds) {
  RegisterEntityClass(7001, [](std::int32_t t) -> CEntityBase* { return new CEntityBase(t); });
  EXPECT_EQ(GetPlanKind(&db, Create(7001)), 1);
  EXPECT_EQ(GetPlanKind(&db, Create(5124)), 6);
  EXPECT_EQ(GetPlanKind(&db, Create(5224)), 19);
  const CEntityKey select = Create(kSelectType);
  // The kind of this type comes from its input. With no source set the input cannot be obtained:
  // 8018, where a loop gives 8017.
  EXPECT_EQ(ErrorId([&] { GetPlanKind(&db, select); }), 8018);
}

TEST_F(PlanEvaluatorTest, ValidateLogsOneSummaryLineForTheFirstFailure) {
  const CEntityKey key = Create(kBarePlanType);
  // Both values break their rules, -2.5 being below 0 and -1 not above 0, yet only the first may
  // be reported.
  Edit(key, [](CPlanBase& plan) {
    // %1 stands for a call of the parameter itself: this text becomes
    // DDV_MinDistance(ToolCornerRadius(), 0), as the log line shows.
    plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, -2.5, u"DDV_MinDistance(%1, 0)");
    plan.AddRealParameter(ParameterId::ToolCutterDiameter, QuantityKind::Length, -1, u"%1 > 0");
  });
  EvaPlan evaluator(&db, key, static_cast<const CPlanRecord*>(nullptr));
  // Lines logged while the evaluator was built must not count below.
  log.Clear();
  EXPECT_FALSE(evaluator.Validate());
  const auto lines = log.Lines();
  // The validator's own message through DDV_Fail, then the one summary line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].text.Find(u"Please enter a number greater than or equal to 0"), -1) << lines[0].text;
  // 6845 is the parameter's id. The line quotes the default text, then the expanded validation
  // text, then the evaluated value.
  EXPECT_NE(lines[1].text.Find(u"Validation of parameter ToolCornerRadius (6845) failed. Function is -2.5. Validation "
                               u"function is DDV_MinDistance(ToolCornerRadius(), 0). Current evaluation is -2.5"),
            -1)
      << lines[1].text;

  const CEntityKey good = Create(kBarePlanType);
  EvaPlan valid(&db, good);
  EXPECT_TRUE(valid.Validate());
}

TEST_F(PlanEvaluatorTest, RunMarksOutputsUnlessTheTypeKeepsThem) {
  for (const std::int32_t type : {kBarePlanType, 5160}) {
    RegisterEntityClass(5160, [](std::int32_t t) -> CEntityBase* { return new CBarePlan(t); });
    const CEntityKey output = Create(7100 + 0 * type);
    const CEntityKey key = Create(type);
    Edit(key, [&](CPlanBase& plan) { plan.AddExistingOutput(ParameterId::MachiningPasses, output); });
    db.SetModifiedFlags(true);
    EvaPlan evaluator(&db, key, static_cast<const CPlanRecord*>(nullptr));
    // Taken before Run, so the 5160 case compares against the actual earlier state instead of a
    // fixed value.
    const bool changedBefore = db.IsEntityChanged(output);
    // Run returns false for both types, so whether an output is marked does not hang on its
    // result.
    EXPECT_FALSE(evaluator.Run(nullptr));
    if (type == 5160)
      EXPECT_EQ(db.IsEntityChanged(output), changedBefore);
    else
      EXPECT_TRUE(db.IsEntityChanged(output));
  }
}

TEST_F(PlanEvaluatorTest, InputVariablesHoldTheirKeysNullIncluded) {
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) {
    plan.AddInput(ParameterId::ConstraintBoundaries, 0, 0);
    plan.AddInput(ParameterId::Surfaces, 0, 42);
  });
  EvaPlan evaluator(&db, key);
  // Starts at 5, so a null key afterwards shows that the read wrote it.
  CEntityKey value = 5;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ConstraintBoundaries, value));
  EXPECT_TRUE(value.IsNull());
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::Surfaces, value));
  EXPECT_EQ(value, CEntityKey(42));
  EXPECT_TRUE(evaluator.AddKeyToVariable(ParameterId::ConstraintBoundaries, 9));
  // The plan has no MachiningPassesIn input, so there is no variable to add to.
  EXPECT_FALSE(evaluator.AddKeyToVariable(ParameterId::MachiningPassesIn, 9));
}

TEST_F(PlanEvaluatorTest, ValueTexts) {
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) {
    plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 2.5);
    plan.AddBoolParameter(ParameterId::PosContactOnly, true);
    plan.AddParameter(ParameterId::ToolHolderDefinition, CMacroType(CMacroType::Real, 0), QuantityKind::Length,
                      u"[r: 1.25, 2]", u"true", u"true", 0);
    plan.AddInput(ParameterId::ConstraintBoundaries, 0, 3);
  });
  EvaPlan evaluator(&db, key);
  CString text;
  ASSERT_TRUE(evaluator.GetParameterValueText(ParameterId::ToolCornerRadius, text));
  EXPECT_EQ(text, CString(u"2.5"));
  ASSERT_TRUE(evaluator.GetParameterValueText(ParameterId::PosContactOnly, text));
  EXPECT_EQ(text, CString(u"true"));
  ASSERT_TRUE(evaluator.GetParameterValueText(ParameterId::ToolHolderDefinition, text));
  EXPECT_EQ(text, CString(u"[r: 1.25, 2]"));
  ASSERT_TRUE(evaluator.GetParameterValueText(ParameterId::PlanInstance, text));
  EXPECT_EQ(text, CString(u"0"));
  // The input holds key 3, so the refusal is not about a null key: this getter gives no text for
  // an input variable.
  EXPECT_FALSE(evaluator.GetParameterValueText(ParameterId::ConstraintBoundaries, text));
}

}  // namespace

namespace {

using namespace plan_test;

class PlanOutputTest : public PlanDatabaseTest {};

CString LabelOf(CEntityDatabase& db, CEntityKey key) {
  CEntityAttributesHolderR attributes(&db, key, true);
  return attributes ? attributes->GetName() : CString();
}

TEST_F(PlanOutputTest, OutputsLabelsAndInputKeysFromTheEvaluator) {
  const CEntityKey key = Create(kBarePlanType);
  Edit(key, [](CPlanBase& plan) {
    EXPECT_TRUE(plan.AddOutput(ParameterId::MachiningPasses, 7100));
    plan.AddInput(ParameterId::ConstraintBoundaries, 0, 0);
    plan.SetDefaultExpression(ParameterId::ConstraintBoundaries, u"ekConstraintBoundaries");
  });
  CEntityKey output;
  {
    CEntityHolderR<CPlanBase> plan(&db, key, true);
    ASSERT_EQ(plan->Outputs().size(), 1u);
    EXPECT_FALSE(plan->HasParameter(ParameterId::Toolpath));
    output = plan->GetOutputKey(ParameterId::MachiningPasses);
  }
  EXPECT_EQ(LabelOf(db, output), CString(u"Machining Passes"));

  // The evaluator holds its plan for reading: the dialog applies it to a second plan of the same type.
  const CEntityKey copy = Create(kBarePlanType);
  // Starts at 5, so the null key found after the update must come from the evaluator's variable.
  Edit(copy, [](CPlanBase& plan) { plan.AddInput(ParameterId::ConstraintBoundaries, 0, 5); });
  EvaPlan evaluator(&db, key);
  // Adds behind the null key already there; it does not replace it.
  ASSERT_TRUE(evaluator.AddKeyToVariable(ParameterId::ConstraintBoundaries, 77));
  Edit(copy, [&](CPlanBase& plan) {
    plan.UpdateInputKeysFromEvaluator(evaluator);
    plan.ApplyDefaultLabel(evaluator);
    // The variable now holds the null key and 77: the first element is the value.
    EXPECT_TRUE(plan.GetInputKey(ParameterId::ConstraintBoundaries).IsNull());
  });
  EXPECT_EQ(LabelOf(db, copy), CString(u"Stock Model 0"));
}

}  // namespace
