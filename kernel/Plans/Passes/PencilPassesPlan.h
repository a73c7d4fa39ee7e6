#pragma once
// The pencil passes plan: passes along the concave corners of the part, where the cutter touches two
// surfaces at once. The pencil net finds and chains those places; each chain is cut into passes and every
// pass stored as one mill toolpath, trimmed to the boundaries, with an optional shaft profile after them.

#include <cstdint>
#include <memory>
#include <optional>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class CPencilPassesPlan : public CPassesPlanEntity {
public:
  static constexpr std::int32_t kTypeNumber = 5135;
  CPencilPassesPlan();
};

class EvaPencilPassesPlan : public EvaMachiningBasePlan, public CPencilNetPlan {
public:
  EvaPencilPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // The same over a net of the caller's.
  EvaPencilPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                      std::unique_ptr<CPencilNet> net);
  ~EvaPencilPassesPlan() override;

  // Always true when it returns; a stop request or an error leaves by exception.
  bool Execute(CPlanProgress* progress) override;
  // Sets the net up, builds the machining box set and the trim boundaries, and the net's step criteria.
  bool BuildPencilNet(CProgressScope& progress);
  // Cuts every chain of the run net into passes and stores each as a mill toolpath.
  bool MakePassesFromChains(CProgressScope& progress);

  // What the net reaches of the plan.
  ToolBoxSet& PencilBoundaries() override;
  const CCutterShape& PencilCutter() const override { return pencilCutter; }
  CPencilPoint DropPencilPoint(double x, double y) override;
  const CCutterShape& ProbeCutter() const override { return cutter; }
  CDropCutterQuery ProbeCutterAt(double x, double y) override { return DropCutterAt(CVector2d(x, y)); }
  const EvaBoxSet* PencilModel() const override { return model.get(); }
  CPencilPoint DropPencilPointWith(double x, double y, CDropVisitStamps& stamps) override;
  CDropCutterQuery ProbeCutterWith(double x, double y, CDropVisitStamps& stamps) override {
    return DropCutterAt(CVector2d(x, y), stamps);
  }
  bool PencilPointWithinLimits(const CPencilPoint& point) override {
    return zRange.Contains(thicknessZ + point.z) && contactRange.Contains(point.contact.Normal(cutter).z);
  }
  bool PencilSampleWithinLimits(const CPencilSample& sample) override {
    CCutterLocation location;
    location.tip = CVector3d(sample.x, sample.y, sample.z);
    location.contact = sample.contact;
    return CheckCutterLocation(location, false) >= 0.0;
  }

  CPencilNet& Net() { return *net_; }
  // The plan's cutter, grown by the pencil overthickness when there is one.
  CCutterShape pencilCutter;
  bool zeroOverthickness = true;
  std::optional<CPencilBiTangentCriteria> pencilCriteria;

private:
  std::unique_ptr<CPencilNet> net_;
};

void RegisterPencilPassesPlan();
