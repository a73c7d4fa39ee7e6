/*
 * Runs macros that read project data and entity attributes out of a test database and compares the
 * rendered results with what the C++ side stored there. Tests first fill database_, then compile
 * small macro functions with Recompile or CompileOn, and call them through Call or CallWith. Both
 * compile helpers throw the old program away and make a new one, so the database has to be passed
 * again with each compile.
 */
#include "SystemFunctionTestSupport.h"

#include "Database/ColourDefinition.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Runtime/Paths.h"

namespace {

using testing_support::kSampleType;

class DatabaseFunctionTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    SystemFunctionTest::SetUp();
    // The program made by the base class is replaced by one tied to database_.
    program_ = std::make_unique<CMacroProgram>(*environment_, database_.get(), 0);
  }
  CEntityKey NewEntity(const char16_t* name, int level) {
    CEntityKey key;
    EXPECT_TRUE(database_->CreateEntity(kSampleType, key));
    CEntityAttributesHolderW attributes(database_.get(), key, true);
    attributes->SetName(name);
    attributes->SetLevel(level);
    return key;
  }
  // The base must fit the return type of the macro function, since the result list is made here
  // and handed in to be filled. Exceptions from the call pass straight through, which lets a
  // caller wrap this in EXPECT_THROW.
  CMacroList CallWith(const char16_t* name, int base, std::initializer_list<CMacroList*> arguments) {
    CMacroList result(base, false);
    EXPECT_TRUE(Program().CallFunction(name, &result, arguments)) << Log();
    return result;
  }

  testing_support::TestDatabase database_;
};

TEST_F(DatabaseFunctionTest, ProjectDataIsReadFromTheDatabase) {
  database_->SetProjectPrefix(u"P7-");
  database_->SetProjectEngineer(u"Ada");
  database_->SetProjectComment(u"fixture plate");
  database_->SetSparkGap(0.125);
  database_->SetPlanDefaultsProfileName(u"Aluminium");
  database_->SetDatabaseName(u"job 12");
  struct Case {
    const char* type;
    const char* expression;
    std::string value;
  };
  const Case cases[] = {
      {"string", "GetProjectPrefix()", "P7-"},
      {"string", "GetProjectEngineer()", "Ada"},
      {"string", "GetProjectComment()", "fixture plate"},
      {"real", "SG()", "0.125"},
      {"real", "sg()", "0.125"},
      {"real", "SparkGap()", "0.125"},
      {"string", "GetProjectDefaultsProfileName()", "Aluminium"},
      {"string", "GetDatabaseName()", "job 12"},
      {"int", "GetProjectNextTapeNumber()", std::to_string(database_->GetNextTapeNumber())},
      {"string", "GetProjectDirectory()", database_->ProjectDirectory().ToUtf8()},
      {"string", "GetProjectTapeDirectory()", database_->ProjectTapeDirectory().ToUtf8()},
      {"string", "GetKestrumVersion()", "1,0,0,0"},
      {"string", "GetPathwrightRoutewiseVersion()", "1,0,0,0"},
      {"string", "GetDecimalSymbol()", "."},
      {"int", "GetDecimalPlaces()", "4"},
      {"string", "GetExecutablePath()", GetExecutableDirectory().ToUtf8()},
  };
  for (const Case& c : cases) {
    // Every case defines its own f, so each one gets a fresh environment in which no earlier f
    // exists.
    ASSERT_TRUE(Recompile(std::string(c.type) + " f() { return " + c.expression + "; }", database_.get())) << Log();
    // The base comes from the compiled function, so string, real and int cases share one loop.
    const auto handle = environment_->FindFunctionByName(u"f");
    EXPECT_EQ(Render(Call("f", handle.function->GetReturnType().GetBase())), c.value) << c.expression;
  }
}

TEST_F(DatabaseFunctionTest, ProjectDataNeedsADatabase) {
  // Compiling without a database succeeds; the lack of one only shows when f runs.
  ASSERT_TRUE(CompileOn("string f() { return GetProjectPrefix(); }", nullptr));
  EXPECT_THROW(Call("f", CMacroType::String), CMacroRuntimeException);
}

TEST_F(DatabaseFunctionTest, EntityTypesLabelsAndLevels) {
  const CEntityKey first = NewEntity(u"Pocket", 3), second = NewEntity(u"Slot", 1), third = NewEntity(u"Rib", 3);
  ASSERT_TRUE(CompileOn(
      "int type(entity e) { return EntityTypeNumber(e); } "
      "bool null(entity e) { return IsNullKey(e); } "
      "string label(entity e) { return EntityLabel(e); } "
      "intList levels(entityList e) { return GetLevels(e); } "
      "entityList onLevels(entityList e, intList l) { return SelectByLevel(e, l); } "
      "entityList named(entityList e) { return SelectByName(e, \"P*\"); }",
      database_.get()));
  // The absent key is a number this test never created, while the null key is default-constructed;
  // the two are expected to behave differently.
  CMacroList one = EntityKeys({first}), absent = EntityKeys({CEntityKey(987654)}), nullKey = EntityKeys({CEntityKey()});
  EXPECT_EQ(Render(CallWith(u"type", CMacroType::Int, {&one})), std::to_string(kSampleType));
  EXPECT_EQ(Render(CallWith(u"type", CMacroType::Int, {&absent})), "1");
  EXPECT_EQ(Render(CallWith(u"null", CMacroType::Bool, {&nullKey})), "1");
  EXPECT_EQ(Render(CallWith(u"null", CMacroType::Bool, {&one})), "0");
  EXPECT_EQ(Render(CallWith(u"label", CMacroType::String, {&one})), "Pocket");

  CMacroList all = EntityKeys({first, second, third});
  // Levels 3, 1, 3 come back as "1,3": each level once, in ascending order.
  EXPECT_EQ(Render(CallWith(u"levels", CMacroType::Int, {&all})), "1,3");
  CMacroList three(CMacroType::Int, false), none(CMacroType::Int, false);
  three.AddInt(3);
  // Level 3 selects the first and third entities, in the order of the input list.
  EXPECT_EQ(Render(CallWith(u"onLevels", CMacroType::Entity, {&all, &three})),
            std::to_string(first.Value()) + "," + std::to_string(third.Value()));
  EXPECT_EQ(Render(CallWith(u"onLevels", CMacroType::Entity, {&all, &none})), "");
  // "Pocket" is in the list, yet "P*" is expected to select nothing, so the asterisk does not act
  // as a wildcard here.
  EXPECT_EQ(Render(CallWith(u"named", CMacroType::Entity, {&all})), "");
  EXPECT_THROW(CallWith(u"label", CMacroType::String, {&nullKey}), std::exception);
}

}  // namespace
