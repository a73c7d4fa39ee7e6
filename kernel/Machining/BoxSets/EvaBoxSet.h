#pragma once
// The machining model of the part surfaces: besides the collection's areas, an XY cell grid over every vertex,
// edge and facet of them, each cell's lists sorted by height (highest first) so that a drop-cutter query can stop
// at the first element that cannot raise the cutter. The grid is sized to the memory budget: a count pass tallies
// every cell's entries, the estimate is checked against the budget, and the cells widen until it fits.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Machining/BoxSets/AttachedStockModel.h"
#include "Machining/BoxSets/BoxSetGrid.h"
#include "Runtime/Memory/HeapAllocator.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Evaluators/EvaSurfaceCollection.h"

class CBoxSetCounter;

// An edge, or the record whose side holds a facet, with the element's highest height inside the cell.
struct CBoxCellEntry {
  const CAreaEdge* record = nullptr;
  float height = 0.0f;
};

// The part of a flat entry array that belongs to one cell.
struct CCellSpan {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  std::uint32_t Size() const { return end - first; }
};

class EvaBoxSet : public EvaSurfaceCollection {
public:
  // The machining model: one area per member surface, under the work plane's rotation, and the stock model
  // attached over the members that are toolpath fragments.
  EvaBoxSet(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  // The drawing form the display collection builds on; it never builds a grid.
  EvaBoxSet(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth,
            bool releaseEntity);
  ~EvaBoxSet() override;

  // Covers the region grown by `margin` on every side with cells of about `width` (wider when memory is short).
  // Afterwards Built() tells whether a grid exists. Areas are prepared first where the walk would otherwise hand
  // over rotated copies, since the cells keep vertex addresses.
  void Build(const float xRange[2], const float yRange[2], float margin, const float zRange[2], float width,
             bool keepStockInCells, CProgressScope& progress);
  // For every cell and direction, how many cells a cutter above the cell's top height + margin may skip.
  void ComputeSkipSpans(float margin);
  // Advances the query stamp; when it would reach 2^28 it restarts at 1 and every record's mark is cleared.
  void NextQueryStamp();

  // Fill-pass sink.
  static constexpr bool kComputesHeights = true;
  void OnVertex(const CVector3f& v, std::int64_t cell) { AddVertex(v, cell); }
  void OnEdge(const CAreaEdge* record, std::int64_t cell, float height) { AddEdge(record, cell, height); }
  void OnFacet(const CAreaEdge* record, std::int64_t cell, float height, bool isFacet) {
    AddFacet(record, cell, height, isFacet);
  }
  void AddVertex(const CVector3f& v, std::int64_t cell);
  void AddEdge(const CAreaEdge* record, std::int64_t cell, float height);
  void AddFacet(const CAreaEdge* record, std::int64_t cell, float height, bool isFacet);

  // Read access for the queries.
  bool Built() const { return built_; }
  const BoxSetGrid& Grid() const { return grid_; }
  BoxSetGrid& Grid() { return grid_; }
  std::span<const CVector3f* const> CellVertices(std::int64_t cell) const;
  std::span<const CBoxCellEntry> CellFacets(std::int64_t cell) const;
  std::span<const CBoxCellEntry> CellOffsetFacets(std::int64_t cell) const;
  std::span<const CBoxCellEntry> CellEdges(std::int64_t cell) const;
  float TopHeight(std::int64_t cell) const { return topHeights_[static_cast<std::size_t>(cell)]; }
  // +x, -x, +y, -y; empty until computed.
  const std::array<std::int32_t, 4>& SkipSpan(std::int64_t cell) const { return skipSpans_[static_cast<std::size_t>(cell)]; }
  bool HasSkipSpans() const { return !skipSpans_.empty(); }
  float SkipMargin() const { return skipMargin_; }
  std::int32_t QueryStamp() const { return queryStamp_; }
  const std::vector<EvaTessArea*>& SpooledAreas() const { return spooledAreas_; }
  // The stock left by the toolpath fragments among the members, or null.
  CAttachedStockModel* AttachedStock() const { return attachedStock_.get(); }

  // Configuration by the creators.
  float floorHeight = 0.0f;
  // The grid keeps only the cells within twice the build's margin of the areas' boxes: the others would stay
  // empty, and a query whose reach leaves the grid there meets no area when it feeds every area instead.
  bool windowToAreas = false;
  double cutterRadius = 0.0;
  double cornerRadius = 0.0;
  // Threads a build may use, each filling its own band of grid rows; 0 takes MachineThreads(). The set comes out
  // the same at any count.
  int buildThreads = 0;
  // The threads a build uses: buildThreads, or MachineThreads() for 0.
  int BuildThreadCount() const;

  // The most bytes a build may take; 0 takes the machine's memory budget. Cells widen until the estimate fits.
  std::uint64_t memoryCeiling = 0;
  // What the last build attempt counted, so that a build that fits at no width can be told in figures.
  struct CBuildAttempt {
    float width = 0.0f;
    std::int64_t cells = 0;
    std::uint64_t need = 0;
    std::uint64_t limit = 0;
  };
  const CBuildAttempt& LastAttempt() const { return lastAttempt_; }

  // Bytes a fill takes at its peak for the counted entries: the entries, the per-cell ranges, top heights and
  // skip spans, and the count pass's per-cell tallies, which live until the fill ends. The same at any thread
  // count, so that the cells are too; the pieces' own tallies are held to 64 MB beside it.
  static std::uint64_t EstimateBytes(const CBoxSetCounter& counter, bool facetLists, bool offsetFacetLists);
  // Bytes the cell storage holds now.
  std::uint64_t AllocatedBytes() const;

  // For tests: the stamp as it stands.
  void SetQueryStamp(std::int32_t stamp) { queryStamp_ = stamp; }

private:
  template <class T>
  using HeapVector = std::vector<T, HeapAllocator<T>>;
  // Containers on the heap of the constructing thread, which builds, queries and destroys the set.
  template <class T>
  static HeapVector<T> OnThreadHeap() {
    return HeapVector<T>(HeapAllocator<T>(GetThreadHeap()));
  }

  class CPieceFill;
  void Fill(const CBoxSetCounter& counter, std::vector<EvaTessArea*>* spooled, CProgressScope& progress);
  void FillInPieces(const CBoxSetCounter& counter, CProgressScope& progress);
  void SortCell(std::size_t cell);

  bool built_ = false;
  std::unique_ptr<CAttachedStockModel> attachedStock_;
  std::vector<EvaTessArea*> spooledAreas_;
  BoxSetGrid grid_;
  HeapVector<const CVector3f*> vertexEntries_ = OnThreadHeap<const CVector3f*>();
  HeapVector<CCellSpan> vertexRanges_ = OnThreadHeap<CCellSpan>();
  HeapVector<CBoxCellEntry> facetEntries_ = OnThreadHeap<CBoxCellEntry>();
  HeapVector<CCellSpan> facetRanges_ = OnThreadHeap<CCellSpan>();
  HeapVector<CBoxCellEntry> offsetFacetEntries_ = OnThreadHeap<CBoxCellEntry>();
  HeapVector<CCellSpan> offsetFacetRanges_ = OnThreadHeap<CCellSpan>();
  HeapVector<CBoxCellEntry> edgeEntries_ = OnThreadHeap<CBoxCellEntry>();
  HeapVector<CCellSpan> edgeRanges_ = OnThreadHeap<CCellSpan>();
  std::int32_t queryStamp_ = 1;
  HeapVector<float> topHeights_ = OnThreadHeap<float>();
  HeapVector<std::array<std::int32_t, 4>> skipSpans_ = OnThreadHeap<std::array<std::int32_t, 4>>();
  float skipMargin_ = 0.0f;
  CBuildAttempt lastAttempt_;
};

// The count pass of a build on its own: the set's members tallied into a counter laid out over the set's grid.
void CountBoxSetEntries(EvaBoxSet& set, CBoxSetCounter& counter, std::vector<EvaTessArea*>* spooled);

// Registers EvaBoxSet as the machining evaluator of surface collections (5093).
void RegisterBoxSetEvaluator();

// The plan extent of the set's areas' boxes grown by `grow`; false when an area's extent is unknown or the set
// holds no area.
bool AreasWindow(const EvaBoxSet& set, double grow, CGridWindow& window);
