#pragma once
// The weave: a planar region at one height held as covered intervals on two families of parallel lines, the
// fibres. Family 0 has its fibres at fixed X running along Y, family 1 at fixed Y running along X. A contact
// fill leaves on each fibre the tool-centre positions at which the weave's cutter, its tip at the Z level,
// touches the part; after Invert the intervals hold the free positions instead. The repair makes the two
// families agree, the crossing graph links the interval ends inside the grid's cells into the region's
// boundary loops, and the gap and deviation measures compare and close regions.
//
// A weave is a value owned by one plan run on one thread; its storage comes from that thread's heap.

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/WeaveInterval.h"
#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Machining/BoxSets/SurfaceFeeds.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"
#include "Machining/Weave/WeaveProbe.h"
#include "Runtime/Memory/HeapAllocator.h"

struct CFibreContactTool;
struct CIntervalF;

class ToolBoxSet;
class ToolpathBuilder;
class EvaBoxSet;
class EvaSurfaceCollection;
class CProgressScope;

template <class T>
using WeaveVector = std::vector<T, HeapAllocator<T>>;

struct CFloatRange {
  float lo = 0.0f;
  float hi = 0.0f;
};

struct CWeaveNode;

class CWeaveFibre {
public:
  CWeaveFibre() = default;
  explicit CWeaveFibre(const HeapAllocator<CWeaveInterval>& allocator) : intervals(allocator) {}

  WeaveVector<CWeaveInterval> intervals;  // ascending, pairwise disjoint
  int32_t firstLoMark = -1;               // the repair's mark of the first interval's lo (-1 without intervals)
  int32_t lastHiMark = -1;                // the repair's mark of the last interval's hi
  float coordinate = 0.0f;                // X for family 0, Y for family 1

  // Union insert: overlapping and touching intervals merge; a coinciding end keeps the contact already there.
  bool AddInterval(const CWeaveInterval& interval);
  bool CoversPoint(float c) const;
  bool CoversRange(float a, float b) const;
  // The complement within `full` (the fibre's extent); with markContacts every interior end counts as a contact.
  void Invert(const CWeaveInterval& full, bool markContacts);

  // Closes the gaps of the listed loops (or of the unlisted ones) and returns the length left open.
  float FillSelectedGaps(std::span<const std::pair<int32_t, int32_t>> loops, bool selectUnlisted, CFloatRange extent);
  // Lowers best (a squared distance, -1 for none) by the nearest position at x in the wanted state, v being the
  // squared distance across to this fibre.
  void UpdateStateDistance(float v, CFloatRange extent, float& best, float x, bool wantCovered) const;
};

// What the contact fills of one fibre family did: fibres within reach of an element, exact contacts computed.
struct CWeaveFillCounts {
  int64_t visited = 0;
  int64_t exact = 0;
  void Add(const CWeaveFillCounts& o) {
    visited += o.visited;
    exact += o.exact;
  }
};

// The fibres a contact fill may change: fibres first..last of a family, fibre `first` at fibres[0], and where the
// fill counts what it did. A worker of a banded fill holds copies of its run of fibres.
struct CWeaveFibreBand {
  CWeaveFibre* fibres = nullptr;
  int first = 0;
  int last = -1;
  CWeaveFillCounts* counts = nullptr;
};

class CWeaveFibreSet {
public:
  CWeaveFibreSet() = default;
  explicit CWeaveFibreSet(const HeapAllocator<CWeaveFibre>& allocator) : fibres(allocator) {}

  WeaveVector<CWeaveFibre> fibres;  // may hold more than count entries; the first count are in use
  float spreadLo = kEmptyRangeLoF;  // coordinate of the first fibre
  float spreadHi = kEmptyRangeHiF;  // coordinate of the last fibre
  int32_t count = 0;
  uint8_t orientation = 0;          // 0: fibres at fixed X along Y; 1: at fixed Y along X
  float extentLo = kEmptyRangeLoF;  // where every fibre starts and ends along its direction
  float extentHi = kEmptyRangeHiF;
  CWeaveFillCounts counts;

  // Evenly spaced fibres over [lo, hi]; raises 8004 for a spacing that is not positive and finite.
  void LayoutFibres(CFloatRange range, float spacing, CFloatRange extent, uint8_t orientationIn);
  void CopyLayout(const CWeaveFibreSet& other);
  void Resize(size_t size);
  // Fibres i < min(count, other.count) take the other's intervals and border marks.
  void CopyIntervals(const CWeaveFibreSet& other);
  void UniteWith(const CWeaveFibreSet& other);
  void ClearIntervals();
  void Invert(bool markContacts);
  // Widens the two ranges by the stretches between the first and the last interval of every fibre that has two.
  void GapExtents(CFloatRange& along, bool& foundAlong, CFloatRange& across, bool& foundAcross) const;

  float GetFibreCoordinate(int i) const { return fibres[static_cast<size_t>(i)].coordinate; }
  CFloatRange Extent() const { return {extentLo, extentHi}; }
  // The first fibre with coordinate >= range.lo and the last with coordinate <= range.hi.
  bool FibreRange(CFloatRange range, int& first, int& last) const;
  int CellBelow(float c) const;
  int NearestFibre(float c) const;

  // Contact fills of one element into the fibres near it (the across range grown by the radius).
  void PushSegment(CFloatRange across, float radius, CFloatRange along, const CVector3f& p, const CVector3f& q,
                   const CCutterShape& cutter, double zLevel, bool upward);
  void PushTriangle(CFloatRange across, float radius, CFloatRange along, const CVector3f& a, const CVector3f& b,
                    const CVector3f& c, const CCutterShape& cutter, double zLevel);
  // The same with the cutter's contact bands built beforehand.
  void PushSegment(CFloatRange across, float radius, CFloatRange along, const CVector3f& p, const CVector3f& q,
                   const CFibreContactTool& tool, const CCutterShape& cutter, double zLevel, bool upward);
  void PushTriangle(CFloatRange across, float radius, CFloatRange along, const CVector3f& a, const CVector3f& b,
                    const CVector3f& c, const CFibreContactTool& tool, const CCutterShape& cutter, double zLevel);
  // The triangle's contacts into the band's fibres only; the set gives the layout.
  void PushTriangleInBand(const CWeaveFibreBand& band, CFloatRange across, float radius, CFloatRange along,
                          const CVector3f& a, const CVector3f& b, const CVector3f& c, const CFibreContactTool& tool,
                          const CCutterShape& cutter, double zLevel) const;
  // Every fibre in use as one band.
  CWeaveFibreBand WholeBand() { return {fibres.data(), 0, count - 1, &counts}; }
  // Line-query fills: every fibre as a line through the set's cover query.
  // Mode +1: inside or within the offset, 0: inside, -1: inside and clear of it; `zRange` limits the elements.
  void FillFromLineQuery(ToolBoxSet& set, double offset, int mode, bool invert, const CIntervalF* zRange);
  void FillFromCutterLineQuery(ToolBoxSet& set, std::span<const CLevelRadius> levels);

  // The nodes of this family's interval ends strictly inside the crossing family (whose last index is given).
  void CollectNodes(std::vector<CWeaveNode>& nodes, int32_t crossingLast) const;

  CWeaveFibre& operator[](int i) { return fibres[static_cast<size_t>(i)]; }
  const CWeaveFibre& operator[](int i) const { return fibres[static_cast<size_t>(i)]; }
};

class CWeave;

// One interval end strictly inside the crossing family's range: a vertex of the region's boundary.
struct CWeaveNode {
  bool familyZero = true;
  bool isHighEnd = false;
  int32_t fibre = 0;
  int32_t interval = 0;
  int32_t cell = 0;     // the row (family-0 end) or column (family-1 end) of the cell the end lies in
  int32_t next = -1;    // the node the boundary reaches next
  int32_t bridge = -1;  // -2: leaves a cell crossed more than once; >= 0 a bridge record
  bool keepFlag = false;

  struct Key {
    int32_t column = 0, row = 0;
    auto operator<=>(const Key&) const = default;
  };
  // The cell the boundary enters on leaving the node, and the one it comes from.
  static Key OutKey(const CWeaveNode& n);
  static Key InKey(const CWeaveNode& n);
  static CVector2f Point(const CWeaveNode& n, const CWeave& weave);
  static const CWeaveFibre& Fibre(const CWeaveNode& n, const CWeave& weave);
  static CWeaveFibre& Fibre(const CWeaveNode& n, CWeave& weave);
  static int32_t LoopMark(const CWeaveNode& n, const CWeave& weave);
  static void SetLoopMark(const CWeaveNode& n, CWeave& weave, int32_t mark);
  static const CCutterContact& Contact(const CWeaveNode& n, const CWeave& weave);
  static bool IsContact(const CWeaveNode& n, const CWeave& weave);
  static CVector3d ContactOffset(const CWeaveNode& n, const CWeave& weave);
  static CVector3d ContactNormal(const CWeaveNode& n, const CWeave& weave);
  static bool ContactAboveSegment(const CWeaveNode& n, const CWeave& weave, int32_t segment, bool strict);
};

// A loop group entry: (loop index, start node).
using CWeaveLoopEntry = std::pair<int32_t, int32_t>;
using CWeaveLoopGroup = std::vector<CWeaveLoopEntry>;

class CWeave : public CWeaveProbeSource, public CWeaveFeedTarget, public CHorizStockWeave {
public:
  // The empty weave: no fibres, no cutter, level 0, an empty box.
  CWeave();
  ~CWeave() override;
  CWeave(const CWeave& other);
  CWeave& operator=(const CWeave& other);

  static CWeave ConstructEmpty() { return CWeave(); }
  // Fibres `spacing` apart over the set's box widened by spacing + max(margin, 0); the box stays empty.
  void ConstructOverBox(const ToolBoxSet& set, float margin, float spacing);
  // The same over an explicit XY box (what ConstructOverBox does with the set's).
  void ConstructOverRect(const CBox3f& box, float margin, float spacing);

  // Takes the other's layout, cutter, level, box, chord tolerance and direction; surviving fibres keep their
  // intervals.
  void CopySetup(const CWeave& other);
  // True when both weaves have the same fibre counts and coordinates.
  bool SameLayout(const CWeave& other) const;
  void CopyCoverage(const CWeave& other);
  void UniteWith(const CWeave& other);
  void ClearIntervals();
  void Invert(bool markContacts);
  void Normalise();
  void ReconcileCrossing(int i, int j);
  // The box around the inner gaps of both families, widened by the margin; untouched when a family has none.
  void SetBoxAroundGaps(float margin);

  // Contact filling.
  void AddSegment(const CVector3f& p, const CVector3f& q);
  void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) override;
  // direction 1: clockwise (an arc in the vertical plane: its upper half), 0: the other way.
  void OnArc(int direction, const CVector3f& start, const CVector3f& centre, const CVector3f& end);
  void OnArcOtherLayout(int direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end);
  // The surfaces' triangles at level z. With more than one thread (MachineThreads(), or `threads` when positive)
  // each thread fills its own run of fibres of both families from the whole feed, so every fibre meets the
  // triangles in the one-thread order and the weave comes out the same at any count.
  void SetZLevelAndAddSurfaces(double z, EvaSurfaceCollection& surfaces, CProgressScope& progress, int threads = 0);
  // False when the triangle misses the box or stays at or below the level; else the cutter's reach about it.
  bool TriangleReach(const CVector3f& a, const CVector3f& b, const CVector3f& c, float& reach) const;
  // A triangle's contacts, with its reach, into one band of each family.
  void PushTriangleInBands(const CVector3f& a, const CVector3f& b, const CVector3f& c, float reach,
                           const CWeaveFibreBand (&bands)[2]) const;

  // Line-query filling.
  void FillFromToolBoxSet(ToolBoxSet& set, float offset, int mode, bool invert, const CIntervalF* zRange);
  void FillFromToolBoxSetSigned(ToolBoxSet& set, float offset, bool invert);
  void FillFromCutterLineQuery(ToolBoxSet& set, std::span<const CLevelRadius> levels);

  // Repair, crossing graph and profiles.
  static bool RepairPass(CWeaveFibreSet& self, const CWeaveFibreSet& other, bool mergeAcrossCells);
  void Repair(bool mergeAcrossCells);
  void BuildCrossingGraph(std::vector<CWeaveNode>& nodes, std::vector<int32_t>& ambiguous, bool mergeAcrossCells);
  void ResolveCell(std::vector<CWeaveNode>& nodes, int32_t first, std::vector<CWeaveLinkPair>& bridges,
                   EvaBoxSet* surfaces, std::span<ToolBoxSet* const> toolSets, bool pairNext);
  int32_t CollectLoops(std::vector<CWeaveLoopGroup>& groups, std::vector<CWeaveNode>& nodes);
  // Every grouped loop, group by group, closed (its first point repeated at the end).
  std::vector<std::vector<CVector2f>> ProfileLoops();
  void ToProfiles(ToolpathBuilder& builder, double z);

  // Gaps and deviation.
  float FillSelectedGaps(std::span<const CWeaveLoopEntry> loops, bool selectUnlisted);
  float Deviation(const CWeave& other, float extra) const;
  float NearestInState(CVector2f p, int32_t a, int32_t b, bool swapFamilies, bool wantCovered) const;

  // The tool box traversal's visitor: the weave's box filters, arcs come whole and are split here.
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;
  bool AcceptsBox(const CBox3f& b, unsigned sides) const;
  static void AddVertex(const CVector3f&) {}
  void AddSegment(const CVector3f& p, const CVector3f& q, bool, int) { AddSegment(p, q); }
  void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool, int) {
    OnArc(clockwise ? 1 : 0, start, centre, end);
  }
  void AddVerticalArc(bool upper, const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool, int) {
    OnArcOtherLayout(upper ? 1 : 0, start, centre, end);
  }

  // What probes, feeds and the stock model read of the weave.
  const CCutterShape& WeaveCutter() const override { return cutter; }
  double WeaveLevel() const override { return zLevel; }
  double WeaveZLevel() const override { return zLevel; }
  float FibreCoordinate(int family, int index) const override;
  std::unique_ptr<WeaveContactCalculator> NewContactCalculator(const CCutterShape& shape) const override;
  const CBox3f& WeaveBox() const override { return box; }

  CWeaveFibreSet families[2];
  CCutterShape cutter;  // the tool whose contact defines coverage
  double zLevel = 0.0;  // tool tip height of contact fills
  CBox3f box;           // elements are pushed only when their XY box meets this box
  float gapMeasure = 0.0f;
  double chordTolerance = -1.0;  // fed arcs are split into chords within it; <= 0: one chord
  bool upward = false;           // heights of fed segments measured downward from the level

private:
  // The cutter's contact bands, rebuilt when the cutter changes (made before a banded fill's workers start).
  const CFibreContactTool& ContactTool() const;
  void FillInBands(EvaSurfaceCollection& surfaces, CProgressScope& progress, int threads);
  mutable std::shared_ptr<const CFibreContactTool> contactTool_;
};

// The source location the weave's internal failures name: the repair that does not settle, a layout spacing
// that is not positive and finite, a deviation between different layouts, a crossing graph whose links do not
// close into loops.
inline constexpr const char* kWeaveSourceFile = "Machining\\Weave\\Weave";
inline constexpr int kWeaveRepairLine = 40;
inline constexpr int kWeaveLayoutLine = 41;
inline constexpr int kWeaveDeviationLine = 42;
inline constexpr int kWeaveLoopLine = 43;

// The stock left at levels (highest first) into a weave: each level at or above the weave's with the cutter's
// radius at its height, the cover found by the cutter line query on a cache weave that takes the target's set-up
// whenever its layout differs, united into the target; true when any level was taken.
bool FeedStockIntoWeave(CWeave& target, CWeave& cache, ToolBoxSet& set, std::span<const double> levels);
void UniteLevelCover(CWeave& target, CWeave& cache, ToolBoxSet& set, std::span<const CLevelRadius> levels);
