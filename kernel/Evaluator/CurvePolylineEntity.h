#pragma once
// What the length curve needs of a tessellated curve polyline: the points of its first vertex list with the
// curve parameters they were taken at. The polyline entity lives in the tessellation area and implements this
// beside its entity base.

#include <vector>

#include "Geometry/Coordinates.h"

class CCurvePolylineEntity {
public:
  virtual ~CCurvePolylineEntity() = default;
  virtual void GetFirstPolyline(std::vector<CVector3d>& points, std::vector<double>& parameters) const = 0;
};
