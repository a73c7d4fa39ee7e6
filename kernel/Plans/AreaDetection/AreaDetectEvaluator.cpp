#include "Plans/AreaDetection/AreaDetectEvaluator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>

#include "Database/EntityDatabase.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/RegionDiameter.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Passes/PassSmoothing.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/MachiningBase/PlanDropParts.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kMinMoveLength = static_cast<double>(0.0003f);
constexpr int kSubdivisionCap = 14;
// Drops a worker takes at a time.
constexpr std::size_t kDropBlock = 64;

double LastProfileRadius(const CCutterShape& cutter) {
  return cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x;
}

}  // namespace

// What the engine asks of the plan: its drops, its per-position test and its heights.
class EvaAreaDetectPlan::EnginePlan : public CAreaOffsetPlan {
public:
  explicit EnginePlan(EvaAreaDetectPlan& plan)
      : plan_(plan),
        zLo_(plan.ReadReal(ParameterId::PosZLo)),
        zHi_(plan.ReadReal(ParameterId::PosZHi)),
        thickness_(plan.thicknessZ) {}

  CCutterLocation DropCutterAt(const CVector2d& point) override {
    return BeyondReach(CCutterLocation(plan_.DropCutterAt(point)));
  }
  // Drops only read the machining model, so parts with visit marks of their own share it.
  void DropCuttersAt(const std::vector<CVector2d>& points, std::vector<CCutterLocation>& drops) override {
    if (!dropParts_.Drop(plan_, points, drops)) {
      drops.assign(points.size(), CCutterLocation());
      for (std::size_t i = 0; i < points.size(); ++i) {
        PollStop();
        drops[i] = DropCutterAt(points[i]);
      }
      return;
    }
    // The boundary set's queries keep visit marks of their own: one thread asks them.
    for (CCutterLocation& drop : drops) drop = BeyondReach(drop);
  }
  // The tests read the models and the reference sets only, so parts with visit marks of their own share them.
  void AreaStrengthsOf(const std::vector<CCutterLocation>& drops, std::vector<double>& strengths) override {
    const int parts =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(MachineThreads()), drops.size() / kDropBlock));
    if (parts <= 1 || !plan_.ClassifiesInParallel()) {
      CAreaOffsetPlan::AreaStrengthsOf(drops, strengths);
      return;
    }
    strengths.assign(drops.size(), -1.0);
    const bool reference = HasReferenceModel();
    if (protectedFor_ != plan_.protectedModel.get()) {
      protectedStamps_.clear();
      protectedFor_ = plan_.protectedModel.get();
    }
    while (reference && protectedStamps_.size() < static_cast<std::size_t>(parts))
      protectedStamps_.push_back(std::make_unique<CDropVisitStamps>(*plan_.protectedModel));
    std::vector<EvaMachLocBasePlan::CCheckWorker> workers;
    for (int part = 0; part < parts; ++part) workers.push_back(plan_.CheckWorker(dropParts_.Stamps(plan_, part)));
    std::atomic<std::size_t> next{0};
    RunInParts(parts, [&](int part) {
      const EvaMachLocBasePlan::CCheckWorker& worker = workers[static_cast<std::size_t>(part)];
      for (std::size_t first = next.fetch_add(kDropBlock); first < drops.size(); first = next.fetch_add(kDropBlock)) {
        PollStop();
        for (std::size_t i = first, end = std::min(drops.size(), first + kDropBlock); i < end; ++i) {
          CCutterLocation probe = drops[i];
          if (reference) plan_.LiftOverProtectedSurfaces(probe, *protectedStamps_[static_cast<std::size_t>(part)]);
          strengths[i] = Strength(probe, &worker);
        }
      }
    });
  }
  // Locations beyond the boundaries (by more than the end tolerance) belong to no area, so that an area reaching
  // the boundaries is closed along them like any other change of the test.
  double AreaStrength(const CCutterLocation& contact, int window) override {
    if (boundaryReach_ >= 0.0 && contact.tip.z > heldAbove_ - 0.5 * kBeyondLift) return -1.0;
    return plan_.CheckCutterLocation(contact, window == 1);
  }
  // Window 0's strength as one worker of several measures it.
  double Strength(const CCutterLocation& contact, const EvaMachLocBasePlan::CCheckWorker* worker) {
    if (boundaryReach_ >= 0.0 && contact.tip.z > heldAbove_ - 0.5 * kBeyondLift) return -1.0;
    return plan_.CheckCutterLocation(contact, false, worker);
  }
  void LimitToBoundaries(double reach) {
    boundaryReach_ = reach;
    // Above everything a drop can stand on: the model, its floor and the boundaries.
    double top = plan_.model ? plan_.model->floorHeight : 0.0;
    if (plan_.model && plan_.model->Built() && !plan_.model->Grid().box.IsEmpty())
      top = std::max(top, double(plan_.model->Grid().box.zmax));
    if (!plan_.boundaryEvaluator->box.IsEmpty()) top = std::max(top, double(plan_.boundaryEvaluator->box.zmax));
    heldAbove_ = (std::isfinite(top) ? top : 0.0) + kBeyondLift;
  }
  // Where the extra surfaces (the fillets the reference pencil passes leave) hold the tool higher than the part,
  // the location takes the contact it has on them; the tool stays where it stands on the part, so that the
  // contact point lies in the fillet's material and the rest test measures what is left there.
  bool HasReferenceModel() const override {
    return plan_.restCheck && plan_.protectedModel && plan_.protectedModel->AreaCount() > 0;
  }
  double ContactAgainstReference(CCutterLocation& contact) override {
    return plan_.LiftOverProtectedSurfaces(contact);
  }
  // The offsets measure from a ring of the plan's own, which the queries only read.
  bool FieldQueriesInParallel() const override { return true; }
  double PosZLo() const override { return zLo_; }
  double PosZHi() const override { return zHi_; }
  double ToolThicknessZ() const override { return thickness_; }
  double ModelFloor() const override {
    if (plan_.model && plan_.model->Built()) return plan_.model->Grid().box.zmin;
    return plan_.boundaryEvaluator ? plan_.boundaryEvaluator->box.zmin : 0.0;
  }

private:
  // Beyond the boundaries the tool is held far above the part, which the test rejects. The offsets grow an area
  // by the distance between tool positions, so they never take those locations into an area either: the cover's
  // last steps stay out of every area and each grown area still closes along the boundaries, apart from the
  // cover's own outline.
  CCutterLocation BeyondReach(CCutterLocation c) const {
    if (boundaryReach_ >= 0.0 &&
        SignedDistanceToToolBoxSet(CVector2d(c.tip.x, c.tip.y), boundaryReach_ + 1.0, plan_.boundaryEvaluator) <
            -boundaryReach_)
      c.tip.z = heldAbove_;
    return c;
  }
  static constexpr double kBeyondLift = 1000.0;

  EvaAreaDetectPlan& plan_;
  double zLo_, zHi_, thickness_;
  double boundaryReach_ = -1.0;
  double heldAbove_ = 0.0;
  CPlanDropParts dropParts_;
  // The protected model's marks, for the model they were made for.
  std::vector<std::unique_ptr<CDropVisitStamps>> protectedStamps_;
  const EvaBoxSet* protectedFor_ = nullptr;
};

EvaAreaDetectPlan::EvaAreaDetectPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachLocBasePlan(database, key, record), enginePlan_(std::make_unique<EnginePlan>(*this)) {
  CAreaOffsetEngine::ConstructEmpty(engine);
}

EvaAreaDetectPlan::~EvaAreaDetectPlan() {
  engine.RecycleAllPieces();
  CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Information, GetDatabase())
      .AppendText(u"  SbspS list contains ")
      .AppendLong(static_cast<long long>(SbspS.size()))
      .AppendText(u" elements,  and Spspc contains ")
      .AppendLong(static_cast<long long>(Spspc.size()))
      .AppendText(u" elements.");
}

bool EvaAreaDetectPlan::BoundaryHoldsNothing() const {
  return !boundaryEvaluator || boundaryEvaluator->frags.empty() || boundaryEvaluator->box.IsEmpty();
}

bool EvaAreaDetectPlan::BuildDetectionBoxSet(double extraMargin, CProgressScope& progress) {
  boundaryEvaluator->BuildBoxes(GetDatabase(), true, 10.0f, 1.0f);
  const double endTolerance = ReadReal(ParameterId::MachFibreEndpointTolerance);
  const double resolution = ReadReal(ParameterId::MachWeaveResolution);
  const float margin =
      static_cast<float>(2.0 * (cutter.radius + resolution + extraMargin) + LastProfileRadius(cutter) + endTolerance);
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 1.0f);
  BuildMachiningBoxSet(boundaryEvaluator->box, margin, stage);
  return true;
}

bool EvaAreaDetectPlan::DetectAreas(CProgressScope& progress) {
  const double stepover = ReadReal(ParameterId::MachConstStepover);
  {
    CProgressScope outer =
        CProgressScope::ConstructStage(progress, MessageId::DetectAreaStage, stepover == 0.0 ? 0.95f : 0.8f);
    const double extra = constraintCheck && ReadBool(ParameterId::BoundaryOffsetContactEnable)
                             ? ReadReal(ParameterId::ToolShaftRadius)
                             : 0.0;
    const double endTolerance = ReadReal(ParameterId::MachFibreEndpointTolerance);
    const double e = endTolerance + extra;
    const double resolution = ReadReal(ParameterId::MachWeaveResolution);
    offsetSettings = CAreaOffsetSettings(
        stepover, resolution, 1.0, ReadReal(ParameterId::MaxVerticalStepForward),
        ReadReal(ParameterId::MinHorizontalStepForward), ReadReal(ParameterId::MachFibreOffsetEndpointTolerance),
        ReadReal(ParameterId::MidpointOffsetTolerancePositive), ReadReal(ParameterId::MidpointOffsetToleranceNegative),
        ReadReal(ParameterId::MachStepOffsetContactPointChordChange), ReadReal(ParameterId::ParallelnessConnect),
        ReadInt(ParameterId::MachCellSubdivisionLimit));
    offsetSettings.params.thinPieces = true;
    detectSettings = offsetSettings;
    COffsetParameters& detect = detectSettings.params;
    detect.mode = true;
    detect.offset = -1.0;
    detect.endpointTolerance = endTolerance;
    const double normalChange = ReadReal(ParameterId::AreaDetectContactNormalChange);
    detect.contactNormalChangeSquared = normalChange * normalChange;
    if (detect.minHorizontalStep == 0.0) detect.minHorizontalStep = endTolerance;
    if (stepover > 1.5 * resolution && detect.cellSubdivisionLimit >= kSubdivisionCap)
      detect.cellSubdivisionLimit = kSubdivisionCap;

    const std::int32_t offsets = ReadInt(ParameterId::MachConstNumberOfOffsets);
    engine.RecycleAllPieces();
    CAreaOffsetEngine::ConstructEmpty(engine);
    // The engine's cover reaches two weave steps beyond the boundaries grown by e; there the test fails.
    enginePlan_->LimitToBoundaries(e);
    engine.ConstructOverToolBoxSet(&SbspS, static_cast<float>(resolution), static_cast<float>(e + 2.0 * resolution),
                                   static_cast<float>(offsets * stepover), enginePlan_.get(), *boundaryEvaluator,
                                   HasReferenceCutter() ? &referenceToolBoxes : nullptr);
    CProgressScope inner = CProgressScope::ConstructStage(outer, MessageId::DetectAreaStage, 1.0f);
    engine.BuildCellsFromWeave(detect, inner);
    storedCells = static_cast<std::int64_t>(engine.StoredCellCount());
  }
  CProgressScope offset = CProgressScope::ConstructStage(progress, MessageId::AreaOffsetStage, 1.0f);
  return OffsetAreas(offset);
}

bool EvaAreaDetectPlan::OffsetAreas(CProgressScope& progress) {
  WorkMsArray points;
  std::vector<WorkGridC> passes;
  const double stepover = ReadReal(ParameterId::MachConstStepover);
  const double resolution = ReadReal(ParameterId::MachWeaveResolution);
  COffsetParameters& detect = detectSettings.params;
  if (1.5 * resolution < stepover && detect.cellSubdivisionLimit >= kSubdivisionCap)
    detect.cellSubdivisionLimit = kSubdivisionCap;
  const CStepCriteria criteria = ReadStepCriteria();
  const CStepCriteria* detectCriteria = detect.cellSubdivisionLimit != -1 ? &criteria : nullptr;
  const CStepCriteria* offsetCriteria = offsetSettings.params.cellSubdivisionLimit != -1 ? &criteria : nullptr;

  std::vector<CScanChain> chains;
  std::vector<CScanRegion> regions;
  {
    CProgressScope silent = CProgressScope::ConstructSilent();
    engine.Reset();
    engine.BuildOffsetField(detect, boundaryEvaluator, detectCriteria, silent);
  }
  engine.CollectScanPieces(chains);
  engine.ScanPiecesToProfiles(regions, chains);

  const double minDiameter = ReadReal(ParameterId::MinDiameter);
  std::vector<std::int32_t> deleted;
  for (const CScanRegion& region : regions) {
    const std::size_t before = passes.size();
    engine.MakePassesFromProfiles(nullptr, nullptr, points, passes, region, chains);
    // The diameter of the profile's outer polyline decides, whether or not it runs along the boundaries.
    const double diameter = passes.size() > before ? RegionDiameter(points.View(), passes[before].View()) : 0.0;
    if (diameter < minDiameter) {
      deleted.insert(deleted.end(), region.begin(), region.end());
      passes.resize(before);
    }
  }
  if (!deleted.empty()) {
    engine.RemoveChains(deleted);
    CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Information, GetDatabase())
        .AppendText(u" Deleting ")
        .AppendLong(static_cast<long long>(deleted.size()))
        .AppendText(u" small profiles before offset");
  }

  for (std::int32_t done = 0, n = ReadInt(ParameterId::MachConstNumberOfOffsets); done < n;
       ++done, n = ReadInt(ParameterId::MachConstNumberOfOffsets)) {
    const double smoothing = ReadReal(ParameterId::SmoothingDivergence);
    if (smoothing != 0.0) SmoothProfilePolylines(points.View(), passes, static_cast<float>(smoothing));
    if (stepover == 0.0) continue;
    std::vector<CGridCCursor> cursors;
    for (const WorkGridC& pass : passes) cursors.emplace_back(pass);
    ToolBoxSetRaw previous(points.View(), std::span<CGridCCursor>(cursors), -1.0, true, false, false);
    engine.CoverRowsNear(previous, offsetSettings.params.offset, engine.weave.chordTolerance);
    previous.BuildBoxes(GetDatabase(), false, 10.0f, 1.0f);
    {
      CProgressScope advance = CProgressScope::ConstructStage(progress, MessageId::PassStage, 0.5f);
      engine.AdvanceOffset(offsetSettings.params, &previous, advance);
    }
    engine.Reset();
    {
      CProgressScope field = CProgressScope::ConstructStage(progress, MessageId::PassStage, 1.0f);
      engine.BuildOffsetField(offsetSettings.params, &previous, offsetCriteria, field);
    }
    points = WorkMsArray();
    passes.clear();
    chains.clear();
    regions.clear();
    engine.CollectScanPieces(chains);
    engine.ScanPiecesToProfiles(regions, chains);
    for (const CScanRegion& region : regions) engine.MakePassesFromProfiles(nullptr, nullptr, points, passes, region, chains);
  }
  StorePasses(points, passes);
  return true;
}

void EvaAreaDetectPlan::StorePasses(const WorkMsArray& points, const std::vector<WorkGridC>& passes) {
  boundaryVertices = 0;
  if (passes.empty()) return;
  builder.Setup(builderParameters, 0, kMinMoveLength);
  const CMsArrayView store = points.View();
  for (const WorkGridC& pass : passes) {
    CGridCCursor cursor(pass);
    for (int i = 0; i < pass.count; ++i) {
      const CVector3f p = store.Get(static_cast<int>(GridVal::Index(cursor.GetVertex(i))));
      const CVector3d at(p.x, p.y, double(p.z) + thicknessZ);
      if (i == 0) builder.AddPoint(at, true, 0, false);
      else builder.AddLineTo(at, true);
    }
    builder.EndProfile();
    boundaryVertices += pass.count;
  }
  EntityList keys(false);
  builder.StoreBoundaries(GetDatabase(), keys, LoadResourceString(ParameterId::Boundaries), 0.0);
  builder.Clear();
  AddListToPrimaryOutput(keys);
}
