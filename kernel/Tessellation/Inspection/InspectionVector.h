#pragma once
// One probing task: the probe travels from the outer point in free space onto the surface point of the part.
// Excluded vectors are not probed and show two marker spheres; results sharing a label form one circle task.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"
#include "Tessellation/Entities/TessBase.h"

class CInspectionVector : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5051;
  static constexpr std::int32_t kClassVersion = 1;
  CInspectionVector() : CTessGeometryBase(kTypeNumber) {}
  ~CInspectionVector() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Unit vector from the surface point towards the outer point, in single precision; coincident points give
  // the zero vector.
  CVector3f GetDirection() const;
  // surface point + distance × direction.
  CVector3f GetPointAtDistance(double distance) const;
  // The probe reaches it from above or from the side: never downwards, never along a zero-length vector.
  bool IsProbeAccessible() const;

  CVector3f outerPoint;
  CVector3f surfacePoint;
  CString taskLabel;
  bool excluded = false;
  CVector3f marker1;
  CVector3f marker2;
  double markerRadius = 0.0;
  bool hasCircle = false;
  CVector3f circleCentre;
  CVector3d circleAxis;
  double circleRadius = 0.0;
};
