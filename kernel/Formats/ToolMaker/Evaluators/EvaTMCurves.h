#pragma once
// The ToolMaker line, circle, point and NURB curve evaluators. The line passes Point0 at t = 0 and Point1 at
// t = 1; the circle turns Point2 - Point1 about Direction through Point0 over its quarter-turn range.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaPoint.h"
#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/Common/EvaStraightLine.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"

class TMAxisEntity;

class EvaTMLine : public EvaStraightLine {
public:
  explicit EvaTMLine(const CGeometryEvaluatorArgs& args);
};

class EvaTMCircle : public EvaCurve {
public:
  explicit EvaTMCircle(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int n) override;

private:
  AxisRotation rotation_;
  CVector3d centre_;
  CVector3d radial_;
  CVector3d lift_;
};

class EvaTMPoint : public EvaPoint {
public:
  explicit EvaTMPoint(const CGeometryEvaluatorArgs& args);
};

// The stored knots stop one short of the last; it does not shape the curve inside its range and is taken
// equal to the one before it. The curve's range is its knot range.
class EvaTMNurbCurve : public EvaRationalBSplineCurve {
public:
  explicit EvaTMNurbCurve(const CGeometryEvaluatorArgs& args);
};

// Appends the range start, the integers inside and the end when it is not one.
int TMIntegerBreaks(std::vector<double>& breaks, const CInterval& range);
