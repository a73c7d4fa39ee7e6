#pragma once
// The spatial index behind the orderer's whole-cluster searches: a k-d tree over the boxes of frags (a
// closed frag's box, an open frag's start point) that finds the nearest frag still waiting, best first, and
// the frags whose boxes come within a distance of a box. Answers equal those of a scan over every frag in
// ascending key order: the nearest by exact distance, ties to the smaller key.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_map>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"

struct FragIndexBox {
  double lo[3] = {0.0, 0.0, 0.0};
  double hi[3] = {0.0, 0.0, 0.0};

  static FragIndexBox OfPoint(const CVector3d& p) {
    FragIndexBox b;
    const double v[3] = {p.x, p.y, p.z};
    for (int k = 0; k < 3; ++k) b.lo[k] = b.hi[k] = v[k];
    return b;
  }
  static FragIndexBox OfBox(const CBox3f& box) {
    FragIndexBox b;
    b.lo[0] = box.xmin, b.lo[1] = box.ymin, b.lo[2] = box.zmin;
    b.hi[0] = box.xmax, b.hi[1] = box.ymax, b.hi[2] = box.zmax;
    return b;
  }
  void Add(const FragIndexBox& o) {
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], o.lo[k]), hi[k] = std::max(hi[k], o.hi[k]);
  }
  // The squared distance from a point; shrunk a little so rounding never lifts it above an exact distance.
  double LowerBound(const CVector3d& p) const {
    const double v[3] = {p.x, p.y, p.z};
    double s = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double slack = 1e-9 * (1.0 + std::fabs(v[k]) + std::fabs(lo[k]) + std::fabs(hi[k]));
      const double g = std::max({lo[k] - v[k] - slack, v[k] - hi[k] - slack, 0.0});
      s += g * g;
    }
    return std::sqrt(s);
  }
};

// The squared gap between two boxes, in X and Y only when asked; 0 for overlapping boxes.
inline double BoxGapSquared(const FragIndexBox& a, const FragIndexBox& b, bool inXY) {
  double s = 0.0;
  for (int k = 0; k < (inXY ? 2 : 3); ++k) {
    const double g = std::max({a.lo[k] - b.hi[k], b.lo[k] - a.hi[k], 0.0});
    s += g * g;
  }
  return s;
}

class FragNearestIndex {
public:
  struct Item {
    CEntityKey key;
    FragIndexBox box;
  };

  explicit FragNearestIndex(std::vector<Item> items) : items_(std::move(items)) {
    alive_.assign(items_.size(), 1);
    leafOf_.assign(items_.size(), -1);
    if (!items_.empty()) Split(0, static_cast<int>(items_.size()), -1);
    // Positions are final once the leaves are cut; a repeated key keeps its last position.
    positionOf_.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) positionOf_[items_[i].key] = static_cast<int>(i);
  }

  std::size_t AliveCount() const { return nodes_.empty() ? 0 : static_cast<std::size_t>(nodes_[0].alive); }

  void Remove(CEntityKey key) {
    const auto it = positionOf_.find(key);
    if (it == positionOf_.end() || !alive_[static_cast<std::size_t>(it->second)]) return;
    alive_[static_cast<std::size_t>(it->second)] = 0;
    for (int n = leafOf_[static_cast<std::size_t>(it->second)]; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent)
      --nodes_[static_cast<std::size_t>(n)].alive;
  }

  // The waiting item of least exact distance that the filter accepts, ties to the smaller key; 0 for none.
  // The filter is asked only of items that would improve the answer.
  template <class Distance, class Accept>
  CEntityKey Nearest(const CVector3d& p, Distance distance, Accept accept) const {
    return Nearest(p, distance, accept, [](CEntityKey) { return true; });
  }

  // As above among the items that `eligible`, a cheap test without side effects, passes: the others are
  // skipped before their distance is measured.
  template <class Distance, class Accept, class Eligible>
  CEntityKey Nearest(const CVector3d& p, Distance distance, Accept accept, Eligible eligible) const {
    CEntityKey bestKey;
    double best = 0.0;
    bool found = false;
    if (nodes_.empty() || nodes_[0].alive == 0) return bestKey;
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    open.push({nodes_[0].box.LowerBound(p), 0});
    while (!open.empty()) {
      const auto [bound, n] = open.top();
      open.pop();
      if (found && bound > best) break;
      const Node& node = nodes_[static_cast<std::size_t>(n)];
      if (node.alive == 0) continue;
      if (node.left < 0) {
        for (int i = node.begin; i < node.end; ++i) {
          if (!alive_[static_cast<std::size_t>(i)]) continue;
          const Item& item = items_[static_cast<std::size_t>(i)];
          if (found && item.box.LowerBound(p) > best) continue;
          if (!eligible(item.key)) continue;
          const double d = distance(item.key);
          if (found && (d > best || (d == best && !(item.key < bestKey)))) continue;
          if (!accept(item.key)) continue;
          best = d, bestKey = item.key, found = true;
        }
        continue;
      }
      for (int child : {node.left, node.right}) {
        const Node& c = nodes_[static_cast<std::size_t>(child)];
        if (c.alive == 0) continue;
        const double b = c.box.LowerBound(p);
        if (!found || b <= best) open.push({b, child});
      }
    }
    return bestKey;
  }

  // Every item, waiting or not, whose box gap to the box is at most the squared distance.
  template <class Visit>
  void Within(const FragIndexBox& box, double squaredDistance, bool inXY, Visit visit) const {
    if (nodes_.empty()) return;
    std::vector<int> stack = {0};
    while (!stack.empty()) {
      const Node& node = nodes_[static_cast<std::size_t>(stack.back())];
      stack.pop_back();
      if (BoxGapSquared(node.box, box, inXY) > squaredDistance) continue;
      if (node.left < 0) {
        for (int i = node.begin; i < node.end; ++i)
          if (BoxGapSquared(items_[static_cast<std::size_t>(i)].box, box, inXY) <= squaredDistance)
            visit(items_[static_cast<std::size_t>(i)].key);
        continue;
      }
      stack.push_back(node.left);
      stack.push_back(node.right);
    }
  }

private:
  struct Node {
    FragIndexBox box;
    int begin = 0, end = 0;
    int left = -1, right = -1;
    int parent = -1;
    std::int64_t alive = 0;
  };

  int Split(int begin, int end, int parent) {
    const int n = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    Node node;
    node.begin = begin, node.end = end, node.parent = parent, node.alive = end - begin;
    node.box = items_[static_cast<std::size_t>(begin)].box;
    for (int i = begin + 1; i < end; ++i) node.box.Add(items_[static_cast<std::size_t>(i)].box);
    if (end - begin <= 8) {
      for (int i = begin; i < end; ++i) leafOf_[static_cast<std::size_t>(i)] = n;
      nodes_[static_cast<std::size_t>(n)] = node;
      return n;
    }
    int axis = 0;
    double extent = -1.0;
    for (int k = 0; k < 3; ++k)
      if (node.box.hi[k] - node.box.lo[k] > extent) extent = node.box.hi[k] - node.box.lo[k], axis = k;
    const int mid = begin + (end - begin) / 2;
    auto centre = [axis](const Item& it) { return it.box.lo[axis] + it.box.hi[axis]; };
    std::nth_element(items_.begin() + begin, items_.begin() + mid, items_.begin() + end,
                     [&](const Item& a, const Item& b) { return centre(a) < centre(b); });
    nodes_[static_cast<std::size_t>(n)] = node;
    const int left = Split(begin, mid, n);
    const int right = Split(mid, end, n);
    nodes_[static_cast<std::size_t>(n)].left = left;
    nodes_[static_cast<std::size_t>(n)].right = right;
    return n;
  }

  std::vector<Item> items_;
  std::vector<char> alive_;
  std::vector<int> leafOf_;
  std::vector<Node> nodes_;
  std::unordered_map<CEntityKey, int> positionOf_;
};
