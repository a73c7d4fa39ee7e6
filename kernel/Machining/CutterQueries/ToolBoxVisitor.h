#pragma once
// A query over the elements of a tool box set. The traversal is a template over the query type, so every
// element reaches the query's operations by a direct call. Every query offers all operations; the ones it has
// no use for are empty.

#include <concepts>
#include <cstdint>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"

// What the frag walk does with a planar arc move.
enum class ToolBoxArcRule {
  Split,    // chords by the query's ChordTolerance(), every chord point rotated
  Whole,    // AddArc with the three points unrotated
  PerCall,  // the query decides on each call (the grid count and fill)
};

// Side flags handed to AcceptsBox: outside on every side.
inline constexpr unsigned kAllSides = 0x11111u;

template <class V>
concept ToolBoxVisitor = requires(V& v, const CBox3f& box, const CVector3f& p, const CVector3d& d, bool flag,
                                  int tag) {
  { V::kArcRule } -> std::convertible_to<ToolBoxArcRule>;
  { v.AcceptsBox(box, kAllSides) } -> std::convertible_to<bool>;
  v.AddVertex(p);
  v.AddSegment(p, p, flag, tag);
  v.AddArc(flag, p, p, p, flag, tag);
  v.AddVerticalArc(flag, d, d, d, flag, tag);
};

// Queries that cut frag arcs into chords name their chord tolerance.
template <class V>
concept ChordSplittingVisitor = ToolBoxVisitor<V> && V::kArcRule == ToolBoxArcRule::Split &&
                                requires(const V& v) { { v.ChordTolerance() } -> std::convertible_to<double>; };

// The grid count and fill decide per arc move whether to keep it whole.
template <class V>
concept PerCallArcVisitor =
    ToolBoxVisitor<V> && V::kArcRule == ToolBoxArcRule::PerCall &&
    requires(V& v, const CVector3d& d, bool flag, int tag) {
      { v.KeepsArcs() } -> std::convertible_to<bool>;
      { v.ChordTolerance() } -> std::convertible_to<double>;
      v.AddArcMove(flag, d, d, d, flag, tag);
    };

// The region a cell walk covers: the band of half-width reach about the segment a-b (a = b for a point).
struct CToolBoxCellQuery {
  CVector2f a, b;
  float reach = 0.0f;
};

// Queries that the cell walk serves say where they look.
template <class V>
concept CellWalkVisitor = ToolBoxVisitor<V> && requires(const V& v) {
  { v.CellQuery() } -> std::convertible_to<CToolBoxCellQuery>;
};

// The remainder of a tag with the sign of the dividend, as the tag filters test it.
constexpr int TagResidue(int tag, int modulus) { return tag % modulus; }

// Empty operations for the queries that ignore some elements.
struct ToolBoxVisitorDefaults {
  static bool AcceptsBox(const CBox3f&, unsigned) { return true; }
  static void AddVertex(const CVector3f&) {}
  static void AddSegment(const CVector3f&, const CVector3f&, bool, int) {}
  static void AddArc(bool, const CVector3f&, const CVector3f&, const CVector3f&, bool, int) {}
  static void AddVerticalArc(bool, const CVector3d&, const CVector3d&, const CVector3d&, bool, int) {}
};
