// Variable feed-rate factors for macros (the factors themselves: Geometry/FeedFactors.h).

#include "Geometry/FeedFactors.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

void Native_GetVarFeedrateLinear(CMacroProgram& program, CMacroList* result) {
  const std::int32_t planType = IntArgument(program, 0);
  const double cutterRadius = RealArgument(program, 1);
  const CVector3d p2 = VectorArgument(program, 2), p1 = VectorArgument(program, 3), current = VectorArgument(program, 4);
  const bool toggle = BoolArgument(program, 5);
  const double scale = RealArgument(program, 6);
  SetResult(result, CornerFeedFactor(planType, cutterRadius, p2, p1, current, toggle, scale));
}

// The centre is not needed: the arc's radius and its sense decide.
void Native_GetVarFeedrateArc(CMacroProgram& program, CMacroList* result) {
  const std::int32_t planType = IntArgument(program, 0);
  const double cutterRadius = RealArgument(program, 1);
  const CVector3d start = VectorArgument(program, 2), end = VectorArgument(program, 4);
  const double arcRadius = RealArgument(program, 5);
  const bool clockwise = BoolArgument(program, 6), toggle = BoolArgument(program, 7);
  const double scale = RealArgument(program, 8);
  SetResult(result, ArcFeedFactor(planType, cutterRadius, start, end, arcRadius, clockwise, toggle, scale));
}
