#pragma once
// What the pencil net needs of the plan evaluator that owns it. The evaluators live above the machining
// areas, so they reach the net through this interface, which the net owns.

#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/Pencil/PencilNetModel.h"

class CCutterShape;
class CDropVisitStamps;
class EvaBoxSet;
class ToolBoxSet;

class CPencilNetPlan {
public:
  virtual ~CPencilNetPlan() = default;

  // The tool box set of the plan's machining boundaries, over which the net lays its grid.
  virtual ToolBoxSet& PencilBoundaries() = 0;
  // The cutter the net searches with: the plan's cutter grown by the pencil overthickness.
  virtual const CCutterShape& PencilCutter() const = 0;
  // The pencil cutter dropped vertically onto the machining model at (x, y); the point's link is null.
  virtual CPencilPoint DropPencilPoint(double x, double y) = 0;
  // The plan's own cutter and its drop onto the machining model, which probe between two net points.
  virtual const CCutterShape& ProbeCutter() const = 0;
  virtual CDropCutterQuery ProbeCutterAt(double x, double y) = 0;
  // Whether a net point, or a sample between two, lies within the plan's height and slope windows.
  virtual bool PencilPointWithinLimits(const CPencilPoint& point) = 0;
  virtual bool PencilSampleWithinLimits(const CPencilSample& sample) = 0;

  // The model both drops read, for the visit marks of workers that drop at once; null when the plan drops on
  // one thread only.
  virtual const EvaBoxSet* PencilModel() const { return nullptr; }
  // The two drops with a worker's own visit marks: the same answers as the drops above.
  virtual CPencilPoint DropPencilPointWith(double x, double y, CDropVisitStamps&) { return DropPencilPoint(x, y); }
  virtual CDropCutterQuery ProbeCutterWith(double x, double y, CDropVisitStamps&) { return ProbeCutterAt(x, y); }
};

// The pencil drop onto a machining model: from the model's drop start height, the second option set (the
// model's smoothing) only when the pencil cutter is the plan's own cutter, with the corner-contact correction
// of a cutter with a flat bulge. A cutter that rests on nothing gets the undefined contact.
// With `stamps` the walk reads the model's own marks only and keeps its visits in `stamps`.
CPencilPoint DropPencilPointOn(EvaBoxSet& model, const CCutterShape& pencilCutter, bool plainCutter, double x,
                               double y, CDropVisitStamps* stamps = nullptr);
