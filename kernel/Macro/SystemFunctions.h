/*
 * Ties the text of each system function to the code that runs it. A table row pairs a prototype
 * with a native routine and an argument matcher. The routines share one signature so that the
 * table can hold them as plain function pointers: they read their arguments from the program by
 * zero-based index and leave their value in the result list. The matchers work on the nodes of a
 * call instead of its values, and report by their bool whether the arguments fit.
 */
#pragma once
// The kernel's system functions: the prototype table that every macro environment declares, and the native
// routines and argument matchers it binds.

#include <span>

#include "Macro/MacroFunction.h"

struct SystemFunctionEntry {
  // The row holds a pointer and does not own the text, which must therefore live as long as the
  // table. The function name is the word before the parenthesis.
  const char16_t* prototype;
  // None for functions whose native code is not part of the kernel yet: calling one is a run-time error.
  MacroNativeFunction native;
  // Receives the argument list, the result type and the call node by non-const reference, so it
  // can fill in or change them while a call is being matched.
  MacroArgumentMatcher matcher;
};

// The 187 rows in declaration order.
std::span<const SystemFunctionEntry> SystemFunctionTable();

// Native routines.
void Native_abs(CMacroProgram& program, CMacroList* result);
void Native_fabs(CMacroProgram& program, CMacroList* result);
void Native_square(CMacroProgram& program, CMacroList* result);
void Native_cube(CMacroProgram& program, CMacroList* result);
void Native_sqrt(CMacroProgram& program, CMacroList* result);
void Native_log(CMacroProgram& program, CMacroList* result);
void Native_log10(CMacroProgram& program, CMacroList* result);
void Native_floor(CMacroProgram& program, CMacroList* result);
void Native_ceil(CMacroProgram& program, CMacroList* result);
void Native_pow(CMacroProgram& program, CMacroList* result);
void Native_round(CMacroProgram& program, CMacroList* result);
void Native_radians(CMacroProgram& program, CMacroList* result);
void Native_arg(CMacroProgram& program, CMacroList* result);
void Native_integer(CMacroProgram& program, CMacroList* result);
void Native_sin(CMacroProgram& program, CMacroList* result);
void Native_asin(CMacroProgram& program, CMacroList* result);
void Native_tan(CMacroProgram& program, CMacroList* result);
void Native_atan(CMacroProgram& program, CMacroList* result);
void Native_cos(CMacroProgram& program, CMacroList* result);
void Native_acos(CMacroProgram& program, CMacroList* result);
// Arguments: text, separator. The result may hold many strings; an empty text or separator gives
// the text itself as the single piece.
void Native_SplitString(CMacroProgram& program, CMacroList* result);
void Native_StringLength(CMacroProgram& program, CMacroList* result);
void Native_IntToString(CMacroProgram& program, CMacroList* result);
// Arguments: value, width. The sign of the width chooses between zeros on the left and spaces on
// the right.
void Native_IntToStringEx(CMacroProgram& program, CMacroList* result);
// Arguments: value, decimals, leading sign, decimal symbol, crop, retain. Native_RealToStringE and
// Native_DistanceToString take the same six, so a change to their order affects all three
// prototypes.
void Native_RealToString(CMacroProgram& program, CMacroList* result);
void Native_RealToStringE(CMacroProgram& program, CMacroList* result);
void Native_ToUpper(CMacroProgram& program, CMacroList* result);
void Native_ToLower(CMacroProgram& program, CMacroList* result);
void Native_DistanceToString(CMacroProgram& program, CMacroList* result);
// A count of zero or less gives an empty string, here and in Native_Right.
void Native_Left(CMacroProgram& program, CMacroList* result);
void Native_Right(CMacroProgram& program, CMacroList* result);
// Arguments: text, zero-based start, count. Negative numbers are taken as zero.
void Native_Mid(CMacroProgram& program, CMacroList* result);
// Arguments: text, part, zero-based start. The result is a position, or negative when nothing is
// found; a start past the end gives -1.
void Native_Find(CMacroProgram& program, CMacroList* result);
// Arguments: text, part, replacement. An empty part returns the text unchanged.
void Native_Replace(CMacroProgram& program, CMacroList* result);
void Native_StripTrailingSlash(CMacroProgram& program, CMacroList* result);
// Arguments: x, y, z. Empties the result list before adding the point.
void Native_MakePoint(CMacroProgram& program, CMacroList* result);
void Native_print(CMacroProgram& program, CMacroList* result);
void Native_union(CMacroProgram& program, CMacroList* result);
void Native_intersection(CMacroProgram& program, CMacroList* result);
void Native_minus(CMacroProgram& program, CMacroList* result);
void Native_empty(CMacroProgram& program, CMacroList* result);
void Native_clear(CMacroProgram& program, CMacroList* result);
void Native_size(CMacroProgram& program, CMacroList* result);
void Native_min(CMacroProgram& program, CMacroList* result);
void Native_max(CMacroProgram& program, CMacroList* result);
void Native_inch(CMacroProgram& program, CMacroList* result);
void Native_GetSinglet(CMacroProgram& program, CMacroList* result);
void Native_SetSinglet(CMacroProgram& program, CMacroList* result);

// Argument matchers of the generic list functions.
bool Match_print(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_union(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_intersection(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_minus(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_empty(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_clear(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_size(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_min(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_max(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_inch(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_GetSinglet(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
bool Match_SetSinglet(CMacroEnvironment& environment, CMacroNodeList& arguments, CMacroType& result, CMacroNode& call);
