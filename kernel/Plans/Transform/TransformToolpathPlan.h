#pragma once
// The toolpath of another plan carried through a work plane, with the input's tool parameters and tool data and
// the tool orientation turned along; its evaluator also moves the fragments of the boundary transform plans.

#include "Plans/Transform/WorkPlaneTransformationPlan.h"

class CTransformToolpathPlan : public CWorkPlaneTransformationPlan {
public:
  CTransformToolpathPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class EvaTransformToolpathFragPlan : public EvaWorkPlaneTransformationPlan {
public:
  using EvaWorkPlaneTransformationPlan::EvaWorkPlaneTransformationPlan;
  bool Execute(CPlanProgress* progress) override;
};
