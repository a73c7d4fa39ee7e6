/*
 * Drives the pencil net from its weave to its chains and turns the chains into passes, toolpaths
 * and fillet surfaces. Build must come first, since it stores the plan that Run and the later
 * steps drop with; Run then makes the grid, bisects its sides, subdivides the busy cells and joins
 * the chains. Points and sample pairs come from block pools owned by the net, and lists and chains
 * refer to them by plain pointers. The output methods read those chains, so they belong between
 * Run and Release.
 */
#include "Machining/Pencil/PencilNet.h"

#include <algorithm>
#include <cmath>

#include "Machining/Pencil/FilletPaths.h"
#include "Machining/Pencil/PencilNetDrops.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"

namespace {

[[noreturn]] void AlgorithmFailure(int line) {
  throw CExceptionSourceLocation("fullpennet", line, MessageId::GenericAlgorithmFailure);
}

void ResetRoot(CPencilGridCell& root) {
  root.cell = CPencilCell();
  root.subCells.clear();
  root.points = nullptr;
  root.killed = false;
  root.chained = false;
  root.box = CPencilBox();
  root.pendingSet.clear();
  root.pendingStack.clear();
  root.chains.clear();
}

// The run needs the smaller minimum horizontal change to survive float arithmetic at three times the grid's
// largest coordinate: the refinement halves steps down to it.
bool StepResolvable(const CPencilBox& box, double d) {
  // With a largest coordinate of 100, m is 300, where floats lie about 0.00003 apart. A step of
  // 0.001 gives an s above m and passes; a step of 0.00001 rounds back to m and fails. A negative
  // step puts s below m and fails too.
  const float m = static_cast<float>(
      3.0 * std::max({std::fabs(box.x0), std::fabs(box.x1), std::fabs(box.y0), std::fabs(box.y1)}));
  const float s = static_cast<float>(m + d);
  const double mean = (static_cast<double>(m) + static_cast<double>(s)) * 0.5;
  return s != m && m < mean && mean < s;
}

}  // namespace

CPencilNet::CPencilNet() { ResetRoot(root); }

// Defined here because the header only declares CPencilNetDrops, and the unique_ptr needs the
// whole type to destroy it.
CPencilNet::~CPencilNet() = default;

CPencilPoint* CPencilNet::AllocatePoint() {
  // A recycled point keeps its old contents, and its link still leads into the free list, so the
  // caller must overwrite both.
  if (freePoints) {
    CPencilPoint* point = freePoints;
    freePoints = point->link;
    return point;
  }
  if (pointsLeft == 0) {
    // Blocks sit in a list and are created at full size, so adding one never moves the points
    // handed out before. The first point taken from a block is entry 1023, the last is entry 0.
    pointBlocks.emplace_back(kBlockSize, CPencilPoint(), ThreadHeapAllocator<CPencilPoint>());
    pointsLeft = kBlockSize;
  }
  --pointsLeft;
  return &pointBlocks.back()[static_cast<size_t>(pointsLeft)];
}

CPencilSamplePair* CPencilNet::AllocatePair() {
  if (pairsLeft == 0) {
    pairBlocks.emplace_back(kBlockSize, CPencilSamplePair(), ThreadHeapAllocator<CPencilSamplePair>());
    pairsLeft = kBlockSize;
  }
  --pairsLeft;
  return &pairBlocks.back()[static_cast<size_t>(pairsLeft)];
}

// Takes the address of the pointer that leads to the point, either the list head or the previous
// point's link, so no search is needed. Afterwards `*position` already leads to the next point,
// and a loop that recycles must not advance as well. The point must no longer be used by anything
// else.
void CPencilNet::RecyclePoint(CPencilPoint** position) {
  CPencilPoint* point = *position;
  *position = point->link;
  point->link = freePoints;
  freePoints = point;
}

CPencilPoint* CPencilNet::DropPoint(CPencilGridCell& owner, float x, float y, bool shared) {
  CPencilPoint* point = AllocatePoint();
  // There are no drops made ahead until Run creates them. A kept drop is found by the float
  // position asked for; otherwise the plan makes the drop now.
  const bool ahead = drops_ && drops_->Ahead().Get(x, y, *point, false);
  if (!ahead) *point = plan->DropPencilPoint(static_cast<double>(x), static_cast<double>(y));
  CPencilGridCell& list = (&owner == &root || shared) ? root : owner;
  // Linked only after the drop is stored, because storing it overwrites the whole point, link
  // included.
  point->link = list.points;
  list.points = point;
  return point;
}

CPencilPoint* CPencilNet::DropCornerPoint(float x, float y) { return DropPoint(root, x, y, true); }

void CPencilNet::Build(float cellSize, float offset, CPencilNetPlan* plan_, double overthickness_,
                       double minHorizontalStep_) {
  // The plan is kept as a plain pointer and must outlive every later use of the net.
  plan = plan_;
  ToolBoxSet& boundaries = plan->PencilBoundaries();
  weave = CWeave::ConstructEmpty();
  weave.ConstructOverBox(boundaries, cellSize + offset, cellSize);
  overthickness = overthickness_;
  minHorizontalStep = minHorizontalStep_;
  nextCellId = 0;
  freePoints = nullptr;
  // Covered is what lies outside the boundaries (grown by the offset): cells wholly there stay quiet.
  weave.FillFromToolBoxSet(boundaries, offset, offset > 0.0f ? 1 : 0, true, nullptr);
  weave.Repair(false);
  ResetRoot(root);
  // The box takes the spread of the weave's fibres; Run reads it to judge whether the smallest
  // step can be resolved.
  root.box.x0 = weave.families[0].spreadLo;
  root.box.x1 = weave.families[0].spreadHi;
  root.box.y0 = weave.families[1].spreadLo;
  root.box.y1 = weave.families[1].spreadHi;
}

bool CPencilNet::Run(const CPencilBiTangentCriteria& first, const CStepCriteria* second, CProgressScope& progress) {
  // Only the pointer is kept, so these criteria must stay alive as long as passes are split or
  // chains written.
  stepCriteria_ = second;
  drops_ = std::make_unique<CPencilNetDrops>(*plan);
  // The finer of the two limits decides: with 0.01 in the first criteria and 0.002 in the second,
  // 0.002 is tested.
  double d = first.minHorizontalChange;
  if (second && second->minHorizontalChange < d) d = second->minHorizontalChange;
  if (!StepResolvable(root.box, d)) throw CExceptionSourceLocation("fullpennet", 315, MessageId::GenericAlgorithmFailure);
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::PencilInitialCornersStage, 0.2f);
    InitialCorners(stage);
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::BisectStage, 0.4f);
    BisectInitialBorders(first, stage);
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::SubdivideStage, 0.9f);
    SubdivideToTolerance(first, second, stage);
  }
  return PairChains();
}

// The root's chains stay listed, but the points their links refer to are gone with the blocks, so
// they must not be followed any more.
void CPencilNet::Release() {
  drops_.reset();
  gridCells.clear();
  pointBlocks.clear();
  pairBlocks.clear();
}

void CPencilNet::SplitChainIntoPasses(CPencilChain& chain, CPencilChainList& passes, double maxVerticalStep,
                                      double chordThreshold, double minFragLength, bool flatCutter, bool splitAtSteps,
                                      EvaBoxSet&) {
  // Splitting needs the step limits, so it works only after a Run that was given second criteria.
  if (!stepCriteria_) AlgorithmFailure(__LINE__);
  CPencilChainList stretches{ThreadHeapAllocator<CPencilChain>()};
  // Stretches that roll off an edge are taken out before the cutting into pieces, because the
  // convexity test there cannot tell them from corners.
  KeepCornerStretches(chain, stretches);
  for (CPencilChain& stretch : stretches)
    stretch.MakePieces(passes, maxVerticalStep, chordThreshold, minFragLength, flatCutter, splitAtSteps,
                       *stepCriteria_, plan->PencilCutter());
}

void CPencilNet::WritePass(ToolpathBuilder& builder, CPencilChain& pass, float dz, EvaBoxSet&, bool noChecks) {
  WriteChain(builder, pass, dz, stepCriteria_, noChecks);
}

void CPencilNet::AddChainToBuilder(ToolpathBuilder& builder, CPencilChain& chain, float dz, int, int noChecks) {
  WriteChain(builder, chain, dz, stepCriteria_, noChecks != 0);
}

EntityList CPencilNet::BuildFilletSurfaces(CEntityDatabase* database, ToolBoxSet* boundaries, int facetCount,
                                           double interiorEpsilon, const CPencilBiTangentCriteria* criteria,
                                           double thinTolerance, const CQuaternion& rotation, double thickness,
                                           double flatBulgeFactor, ToolBoxSet& passes) {
  const CCutterShape& own = plan->PencilCutter();
  // Only this copy of the cutter carries the thickness and the flat bulge; the paths and patches
  // still get the corner radius of the plan's own cutter.
  CCutterShape fillet = CCutterShape::ConstructOffset(own, 0.0, thickness, 0.0);
  fillet.SetFlatBulge(flatBulgeFactor);

  std::vector<CPencilPath> paths;
  std::vector<CPencilJunctionEnd> ends;
  for (const CPencilChain& chain : root.chains) {
    // Each chain adds exactly one path, so the index is the chain's place in the list: the third
    // chain gets 2. Ends hold this index rather than an address because the vector moves its paths
    // as it grows.
    const std::int32_t index = static_cast<std::int32_t>(paths.size());
    // Ends of kind 3 are collected with their key for the junction patches, the flag telling a
    // chain's end from its start. A chain with both ends of this kind is entered twice.
    if (chain.startKind == 3) ends.push_back({chain.startKey, index, false});
    if (chain.endKind == 3) ends.push_back({chain.endKey, index, true});
    paths.emplace_back().Build(chain, own.cornerRadius, boundaries, interiorEpsilon, criteria, fillet, facetCount);
  }
  EntityList surfaces = BuildJunctionPatches(database, paths, ends, fillet, own.cornerRadius, facetCount, rotation,
                                             passes);
  surfaces.Merge(BuildFilletStrips(database, paths, fillet, facetCount, thinTolerance, rotation, passes));
  return surfaces;
}
