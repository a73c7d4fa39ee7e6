#pragma once
// Where an evaluated point lies in the model. A geometry's own transformation chain is applied by its
// evaluator to every point it computes; then come the transformation of the entity it was reached through,
// the units scale of the file it came from and the work plane the caller asked for, in that order.

#include "Geometry/Coordinates.h"

// One rigid mapping of the chain: a transformation matrix (with whatever transforms it in turn) or a work
// plane.
class CPointMapping {
public:
  virtual ~CPointMapping() = default;
  virtual CVector3d MapPoint(const CVector3d& p) const = 0;
  // The rotation part only.
  virtual CVector3d MapVector(const CVector3d& v) const = 0;
};

// The own chain: p unchanged without a transformation.
CVector3d ApplyOwnTransformToPoint(const CVector3d& p, const CPointMapping* own);
CVector3d ApplyOwnTransformToVector(const CVector3d& v, const CPointMapping* own);

// Parent, units scale (left out at exactly 1.0), work plane; absent steps are null.
CVector3d PlacePoint(const CVector3d& p, const CPointMapping* parent, float unitsScale,
                     const CPointMapping* workPlane);
// Directions are not scaled.
CVector3d PlaceVector(const CVector3d& v, const CPointMapping* parent, const CPointMapping* workPlane);
