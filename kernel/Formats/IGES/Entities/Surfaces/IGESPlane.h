#pragma once
// A plane (IGES type 108): A x + B y + C z = D, unbounded (form 0) or bounded by a curve (form 1) or with a
// curve that bounds a hole (form -1). A bounded plane becomes the surface of a trimmed surface made while
// it is read.

#include "Evaluator/TrimmingCurveEntity.h"
#include "Geometry/Coordinates.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

class IGESPlane : public IGESCurveEntity, public CTrimmedByCurvesOnSurface {
public:
  IGESPlane() : IGESCurveEntity(108) {}

  bool CheckDirectoryEntry(CIGESFile& file) override;
  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;

  // Sets the coefficients and derives the unit normal, the origin nearest the model origin and two in-plane
  // axes (first x second = -normal). A zero normal counts as length 1.
  void SetCoefficients(double a, double b, double c, double d);

  double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
  CEntityKey boundary;
  double x = 0.0, y = 0.0, z = 0.0, size = 0.0;
  CVector3d normal, firstAxis, secondAxis, origin;

private:
  // Makes the curve on this plane and the trimmed surface that a bounded plane stands for.
  void ResolveBoundary(EntityList& created);

protected:
  void Fields(RecordFields& fields) override;
};
