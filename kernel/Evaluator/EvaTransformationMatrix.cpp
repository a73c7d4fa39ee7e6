/*
 * Maps points and vectors through the matrix entity first and the inherited transform second; the
 * two do not commute in general, so the order matters.
 */
#include "Evaluator/EvaTransformationMatrix.h"

#include "Runtime/Exceptions.h"

EvaTransformationMatrix::EvaTransformationMatrix(CEntityDatabase* database, const CEntityKey& key,
                                                 const CEntityKey& workPlaneKey, int depth, int reserved,
                                                 const CEntityKey& parentKey)
    : EvaGeometryBase(database, key, workPlaneKey, depth, reserved, parentKey),
      matrix_(dynamic_cast<const CEntityPointTransform*>(Entity())) {
  // The cast gives null for a missing entity as well as a wrong class, so the mapping methods can
  // use matrix_ unchecked.
  if (!matrix_)
    ThrowAtSourceLocation("evaluator\\EvaTransformationMatrix", 21, MessageId::EntityWrongTypeInEvaluator);
}

CVector3d EvaTransformationMatrix::MapPoint(const CVector3d& p) const {
  return ApplyTransformToPoint(matrix_->TransformPoint(p));
}

CVector3d EvaTransformationMatrix::MapVector(const CVector3d& v) const {
  return ApplyTransformToVector(matrix_->TransformVector(v));
}
