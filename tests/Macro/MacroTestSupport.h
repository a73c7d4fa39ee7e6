#pragma once
// A macro environment with its log captured, and helpers to compile texts and call functions.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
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
  MacroLogCapture() : scope_(&database_) {
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&collector_);
    database_.SetLogSink(std::move(sink));
  }
  // The lines without their severity prefix and line end.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& line : collector_.Lines()) {
      std::string text = line.text.ToUtf8();
      for (const char* prefix : {"information: ", "warning: ", "error: "})
        if (text.rfind(prefix, 0) == 0) {
          text.erase(0, std::char_traits<char>::length(prefix));
          break;
        }
      if (!text.empty() && text.back() == '\n') text.pop_back();
      lines.push_back(text);
    }
    return lines;
  }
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

class MacroTest : public ::testing::Test {
protected:
  void SetUp() override { environment_ = std::make_unique<CMacroEnvironment>(); }
  void TearDown() override {
    program_.reset();
    environment_.reset();
  }

  bool Compile(const std::string& text) { return environment_->CompileText(CString::FromUtf8(text)); }

  CMacroProgram& Program() {
    if (!program_) program_ = std::make_unique<CMacroProgram>(*environment_, nullptr, units_);
    return *program_;
  }

  // Calls a function without arguments that returns `base`; the run-time error passes to the caller.
  CMacroList Call(const std::string& function, int base, bool* returned = nullptr) {
    CMacroList result(base, false);
    const bool ok = Program().CallFunction(CString::FromUtf8(function), &result);
    if (returned) *returned = ok;
    return result;
  }

  // Compiles "TYPE f() { return EXPRESSION; }" (the function must pass its check) and calls it.
  CMacroList Eval(const std::string& type, const std::string& expression, const std::string& prelude = "") {
    const bool compiled = Compile(prelude + type + " f() { return " + expression + "; }");
    EXPECT_TRUE(compiled) << Log();
    const auto handle = environment_->FindFunctionByName(u"f");
    EXPECT_TRUE(handle && handle.function->IsChecked()) << expression << "\n" << Log();
    return Call("f", handle ? handle.function->GetReturnType().GetBase() : CMacroType::Int);
  }

  std::string Log() const {
    std::string all;
    for (const auto& line : log_.lines()) all += line + "\n";
    return all;
  }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }

  MacroLogCapture capture_;
  MacroLogView log_{capture_};
  std::unique_ptr<CMacroEnvironment> environment_;
  std::unique_ptr<CMacroProgram> program_;
  int units_ = 0;
};

// The elements as text, separated by commas: ints and bools as numbers, reals with %.17g, points as (x y z).
inline std::string Render(const CMacroList& list) {
  std::string text;
  char buffer[128];
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i) {
    if (list.GetBase() == CMacroType::Point && i % 3 != 0) continue;
    if (i > 0) text += ",";
    switch (list.GetBase()) {
      case CMacroType::Real: std::snprintf(buffer, sizeof buffer, "%.17g", list.GetReal(i)); text += buffer; break;
      case CMacroType::Point:
        std::snprintf(buffer, sizeof buffer, "(%.17g %.17g %.17g)", list.GetReal(i), list.GetReal(i + 1), list.GetReal(i + 2));
        text += buffer;
        break;
      case CMacroType::String: text += list.GetString(i).ToUtf8(); break;
      default: text += std::to_string(list.GetInt(i));
    }
  }
  return text;
}

inline std::vector<int> Ints(const CMacroList& list) { return list.Words(); }
inline std::vector<double> Reals(const CMacroList& list) { return list.Reals(); }
inline std::vector<std::string> Strings(const CMacroList& list) {
  std::vector<std::string> out;
  for (const auto& s : list.Strings()) out.push_back(s.ToUtf8());
  return out;
}
