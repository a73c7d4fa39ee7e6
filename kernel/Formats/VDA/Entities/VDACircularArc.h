#pragma once
// CIRCLE: an arc of centre C and radius r in the plane of two axes V1, V2, from angle a1 to a2 (radians):
// C + r (cos t V1 + sin t V2). VDATMatrix keeps twelve reals the same way; it arises only from archives.

#include <array>

#include "Geometry/Coordinates.h"
#include "Formats/VDA/Entities/VDABase.h"

// Twelve reals in reading order, read and archived alike.
class VDATwelveReals : public CVDABase {
public:
  explicit VDATwelveReals(std::int32_t typeNumber) : CVDABase(typeNumber) {}
  bool InputVDARecord(CTextRecordPtr& record, EntityList& created) override;

  std::array<double, 12> values{};

protected:
  void Fields(RecordFields& fields) override;
};

class VDACircularArc : public VDATwelveReals {
public:
  static constexpr std::int32_t kTypeNumber = 8100;
  VDACircularArc() : VDATwelveReals(kTypeNumber) {}

  CVector3d Centre() const { return {values[0], values[1], values[2]}; }
  double Radius() const { return values[3]; }
  CVector3d FirstAxis() const { return {values[4], values[5], values[6]}; }
  CVector3d SecondAxis() const { return {values[7], values[8], values[9]}; }
  double StartAngle() const { return values[10]; }
  double EndAngle() const { return values[11]; }
};

class VDATMatrix : public VDATwelveReals {
public:
  static constexpr std::int32_t kTypeNumber = 8124;
  VDATMatrix() : VDATwelveReals(kTypeNumber) {}
};
