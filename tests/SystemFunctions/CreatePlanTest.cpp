// CreatePlan from a macro: the plan it stores carries the named inputs and parameter texts, takes the next
// instance number of its type, is handed to the scheduler, and leaves the type's prototype as it was.

#include "SystemFunctionTestSupport.h"

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DatabasePlans.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaBoundariesPlan.h"
#include "PlanFramework/EvaPlan.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kLoaderType = CDatabaseLoaderPlan::kTypeNumber;

// Stands in for the scheduler: takes every plan and remembers the order.
class RecordingExecution : public CPlanExecutionService {
public:
  explicit RecordingExecution(std::vector<CEntityKey>& submitted) : submitted_(submitted) {}
  void StopAndJoin() override {}
  bool SubmitPlan(CEntityKey key) override {
    submitted_.push_back(key);
    return true;
  }

private:
  std::vector<CEntityKey>& submitted_;
};

class CreatePlanTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterPlanFramework();
    RegisterDatabasePlans();
    RegisterDetectTopSurfacesPlan();
    RegisterBoundaryPlans();
    SystemFunctionTest::SetUp();
    database_->AttachPlanExecution(std::make_unique<RecordingExecution>(submitted_));
  }

  // Compiles "entity f(entity k) { return BODY; }" and calls it with `argument`.
  CEntityKey Create(const std::string& body, CEntityKey argument = {}) {
    EXPECT_TRUE(Recompile("entity f(entity k) { return " + body + "; }", database_.get())) << Log();
    CMacroList key(CMacroType::Entity, false), result(CMacroType::Entity, false);
    key.AddEntity(argument.Value());
    try {
      EXPECT_TRUE(Program().CallFunction(u"f", &result, {&key})) << Log();
    } catch (...) { ADD_FAILURE() << Log(); }
    return result.GetCount() == 1 ? CEntityKey(result.GetEntity(0)) : CEntityKey();
  }

  int PlansOfType(std::int32_t type) {
    EntityList keys;
    database_->GetKeysOfType(keys, type);
    return keys.GetCount();
  }

  testing_support::TestDatabase database_;
  std::vector<CEntityKey> submitted_;
};

TEST_F(CreatePlanTest, StoresSubmitsAndEvaluatesTheGivenTexts) {
  const CEntityKey plan = Create(
      "CreatePlan(5153, [s: ], [e: ], [s: \"FileName\", \"VerboseMessages\"], [s: \"\\\"parts/\\\" + \\\"a.stl\\\"\", \"1 < 2\"], "
      "false)");
  ASSERT_FALSE(plan.IsNull());
  EXPECT_EQ(database_->GetEntityTypeNumber(plan), kLoaderType);
  EXPECT_EQ(submitted_, std::vector<CEntityKey>{plan});

  EvaPlan evaluator(database_.get(), plan);
  EXPECT_EQ(evaluator.GetStringParameter(ParameterId::FileName), CString(u"parts/a.stl"));
  bool verbose = false;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::VerboseMessages, verbose));
  EXPECT_TRUE(verbose);
  std::int32_t instance = 0;
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::PlanInstance, instance));
  EXPECT_EQ(instance, 1);

  // Outputs are made with the plan; the prototype keeps its own texts.
  const CTypedDtbObjectPtrR<CPlanBase> stored(database_.get(), plan, true);
  EXPECT_FALSE(stored->GetOutputKeyAt(0).IsNull());
  const CTypedDtbObjectPtrR<CPlanBase> prototype(database_.get(), database_->GetSingletonEntity(kLoaderType), true);
  EXPECT_EQ(prototype->FindParameter(ParameterId::FileName).defaultExpression, CString(u"\"\""));
  EXPECT_TRUE(prototype->GetOutputKeyAt(0).IsNull());
}

// A text that closes its function and defines another is code, not a parameter: it is never compiled, neither
// when the macro hands it over nor when the stored plan is evaluated.
TEST_F(CreatePlanTest, TextsThatAreNotOneExpressionAreNeverCompiled) {
  const CEntityKey plan = Create(
      "CreatePlan(5157, [s: ], [e: ], [s: \"XMin\", \"XMax\"], [s: \"2; } bool Other() { return true\", \"4\"], false)");
  ASSERT_FALSE(plan.IsNull());
  EXPECT_FALSE(environment_->HasFunction(u"Other"));
  EvaPlan evaluator(database_.get(), plan);
  EXPECT_FALSE(evaluator.Environment().HasFunction(u"Other"));
  double value = 0;
  EXPECT_FALSE(evaluator.GetParameter(ParameterId::XMin, value));
  EXPECT_FALSE(evaluator.OverrideParameter(ParameterId::XMin, u"1; } bool Other() { return true"));
  EXPECT_FALSE(evaluator.Environment().HasFunction(u"Other"));
  EXPECT_TRUE(evaluator.OverrideParameter(ParameterId::XMin, u"1.25"));
  EXPECT_TRUE(evaluator.GetParameter(ParameterId::XMin, value));
  EXPECT_EQ(value, 1.25);
}

TEST_F(CreatePlanTest, BoxEdgesEvaluateFromTheirTexts) {
  const CEntityKey plan = Create(
      "CreatePlan(5157, [s: ], [e: ], [s: \"XMin\", \"XMax\", \"YMin\", \"YMax\"], [s: \"1.5\", \"2 * 3\", \"-1\", \"4\"], false)");
  ASSERT_FALSE(plan.IsNull());
  EvaPlan evaluator(database_.get(), plan);
  const std::pair<ParameterId, double> expected[] = {{ParameterId::XMin, 1.5}, {ParameterId::XMax, 6}, {ParameterId::YMin, -1}, {ParameterId::YMax, 4}};
  for (const auto& [id, value] : expected) {
    double actual = 0;
    EXPECT_TRUE(evaluator.GetParameter(id, actual)) << id;
    EXPECT_EQ(actual, value) << id;
  }
}

TEST_F(CreatePlanTest, InstanceNumbersCountPerType) {
  const char* box = "CreatePlan(5155, [s: ], [e: ], [s: ], [s: ], false)";
  const char* loader = "CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"a.stl\\\"\"], false)";
  const std::pair<const char*, std::int32_t> calls[] = {{box, 1}, {box, 2}, {loader, 1}, {box, 3}};
  for (const auto& [body, number] : calls) {
    const CEntityKey plan = Create(body);
    ASSERT_FALSE(plan.IsNull()) << body;
    EvaPlan evaluator(database_.get(), plan);
    std::int32_t instance = 0;
    EXPECT_TRUE(evaluator.GetParameter(ParameterId::PlanInstance, instance));
    EXPECT_EQ(instance, number) << body;
  }
  EvaPlan loaderEvaluator(database_.get(), submitted_[2]);
  EXPECT_EQ(loaderEvaluator.GetStringParameter(ParameterId::FileName), CString(u"a.stl"));
}

TEST_F(CreatePlanTest, InputsAreSetByExactNameAndOthersIgnored) {
  CEntityKey surfaces;
  ASSERT_TRUE(database_->CreateEntity(kLoaderType, surfaces));
  struct Case {
    const char* names;
    bool set;
  };
  const Case cases[] = {{"\"Entities\"", true},
                        {"\"entities\"", false},
                        {"\"Nonsense\"", false},
                        {"\"Nonsense\", \"Entities\"", true}};
  for (const Case& c : cases) {
    const std::string keys = std::string(c.names).find(',') == std::string::npos ? "k" : "k, k";
    const CEntityKey plan = Create(std::string("CreatePlan(5155, [s: ") + c.names + "], [e: " + keys + "], [s: ], [s: ], true)", surfaces);
    ASSERT_FALSE(plan.IsNull()) << c.names;
    const CTypedDtbObjectPtrR<CPlanBase> stored(database_.get(), plan, true);
    EXPECT_EQ(stored->GetInputKey(ParameterId::Entities), c.set ? surfaces : CEntityKey()) << c.names;
  }
}

TEST_F(CreatePlanTest, UnknownNamesAndBadTextsAreStoredWithoutComplaint) {
  const CEntityKey plan =
      Create("CreatePlan(5153, [s: ], [e: ], [s: \"NoSuchParameter\", \"FileName\", \"FileName\"], [s: \"1\", \"3 +\", \"4\"], false)");
  ASSERT_FALSE(plan.IsNull());
  const CTypedDtbObjectPtrR<CPlanBase> stored(database_.get(), plan, true);
  // The first of two equal names wins; the text is not checked until the plan evaluates it.
  EXPECT_EQ(stored->FindParameter(ParameterId::FileName).defaultExpression, CString(u"3 +"));
  std::int32_t found = 0;
  EXPECT_FALSE(stored->FindParameterByName(u"NoSuchParameter", found));
}

TEST_F(CreatePlanTest, RefusedCallsCreateNothing) {
  const char* bodies[] = {
      // not a plan type
      "CreatePlan(5036, [s: ], [e: ], [s: ], [s: ], false)",
      // three input names, two keys
      "CreatePlan(5153, [s: \"Entities\", \"A\", \"B\"], [e: k, k], [s: ], [s: ], false)",
      // a name without a text
      "CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: ], false)",
      // a text without a name
      "CreatePlan(5153, [s: ], [e: ], [s: ], [s: \"1\"], false)",
      // plan types without a dialog
      "CreatePlan(5128, [s: ], [e: ], [s: ], [s: ], false)",
      "CreatePlan(5139, [s: ], [e: ], [s: ], [s: ], false)",
  };
  for (const char* body : bodies) {
    ASSERT_TRUE(Recompile(std::string("entity f() { entity k; return ") + body + "; }", database_.get()))
        << body << "\n" << Log();
    CMacroList result(CMacroType::Entity, false);
    EXPECT_THROW(static_cast<void>(Program().CallFunction(u"f", &result)), CMacroRuntimeException) << body;
    EXPECT_EQ(PlansOfType(kLoaderType), 0) << body;
    EXPECT_TRUE(submitted_.empty()) << body;
  }

  // Singlets with no value can only come from a direct call.
  program_ = std::make_unique<CMacroProgram>(*environment_, database_.get(), 0);
  CMacroList type(CMacroType::Int, false), names(CMacroType::String, false), keys(CMacroType::Entity, false),
      parameterNames(CMacroType::String, false), texts(CMacroType::String, false), show(CMacroType::Bool, false);
  show.AddBool(false);
  ExpectCallRefused(u"CreatePlan", CMacroType::Entity, {&type, &names, &keys, &parameterNames, &texts, &show});
  type.AddInt(kLoaderType);
  show.Clear();
  ExpectCallRefused(u"CreatePlan", CMacroType::Entity, {&type, &names, &keys, &parameterNames, &texts, &show});
  EXPECT_EQ(PlansOfType(kLoaderType), 0);
}

// A plan that names a tool library entry the settings do not know is not made, and the log says why; an
// empty catalogue name names no entry at all.
TEST_F(CreatePlanTest, PlanNamingAnUnknownToolLibraryIsNotMade) {
  constexpr std::int32_t kMacroFinishingType = 5224;
  ASSERT_TRUE(Recompile("entity f() { return CreatePlan(5224, [s: ], [e: ], [s: \"ToolLibraryCatalogue\", "
                        "\"ToolLibraryToolTipID\"], [s: \"\\\"Shop tools\\\"\", \"5\"], false); }",
                        database_.get()))
      << Log();
  CMacroList result(CMacroType::Entity, false);
  EXPECT_THROW(static_cast<void>(Program().CallFunction(u"f", &result)), CMacroRuntimeException);
  EXPECT_TRUE(Logged("The tool library catalogue Shop tools is not set up in the kernel's settings: the plan was not made."))
      << Log();
  EXPECT_TRUE(submitted_.empty());
  EXPECT_EQ(PlansOfType(kMacroFinishingType), 1) << "only the defaults plan";

  log_.clear();
  const CEntityKey plan = Create("CreatePlan(5224, [s: ], [e: ], [s: \"ToolLibraryCatalogue\"], [s: \"\\\"\\\"\"], false)");
  EXPECT_FALSE(plan.IsNull());
  EXPECT_FALSE(Logged("tool library")) << Log();
}

bool autoSaveAsDefaults = false;

TEST_F(CreatePlanTest, StoredPlanBecomesTheDefaultsOnlyWhenTheHostAsks) {
  SetAutoSaveAsDefaultsReader([] { return autoSaveAsDefaults; });
  // A plan is saved as defaults only when its dialogs were asked for; with no screen none is shown.
  const char* unshown = "CreatePlan(5155, [s: ], [e: ], [s: ], [s: ], false)";
  const char* asked = "CreatePlan(5155, [s: ], [e: ], [s: ], [s: ], true)";
  autoSaveAsDefaults = false;
  ASSERT_FALSE(Create(asked).IsNull());
  EXPECT_TRUE(database_->GetPlanPrototype(5155).IsNull());
  autoSaveAsDefaults = true;
  ASSERT_FALSE(Create(unshown).IsNull());
  EXPECT_TRUE(database_->GetPlanPrototype(5155).IsNull());
  const CEntityKey remembered = Create(asked);
  ASSERT_FALSE(remembered.IsNull());
  EXPECT_EQ(database_->GetPlanPrototype(5155), remembered);
  // The prototype that CreatePlan builds on is the type's own single plan, not the remembered one.
  EXPECT_NE(database_->GetSingletonEntity(5155), remembered);
  SetAutoSaveAsDefaultsReader(nullptr);
  const CEntityKey later = Create(asked);
  EXPECT_EQ(database_->GetPlanPrototype(5155), remembered);
  EXPECT_NE(later, remembered);
}

}  // namespace
