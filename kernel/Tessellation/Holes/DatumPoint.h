#pragma once
// A datum point: a small coordinate frame shown as three axes of the kernel's axis length, times its scale.

#include <cstdint>

#include "Geometry/Coordinates.h"
#include "Tessellation/Entities/TessBase.h"

class CDatumPoint : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5053;
  static constexpr std::int32_t kClassVersion = 1;
  CDatumPoint() : CTessGeometryBase(kTypeNumber) {}
  ~CDatumPoint() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // The scale stays as it is.
  void Set(const CVector3f& origin, const CVector3f& xAxis, const CVector3f& yAxis, const CVector3f& zAxis);
  // origin + scale × (L × axis) in single precision, L the axis length setting (default 20).
  CVector3f GetXAxisEnd() const { return AxisEnd(xAxis); }
  CVector3f GetYAxisEnd() const { return AxisEnd(yAxis); }
  CVector3f GetZAxisEnd() const { return AxisEnd(zAxis); }

  CVector3f origin;
  CVector3f xAxis, yAxis, zAxis;
  double scale = 1.0;

private:
  CVector3f AxisEnd(const CVector3f& axis) const;
};

// The "Length" of the "Options\Axes" settings, default 20.
double DatumAxisLength();
