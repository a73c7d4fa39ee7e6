// System-function calls per second from a macro loop: number formatting, a rotation and a validator, the calls
// that plan-parameter expressions and post-processor scripts make most.

#include <benchmark/benchmark.h>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

constexpr int kCallsPerLoop = 100;

void RunLoop(benchmark::State& state, const char16_t* body) {
  InstallSystemFunctionNatives();
  CMacroEnvironment environment;
  const CString text = CString(u"int loop() { int n; n = 0; for (int i in [i: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]) "
                               u"for (int j in [i: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]) { ") +
                       body + u" n += 1; } return n; }";
  if (!environment.CompileText(text)) {
    state.SkipWithError("the loop does not compile");
    return;
  }
  CMacroProgram program(environment, nullptr, 0);
  CMacroList result(CMacroType::Int, false);
  for (auto _ : state) {
    if (!program.CallFunction(u"loop", &result)) {
      state.SkipWithError("the loop fails");
      return;
    }
    benchmark::DoNotOptimize(result.GetInt(0));
  }
  state.SetItemsProcessed(state.iterations() * kCallsPerLoop);
}

void RealToStringCalls(benchmark::State& state) {
  RunLoop(state, u"string s; s = RealToString(j * 1.2345, 3, false, \".\", true, false);");
}
BENCHMARK(RealToStringCalls);

void RotationCalls(benchmark::State& state) {
  RunLoop(state, u"realList r; r = GetDisplayRotation(i * 3.0, j * 2.0, 15.0, true, \"BA\");");
}
BENCHMARK(RotationCalls);

void ValidatorCalls(benchmark::State& state) { RunLoop(state, u"bool b; b = DDV_MinMaxDistance(j * 0.5, 0.0, 10.0);"); }
BENCHMARK(ValidatorCalls);

}  // namespace
