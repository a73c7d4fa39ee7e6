#pragma once
// Undercut trimming of a horizontal pass set: where a pass boundary (tags 30 and 31) leaves the region bounded
// by a reference toolpath's boundaries by more than the allowed undercut, the stretch outside is cut at its two
// crossings with the reference boundary and replaced by the reference boundary between them.

#include <span>
#include <utility>
#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

class CThreadDatabaseBase;

enum class UndercutTrimOutcome {
  Unchanged,  // no boundary needed trimming: the outputs hold a copy of the pass set
  Trimmed,    // the outputs hold the trimmed pass set (possibly nothing)
  Failed,     // the trimming gave up: the outputs are empty and a warning names the height
};

struct UndercutTrimContext {
  const CThreadDatabaseBase* log = nullptr;
  double maxUndercut = 0.01;
  float duplicateDistance = 0.0003f;
};

// `passes` over `passStore` (planar and horizontal: its offset is the height) against `reference` over
// `referenceStore`. The outputs come in empty; `sourceMap` receives (pass polyline, output polyline or -1).
UndercutTrimOutcome TrimWaterlinePassUndercuts(const UndercutTrimContext& context, const CMsArrayView& passStore,
                                               std::span<const CGridCView> passes, const CMsArrayView& referenceStore,
                                               std::span<const CGridCView> reference, MsArray& outputStore,
                                               std::vector<GridC>& outputPolylines, bool areaFlag,
                                               std::vector<std::pair<int, int>>& sourceMap);
