#pragma once
// The edit trim surfaces plan (5193): the geometry a tessellation plan's output was made from, so that the
// trimmed surfaces can be edited and tessellated again. Tessellated surfaces give their source surface, meshes
// read from a file themselves; nothing is computed.

#include <cstdint>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

class CEditTrimSurfacesPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5193;
  static constexpr std::int32_t kClassVersion = 1;
  CEditTrimSurfacesPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The geometry collection "Geometry".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaEditTrimSurfacesPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
};
