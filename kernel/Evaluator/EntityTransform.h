#pragma once
// What the evaluators need of the entities that move geometry: transformation-matrix entities and work
// planes. Their classes live in the reader and tessellation areas and implement this beside their entity
// base, so the evaluators reach them without including those areas.

#include "Geometry/Coordinates.h"

class CEntityPointTransform {
public:
  virtual ~CEntityPointTransform() = default;
  // Rotation and translation.
  virtual CVector3d TransformPoint(const CVector3d& p) const = 0;
  // Rotation only.
  virtual CVector3d TransformVector(const CVector3d& v) const = 0;
};
