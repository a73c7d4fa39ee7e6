#pragma once
// One view of a pass, whether it is a stored frag or a raw sub-path of a point store with no entity yet: its
// start and end positions, its length, and position order, lengths and crossings along it. A frag is answered
// through its evaluator, raw geometry through a move walk over the sub-path.

#include <cstdint>
#include <vector>

#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

class CEntityDatabase;
class ToolpathMoveIterator;

// A stretch of a sub-path from a to b.
struct PositionSpan {
  CToolpathFragEnd a;
  CToolpathFragEnd b;
};

class PassPath {
public:
  // The frag's pass; a frag whose evaluator is no frag evaluator is refused with 8015.
  PassPath(CEntityDatabase* database, CEntityKey fragKey);
  // A raw sub-path of geometry in hand: from its first move to its last vertex.
  PassPath(const CMsArrayView& points, const CGridCView* subpathViews, int subpathCount, int subpathIndex);
  template <class Polyline>
  PassPath(const CMsArrayView& points, const std::vector<Polyline>& codeLists, int subpathIndex)
      : points_(points) {
    for (const Polyline& p : codeLists) subpaths_.emplace_back(p.View());
    InitialiseRaw(subpathIndex);
  }

  // A walk from a to b; a frag's walk runs in the frag's direction and ignores `reverse`.
  void OpenIterator(ToolpathMoveIterator& it, const CToolpathFragEnd& a, const CToolpathFragEnd& b, bool reverse);
  double LengthBetween(const CToolpathFragEnd& a, const CToolpathFragEnd& b);
  // The first position from `position` at the distance from the point, searched towards the end for a positive
  // distance and towards the start for a negative one; the distance becomes 0 when one was found.
  CToolpathFragEnd PositionAtDistanceFrom(const CToolpathFragEnd& position, const CVector3d& point, double* distance);
  bool IsNotAfter(const CToolpathFragEnd& a, const CToolpathFragEnd& b);
  bool IsReversed() const { return evaluator_ && evaluator_->Frag().reversed; }
  bool IsClosed() const;
  // On a closed sub-path: first = the last place, cyclically, where a span begins not after its predecessor
  // ends; second = the last span running backwards over the closing vertex. Returns the span count, or -1 (both
  // outputs -1) on an open sub-path.
  int FindWrapIndices(const std::vector<PositionSpan>& spans, int* first, int* second);
  int FindWrappingSpan(const std::vector<PositionSpan>& spans);

  const CToolpathFragEnd& StartPosition() const { return startPosition_; }
  const CToolpathFragEnd& EndPosition() const { return endPosition_; }
  double Length() const { return length_; }
  int SubpathIndex() const { return subpathIndex_; }

private:
  void InitialiseRaw(int subpathIndex);
  CGridCCursor& Cursor() { return subpaths_[static_cast<std::size_t>(subpathIndex_)]; }
  bool SubpathClosed() const { return subpaths_[static_cast<std::size_t>(subpathIndex_)].closed; }

  EvaluatorHolder<EvaToolpathFrag> evaluator_;
  CEntityHolderR<CTessToolpath> toolpath_;
  CMsArrayView points_;
  std::vector<CGridCCursor> subpaths_;
  int subpathIndex_ = 0;
  CToolpathFragEnd startPosition_, endPosition_;
  double length_ = 0.0;
};
