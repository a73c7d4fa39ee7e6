#pragma once
// The evaluator base of the area-detection plans: the boundary and machining box sets, the area engine over
// the boundaries classifying cutter locations with the plan's per-position test, and the detected areas made
// closed profiles, the small ones dropped, offset by the constant stepover and stored as boundary curves.

#include <cstdint>
#include <memory>
#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/AreaOffset/AreaOffsetSettings.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class CProgressScope;

class EvaAreaDetectPlan : public EvaMachLocBasePlan {
public:
  EvaAreaDetectPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaAreaDetectPlan() override;
  bool Execute(CPlanProgress* progress) override = 0;

  // The boundary set's boxes and the machining box set over its extent, widened for the cutter and the weave.
  bool BuildDetectionBoxSet(double extraMargin, CProgressScope& progress);
  // The engine over the boundaries detects the area, then OffsetAreas stores it.
  bool DetectAreas(CProgressScope& progress);
  bool OffsetAreas(CProgressScope& progress);

  // True when the boundary set encloses nothing.
  bool BoundaryHoldsNothing() const;
  // True when the area test of many locations may run on several threads at once.
  virtual bool ClassifiesInParallel() const { return ChecksRunInParallel(); }

  CScanPointList SbspS;
  CScanPieceList Spspc;
  CAreaOffsetSettings detectSettings{-1.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0, -1.0, -1.0, -1.0, -1};
  CAreaOffsetSettings offsetSettings{-1.0, 0.0, 1.0, 0.0, 0.0, 0.0, -1.0, -1.0, -1.0, -1.0, -1};
  CAreaOffsetEngine engine;

  // What the last run did, for the benchmarks: cells stored by the detection and vertices of the stored areas.
  std::int64_t storedCells = 0;
  std::int64_t boundaryVertices = 0;

protected:
  // The previous toolpaths' sets are measured against the detection only with a reference cutter.
  bool HasReferenceCutter() const { return fourthCutter.kind != CCutterShape::Unset; }

private:
  class EnginePlan;
  std::unique_ptr<EnginePlan> enginePlan_;
  void StorePasses(const WorkMsArray& points, const std::vector<WorkGridC>& passes);
};
