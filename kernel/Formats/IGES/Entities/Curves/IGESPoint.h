/*
 * Couples a position held by value with a symbol held by key, which is null when there is none.
 */
#pragma once
// A point (IGES type 116) with an optional display symbol.

#include "Geometry/Coordinates.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESPoint : public IGESCurveEntity {
public:
  IGESPoint() : IGESCurveEntity(116) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  CVector3d point;
  CEntityKey symbol;

protected:
  // Lifts the zero that the base mask forces on the hierarchy.
  const char* StatusMask() const override { return "????????"; }
  void Fields(RecordFields& fields) override;
};
