#pragma once
// The plans that edit another machining plan's passes: to boundaries (5142), to protected surfaces (5151) and
// to the tool holder (5209). They take the passes of `MachiningPassesIn`, report that plan's type as their own
// and write a new passes collection a linking plan can take in place of the unedited one; the surface and
// holder plans also keep what was trimmed out.

#include <cstdint>

#include "Plans/MachiningBase/MachiningBasePlan.h"

class CTrimPassesBasePlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kClassVersion = 1;
  using CMachiningBasePlan::CMachiningBasePlan;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The type of the plan whose passes are edited, through any chain of edits.
  std::int32_t GetPlanType() const override;
  bool CreateOutputs(EvaPlan& evaluator) override;

protected:
  // The edited plan's constraint boundaries and surfaces.
  void DeclareInheritedModel();
};

class CToolpathEditingPlan : public CTrimPassesBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5142;
  CToolpathEditingPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTrimPassesPlan : public CTrimPassesBasePlan {
public:
  explicit CTrimPassesPlan(std::int32_t type);
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;

protected:
  // The leaf's own record level: version 1, or none in an archive of software version 4.0.
  void WriteLeaf(EntityArchive& archive) const;
  void ReadLeaf(EntityArchive& archive);
};

class CTrimPassesToSurfacePlan : public CTrimPassesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5151;
  CTrimPassesToSurfacePlan();
  void Write(EntityArchive& archive) const override { WriteLeaf(archive); }
  void Read(EntityArchive& archive) override { ReadLeaf(archive); }
};

class CTrimPassesToHolderPlan : public CTrimPassesPlan {
public:
  static constexpr std::int32_t kTypeNumber = 5209;
  CTrimPassesToHolderPlan();
  void Write(EntityArchive& archive) const override { WriteLeaf(archive); }
  void Read(EntityArchive& archive) override { ReadLeaf(archive); }
};
