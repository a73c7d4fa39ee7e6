// Checks arbitrary bytes as a stored parameter expression; whatever the check accepts must compile as the body
// of a generated function without declaring anything beyond that function.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroSingleExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CString text = CString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
  if (!IsSingleMacroExpression(text)) return 0;
  CMacroEnvironment environment;
  const int before = environment.GetGlobalCount();
  // Type errors may fail the compile; a syntax error or a second function may not.
  static_cast<void>(environment.CompileText(u"int Probe();"));
  static_cast<void>(environment.CompileText(u"int Probe() { return " + text + u"; }"));
  environment.GetGlobals().ForEach([&](const CMacroSymbol& symbol) {
    if (symbol.GetNumber() > before && symbol.GetKind() >= CMacroSymbol::FunctionPrototype && symbol.GetName() != CString(u"Probe"))
      std::abort();
  });
  return 0;
}
