#pragma once
// The walk over the moves of a frag: the source toolpath's vertex words decoded one line or arc at a time in
// the frag's direction, the frag's own end points put on its first and last move, over the closing vertex
// of a closed sub-path when the frag wraps. Nothing is copied: the walk reads the stored floats and words.

#include <cstdint>

#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/ToolpathMoveSource.h"

class CEntityDatabase;
class CToolpathFrag;
class EvaToolpathFrag;

class ToolpathMoveIterator final : public CToolpathMoveSource {
public:
  ToolpathMoveIterator() = default;
  ToolpathMoveIterator(const ToolpathMoveIterator&) = delete;
  ToolpathMoveIterator& operator=(const ToolpathMoveIterator&) = delete;

  // The whole frag, against its direction when `opposite`.
  void Open(const EvaToolpathFrag& evaluator, bool opposite);
  // From a position to the frag's end (forward) or back to its start.
  void OpenFrom(const EvaToolpathFrag& evaluator, const CToolpathFragEnd& from, bool forward);
  void OpenBetween(const EvaToolpathFrag& evaluator, const CToolpathFragEnd& a, const CToolpathFragEnd& b);
  void OpenBetweenDirected(const EvaToolpathFrag& evaluator, const CToolpathFragEnd& a, const CToolpathFragEnd& b,
                           bool reversed);
  // The frag's forms without an evaluator, reading the source through the database.
  void OpenOnFrag(CEntityDatabase* database, const CToolpathFrag& frag, const CToolpathFragEnd& a,
                  const CToolpathFragEnd& b, bool reversed);
  // On geometry in hand, without database access; wrapping is allowed when the polyline is closed.
  void OpenOnGeometry(const CMsArrayView& points, const CGridCView& polyline, int subpath, const CToolpathFragEnd& a,
                      const CToolpathFragEnd& b, bool reversed);
  // The same with wrapping allowed or not on its own: a closed polyline stays closed, its last vertex the first.
  void OpenOnGeometry(const CMsArrayView& points, const CGridCView& polyline, int subpath, const CToolpathFragEnd& a,
                      const CToolpathFragEnd& b, bool reversed, bool mayWrap);

  bool HasMore() const;
  bool Next() override;
  void Restart();
  void SetFixedZ(double z);
  int GetCurrentIndex() const { return current_; }
  CToolpathFragEnd GetStartPosition() const { return startPosition_; }
  CToolpathFragEnd GetEndPosition() const { return endPosition_; }
  bool IsReversed() const { return reversed_; }
  int GetSubpathIndex() const { return subpathIndex_; }
  // The position of a point of the current move.
  CToolpathFragEnd PositionOfPoint(const CVector3d& p);
  double GetSlope() const;
  CToolpathFragEnd PositionAfter(double* distance);
  // The iterator's store and sub-path, for position arithmetic on them.
  const CMsArrayView& Points() const { return points_; }
  CGridCCursor& Polyline() { return polyline_; }
  bool IsOnClosedFrag() const { return closedFrag_; }
  // The frag evaluator the walk was opened through; null on geometry in hand or a bare frag.
  const EvaToolpathFrag* Evaluator() const { return evaluator_; }

  const FragMove& CurrentMove() const override { return move; }
  CMsArrayView PointStore() const override { return points_; }
  bool ReturnsToStart() const override;

  FragMove move;

private:
  void Begin(const CToolpathFragEnd& start, const CToolpathFragEnd& end, bool reversed, bool mayWrap);
  void ReadMove();
  bool IsFirstMove() const { return current_ == startPosition_.id && laps_ == 0; }
  bool IsLastMove() const { return current_ == endPosition_.id && (laps_ == 1 || !wraps_); }
  CVector3d PointAt(int position);

  CEntityHolderR<CTessToolpath> toolpath_;
  const EvaToolpathFrag* evaluator_ = nullptr;
  bool closedFrag_ = false;
  bool wraps_ = false;
  bool reversed_ = false;
  bool useFixedZ_ = false;
  double fixedZ_ = 0.0;
  int subpathIndex_ = 0;
  int laps_ = 0;
  int current_ = 0;
  CToolpathFragEnd startPosition_, endPosition_;
  CMsArrayView points_;
  CGridCCursor polyline_;
};

// Walkers: each consumes the iterator from its current move on.
CToolpathFragEnd AdvanceByDistance(ToolpathMoveIterator& it, double* distance, bool measureOnly, bool xyOnly);
CToolpathFragEnd FindNearestOnMoves(ToolpathMoveIterator& it, const CVector3d& p, bool xyOnly);
CToolpathFragEnd FindFarthestOnMoves(ToolpathMoveIterator& it, const CVector3d& p, bool xyOnly);
CToolpathFragEnd FindCircleCrossing(ToolpathMoveIterator& it, const CVector3d& p, double* radius, bool xyOnly);
// Not normalised; the initial value when no move is valid.
CVector3d DirectionAtPosition(ToolpathMoveIterator& it, const CVector3d& p, bool skipAtEnd,
                              const CVector3d& initial = {});
// Order of two positions along an iterator's walk.
bool IsNotAfterOnIterator(ToolpathMoveIterator& it, const CToolpathFragEnd& a, const CToolpathFragEnd& b);
