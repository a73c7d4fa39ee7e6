#pragma once
// The macro test harness: an environment with the kernel log captured, compiling texts, calling functions, and
// comparing the returned list (as text) and the log with what a case expects.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroProgram.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/ThreadDatabase.h"

// The calling thread's kernel log, collected for the test's lifetime.
class MacroLogCapture {
public:
  MacroLogCapture();
  // The lines without their severity prefix and line end.
  std::vector<std::string> Lines() const;
  void Clear() { collector_.Clear(); }

private:
  CLogLineCollector collector_;
  CThreadDatabaseBase database_;
  CThreadDatabaseScope scope_;
};

// Lets tests write `log_.clear()` and `log_.empty()` against the collected lines.
class MacroLogView {
public:
  explicit MacroLogView(MacroLogCapture& capture) : capture_(capture) {}
  void clear() { capture_.Clear(); }
  bool empty() const { return capture_.Lines().empty(); }
  std::vector<std::string> lines() const { return capture_.Lines(); }

private:
  MacroLogCapture& capture_;
};

// One expression, its value as `Render` shows it, and what the log must hold afterwards.
struct MacroCase {
  const char* type;
  const char* expression;
  const char* value;
  // A text the log must hold afterwards; empty: the log stays empty.
  const char* logged = "";
  // Functions the expression calls (for example a DDV_Fail that logs).
  const char* prelude = "";
};

void PrintTo(const MacroCase& c, std::ostream* out);

class MacroTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  bool Compile(const std::string& text);
  CMacroProgram& Program();
  // Calls a function without arguments that returns `base`; the run-time error passes to the caller.
  CMacroList Call(const std::string& function, int base, bool* returned = nullptr);
  // Compiles "TYPE f() { return EXPRESSION; }" (the function must pass its check) and calls it.
  CMacroList Eval(const std::string& type, const std::string& expression, const std::string& prelude = "");
  // Evaluates the case and compares its value and the log.
  void Check(const MacroCase& c);

  std::string Log() const;
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  MacroLogCapture capture_;
  MacroLogView log_{capture_};
  std::unique_ptr<CMacroEnvironment> environment_;
  std::unique_ptr<CMacroProgram> program_;
  int units_ = 0;
};

// Each test file derives its own suite from this, so that its cases run under its own test only.
class MacroCases : public MacroTest, public ::testing::WithParamInterface<MacroCase> {};

// The elements as text, separated by commas: ints and bools as numbers, reals with %.17g, points as (x y z).
std::string Render(const CMacroList& list);

inline std::vector<int> Ints(const CMacroList& list) { return list.Words(); }
inline std::vector<double> Reals(const CMacroList& list) { return list.Reals(); }
std::vector<std::string> Strings(const CMacroList& list);
