// Environments layered over one compiled base: each sees the base's functions and globals, and what it
// compiles, redefines or removes stays its own, on one thread or many.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "MacroTestSupport.h"

namespace {

// `area()` reads `width()` by its number, as a plan's label reads its other parameters.
std::shared_ptr<const CMacroEnvironment> Base() {
  auto base = std::make_shared<CMacroEnvironment>();
  EXPECT_TRUE(base->CompileText(u"int count; real width() { return 1.5; } real area() { return width() * 2; }"));
  return base;
}

double Call(CMacroEnvironment& environment, const char16_t* name) {
  CMacroProgram program(environment, nullptr, 0);
  CMacroList result(CMacroType::Real, false);
  if (!program.CallFunction(name, &result) || result.IsEmpty()) return -1;
  return result.GetReal(0);
}

TEST(MacroEnvironmentLayer, ARedefinitionReachesTheBasesCallersInThatLayerOnly) {
  MacroLogCapture log;
  const auto base = Base();
  CMacroEnvironment redefined(nullptr, base), untouched(nullptr, base);
  ASSERT_TRUE(redefined.RemoveFunction(u"width"));
  ASSERT_TRUE(redefined.CompileText(u"real width() { return 4; } real twice() { return area() * 2; }"));
  EXPECT_EQ(Call(redefined, u"area"), 8.0);
  EXPECT_EQ(Call(redefined, u"twice"), 16.0);
  EXPECT_EQ(Call(untouched, u"area"), 3.0);
  EXPECT_FALSE(untouched.HasFunction(u"twice"));
  EXPECT_FALSE(base->HasFunction(u"twice"));
  EXPECT_EQ(base->FindFunctionByName(u"width").function->GetSymbol().GetKind(), CMacroSymbol::Function);
  EXPECT_TRUE(log.Lines().empty());
}

TEST(MacroEnvironmentLayer, ARemovedFunctionIsGoneFromThatLayerOnly) {
  MacroLogCapture log;
  const auto base = Base();
  CMacroEnvironment removed(nullptr, base), untouched(nullptr, base);
  ASSERT_TRUE(removed.RemoveFunction(u"width"));
  EXPECT_FALSE(removed.HasFunction(u"width"));
  // The base's caller now calls nothing: the run-time error.
  EXPECT_ANY_THROW(Call(removed, u"area"));
  EXPECT_TRUE(untouched.HasFunction(u"width"));
  EXPECT_EQ(Call(untouched, u"area"), 3.0);
  // Declared again, the name takes the base's number, so the base's callers find it.
  ASSERT_TRUE(removed.CompileText(u"real width() { return 0.5; }"));
  EXPECT_EQ(Call(removed, u"area"), 1.0);
}

TEST(MacroEnvironmentLayer, ALayersProgramHoldsTheBasesGlobalsAndItsOwn) {
  MacroLogCapture log;
  const auto base = Base();
  CMacroEnvironment layer(nullptr, base);
  ASSERT_TRUE(layer.CompileText(u"int more; int set() { count = 5; more = 7; return count + more; }"));
  CMacroProgram first(layer, nullptr, 0), second(layer, nullptr, 0);
  CMacroList result(CMacroType::Int, false);
  ASSERT_TRUE(first.CallFunction(u"set", &result));
  EXPECT_EQ(result.GetInt(0), 12);
  ASSERT_NE(first.FindGlobal(u"more"), nullptr);
  EXPECT_EQ(first.FindGlobal(u"more")->GetInt(0), 7);
  ASSERT_NE(second.FindGlobal(u"count"), nullptr);
  EXPECT_TRUE(second.FindGlobal(u"count")->IsEmpty());
  // Names of the base keep their numbers: only the layer's two new names are counted on.
  EXPECT_EQ(layer.GetGlobalCount(), base->GetGlobalCount() + 2);
  EXPECT_TRUE(log.Lines().empty());
}

// Plan evaluators of one type run on every worker at once, each with its own values.
TEST(MacroEnvironmentLayer, ManyLayersOverOneBaseRunAtOnce) {
  const auto base = Base();
  std::atomic<int> correct{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      MacroLogCapture log;
      for (int i = 0; i < 20; ++i) {
        CMacroEnvironment layer(nullptr, base);
        const bool own = (t + i) % 2 == 0;
        if (own && !(layer.RemoveFunction(u"width") && layer.CompileText(u"real width() { return 10; }"))) return;
        if (Call(layer, u"area") == (own ? 20.0 : 3.0)) ++correct;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(correct.load(), 160);
}

TEST(MacroEnvironmentQuiet, CountsWhatItWouldHaveLogged) {
  MacroLogCapture log;
  CMacroEnvironment environment;
  environment.SetQuiet(true);
  EXPECT_FALSE(environment.CompileText(u"real f() { return 1 +; }"));
  EXPECT_GT(environment.DiagnosticCount(), 0);
  EXPECT_TRUE(log.Lines().empty());
  environment.SetQuiet(false);
  EXPECT_TRUE(environment.CompileText(u"real g() { return 1; }"));
  EXPECT_FALSE(environment.CompileText(u"real h() { return 2 *; }"));
  EXPECT_FALSE(log.Lines().empty());
}

}  // namespace
