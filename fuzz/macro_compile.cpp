// Compiles arbitrary bytes as a macro file and, when that succeeds, calls every function without parameters,
// so that the scanner, the parser, the type check and the interpreter meet malformed and odd programs.

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "Runtime/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/macro_fuzz_XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0) return 0;
  const bool written = write(descriptor, data, size) == static_cast<ssize_t>(size);
  close(descriptor);
  if (written) {
    CMacroEnvironment environment;
    environment.SetSearchPath(u"/nonexistent");
    if (environment.CompileFile(CString::FromUtf8(path))) {
      try {
        CMacroProgram program(environment, nullptr, 0);
        environment.GetGlobals().ForEach([&](const CMacroSymbol& symbol) {
          if (symbol.GetNumber() <= 187 || symbol.GetKind() != CMacroSymbol::Function) return;
          const auto handle = environment.FindFunctionByName(symbol.GetName());
          if (!handle || !handle.function->GetParameters().empty()) return;
          CMacroList result(handle.function->ReturnsValue() ? handle.function->GetReturnType().GetBase() : CMacroType::Int, false);
          try {
            static_cast<void>(program.CallFunction(symbol.GetName(), &result));
          } catch (const CMacroRuntimeException&) {
          }
        });
      } catch (const CMacroRuntimeException&) {
      }
    }
  }
  unlink(path);
  return 0;
}
