#pragma once
// One path as the surface trimmer walks it: a stored frag or an in-memory builder profile. Pieces of it are
// stretches between two frag ends in path direction; a piece list of a closed path carries the index of the
// piece whose start does not follow its predecessor (order wrap) and of the piece running over the closing
// point (crossing), both -1 when there is none.

#include <vector>

#include "Database/EntityKey.h"
#include "Machining/Toolpaths/PassPathView.h"

using TrimPiece = PositionSpan;

class FragPathView : public PassPath {
public:
  FragPathView(CEntityDatabase* database, CEntityKey fragKey) : PassPath(database, fragKey), fragKey_(fragKey) {}
  FragPathView(const CMsArrayView& points, const CGridCView* subpathViews, int subpathCount, int subpathIndex)
      : PassPath(points, subpathViews, subpathCount, subpathIndex) {}
  template <class Polyline>
  FragPathView(const CMsArrayView& points, const std::vector<Polyline>& polylines, int subpathIndex)
      : PassPath(points, polylines, subpathIndex) {}

  // The frag this view is over; null for a builder profile.
  const CEntityKey& FragKey() const { return fragKey_; }
  bool IsFrag() const { return !fragKey_.IsNull(); }

  double DistanceAlong(const CToolpathFragEnd& a, const CToolpathFragEnd& b) { return LengthBetween(a, b); }
  // The first position at straight-line distance |offset| from the end's point, forward for a positive offset;
  // `found` is false when the path ended first (the path end or start is then returned).
  CToolpathFragEnd OffsetEnd(const CToolpathFragEnd& from, double offset, bool* found);
  // Both wrap indices of a piece list (-1 on an open path).
  void FindWrapPieces(const std::vector<TrimPiece>& pieces, int* orderWrap, int* crossing) {
    FindWrapIndices(pieces, orderWrap, crossing);
  }
  bool IsWholePath(const TrimPiece& piece) const {
    return piece.a.Equals(StartPosition()) && piece.b.Equals(EndPosition());
  }

private:
  CEntityKey fragKey_;
};
