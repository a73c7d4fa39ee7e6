#pragma once
// The records of the pencil net: dropped points, the samples that bracket a crossing, the refinement of a
// cell side, the quads and the cells of the initial grid.

#include <cstdint>
#include <list>
#include <set>
#include <vector>

#include "Geometry/Curves/CutterContact.h"
#include "Machining/Pencil/PencilChain.h"
#include "Runtime/Memory/HeapAllocator.h"

struct CPencilGridCell;

// A cutter drop of the net: the tool tip and the cutter's contact there.
struct CPencilPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  // Bit 31 of the code, which the encoding never sets, marks a point to keep while a grid cell is killed.
  CCutterContact contact;
  CPencilPoint* link = nullptr;  // the next point of the list that holds it
};

// A cutter location found between two points.
struct CPencilSample {
  double x = 0.0, y = 0.0, z = 0.0;
  CCutterContact contact;
};

// The two samples that bracket one crossing from its two sides.
struct CPencilSamplePair {
  CPencilSample samples[2];
};

// One node of a side's refinement: a split point or the bracket of a crossing. The status words are node
// addresses or one of the reserved markers of PencilMarkers.
struct CPencilEdgeNode {
  void* payload = nullptr;  // a CPencilPoint or a CPencilSamplePair
  CPencilEdgeNode* lowStatus = nullptr;
  CPencilEdgeNode* highStatus = nullptr;
  CPencilEdgeNode* next = nullptr;
  CPencilEdgeNode* prev = nullptr;
};

// Six reserved status values that are never the address of a real node. The none marker is a node whose
// low status is neither use mark, so that the sign test may read it like a pair node.
namespace PencilMarkers {
CPencilEdgeNode* None();
CPencilEdgeNode* BarePlus();
CPencilEdgeNode* BareMinus();
CPencilEdgeNode* Plus();
CPencilEdgeNode* Minus();
CPencilEdgeNode* Pair();
}  // namespace PencilMarkers

// The refinement of one side: its split points and the pair nodes of its crossings in order along the side,
// the corners not included. An unsplit side has no nodes and one status for the whole side. The edge owns its
// nodes; it moves but does not copy.
struct CPencilEdge {
  CPencilEdge() = default;
  CPencilEdge(const CPencilEdge&) = delete;
  CPencilEdge& operator=(const CPencilEdge&) = delete;
  CPencilEdge(CPencilEdge&& other) noexcept;
  CPencilEdge& operator=(CPencilEdge&& other) noexcept;
  ~CPencilEdge();

  // A point node with both statuses none as the only node.
  CPencilEdgeNode* InitSingle(CPencilPoint* point);
  // A point node with both statuses none immediately before or after `position`.
  CPencilEdgeNode* InsertPoint(CPencilEdgeNode* position, bool before, CPencilPoint* point);
  // An unused pair node before `position`, or at the end when `position` is the none marker.
  CPencilEdgeNode* InsertPairBefore(CPencilEdgeNode* position, CPencilSamplePair* pair);
  void Remove(CPencilEdgeNode* node);
  // Hands the nodes before `node` to lowPart and those after it to highPart (both empty), keeping `node`.
  void SplitAt(CPencilEdgeNode* node, CPencilEdge& lowPart, CPencilEdge& highPart);
  // Frees the edge's only node and leaves the edge empty.
  void DropSplitNode(CPencilEdgeNode* node);
  // Puts lowPart's nodes in front of this edge's and highPart's behind them, emptying both.
  void Join(CPencilEdge& lowPart, CPencilEdge& highPart);
  bool Empty() const { return first == PencilMarkers::None(); }

  CPencilEdgeNode* first = PencilMarkers::None();
  CPencilEdgeNode* last = PencilMarkers::None();
  CPencilEdgeNode* status = PencilMarkers::None();

private:
  CPencilEdgeNode* NewNode(void* payload, CPencilEdgeNode* low, CPencilEdgeNode* high);
  void FreeNodes();
  CThreadHeap* heap_ = GetThreadHeap();
};

// +1 for an unused crossing, -1 for a used one, 0 for no crossing or a split.
int PencilStatusSign(const CPencilEdgeNode* status);
void PencilStatusMarkUsed(CPencilEdgeNode*& status);
void PencilStatusMarkUnused(CPencilEdgeNode*& status);

// A quad: the cell of a grid cell or a sub-cell split off from one.
struct CPencilCell {
  enum Kind : std::int32_t {
    Root = 1,
    Busy = 2,
    Quiet = 3,
    LowerLeft = 4,
    LowerRight = 5,
    UpperRight = 6,
    UpperLeft = 7,
  };
  // Corner k starts side k; neighbours[k] lies across side k.
  enum Corner { kLowerLeft = 0, kLowerRight = 1, kUpperRight = 2, kUpperLeft = 3 };
  enum Side { kBelow = 0, kRight = 1, kAbove = 2, kLeft = 3 };

  CPencilCell() = default;
  // A sub-cell in quadrant `kind` of `parent`, its own corner the parent's and the opposite one `centre`.
  CPencilCell(CPencilCell* parent, std::int32_t kind, std::int32_t id, CPencilPoint* centre);

  bool IsLeaf() const { return children[0] == nullptr; }

  CPencilCell* parent = nullptr;
  std::int32_t kind = Root;
  CPencilGridCell* gridCell = nullptr;
  std::int32_t id = -1;  // -1 for the quad of a grid cell
  CPencilPoint* corners[4] = {};
  CPencilCell* neighbours[4] = {};
  CPencilCell* children[4] = {};
  std::int32_t crossingCount = 0;
  // A quad owns its top and right sides; its bottom is the top of the quad below, its left the right of the
  // quad to its left.
  CPencilEdge topEdge;
  CPencilEdge rightEdge;
};

// The extent of a grid cell, x0 <= x1 and y0 <= y1; empty until set.
struct CPencilBox {
  static constexpr float kEmptyLow = 99999.99f;
  static constexpr float kEmptyHigh = -8.88888e28f;
  float x0 = kEmptyLow, x1 = kEmptyHigh, y0 = kEmptyLow, y1 = kEmptyHigh;
};

// One cell of the initial grid with everything its refinement makes, so that it can be discarded whole.
struct CPencilGridCell {
  CPencilGridCell() = default;
  CPencilGridCell(const CPencilGridCell&) = delete;
  CPencilGridCell& operator=(const CPencilGridCell&) = delete;
  CPencilGridCell(CPencilGridCell&&) = default;
  CPencilGridCell& operator=(CPencilGridCell&&) = default;

  // Puts a cell on the work stack of this grid cell (direct) or of the grid cell that holds it; quiet grid
  // cells take none.
  void Enqueue(CPencilCell* cell, bool direct);
  // The most recently queued cell still in the set, taken out of it; null when none is left.
  CPencilCell* PopPending();

  CPencilCell cell;
  std::list<CPencilCell, HeapAllocator<CPencilCell>> subCells{ThreadHeapAllocator<CPencilCell>()};
  CPencilPoint* points = nullptr;  // the points of this grid cell, linked through `link`
  bool killed = false;
  bool chained = false;
  CPencilBox box;
  // A work stack without duplicates: a cell is pushed only when not in the set; popping skips entries that
  // have left the set.
  std::set<CPencilCell*, std::less<CPencilCell*>, HeapAllocator<CPencilCell*>> pendingSet{
      ThreadHeapAllocator<CPencilCell*>()};
  std::vector<CPencilCell*, HeapAllocator<CPencilCell*>> pendingStack{ThreadHeapAllocator<CPencilCell*>()};
  CPencilChainList chains{ThreadHeapAllocator<CPencilChain>()};
};
