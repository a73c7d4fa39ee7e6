/*
 * Builds passes one stepover apart by offsetting rings from a starting shape, which is 2D
 * boundaries, 3D boundaries or another plan's passes. Execute runs SetUp, which finds the regions
 * and builds the box sets, then calls StartRegion for each region to open a front, and then steps
 * the last front until none is left. A front pairs a region's tool box with an offset engine, and
 * the engine asks its questions about the cutter and model through EnginePlan. The three starts
 * differ in how the first ring comes about; later rings share stepoverStep.
 */
#include "Plans/Passes/ConstantStepoverEvaluator.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Geometry/GridVal.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/AreaOffset/ProfileNesting.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Plans/Passes/ConstantStepoverPlans.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/MachiningBase/PlanDropParts.h"
#include "PlanFramework/JobSizeCheck.h"
#include "Plans/MachiningBase/WeaveSizeCheck.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kMillToolpathType = 5076;
// The builder's shortest move, a single-precision constant widened.
constexpr double kMinMoveLength = static_cast<double>(0.0003f);
const CQuaternion kIdentity(0, 0, 0, 1);

// A closed frag's geometry ends on a word that stands for its first point; the ring's tool box reads every
// word as the point it indexes, so that word is made the first point's.
WorkGridC ClosedOnItsFirstPoint(const WorkGridC& polyline) {
  // Open polylines and those of fewer than two words come back unchanged. For a closed one that
  // indexes points 7, 8, 9 and ends on a closing word, the result indexes 7, 8, 9, 7, with the tag
  // kept.
  if (!polyline.closed || polyline.count < 2) return polyline;
  CGridCCursor cursor(polyline.View());
  WorkGridC full;
  full.tag = polyline.tag;
  for (int i = 0; i + 1 < polyline.count; ++i) full.Append(cursor.GetVertex(i));
  full.Append(GridVal::Make(GridVal::Index(cursor.GetVertex(0))));
  full.closed = true;
  return full;
}

}  // namespace

// ---- what the engine asks of the plan ----

class EvaConstantStepoverPassesPlan::EnginePlan : public CAreaOffsetPlan, public CRefusedSplitCounter {
public:
  // Runs inside the evaluator's own initialiser list, so it may use only what the base class has
  // already set up. The z range and thickness are read once and do not follow later parameter
  // changes.
  explicit EnginePlan(EvaConstantStepoverPassesPlan& plan)
      : plan_(plan),
        zLo_(plan.ReadReal(ParameterId::PosZLo)),
        zHi_(plan.ReadReal(ParameterId::PosZHi)),
        thickness_(plan.GetThicknessZ()) {}

  CCutterLocation DropCutterAt(const CVector2d& point) override { return CCutterLocation(plan_.DropCutterAt(point)); }
  void DropCuttersAt(const std::vector<CVector2d>& points, std::vector<CCutterLocation>& drops) override {
    // The whole batch is first offered to the drop parts. If they decline, the points are dropped
    // one by one, with each result at the index of its point.
    if (dropParts_.Drop(plan_, points, drops)) return;
    drops.assign(points.size(), CCutterLocation());
    for (std::size_t i = 0; i < points.size(); ++i) drops[i] = DropCutterAt(points[i]);
  }
  double AreaStrength(const CCutterLocation& contact, int window) override {
    // Only window 1 sets the flag; other window values are all treated alike.
    return plan_.CheckCutterLocation(contact, window == 1);
  }
  // The rings measure from the previous ring's set or the region's, which the queries only read.
  bool FieldQueriesInParallel() const override { return true; }
  double PosZLo() const override { return zLo_; }
  double PosZHi() const override { return zHi_; }
  double ToolThicknessZ() const override { return thickness_; }
  // Prefers the floor of a built model, then that of the boundary evaluator's box, and falls back
  // to 0.0 when there is neither.
  double ModelFloor() const override {
    if (plan_.model && plan_.model->Built()) return plan_.model->Grid().box.zmin;
    return plan_.boundaryEvaluator ? plan_.boundaryEvaluator->box.zmin : 0.0;
  }
  // Adds to the tally that SetUp clears and the destructor logs.
  void CountRefusedSplit() override { ++plan_.subdivisionOverflows; }

private:
  EvaConstantStepoverPassesPlan& plan_;
  double zLo_, zHi_, thickness_;
  CPlanDropParts dropParts_;
};

// ---- set-up ----

EvaConstantStepoverPassesPlan::EvaConstantStepoverPassesPlan(CEntityDatabase* database, const CEntityKey& key,
                                                             const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record),
      stepover(ReadReal(ParameterId::MachConstStepoverHorizontal)),
      weaveStep(ReadReal(ParameterId::MachWeaveResolution)),
      arcTolerance(ReadReal(ParameterId::MachBoundaryArcTolerance)),
      endpointTolerance(ReadReal(ParameterId::MachFibreOffsetEndpointTolerance)),
      limitOffsets(ReadBool(ParameterId::MachConstLimitOffsets)),
      numberOfOffsets(ReadInt(ParameterId::MachConstNumberOfOffsets)),
      stepoverStep(ReadReal(ParameterId::MachConstStepoverHorizontal), ReadReal(ParameterId::MachWeaveResolution),
                   ReadBool(ParameterId::MachConstStepover2D) ? 0.0
                                                              : ReadReal(ParameterId::MachConstStepoverHorizontal) /
                                                                    ReadReal(ParameterId::MachConstStepoverVertical),
                   ReadReal(ParameterId::MaxVerticalStepForward), ReadReal(ParameterId::MinHorizontalStepForward),
                   ReadReal(ParameterId::MachFibreOffsetEndpointTolerance),
                   ReadReal(ParameterId::MidpointOffsetTolerancePositive),
                   ReadReal(ParameterId::MidpointOffsetToleranceNegative),
                   ReadReal(ParameterId::MachStepOffsetContactPointChordChange),
                   ReadReal(ParameterId::ParallelnessConnect), ReadInt(ParameterId::MachCellSubdivisionLimit)),
      enginePlan_(std::make_unique<EnginePlan>(*this)) {}

EvaConstantStepoverPassesPlan::~EvaConstantStepoverPassesPlan() {
  // The engines hold pointers to sbspsList and the engine plan, so the fronts go first, while
  // those members still exist. The list sizes logged below are therefore the ones left after the
  // release.
  ReleaseFronts();
  if (subdivisionOverflows != 0)
    CLogFilePtr(LogSeverity::Information)
        .AppendText(u"Exceeded cell subdivision ")
        .AppendInt(subdivisionOverflows)
        .AppendText(u" times.");
  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"  SbspS list contains ")
      .AppendLong(static_cast<long long>(sbspsList.size()))
      .AppendText(u" elements,  and Spspc contains ")
      .AppendLong(static_cast<long long>(spspcList.size()))
      .AppendText(u" elements.");
}

// Each engine recycles its pieces before the front that owns it is destroyed.
void EvaConstantStepoverPassesPlan::ReleaseFronts() {
  for (Front& front : fronts) front.engine.RecycleAllPieces();
  fronts.clear();
}

CEntityKey EvaConstantStepoverPassesPlan::DrivePlan() { return ReadPlanKey(ParameterId::DriveBoundaries); }

// Null means that rings are not trimmed to boundaries. The start from passes replaces this choice
// with the front's own region.
EvaToolBoxFrags* EvaConstantStepoverPassesPlan::RingTrimBoundaries(Front&) {
  return ReadBool(ParameterId::EnableTrimToBoundaries) ? trimBoundaries.get() : nullptr;
}

bool EvaConstantStepoverPassesPlan::TrimsToSurfacesNow() {
  // Both switches must be on; trimming to surfaces alone does not make it happen while the rings
  // are made.
  return ReadBool(ParameterId::EnableTrimToSurfaces) && ReadBool(ParameterId::TrimToSurfaceSimultanious);
}

// Falls evenly from 1 to 0 as the ring limit nears: with 4 offsets, pass count 1 gives 0.75 and 4
// gives 0. The early return also keeps a limit of zero out of the division.
double EvaConstantStepoverPassesPlan::RingWeight(std::int32_t passCount) const {
  if (!limitOffsets || numberOfOffsets == 0) return 1.0;
  return 1.0 - static_cast<double>(passCount) / static_cast<double>(numberOfOffsets);
}

// Must finish before any StartRegion, which relies on the drive keys, the regions and the box sets
// made here. The size check comes as soon as the joint box is known.
void EvaConstantStepoverPassesPlan::SetUp(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  totalWork = 0.0;
  subdivisionOverflows = 0;
  totalCells = 0;

  CEntityKey collection;
  {
    const CEntityHolderR<CPlanBase> plan(database, DrivePlan(), true);
    collection = plan->GetOutputKey(ParameterId::Boundaries);
  }
  {
    const CEntityHolderR<CTessCollection> boundaries(database, collection, true);
    // The regions hold indices into this list, so its order must not change once they are made.
    driveBoundaryKeys = boundaries->members;
  }
  EvaluatorHolder<EvaToolBoxFrags> drive;
  drive.Assign(CreateTessEvaluator(database, collection, kIdentity, Depth()));
  drive->tagged = true;

  bool shaftProfile = false;
  GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
  const double shaft = shaftProfile ? ReadReal(ParameterId::ShaftProfileMaxShaftRadius) : 0.0;
  // The last entry of the cutter's profile table supplies the radius used for the margin; an empty
  // table counts as 0.
  const double largest = cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x;
  // Room around the job for the wider of cutter and shaft plus three weave steps: a weave step of
  // 0.5, a cutter of 6 and a shaft of 10 give 11.5.
  const float margin = static_cast<float>(3.0 * weaveStep + std::max(largest, shaft));
  CBox3f box = boundaryEvaluator->box;
  box.AddBox(drive->box);
  // The boxes are the collections' own, known before any tool box is built: over a large box the tool boxes
  // alone take seconds, which a job refused for its size must not cost.
  RefuseOversizedJob(box, margin);

  boundaryEvaluator->BuildBoxes(database, false, 10.0f, 1.0f);
  LoadTrimBoundaries();
  drive->BuildBoxes(database, true, 10.0f, 1.0f);
  NestToolBoxProfiles(regions, drive.get());
  // Boundaries the nesting cannot split are one region, in their collection's order.
  if (regions.empty() && driveBoundaryKeys.GetCount() > 0) {
    regions.emplace_back();
    for (int i = 0; i < driveBoundaryKeys.GetCount(); ++i) regions.back().push_back(i);
  }
  {
    CProgressScope build = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 0.8f);
    BuildMachiningBoxSet(box, margin, build);
  }
}

void EvaConstantStepoverPassesPlan::RefuseOversizedJob(const CBox3f& box, float margin) const {
  // An empty box has no extent to measure, so neither check is made.
  if (box.IsEmpty()) return;
  CheckWeaveSize(ParameterId::MachWeaveResolution, box, margin, weaveStep);
  // Offsets one stepover apart reach across half the region at the most.
  const double across = std::max(double(box.xmax) - double(box.xmin), double(box.ymax) - double(box.ymin));
  // A box of 1000 by 400 with a stepover of 2 gives 0.5 * 1000 / 2 = 250 offsets; a limit of 20
  // offsets lowers that to 20.
  double offsets = 0.5 * across / stepover;
  if (limitOffsets && numberOfOffsets >= 0) offsets = std::min(offsets, double(numberOfOffsets));
  // The ceiling is 8,388,608 offsets, which at 1024 bytes each comes to 8 GiB.
  constexpr double kMaxOffsets = double(1 << 23), kBytesPerOffset = 1024.0;
  CheckJobSize(ParameterId::MachConstStepoverHorizontal, stepover, offsets, kBytesPerOffset, kMaxOffsets, u"offsets");
}

EvaluatorHolder<EvaToolBoxFrags> EvaConstantStepoverPassesPlan::RegionToolBox(const EntityList& keys,
                                                                              bool withArcTolerance,
                                                                              bool keepPlanarArcs) {
  EvaluatorHolder<EvaToolBoxFrags> region;
  region.Assign(CreateToolBoxBoundariesOfList(GetDatabase(), keys, 0.0, CCutterShape(), false, true).release());
  // Set before BuildBoxes, so that the boxes are built with the tolerance in place.
  if (withArcTolerance) region->arcTolerance = arcTolerance;
  region->BuildBoxes(GetDatabase(), keepPlanarArcs, 10.0f, 1.0f);
  // The evaluator keeps its own hold on the region besides the one in the front, so the tool box
  // does not go away with a front.
  regionBoundaries.push_back(region);
  return region;
}

// The region is stored in the front before the engine is constructed, because the engine is given
// the tool box through front.region. The list and the engine plan are passed by address and must
// outlive the front.
EvaConstantStepoverPassesPlan::Front& EvaConstantStepoverPassesPlan::NewFront(
    const EvaluatorHolder<EvaToolBoxFrags>& region, float startOffset, bool kind4Ends) {
  fronts.emplace_back();
  Front& front = fronts.back();
  front.region = region;
  front.engine.ConstructOverToolBoxSet(&sbspsList, static_cast<float>(weaveStep), startOffset, 0.0f,
                                       enginePlan_.get(), *front.region, nullptr);
  front.engine.SetUp(kind4Ends);
  return front;
}

// Lowers each point by the axial thickness and leaves x and y alone: z 10.0 with a thickness of
// 0.5 is stored as 9.5. Points are appended in scratch order, so the polylines' indices match them
// when passPoints starts out empty.
void EvaConstantStepoverPassesPlan::LowerIntoFront(Front& front, const WorkMsArray& scratch) {
  const double thickness = GetThicknessZ();
  WorkMsArray& points = front.engine.passPoints;
  for (int i = 0; i < scratch.Count(); ++i) {
    const CVector3f p = scratch.Get(i);
    points.Append(CVector3f(p.x, p.y, static_cast<float>(p.z - thickness)));
  }
}

void EvaConstantStepoverPassesPlan::FillPreviousFromBoundaries(Front& front, const EntityList& keys) {
  // One array serves all boundaries of the region and is lowered once after the loop. Lowering it
  // inside the loop would append the earlier boundaries' points again.
  WorkMsArray scratch;
  for (const CEntityKey& key : keys) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(GetDatabase(), key, kIdentity, Depth()));
    WorkGridC polyline;
    frag->AppendToGeometry(scratch, polyline);
    front.engine.passPolylines.push_back(ClosedOnItsFirstPoint(polyline));
  }
  LowerIntoFront(front, scratch);
}

// ---- the run ----

bool EvaConstantStepoverPassesPlan::Execute(CPlanProgress* progress) {
  // A caller without progress gets a silent scope, so the stages below need no null tests.
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  CEntityDatabase* database = GetDatabase();
  {
    CProgressScope build = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, BoxSetStageEnd());
    SetUp(build);
  }
  {
    CProgressScope initial = CProgressScope::ConstructStage(run, MessageId::InitialPassStage, InitialStageEnd());
    const std::size_t n = regions.size();
    for (std::size_t i = 0; i < n; ++i) {
      EntityList keys(false);
      // Turns the region's indices back into boundary keys.
      for (const int index : regions[i]) keys.Add(driveBoundaryKeys[index]);
      {
        CProgressScope region = CProgressScope::ConstructStage(initial, MessageId::InitialPassStage,
                                                               static_cast<float>(i + 1) / static_cast<float>(n));
        StartRegion(keys, region);
      }
      initial.SetProgress(-1.0f);
    }
  }
  // For plans that ask for it, whatever the starts added to the totals is dropped and summed again
  // from the fronts that are still open. The 3D start, for one, sets its engine's cell count but
  // adds nothing to the totals itself.
  if (SumsEstimatesAfterStart()) {
    totalCells = 0;
    totalWork = 0.0;
    for (const Front& front : fronts) {
      totalCells += front.engine.cellCount;
      totalWork += front.engine.weightedCellCount;
    }
  }
  // The remaining figures start from the final totals, so they are set after any new summing and
  // before the first later ring.
  remainingCells = totalCells;
  remainingWork = totalWork;
  {
    CProgressScope rings = CProgressScope::ConstructStage(run, MessageId::PassStage, 0.9f);
    // Works on the last front each time and ends only when stepping has emptied the list. The
    // fronts are looked up afresh on each turn, so no reference outlives a step.
    while (!fronts.empty()) {
      StepFront(fronts.back(), stepoverStep, rings, false);
      rings.SetProgress(-1.0f);
    }
  }
  // The shaft profile is computed after the last ring and takes the final tenth of the progress
  // range.
  bool shaftProfile = false;
  GetParameter(ParameterId::ShaftProfileEnable, shaftProfile);
  if (shaftProfile) {
    CProgressScope shaft = CProgressScope::ConstructStage(run, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(shaft);
  }
  fragAdjacency.Release();
  if (!fragAdjacencyKey.IsNull()) database->MarkEntityChanged(fragAdjacencyKey);
  return true;
}

// ---- the three starts ----

void EvaConstantStepoverPassesFrom2DBoundariesPlan::StartRegion(const EntityList& keys, CProgressScope& progress) {
  // The 2D start keeps planar arcs and leaves the tool box's arc tolerance untouched, unlike the
  // other two starts.
  const EvaluatorHolder<EvaToolBoxFrags> region = RegionToolBox(keys, false, true);
  Front& front = NewFront(region, 0.0f, false);
  front.engine.cellCount = front.engine.Reset();
  // Before any ring is made each cell counts in full, so the weighted figure equals the plain one.
  front.engine.weightedCellCount = front.engine.cellCount;
  progress.SetProgress(-1.0f);
  // Added before the step below, which may already exhaust the front.
  totalCells += front.engine.cellCount;
  totalWork += front.engine.weightedCellCount;
  // The first ring has settings of its own; Execute makes the later ones with stepoverStep.
  const CAreaOffsetSettings start(-1.0, weaveStep, 1.0, -1.0, stepCriteria->minHorizontalChange, endpointTolerance, -1.0,
                              -1.0, -1.0, -1.0, -1);
  StepFront(front, start, progress, true);
}

EvaConstantStepoverPassesFrom3DBoundariesPlan::EvaConstantStepoverPassesFrom3DBoundariesPlan(
    CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaConstantStepoverPassesPlan(database, key, record) {
  // Taken from the step that the base constructor filled, so the first offset uses the same ratio
  // as the later rings.
  const double ratio = stepoverStep.params.zScale;
  const double positive = ReadReal(ParameterId::MidpointOffsetTolerancePositive);
  const double negative = ReadReal(ParameterId::MidpointOffsetToleranceNegative);
  double rad = ReadReal(ParameterId::Mach3DBoundaryTolerance);
  // Prepares four attempts, each with a radius half as large again: 0.1, 0.15, 0.225, 0.3375. The
  // midpoint tolerances scale with radius over stepover, so a tolerance of 0.02 at radius 0.1 and
  // stepover 2 becomes 0.001.
  for (int k = 0; k < 4; ++k) {
    CAreaOffsetSettings attempt(rad, weaveStep, ratio, ReadReal(ParameterId::MaxVerticalStepForward),
                                ReadReal(ParameterId::MinHorizontalStepForward), endpointTolerance,
                                positive * rad / stepover, negative * rad / stepover,
                                ReadReal(ParameterId::MachStepOffsetContactPointChordChange), -1.0,
                                ReadInt(ParameterId::MachCellSubdivisionLimit));
    attempt.params.useInsideIntervals = true;
    attempt.params.fromPassesFlag = true;
    firstOffsetAttempts.push_back(attempt);
    // Kept in step with firstOffsetAttempts, since StartRegion reads both with the same index.
    attemptRadii_.push_back(rad);
    rad *= 1.5;
  }
}

// The tool box is built once and shared by the attempts, while each attempt opens a new front. The
// start offset grows with the radius: a weave step of 0.5 and radius 0.1 give 1.1.
void EvaConstantStepoverPassesFrom3DBoundariesPlan::StartRegion(const EntityList& keys, CProgressScope& progress) {
  const EvaluatorHolder<EvaToolBoxFrags> region = RegionToolBox(keys, true, false);
  for (std::size_t k = 0; k < firstOffsetAttempts.size(); ++k) {
    Front& front = NewFront(region, static_cast<float>(2.0 * weaveStep + attemptRadii_[k]), true);
    front.engine.cellCount = front.engine.Reset();
    progress.SetProgress(-1.0f);
    FillPreviousFromBoundaries(front, keys);
    // Copied before the step, because the front may be used up by the time the warning needs the
    // point. With no points it reads -1, -1, -1.
    const CVector3f first = front.engine.passPoints.Count() > 0 ? front.engine.passPoints.Get(0) : CVector3f(-1, -1, -1);
    const StepResult result = StepFront(front, firstOffsetAttempts[k], progress, true);
    // An attempt that stored its ring ends the region even when the ring limit exhausted its front at once:
    // a further attempt would store a second first ring.
    if (result.goesOn || result.stored) return;
    // Failure is only logged. After the last attempt the method returns normally and the other
    // regions still get their turn.
    CLogFilePtr warning(LogSeverity::Warning);
    if (k + 1 < firstOffsetAttempts.size()) {
      warning.AppendText(u"First offset failed.  Retry with rad = ").AppendDouble(attemptRadii_[k + 1]);
    } else {
      warning.AppendText(u"All first offset attempts failed on this profile.  ")
          .AppendString(CString::FromUtf8(std::to_string(first.x)))
          .AppendText(u",")
          .AppendString(CString::FromUtf8(std::to_string(first.y)))
          .AppendText(u",")
          .AppendString(CString::FromUtf8(std::to_string(first.z)));
    }
  }
}

EvaConstantStepoverPassesFromPassesPlan::EvaConstantStepoverPassesFromPassesPlan(CEntityDatabase* database,
                                                                                 const CEntityKey& key,
                                                                                 const CPlanRecord* record)
    : EvaConstantStepoverPassesPlan(database, key, record) {
  {
    // The inner block lets go of the input plan as soon as its output key has been read.
    const CEntityHolderR<CPlanBase> input(database, ReadPlanKey(ParameterId::MachiningPassesIn), true);
    inputPassesKey = input->GetOutputKey(ParameterId::MachiningPasses);
  }
  const CEntityHolderR<CMachiningPassesCollection> passes(database, inputPassesKey, true);
}

// Here the regions come from the constraint boundaries, as the drive is another plan's passes.
CEntityKey EvaConstantStepoverPassesFromPassesPlan::DrivePlan() {
  return ReadPlanKey(ParameterId::ConstraintBoundaries);
}

// Rings are trimmed to their own region whatever the boundary trimming switch says.
EvaToolBoxFrags* EvaConstantStepoverPassesFromPassesPlan::RingTrimBoundaries(Front& front) { return front.region.get(); }

// The input passes serve as the first ring, so no step is made here. They go through the builder
// twice: once as polylines for the engine to offset from, once as a stored toolpath that becomes
// an output pass.
void EvaConstantStepoverPassesFromPassesPlan::StartRegion(const EntityList& keys, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const EvaluatorHolder<EvaToolBoxFrags> region = RegionToolBox(keys, true, false);
  // Changes the shared step, so it also holds for the rings that Execute makes later; setting it
  // again for another region alters nothing.
  stepoverStep.params.fromPassesFlag = true;
  Front& front = NewFront(region, static_cast<float>(2.0 * weaveStep), true);
  front.engine.cellCount = front.engine.Reset();
  front.engine.weightedCellCount = front.engine.cellCount;
  totalCells += front.engine.cellCount;
  totalWork += front.engine.weightedCellCount;
  progress.SetProgress(-1.0f);

  builder.Setup(ToolpathBuilderParameters{}, 0, kMinMoveLength);
  {
    // Each region loads all members of the input collection; they are not sorted by region at this
    // point.
    const CEntityHolderR<CMachiningPassesCollection> passes(database, inputPassesKey, true);
    for (const CEntityKey& member : passes->members) {
      EvaluatorHolder<EvaToolpathFrag> frag;
      frag.Assign(CreateTessEvaluator(database, member, kIdentity, Depth()));
      // Frags without length are left out of the builder.
      if (frag->GetLength() > 0.0) builder.AddFrag(*frag, true, false, 0.0f);
    }
  }
  WorkMsArray scratch;
  // The profiles and the stored toolpath both come from the builder's contents, so both must be
  // taken before Clear.
  builder.ExtractProfiles(scratch, front.engine.passPolylines, true);
  LowerIntoFront(front, scratch);
  EntityList frags(false);
  CEntityKey key;
  CProgressScope store = CProgressScope::ConstructSilent();
  // The surface trimmer is passed only when trimming is to happen along with the rings; otherwise
  // null is given. The number of passes so far goes in as the last argument.
  builder.StoreTrimmedToolpath(key, database, frags, TrimsToSurfacesNow() ? &surfaceTrimmer : nullptr,
                               kMillToolpathType, &store, outputPasses.GetCount());
  if (!key.IsNull()) {
    // A sorted key list must stay sorted, so the key goes to its place there and to the end
    // otherwise.
    if (front.engine.toolpathKeys.IsSorted())
      front.engine.toolpathKeys.InsertSorted(key);
    else
      front.engine.toolpathKeys.Append(key);
  }
  // The builder is a member that the next region uses again, so it is emptied here.
  builder.Clear();
  for (const CEntityKey& pass : front.engine.toolpathKeys) AddPass(pass);
  FinishPasses(frags, region.get(), progress);
}

// Ties each of the three starts to its plan's type number, so the plan type alone decides which
// StartRegion runs.
void RegisterConstantStepoverPasses() {
  RegisterPlanEvaluatorClass<EvaConstantStepoverPassesFrom2DBoundariesPlan>(
      CConstantStepoverPassesFrom2DBoundariesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaConstantStepoverPassesFromPassesPlan>(CConstantStepoverPassesFromPassesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaConstantStepoverPassesFrom3DBoundariesPlan>(
      CConstantStepoverPassesFrom3DBoundariesPlan::kTypeNumber);
}
