#pragma once
// Macro texts run against the kernel's full set of system functions, with the log captured.

#include <string>
#include <vector>

#include "Database/EntityKey.h"
#include "Runtime/Exceptions.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "support/MacroHarness.h"

using SystemFunctionCase = MacroCase;

// A macro function rounding a real to 9 decimals, -0 given as 0, so that computed angles read as the angles
// they mean.
constexpr const char* kRound9 = "real round9(real x) { real y; y = round(x, 9); if (y == 0.0) y = 0.0; return y; } ";

// An entity list argument holding these keys in this order.
inline CMacroList EntityKeys(const std::vector<CEntityKey>& keys) {
  CMacroList list(CMacroType::Entity, false);
  for (CEntityKey key : keys) list.AddEntity(key.Value());
  return list;
}

class SystemFunctionTest : public MacroTest {
protected:
  void SetUp() override {
    InstallSystemFunctionNatives();
    MacroTest::SetUp();
  }
  // Compiles `text` into the environment and remakes the program on `database`, since a program sees only
  // what was compiled before it was made; false when `text` does not compile.
  bool CompileOn(const std::string& text, CEntityDatabase* database) {
    program_.reset();
    const bool compiled = Compile(text);
    program_ = std::make_unique<CMacroProgram>(*environment_, database, 0);
    return compiled;
  }
  // Starts over with a new environment holding only `text` and a program on `database`; false when `text`
  // does not compile.
  bool Recompile(const std::string& text, CEntityDatabase* database) {
    program_.reset();
    environment_ = std::make_unique<CMacroEnvironment>();
    return CompileOn(text, database);
  }
  // A direct call of the system function with these argument lists must end in the run-time error (the
  // language's checks cannot make a singlet that holds no value, so this is where the native's own check shows).
  void ExpectCallRefused(const char16_t* name, int resultBase, std::initializer_list<CMacroList*> arguments) {
    CMacroList result(resultBase, false);
    CMacroList* const resultList = resultBase == CMacroType::Void ? nullptr : &result;
    EXPECT_THROW(static_cast<void>(Program().CallFunction(name, resultList, arguments)), CMacroRuntimeException)
        << CString(name).ToUtf8();
  }

  // Compiles "f" (which must pass its check) and calls it; the call must end in the run-time error.
  void ExpectRuntimeError(const std::string& function) {
    ASSERT_TRUE(Compile(function)) << Log();
    const auto handle = environment_->FindFunctionByName(u"f");
    ASSERT_TRUE(handle && handle.function->IsChecked()) << function << "\n" << Log();
    EXPECT_THROW(Call("f", handle.function->GetReturnType().GetBase()), CMacroRuntimeException) << function;
  }
};

// Each test file derives its own suite from this, so that its cases run under its own test only.
class SystemFunctionCases : public SystemFunctionTest, public ::testing::WithParamInterface<SystemFunctionCase> {};
