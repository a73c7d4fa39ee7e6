#pragma once
// The pencil net: a grid of cutter drops over the part, refined where the cutter's contact jumps from one
// surface to another and traced into pencil chains along the concave corners where the cutter touches two
// surfaces at once.
//
// Life: construct, Build, Run, read the root's chains, optionally Release, destroy. The operations are
// virtual so that a test can stand in a net of known chains.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "Machining/Pencil/PencilBiTangentCriteria.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilNetModel.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Memory/HeapAllocator.h"

class CEntityDatabase;
class CPencilNetDrops;
class CPencilNetPlan;
class CProgressScope;
class CQuaternion;
class CStepCriteria;
class EvaBoxSet;
class ToolBoxSet;
class ToolpathBuilder;

// The corner of a quad whose contact point lies lowest, the earlier one on a tie.
CPencilPoint* LowestContactCorner(const CPencilCell& cell, const CCutterShape& cutter);

class CPencilNet {
public:
  // How far beyond the rise of its corner (a wall, or the higher face) a pass point stands, so that a move
  // between two points of a curved corner keeps off it. A thinning of the pass that moves its line by more
  // than this would cut the chord into the rise again.
  static constexpr double kPassClearance = 4e-4;
  static constexpr int kBlockSize = 1024;

  CPencilNet();
  CPencilNet(const CPencilNet&) = delete;
  CPencilNet& operator=(const CPencilNet&) = delete;
  virtual ~CPencilNet();

  // Lays the net's weave over the plan's machining boundaries: fibres at most `cellSize` apart reaching
  // cellSize + max(cellSize + offset, 0) beyond them; the search cutter carries `overthickness`;
  // `minHorizontalStep` -1 for none.
  virtual void Build(float cellSize, float offset, CPencilNetPlan* plan, double overthickness,
                     double minHorizontalStep);
  // Runs the stages in order. The first criteria drive the bisection and the subdivision; the second (the
  // plan's own step limits) judge the quad splits.
  virtual bool Run(const CPencilBiTangentCriteria& first, const CStepCriteria* second, CProgressScope& progress);
  // Frees the grid cells and both pools; the chains must have been read before. Only destruction follows.
  virtual void Release();

  // The chains of a run net, held by the root grid cell.
  CPencilChainList& Chains() { return root.chains; }
  const CPencilChainList& Chains() const { return root.chains; }

  // Cuts one chain into passes appended to `passes`, dropping convex, short and single-contact stretches.
  virtual void SplitChainIntoPasses(CPencilChain& chain, CPencilChainList& passes, double maxVerticalStep,
                                    double chordThreshold, double minFragLength, bool flatCutter, bool splitAtSteps,
                                    EvaBoxSet& model);
  // Writes one pass into the builder as one profile raised by `dz`.
  virtual void WritePass(ToolpathBuilder& builder, CPencilChain& pass, float dz, EvaBoxSet& model, bool noChecks);
  // Writes one whole chain into the builder as one profile raised by `dz`.
  virtual void AddChainToBuilder(ToolpathBuilder& builder, CPencilChain& chain, float dz, int criteriaFlag,
                                 int noChecks);
  // Builds the fillet strips along the chains of a run net and the patches where three of them meet; returns
  // the keys of the surfaces made. `boundaries` scores the stretches to fillet when there are no criteria;
  // `passes` holds the toolpaths stored from the same chains, whose swept cutter the surfaces lie on.
  virtual EntityList BuildFilletSurfaces(CEntityDatabase* database, ToolBoxSet* boundaries, int facetCount,
                                         double interiorEpsilon, const CPencilBiTangentCriteria* criteria,
                                         double thinTolerance, const CQuaternion& rotation, double thickness,
                                         double flatBulgeFactor, ToolBoxSet& passes);

  // Pools: points come from blocks of 1024 handed out from the last entry down, recycled points first; sample
  // pairs likewise, never recycled. Nothing is freed one by one.
  CPencilPoint* AllocatePoint();
  CPencilSamplePair* AllocatePair();
  // Unlinks the point that `*position` points to and pushes it onto the free list.
  void RecyclePoint(CPencilPoint** position);

  // The cell of column i and row j; transposed, of column j and row i.
  std::int32_t GridIndex(std::int32_t i, std::int32_t j, bool transposed) const {
    return transposed ? j + i * columns : i + j * columns;
  }
  CPencilGridCell& GridCell(std::int32_t i, std::int32_t j) { return gridCells[static_cast<size_t>(GridIndex(i, j, false))]; }

  // A drop of the pencil cutter at (x, y), linked at the head of the grid cell's points, or of the root's
  // when `shared` is set or the cell is the root.
  CPencilPoint* DropPoint(CPencilGridCell& owner, float x, float y, bool shared);
  // The same drop, linked into the root's points.
  CPencilPoint* DropCornerPoint(float x, float y);

  // First stage: the grid over the weave, its corner drops and its busy and quiet cells.
  void InitialCorners(CProgressScope& progress);

  // Second stage: every side that concerns a busy cell is split where the criteria ask for it, and every
  // contact jump on it recorded as a crossing.
  bool BisectInitialBorders(const CPencilBiTangentCriteria& criteria, CProgressScope& progress);
  // Refines the side from `start` to `end`, or its interval between two nodes (none: the corner), new points
  // dropped on `element` (shared when `pointFlag`). `highSide`: the interval's status is lowNode's high
  // status, else highNode's low status. `force` splits once even where no test asks; false when nothing was
  // recorded or split.
  struct EdgeRefinement {
    CPencilPoint* start = nullptr;
    CPencilPoint* end = nullptr;
    CPencilEdge* edge = nullptr;
    CPencilEdgeNode* lowNode = PencilMarkers::None();
    CPencilEdgeNode* highNode = PencilMarkers::None();
    bool highSide = false;
    bool force = false;
    bool vertical = false;  // a side along Y at the start's x, else along X at the start's y
    bool pointFlag = true;
  };
  bool RefineEdge(CPencilGridCell& element, const EdgeRefinement& side, CPencilEdgeNode*& edgeStatus,
                  const CPencilBiTangentCriteria& criteria);
  bool SubdivideEdgeInterval(CPencilGridCell& element, const EdgeRefinement& side,
                             const CPencilBiTangentCriteria& criteria);
  // Splits a leaf quad into its four quadrants; every side of it is split at its midpoint, whoever owns it, the
  // quads disturbed across are queued and the four inner sides refined.
  void Split(CPencilCell& quad, const CPencilBiTangentCriteria& criteria);
  // Third stage: the busy grid cells refined row by row to the criteria, chained, and their refinement
  // discarded a fixed lag behind the current row; a later row that disturbs an earlier one steps back.
  bool SubdivideToTolerance(const CPencilBiTangentCriteria& criteria, const CStepCriteria* step,
                            CProgressScope& progress);
  // Drops ahead, on every core, the points that the refinement of rows [firstRow, lastRow) will likely ask
  // for, kept for `band`: the centre and side midpoints of every quad that a line of two contacts can cross,
  // level by level, and the bisection of the sides the criteria split. Nothing on one thread.
  void DropAhead(std::int32_t firstRow, std::int32_t lastRow, std::int32_t band,
                 const CPencilBiTangentCriteria& criteria);
  // The subdivision loop of one grid cell, until its work stack is empty.
  void SubdivideGridCell(CPencilGridCell& cell, const CPencilBiTangentCriteria& criteria,
                         const CStepCriteria& step, CProgressScope& progress);
  // Removes the grid cell's chains and turns their crossings back to unused.
  void Unchain(CPencilGridCell& cell);
  // Discards the grid cell's refinement, keeping its own sides, its chains and the points they use.
  void Kill(CPencilGridCell& cell, int& recycledPoints, int& freedSubCells);
  // Traces the crossings of one grid cell's leaves into chains.
  void Chain(CPencilGridCell& cell, const CStepCriteria& step);
  void ChainFromCell(CPencilGridCell& cell, CPencilCell& leaf, const CStepCriteria& step);

  // Last step of a run: gathers every grid cell's chains into the net's list and joins the pieces of one line,
  // across grid-cell borders and through two-crossing cells. Always true.
  bool PairChains();

  // Writes one chain as one profile of the builder raised by `dz`: closed chains closed, end extensions added
  // and step points dropped where a step is too long for the criteria (unless the cutter carries an
  // overthickness or `noChecks`), every move flagged by the plan's limits (all inside with `noChecks`).
  void WriteChain(ToolpathBuilder& builder, CPencilChain& chain, float dz, const CStepCriteria* criteria,
                  bool noChecks);
  // True when the cutter at the lower side of the link leans on a convex edge that it rolls off away from the
  // other side: its two contacts are then two edges of the part, round the end of a corner or off the part's
  // border, not two faces of a corner.
  bool LowerSideRollsOffEdge(const CPencilChainLink& link);
  // Appends to `stretches` the stretches of the chain between links whose lower side rolls off an edge; the
  // whole chain, ends and all, when it has none.
  void KeepCornerStretches(const CPencilChain& chain, CPencilChainList& stretches);
  // Narrows the bracket of every bare crossing of the chain by drops between its two points until they lie
  // closer than the pass tolerance, and takes for `a` a drop just beyond the narrowed bracket on `a`'s side:
  // the pass then runs within that tolerance of both faces of the corner.
  void NarrowLinkBrackets(CPencilChain& chain);
  // A point dropped beside (x, y) where the plan's cutter stands no higher than `z` (plus the clearance
  // allowance): the nearest such place along the normal (ox, oy) of a move, either way, no farther than
  // `reach`, found by bisection and taken just beyond; null when there is none within reach.
  CPencilPoint* DropBesideRise(double x, double y, double z, double ox, double oy, double reach);
  // Splits every move between two links that passes under the height the plan's cutter needs, at its deepest
  // probe, with a point dropped there; a move too short to split that still does is lifted over its lower end.
  // With `pencilHeights` the moves join the links' lower points and are probed with the pencil cutter itself.
  void AddClearancePoints(CPencilChain& chain, bool pencilHeights = false);
  // Inserts points dropped at midpoints between the links from `from` to `to` until no step is too long.
  void AddStepPoints(CPencilChain& chain, CPencilLinkList::iterator from, CPencilLinkList::iterator to,
                     const CStepCriteria& criteria, bool report);

  // Finds one crossing between two points of a side: with an overthickness a bracket of two samples stored
  // as a pair node before `beforeNode`, else a bare mark.
  void BracketPencilCrossing(CPencilEdgeNode*& statusWord, const CPencilPoint& low, const CPencilPoint& high,
                             CPencilEdge& edge, CPencilEdgeNode* beforeNode,
                             const CPencilBiTangentCriteria& criteria);

  // The root comes first: a cell's parent chain reaches the net through it.
  CPencilGridCell root;
  CPencilNetPlan* plan = nullptr;
  CWeave weave;
  double overthickness = 0.0;
  double minHorizontalStep = -1.0;
  std::int32_t columns = 0;
  std::int32_t rows = 0;
  std::vector<CPencilGridCell, HeapAllocator<CPencilGridCell>> gridCells{ThreadHeapAllocator<CPencilGridCell>()};
  std::int32_t nextCellId = 0;
  CPencilPoint* freePoints = nullptr;
  std::list<std::vector<CPencilPoint, HeapAllocator<CPencilPoint>>,
            HeapAllocator<std::vector<CPencilPoint, HeapAllocator<CPencilPoint>>>>
      pointBlocks{ThreadHeapAllocator<std::vector<CPencilPoint, HeapAllocator<CPencilPoint>>>()};
  std::int32_t pointsLeft = 0;
  std::list<std::vector<CPencilSamplePair, HeapAllocator<CPencilSamplePair>>,
            HeapAllocator<std::vector<CPencilSamplePair, HeapAllocator<CPencilSamplePair>>>>
      pairBlocks{ThreadHeapAllocator<std::vector<CPencilSamplePair, HeapAllocator<CPencilSamplePair>>>()};
  std::int32_t pairsLeft = 0;

private:
  // The owner's own step limits handed to Run, which its pieces and chain output are judged with.
  const CStepCriteria* stepCriteria_ = nullptr;
  // Drops on every core, and those made ahead of the subdivision; made by Run.
  std::unique_ptr<CPencilNetDrops> drops_;
};
