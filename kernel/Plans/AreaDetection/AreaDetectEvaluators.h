#pragma once
// The four area-detection evaluators: shallow areas (plain test), cutter-contact areas (contact test, clear of
// the protected surfaces), rest areas after previous toolpaths and theoretical rest areas of a larger reference
// tool (rest test).

#include <memory>
#include <optional>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Plans/AreaDetection/AreaDetectEvaluator.h"

class EvaAreaDetectShallowPlan : public EvaAreaDetectPlan {
public:
  using EvaAreaDetectPlan::EvaAreaDetectPlan;
  bool Execute(CPlanProgress* progress) override;
};

class EvaAreaDetectCutterContactPlan : public EvaAreaDetectPlan {
public:
  EvaAreaDetectCutterContactPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  bool Execute(CPlanProgress* progress) override;
};

class EvaAreaDetectRestPlan : public EvaAreaDetectPlan {
public:
  EvaAreaDetectRestPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // False when a previous toolpath was made for another tool axis than the boundaries.
  bool Execute(CPlanProgress* progress) override;

protected:
  // Warns when the surfaces are triangulated coarser than the thinnest rest material reported.
  void WarnOfCoarseTriangulation();
};

class EvaAreaDetectTheoreticalRestPlan : public EvaAreaDetectRestPlan, public CPencilNetPlan {
public:
  EvaAreaDetectTheoreticalRestPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  // The same over a net of the caller's.
  EvaAreaDetectTheoreticalRestPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                                   std::unique_ptr<CPencilNet> net);
  ~EvaAreaDetectTheoreticalRestPlan() override;
  bool Execute(CPlanProgress* progress) override;
  // The reference tool's pencil passes, which clean the corners, and the fillet surfaces they leave.
  bool BuildTheoreticalPencilPasses(CProgressScope& progress);

  // The net searches with the reference tool.
  ToolBoxSet& PencilBoundaries() override { return *boundaryEvaluator; }
  const CCutterShape& PencilCutter() const override { return secondCutter; }
  CPencilPoint DropPencilPoint(double x, double y) override;
  const CCutterShape& ProbeCutter() const override { return cutter; }
  CDropCutterQuery ProbeCutterAt(double x, double y) override { return DropCutterAt(CVector2d(x, y)); }
  // Both drops only read the machining model: the net's workers drop with visit marks of their own.
  const EvaBoxSet* PencilModel() const override { return model.get(); }
  CPencilPoint DropPencilPointWith(double x, double y, CDropVisitStamps& stamps) override;
  CDropCutterQuery ProbeCutterWith(double x, double y, CDropVisitStamps& stamps) override {
    return DropCutterAt(CVector2d(x, y), stamps);
  }
  bool PencilPointWithinLimits(const CPencilPoint& point) override;
  bool PencilSampleWithinLimits(const CPencilSample& sample) override;

  // The collection of the reference pencil passes of the last run; null before.
  CEntityKey pencilPasses;

private:
  std::unique_ptr<CPencilNet> net_;
};

class CNearPencilPasses;

// Theoretical rest areas of the contacts near the input pencil passes (with WppHorizAreasReq) or away from them.
class EvaWaterlinePlusParallelPencilPassesPlan : public EvaAreaDetectTheoreticalRestPlan {
public:
  EvaWaterlinePlusParallelPencilPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaWaterlinePlusParallelPencilPassesPlan() override;
  // Whether the point lies near a pencil pass of MachiningPassesIn, inside one or where two meet.
  bool NearPencilPasses(const CVector3d& p);
  bool RejectedBeforeLimits(const CCutterLocation& location) override;
  // The pencil passes' evaluators are made at the first query: one thread tests.
  bool ClassifiesInParallel() const override { return false; }

private:
  // Made at the first query: the passes' evaluators and the reach of the two corner radii.
  std::unique_ptr<CNearPencilPasses> near_;
  std::optional<bool> nearWanted_;
};
