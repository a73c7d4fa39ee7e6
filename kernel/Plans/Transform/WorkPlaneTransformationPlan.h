#pragma once
// Plans that carry another plan's result through a work plane (rotations, translations, scalings and mirrors,
// the whole list applied a repeat count of times) into new entities of the same kinds. A transform plan stands
// for its input: it answers the input's plan type and has one output per output of the input.

#include <cstdint>

#include "Database/EntityKey.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"

namespace TransformPlanTypes {
constexpr std::int32_t SurfaceTessellation = 5197;
constexpr std::int32_t Toolpath = 5198;
constexpr std::int32_t Boundaries2D = 5199;
constexpr std::int32_t Boundaries3D = 5200;
constexpr std::int32_t CurveTessellation = 5206;
}  // namespace TransformPlanTypes

class CWorkPlaneTransformationPlan : public CPlanBase {
public:
  explicit CWorkPlaneTransformationPlan(std::int32_t planType);
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The input plan's answer; 8018 when "Geometry" is not set, 8026 when it names no plan.
  std::int32_t GetPlanType() const override;
  // One new, empty output per output of the input plan, with its name, entity type and flag.
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class CTransformSurfaceTessellationPlan : public CWorkPlaneTransformationPlan {
public:
  CTransformSurfaceTessellationPlan() : CWorkPlaneTransformationPlan(TransformPlanTypes::SurfaceTessellation) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTransformCurveTessellationPlan : public CWorkPlaneTransformationPlan {
public:
  CTransformCurveTessellationPlan() : CWorkPlaneTransformationPlan(TransformPlanTypes::CurveTessellation) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// The tool rotations of the input plan carried through the work plane: element `index` (0 A, 1 B, 2 C) of
// rTransformABC over the input's three rotations.
CString FormatTransformedRotationDefault(int index);

class CTransformBoundariesPlan : public CWorkPlaneTransformationPlan {
public:
  explicit CTransformBoundariesPlan(std::int32_t planType);
  void Write(EntityArchive& archive) const override;
  // Versions 2 and 1; a version-1 plan whose rotations still hold the former defaults gets the current ones.
  void Read(EntityArchive& archive) override;
};

class CTransform2DBoundariesPlan : public CTransformBoundariesPlan {
public:
  CTransform2DBoundariesPlan() : CTransformBoundariesPlan(TransformPlanTypes::Boundaries2D) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTransform3DBoundariesPlan : public CTransformBoundariesPlan {
public:
  CTransform3DBoundariesPlan() : CTransformBoundariesPlan(TransformPlanTypes::Boundaries3D) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// Copies every tessellation of the input plan's first output through the work plane.
class EvaWorkPlaneTransformationPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
  // Makes the run's work-plane entity from "Workplane" and "RepeatCount" on first need.
  void PrepareWorkPlane();
  CEntityKey WorkPlaneKey() const { return workPlaneKey_; }

protected:
  CEntityKey workPlaneKey_;
};

// The transform and VRML writer plans in the entity factory and their evaluators; safe to call repeatedly.
void RegisterTransformPlans();
