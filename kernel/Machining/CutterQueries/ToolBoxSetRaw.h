#pragma once
// A tool box set over toolpaths that exist only as raw data: a point store and polylines of vertex words,
// owned by the caller. The set computes the box of the moves itself, so BuildBoxes can follow at once; once
// the grid is filled (without keepSource) it no longer refers to the caller's data.

#include <span>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/CutterQueries/ToolBoxSet.h"

class ToolBoxSetRaw : public ToolBoxSet {
public:
  // Raises 8017 when the move tags (polyline + polylineCount x word position) would not fit 32 bits.
  ToolBoxSetRaw(const CMsArrayView& points, std::span<CGridCCursor> polylines, double arcTolerance,
                bool takeAllMoves, bool tagged, bool keepSource);
  ~ToolBoxSetRaw() override;

  CMsArrayView pointView;
  CGridCCursor* polylines = nullptr;  // null when there are none
  int32_t polylineCount = 0;
  bool keepSource = false;

protected:
  void ReleaseSourceAfterFill() override;
};
