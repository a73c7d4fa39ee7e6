#pragma once
// Grid triangulations for the trimming tests: a surface's parameter box triangulated by the untrimmed grid
// triangulator (trimming loops above 10 resample the grid to root-many values), and a cylinder closed in u
// over the unit box.

#include <cmath>
#include <memory>

#include "ClosedFormSurfaces.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Surfaces/UntrimmedGridTriangulator.h"

namespace surface_testing {

inline ParamMesh TriangulatedGrid(EvaSurface& surface, double tolerance, int trimLoops = 0) {
  ParamMesh mesh;
  bool approximate = false;
  CProgressScope progress = CProgressScope::ConstructSilent();
  UntrimmedGridTriangulator::Triangulate(surface, tolerance, {}, {1e9, 90.0}, false, {}, {}, mesh, approximate,
                                         trimLoops, false, progress);
  return mesh;
}

// Radius 10, height 10, closed in u.
inline std::unique_ptr<ClosedFormSurface> UnitCylinder() {
  return std::make_unique<ClosedFormSurface>(CInterval{0, 1}, CInterval{0, 1}, [](double u, double v) {
    return CVector3d(10 * std::cos(2 * kPi * u), 10 * std::sin(2 * kPi * u), 10 * v);
  });
}

}  // namespace surface_testing
