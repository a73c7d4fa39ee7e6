#pragma once
// The tessellated entity made of polylines: one point store and polylines whose vertices refer to it. Curves,
// nets, toolpaths and boundaries derive from it.

#include <cstdint>
#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Quaternion.h"
#include "Tessellation/Entities/TessBase.h"

class CTessLinearBase : public CTessGeometryBase {
public:
  explicit CTessLinearBase(std::int32_t typeNumber) : CTessGeometryBase(typeNumber) {}
  ~CTessLinearBase() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  void CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) override;

  // Copies the store and appends one polyline per view; the box is the caller's to update.
  void SetGeometry(const CMsArrayView& store, const CGridCView* polylineViews, int polylineCount);
  // The source's polylines mapped through the work plane between two rotations. Arcs survive when the work
  // plane keeps horizontal planes horizontal and circles circular; otherwise they become chords within the
  // tolerances. Vertex kinds, markers and the closed flag are kept; arc senses swap where the plane's
  // orientation flips.
  void CopyTransformed(const CTessLinearBase& source, const CEntityKey* workPlaneKey, double planarTolerance,
                       double verticalTolerance, const CQuaternion& before, const CQuaternion& after);

  MsArray points;
  std::vector<GridC> polylines;
};

void WriteTessLinearBase(EntityArchive& archive, const CTessLinearBase& entity);
void ReadTessLinearBase(EntityArchive& archive, CTessLinearBase& entity);
