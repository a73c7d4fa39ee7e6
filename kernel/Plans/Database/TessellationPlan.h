#pragma once
// The plans that turn a model's geometry into the faceted and polyline entities the machining plans consume:
// the shared parameter catalogue of tessellation and the surface and curve kinds with their outputs.

#include <cstdint>

#include "Plans/Framework/PlanBase.h"

namespace TessellationIds {
constexpr std::int32_t Geometry = 6806;
constexpr std::int32_t Surfaces = 6831;
constexpr std::int32_t Tessellations = 6810;
constexpr std::int32_t BrokenSurfaces = 7335;
constexpr std::int32_t DatumPoints = 7522;
constexpr std::int32_t Tolerance = 6813;
constexpr std::int32_t Workplane = 6827;
constexpr std::int32_t SurfaceIndices = 7604;
constexpr std::int32_t SuppressFail = 7441;
// Ids of the string table's names from CurveTolerance on, in declaration order.
constexpr std::int32_t CurveTolerance = 64101;
constexpr std::int32_t LargeTriangleTolerance = 64113;
constexpr std::int32_t NewTessellationPlan = 64115;
constexpr std::int32_t NewTessellationMaxCellSize = 64121;
constexpr std::int32_t NewTessellationMaxCellAspectRatio = 64122;
constexpr std::int32_t RedoTriangulation = 64130;
}  // namespace TessellationIds

class CTessellationPlan : public CPlanBase {
public:
  static constexpr std::int32_t kClassVersion = 1;
  explicit CTessellationPlan(std::int32_t planType);
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

protected:
  void WriteTessellationRecord(EntityArchive& archive) const;
  void ReadTessellationRecord(EntityArchive& archive);
};

class CSurfaceTessellationPlan : public CTessellationPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5156;
  CSurfaceTessellationPlan() : CTessellationPlan(kTypeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // Tessellations first, then BrokenSurfaces and DatumPoints.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class CCurveTessellationPlan : public CTessellationPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5190;
  CCurveTessellationPlan() : CTessellationPlan(kTypeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};
