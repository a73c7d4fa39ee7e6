/*
 * Follows the pencil line from cell to cell within one grid cell and records the crossings it
 * passes as chains. Chain looks for leaves with a positive crossing count, and ChainFromCell runs
 * Trace until the crossings of such a leaf are used up. The sign of crossingCount is the shared
 * state: it turns negative once a cell has been started from or passed through, so the cell is not
 * taken as a start again. Chains that stop at the grid cell's border or start in the middle of a
 * line are left for PairChains to join.
 */
#include <cstdlib>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

using C = CPencilCell;

// The values index the four crossing lists and the tables below, and set the order in which Trace
// looks for a way out.
enum ListSide { kBottom = 0, kRight = 1, kTop = 2, kLeft = 3 };
constexpr bool kVertical[4] = {false, true, false, true};
// A cell holds only its right and top edges, so its bottom and left sides are the top and right
// edges of the quad across.
constexpr bool kAcrossOwned[4] = {true, false, false, true};
// The same side as seen from the quad across: bottom and top, right and left exchange.
constexpr int kSeenFromAcross[4] = {kTop, kLeft, kBottom, kRight};

// Crossings are matched by their two nodes alone, so one can also be found when it is seen from
// the other side.
bool Remove(CPencilCrossingList& list, const CPencilCrossingRef& crossing) {
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->lowNode == crossing.lowNode && it->highNode == crossing.highNode) {
      list.erase(it);
      return true;
    }
  return false;
}

// A crossing without nodes spans the whole side, and its status is in the edge of the owning cell.
// Otherwise it is in the bounding node chosen by highSide.
CPencilEdgeNode*& UsedWord(const CPencilCrossingRef& f, C& g, C& p, int side) {
  if (f.lowNode == PencilMarkers::None() && f.highNode == PencilMarkers::None()) {
    C& owner = kAcrossOwned[side] ? p : g;
    return kVertical[side] ? owner.rightEdge.status : owner.topEdge.status;
  }
  return f.highSide ? f.lowNode->highStatus : f.highNode->lowStatus;
}

}  // namespace

// Compares the height of the contact, not of the cutter position. Missing corners are passed over,
// the first of equal corners wins, and a cell without corners gives null.
CPencilPoint* LowestContactCorner(const C& cell, const CCutterShape& cutter) {
  CPencilPoint* lowest = nullptr;
  double lowestZ = 0.0;
  for (CPencilPoint* corner : cell.corners) {
    if (!corner) continue;
    const double z = corner->z + corner->contact.Offset(cutter).z;
    if (!lowest || z < lowestZ) {
      lowest = corner;
      lowestZ = z;
    }
  }
  return lowest;
}

namespace {

// Traces one chain from leaf q; the lists are q's remaining crossings and lose those the chain takes from q.
// True when the chain came back into q.
bool Trace(CPencilChain& chain, CPencilGridCell& grid, C& q, CPencilCrossingList (&given)[4],
           const CStepCriteria& s, const CCutterShape& cutter) {
  chain.cell = &grid.cell;
  chain.startKey = chain.endKey = q.id;
  chain.startKind = -q.crossingCount;
  chain.startPoint = chain.startKind >= 3 ? LowestContactCorner(q, cutter) : nullptr;
  chain.endPoint = nullptr;
  CPencilCrossingList working[4];
  for (int k = 0; k < 4; ++k) working[k].assign(given[k].begin(), given[k].end());
  C* g = &q;
  bool first = true;
  for (;;) {
    int side = 0;
    while (side < 4 && working[side].empty()) ++side;
    if (side == 4) {
      chain.pairMe = false;
      return false;
    }
    const CPencilCrossingRef f = working[side].front();
    if (first) {
      Remove(given[side], f);
      first = false;
    }
    const CPencilChainLink link = f.ToLink(*g, kVertical[side], kAcrossOwned[side]);
    // Thins the chain: with links L1 and L2 and a new L3, L2 is dropped if the step from L1 to L3
    // is within the criteria. The first link and the newest one are kept, so a chain leaving the
    // grid cell still ends on the border crossing that PairChains compares.
    if (chain.links.size() >= 2 &&
        !PencilLinkStepExceeded(s, cutter, *std::prev(chain.links.end(), 2), link, false))
      chain.links.pop_back();
    chain.links.push_back(link);
    C* p = f.across;
    if (!p) {
      chain.pairMe = false;
      return false;
    }
    chain.endKind = p->kind != C::Quiet ? std::abs(p->crossingCount) : 0;
    // The crossing on the border is not marked as used, since the chain from the other grid cell
    // ends on it too.
    if (p->gridCell != &grid) {
      chain.joinMark = chain.endKey;
      chain.endKey = p->id;
      chain.pairMe = p->gridCell->cell.kind == C::Busy;
      return false;
    }
    PencilStatusMarkUsed(UsedWord(f, *g, *p, side));
    g = p;
    chain.endKey = g->id;
    if (chain.endKind >= 3) chain.endPoint = LowestContactCorner(*g, cutter);
    if (g == &q) {
      // The closing crossing is also one of q's own, listed under the opposite side: leaving g on
      // the right means entering q from the left. Left in the list, it would start a second chain
      // round the same loop.
      Remove(given[kSeenFromAcross[side]], f);
      chain.pairMe = false;
      return true;
    }
    // Only a cell with two unused crossings lets the line pass. The chain stops at a junction of
    // three, and also at a cell already at -2.
    if (g->crossingCount != 2) {
      chain.pairMe = false;
      return false;
    }
    g->crossingCount = -2;
    for (CPencilCrossingList& list : working) list.clear();
    CollectSideCrossings(*g, working[kBottom], working[kRight], working[kTop], working[kLeft], 0);
  }
}

}  // namespace

void CPencilNet::ChainFromCell(CPencilGridCell& grid, C& q, const CStepCriteria& s) {
  CPencilCrossingList lists[4];
  std::int32_t remaining = CollectSideCrossings(q, lists[kBottom], lists[kRight], lists[kTop], lists[kLeft], 0);
  // This must precede Trace, which negates the count again: with three crossings it becomes -3 and
  // each chain gets a startKind of 3. A leaf in the middle of a line starts two chains, both of
  // kind 2, which PairChains joins by their equal start keys.
  q.crossingCount = -q.crossingCount;
  const CCutterShape& cutter = plan->PencilCutter();
  while (remaining > 0) {
    CPencilChain& chain = grid.chains.emplace_back();
    // A chain that came back into q took two of its crossings.
    remaining -= Trace(chain, grid, q, lists, s, cutter) ? 2 : 1;
  }
}

void CPencilNet::Chain(CPencilGridCell& grid, const CStepCriteria& s) {
  if (grid.cell.kind == C::Quiet) return;
  for (const C* n : grid.cell.neighbours)
    if (n && n->gridCell && n->gridCell->killed) {
      CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag).AppendText(u"chaining next to killed quad");
      break;
    }
  // The count is tested afresh for each leaf, as tracing from an earlier one may have passed
  // through it and made it negative.
  for (C& sub : grid.subCells)
    if (sub.IsLeaf() && sub.crossingCount > 0) ChainFromCell(grid, sub, s);
  if (grid.cell.IsLeaf() && grid.cell.crossingCount > 0) ChainFromCell(grid, grid.cell, s);
  grid.chained = true;
}
