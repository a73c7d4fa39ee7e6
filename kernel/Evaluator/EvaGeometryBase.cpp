/*
 * Collects at construction everything that places a geometry in the model, then applies it in two
 * stages. Concrete evaluators use the ApplyTransform methods for the geometry's own chain; callers
 * pass the result to the ToModel methods, which add the parent's chain, the units scale for points
 * and the work plane. The work plane and source stay held for reading as long as the evaluator
 * lives.
 */
#include "Evaluator/EvaGeometryBase.h"

#include "Database/GeometryBase.h"
#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Templates/TypedReferenceErrors.h"

EvaGeometryBase::EvaGeometryBase(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey,
                                 int depth, int reserved, const CEntityKey& parentKey)
    : EvaBase(database, key, depth), parentKey_(parentKey) {
  (void)reserved;
  if (!workPlaneKey.IsNull()) {
    workPlane_.Assign(database, workPlaneKey, true);
    // The mapping keeps a plain pointer into the entity held by workPlane_, so it is valid only
    // while that member holds it.
    workPlaneMapping_.plane = dynamic_cast<const CEntityPointTransform*>(workPlane_.get());
    // Not a work plane: the access is given back by the member as this unwinds.
    if (workPlane_ && !workPlaneMapping_.plane) TypedReferenceError::ReadWrongClass();
  }
  // The work plane is set up before this test, so it also applies to an evaluator whose entity is
  // not geometry or is absent.
  const auto* geometry = dynamic_cast<const CGeometryBase*>(Entity());
  // Only geometry has a source, a units scale and transformations; a parent is then ignored too.
  if (!geometry) return;
  if (!geometry->GetSourceReference().IsNull()) {
    source_.Assign(database, geometry->GetSourceReference(), true);
    // Without a source the scale stays 1 and both texts stay empty.
    if (source_) {
      unitsScale_ = source_->GetUnitScale();
      firstText_ = source_->GetFirstText();
      secondText_ = source_->GetSecondText();
    }
  }
  if (!geometry->GetSecondReference().IsNull())
    ownTransformation_ = TransformationOf(database, geometry->GetSecondReference(), depth);
  if (!parentKey.IsNull()) {
    CEntityKey parentTransformation;
    {
      // The parent is needed only for its transformation key. The key is copied out, and the inner
      // block gives back the read access before the transformation evaluator is built.
      const CEntityHolderR<CGeometryBase> parent(database, parentKey, true);
      if (parent) parentTransformation = parent->GetSecondReference();
    }
    if (!parentTransformation.IsNull())
      parentTransformation_ = TransformationOf(database, parentTransformation, depth);
  }
}

// Defined here because the header only forward-declares EvaTransformationMatrix, while its full
// definition is included above.
EvaGeometryBase::~EvaGeometryBase() = default;

EvaluatorHolder<EvaTransformationMatrix> EvaGeometryBase::TransformationOf(CEntityDatabase* database,
                                                                           CEntityKey key, int depth) {
  EvaluatorHolder<EvaSurface> noSurface;
  EvaluatorHolder<EvaTransformationMatrix> holder;
  // The null work plane and parent keys keep the matrix evaluator free of any placement of its
  // own; otherwise the work plane could be applied twice.
  holder.Assign(CreateGeometryEvaluator(database, key, CEntityKey(), depth, 0, noSurface, -1, CEntityKey()));
  return holder;
}

bool EvaGeometryBase::HasOwnTransformation() const { return static_cast<bool>(ownTransformation_); }
bool EvaGeometryBase::HasParentTransformation() const { return static_cast<bool>(parentTransformation_); }

CVector3d EvaGeometryBase::ApplyTransformToPoint(const CVector3d& p) const {
  return ApplyOwnTransformToPoint(p, ownTransformation_.get());
}

CVector3d EvaGeometryBase::ApplyTransformToVector(const CVector3d& v) const {
  return ApplyOwnTransformToVector(v, ownTransformation_.get());
}

CVector3d EvaGeometryBase::ToModelCoordinates(const CVector3d& p) const {
  // CWorkPlaneMapping uses its plane without a check, so the mapping is handed over only when a
  // plane is set.
  return PlacePoint(p, parentTransformation_.get(), unitsScale_, workPlaneMapping_.plane ? &workPlaneMapping_ : nullptr);
}

CVector3d EvaGeometryBase::ToModelVector(const CVector3d& v) const {
  return PlaceVector(v, parentTransformation_.get(), workPlaneMapping_.plane ? &workPlaneMapping_ : nullptr);
}
