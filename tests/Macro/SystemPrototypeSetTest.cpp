// Every environment declares the system functions from one process-wide parse of their prototypes.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "Macro/SystemFunctions.h"
#include "Macro/SystemNativeRegistry.h"
#include "MacroTestSupport.h"
#include "Runtime/KernelSettings.h"

namespace {

// Builds several macro environments in one process and checks what they have in common and what
// each one owns. Declarations agree in number, type and kind, while the function objects are
// separate, so a removal or a compiled body stays in its environment. Natives come from a
// process-wide registry read when an environment is built, which makes the order of registering
// and building matter. The last two tests build environments on four threads at once and check the
// scanner settings an environment starts from.
TEST(SystemPrototypeSet, EnvironmentsGetEqualDeclarationsAndObjectsOfTheirOwn) {
  CMacroEnvironment first;
  CMacroEnvironment second;
  ASSERT_EQ(first.GetGlobalCount(), static_cast<int>(SystemFunctionTable().size()));
  ASSERT_EQ(second.GetGlobalCount(), first.GetGlobalCount());
  first.GetGlobals().ForEach([&](const CMacroSymbol& symbol) {
    const CMacroSymbol* other = second.FindGlobal(symbol.GetName());
    ASSERT_NE(other, nullptr) << symbol.GetName().ToUtf8();
    EXPECT_EQ(other->GetNumber(), symbol.GetNumber());
    EXPECT_EQ(other->GetType(), symbol.GetType());
    EXPECT_EQ(other->GetKind(), CMacroSymbol::Function);
    const CMacroFunctionHandle a = first.FindFunctionByName(symbol.GetName());
    const CMacroFunctionHandle b = second.FindFunctionByName(symbol.GetName());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.function, b.function);
    EXPECT_EQ(&a.function->GetSymbol(), &symbol);
    EXPECT_EQ(a.function->GetParameters().size(), b.function->GetParameters().size());
  });
}

void MarkerNative(CMacroProgram&, CMacroList* result) {
  result->Clear();
  result->AddBool(true);
}

TEST(SystemPrototypeSet, RoutinesRegisteredAfterTheFirstParseAreBound) {
  const CMacroEnvironment before;
  const auto native = [](const CMacroEnvironment& environment) {
    // The cast is unchecked: it holds because EvaluateB is found and is a system function in each
    // environment passed in.
    return static_cast<const CMacroSystemFunction&>(*environment.FindFunctionByName(u"EvaluateB").function).GetNative();
  };
  ASSERT_EQ(native(before), nullptr);
  RegisterSystemNative(u"EvaluateB", MarkerNative);
  const CMacroEnvironment after;
  EXPECT_EQ(native(after), MarkerNative);
  EXPECT_EQ(native(before), nullptr);
  // The registry outlives the test, so the entry goes back to null; otherwise a repeated run would
  // fail at the first assertion.
  RegisterSystemNative(u"EvaluateB", nullptr);
}

TEST(SystemPrototypeSet, RemovingASystemFunctionTouchesOnlyItsEnvironment) {
  MacroLogCapture log;
  CMacroEnvironment changed;
  CMacroEnvironment untouched;
  ASSERT_TRUE(changed.RemoveFunction(u"abs"));
  ASSERT_TRUE(changed.CompileText(u"int abs(int x) { return 7; } int f() { return abs(-2); }"));
  ASSERT_TRUE(untouched.CompileText(u"int f() { return abs(-2); }"));
  for (auto* environment : {&changed, &untouched}) {
    CMacroProgram program(*environment, nullptr, 0);
    CMacroList result(CMacroType::Int, false);
    ASSERT_TRUE(program.CallFunction(u"f", &result));
    // In changed, f calls the abs from its own text and gets 7; in untouched the system function
    // still answers, and abs(-2) is 2.
    EXPECT_EQ(result.GetInt(0), environment == &changed ? 7 : 2);
  }
}

// Environments are built and run on several threads at once, as plan workers do.
TEST(SystemPrototypeSet, ManyThreadsBuildAndRunEnvironmentsAtOnce) {
  std::atomic<int> correct{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&correct, t] {
      MacroLogCapture log;
      for (int i = 0; i < 5; ++i) {
        CMacroEnvironment environment;
        // A worker that fails to compile just stops; its missing rounds leave the total below 20.
        if (!environment.CompileText(u"int f(int x) { intList l = union([i: 3, 1], [i: x]); return size(l) + abs(-x); }"))
          return;
        CMacroProgram program(environment, nullptr, 0);
        CMacroList result(CMacroType::Int, false), x(CMacroType::Int, false);
        x.AddInt(t + 5);
        CMacroList* arguments[] = {&x};
        // With t = 0, x is 5: the union of 3, 1 and 5 has size 3 and abs(-5) is 5, so f returns 8.
        // x is at least 5, so it never coincides with 3 or 1.
        if (program.CallFunction(u"f", &result, arguments) && result.GetInt(0) == 3 + t + 5) ++correct;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(correct.load(), 20);
}

TEST(MacroEnvironmentSettings, ScannerSettingsComeFromTheKernelSettingsUnlessSet) {
  CMacroEnvironment environment;
  EXPECT_EQ(environment.GetTokenBufferSize(), KernelSettings::Get().GetTokenBufferSize());
  EXPECT_EQ(environment.GetSearchPath(), KernelSettings::Get().GetMacroSearchPath());
  environment.SetTokenBufferSize(4);
  environment.SetSearchPath(u"/somewhere");
  EXPECT_EQ(environment.GetTokenBufferSize(), 4);
  EXPECT_EQ(environment.GetSearchPath(), CString(u"/somewhere"));
  // The token buffer size reaches the scanner of a compilation.
  MacroLogCapture log;
  // The name has six characters, more than the four the buffer was set to.
  EXPECT_FALSE(environment.CompileText(u"int abcdef;"));
}

}  // namespace
