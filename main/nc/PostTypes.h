#pragma once
// The values of one move for the post-processor: an axis set (0 X, 1 Y, 2 Z, further axes after them) and one
// extended value per axis of the set, in ascending axis order.

#include <bitset>
#include <initializer_list>
#include <vector>

using TAxisValue = long double;
using TAxisPositions = std::vector<TAxisValue>;

class TAxisSet {
public:
  TAxisSet() = default;
  TAxisSet(std::initializer_list<int> axes) {
    for (const int a : axes) Include(a);
  }
  static TAxisSet XY() { return {0, 1}; }
  static TAxisSet XYZ() { return {0, 1, 2}; }

  void Include(int axis) {
    if (axis >= 0 && axis < kAxisLimit) bits_.set(static_cast<std::size_t>(axis));
  }
  bool Contains(int axis) const { return axis >= 0 && axis < kAxisLimit && bits_.test(static_cast<std::size_t>(axis)); }
  bool Empty() const { return bits_.none(); }
  // The lowest axis of the set, -1 for an empty set.
  int Lowest() const {
    for (int a = 0; a < kAxisLimit; ++a)
      if (bits_.test(static_cast<std::size_t>(a))) return a;
    return -1;
  }

  static constexpr int kAxisLimit = 256;

private:
  std::bitset<kAxisLimit> bits_;
};

inline TAxisPositions AxisPositionsXY(TAxisValue x, TAxisValue y) { return {x, y}; }
inline TAxisPositions AxisPositionsXYZ(TAxisValue x, TAxisValue y, TAxisValue z) { return {x, y, z}; }
