#pragma once
// Macro texts run against the kernel's full set of system functions, with the log captured.

#include <string>

#include "Macro/MacroTestSupport.h"
#include "Runtime/Exceptions.h"
#include "SystemFunctions/SystemFunctionNatives.h"

struct SystemFunctionCase {
  const char* type;
  const char* expression;
  const char* value;
  // A text the log must hold afterwards; empty: the log stays empty.
  const char* logged = "";
  // Functions the expression calls (for example a DDV_Fail that logs).
  const char* prelude = "";
};

inline void PrintTo(const SystemFunctionCase& c, std::ostream* out) { *out << c.expression; }

class SystemFunctionTest : public MacroTest {
protected:
  void SetUp() override {
    InstallSystemFunctionNatives();
    MacroTest::SetUp();
  }
  void Check(const SystemFunctionCase& c) {
    EXPECT_EQ(Render(Eval(c.type, c.expression, c.prelude)), c.value) << c.expression << "\n" << Log();
    if (*c.logged == '\0')
      EXPECT_TRUE(log_.empty()) << c.expression << "\n" << Log();
    else
      EXPECT_TRUE(Logged(c.logged)) << c.expression << "\n" << Log();
  }
  // Starts over with a new environment holding only `text` and a program on `database`; false when `text`
  // does not compile.
  bool Recompile(const std::string& text, CEntityDatabase* database) {
    program_.reset();
    environment_ = std::make_unique<CMacroEnvironment>();
    const bool compiled = Compile(text);
    program_ = std::make_unique<CMacroProgram>(*environment_, database, 0);
    return compiled;
  }

  // A direct call of the system function with these argument lists must end in the run-time error (the
  // language's checks cannot make a singlet that holds no value, so this is where the native's own check shows).
  void ExpectCallRefused(const char16_t* name, int resultBase, std::initializer_list<CMacroList*> arguments) {
    CMacroList result(resultBase, false);
    EXPECT_THROW(Program().CallFunction(name, resultBase == CMacroType::Void ? nullptr : &result, arguments),
                 CMacroRuntimeException)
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
