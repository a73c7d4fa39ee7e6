/*
 * Turns the polylines that a derived plan lays out into stored toolpaths, one for each group.
 * RunMain has BuildPasses fill grid_, then walks the groups in order; their passes are stepped
 * either by worker threads running ahead or by the plan's own stepper. The workers only produce
 * nodes: writing into the shared builder, storing, linking and trimming stay on the plan's thread.
 * The linear plans fill the grid by laying out lines, clipping them to the boundaries, and
 * adjusting and joining the pieces before they become polylines.
 */
#include "Plans/Passes/GridPassesPlan.h"

#include <memory>
#include <optional>

#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/Passes/PassTrim.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/Passes/GridPassesPlanEntities.h"
#include "Plans/Passes/MorphedPassesEvaluator.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kMillToolpathType = 5076;
// The builder's shortest move, a single-precision constant widened.
constexpr double kMinMoveLength = static_cast<double>(0.0003f);

const CQuaternion kIdentity(0, 0, 0, 1);

// A stepped pass copied for the plan's thread; a pass across a large box holds millions of nodes.
std::vector<CToolPosition> PassNodes(const GridPassStepper::NodeList& pass) {
  std::vector<CToolPosition> nodes;
  nodes.reserve(pass.size());
  for (const CToolPosition& node : pass) {
    // Polled at every node so that a stop request need not wait for a very long copy to end.
    PollStop();
    nodes.push_back(node);
  }
  return nodes;
}

}  // namespace

// limits_ is declared before stepper_ and so is already constructed when it is passed on; swapping
// the two members would hand over an object that does not exist yet. stepCriteria must hold a
// value once the base constructor is done.
EvaGridPassesPlan::EvaGridPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record), stepper_(*stepCriteria, *this, limits_) {
  limits_.looseLo = wideContactRange.lo;
  limits_.looseHi = wideContactRange.hi;
  limits_.stepoverMode = rasterStepoverMode;
  limits_.rasterCos = rasterCosine;
  limits_.rasterSin = rasterSine;
  limits_.stepoverThreshold = secondStepoverLimit;
  limits_.zOffset = GetThicknessZ();
  limits_.builderFlag = builderOption;
}

EvaGridPassesPlan::~EvaGridPassesPlan() = default;

CToolPosition EvaGridPassesPlan::Position(const CDropCutterQuery& drop) {
  const CCutterLocation location(drop);
  CToolPosition position;
  position.x = location.tip.x, position.y = location.tip.y, position.z = location.tip.z;
  position.contact = location.contact;
  return position;
}

CToolPosition EvaGridPassesPlan::Drop(const CVector2d& point) { return Position(DropCutterAt(point)); }

// A worker's view of the plan: drops with its own visit marks, and the plan's contact check, which reads
// only the plan's settled members when it may run on several threads.
class EvaGridPassesPlan::WorkerSurface : public GridPassSurface {
public:
  // The stamps are made from the plan's model, so workers may be created only after the box set is
  // built, as RunMain does.
  explicit WorkerSurface(EvaGridPassesPlan& plan) : plan_(plan), stamps_(*plan.model) {}
  CToolPosition Drop(const CVector2d& point) override { return Position(plan_.DropCutterAt(point, stamps_)); }
  double Classify(const CToolPosition& position, bool loose) override { return plan_.Classify(position, loose); }

private:
  EvaGridPassesPlan& plan_;
  CDropVisitStamps stamps_;
};

double EvaGridPassesPlan::Classify(const CToolPosition& position, bool loose) {
  CCutterLocation location;
  location.tip = {position.x, position.y, position.z};
  location.contact = position.contact;
  // The bit is cleared in the local copy only: the check sees the contact code without it, while
  // the caller's position keeps it.
  location.contact.code &= ~kGridPassKeepBit;
  return CheckCutterLocation(location, loose);
}

bool EvaGridPassesPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  // Loaded ahead of the main stage because StoreGroup trims each group to the boundaries as soon
  // as it is stored.
  LoadTrimBoundaries();
  bool result;
  {
    CProgressScope main = CProgressScope::ConstructStage(*progress, MessageId::MainStage, 0.9f);
    result = RunMain(main);
  }
  if (ReadBool(ParameterId::ShaftProfileEnable)) {
    CProgressScope shaft = CProgressScope::ConstructStage(*progress, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(shaft);
  }
  // The adjacency is released before it is marked changed; with a null key there is nothing to
  // mark.
  fragAdjacency.Release();
  if (!fragAdjacencyKey.IsNull()) database->MarkEntityChanged(fragAdjacencyKey);
  return result;
}

bool EvaGridPassesPlan::RunMain(CProgressScope& scope) {
  RefuseOversizedLayout();
  double margin = ReadBool(ParameterId::ShaftProfileEnable) ? ReadReal(ParameterId::ShaftProfileMaxShaftRadius) : 0.0;
  // The larger of shaft radius and profile reach wins: a shaft of 8 with a table ending at 5 gives
  // 8, and with the shaft profile disabled the 0 gives way to 5.
  if (!cutter.profileTable.empty() && cutter.profileTable.back().x >= margin) margin = cutter.profileTable.back().x;
  {
    CProgressScope build = CProgressScope::ConstructStage(scope, MessageId::BuildBoxSetStage, 0.1f);
    CBox3f box = boundaryEvaluator->box;
    // An evaluator with an empty box falls back on the box stored in its collection; if the entity
    // is no tessellation collection, the box stays empty.
    if (box.IsEmpty())
      if (const auto* collection = dynamic_cast<const CTessCollection*>(boundaryEvaluator->Entity()))
        box = collection->Box();
    BuildMachiningBoxSet(box, static_cast<float>(margin), build);
  }
  BuildPasses();
  CProgressScope inner = CProgressScope::ConstructStage(scope, MessageId::MainStage, 1.0f);
  const std::size_t n = grid_.groups.size();
  const int threads = SteppingThreads(n);
  std::optional<GridPassAhead> ahead;
  // With one thread ahead stays empty and the loop below steps each group itself. Otherwise
  // workers read grid_ and limits_ while this thread stores, so neither may change as long as
  // ahead exists.
  if (threads > 1)
    ahead.emplace(
        n, threads, *stepCriteria, limits_, [this] { return std::make_unique<WorkerSurface>(*this); },
        [this](std::size_t k, GridPassStepper& stepper, std::vector<GridPass>& passes) { StepGroup(k, stepper, &passes); });
  for (std::size_t k = 0; k < n; ++k) {
    CProgressScope group = CProgressScope::ConstructStage(inner, MessageId::ZProfileLevelStage,
                                                          static_cast<float>(k + 1) / static_cast<float>(n));
    builder.Setup(builderParameters, 0, kMinMoveLength);
    if (ahead) {
      // The record is looked up by pass.polyline and not by the position in the list, because
      // StepGroup skips short polylines: vertex counts of 5, 1 and 4 yield two passes, for
      // polylines 0 and 2.
      for (const GridPass& pass : ahead->Take(k))
        stepper_.WritePass(builder, grid_.records.empty() ? nullptr : &grid_.records[k][pass.polyline], pass.nodes);
    } else {
      StepGroup(k, stepper_, nullptr);
    }
    StoreGroup(k, group);
    group.SetProgress(-1.0f);
  }
  counters_ = ahead ? ahead->Counters() : GridPassCounters{};
  // Added in both cases, since stepper_ also writes the passes that the workers stepped.
  counters_.Add(stepper_);
  return true;
}

void EvaGridPassesPlan::StepGroup(std::size_t k, GridPassStepper& stepper, std::vector<GridPass>* passes) {
  const std::vector<WorkGridC>& polylines = grid_.groups[k];
  for (std::size_t j = 0; j < polylines.size(); ++j) {
    const WorkGridC& polyline = polylines[j];
    // A single vertex makes no segment, so such a polyline yields no pass.
    if (polyline.count < 2) continue;
    // The last argument is false for the first segment only: four vertices give three calls with
    // false, true, true.
    for (int i = 1; i < polyline.count; ++i)
      stepper.StepAlongSegment(grid_.Vertex(polyline, i - 1), grid_.Vertex(polyline, i), i != 1);
    stepper.FinishPass();
    // The nodes are copied out, or written to the builder, before RecyclePass gives the pass back
    // to the stepper.
    if (passes) passes->push_back({j, PassNodes(stepper.Pass())});
    else stepper.WritePass(builder, grid_.records.empty() ? nullptr : &grid_.records[k][j]);
    stepper.RecyclePass();
  }
}

int EvaGridPassesPlan::SteppingThreads(std::size_t groups) const {
  // The contact check of constraint surfaces and rest material drops onto other models and reads parameters
  // through the plan's cache, neither of which several threads may do at once.
  if (constraintCheck || restCheck) return 1;
  return GridPassAheadThreads(steppingThreads_, groups);
}

void EvaGridPassesPlan::StoreGroup(std::size_t k, CProgressScope& group) {
  // Trimming during storing needs both parameters; otherwise the builder gets a null trimmer.
  const bool trimNow = ReadBool(ParameterId::EnableTrimToSurfaces) && ReadBool(ParameterId::TrimToSurfaceSimultanious);
  EntityList frags(false);
  CEntityKey key;
  {
    CProgressScope store = CProgressScope::ConstructStage(group, MessageId::TrimBySurfacesStage, 0.1f);
    builder.StoreTrimmedToolpath(key, GetDatabase(), frags, trimNow ? &surfaceTrimmer : nullptr, kMillToolpathType,
                                 &store, outputPasses.GetCount());
  }
  // Null keys are pushed too, so that the index in groupToolpaths stays the group number. This has
  // to precede LinkGroupOutputs, which finds the group's key by that index.
  groupToolpaths.push_back(key);
  // A group that stored nothing is neither an output nor linked; the next one links to the last stored.
  if (!key.IsNull()) AddPass(key);
  LinkGroupOutputs(k);
  if (!key.IsNull()) TrimPassesToBoundaries(frags, group);
}

void EvaGridPassesPlan::LinkToPreviousGroup(std::size_t k) {
  if (k >= groupToolpaths.size() || groupToolpaths[k].IsNull()) return;
  // Walks back over empty groups: with keys A, null, C and k = 2, j = 1 is passed over and A is
  // linked to C. For k = 0 the body never runs, so the first group gets no link.
  for (std::size_t j = k; j-- > 0;) {
    if (groupToolpaths[j].IsNull()) continue;
    AddPassPrecedence(groupToolpaths[j], groupToolpaths[k]);
    return;
  }
}

void EvaGridPassesPlan::AdjustSegments(GridSegments&, const GridLineStore&) {}

// The leading :: selects the free function; without it the method would call itself without end.
void EvaGridPassesPlan::JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) {
  ::JoinSegmentGaps(segments, store, maxGap);
}

void EvaGridPassesPlan::ClipLinesToBoundaries(GridSegments& segments, const GridLineStore& store,
                                              std::size_t firstLine) {
  boundaryEvaluator->BuildBoxes(GetDatabase(), true, -1.0f, 1.0f);
  const double thickness = ReadReal(ParameterId::TrimBoundaryThickness);
  const PassTrimOptions options;
  for (std::size_t i = firstLine; i < store.lines.size(); ++i) {
    PollStop();
    // A line that is clipped away entirely still gets its empty entry. If segments holds firstLine
    // entries on the way in, segments[i] therefore belongs to store.lines[i].
    std::vector<GridSegment>& pieces = segments.emplace_back();
    const int line = static_cast<int>(i);
    ToolpathMoveIterator it;
    it.OpenOnGeometry(store.points.View(), store.lines[i].View(), line, store.LineStart(line), store.LineEnd(line),
                      false);
    std::vector<KeptSpan> spans;
    // Gaps along the line are joined by the frame, not by the clipping.
    TrimPassToBoundaries(it, boundaryEvaluator, kIdentity, thickness, 0.0, spans, false, options);
    for (const KeptSpan& span : spans) pieces.push_back({span.from, span.to, std::uint8_t(span.wraps ? 1 : 0), 1});
  }
  // Adjusting comes before joining, so gaps are judged on the pieces as the derived plan left
  // them, for example after the linear plans have extended them.
  AdjustSegments(segments, store);
  const double maxGap = ReadReal(ParameterId::JoinGaps);
  // A JoinGaps of 0 turns joining off.
  if (maxGap != 0.0) JoinSegmentGaps(segments, store, maxGap);
}

void EvaLinearPassesPlan::BuildPasses() {
  GridLineStore store;
  LayOutLines(store);
  GridSegments segments;
  ClipLinesToBoundaries(segments, store, 0);
  SegmentsToPolylines(segments, store, grid_);
}

// Reached through the virtual call in ClipLinesToBoundaries, between clipping and joining.
void EvaLinearPassesPlan::AdjustSegments(GridSegments& segments, const GridLineStore& store) {
  ExtendLinearSegments(segments, store, ReadReal(ParameterId::PassesExtension));
}

void RegisterGridPassesPlans() {
  // This also registers the morphed and plunge roughing entities; the morphed evaluator is
  // registered by its own call below, and the plunge type gets no evaluator here.
  RegisterGridPassesPlanEntities();
  RegisterPlanEvaluatorClass<EvaRasterPassesPlan>(CRasterPassesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaRadialPassesPlan>(CRadialPassesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaSpiralPassesPlan>(CSpiralPassesPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaBoundaryPassesPlan>(CBoundaryPassesPlan::kTypeNumber);
  RegisterMorphedPassesEvaluator();
}
