#pragma once
// The crossings on the four sides of a quad, whatever the size of the quads across, their links, and the step
// tests between two links or two points against a plan's step criteria.

#include <cstdint>
#include <vector>

#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilNetModel.h"
#include "Runtime/Memory/HeapAllocator.h"

class CCutterShape;
class CStepCriteria;

// One collected crossing: the interval of a side that holds it and the quad across that side.
struct CPencilCrossingRef {
  CPencilEdgeNode* lowNode = PencilMarkers::None();   // none: the side's start corner
  CPencilEdgeNode* highNode = PencilMarkers::None();  // none: the side's end corner
  CPencilEdgeNode* status = PencilMarkers::None();    // a pair node or the bare plus mark
  bool highSide = false;
  CPencilCell* across = nullptr;

  // The crossing as a link of quad q, its points ordered counter-clockwise around q; `acrossOwned` when
  // the side belongs to the quad across. Marks both points to be kept.
  CPencilChainLink ToLink(const CPencilCell& q, bool vertical, bool acrossOwned) const;
};

using CPencilCrossingList = std::vector<CPencilCrossingRef, HeapAllocator<CPencilCrossingRef>>;

// Each side's list runs from its start corner to its end corner; `reset` 1 turns used crossings back to
// unused and collects them, any other value skips them. Returns the sum of the four lengths.
std::int32_t CollectSideCrossings(CPencilCell& q, CPencilCrossingList& bottom, CPencilCrossingList& right,
                                  CPencilCrossingList& top, CPencilCrossingList& left, int reset);
// The crossings of e's right (vertical) or top side within the interval between two nodes (none: the whole
// side).
void CollectEdgeCrossings(CPencilCell& e, CPencilCrossingList& list, CPencilEdgeNode* lowNode,
                          CPencilEdgeNode* highNode, bool highSide, CPencilCell* across, bool vertical, int reset);
// The crossings of q's bottom (side 0) or left (side 1) side, from the quads across.
void CollectFromNeighbour(CPencilCell& q, CPencilCrossingList& list, int side, int reset);
// For a quad with no neighbour below (side 0) or to the left (side 1): the bigger quad across and the interval
// of its side that matches q's. Ends with 8004 when the walk would pass the root.
CPencilCell* FindNeighbourInterval(const CPencilCell& q, CPencilEdgeNode*& lowNode, CPencilEdgeNode*& highNode,
                                   bool& highSide, int side);
// The neighbour of q on a side, or of its nearest ancestor that has one; null when none has.
CPencilCell* NeighbourOrAncestors(const CPencilCell& q, int side);

// Whether the step between two links is too long for the criteria; `crosswise` pairs each end with the
// other link's opposite end.
bool PencilLinkStepExceeded(const CStepCriteria& criteria, const CCutterShape& cutter, const CPencilChainLink& l1,
                            const CPencilChainLink& l2, bool crosswise);
// The step from a to b judged with the contacts of c and d.
bool PencilPointStepExceeded(const CStepCriteria& criteria, const CCutterShape& cutter, const CPencilPoint& a,
                             const CPencilPoint& b, const CPencilPoint& c, const CPencilPoint& d);
