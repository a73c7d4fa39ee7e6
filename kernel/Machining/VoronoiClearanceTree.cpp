#include "Machining/VoronoiClearanceTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kLeafSize = 8;
constexpr int kMaxDepth = 128;
// Padding of every box, as a part of the largest coordinate: far above the rounding of a distance (about
// 1e-16 of it), far below any spacing of boundary points the diagram can resolve.
constexpr double kPadding = 1e-9;
// The frame's common scale squared lies within 2^-22 of 1; a box is passed over only beyond that.
constexpr double kScaleMargin = 1.0 + 1.0 / (1 << 20);

double SquaredSegmentDistance(const CVector2d& p, const CVector2d& a, const CVector2d& b) {
  const CVector2d d = b - a;
  const double dd = d.Dot(d);
  const double t = dd > 0.0 ? std::clamp((p - a).Dot(d) / dd, 0.0, 1.0) : 0.0;
  const CVector2d v = p - (a + d * t);
  return v.Dot(v);
}

float Up(double v) {
  const float f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

struct Frame {
  CVector2d u, v;
};

// The main axis of a set of points, rounded to single precision; its perpendicular is exact.
Frame MainAxis(const std::vector<CVector2d>& ends, const std::vector<int32_t>& order, int32_t lo, int32_t hi) {
  double mx = 0, my = 0;
  const double n = 2.0 * (hi - lo);
  for (int32_t k = lo; k < hi; ++k)
    for (int e = 0; e < 2; ++e) mx += ends[2 * order[k] + e].x, my += ends[2 * order[k] + e].y;
  mx /= n, my /= n;
  double sxx = 0, syy = 0, sxy = 0;
  for (int32_t k = lo; k < hi; ++k)
    for (int e = 0; e < 2; ++e) {
      const double dx = ends[2 * order[k] + e].x - mx, dy = ends[2 * order[k] + e].y - my;
      sxx += dx * dx, syy += dy * dy, sxy += dx * dy;
    }
  const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
  const float ux = std::isfinite(angle) ? static_cast<float>(std::cos(angle)) : 1.0f;
  const float uy = std::isfinite(angle) ? static_cast<float>(std::sin(angle)) : 0.0f;
  return {{ux, uy}, {-uy, ux}};
}

struct Extent {
  double u0 = std::numeric_limits<double>::infinity(), u1 = -std::numeric_limits<double>::infinity();
  double v0 = std::numeric_limits<double>::infinity(), v1 = -std::numeric_limits<double>::infinity();
  void Add(double u, double v) {
    u0 = std::min(u0, u), u1 = std::max(u1, u);
    v0 = std::min(v0, v), v1 = std::max(v1, v);
  }
  double Area() const { return (u1 - u0) * (v1 - v0); }
};

Extent ExtentIn(const Frame& f, const std::vector<CVector2d>& ends, const std::vector<int32_t>& order, int32_t lo,
                int32_t hi) {
  Extent x;
  for (int32_t k = lo; k < hi; ++k)
    for (int e = 0; e < 2; ++e) {
      const CVector2d& p = ends[2 * order[k] + e];
      x.Add(p.Dot(f.u), p.Dot(f.v));
    }
  return x;
}

}  // namespace

double VoronoiClearanceTree::NodeDistance(const Node& node, const CVector2d& p) const {
  const double dx = p.x - node.cx, dy = p.y - node.cy;
  const double a = std::fabs(dx * node.ux + dy * node.uy) - node.hu;
  const double b = std::fabs(dy * node.ux - dx * node.uy) - node.hv;
  const double da = a > 0.0 ? a : 0.0, db = b > 0.0 ? b : 0.0;
  return da * da + db * db;
}

void VoronoiClearanceTree::Build(std::vector<CVector2d> segmentEnds) {
  const int32_t count = static_cast<int32_t>(segmentEnds.size() / 2);
  ends_.clear();
  nodes_.clear();
  if (count == 0) return;
  double largest = 0.0;
  for (const CVector2d& p : segmentEnds) largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  const double pad = kPadding * (1.0 + largest);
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
  std::vector<int32_t> kept;  // the order of the first split tried, while the second is measured
  while (!pending.empty()) {
    const Range r = pending.back();
    pending.pop_back();
    const Frame f = MainAxis(segmentEnds, order, r.lo, r.hi);
    const Extent x = ExtentIn(f, segmentEnds, order, r.lo, r.hi);
    // The centre rounded to single precision, then the half extents measured from it.
    const CVector2d centre = f.u * (0.5 * (x.u0 + x.u1)) + f.v * (0.5 * (x.v0 + x.v1));
    Node node;
    node.cx = static_cast<float>(centre.x), node.cy = static_cast<float>(centre.y);
    node.ux = static_cast<float>(f.u.x), node.uy = static_cast<float>(f.u.y);
    const CVector2d c(node.cx, node.cy);
    double hu = 0.0, hv = 0.0;
    for (int32_t k = r.lo; k < r.hi; ++k)
      for (int e = 0; e < 2; ++e) {
        const CVector2d d = segmentEnds[2 * order[k] + e] - c;
        hu = std::max(hu, std::fabs(d.Dot(f.u)));
        hv = std::max(hv, std::fabs(d.Dot(f.v)));
      }
    node.hu = Up(hu + pad), node.hv = Up(hv + pad);
    if (r.hi - r.lo <= kLeafSize) {
      node.first = r.lo;
      node.count = r.hi - r.lo;
      nodes_[static_cast<size_t>(r.node)] = node;
      continue;
    }
    // Halves by the median of the segment midpoints along one of the axes: the one whose halves cover less,
    // so that a comb of long teeth is cut between its teeth rather than across them.
    const int32_t half = r.lo + (r.hi - r.lo) / 2;
    const auto splitAlong = [&](const CVector2d& axis) {
      std::nth_element(order.begin() + r.lo, order.begin() + half, order.begin() + r.hi,
                       [&](int32_t a, int32_t b) { return mid(a).Dot(axis) < mid(b).Dot(axis); });
    };
    splitAlong(f.v);
    const double acrossV =
        ExtentIn(f, segmentEnds, order, r.lo, half).Area() + ExtentIn(f, segmentEnds, order, half, r.hi).Area();
    kept.assign(order.begin() + r.lo, order.begin() + r.hi);
    splitAlong(f.u);
    const double acrossU =
        ExtentIn(f, segmentEnds, order, r.lo, half).Area() + ExtentIn(f, segmentEnds, order, half, r.hi).Area();
    if (acrossV < acrossU) std::copy(kept.begin(), kept.end(), order.begin() + r.lo);
    const int32_t child = static_cast<int32_t>(nodes_.size());
    node.first = child;
    node.count = 0;
    nodes_[static_cast<size_t>(r.node)] = node;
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
  const double reach = r2 * kScaleMargin;
  int32_t stack[kMaxDepth];
  int top = 0;
  if (!(NodeDistance(nodes_[0], c) >= reach)) stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[static_cast<size_t>(stack[--top])];
    if (node.count > 0) {
      for (int32_t k = node.first; k < node.first + node.count; ++k)
        if (SquaredSegmentDistance(c, ends_[2 * k], ends_[2 * k + 1]) < r2) return true;
      continue;
    }
    // A median split keeps the depth near log2 n, far below the stack's room.
    if (top + 2 > kMaxDepth) return true;
    // The nearer child is searched first: an intruding segment is met sooner.
    const double d0 = NodeDistance(nodes_[static_cast<size_t>(node.first)], c);
    const double d1 = NodeDistance(nodes_[static_cast<size_t>(node.first) + 1], c);
    const bool nearFirst = !(d1 < d0);
    const double dFar = nearFirst ? d1 : d0, dNear = nearFirst ? d0 : d1;
    if (!(dFar >= reach)) stack[top++] = node.first + (nearFirst ? 1 : 0);
    if (!(dNear >= reach)) stack[top++] = node.first + (nearFirst ? 0 : 1);
  }
  return false;
}
