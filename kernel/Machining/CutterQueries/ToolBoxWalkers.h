#pragma once
// The walkers that turn frags, raw polylines and area profiles into visitor calls. Templates over the visitor,
// so each query has its own copy and calls its operations directly. They prune nothing: every move reaches
// the visitor, which applies its own range tests.

#include <cstdint>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/GridVal.h"
#include "Geometry/Interpolation.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Quaternion.h"
#include "Machining/CutterQueries/ToolBoxAreaSets.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace ToolBoxWalk {
constexpr int kFragBreakMarker = 4;

inline bool IsCentreWord(CGridVal w) { return (GridVal::Kind(w) & 4) != 0; }
// A tag of index + stride x position, wrapping instead of overflowing.
inline int Tag(int base, int stride, int position) {
  return static_cast<int>(static_cast<uint32_t>(base) + static_cast<uint32_t>(stride) * static_cast<uint32_t>(position));
}
// Chords for an arc of this radius and sweep; a tolerance of 0 or less gives one chord.
inline int ChordCount(double radius, double sweep, double tolerance) {
  if (tolerance <= 0.0 && radius > 0.0) return 1;
  return ArcSegmentCount(radius, sweep, tolerance);
}
inline CVector3f Rounded(const CQuaternion& rotation, const CVector3d& p) { return ToVector3f(rotation.Rotate(p)); }
}  // namespace ToolBoxWalk

// Cuts a planar arc move into chords, every chord point rotated and rounded to floats; a tolerance of 0 or
// less gives one chord. The first chord carries the arc's continuesPrevious, the others true.
template <ToolBoxVisitor V>
void SplitArcIntoSegments(V& visitor, const CQuaternion& rotation, const CVector3d& start, const CVector3d& centre,
                          const CVector3d& end, bool clockwise, bool continuesPrevious, int tag, double tolerance) {
  const CArc2d arc({start.x, start.y}, {centre.x, centre.y}, {end.x, end.y}, clockwise);
  const int n = ToolBoxWalk::ChordCount(arc.radius, arc.Sweep(), tolerance);
  CVector3f previous = ToolBoxWalk::Rounded(rotation, start);
  for (int i = 1; i < n; ++i) {
    const double t = static_cast<double>(i) / n;
    const double z = LerpScalar(t, start.z, end.z);
    const CVector2d q = arc.PointAtFraction(t);
    const CVector3f current = ToolBoxWalk::Rounded(rotation, {q.x, q.y, z});
    visitor.AddSegment(previous, current, continuesPrevious, tag);
    previous = current;
    continuesPrevious = true;
  }
  visitor.AddSegment(previous, ToolBoxWalk::Rounded(rotation, end), continuesPrevious, tag);
}

// Every vertex of a frag (its first start and every move's end), rotated.
template <ToolBoxVisitor V>
void VisitFragVertices(const CToolBoxFrag& frag, V& visitor, const CQuaternion& rotation, bool /*withTags*/) {
  const auto walk = frag.OpenMoves(false);
  bool first = true;
  do {
    const FragMove& move = walk->CurrentMove();
    if (!move.valid) continue;
    if (first) visitor.AddVertex(ToolBoxWalk::Rounded(rotation, move.start));
    first = false;
    visitor.AddVertex(ToolBoxWalk::Rounded(rotation, move.end));
  } while (walk->Next());
}

// The moves of one frag in its own direction: straight moves to AddSegment, planar arcs by the visitor's arc
// rule, vertical arcs to AddVerticalArc unrotated.
template <ToolBoxVisitor V>
void WalkFragMoves(const CToolBoxFrag& frag, V& visitor, const CQuaternion& rotation, int fragCount, int fragIndex,
                   bool withTags, double zOffset, bool hasFragZ, double fragZ) {
  const auto walk = frag.OpenMoves(false);
  if (hasFragZ) walk->SetHeight(fragZ);
  const bool identity = rotation.IsIdentity();
  bool continuesPrevious = false;
  do {
    const FragMove& move = walk->CurrentMove();
    if (!move.valid) continue;
    CVector3d start = move.start, end = move.end, centre = move.centre;
    if (zOffset != 0.0) {
      start.z += zOffset;
      end.z += zOffset;
      centre.z += zOffset;
    }
    const int codeTag = ToolBoxWalk::Tag(fragIndex, fragCount, walk->CurrentIndex());
    if (move.planarArc) {
      const int tag = withTags ? codeTag : 1;
      if constexpr (V::kArcRule == ToolBoxArcRule::Split) {
        SplitArcIntoSegments(visitor, rotation, start, centre, end, move.clockwise, continuesPrevious, tag,
                             visitor.ChordTolerance());
      } else if constexpr (V::kArcRule == ToolBoxArcRule::Whole) {
        visitor.AddArc(move.clockwise, ToVector3f(start), ToVector3f(centre), ToVector3f(end), continuesPrevious,
                       tag);
      } else {
        // Arcs are kept whole only where they need no rotation: the grid holds rotated moves.
        if (visitor.KeepsArcs() && identity)
          visitor.AddArcMove(move.clockwise, start, centre, end, continuesPrevious, tag);
        else
          SplitArcIntoSegments(visitor, rotation, start, centre, end, move.clockwise, continuesPrevious, tag,
                               visitor.ChordTolerance());
      }
    } else if (move.verticalArc) {
      visitor.AddVerticalArc(move.verticalDirection, start, centre, end, continuesPrevious, withTags ? codeTag : 1);
    } else {
      if (!identity) {
        start = rotation.Rotate(start);
        end = rotation.Rotate(end);
      }
      visitor.AddSegment(ToVector3f(start), ToVector3f(end), continuesPrevious, withTags ? codeTag : 0);
    }
    continuesPrevious = true;
  } while (walk->Next());
}

// One polyline of vertex words over a float point store; tag(j) = base + stride x j, j being the end word of
// a segment or the centre word of an arc. Without takeAll a piece that ends on a frag-break word is skipped.
template <ToolBoxVisitor V>
void WalkPolyline(V& visitor, const CMsArrayView& points, CGridCCursor& polyline, bool takeAll, int stride,
                  int base) {
  const int n = polyline.Count();
  if (n < 2) return;
  bool continuesPrevious = false;
  auto point = [&](CGridVal w) { return points.Get(GridVal::Index(w)); };
  for (int j = 1; j < n; ++j) {
    const CGridVal w = polyline.GetVertex(j);
    if (ToolBoxWalk::IsCentreWord(w)) {
      const CGridVal startWord = polyline.GetVertex(j - 1);
      const CGridVal endWord = polyline.GetVertex(j + 1);
      const int tag = ToolBoxWalk::Tag(base, stride, j);
      ++j;
      if (!takeAll && GridVal::Marker(endWord) == ToolBoxWalk::kFragBreakMarker) {
        continuesPrevious = false;
        continue;
      }
      if (GridVal::IsPlanarArcCentre(w))
        visitor.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, point(startWord), point(w), point(endWord),
                       continuesPrevious, tag);
      else
        visitor.AddVerticalArc(GridVal::Kind(w) == GridVal::kVerticalCentreFlagSet, ToVector3d(point(startWord)),
                               ToVector3d(point(w)), ToVector3d(point(endWord)), continuesPrevious, tag);
      continuesPrevious = true;
      continue;
    }
    if (!takeAll && GridVal::Marker(w) == ToolBoxWalk::kFragBreakMarker) {
      continuesPrevious = false;
      continue;
    }
    visitor.AddSegment(point(polyline.GetVertex(j - 1)), point(w), continuesPrevious, ToolBoxWalk::Tag(base, stride, j));
    continuesPrevious = true;
  }
}

// The stretch of one closed area polyline from position p to position q (p = q: once round). Every element
// carries continuesPrevious true and the given tag; only planar centre words make arcs. Raises 8004 when the
// walk would run past one lap without landing on q (an end held by a centre word).
template <ToolBoxVisitor V>
void WalkAreaElements(const CAreaClearToolpath& toolpath, V& visitor, int polylineIndex, int p, int q, int tag) {
  CGridCCursor cursor(toolpath.polylines[polylineIndex]);
  const int n = cursor.Count();
  if (n < 2) return;
  auto point = [&](int position) { return toolpath.points.Get(GridVal::Index(cursor.GetVertex(position))); };
  for (int steps = 0;; ++steps) {
    if (steps >= n) ThrowAtSourceLocation(__FILE__, __LINE__, MessageId::GenericAlgorithmFailure);
    if (p == n - 1) p = 0;
    const CGridVal w = cursor.GetVertex(p + 1);
    if (GridVal::IsPlanarArcCentre(w) && p + 2 < n) {
      visitor.AddArc(GridVal::Kind(w) == GridVal::kClockwiseCentre, point(p), point(p + 1), point(p + 2), true, tag);
      p += 2;
    } else {
      visitor.AddSegment(point(p), point(p + 1), true, tag);
      p += 1;
    }
    if (p == q) return;
  }
}

template <ToolBoxVisitor V>
void WalkAreaClearToolpath(const CAreaClearToolpath& toolpath, V& visitor, int polylineIndex, int start, int end,
                           int tag) {
  WalkAreaElements(toolpath, visitor, polylineIndex, start, end, tag);
}

// One edge of a loop: from the mark where the loop leaves the previous node to the mark where it reaches
// this node.
template <ToolBoxVisitor V>
void WalkAreaClearEdge(const CAreaClearToolpath& toolpath, V& visitor, const CAreaClearBridge& previous,
                       bool previousSide, const CAreaClearBridge& node, bool side, int loopIndex) {
  const CAreaClearBridgeEnd& leaving = previousSide ? previous.b : previous.a;
  const CAreaClearBridgeEnd& other = previousSide ? previous.a : previous.b;
  const CAreaClearBridgeEnd& reaching = side ? node.a : node.b;
  const CAreaClearBridgeEnd& nodeLeaving = side ? node.b : node.a;
  const int k = leaving.profile;
  const int n = toolpath.polylines[k].count;
  int p = leaving.vertex, q = reaching.vertex;
  if (p == 0) p = n - 1;
  if (q == 0) q = n - 1;
  const size_t marks = static_cast<size_t>(k) < toolpath.marks.size() ? toolpath.marks[k].size() : 0;
  if (p == q && marks != 1) {
    const double qx = static_cast<float>(double(other.x) - leaving.x);
    const double qy = static_cast<float>(double(other.y) - leaving.y);
    const double ry = static_cast<float>(double(nodeLeaving.y) - leaving.y);
    const double c = qx * ry - qy * (double(nodeLeaving.x) - leaving.x);
    if (c > 0.0) return;
  }
  WalkAreaElements(toolpath, visitor, k, p, q, loopIndex);
}
