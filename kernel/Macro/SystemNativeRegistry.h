#pragma once
// Native code for system functions whose routines live in higher kernel areas (plans, entry, machining):
// each area registers its routines by function name while the kernel starts, and every environment created
// afterwards binds them to the prototypes of the system function table that have no routine of their own.

#include <string_view>

#include "Macro/MacroFunction.h"

// Registers (or replaces) the routine of the system function `name`.
void RegisterSystemNative(std::u16string_view name, MacroNativeFunction native);
// The registered routine of `name`, or none.
MacroNativeFunction FindSystemNative(std::u16string_view name);
// How many routines have been registered so far: an environment built before the last one binds older ones.
int SystemNativeRegistrations();
