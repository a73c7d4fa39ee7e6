#pragma once
// The base of every evaluator of CAD geometry. It gathers what decides where an evaluated point lies in the
// model apart from the geometry's own formula: the geometry's own transformation chain, the transformation
// of the parent it was reached through, the units scale of its source file and the caller's work plane.

#include "Database/SourceEntity.h"
#include "Evaluator/EntityTransform.h"
#include "Evaluator/EvaBase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/Placement.h"
#include "Runtime/KString.h"

class EvaTransformationMatrix;

class EvaGeometryBase : public EvaBase {
public:
  // reserved: passed on unchanged by every geometry evaluator; the bases ignore it.
  EvaGeometryBase(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                  int reserved, const CEntityKey& parentKey);
  ~EvaGeometryBase() override;

  // The own transformation chain, applied by the concrete evaluators to every point and derivative.
  CVector3d ApplyTransformToPoint(const CVector3d& p) const;
  CVector3d ApplyTransformToVector(const CVector3d& v) const;
  // Parent chain, units scale (left out at exactly 1.0) and work plane, for callers of the evaluations.
  CVector3d ToModelCoordinates(const CVector3d& p) const;
  // Directions are never scaled.
  CVector3d ToModelVector(const CVector3d& v) const;

  const CEntityKey& ParentKey() const { return parentKey_; }
  float UnitsScale() const { return unitsScale_; }
  // The source file's identification texts (its second and third texts), empty without source.
  const CString& SendingSystemText() const { return firstText_; }
  const CString& SendingSystemVersionText() const { return secondText_; }
  bool HasOwnTransformation() const;
  bool HasParentTransformation() const;

private:
  // Adapts the held work plane to the placement chain.
  class CWorkPlaneMapping : public CPointMapping {
  public:
    const CEntityPointTransform* plane = nullptr;
    CVector3d MapPoint(const CVector3d& p) const override { return plane->TransformPoint(p); }
    CVector3d MapVector(const CVector3d& v) const override { return plane->TransformVector(v); }
  };

  static EvaluatorHolder<EvaTransformationMatrix> TransformationOf(CEntityDatabase* database, CEntityKey key,
                                                                   int depth);

  EvaluatorHolder<EvaTransformationMatrix> parentTransformation_;
  CEntityKey parentKey_;
  CEntityHolderR<CEntityBase> workPlane_;
  CWorkPlaneMapping workPlaneMapping_;
  CEntityHolderR<CSourceEntity> source_;
  CString firstText_;
  CString secondText_;
  float unitsScale_ = 1.0f;
  EvaluatorHolder<EvaTransformationMatrix> ownTransformation_;
};
