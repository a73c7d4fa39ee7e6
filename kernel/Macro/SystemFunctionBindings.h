#pragma once
// Native code for system functions that lives in areas above the macro language (it needs the database, the
// geometry library or the plans). Those areas bind their routines by function name before any environment is
// built; a catalogue row without native code of its own takes the routine bound to its name.

#include <string_view>

#include "Macro/MacroFunction.h"

// A later binding of the same name replaces the earlier one.
void BindSystemFunctionNative(std::u16string_view name, MacroNativeFunction native);
// The routine bound to the name that `prototype` declares, or none.
MacroNativeFunction FindBoundSystemFunctionNative(std::u16string_view prototype);
// The function name a prototype declares: the word before its parameter list.
std::u16string_view PrototypeFunctionName(std::u16string_view prototype);
