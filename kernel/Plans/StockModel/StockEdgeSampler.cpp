/*
 * Finds where the stock changes along one grid edge by bisecting it. SampleStockEdge walks from
 * left to right with a stack of right ends: a pair that differs gets its midpoint evaluated and
 * pushed, and a settled pair moves the left end on. StockEdgeNeedsRefinement makes that decision
 * for each pair. The kept samples come out in rising position.
 */
#include "Plans/StockModel/StockEdgeSampler.h"

#include <cmath>
#include <cstdlib>

namespace {

// A power of two, so repeated halving stays on whole positions. Positions strictly inside the edge
// fit in 16 bits; the end itself does not, and is never emitted.
constexpr std::int32_t kEdgeEnd = 65536;

struct Point {
  std::int32_t t = 0;
  CStockEdgeSample value;
  bool IsSample() const { return t != 0 && t != kEdgeEnd; }
};

int Group(const CStockEdgeSample& s) { return s.flags & kStockToolIdMask; }

std::int32_t NormalDistance(const CStockEdgeSample& a, const CStockEdgeSample& b) {
  std::int32_t sum = 0;
  for (int k = 0; k < 3; ++k) {
    const std::int32_t d = static_cast<std::int32_t>(a.normal[k]) - static_cast<std::int32_t>(b.normal[k]);
    sum += d * d;
  }
  return sum;
}

}  // namespace

// The squared chord between two unit vectors at that angle, scaled by 128 per component. An angle
// of 0.1 gives 0.00999 * 16384, rounded down to 163.
std::int32_t PackedNormalChangeThreshold(double angle) {
  const double c = std::cos(angle) - 1.0, s = std::sin(angle);
  return static_cast<std::int32_t>(std::floor(128.0 * 128.0 * (c * c + s * s)));
}

bool StockEdgeNeedsRefinement(const CStockEdgeSample& left, const CStockEdgeSample& right,
                              const CStockEdgeRules& rules) {
  if (Group(left) != Group(right)) return true;
  // Two uncut ends hold no change, whatever their heights.
  if (Group(left) == kStockUncutToolId) return false;
  // Written as a negated "all within limits", so a NaN height also asks for refinement.
  return !(right.z - left.z2 <= rules.shaftStep && left.z - right.z2 <= rules.shaftStep &&
           NormalDistance(left, right) <= rules.normalChange && std::fabs(left.z - right.z) <= rules.verticalStep);
}

int SampleStockEdge(const CStockEdgeSample& a, const CStockEdgeSample& b, double length, const CStockEdgeRules& rules,
                    const std::function<CStockEdgeSample(std::uint16_t)>& evaluate,
                    std::vector<CStockEdgeSample>& out) {
  // Marks where this edge's samples begin, as `out` may already hold those of other edges.
  const std::size_t first = out.size();
  // Right ends still to be reached, the nearest on top; `passed` holds the samples already left behind.
  std::vector<Point> pending{{kEdgeEnd, b}};
  std::vector<Point> passed;
  Point left{0, a};
  // The position of the last kept sample (0 while none is) and its height.
  std::int32_t lastOutT = 0;
  float lastOutZ = a.z;
  const auto emit = [&](const Point& p, std::uint8_t before, std::uint8_t after) {
    CStockEdgeSample s = p.value;
    s.position = static_cast<std::uint16_t>(p.t);
    s.wallAfter = after;
    s.wallBefore = before;
    out.push_back(s);
    lastOutT = p.t;
    lastOutZ = p.value.z;
  };
  while (!pending.empty()) {
    // A copy, because the push below may move the stack's storage and the value is still needed
    // after the pop.
    const Point right = pending.back();
    const bool refine = StockEdgeNeedsRefinement(left.value, right.value, rules);
    if (refine) {
      const double span = length * static_cast<double>(right.t - left.t) / kEdgeEnd;
      const std::int32_t mid = left.t / 2 + right.t / 2;
      // With length 8 and a horizontal step of 1, spans of 8, 4 and 2 are halved and a span of 1
      // is not. Odd positions have no whole midpoint and end the halving too. The right end stays
      // on the stack and is met again after the midpoint.
      if (span > rules.horizontalStep && left.t % 2 == 0 && right.t % 2 == 0 && mid != left.t && mid != right.t) {
        pending.push_back({mid, evaluate(static_cast<std::uint16_t>(mid))});
        continue;
      }
      // A change lies between these two: keep both ends that are samples.
      if (left.IsSample()) {
        // The left end may already be kept as the right end of the previous change. It then only
        // gains the second flag instead of appearing twice.
        if (out.size() > first && lastOutT == left.t)
          out.back().wallAfter = 1;
        else
          emit(left, 0, 1);
      }
      if (right.IsSample()) emit(right, 1, 0);
    }
    // Catches a climb made of steps each too small to refine. With a vertical step of 1, a last
    // kept height of 0, a passed sample at 0.8 and a right end at 1.5, the middle is 0.75 and the
    // 0.8 sample is kept.
    if (std::fabs(lastOutZ - right.value.z) > rules.verticalStep) {
      // A wall: keep the passed sample nearest half way up it.
      const float middle = (lastOutZ + right.value.z) * 0.5f;
      const Point* best = nullptr;
      for (const Point& p : passed)
        if (p.t > lastOutT && (!best || std::fabs(p.value.z - middle) < std::fabs(best->value.z - middle))) best = &p;
      if (best) emit(*best, 0, 0);
    }
    pending.pop_back();
    if (right.IsSample()) passed.push_back(right);
    left = right;
  }
  return static_cast<int>(out.size() - first);
}
