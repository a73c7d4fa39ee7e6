#pragma once
// Stored triangulations of trimmed CAD surfaces: a float vertex store and strips over it, with the
// parameter-space picture kept by the full form, and two view entities that refer to a full surface.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/Polyline.h"
#include "Tessellation/Entities/TessBase.h"
#include "Tessellation/Entities/TessStrip.h"

namespace TriangulatedSurfaceType {
constexpr std::int32_t Plain = 5045;
constexpr std::int32_t Bad = 5046;
constexpr std::int32_t Full = 5047;
constexpr std::int32_t Untrimmed = 5048;
constexpr std::int32_t PCurve = 5049;
}  // namespace TriangulatedSurfaceType

class CTriangulatedSurface : public CTessAreaBase {
public:
  explicit CTriangulatedSurface(std::int32_t typeNumber = TriangulatedSurfaceType::Plain) : CTessAreaBase(typeNumber) {}
  ~CTriangulatedSurface() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The image of another triangulated surface under a work plane: points and strips only.
  void CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) override;

  // Every strip's box and the entity's box from the points the strips visit.
  void RecomputeBoxes();

  std::vector<CVector3f> points;
  std::vector<CTessStrip> strips;
  double maxDeviation = 0.0;
  std::int32_t outOfToleranceCount = 0;
};

void WriteTriangulatedSurface(EntityArchive& archive, const CTriangulatedSurface& entity);
void ReadTriangulatedSurface(EntityArchive& archive, CTriangulatedSurface& entity);

class CBadTriangulatedSurface : public CTriangulatedSurface {
public:
  CBadTriangulatedSurface() : CTriangulatedSurface(TriangulatedSurfaceType::Bad) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CFullTriangulatedSurface : public CTriangulatedSurface {
public:
  CFullTriangulatedSurface() : CTriangulatedSurface(TriangulatedSurfaceType::Full) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  std::vector<CVector2d> parameterPoints;
  std::vector<CTessStrip> untrimmedStrips;
  std::vector<CTessStrip> regionTwoStrips;
  std::vector<CTessStrip> regionZeroStrips;
  std::vector<std::vector<GridC>> trimCurveSets;
  CInterval uRange{kEmptyRangeLo, kEmptyRangeHi};
  CInterval vRange{kEmptyRangeLo, kEmptyRangeHi};
  CEntityKey producerKey;
  bool isTrimmed = false;
};

class CUntrimmedTriangulatedSurface : public CTessGeometryBase {
public:
  CUntrimmedTriangulatedSurface() : CTessGeometryBase(TriangulatedSurfaceType::Untrimmed) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  CEntityKey surfaceKey;
};

class CTriangulatedSurfacePCurve : public CTessGeometryBase {
public:
  CTriangulatedSurfacePCurve() : CTessGeometryBase(TriangulatedSurfaceType::PCurve) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  CEntityKey surfaceKey;
  std::int32_t curveSetIndex = 0;
};
