#pragma once
// Writes the toolpaths, tessellated surfaces, stock models and boundaries of a plan of plans into one VRML 2.0
// world, plain or gzip-compressed. The plan's result is the file; it has no outputs.

#include <cstdint>

#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CVRMLWriter;
class CProgressScope;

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

