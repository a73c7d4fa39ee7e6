// macro-run FILE FUNCTION [ARG ...]: compiles a macro file, runs its global initialisers, calls one function
// with the given arguments (macro list literals such as "[i: 1, 2]" or singlets such as 3, 2.5, "text", true)
// and prints the elements of its result, one per line. Exit 0 when the call returned true, 1 when false,
// 2 when the compilation failed, 3 on a run-time error.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroLog.h"
#include "Macro/MacroProgram.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

constexpr int kReturnedTrue = 0;
constexpr int kReturnedFalse = 1;
constexpr int kCompileFailed = 2;
constexpr int kRuntimeError = 3;

CString ArgumentName(std::size_t index) { return CString::FromUtf8("macroRunArgument" + std::to_string(index)); }

void PrintReal(double value) { std::printf("%.17g", value); }

void PrintResult(const CMacroList& list) {
  const int count = list.GetCount();
  switch (list.GetBase()) {
    case CMacroType::Bool:
      for (int i = 0; i < count; ++i) std::printf("%s\n", list.GetBool(i) ? "true" : "false");
      break;
    case CMacroType::Int:
      for (int i = 0; i < count; ++i) std::printf("%d\n", list.GetInt(i));
      break;
    case CMacroType::Entity:
      for (int i = 0; i < count; ++i) std::printf("%d\n", list.GetEntity(i));
      break;
    case CMacroType::Real:
      for (int i = 0; i < count; ++i) {
        PrintReal(list.GetReal(i));
        std::printf("\n");
      }
      break;
    case CMacroType::String:
      for (int i = 0; i < count; ++i) std::printf("%s\n", list.GetString(i).ToUtf8().c_str());
      break;
    case CMacroType::Point:
      for (int i = 0; i + 2 < count; i += 3) {
        PrintReal(list.GetReal(i));
        std::printf(" ");
        PrintReal(list.GetReal(i + 1));
        std::printf(" ");
        PrintReal(list.GetReal(i + 2));
        std::printf("\n");
      }
      break;
    default: break;
  }
}

int Run(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: macro-run FILE FUNCTION [ARG ...]\n");
    return kCompileFailed;
  }
  const CString path = CString::FromUtf8(argv[1]);
  const CString functionName = CString::FromUtf8(argv[2]);
  CMacroEnvironment environment;
  const std::filesystem::path folder = std::filesystem::path(argv[1]).parent_path();
  environment.SetSearchPath(CString::FromUtf8((folder.empty() ? std::string(".") : folder.string()) + ";."));
  if (!environment.CompileFile(path)) return kCompileFailed;

  const CMacroFunctionHandle function = environment.FindFunctionByName(functionName);
  if (!function) {
    MacroLogLine(MacroLogSeverity::Error, CString::FromUtf8(std::string("no function ") + argv[2] + " in " + argv[1]));
    return kReturnedFalse;
  }
  // Each argument becomes a function of its parameter's type returning the argument's text, so that the
  // language itself reads and converts it.
  const auto& parameters = function.function->GetParameters();
  const std::size_t given = static_cast<std::size_t>(argc - 3);
  for (std::size_t i = 0; i < given && i < parameters.size(); ++i) {
    const CMacroType type = parameters[i]->GetType().WithoutFlags(CMacroType::Const | CMacroType::Reference | CMacroType::Sorted);
    const CString definition =
        type.GetSourceText() + u" " + ArgumentName(i) + u"() { return " + CString::FromUtf8(argv[3 + i]) + u"; }";
    if (!environment.CompileText(definition)) return kCompileFailed;
    const CMacroFunctionHandle reader = environment.FindFunctionByName(ArgumentName(i));
    if (!reader || !reader.function->IsChecked()) return kCompileFailed;
  }

  CMacroList* result = nullptr;
  std::unique_ptr<CMacroList> resultList;
  if (function.function->ReturnsValue()) {
    resultList = std::make_unique<CMacroList>(function.function->GetReturnType().GetBase(), false);
    result = resultList.get();
  }
  try {
    CMacroProgram program(environment, nullptr, 0);
    std::vector<CMacroList*> arguments;
    std::vector<std::unique_ptr<CMacroList>> values;
    for (std::size_t i = 0; i < given; ++i) {
      // More arguments than parameters: the call refuses them with its own message.
      const int base = i < parameters.size() ? parameters[i]->GetType().GetBase() : CMacroType::Int;
      values.push_back(std::make_unique<CMacroList>(base, i < parameters.size() && parameters[i]->GetType().IsSorted()));
      // A refused reader has logged why; the main call then reports the arguments it cannot take.
      if (i < parameters.size()) static_cast<void>(program.CallFunction(ArgumentName(i), values.back().get()));
      arguments.push_back(values.back().get());
    }
    const bool returned = program.CallFunction(functionName, result, arguments);
    if (result) PrintResult(*result);
    std::fflush(stdout);
    return returned ? kReturnedTrue : kReturnedFalse;
  } catch (const CMacroRuntimeException& failure) {
    MacroLogLine(MacroLogSeverity::Error, failure.Text());
    return kRuntimeError;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The kernel log of this run goes to standard error.
  CThreadDatabaseBase database;
  database.SetLogSink(MakeStderrLogSink());
  CThreadDatabaseScope scope(&database);
  InstallSystemFunctionNatives();
  return Run(argc, argv);
}
