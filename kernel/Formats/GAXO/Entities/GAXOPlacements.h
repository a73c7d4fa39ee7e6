#pragma once
// The positional items of a toolkit model: points, directions, vectors, axis placements and cartesian
// transformation operators. Values are kept exactly as the toolkit gives them: nothing is normalised.

#include "Formats/GAXO/Entities/GAXOBase.h"

class CGAXOGeometricRepresentationItem : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2038;
  explicit CGAXOGeometricRepresentationItem(std::int32_t type) : CGAXOBase(type) {}

  // The number of coordinates (2 or 3) as the toolkit gives it; filled only for points and lines.
  std::int32_t dimension = -1;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOPoint : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2039;
  explicit CGAXOPoint(std::int32_t type) : CGAXOGeometricRepresentationItem(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCartesianPoint : public CGAXOPoint {
public:
  static constexpr std::int32_t kTypeNumber = 2005;
  explicit CGAXOCartesianPoint(std::int32_t type = kTypeNumber) : CGAXOPoint(type) {}
  void Set(std::int32_t dimensionGiven, double x, double y, double z);

  CVector3d point;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXODirection : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2026;
  explicit CGAXODirection(std::int32_t type = kTypeNumber) : CGAXOGeometricRepresentationItem(type) {}

  CVector3d ratios;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOVector : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2017;
  explicit CGAXOVector(std::int32_t type = kTypeNumber) : CGAXOGeometricRepresentationItem(type) {}

  CVector3d orientation;
  double magnitude = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOPlacement : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2048;
  explicit CGAXOPlacement(std::int32_t type) : CGAXOGeometricRepresentationItem(type) {}

  CVector3d location;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOAxis1Placement : public CGAXOPlacement {
public:
  static constexpr std::int32_t kTypeNumber = 2081;
  explicit CGAXOAxis1Placement(std::int32_t type = kTypeNumber) : CGAXOPlacement(type) {}

  CVector3d axis;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOAxisPlacement2D : public CGAXOPlacement {
public:
  static constexpr std::int32_t kTypeNumber = 2024;
  explicit CGAXOAxisPlacement2D(std::int32_t type = kTypeNumber) : CGAXOPlacement(type) {}

  CVector3d referenceDirection;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOAxisPlacement3D : public CGAXOPlacement {
public:
  static constexpr std::int32_t kTypeNumber = 2025;
  explicit CGAXOAxisPlacement3D(std::int32_t type = kTypeNumber) : CGAXOPlacement(type) {}

  // The location with the reference direction made perpendicular to the axis (the axis taken as stored)
  // and y = axis x x, all normalised; outputs not given are skipped. A zero axis, or a reference direction
  // along it, has no frame: the identity axes are given instead.
  void GetFrame(CVector3d* origin, CVector3d* xAxis, CVector3d* yAxis, CVector3d* zAxis) const;

  CVector3d axis;
  CVector3d referenceDirection;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCartesianTransformationOperator : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2033;
  explicit CGAXOCartesianTransformationOperator(std::int32_t type = kTypeNumber)
      : CGAXOGeometricRepresentationItem(type) {}

  CVector3d axis1;
  CVector3d axis2;
  CVector3d localOrigin;
  double scale = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCartesianTransformationOperator2D : public CGAXOCartesianTransformationOperator {
public:
  static constexpr std::int32_t kTypeNumber = 2035;
  explicit CGAXOCartesianTransformationOperator2D(std::int32_t type = kTypeNumber)
      : CGAXOCartesianTransformationOperator(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCartesianTransformationOperator3D : public CGAXOCartesianTransformationOperator {
public:
  static constexpr std::int32_t kTypeNumber = 2036;
  explicit CGAXOCartesianTransformationOperator3D(std::int32_t type = kTypeNumber)
      : CGAXOCartesianTransformationOperator(type) {}

  CVector3d axis3;

protected:
  void Fields(RecordFields& fields) override;
};
