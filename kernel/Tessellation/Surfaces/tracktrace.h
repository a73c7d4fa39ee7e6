#pragma once
// Traces a family of iso-parameter lines across one parameter interval together: each line proposes how
// far its next chord may reach within the tolerances, every line then receives its next point at the
// smallest proposal, so that neighbouring lines keep their points at the same traced parameters.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Geometry/Polylines/BoxedVertexList.h"
#include "Geometry/Polylines/PointStore.h"

class EvaSurface;
class CTessTolerances;

// A surface point with its parameters and lazily evaluated model-space partial derivatives.
struct CNetNode {
  double u = 0.0;
  double v = 0.0;
  CVector3d point;
  bool hasDerivativeU = false;
  CVector3d derivativeU;
  bool hasDerivativeV = false;
  CVector3d derivativeV;

  void Evaluate(EvaSurface& surface, double atU, double atV);
  const CVector3d& GetDerivativeU(EvaSurface& surface);
  const CVector3d& GetDerivativeV(EvaSurface& surface);
};

// The net's points: a non-planar float store and the (u, v) of every point.
struct CNetPoints {
  CNetPoints() { store.planar = false; }
  // The index of the new point.
  int Add(const CNetNode& node);

  MsArray store;
  std::vector<CVector2d> parameters;
};

enum class IsoLineDirection {
  AlongV,  // lines of constant u, traced in v
  AlongU,  // lines of constant v, traced in u
};

struct CIsoLineTrace {
  IsoLineDirection direction = IsoLineDirection::AlongV;
  CInterval interval;
  double minStep = 0.0;
  double maxStep = 0.0;
  // Cycles allowed; 0 or less sets no limit.
  int budget = 0;
};

// Appends the traced points (neither interval end) to the lines, line i at fixed value i; false when the
// budget ran out. More than 1000 halvings or doublings of one line in one cycle is 8004.
bool TraceIsoLines(CNetPoints& points, std::vector<CBoxedVertexList>& lines, EvaSurface& surface,
                   const std::vector<double>& fixedValues, const CIsoLineTrace& trace,
                   const CTessTolerances& tolerances);
