#pragma once
// The fillet surfaces plan: surfaces that round off the concave corners of the part. The pencil net finds the
// paths along which the cutter touches two surfaces at once; each of its chains is stored as a mill toolpath
// in a passes collection of the plan's own (no output of the plan), and the fillet surfaces built along them
// from the part's surfaces become the plan's Tessellations.

#include <cstdint>
#include <memory>
#include <optional>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"

class CProgressScope;

class CFilletSurfacesPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5177;
  static constexpr std::int32_t kClassVersion = 1;

  CFilletSurfacesPlan();
  void Write(EntityArchive& archive) const override;
  // A class version other than 1 is refused with message 8012.
  void Read(EntityArchive& archive) override;
  // The surface collection "Tessellations".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaFilletSurfacesPlan : public EvaMachLocBasePlan, public CPencilNetPlan {
public:
  EvaFilletSurfacesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // The same over a net of the caller's.
  EvaFilletSurfacesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                        std::unique_ptr<CPencilNet> net);
  ~EvaFilletSurfacesPlan() override;

  // The set-up up to 0.1, then the surfaces; true when it returns, errors leave by exception.
  bool Execute(CPlanProgress* progress) override;
  // The step limits, the pencil cutter, the net's set-up and the machining box set.
  bool SetUp(CProgressScope& progress);
  // Runs the net, stores its chains as toolpaths and builds the fillet surfaces along them.
  bool MakeFilletSurfaces(CProgressScope& progress);

  // What the net reaches of the plan: it searches with the bulged cutter, with no overthickness.
  ToolBoxSet& PencilBoundaries() override;
  const CCutterShape& PencilCutter() const override { return secondCutter; }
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
  // The collection holding the chains' toolpaths of the last run; null before.
  const CEntityKey& PassesCollection() const { return passesCollection_; }

  std::optional<CStepCriteria> stepCriteria;
  std::optional<CPencilBiTangentCriteria> pencilCriteria;

private:
  std::unique_ptr<CPencilNet> net_;
  CEntityKey passesCollection_;
};

void RegisterFilletSurfacesPlan();
