#pragma once
// The evaluator of a transformation-matrix entity: one link of the transformation chain that geometry
// evaluators walk. Mapping a point applies the matrix, then whatever transforms the matrix in turn.

#include "Evaluator/EvaGeometryBase.h"

class EvaTransformationMatrix : public EvaGeometryBase, public CPointMapping {
public:
  // The entity must be a transformation matrix; anything else is "Entity wrong type in evaluator.".
  EvaTransformationMatrix(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                          int depth, int reserved, const CEntityKey& parentKey = CEntityKey());

  CVector3d MapPoint(const CVector3d& p) const override;
  CVector3d MapVector(const CVector3d& v) const override;

private:
  const CEntityPointTransform* matrix_ = nullptr;
};
