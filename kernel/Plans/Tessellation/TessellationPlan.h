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
constexpr std::int32_t TrimmingPreference = 64102;
constexpr std::int32_t MinParameterSpaceStep = 64103;
constexpr std::int32_t MinSegmentLength = 64104;
constexpr std::int32_t MaxSegmentLength = 64105;
constexpr std::int32_t MaxTangentSegmentLength = 64106;
constexpr std::int32_t AngleTolerance = 64107;
constexpr std::int32_t ParameterSpaceAngleTolerance = 64108;
constexpr std::int32_t TangentAngleTolerance = 64109;
constexpr std::int32_t TwistVectorAngleTolerance = 64110;
constexpr std::int32_t ParameterSpaceConvergenceLimit = 64111;
constexpr std::int32_t LargeTriangleSegmentLength = 64112;
constexpr std::int32_t LargeTriangleTolerance = 64113;
constexpr std::int32_t MaxNodesPerPatch = 64114;
constexpr std::int32_t NewTessellationPlan = 64115;
constexpr std::int32_t NewTessellationAnalyse = 64116;
constexpr std::int32_t NewTessellationValue = 64118;
constexpr std::int32_t NewTessellationSurface = 64119;
constexpr std::int32_t NewTessellationAdjustGridCellSizes = 64120;
constexpr std::int32_t NewTessellationMaxCellSize = 64121;
constexpr std::int32_t NewTessellationMaxCellAspectRatio = 64122;
constexpr std::int32_t NewTessellationMinLengthForAspectCheck = 64123;
constexpr std::int32_t NewTessellationMaxSplitsForCellSize = 64124;
constexpr std::int32_t NewTessellationMaxSplitsForAspectRatio = 64125;
constexpr std::int32_t NewTessellationTolAdjustAreaThreshold = 64126;
constexpr std::int32_t NewTessellationTolAdjustAngleThreshold = 64127;
constexpr std::int32_t NewTessellationEditTrimSurfaces = 64128;
constexpr std::int32_t NewTessellationEditTrimBoundaryList = 64129;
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
