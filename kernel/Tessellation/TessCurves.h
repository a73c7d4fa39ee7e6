#pragma once
// Tessellated curves: a polyline over a point store with the curve parameter of every point, and the curve on
// a surface that also keeps the surface parameters (u, v) of every point.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Tessellation/TessLinearBase.h"

class CTessSimpleCurve : public CTessLinearBase {
public:
  static constexpr std::int32_t kTypeNumber = 5012;
  CTessSimpleCurve() : CTessLinearBase(kTypeNumber) {}
  ~CTessSimpleCurve() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Takes the store, the parameters and the one polyline.
  void Set(const MsArray& store, const std::vector<double>& parameterList, const GridC& polyline, CEntityKey source,
           bool isInexact);

  std::vector<double> parameters;

protected:
  explicit CTessSimpleCurve(std::int32_t typeNumber) : CTessLinearBase(typeNumber) {}
};

class CTessPCurve : public CTessSimpleCurve {
public:
  static constexpr std::int32_t kTypeNumber = 5014;
  CTessPCurve() : CTessSimpleCurve(kTypeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  void Set(const MsArray& store, const std::vector<CVector2d>& uvs, const std::vector<double>& parameterList,
           const GridC& polyline, CEntityKey source, bool isInexact);

  std::vector<CVector2d> parameterPoints;
};
