#pragma once
// Tessellated curves: a polyline over a point store with the curve parameter of every point, and the curve on
// a surface that also keeps the surface parameters (u, v) of every point.

#include <cstdint>
#include <vector>

#include "Evaluator/CurvePolylineEntity.h"
#include "Geometry/Coordinates.h"
#include "Tessellation/Entities/TessLinearBase.h"

// The arc-length curve measures along it through the curve-polyline interface.
class CTessSimpleCurve : public CTessLinearBase, public CCurvePolylineEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5012;
  CTessSimpleCurve() : CTessLinearBase(kTypeNumber) {}
  ~CTessSimpleCurve() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Takes the store, the parameters and the one polyline.
  void Set(const MsArray& store, const std::vector<double>& parameterList, const GridC& polyline, CEntityKey source,
           bool isInexact);

  // The points of the first polyline, in vertex order, with the parameter each was taken at; none without a
  // polyline. A vertex whose point or parameter the entity lacks is "Bad input data.".
  void GetFirstPolyline(std::vector<CVector3d>& polylinePoints, std::vector<double>& pointParameters) const override;

  // One per point of the store (or none), indexed like the store.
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
  // The untrimmed surface tessellation the curve lies on and the simple curve it was projected from; null in
  // records of version 1.
  CEntityKey surfaceKey;
  CEntityKey curveKey;
};
