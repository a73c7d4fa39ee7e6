// Variable feed-rate factors: how much a plan's feed rate is scaled where the cutter turns a corner or follows an
// arc, so that the load on the cutter stays even; -1 marks a move too short to say.

#include <cmath>

#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"

namespace {

constexpr std::int32_t kWaterlineLinkingPlan = 5148;
constexpr double kShortestSquared = 1e-6;

double FeedrateFactor(std::int32_t planType, double cutterRadius, double pathRadius, bool inside, double scale) {
  const bool waterline = planType == kWaterlineLinkingPlan;
  if (inside) return waterline ? pathRadius / (pathRadius + cutterRadius) : pathRadius / (pathRadius + cutterRadius * scale);
  if (!waterline) return 1.0;
  // Outside a waterline bend the cutter's centre travels faster than its edge; a bend tighter than the cutter
  // has no finite factor.
  return std::fabs(pathRadius - cutterRadius) >= 0.001 && pathRadius >= cutterRadius
             ? pathRadius / (pathRadius - cutterRadius)
             : 1000.0;
}

double CornerFactor(std::int32_t planType, double cutterRadius, const CVector3d& p2, const CVector3d& p1,
                    const CVector3d& current, bool toggle, double scale) {
  const double ux = p1.x - p2.x, uy = p1.y - p2.y, wx = current.x - p1.x, wy = current.y - p1.y;
  const double uu = ux * ux + uy * uy, ww = wx * wx + wy * wy;
  if (uu <= kShortestSquared || ww <= kShortestSquared) return -1.0;
  const double o = std::sqrt(uu) * std::sqrt(ww);
  const double s = (ux * wy - uy * wx) / o, cs = (ux * wx + uy * wy) / o;
  const bool inside = toggle ? s <= 0.0 : s >= 0.0;
  if (cs <= 0.0) return inside ? 0.0 : 1000.0;
  if (std::fabs(s) < 0.0001) return 1.0;
  const double radius = std::fabs(std::sqrt((uu + ww) / 4.0 + o * cs / 2.0) / s);
  return FeedrateFactor(planType, cutterRadius, radius, inside, scale);
}

}  // namespace

void Native_GetVarFeedrateLinear(CMacroProgram& program, CMacroList* result) {
  const std::int32_t planType = IntArgument(program, 0);
  const double cutterRadius = RealArgument(program, 1);
  const CVector3d p2 = VectorArgument(program, 2), p1 = VectorArgument(program, 3), current = VectorArgument(program, 4);
  const bool toggle = BoolArgument(program, 5);
  const double scale = RealArgument(program, 6);
  SetResult(result, CornerFactor(planType, cutterRadius, p2, p1, current, toggle, scale));
}

// The centre is not needed: the arc's radius and its sense decide.
void Native_GetVarFeedrateArc(CMacroProgram& program, CMacroList* result) {
  const std::int32_t planType = IntArgument(program, 0);
  const double cutterRadius = RealArgument(program, 1);
  const CVector3d start = VectorArgument(program, 2), end = VectorArgument(program, 4);
  const double arcRadius = RealArgument(program, 5);
  const bool clockwise = BoolArgument(program, 6), toggle = BoolArgument(program, 7);
  const double scale = RealArgument(program, 8);
  const double dx = end.x - start.x, dy = end.y - start.y;
  if (dx * dx + dy * dy <= kShortestSquared) {
    SetResult(result, -1.0);
    return;
  }
  SetResult(result, FeedrateFactor(planType, cutterRadius, arcRadius, toggle ? clockwise : !clockwise, scale));
}
