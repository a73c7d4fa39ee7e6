#pragma once
// Parameter ranges of surfaces that have none of their own (planes, cylinders, cones, spheres, tori): taken
// from the extent of the trimming curves that lie on them, angular parameters kept on one branch.

#include <functional>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

// Inserts `interval` into a sorted list of disjoint intervals, merging every interval it overlaps. True
// when the list changed.
bool AddIntervalToList(std::vector<CInterval>& list, const CInterval& interval);

// Adds one parameter interval; an angular one (degrees) first moves by 360 towards the list, or towards 180
// when the list is empty.
void AddAngularInterval(std::vector<CInterval>& list, const CInterval& interval, bool angular);

// The range that covers the collected intervals with a margin: an empty linear list gives [-252.5, 252.5],
// an empty angular one [0, 360]; a linear extent grows by 2.5 at each end, an angular one spans its centre
// plus or minus (extent + 5), at most 180.
CInterval AxialRangeFromIntervals(const std::vector<CInterval>& list, bool angular);

// The parameter of a model point on the surface. `previous` and `hint` keep angles on the branch of the
// polyline's previous vertex.
using CAxialParameterFunction = std::function<double(const CVector3d& previous, double& hint, const CVector3d& p)>;

// Gathers the (u, v) extents of trimming polylines.
class CAxialRangeCollector {
public:
  CAxialRangeCollector(bool uAngular, bool vAngular) : uAngular_(uAngular), vAngular_(vAngular) {}

  // A polyline of fewer than two vertices has no extent and adds nothing.
  void AddPolyline(const std::vector<CVector3d>& vertices, const CAxialParameterFunction& parameterU,
                   const CAxialParameterFunction& parameterV);
  CInterval URange() const { return AxialRangeFromIntervals(u_, uAngular_); }
  CInterval VRange() const { return AxialRangeFromIntervals(v_, vAngular_); }
  const std::vector<CInterval>& UIntervals() const { return u_; }
  const std::vector<CInterval>& VIntervals() const { return v_; }

private:
  bool uAngular_, vAngular_;
  std::vector<CInterval> u_, v_;
};
