#pragma once
// Argument reading and result writing for native system functions: a singlet argument must hold exactly one
// value, else the run-time error (without a position) is raised before anything is written.

#include "Macro/MacroProgram.h"

inline const CMacroList& SingletArgument(CMacroProgram& program, int index, int base) {
  const CMacroList& list = program.GetArgument(index);
  program.Require(list.GetCount() == (base == CMacroType::Point ? 3 : 1) && list.GetBase() == base);
  return list;
}

inline std::int32_t IntArgument(CMacroProgram& program, int index) { return SingletArgument(program, index, CMacroType::Int).GetInt(0); }
inline double RealArgument(CMacroProgram& program, int index) { return SingletArgument(program, index, CMacroType::Real).GetReal(0); }
inline bool BoolArgument(CMacroProgram& program, int index) { return SingletArgument(program, index, CMacroType::Bool).GetBool(0); }
inline const CString& StringArgument(CMacroProgram& program, int index) {
  return SingletArgument(program, index, CMacroType::String).GetString(0);
}

inline void SetResult(CMacroList* result, std::int32_t value) { result->Clear(); result->AddInt(value); }
inline void SetResult(CMacroList* result, double value) { result->Clear(); result->AddReal(value); }
inline void SetResult(CMacroList* result, bool value) { result->Clear(); result->AddBool(value); }
inline void SetResult(CMacroList* result, const CString& value) { result->Clear(); result->AddString(value); }
