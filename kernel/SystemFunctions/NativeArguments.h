#pragma once
// Argument reading and out-parameter writing shared by the natives of this area, on top of the singlet checks
// of the macro language.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Macro/MacroNativeSupport.h"

// A point argument that holds at least `coordinates` reals (a point reads x, y, z from the front).
inline const CMacroList& PointArgument(CMacroProgram& program, int index, int coordinates = 3) {
  const CMacroList& list = program.GetArgument(index);
  program.Require(list.GetBase() == CMacroType::Point && list.GetCount() >= coordinates);
  return list;
}

// A point argument that must hold exactly one point.
inline CVector3d VectorArgument(CMacroProgram& program, int index) {
  const CMacroList& list = SingletArgument(program, index, CMacroType::Point);
  return {list.GetReal(0), list.GetReal(1), list.GetReal(2)};
}

// A whole list argument of the given kind, any length.
inline const CMacroList& ListArgument(CMacroProgram& program, int index, int base) {
  const CMacroList& list = program.GetArgument(index);
  program.Require(list.GetBase() == base);
  return list;
}

// Out-parameters hold only the new value afterwards.
inline void SetRealOut(CMacroProgram& program, int index, double value) {
  CMacroList& list = program.GetArgument(index);
  list.Clear();
  list.AddReal(value);
}
inline void SetPointOut(CMacroProgram& program, int index, const CVector3d& value) {
  CMacroList& list = program.GetArgument(index);
  list.Clear();
  list.AddPoint(value.x, value.y, value.z);
}

inline void SetPointResult(CMacroList* result, const CVector3d& value) {
  result->Clear();
  result->AddPoint(value.x, value.y, value.z);
}
inline void SetRealsResult(CMacroList* result, std::initializer_list<double> values) {
  result->Clear();
  for (double value : values) result->AddReal(value);
}
