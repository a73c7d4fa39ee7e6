#pragma once
// The plans that turn a model's geometry into the faceted and polyline entities the machining plans consume:
// the shared parameter catalogue of tessellation and the surface and curve kinds with their outputs.

#include <cstdint>

#include "PlanFramework/PlanBase.h"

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
