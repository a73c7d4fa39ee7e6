#pragma once
// The area-offset engine: a region of the XY plane held as the boundary pieces that cross a sparse grid of
// scan cells between the fibres of an embedded weave, turned into closed profiles and passes offset after
// offset. Family 0 of the weave gives the columns (x(j)), family 1 the rows (y(i)); cell (j, i) covers
// x(j-1) < x <= x(j), y(i-1) < y <= y(i) and carries the pieces on its top and right sides and on the split
// lines that subdivide it. Bit 31 of a point's contact code marks it outside the region.
//
// Pipeline of one offset: AdvanceOffset (not for the first pass), Reset, BuildOffsetField,
// CollectScanPieces, ScanPiecesToProfiles, LabelPiecesByRegion with the region copies, MakePassesFromProfiles.
// An engine belongs to one plan run on one thread; its lists allocate from that thread's heap.

#include <cstdint>
#include <functional>
#include <list>
#include <utility>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/AreaOffset/AreaStrengthMemo.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/CutterQueries/ToolBoxOwnMarks.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Memory/HeapAllocator.h"

class CProgressScope;
class ToolpathBuilder;

template <class T>
class CAreaList : public std::list<T, HeapAllocator<T>> {
public:
  CAreaList() : std::list<T, HeapAllocator<T>>(ThreadHeapAllocator<T>()) {}
};

// What the engine asks of the plan that owns it: drops of its tool, its area criterion and its heights.
class CAreaOffsetPlan {
public:
  virtual ~CAreaOffsetPlan() = default;
  virtual CCutterLocation DropCutterAt(const CVector2d& point) = 0;
  // The drops at every point; a plan that can drop on several threads at once overrides it.
  virtual void DropCuttersAt(const std::vector<CVector2d>& points, std::vector<CCutterLocation>& drops) {
    drops.clear();
    for (const CVector2d& p : points) drops.push_back(DropCutterAt(p));
  }
  // Negative when the contact fails the plan's area criterion of that window (0 or 1).
  virtual double AreaStrength(const CCutterLocation& contact, int window) = 0;
  virtual bool HasReferenceModel() const { return false; }
  // With a reference model: the reference's code replaces the contact's when it lies higher; the difference.
  virtual double ContactAgainstReference(CCutterLocation& contact) {
    (void)contact;
    return 0.0;
  }
  // The strength of each dropped location in window 0, measured as ClassifyDropped measures it (against the
  // reference model where there is one); a plan that can test on several threads at once overrides it.
  virtual void AreaStrengthsOf(const std::vector<CCutterLocation>& drops, std::vector<double>& strengths) {
    strengths.clear();
    for (const CCutterLocation& drop : drops) {
      CCutterLocation probe = drop;
      if (HasReferenceModel()) ContactAgainstReference(probe);
      strengths.push_back(AreaStrength(probe, 0));
    }
  }
  // True when the offset field's distance queries may run on several threads at once for this plan.
  virtual bool FieldQueriesInParallel() const { return false; }
  virtual double PosZLo() const = 0;
  virtual double PosZHi() const = 0;
  virtual double ToolThicknessZ() const = 0;
  // The lowest z of the plan's machining model; the engine's weave works 10 below it.
  virtual double ModelFloor() const = 0;
};

// Implemented by the plans that count the cell subdivisions the offset field refuses at its limit.
class CRefusedSplitCounter {
public:
  virtual ~CRefusedSplitCounter() = default;
  virtual void CountRefusedSplit() = 0;
};

inline constexpr uint32_t kScanOutsideBit = 0x80000000u;
inline bool IsOutside(const CCutterLocation& c) { return (c.contact.code & kScanOutsideBit) != 0; }
inline void MarkOutside(CCutterLocation& c) { c.contact.code |= kScanOutsideBit; }
inline void ClearOutsideMark(uint32_t& code) { code &= ~kScanOutsideBit; }

struct CScanPoint {
  CCutterLocation location;
  float value = 0.0f;
};
using CScanPointList = CAreaList<CScanPoint>;

struct CScanPiece;

// End kinds: 0 continuation, 1 real end, 2 real end standing on its neighbour point, 3 real end on a
// vertical step at `height`, 4 real end of the set-up region not measured against a previous pass. Laid out
// in 24 bytes: an area detection stores two ends for each of millions of pieces.
struct CScanPieceEnd {
  int8_t kind = 0;
  bool nextAtStart = false;
  int32_t chainIndex = -1;
  double height = 0.0;
  CScanPiece* next = nullptr;

  bool IsCrossing() const { return kind != 0; }
  void MakeReal(int32_t k) {
    kind = static_cast<int8_t>(k);
    next = nullptr;
  }
};

struct CScanPiece {
  CScanPointList points;
  CScanPieceEnd start;
  CScanPieceEnd end;
  int32_t regionLabel = -1;

  CScanPiece() = default;
  CScanPiece(const CScanPiece& o) = default;
  CScanPiece(CScanPiece&& o) = default;
  CScanPiece& operator=(const CScanPiece& o);
  CScanPiece& operator=(CScanPiece&& o) = default;

  CScanPieceEnd& End(bool atStart) { return atStart ? start : end; }
  const CScanPieceEnd& End(bool atStart) const { return atStart ? start : end; }
  // The point that stands for an end (see the end kinds).
  CCutterLocation EndPoint(bool atStart) const;
  void CopyFrom(const CScanPiece& source, CScanPointList* pool);
  CScanPointList::iterator InsertPoint(CScanPointList::iterator position, const CScanPoint& point,
                                       CScanPointList* pool);
  void Thin(CScanPointList* pool);
};

class CScanPieceList : public CAreaList<CScanPiece> {
public:
  void ResetLinks();
  void ClearEndLinks();
  void CopyFrom(const CScanPieceList& source, CScanPointList* pool);
  void Recycle(CScanPointList* pool);
  void AddPiece(const CCutterLocation& start, bool startReal, const CCutterLocation& end, bool endReal,
                bool kind4Ends, CScanPointList* pool);
  void PromoteOutsideEnds();
};

struct CSplitLine {
  CScanPieceList pieces;
  double coordinate = 0.0;
};

struct CScanCell {
  int32_t column = 0;
  int32_t row = 0;
  int32_t bottomFlag = 0;  // set-up: the cell below has pieces on the shared side; later the carried label
  int32_t xSplitCount = 0;
  CCutterLocation corner;
  float cornerValue = 0.0f;
  bool cornerComputed = false;
  CScanPieceList topEdge;
  CScanPieceList rightEdge;
  std::vector<CSplitLine> splitLines;  // lines of constant x ascending, then of constant y ascending

  bool CornerInside() const { return !IsOutside(corner); }
  bool HasPieces() const;
  void CopyScalars(const CScanCell& source);
  void CopyFrom(const CScanCell& source, CScanPointList* pool);
  void TakeFrom(CScanCell& source);
  void RecyclePieces(CScanPointList* pool);
  void InsertSplitLine(size_t index, double coordinate, CScanPieceList& pieces);
};
using CScanCellList = CAreaList<CScanCell>;

struct COffsetParameters {
  bool mode = false;  // area detection
  double endpointTolerance = 0.0;
  double contactNormalChangeSquared = 0.0;
  double offset = -1.0;
  double distanceCap = 0.0;
  double cellReach = 0.0;
  double zScale = 1.0;
  double maxVerticalStep = 0.0;
  double minHorizontalStep = 0.0;
  double endpointOffsetTolerance = 0.0;
  double nearMidpointBound = -1.0;
  double farMidpointBound = -1.0;
  double contactChordChangeSquared = -1.0;
  double parallelnessConnect = -1.0;
  int32_t cellSubdivisionLimit = -1;
  bool useInsideIntervals = false;
  bool fromPassesFlag = false;
  bool thinPieces = false;

  // The offset-mode parameters of a plan: offset a0, weave step w and the named tolerances.
  static COffsetParameters ForOffset(double offset, double weaveStep, double endpointOffsetTolerance,
                                     double minHorizontalStep, double maxVerticalStep);
  // The least step refinement inserts points at: in offset mode a step of 0 stops below the endpoint
  // tolerance, since coinciding points would be inserted for ever.
  double MinStep() const;
};

struct CScanChain {
  int32_t flags = 0;  // bit 0: a crossing of a kind other than 4; bit 1: one of kind 4
  CScanPiece* firstPiece = nullptr;
  bool atStart = false;
  int32_t row = 0;
  CScanCell* cell = nullptr;
  int32_t listTag = -1;  // -1 top edge, -2 right edge, k >= 0 split line k
  int32_t regionIndex = -1;
};
using CScanRegion = std::vector<int32_t>;

// A segment of a piece too short to refine further: its end point and the segment's band intervals.
struct CShortSegment {
  CScanPointList::iterator end;
  std::vector<CInterval> bands;
};

// One piece's refinement along its fibre, taken a step at a time so that the pieces of a row can go together.
struct CFibreRefinement {
  CScanPiece* piece = nullptr;
  int direction = 0;
  double fixed = 0.0;
  std::vector<CShortSegment> shorts;
  CScanPointList::iterator cur, stop;
  int alternation = 0;
  bool done = true;
  CVector2d dropAt;  // the point the last step asks for, to go before the one after `cur`
  int64_t queries = 0;
};

class CAreaOffsetEngine;

// One side of a sub-cell: a stretch of a piece list.
struct CSubCellSide {
  CScanPieceList* list = nullptr;
  CScanPieceList::iterator first;
  CScanPieceList::iterator last;  // past the end
  bool Empty() const { return first == last; }
};

struct CSubCrossing {
  CScanPiece* piece = nullptr;
  bool isStart = false;
};

struct CSplitRequest {
  double coordinate = 0.0;
  bool constantX = false;  // a line of constant x (else of constant y)
  int32_t unused = 0;
};

struct CSplitResult {
  bool found = false;
  bool strength = false;
};

struct CStepTest {
  bool exceeded = false;
  bool strength = false;
};
CStepTest TestStep(const CStepCriteria& criteria, const CCutterLocation& a, const CCutterLocation& b);

struct CCrossingLink {
  CSubCrossing from, to;
};

// A split query asked ahead of its turn on a worker: its set queries walk with the worker's own marks, the links
// its pairing makes are kept in `links` instead of being written on the pieces (a neighbour's query pairs some
// of the same ends), and the strengths it needs are read from the field's memo, those not there listed.
struct CSplitAhead {
  CToolBoxOwnMarks* marks = nullptr;
  std::vector<CCrossingLink> links;
  std::vector<CCutterLocation> missingStrengths;
  int64_t queries = 0;
};

struct CSubCell {
  int32_t column = 0, row = 0;
  double xLo = 0.0, xHi = 0.0, yLo = 0.0, yHi = 0.0;
  CSubCellSide top, right, bottom, left;
  bool corner = false;
  std::vector<CSubCrossing> crossings;

  void CollectCrossings();
  // Without `ahead` the links are written on the pieces, as every query on the plan's thread does.
  void PairCrossings(const COffsetParameters& params, ToolBoxSet* set, const CStepCriteria* criteria,
                     CAreaOffsetEngine& engine, CSplitAhead* ahead = nullptr);
  CSplitResult SplitQuery(CSplitRequest& request, const COffsetParameters& params, ToolBoxSet* set,
                          const CStepCriteria* criteria, CAreaOffsetEngine& engine, CSplitAhead* ahead = nullptr);
  CSplitResult StepChecks(CSplitRequest& request, const COffsetParameters& params, ToolBoxSet* set,
                          CAreaOffsetEngine& engine, const CStepCriteria& criteria, CSplitAhead* ahead);
  bool MidpointChecks(CSplitRequest& request, const COffsetParameters& params, ToolBoxSet* set,
                      const CSplitAhead* ahead);
  // The crossing the pairing linked crossing k to: from the pieces, or from the query's own links when ahead.
  bool LinkedTo(size_t k, const CSplitAhead* ahead, CSubCrossing& to) const;
  bool TooManyCrossings(CSplitRequest& request, const COffsetParameters& params);
  void PlaceSplit(CSplitRequest& request, bool useDefault, const CCutterLocation& a, const CCutterLocation& b,
                  const COffsetParameters& params);
  void DefaultSplit(CSplitRequest& request, const COffsetParameters& params);
};

// The split queries of one cell asked ahead: one for each sub-cell with crossings, in the field's order.
struct CCellAnswer {
  CSplitRequest request;
  CSplitResult result;
  CSplitAhead ahead;
};
struct CCellAnswers {
  bool valid = false;
  std::vector<CCellAnswer> queries;
};

// The window of one cell: its neighbours, the sides it shares with them and its sub-cells.
class CCellWindow {
public:
  // `below` is the previous row's list (or none), searched forward from `belowCursor`, which moves along.
  CCellWindow(CAreaOffsetEngine& engine, CScanCellList& row, CScanCellList::iterator cell, CScanCellList* below,
              CScanCellList::iterator* belowCursor);

  void BuildSubCells(bool collect);
  bool CornersConsistent() const;
  void ClearPairingLinks();
  void Split(bool constantX, int lineIndex, double coordinate, const COffsetParameters& params, ToolBoxSet* set);
  CSubCell& SubCellAt(int column, int row) { return subCells[static_cast<size_t>(row * columns + column)]; }

  CAreaOffsetEngine& engine;
  CScanCell* cell;
  CScanCell* left = nullptr;
  CScanCell* below = nullptr;
  CScanPieceList* bottomList;
  CScanPieceList* leftList;
  CScanPieceList spareBottom, spareLeft;
  CSubCell whole;
  std::vector<CSubCell> subCells;
  int columns = 1, rows = 1;
};

// A region label and the engine its pieces go to.
struct CRegionTarget {
  int32_t label = -1;
  CAreaOffsetEngine* engine = nullptr;
};

class CAreaOffsetEngine {
public:
  CAreaOffsetEngine();
  ~CAreaOffsetEngine();
  CAreaOffsetEngine(const CAreaOffsetEngine&) = delete;
  CAreaOffsetEngine& operator=(const CAreaOffsetEngine&) = delete;

  static void ConstructEmpty(CAreaOffsetEngine& engine);
  // Weave over the set's box, filled with the set's cover (grown by fillOffset), the reference sets' tools
  // taken out, repaired; the weave works 10 below the plan's model.
  void ConstructOverToolBoxSet(CScanPointList* pool, float stepIn, float fillOffset, float extraMargin,
                               CAreaOffsetPlan* planIn, ToolBoxSet& set,
                               const std::vector<EvaluatorHolder<ToolBoxSet>>* references);

  // Cells and side pieces from the weave's covered intervals.
  void SetUp(bool kind4Ends);
  // Before an advance: the row fibres cover only the band within reach + 2 steps of the set (the previous
  // ring), so cells are made near the front only and the region's deep interior is never stored. After area
  // detection the band keeps within the rows' cover the area was detected in.
  void CoverRowsNear(ToolBoxSet& set, double reach, double chordTolerance);
  int32_t Reset();

  // Offset advance.
  void AdvanceOffset(const COffsetParameters& params, ToolBoxSet* set, CProgressScope& progress);
  void ExtendRow(CScanCellList& row, int i, CScanCellList* below);
  void EvaluateRow(CScanCellList& row, int i, CScanCellList* below, const COffsetParameters& params, ToolBoxSet* set,
                   CProgressScope& progress);
  void PromoteOutsideEndsOfRow(CScanCellList& row);
  void SplitRow(CScanCellList& row, int i, CScanCellList* below, const COffsetParameters& params, ToolBoxSet* set,
                CProgressScope& progress);
  void PruneRow(CScanCellList& row, int i, CScanCellList* below);
  // Whether a row's pieces are refined together, their drops and queries on every core.
  bool RefinesTogether(const COffsetParameters& params, const ToolBoxSet* set) const;
  // The refinements step by step, each round's drops made together; each piece gets the points and short
  // segments its own refinement would give.
  void RefineTogether(std::vector<CFibreRefinement>& work, const COffsetParameters& params, ToolBoxSet* set);
  void RecycleAllPieces();
  void EnsureCornerContact(CCutterLocation& contact, bool& computed, const CVector2d& point);

  // Point evaluation.
  CScanPoint EvaluatePoint(const CVector2d& xy, const COffsetParameters& params, ToolBoxSet* set,
                           bool requireCovered);
  // Area detection: the plan's test of a location dropped already.
  CScanPoint ClassifyDropped(const CCutterLocation& location, bool requireCovered);
  // The same with the strength measured already (window 0, no cover required).
  static CScanPoint ClassifiedPoint(const CCutterLocation& location, double strength);
  bool PointInCoveredArea(const CVector2d& point) const;
  // The field value of a tool position (offset mode): distance minus offset, or the signed distance.
  float FieldValue(const CCutterLocation& c, const COffsetParameters& params, ToolBoxSet* set) const;
  // Distance-mode values of the tips, on several threads over a built set; equal to FieldValue's.
  std::vector<float> FieldValuesShared(const std::vector<CVector3d>& tips, const COffsetParameters& params,
                                       ToolBoxSet* set) const;

  // Offset field. The plan's window-0 strength of a location, measured once per field.
  double AreaStrengthOf(const CCutterLocation& location) {
    return strengthMemo.Get(location, [&] { return plan->AreaStrength(location, 0); });
  }
  int BuildOffsetField(const COffsetParameters& params, ToolBoxSet* set, const CStepCriteria* criteria,
                       CProgressScope& progress);
  // Whether the field's split queries are asked ahead, a row's cells on every core.
  bool AsksSplitsAhead(const COffsetParameters& params, const ToolBoxSet* set) const;
  // The split queries of every cell of the row as it stands, asked on every core: each cell's as the field
  // would ask them on its turn (none where its crossings do not pair, which its turn then reports).
  void AskRowAhead(CScanCellList& row, CScanCellList* below, const COffsetParameters& params, ToolBoxSet* set,
                   const CStepCriteria* criteria, std::vector<CCellAnswers>& answers);
  // `ask(k, marks)` for k below count on every core, `block` at a time; each k that `measureMissing(k)` says
  // needed strengths the memo lacked (which it measures on this thread) is asked again.
  void AskTogether(size_t count, const std::function<void(size_t, CToolBoxOwnMarks&)>& ask,
                   const std::function<bool(size_t)>& measureMissing, size_t block);
  // The strengths the query lacked, measured into the memo; whether there were any.
  bool MeasureMissingStrengths(const CCellAnswer& answer);

  // Chains and regions.
  int32_t CollectScanPieces(std::vector<CScanChain>& chains);
  int32_t ClearChainIndices();
  void ScanPiecesToProfiles(std::vector<CScanRegion>& regions, std::vector<CScanChain>& chains);

  // Passes.
  double MakePassesFromProfiles(ToolpathBuilder* builder, const CStepCriteria* criteria, WorkMsArray& points,
                                std::vector<WorkGridC>& polylines, const CScanRegion& region,
                                const std::vector<CScanChain>& chains);

  // Region labels and copies.
  void LabelPiecesByRegion(const std::vector<CScanChain>& chains);
  int CopyCells(std::vector<CScanCellList>& target, int32_t label);
  // Each target's region moved out of this engine (which may be one of the targets) into that target's cells,
  // the cells each keeps being those CopyCells keeps; pieces of other labels go back to the pool.
  void MoveRegions(const std::vector<CRegionTarget>& targets);
  void KeepRegion(int32_t label);
  // Everything of the source but its cells and counts.
  void TakeSettingsFrom(const CAreaOffsetEngine& source);
  void CopyFrom(CAreaOffsetEngine& source, int32_t label);

  // Small-profile removal.
  void RemoveChains(const std::vector<int32_t>& deletedChains);

  // Area detection.
  bool BuildCellsFromWeave(const COffsetParameters& params, CProgressScope& progress);

  // Helpers shared by the stages.
  CScanPoint MakePoint(const CCutterLocation& c, float value) const;
  CScanPoint DropPoint(const CVector2d& xy, const COffsetParameters& params, ToolBoxSet* set);
  float ColumnX(int j) const { return weave.families[0].GetFibreCoordinate(j); }
  float RowY(int i) const { return weave.families[1].GetFibreCoordinate(i); }
  int ColumnCount() const { return weave.families[0].count; }
  int RowCount() const { return weave.families[1].count; }
  size_t StoredCellCount() const;

  float step = 0.0f;
  CWeave weave;
  CAreaOffsetPlan* plan = nullptr;
  void* runContext = nullptr;
  CScanPointList* pointPool = nullptr;
  bool areaDetectMode = false;
  // Area detection: the row fibres' cover the area was detected in, which the bands before each advance keep to.
  CWeaveFibreSet detectedRowCover;
  std::vector<CScanCellList> rows;
  WorkMsArray passPoints;
  std::vector<WorkGridC> passPolylines;
  EvaluatorHolder<ToolBoxSet> referenceSet;
  int32_t offsetCount = 0;
  EntityList toolpathKeys;
  int32_t cellCount = 0;
  double weightedCellCount = 0.0;

  // Counts for the benchmarks: drops and distance queries since construction, point nodes allocated.
  int64_t dropCount = 0;
  mutable int64_t distanceQueryCount = 0;
  int64_t pointAllocations = 0;
  CAreaStrengthMemo strengthMemo;

  // Moves the list's point nodes to the pool (or allocates), as every point making does.
  CScanPointList::iterator PushPoint(CScanPointList& list, CScanPointList::iterator position, const CScanPoint& p);
  void RecyclePoints(CScanPointList& points);

private:
  // One thread's marks each for the capsule queries of RefineTogether.
  std::vector<CToolBoxOwnMarks> queryMarks_;
};

// The source location of a chain walk whose links do not close.
inline constexpr const char* kScanChainSourceFile = "Machining\\ScanPiecesToProfilesNew";
inline constexpr int kScanChainLine = 43;

// Piece list operations of the offset stages (consume the piece they are given).
// With `refined`, the list's pieces were refined already, in order, by those refinements.
void SplitAtOffset(CScanPieceList& list, int direction, double fixed, CAreaOffsetEngine& engine,
                   const COffsetParameters& params, ToolBoxSet* set, CFibreRefinement* refined = nullptr);
void BeginRefinement(CFibreRefinement& r, CScanPiece& piece, int direction, double fixed);
// Steps until one asks for a point (true, at r.dropAt) or the piece is done (false). With `marks` the capsule
// queries leave the set's marks alone, so that threads with marks of their own share a built set.
bool StepRefinement(CFibreRefinement& r, const COffsetParameters& params, ToolBoxSet* set, CToolBoxOwnMarks* marks);
void RefineAlongFibre(CScanPiece& piece, std::vector<CShortSegment>& shorts, int direction, double fixed,
                      CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set);
void AppendRefinedPiece(CScanPieceList& list, CScanPiece&& piece, int direction, double fixed,
                        CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set);
void AppendSplitPiece(CScanPieceList& list, CScanPiece&& piece, std::vector<CShortSegment>& shorts,
                      CAreaOffsetEngine& engine);
void AppendInsideRuns(CScanPieceList& list, CScanPiece&& piece, CAreaOffsetEngine& engine);
void AppendOutsideBandParts(CScanPieceList& list, CScanPiece&& piece, const std::vector<CInterval>& bands,
                            CAreaOffsetEngine& engine);
// Region labels of one list's runs: the label carried out of its end; split lines walk backwards, no carry.
int32_t LabelRuns(CScanPieceList& list, const std::vector<CScanChain>& chains, int32_t incoming);
void LabelSplitLineRuns(CScanPieceList& list, const std::vector<CScanChain>& chains, int32_t incoming);
// Closing the gaps a removed chain leaves on one side running from `start` to `corner`.
void CloseDeletedGaps(CScanPieceList& list, CScanPieceList::iterator first, CScanPieceList::iterator past,
                      bool startsInside, const CVector2d& start, const CCutterLocation& corner,
                      const std::vector<int32_t>& deleted, CAreaOffsetEngine& engine, int direction);
// Cuts the piece of the list that contains the point's coordinate (y for direction 1, x for 0).
void CutAt(CScanPieceList& list, const CVector2d& point, CAreaOffsetEngine& engine, int direction);
// Area detection: bisection until the criterion's changes of state are located, and the covered runs.
void BisectForAreaDetection(CScanPiece& piece, int direction, double fixed, CAreaOffsetEngine& engine,
                            const COffsetParameters& params);
void SplitAtStateChanges(CScanPieceList& list, CScanPiece&& piece, CAreaOffsetEngine& engine);
// A piece of a fibre to bisect: its points run along x (direction 0) or y (1) at the fixed other coordinate.
struct CDetectionPiece {
  CScanPiece* piece = nullptr;
  int direction = 0;
  double fixed = 0.0;
};
// The bisection of many pieces at once, each level's points dropped together: the points each piece's own
// bisection would place.
void BisectAllForAreaDetection(const std::vector<CDetectionPiece>& pieces, CAreaOffsetEngine& engine,
                               const COffsetParameters& params);
// A side's bisected pieces cut into their covered runs, runs meeting at a continuation joined.
void SplitBisectedForAreaDetection(CScanPieceList& list, CAreaOffsetEngine& engine);
// The band intervals of P -> Q: where the segment leaves the region.
std::vector<CInterval> BandIntervals(const CCutterLocation& p, const CCutterLocation& q,
                                     const COffsetParameters& params, ToolBoxSet* set);
// [lo, hi] parameter ranges of a-b that the set's closed elements cover.
std::vector<CInterval> LineCover(const CVector2d& a, const CVector2d& b, ToolBoxSet* set);
// The covered span of a fibre within [a, b], gaps inside it not kept; false when nothing meets the range.
bool CoveredSpanIn(const CWeaveFibre& fibre, float a, float b, float& lo, float& hi);
// Segment-to-set distance with the parameter of the closest place and the point there.
struct CIntersectResult {
  double distance = 0.0;
  double t = -1.0;
  CVector3d point;
};
// With `marks` the set is walked with that thread's marks, as StepRefinement's queries are.
CIntersectResult IntersectContacts(const CVector3d& a, const CVector3d& b, double cap, ToolBoxSet* set,
                                   double zScale, CToolBoxOwnMarks* marks = nullptr);
