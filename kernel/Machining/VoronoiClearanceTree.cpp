#include "Machining/VoronoiClearanceTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kLeafSize = 8;
constexpr int kMaxDepth = 128;

double SquaredSegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double dd = d.Dot(d);
  const double t = dd > 0.0 ? std::clamp((p - a).Dot(d) / dd, 0.0, 1.0) : 0.0;
  const CVector2d v = p - (a + d * t);
  return v.Dot(v);
}

float Down(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float Up(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

double SquaredBoxDistance(const CVector2d& p, double x0, double y0, double x1, double y1) {
  const double dx = p.x < x0 ? x0 - p.x : (p.x > x1 ? p.x - x1 : 0.0);
  const double dy = p.y < y0 ? y0 - p.y : (p.y > y1 ? p.y - y1 : 0.0);
  return dx * dx + dy * dy;
}

}  // namespace

void VoronoiClearanceTree::Build(std::vector<CVector2d> segmentEnds) {
  const int32_t count = static_cast<int32_t>(segmentEnds.size() / 2);
  ends_.clear();
  nodes_.clear();
  if (count == 0) return;
  std::vector<int32_t> order(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
  const auto mid = [&](int32_t s) { return (segmentEnds[2 * s] + segmentEnds[2 * s + 1]) * 0.5; };
  nodes_.reserve(static_cast<size_t>(2 * (count / kLeafSize) + 2));
  nodes_.push_back({});
  // (node, lo, hi) ranges of `order` still to place; children are made side by side.
  struct Range {
    int32_t node, lo, hi;
  };
  std::vector<Range> pending{{0, 0, count}};
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    Node& node = nodes_[static_cast<size_t>(r.node)];
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    double cx0 = 1e300, cy0 = 1e300, cx1 = -1e300, cy1 = -1e300;
    for (int32_t k = r.lo; k < r.hi; ++k) {
      const int32_t s = order[static_cast<size_t>(k)];
      for (const CVector2d& p : {segmentEnds[2 * s], segmentEnds[2 * s + 1]}) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
      const CVector2d m = mid(s);
      cx0 = std::min(cx0, m.x), cx1 = std::max(cx1, m.x);
      cy0 = std::min(cy0, m.y), cy1 = std::max(cy1, m.y);
    }
    node.x0 = Down(x0), node.y0 = Down(y0), node.x1 = Up(x1), node.y1 = Up(y1);
    if (r.hi - r.lo <= kLeafSize) {
      node.first = r.lo;
      node.count = r.hi - r.lo;
      continue;
    }
    // Halves by the median of the segment midpoints along the longer side.
    const bool alongX = cx1 - cx0 >= cy1 - cy0;
    const int32_t half = r.lo + (r.hi - r.lo) / 2;
    std::nth_element(order.begin() + r.lo, order.begin() + half, order.begin() + r.hi, [&](int32_t a, int32_t b) {
      return alongX ? mid(a).x < mid(b).x : mid(a).y < mid(b).y;
    });
    const int32_t child = static_cast<int32_t>(nodes_.size());
    node.first = child;
    node.count = 0;
    nodes_.push_back({});
    nodes_.push_back({});
    pending.push_back({child, r.lo, half});
    pending.push_back({child + 1, half, r.hi});
  }
  ends_.reserve(2 * static_cast<size_t>(count));
  for (const int32_t s : order) ends_.insert(ends_.end(), {segmentEnds[2 * s], segmentEnds[2 * s + 1]});
}

bool VoronoiClearanceTree::Intrudes(const CVector2d& c, double radius, double tolerance) const {
  if (nodes_.empty()) return false;
  const double r = radius - tolerance;
  if (!(r > 0.0)) return false;
  const double r2 = r * r;
  int32_t stack[kMaxDepth];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--top])];
    if (SquaredBoxDistance(c, node.x0, node.y0, node.x1, node.y1) >= r2) continue;
    if (node.count > 0) {
      for (int32_t k = node.first; k < node.first + node.count; ++k)
        if (SquaredSegmentDistance(c, ends_[2 * k], ends_[2 * k + 1]) < r2) return true;
      continue;
    }
    // A median split keeps the depth near log2 n, far below the stack's room.
    if (top + 2 > kMaxDepth) return true;
    stack[top++] = node.first;
    stack[top++] = node.first + 1;
  }
  return false;
}
