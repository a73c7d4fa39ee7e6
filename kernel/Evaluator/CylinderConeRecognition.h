#pragma once
// Recognises cylinders and cones from a fixed pattern of sample points of a surface, for the hole detection
// and for surfaces that do not know their own axis.

#include <functional>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Geometry/Curves/Segment.h"

namespace CylinderConeKind {
constexpr int NotRecognised = 0;
constexpr int Cylinder = 1;
constexpr int Cone = 2;
// Answers of evaluators that know the face covers less than a full turn.
constexpr int PartialCylinder = 3;
constexpr int PartialCone = 4;
}  // namespace CylinderConeKind

// The tolerances and options of one recognition, and what it found.
struct CCylinderConeQuery {
  double distanceTolerance = 0.0;
  // On the sine of the angle between unit directions.
  double angleTolerance = 0.0;
  bool allowCone = true;
};

struct CCylinderConeResult {
  CSegment3d axis;         // from the end with the larger diameter
  double diameter1 = 0.0;  // the larger one for a cone
  double diameter2 = 0.0;
  bool rulingAlongU = false;
};

// A model-space point of the surface at (u, v).
using CSurfacePointFunction = std::function<CVector3d(double u, double v)>;

// r.lo (1 - t) + r.hi t, exactly r.lo for a single-valued range.
double InterpolateRange(const CInterval& r, double t);

// One of CylinderConeKind's first three values. With NotRecognised the result may be partly written.
int RecogniseCylinderOrConeBySampling(const CSurfacePointFunction& pointAt, const CInterval& uRange,
                                      const CInterval& vRange, const CCylinderConeQuery& query,
                                      CCylinderConeResult& result);
