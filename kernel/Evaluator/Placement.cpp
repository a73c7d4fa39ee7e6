/*
 * Carries points and directions through the optional mappings, with null standing for no change.
 */
#include "Evaluator/Placement.h"

CVector3d ApplyOwnTransformToPoint(const CVector3d& p, const CPointMapping* own) {
  return own ? own->MapPoint(p) : p;
}

CVector3d ApplyOwnTransformToVector(const CVector3d& v, const CPointMapping* own) {
  return own ? own->MapVector(v) : v;
}

CVector3d PlacePoint(const CVector3d& p, const CPointMapping* parent, float unitsScale,
                     const CPointMapping* workPlane) {
  CVector3d q = parent ? parent->MapPoint(p) : p;
  // Scaling follows the parent, so the parent's shift is scaled too: x = 1 shifted by 2 under
  // scale 10 gives 30.
  if (unitsScale != 1.0f) q = {q.x * unitsScale, q.y * unitsScale, q.z * unitsScale};
  return workPlane ? workPlane->MapPoint(q) : q;
}

// Takes no units scale, so lengths do not follow the file's units.
CVector3d PlaceVector(const CVector3d& v, const CPointMapping* parent, const CPointMapping* workPlane) {
  const CVector3d q = parent ? parent->MapVector(v) : v;
  return workPlane ? workPlane->MapVector(q) : q;
}
