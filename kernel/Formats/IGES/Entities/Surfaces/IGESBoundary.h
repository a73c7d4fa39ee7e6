#pragma once
// A boundary (IGES type 141): a surface and a chain of model-space curves, each with its sense and its
// parameter-space pieces. Reading it builds composite curves of the chain, so that it is evaluated as the
// curve on a surface it stands for.

#include <vector>

#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"

class IGESBoundary : public IGESCurveonaParametricSurface {
public:
  IGESBoundary() : IGESCurveonaParametricSurface(141) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  void AddDependents(EntityList& keys) const override;
  const CEntityKey* GetSurfaceKey() const override { return &boundarySurface; }

  std::int32_t boundaryType = 0;
  // 1 model space, 2 parameter space, as the boundary's own convention has it.
  std::int32_t boundaryPreference = 0;
  CEntityKey boundarySurface;
  std::int32_t count = 0;
  std::vector<CEntityKey> curves;
  std::vector<std::int32_t> senses;
  std::vector<std::vector<CEntityKey>> parameterCurves;
  std::vector<CEntityKey> parameterComposites;

private:
  void BuildCompositeCurves(EntityList& created);
  CEntityKey CreateComposite(const std::vector<CEntityKey>& pieces, const std::vector<int>* senses);

protected:
  void Fields(RecordFields& fields) override;
};
