#pragma once
// Turns curves and curves on surfaces into polyline entities: between consecutive break points an adaptive step
// is doubled while its chord meets the tolerances and halved while it does not. Every parameter is evaluated
// once: samples move between seven slots and tangents are cached per sample.

#include <array>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

class CEntityDatabase;

// Twenty values; -1 marks one that is not set.
class CTessTolerances {
public:
  CTessTolerances() { values.fill(-1.0); }
  // Angles in radians.
  void Set(double tolerance, double maxSegmentLength, double minSegmentLength, double angleTolerance,
           double parameterSpaceAngleTolerance, double maxTangentSegmentLength, double tangentAngleTolerance,
           double twistVectorAngleTolerance, double largeTriangleSegmentLength, double largeTriangleTolerance);
  double operator[](int i) const { return values[static_cast<std::size_t>(i)]; }

  std::array<double, 20> values;
};

// A monotonic stand-in for the angle of (x, y), in [0, 4).
double DiamondAngle(double x, double y);

// What the tessellation asks of a curve's evaluator; points and tangents in model coordinates.
class CCurveTessellationSource {
public:
  virtual ~CCurveTessellationSource() = default;
  virtual void GetBreakPoints(std::vector<double>& parameters) = 0;
  virtual CVector3d PointAt(double t) = 0;
  // The tangent from below (side -1) or above (+1).
  virtual CVector3d TangentAt(double t, int side) = 0;
  virtual CEntityKey SourceKey() const = 0;
  virtual CEntityKey ContextKey() const { return CEntityKey(); }
};

// The same for a curve on a surface: its parameter-space point and the surface.
class CPCurveTessellationSource {
public:
  virtual ~CPCurveTessellationSource() = default;
  virtual void GetBreakPoints(std::vector<double>& parameters) = 0;
  virtual CVector2d ParameterPointAt(double t) = 0;
  virtual CVector3d SurfacePointAt(double u, double v) = 0;
  virtual CInterval URange() const = 0;
  virtual CInterval VRange() const = 0;
  virtual CEntityKey SourceKey() const = 0;
  virtual CEntityKey ContextKey() const { return CEntityKey(); }
};

// Keys of the new CTessSimpleCurve (5012) and CTessPCurve (5014).
CEntityKey TessellateCurve(CEntityDatabase* database, CCurveTessellationSource& curve, const CTessTolerances& tolerances,
                           double minStep, int maxNodes);
CEntityKey TessellatePCurve(CEntityDatabase* database, CPCurveTessellationSource& pcurve,
                            const CTessTolerances& tolerances, double minStep, int maxNodes);
