#pragma once
// Writes the toolpaths, tessellated surfaces, stock models and boundaries of a plan of plans into one VRML 2.0
// world, plain or gzip-compressed. The plan's result is the file; it has no outputs.

#include <cstdint>

#include "Database/Lists.h"
#include "Plans/Framework/EvaPlan.h"
#include "Plans/Framework/PlanBase.h"

class CVRMLWriter;
class CProgressScope;

namespace VRMLWriterIds {
constexpr std::int32_t Entities = 6829;
constexpr std::int32_t FileName = 6807;
constexpr std::int32_t OutputNormals = 6961;
constexpr std::int32_t Compressed = 6888;
constexpr std::int32_t CompressionLevel = 6885;
}  // namespace VRMLWriterIds

class CVRMLWriterPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5185;
  CVRMLWriterPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaVRMLWriterPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

  void WriteToolpaths(CVRMLWriter& writer, const EntityList& members, CProgressScope& progress);
  void WriteSurfaces(CVRMLWriter& writer, const EntityList& members, CProgressScope& progress, bool smooth);
  void WriteBoundaries(CVRMLWriter& writer, const EntityList& collections, CProgressScope& progress);
};

