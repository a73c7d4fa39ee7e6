// Parameter values of other plans read from macros: the plan's own value, the type's empty value for a null
// plan or a parameter nobody answers, and the run-time error for a value of another type than asked for.

#include "SystemFunctionTestSupport.h"

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityFactory.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanParameter.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr std::int32_t kPlanType = 5141;

class EvaluateParametersTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    RegisterEntityClass(kPlanType, [](std::int32_t t) -> CEntityBase* { return new CPlanBase(t); });
    SystemFunctionTest::SetUp();
    EXPECT_TRUE(database_->CreateEntity(kPlanType, plan_));
    CEntityHolderW<CPlanBase> plan(database_.get(), plan_, true);
    plan->AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 2.5);
  }

  // Compiles "TYPE f(entity k) { return CALL(k, ID); }" and calls it for `key`.
  std::string Evaluate(const std::string& type, const std::string& function, CEntityKey key, ParameterId id) {
    const std::string text = type + " f(entity k) { return " + function + "(k, " + std::to_string(ToInt(id)) + "); }";
    EXPECT_TRUE(Recompile(text, database_.get())) << Log();
    CMacroList k(CMacroType::Entity, false);
    k.AddEntity(key.Value());
    const auto handle = environment_->FindFunctionByName(u"f");
    CMacroList typed(handle.function->GetReturnType().GetBase(), false);
    EXPECT_TRUE(Program().CallFunction(u"f", &typed, {&k})) << function << "\n" << Log();
    return Render(typed);
  }

  testing_support::TestDatabase database_;
  CEntityKey plan_;
};

TEST_F(EvaluateParametersTest, ValuesAndEmptyValues) {
  struct Case {
    const char* type;
    const char* function;
    bool nullPlan;
    ParameterId id;
    const char* value;
  };
  const Case cases[] = {
      {"real", "EvaluateR", false, ParameterId::ToolCornerRadius, "2.5"},
      // The same value without any conversion.
      {"real", "EvaluateA", false, ParameterId::ToolCornerRadius, "2.5"},
      {"realList", "EvaluateRL", false, ParameterId::ToolCornerRadius, "2.5"},
      {"string", "EvaluateS", false, ParameterId::Strategy, "Stock Model"},
      // Neither the plan nor an input plan answers: the empty value, no error.
      {"real", "EvaluateR", false, ParameterId::ToolShaftRadius, "0"},
      {"realList", "EvaluateRL", false, ParameterId::ToolShaftRadius, ""},
      {"string", "EvaluateS", false, ParameterId::ToolShaftRadius, ""},
      // A null plan answers the empty value of each type.
      {"bool", "EvaluateB", true, ParameterId::ToolCornerRadius, "0"},
      {"int", "EvaluateI", true, ParameterId::ToolCornerRadius, "0"},
      {"real", "EvaluateR", true, ParameterId::ToolCornerRadius, "0"},
      {"realList", "EvaluateRL", true, ParameterId::ToolCornerRadius, ""},
      {"string", "EvaluateS", true, ParameterId::Strategy, ""},
      {"entity", "EvaluateE", true, ParameterId::ToolCornerRadius, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Evaluate(c.type, c.function, c.nullPlan ? CEntityKey() : plan_, c.id), c.value)
        << c.function << " " << c.id << (c.nullPlan ? " of the null plan" : "");
}

TEST_F(EvaluateParametersTest, ValueOfAnotherTypeIsTheRunTimeError) {
  for (const char* call : {"int f(entity k) { return EvaluateI(k, 6845); }", "string f(entity k) { return EvaluateS(k, 6845); }"}) {
    ASSERT_TRUE(Recompile(call, database_.get())) << Log();
    CMacroList k(CMacroType::Entity, false), result(environment_->FindFunctionByName(u"f").function->GetReturnType().GetBase(), false);
    k.AddEntity(plan_.Value());
    EXPECT_THROW(static_cast<void>(Program().CallFunction(u"f", &result, {&k})), CMacroRuntimeException) << call;
  }
}

}  // namespace
