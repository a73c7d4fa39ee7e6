/*
 * Compiles small macro texts, calls their functions and compares the result and the captured log
 * with what a case expects. Check drives the whole path: Eval wraps the expression in a function
 * f, compiles it and runs it through Call, and Render turns the returned list into text. Each test
 * gets a fresh environment; the program is made from it on first use and holds on to it by
 * reference or copy as its class decides, so TearDown drops the program first.
 */
#include "support/MacroHarness.h"

#include <cstdio>

MacroLogCapture::MacroLogCapture() : scope_(&database_) {
  auto sink = std::make_unique<CLogSink>();
  sink->AttachReceiver(&collector_);
  database_.SetLogSink(std::move(sink));
}

std::vector<std::string> MacroLogCapture::Lines() const {
  std::vector<std::string> lines;
  for (const auto& line : collector_.Lines()) {
    std::string text = line.text.ToUtf8();
    // At most one prefix goes: "error: warning: x" becomes "warning: x".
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

void PrintTo(const MacroCase& c, std::ostream* out) { *out << c.expression; }

void MacroTest::SetUp() { environment_ = std::make_unique<CMacroEnvironment>(); }

void MacroTest::TearDown() {
  program_.reset();
  environment_.reset();
}

bool MacroTest::Compile(const std::string& text) { return environment_->CompileText(CString::FromUtf8(text)); }

CMacroProgram& MacroTest::Program() {
  if (!program_) program_ = std::make_unique<CMacroProgram>(*environment_, nullptr, units_);
  return *program_;
}

CMacroList MacroTest::Call(const std::string& function, int base, bool* returned) {
  CMacroList result(base, false);
  // The list is returned even when the call fails; a caller that must tell the two apart passes
  // `returned`.
  const bool ok = Program().CallFunction(CString::FromUtf8(function), &result);
  if (returned) *returned = ok;
  return result;
}

CMacroList MacroTest::Eval(const std::string& type, const std::string& expression, const std::string& prelude) {
  const bool compiled = Compile(prelude + type + " f() { return " + expression + "; }");
  EXPECT_TRUE(compiled) << Log();
  const auto handle = environment_->FindFunctionByName(u"f");
  EXPECT_TRUE(handle && handle.function->IsChecked()) << expression << "\n" << Log();
  // Without a handle the expectation above has already failed, and Int only gives the result list
  // some base.
  return Call("f", handle ? handle.function->GetReturnType().GetBase() : CMacroType::Int);
}

void MacroTest::Check(const MacroCase& c) {
  EXPECT_EQ(Render(Eval(c.type, c.expression, c.prelude)), c.value) << c.expression << "\n" << Log();
  if (*c.logged == '\0')
    EXPECT_TRUE(log_.empty()) << c.expression << "\n" << Log();
  else
    EXPECT_TRUE(Logged(c.logged)) << c.expression << "\n" << Log();
}

std::string MacroTest::Log() const {
  std::string all;
  for (const auto& line : log_.lines()) all += line + "\n";
  return all;
}

std::string Render(const CMacroList& list) {
  std::string text;
  char buffer[128];
  const int count = list.GetCount();
  for (int i = 0; i < count; ++i) {
    // A point takes three consecutive reals, so elements start at 0, 3, 6 and so on: six reals
    // give "(1 2 3),(4 5 6)".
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

std::vector<std::string> Strings(const CMacroList& list) {
  std::vector<std::string> out;
  for (const auto& s : list.Strings()) out.push_back(s.ToUtf8());
  return out;
}
