#pragma once
// What the axial surfaces need of the curve-on-surface entities that trim them, and the mark of the surface
// entities that take their ranges from such curves. The entity classes live in the reader areas and
// implement these beside their entity base.

#include "Database/EntityKey.h"

class CTrimmingCurveEntity {
public:
  virtual ~CTrimmingCurveEntity() = default;
  // The surface the curve lies on.
  virtual CEntityKey TrimmedSurfaceKey() const = 0;
  // The curve in model space.
  virtual CEntityKey ModelSpaceCurveKey() const = 0;
};

class CTrimmedByCurvesOnSurface {
public:
  virtual ~CTrimmedByCurvesOnSurface() = default;
};

// The entity types of curves on surfaces that trim axial surfaces, in the order they are searched.
inline constexpr int kTrimmingCurveTypes[] = {142, 141};
