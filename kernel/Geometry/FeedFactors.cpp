#include "Geometry/FeedFactors.h"

#include <cmath>

namespace {
constexpr std::int32_t kWaterlineLinkingPlan = 5148;
constexpr double kShortestSquared = 1e-6;
}  // namespace

double FeedFactorModel(std::int32_t planType, double r, double R, bool convex, double scale) {
  const bool waterline = planType == kWaterlineLinkingPlan;
  if (convex) return waterline ? R / (R + r) : R / (R + r * scale);
  if (!waterline) return 1.0;
  // Outside a waterline bend the cutter's centre travels faster than its edge; a bend tighter than the cutter
  // has no finite factor.
  return std::fabs(R - r) >= 0.001 && R >= r ? R / (R - r) : 1000.0;
}

double ArcFeedFactor(std::int32_t planType, double r, const CVector3d& start, const CVector3d& end, double R,
                     bool largeSweep, bool reverse, double scale) {
  const double dx = end.x - start.x, dy = end.y - start.y;
  if (dx * dx + dy * dy <= kShortestSquared) return -1.0;
  return FeedFactorModel(planType, r, R, reverse ? largeSweep : !largeSweep, scale);
}

double CornerFeedFactor(std::int32_t planType, double r, const CVector3d& p0, const CVector3d& p1, const CVector3d& p2,
                        bool reverse, double scale) {
  const double ux = p1.x - p0.x, uy = p1.y - p0.y, wx = p2.x - p1.x, wy = p2.y - p1.y;
  const double uu = ux * ux + uy * uy, ww = wx * wx + wy * wy;
  if (uu <= kShortestSquared || ww <= kShortestSquared) return -1.0;
  const double o = std::sqrt(uu) * std::sqrt(ww);
  const double s = (ux * wy - uy * wx) / o, c = (ux * wx + uy * wy) / o;
  const bool side = reverse ? s <= 0.0 : s >= 0.0;
  if (c <= 0.0) return side ? 0.0 : 1000.0;
  if (std::fabs(s) < 0.0001) return 1.0;
  const double radius = std::fabs(std::sqrt((uu + ww) / 4.0 + o * c / 2.0) / s);
  return FeedFactorModel(planType, r, radius, side, scale);
}
