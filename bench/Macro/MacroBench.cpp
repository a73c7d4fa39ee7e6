// Speed of macro calls from the kernel into a small arithmetic function, and of compiling a large macro file.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroProgram.h"
#include "Macro/MacroSingleExpression.h"

namespace {

// Times macro calls at two depths, the compiling of a generated source file, the making of an
// empty environment and the check of a single expression. The two call benchmarks compile a short
// text into an environment, build a program on it and pass arguments and results through typed
// lists. Each timed iteration there is a large batch of calls that stops at the first failure,
// which is then reported as an error.
void CallSmallArithmeticFunction(benchmark::State& state) {
  CMacroEnvironment environment;
  if (!environment.CompileText(u"real poly(real x, int n) { return 3.0 * x * x + 2.0 * x + n; }")) {
    state.SkipWithError("compilation failed");
    return;
  }
  CMacroProgram program(environment, nullptr, 0);
  // Looked up once, before the timing, so the loop measures calls by handle; CallsInsideMacroCode
  // calls by name instead.
  const CMacroFunctionHandle handle = program.FindFunction(u"poly");
  CMacroList x(CMacroType::Real, false), n(CMacroType::Int, false), result(CMacroType::Real, false);
  x.AddReal(1.5);
  n.AddInt(4);
  // In the order of poly's parameters, x then n. With 1.5 and 4 the macro computes 6.75 + 3 + 4 =
  // 13.75.
  CMacroList* arguments[] = {&x, &n};
  for (auto _ : state) {
    bool called = true;
    for (int i = 0; i < 1000000 && called; ++i) called = program.CallFunctionHandle(handle, &result, arguments);
    if (!called) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(result.GetReal(0));
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(CallSmallArithmeticFunction)->Unit(benchmark::kMillisecond);

void CallsInsideMacroCode(benchmark::State& state) {
  CMacroEnvironment environment;
  if (!environment.CompileText(u"int add(int a, int b) { return a + b; }"
                               u"int loop(int n) { int total; total = 0; "
                               u"for (int i in [i: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]) total += add(i, n); return total; }")) {
    state.SkipWithError("compilation failed");
    return;
  }
  CMacroProgram program(environment, nullptr, 0);
  CMacroList n(CMacroType::Int, false), result(CMacroType::Int, false);
  n.AddInt(1);
  for (auto _ : state) {
    bool called = true;
    // One call makes ten calls of add inside the macro and, with n = 1, returns 55 + 10 = 65.
    for (int i = 0; i < 100000 && called; ++i) called = program.CallFunction(u"loop", &result, {&n});
    if (!called) {
      state.SkipWithError("the call failed");
      break;
    }
    benchmark::DoNotOptimize(result.GetInt(0));
  }
  // Counts the inner calls of add, ten for each call from the kernel, so the rate is mostly that
  // of macro code calling macro code.
  state.SetItemsProcessed(state.iterations() * 100000 * 10);
}
BENCHMARK(CallsInsideMacroCode)->Unit(benchmark::kMillisecond);

std::string LargeMacroSource(int lines) {
  std::string text;
  int line = 0;
  for (int f = 0; line < lines; ++f) {
    // The number in the name keeps the definitions distinct within the one file.
    text += "real function" + std::to_string(f) + "(real x, intList values) {\n";
    text += "  real total;\n  total = 0.0;\n";
    text += "  for (int v in values) {\n    if (v % 2 == 0 && x > 1.5) total += v * x; else total += sqrt(x) - v;\n  }\n";
    text += "  string label;\n  label = \"function \" + IntToString(" + std::to_string(f) + ");\n";
    text += "  return total > 100.0 ? total / 2 : round(total, 3);\n}\n";
    line += 11;
  }
  return text;
}

void CompileLargeFile(benchmark::State& state) {
  // A writable array, since mkstemp replaces the X's in place with the name it chose.
  char path[] = "/tmp/macro_bench_XXXXXX";
  const int descriptor = mkstemp(path);
  const std::string source = LargeMacroSource(5000);
  // A failed mkstemp skips the write, and a short write counts as a failure, so a truncated source
  // is never compiled.
  if (descriptor < 0 || write(descriptor, source.data(), source.size()) != static_cast<ssize_t>(source.size())) {
    state.SkipWithError("cannot write the macro file");
    return;
  }
  close(descriptor);
  for (auto _ : state) {
    // A fresh environment each time, so no compile meets the definitions of the one before. Its
    // construction is part of the time; CreateEnvironment measures that alone.
    CMacroEnvironment environment;
    if (!environment.CompileFile(CString::FromUtf8(path))) state.SkipWithError("compilation failed");
  }
  // Only after the loop, as every iteration compiles from this path.
  unlink(path);
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(CompileLargeFile)->Unit(benchmark::kMillisecond);

void CreateEnvironment(benchmark::State& state) {
  for (auto _ : state) {
    CMacroEnvironment environment;
    benchmark::DoNotOptimize(environment.GetGlobalCount());
  }
}
BENCHMARK(CreateEnvironment)->Unit(benchmark::kMicrosecond);

// The check every stored parameter text passes when a plan is read from an archive.
void CheckStoredExpression(benchmark::State& state) {
  // A conditional with nested calls inside outer brackets. The check gets the text alone, with no
  // environment or program.
  const CString text = u"(ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - cos(90.0 - ToolTaperAngle()))";
  for (auto _ : state) benchmark::DoNotOptimize(IsSingleMacroExpression(text));
}
BENCHMARK(CheckStoredExpression)->Unit(benchmark::kMicrosecond);

}  // namespace
