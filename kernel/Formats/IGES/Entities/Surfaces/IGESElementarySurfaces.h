#pragma once
// The IGES sphere (158) and the elementary surfaces placed by point and direction entities: plane surface
// (190), right circular cylindrical (192) and conical (194) surfaces, spherical surface (196) and toroidal
// surface (198). Form 1 of 190-198 adds a reference direction (and, for the spherical surface, an axis); form
// 0 leaves those fields 0. The surfaces have no parameterisation of their own: their evaluators take their
// ranges from the curves on them.

#include <cstdint>
#include <vector>

#include "Evaluator/TrimmingCurveEntity.h"
#include "Formats/IGES/Entities/IGESCurveEntity.h"

// A sphere of radius R about (X, Y, Z).
class IGESSphere : public IGESCurveEntity {
public:
  IGESSphere() : IGESCurveEntity(158) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  double radius = 0.0, x = 0.0, y = 0.0, z = 0.0;

protected:
  const char* StatusMask() const override { return "????00**"; }
  void Fields(RecordFields& fields) override;
};

// What 190-198 share: a location point, an axis (the normal of a plane surface), a reference direction, up to
// two reals, read in the order of the type's parameter list.
class IGESElementarySurface : public IGESCurveEntity, public CTrimmedByCurvesOnSurface {
public:
  using IGESCurveEntity::IGESCurveEntity;

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;

  CEntityKey location;
  CEntityKey axis;
  CEntityKey reference;
  // The radius (the major radius of a torus, the radius at the location of a cone).
  double radius = 0.0;
  // The cone's semi-angle in degrees, the torus's minor radius.
  double second = 0.0;

protected:
  enum class Field { Location, Axis, Radius, Second, FormOneAxis, FormOneReference };
  virtual std::vector<Field> Layout() const = 0;
  const char* StatusMask() const override { return "**01??**"; }
  void Fields(RecordFields& fields) override;
};

class IGESPlaneSurface : public IGESElementarySurface {
public:
  IGESPlaneSurface() : IGESElementarySurface(190) {}

protected:
  std::vector<Field> Layout() const override { return {Field::Location, Field::Axis, Field::FormOneReference}; }
  const char* StatusMask() const override { return "**????**"; }
};

class IGESRightCircularCylindricalSurface : public IGESElementarySurface {
public:
  IGESRightCircularCylindricalSurface() : IGESElementarySurface(192) {}

protected:
  std::vector<Field> Layout() const override {
    return {Field::Location, Field::Axis, Field::Radius, Field::FormOneReference};
  }
};

class IGESRightCircularConicalSurface : public IGESElementarySurface {
public:
  IGESRightCircularConicalSurface() : IGESElementarySurface(194) {}

protected:
  std::vector<Field> Layout() const override {
    return {Field::Location, Field::Axis, Field::Radius, Field::Second, Field::FormOneReference};
  }
};

class IGESSphericalSurface : public IGESElementarySurface {
public:
  IGESSphericalSurface() : IGESElementarySurface(196) {}

protected:
  std::vector<Field> Layout() const override {
    return {Field::Location, Field::Radius, Field::FormOneAxis, Field::FormOneReference};
  }
};

class IGESToroidalSurface : public IGESElementarySurface {
public:
  IGESToroidalSurface() : IGESElementarySurface(198) {}

protected:
  std::vector<Field> Layout() const override {
    return {Field::Location, Field::Axis, Field::Radius, Field::Second, Field::FormOneReference};
  }
};
