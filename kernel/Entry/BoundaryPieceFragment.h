#pragma once
// One piece of a boundary polyline as a stream fragment: the moves from one vertex to the next, an arc taking
// its centre and end vertex, up to the next break marker. A boundary plan's output member is a boundary
// entity whose polylines are cut into pieces at their breaks; each piece is sent as one boundary curve.

#include "Entry/ResultStream.h"
#include "Geometry/PointStore.h"
#include "Geometry/Polyline.h"

class CBoundaryPieceFragment final : public CStreamFragment {
public:
  // The piece that begins at vertex position `start`.
  CBoundaryPieceFragment(const CMsArrayView& store, const CGridCView& polyline, int start);

  bool NextMove(CStreamMove& move) override;
  bool IsHorizontal() const override { return false; }
  bool IsRapidBreak() const override { return false; }
  std::int32_t MoveClass() const override { return -1; }

  // After the last move: the position where the next piece begins, -1 when the polyline has no more.
  int NextPieceStart() const { return nextPiece_; }

private:
  bool PointAt(int position, CStreamPoint& point);
  void EndPolyline() { position_ = count_, nextPiece_ = -1; }

  CMsArrayView store_;
  CGridCCursor cursor_;
  int count_;
  int position_;
  int nextPiece_ = -1;
  CStreamPoint previous_;
  bool started_ = false;
};
