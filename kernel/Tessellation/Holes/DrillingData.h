#pragma once
// One point to drill: where the tool enters, the tool axis pointing out of the material, the depth and the
// diameters at the entry and at the bottom (0 when unknown).

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Tessellation/Entities/TessBase.h"

class CDrillingData : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5054;
  static constexpr std::int32_t kClassVersion = 2;
  CDrillingData() : CTessGeometryBase(kTypeNumber) {}
  ~CDrillingData() override = default;
  void Write(EntityArchive& archive) const override;
  // Version 1 holds the position only: the other fields read as 0.
  void Read(EntityArchive& archive) override;

  // Stored as given; the direction is not normalised.
  void Set(const CVector3f& position, const CVector3f& direction, const double& depth, const double& diameter,
           const double& bottomDiameter);
  const CVector3f& GetPosition() const { return position_; }
  const CVector3f& GetDirection() const { return direction_; }
  double GetDepth() const { return depth_; }
  double GetDiameter() const { return diameter_; }
  double GetBottomDiameter() const { return bottomDiameter_; }
  // position − depth × direction, in single precision.
  CVector3f GetBottom() const;

private:
  CVector3f position_;
  CVector3f direction_;
  double depth_ = 0.0;
  double diameter_ = 0.0;
  double bottomDiameter_ = 0.0;
};
