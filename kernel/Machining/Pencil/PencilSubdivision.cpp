/*
 * Refines the quads of a grid until the crossings on their sides are close enough, then makes
 * chains of them and frees the detail. SubdivideToTolerance drives this row by row, with a state
 * for each row: SubdivideGridCell works off a grid cell's queue of quads, Chain follows three rows
 * behind, and Kill folds up subtrees five rows behind. Work queued in a row already passed makes
 * the scan step back, which undoes chaining through Unchain and killing by starting the cells
 * afresh. Queue, points, chains and sub-cells all belong to the grid cell, so these steps depend
 * on their order.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetDrops.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"

namespace {

// Flag bit in a point's contact code: Kill sets it on points that chains refer to, and its sweep
// recycles the points without it.
constexpr std::uint32_t kKeepMark = 0x80000000u;
// Rows whose drops are made ahead at once; those of the band before are forgotten.
constexpr std::int32_t kBandRows = 1;

CLogFilePtr Information() { return CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag); }

// Rebuilds a cell's right (or top) side from its subtree: the children's halves joined around the midpoint.
void RebuildSide(CPencilCell& cell, bool right, bool own) {
  using C = CPencilCell;
  const int side = right ? C::kRight : C::kAbove;
  const int back = right ? C::kLeft : C::kBelow;
  // The quad across must not keep a pointer to a sub-cell that is about to be freed. The top cell
  // survives, so `own` leaves its link alone.
  if (!own && cell.neighbours[side] && cell.neighbours[side]->neighbours[back] == &cell)
    cell.neighbours[side]->neighbours[back] = nullptr;
  if (cell.IsLeaf()) return;
  C& low = *cell.children[right ? C::kLowerRight : C::kUpperLeft];
  C& high = *cell.children[C::kUpperRight];
  // Depth first, so that both halves already cover their full length when they are joined.
  RebuildSide(low, right, false);
  RebuildSide(high, right, false);
  CPencilEdge& edge = right ? cell.rightEdge : cell.topEdge;
  CPencilEdge& lowEdge = right ? low.rightEdge : low.topEdge;
  CPencilEdge& highEdge = right ? high.rightEdge : high.topEdge;
  // The halves meet at the low child's upper right corner in both cases: the lower right child's
  // for the right side, the upper left child's for the top.
  CPencilEdgeNode* node = edge.InitSingle(low.corners[C::kUpperRight]);
  edge.status = node;
  node->lowStatus = lowEdge.status;
  node->highStatus = highEdge.status;
  edge.Join(lowEdge, highEdge);
}

// The sub-cells along the left (or bottom) side let go of the quads across.
void ReleaseAcross(CPencilCell& cell, bool left, bool own) {
  using C = CPencilCell;
  const int side = left ? C::kLeft : C::kBelow;
  const int back = left ? C::kRight : C::kAbove;
  // Right and top links need no visit here, since RebuildSide cuts those on its way down.
  if (!own && cell.neighbours[side] && cell.neighbours[side]->neighbours[back] == &cell)
    cell.neighbours[side]->neighbours[back] = nullptr;
  if (cell.IsLeaf()) return;
  ReleaseAcross(*cell.children[C::kLowerLeft], left, false);
  ReleaseAcross(*cell.children[left ? C::kUpperLeft : C::kLowerRight], left, false);
}

}  // namespace

// Runs until the queue is empty, so quads queued on this grid cell meanwhile are handled in the
// same call. Work queued on other grid cells stays there for SubdivideToTolerance to find.
void CPencilNet::SubdivideGridCell(CPencilGridCell& g, const CPencilBiTangentCriteria& k, const CStepCriteria& s,
                                   CProgressScope& progress) {
  using C = CPencilCell;
  CPencilCrossingList lists[4] = {CPencilCrossingList(ThreadHeapAllocator<CPencilCrossingRef>()),
                                  CPencilCrossingList(ThreadHeapAllocator<CPencilCrossingRef>()),
                                  CPencilCrossingList(ThreadHeapAllocator<CPencilCrossingRef>()),
                                  CPencilCrossingList(ThreadHeapAllocator<CPencilCrossingRef>())};
  const CCutterShape& cutter = plan->PencilCutter();
  while (C* c = g.PopPending()) {
    const float dx = c->corners[C::kUpperRight]->x - c->corners[C::kLowerLeft]->x;
    const float dy = c->corners[C::kUpperRight]->y - c->corners[C::kLowerLeft]->y;
    const double diagonal = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    for (CPencilCrossingList& list : lists) list.clear();
    // Reset 0 leaves out crossings already used, so a chained row beside the one being scanned
    // again has to be unchained first.
    const std::int32_t h = CollectSideCrossings(*c, lists[0], lists[1], lists[2], lists[3], 0);
    c->crossingCount = h;
    // This floor ends the splitting: a quad with a shorter diagonal stays whole even with one or
    // three crossings.
    if (diagonal >= k.minHorizontalChange) {
      // A line cannot end inside a quad, and a branch needs resolving: one or three crossings always split.
      const bool coarse = !CStepCriteria::IsOff(k.maxHorizontalChange) && diagonal >= k.maxHorizontalChange;
      if (h >= 3 || h == 1 || coarse) {
        Split(*c, k);
      } else if (h == 2) {
        std::vector<CPencilChainLink> links;
        for (const CPencilCrossingRef& ref : lists[1]) links.push_back(ref.ToLink(*c, true, false));
        for (const CPencilCrossingRef& ref : lists[2]) links.push_back(ref.ToLink(*c, false, false));
        for (auto it = lists[3].rbegin(); it != lists[3].rend(); ++it) links.push_back(it->ToLink(*c, true, true));
        for (auto it = lists[0].rbegin(); it != lists[0].rend(); ++it) links.push_back(it->ToLink(*c, false, true));
        // Links run counter-clockwise around the quad, so one on the right side runs up and one on
        // the left runs down. With equal swapped flags the first end of one therefore faces the
        // second end of the other.
        if (PencilLinkStepExceeded(s, cutter, links[0], links[1], links[0].swapped == links[1].swapped)) Split(*c, k);
      }
    }
    progress.SetProgress(-1.0f);
  }
}

// Dropping the chains alone would leave their crossings marked as used, so the leaves are
// collected again with reset 1, which also refreshes crossingCount.
void CPencilNet::Unchain(CPencilGridCell& g) {
  if (g.cell.kind == CPencilCell::Quiet) return;
  g.chains.clear();
  CPencilCrossingList lists[4];
  const auto recount = [&](CPencilCell& leaf) {
    for (CPencilCrossingList& list : lists) list.clear();
    leaf.crossingCount = CollectSideCrossings(leaf, lists[0], lists[1], lists[2], lists[3], 1);
  };
  for (CPencilCell& sub : g.subCells)
    if (sub.IsLeaf()) recount(sub);
  if (g.cell.IsLeaf()) recount(g.cell);
  g.chained = false;
}

// Folds a grid cell back to a single quad and keeps the points its chains need. Sides and links
// across come first because they are reached through the children, which are cleared next.
void CPencilNet::Kill(CPencilGridCell& g, int& recycledPoints, int& freedSubCells) {
  if (g.cell.kind == CPencilCell::Quiet) return;
  RebuildSide(g.cell, true, true);
  RebuildSide(g.cell, false, true);
  if (!g.cell.IsLeaf()) {
    ReleaseAcross(*g.cell.children[CPencilCell::kLowerLeft], true, false);
    ReleaseAcross(*g.cell.children[CPencilCell::kUpperLeft], true, false);
    ReleaseAcross(*g.cell.children[CPencilCell::kLowerLeft], false, false);
    ReleaseAcross(*g.cell.children[CPencilCell::kLowerRight], false, false);
  }
  for (CPencilCell*& child : g.cell.children) child = nullptr;
  for (CPencilChain& chain : g.chains) {
    for (CPencilChainLink& link : chain.links) {
      if (link.a) link.a->contact.code |= kKeepMark;
      if (link.b) link.b->contact.code |= kKeepMark;
    }
    if (chain.startPoint) chain.startPoint->contact.code |= kKeepMark;
    if (chain.endPoint) chain.endPoint->contact.code |= kKeepMark;
  }
  // Walks the list by the address of each link. RecyclePoint has to leave the next point at that
  // address, so the position moves on just for kept points.
  for (CPencilPoint** position = &g.points; *position;) {
    if ((*position)->contact.code & kKeepMark) {
      position = &(*position)->link;
    } else {
      RecyclePoint(position);
      ++recycledPoints;
    }
  }
  // Queued sub-cells go with the subtree; only the own cell may stay queued.
  const bool ownQueued = g.pendingSet.count(&g.cell) != 0;
  // The queue points into subCells, so it is emptied before they are.
  g.pendingSet.clear();
  g.pendingStack.clear();
  if (ownQueued) g.Enqueue(&g.cell, true);
  freedSubCells += static_cast<int>(g.subCells.size());
  g.subCells.clear();
  g.killed = true;
}

bool CPencilNet::SubdivideToTolerance(const CPencilBiTangentCriteria& k, const CStepCriteria* step,
                                      CProgressScope& progress) {
  const CStepCriteria& s = step ? *step : k;
  for (std::int32_t i = 0; i < columns; ++i)
    for (std::int32_t j = 0; j < rows; ++j) {
      CPencilGridCell& g = GridCell(i, j);
      if (g.cell.kind != CPencilCell::Quiet) g.Enqueue(&g.cell, true);
    }
  const bool transposed = columns < rows;
  // Rows run along the shorter dimension: a grid of 200 by 50 is scanned as 200 rows of 50 cells,
  // which keeps the live rows short.
  const std::int32_t rowCount = std::max(columns, rows), rowLength = std::min(columns, rows);
  const auto cellAt = [&](std::int32_t r, std::int32_t p) -> CPencilGridCell& {
    return gridCells[static_cast<size_t>(GridIndex(r, p, transposed))];
  };
  const auto forRow = [&](std::int32_t r, auto&& f) {
    for (std::int32_t p = 0; p < rowLength; ++p) f(cellAt(r, p));
  };
  // Row states: 0 to be scanned, 1 subdivided, 2 chained, 3 killed.
  std::vector<std::int32_t> state(static_cast<size_t>(rowCount), 0);
  const auto st = [&](std::int32_t r) -> std::int32_t& { return state[static_cast<size_t>(r)]; };
  std::int32_t t = 0, m = 0, ahead = 0;
  const bool dropAhead = drops_ && drops_->Parallel();
  while (t < rowCount) {
    m = std::max(m, t);
    // The band counter does not go down when t does, so a row scanned again gets no second round
    // of drops made ahead.
    if (dropAhead && t >= ahead * kBandRows) {
      drops_->Ahead().ForgetBefore(ahead);
      DropAhead(ahead * kBandRows, std::min(rowCount, (ahead + 1) * kBandRows), ahead, k);
      ++ahead;
    }
    CProgressScope rowStage = CProgressScope::ConstructStage(
        progress, MessageId::SubdivideStage, static_cast<float>(m + 1) / static_cast<float>(rowCount));
    Information().AppendText(u"scan row ").AppendInt(t);
    bool back = false, retry = false;
    for (std::int32_t p = 0; p < rowLength; ++p) {
      {
        CProgressScope cellStage = CProgressScope::ConstructStage(
            rowStage, MessageId::SubdivideStage, static_cast<float>(p + 1) / static_cast<float>(rowLength));
        SubdivideGridCell(cellAt(t, p), k, s, cellStage);
      }
      // Quads left waiting in the row before call for a step back; those in the cell just before
      // call for another pass over this row.
      back = back || (t > 0 && !cellAt(t - 1, p).pendingStack.empty());
      retry = retry || (p > 0 && !cellAt(t, p - 1).pendingStack.empty());
    }
    if (back) {
      Information().AppendText(u"step back ");
      --t;
      st(t) = 0;
      std::int32_t row = t - 2;
      // Ends once row t - 1 is not chained and row t - 2 is not killed. Reviving a killed row
      // lowers t by one, which can bring the next killed row into range.
      while ((t >= 1 && st(t - 1) == 2) || (t >= 2 && st(t - 2) == 3)) {
        if (t >= 1 && st(t - 1) == 2) {
          forRow(row + 1, [&](CPencilGridCell& g) { Unchain(g); });
          st(t - 1) = 1;
          Information().AppendText(u"unchain ").AppendInt(row + 1);
        }
        if (t >= 2 && st(t - 2) == 3) {
          Information().AppendText(u"**** unkill ").AppendInt(row);
          forRow(row, [&](CPencilGridCell& g) {
            if (g.cell.kind == CPencilCell::Quiet) return;
            Unchain(g);
            while (g.points) RecyclePoint(&g.points);
            // The subtree went with the kill, so the whole cell is queued to be subdivided from
            // the start.
            g.Enqueue(&g.cell, true);
            g.killed = false;
          });
          st(t - 2) = 0;
          st(t - 1) = 0;
          --t;
          --row;
        }
      }
    } else if (!retry) {
      st(t) = 1;
      Information().AppendText(u"step fore ");
      ++t;
      // When t has just become 5, row 2 is chained here and row 0 is killed below.
      if (t >= 3 && st(t - 3) != 2) {
        forRow(t - 3, [&](CPencilGridCell& g) { Chain(g, s); });
        st(t - 3) = 2;
        Information().AppendText(u"chain row ").AppendInt(t - 3);
      }
      if (t >= 5) {
        const std::int32_t r = t - 5;
        // Rows 6 and 7 of each eight stay alive until the final loop and halt a run of undoing:
        // stepping back to row 8 unchains row 7, but row 6 is not killed, so nothing more is
        // revived.
        if (!(r % 8 == 6 || r % 8 == 7 || st(r) == 3)) {
          int recycled = 0, freed = 0;
          forRow(r, [&](CPencilGridCell& g) { Kill(g, recycled, freed); });
          st(r) = 3;
          Information()
              .AppendText(u"Kill row ")
              .AppendInt(r)
              .AppendText(u"   cscs: ")
              .AppendInt(recycled)
              .AppendText(u" pquads: ")
              .AppendInt(freed);
        }
      }
    }
    rowStage.SetProgress(-1.0f);
  }
  if (drops_) drops_->ForgetAll();
  // Finishes the rows the lag left over, with killing still two rows behind chaining: u = 2 chains
  // row 2, then kills row 0. The two extra turns kill the last rows.
  for (std::int32_t u = 0; u < rowCount + 2; ++u) {
    if (u < rowCount && st(u) == 1) {
      forRow(u, [&](CPencilGridCell& g) { Chain(g, s); });
      st(u) = 2;
    }
    if (u >= 2 && st(u - 2) != 3) {
      int recycled = 0, freed = 0;
      forRow(u - 2, [&](CPencilGridCell& g) { Kill(g, recycled, freed); });
      st(u - 2) = 3;
    }
  }
  return true;
}
