#pragma once
// Curves on surfaces that only give their model-space trace: the polyline of the curve is carried onto the
// untrimmed grid tessellation of the surface, so that the curve gets its (u, v) trace as a pcurve (5014).

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

class CEntityDatabase;
class CProgressScope;
class CTessUntrimmedSurface;

// Which side of the parameter box collapses to a point: -1 none, 0 low u, 1 high u, 0x100 both u sides,
// 0x10 low v, 0x11 high v, 0x110 both v sides.
int FindDegenerateSides(const CTessUntrimmedSurface& surface);
// The pair moved onto the collapsed side the flags name (the nearer one when both collapse).
CVector2d SnapToDegenerateSide(int flags, CInterval u, CInterval v, CVector2d uv);
// How far the pair lies from that side in its parameter.
double DistanceToDegenerateSide(int flags, CInterval u, CInterval v, CVector2d uv);

struct PCurveProjection {
  std::vector<CVector2d> parameterPoints;
  std::vector<CVector3f> points;
  std::vector<double> curveParameters;
  // The positions kept after the clean-up, as indices into the lists above.
  std::vector<std::int32_t> polyline;
  // Every vertex took its nearest foot and the second-nearest feet were all farther than the worst nearest.
  bool unambiguous = false;
  // Some vertex lies farther than twice the tolerance from the surface: the pcurve is flagged inexact.
  bool missed = false;
  double worstDisplacement = 0.0;
  double bestSecondDisplacement = -1.0;
};

// Carries the polyline (points with their curve parameters) onto the surface: chooses among the feet of every
// vertex the ones that run on without jumps across seams and poles, and inserts middle points until every
// piece is flat within the angle (radians) and distance tolerances or shorter than minStep in the curve
// parameter. progress (may be null) is asked for cancellation once a vertex.
PCurveProjection ProjectPolyline(const CTessUntrimmedSurface& surface, const std::vector<CVector3d>& points,
                                 const std::vector<double>& curveParameters, bool closed, double minStep,
                                 double angleTolerance, double tolerance, CProgressScope* progress);

// The pcurve (5014) of the first polyline of a curve tessellation (5012) on a surface tessellation (5010):
// it records both keys, takes the curve's source, inexact flag (set as well when the curve misses the surface)
// and attributes, and owner as its context. One information line reports the worst and best-second
// displacements.
CEntityKey ProjectPCurve(CEntityDatabase* database, CEntityKey curveTessellation, CEntityKey surfaceTessellation,
                         CEntityKey owner, double minStep, double angleTolerance, double tolerance,
                         CProgressScope& progress);
