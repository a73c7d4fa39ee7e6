/*
 * Runs the pencil passes calculation: it prepares the net and its boxes, lets the net trace its
 * chains, then turns each chain into stored and trimmed toolpaths. BuildPencilNet has to come
 * first, because it sets the pencil cutter, the overthickness flag and the step criteria that the
 * net's run and the later stages read. The net in turn calls back into the evaluator for
 * boundaries, cutters and drops, so both work on the same model and cutter state.
 */
#include "Plans/Passes/PencilPassesPlan.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kMillToolpathType = 5076;
// The builder's shortest move, a single-precision constant widened.
constexpr double kMinMoveLength = static_cast<double>(0.0003f);
// The thinning of a pass keeps its line within this of its points: within their clearance off the corner.
constexpr double kPassThinning = 0.25 * CPencilNet::kPassClearance;

}  // namespace

CPencilPassesPlan::CPencilPassesPlan() : CPassesPlanEntity(kTypeNumber) {
  for (ParameterId input : {ParameterId::ConstraintBoundaries, ParameterId::Surfaces, ParameterId::ProtectedSurfaces})
    AddInput(input, PlanLinkKind::Dependency, CEntityKey(), true);
  DeclareParameters(kTypeNumber);
}

EvaPencilPassesPlan::EvaPencilPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaPencilPassesPlan(database, key, record, std::make_unique<CPencilNet>()) {}

EvaPencilPassesPlan::EvaPencilPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record,
                                         std::unique_ptr<CPencilNet> net)
    : EvaMachiningBasePlan(database, key, record), net_(std::move(net)) {}

EvaPencilPassesPlan::~EvaPencilPassesPlan() = default;

// The braces end each stage's progress scope before the next stage's scope is constructed.
bool EvaPencilPassesPlan::Execute(CPlanProgress* progress) {
  {
    CProgressScope build = CProgressScope::ConstructStage(*progress, MessageId::BuildBoxSetStage, 0.1f);
    BuildPencilNet(build);
  }
  {
    CProgressScope main = CProgressScope::ConstructStage(*progress, MessageId::MainStage, 0.9f);
    // pencilCriteria is an optional that BuildPencilNet fills, so the net must not be run before
    // that call.
    net_->Run(*pencilCriteria, &*stepCriteria, main);
  }
  CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag)
      .AppendText(u"pencil chains ")
      .AppendInt(static_cast<int>(net_->Chains().size()));
  {
    CProgressScope corners = CProgressScope::ConstructStage(*progress, MessageId::PencilInitialCornersStage, 0.9f);
    MakePassesFromChains(corners);
  }
  if (ReadBool(ParameterId::ShaftProfileEnable)) {
    CProgressScope shaft = CProgressScope::ConstructStage(*progress, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(shaft);
  }
  // The key is copied before the release, so the marking below does not depend on what Release
  // leaves in the plan. A null key means there is nothing to mark.
  const CEntityKey adjacency = fragAdjacencyKey;
  fragAdjacency.Release();
  if (!adjacency.IsNull()) GetDatabase()->MarkEntityChanged(adjacency);
  return true;
}

// The steps depend on each other: the cutter is chosen before the net is built and before the
// criteria that take it, and the machining box set is built before the boundary boxes.
bool EvaPencilPassesPlan::BuildPencilNet(CProgressScope& progress) {
  const double overthickness = ReadReal(ParameterId::PencilOverthickness);
  zeroOverthickness = overthickness == 0.0;
  pencilCutter = zeroOverthickness ? cutter : CCutterShape::ConstructOffset(cutter, 0.0, overthickness, 0.0);
  // The parameter is passed on only with an overthickness; without one the net receives -1 in its
  // place.
  const double minHorizontal = zeroOverthickness ? -1.0 : ReadReal(ParameterId::StepMinHorizontalChange);

  const double cellSize = ReadReal(ParameterId::PencilBigCellResolution);
  net_->Build(static_cast<float>(cellSize), 0.0f, this, overthickness, minHorizontal);

  // The margin is two big cells plus the x of the last cutter profile entry, or the largest shaft
  // radius if that is greater. With cells of 1.5 and a last x of 5 it is 2 * 1.5 + 5 = 8; a shaft
  // radius of 12 would raise it to 12.
  double margin = 2.0 * cellSize + (cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x);
  margin = std::max(
      margin, ReadBool(ParameterId::ShaftProfileEnable) ? ReadReal(ParameterId::ShaftProfileMaxShaftRadius) : 0.0);
  {
    CProgressScope build = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 0.8f);
    CBox3f box = boundaryEvaluator->box;
    // An empty boundary box falls back to the box of the tessellation collection behind it. If the
    // entity is of another class, the box stays empty.
    if (box.IsEmpty())
      if (const auto* collection = dynamic_cast<const CTessCollection*>(boundaryEvaluator->Entity()))
        box = collection->Box();
    BuildMachiningBoxSet(box, static_cast<float>(margin), build);
    boundaryEvaluator->BuildBoxes(GetDatabase(), true, -1.0f, 1.0f);
  }
  LoadTrimBoundaries();

  const double maxVertical = ReadReal(ParameterId::PencilBiTangentMaxVerticalStepforward);
  const double chord = ReadReal(ParameterId::PencilBiTangentMaxContactPointChordChange);
  const double maxHorizontal = ReadReal(ParameterId::PencilCellResolution);
  const double minHorizontalChange = ReadReal(ParameterId::PencilBiTangentMinHorizontalChange);
  // The arguments do not follow the order of the reads above: the cell resolution goes in as the
  // horizontal maximum, ahead of the chord and the vertical step.
  pencilCriteria.emplace(minHorizontalChange, -1.0, maxHorizontal, chord, maxVertical, pencilCutter, -1.0, -1.0);
  return true;
}

// Each chain is split into passes, and each pass goes through the shared builder on its own: set
// up, written, stored, added to the outputs and then trimmed.
bool EvaPencilPassesPlan::MakePassesFromChains(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  for (CPencilChain& chain : net_->Chains()) {
    const double minLength = ReadReal(ParameterId::MinFragLength);
    const double chordThreshold = ReadReal(ParameterId::PencilBiTangentMaxContactPointChordChangeThreshold);
    const double maxVertical = ReadReal(ParameterId::PencilBiTangentMaxVerticalStepforward);
    CPencilChainList passes{ThreadHeapAllocator<CPencilChain>()};
    net_->SplitChainIntoPasses(chain, passes, maxVertical, chordThreshold, minLength,
                               cutter.kind == CCutterShape::Flat, !zeroOverthickness, *model);
    // The pass points stand just off the rise of their corner; a coarser thinning would cut the moves into
    // it where the corner curves.
    ToolpathBuilderParameters thinning = builderParameters;
    // Only the local copy is tightened, so the plan's own builder parameters keep their tolerance.
    // A tolerance already finer than the cap is kept.
    thinning.thinCurveTolerance = std::min(thinning.thinCurveTolerance, kPassThinning);
    for (CPencilChain& pass : passes) {
      builder.Setup(thinning, 0, kMinMoveLength);
      builder.Options().andFlags = 1;
      net_->WritePass(builder, pass, static_cast<float>(GetThicknessZ()), *model, false);
      const bool trimNow =
          ReadBool(ParameterId::EnableTrimToSurfaces) && ReadBool(ParameterId::TrimToSurfaceSimultanious);
      CEntityKey key;
      EntityList frags(false);
      CProgressScope silent = CProgressScope::ConstructSilent();
      // The surface trimmer is handed over only when both trimming switches are on; otherwise the
      // pointer is null. The key stays null if nothing was stored, which the next test relies on.
      builder.StoreTrimmedToolpath(key, database, frags, trimNow ? &surfaceTrimmer : nullptr, kMillToolpathType,
                                   &silent, outputPasses.GetCount());
      // A pass the builder made nothing of is neither an output nor numbered.
      if (key.IsNull()) continue;
      AddPass(key);
      // The boundary trimming works on the frags that the store call put in the list.
      TrimPassesToBoundaries(frags, progress);
    }
    progress.SetProgress(-1.0f);
  }
  return true;
}

ToolBoxSet& EvaPencilPassesPlan::PencilBoundaries() { return *boundaryEvaluator; }

// Drops the pencil cutter, which includes any overthickness, whereas the ProbeCutter functions use
// the plan's plain cutter.
CPencilPoint EvaPencilPassesPlan::DropPencilPoint(double x, double y) {
  return DropPencilPointOn(*model, pencilCutter, zeroOverthickness, x, y);
}

// The same drop, but with visit stamps that belong to the caller.
CPencilPoint EvaPencilPassesPlan::DropPencilPointWith(double x, double y, CDropVisitStamps& stamps) {
  return DropPencilPointOn(*model, pencilCutter, zeroOverthickness, x, y, &stamps);
}

void RegisterPencilPassesPlan() {
  RegisterEntityClass(CPencilPassesPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CPencilPassesPlan(); });
  RegisterPlanEvaluatorClass<EvaPencilPassesPlan>(CPencilPassesPlan::kTypeNumber);
}
