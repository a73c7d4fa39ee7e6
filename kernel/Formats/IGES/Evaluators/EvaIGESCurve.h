#pragma once
// The evaluators of the IGES curve and point entities. Each holds its entity through the evaluator base and
// returns points after the entity's own transformation chain.

#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaPoint.h"
#include "Evaluator/Nurbs/EvaRationalBSplineCurve.h"
#include "Formats/IGES/IGESSendingSystem.h"

class IGESCircularArc;
class IGESConicArc;
class IGESCopiousData;
class IGESLine;
class IGESParametricSplineCurve;

// The sending system recorded with the evaluated entity's source file.
IGESSendingSystem SendingSystemOf(const EvaGeometryBase& evaluator);

class EvaIGESLine : public EvaCurve {
public:
  EvaIGESLine(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
              int reserved, const CEntityKey& parentKey = CEntityKey());
  int GetBreakPoints(std::vector<double>& breaks) override;
  bool GetLine(CVector3d& origin, CVector3d& direction) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  // Rotation of p about this line (from its transformed start towards its transformed end), right-handed.
  CVector3d RotateAboutAxis(const CVector3d& p, double angle);
  CVector3d RotationDerivative(const CVector3d& p, double angle);

private:
  // The foot of p on the axis, p's offset from it, and that offset turned a quarter about the axis.
  struct AxisFrame {
    CVector3d foot, radial, normal;
  };
  AxisFrame FrameAbout(const CVector3d& p, double angle);
  void CacheAngle(double angle);
  const IGESLine* line_;
  double angle_ = 0.0, cosine_ = 1.0, sine_ = 0.0;
};

class EvaIGESCircularArc : public EvaCurve {
public:
  EvaIGESCircularArc(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                     int reserved, const CEntityKey& parentKey = CEntityKey());
  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  double Radius() const { return radius_; }

private:
  const IGESCircularArc* arc_;
  double radius_ = 0.0, startAngle_ = 0.0, endAngle_ = 0.0, angleOffset_ = 0.0;
};

class EvaIGESConicArc : public EvaCurve {
public:
  EvaIGESConicArc(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                  int reserved, const CEntityKey& parentKey = CEntityKey());
  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  bool IsDegenerate() const { return degenerate_; }

private:
  CVector3d Local(double t) const;
  CVector3d LocalDerivative(double t) const;
  const IGESConicArc* conic_;
  int form_ = 0;
  bool degenerate_ = false;
  double sense_ = 0.0;
  bool axisX_ = true;
  double p_ = 0.0, a_ = 0.0, b_ = 0.0;
};

class EvaIGESCopiousData : public EvaCurve {
public:
  // Fewer than two points leave nothing to evaluate: "Bad input data.".
  EvaIGESCopiousData(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                     int reserved, const CEntityKey& parentKey = CEntityKey());
  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;

private:
  CVector3d Point(std::size_t i) const;
  const IGESCopiousData* data_;
  std::size_t count_ = 0;
};

class EvaIGESParametricSplineCurve : public EvaCurve {
public:
  EvaIGESParametricSplineCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                               int depth, int reserved, const CEntityKey& parentKey = CEntityKey());
  int GetBreakPoints(std::vector<double>& breaks) override;
  bool GetLine(CVector3d& origin, CVector3d& direction) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;
  // The segment of t (N for the curve end) and the parameter within it.
  int LocateSegment(double t, int side, double& s);
  bool UsesTerminalPoint() const { return useTerminalPoint_; }

private:
  CVector3d SegmentPoint(int segment, double s) const;
  CVector3d SegmentDerivative(int segment, double s) const;
  const IGESParametricSplineCurve* spline_;
  int n_ = 0;
  bool useTerminalPoint_ = true;
  int lo_ = 0, hi_ = 0;
};

class EvaIGESPoint : public EvaPoint {
public:
  EvaIGESPoint(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
               int reserved, const CEntityKey& parentKey = CEntityKey());
};

class EvaIGESRationalBSplineCurve : public EvaRationalBSplineCurve {
public:
  EvaIGESRationalBSplineCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                              int depth, int reserved, const CEntityKey& parentKey = CEntityKey());
  bool GetLine(CVector3d& origin, CVector3d& direction) override;

private:
  std::vector<double> spanKnots_;
};
