#pragma once
// Evaluators of the toolkit's analytic curves: conics placed by their axis placement (a circle in radians,
// an ellipse in degrees, a hyperbola and a parabola over [0, 1]), lines over [0, magnitude] and polylines
// with one unit of parameter per segment. Points pass through the entity's own transformation chain.

#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/Common/EvaStraightLine.h"

class CGAXOCircle;
class CGAXOEllipse;
class CGAXOHyperbola;
class CGAXOParabola;
class CGAXOLine;
class CGAXOPolyline;

class EvaGAXOConic : public EvaCurve {
public:
  // The entity must be a toolkit conic; a position of 0 gives the model axes.
  explicit EvaGAXOConic(const CGeometryEvaluatorArgs& args);


protected:
  CVector3d origin_;
  CVector3d xAxis_{1, 0, 0};
  CVector3d yAxis_{0, 1, 0};
};

class EvaGAXOCircle : public EvaGAXOConic {
public:
  explicit EvaGAXOCircle(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  // In [0, 2pi).
  double ParameterOf(const CVector3d& p) override;
  bool IsClosed() override { return true; }

private:
  const CGAXOCircle* circle_;
};

class EvaGAXOEllipse : public EvaGAXOConic {
public:
  explicit EvaGAXOEllipse(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  // In [0, 360).
  double ParameterOf(const CVector3d& p) override;
  bool IsClosed() override { return true; }

private:
  double a_, b_;
};

class EvaGAXOHyperbola : public EvaGAXOConic {
public:
  explicit EvaGAXOHyperbola(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;

private:
  double a_, b_;
};

class EvaGAXOParabola : public EvaGAXOConic {
public:
  explicit EvaGAXOParabola(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  double ParameterOf(const CVector3d& p) override;

private:
  double focal_;
};

class EvaGAXOLine : public EvaStraightLine {
public:
  explicit EvaGAXOLine(const CGeometryEvaluatorArgs& args);
};

class EvaGAXOPolyline : public EvaCurve {
public:
  // Fewer than two points, or lists shorter than the point count, are bad input.
  explicit EvaGAXOPolyline(const CGeometryEvaluatorArgs& args);

  int GetBreakPoints(std::vector<double>& breaks) override;
  // Outside the range the first or last segment is extrapolated.
  CVector3d PointAt(double t) override;
  // Side -1 at a vertex takes the segment before it.
  CVector3d DerivativeAt(double t, int side) override;

private:
  CVector3d Vertex(int i) const;
  int Segment(double t) const;

  const CGAXOPolyline* polyline_;
  int count_;
};
