// Building point values: the language has no point literal, so macros make points through this function.

#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemFunctions.h"

void Native_MakePoint(CMacroProgram& program, CMacroList* result) {
  const double x = RealArgument(program, 0);
  const double y = RealArgument(program, 1);
  const double z = RealArgument(program, 2);
  result->Clear();
  result->AddPoint(x, y, z);
}
