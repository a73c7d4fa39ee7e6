#pragma once
// What the toolpath builder asks of a surface trimmer while it stores a toolpath: the stretches of each
// polyline that the trimmer keeps. The machining plans provide it; the builder only applies the answer.

#include <vector>

#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Polylines/PointStore.h"
#include "Machining/Toolpaths/FragPathView.h"

class CProgressScope;

class ToolpathSurfaceTrim {
public:
  virtual ~ToolpathSurfaceTrim() = default;

  // True when the trimmer works one constant-Z level at a time and must be told each level first.
  virtual bool TrimsPerLevel() const = 0;
  virtual void PrepareZLevel(double z, CProgressScope& stage) = 0;
  // One list of kept pieces per polyline, index-aligned with `polylines`; an empty list keeps nothing.
  virtual std::vector<std::vector<TrimPiece>> TrimProfiles(const CMsArrayView& points,
                                                           const std::vector<CGridCView>& polylines,
                                                           CProgressScope& stage) = 0;
};
