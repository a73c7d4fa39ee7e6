// Region labels on the pieces of one offset, the grid's regions moved into engines of their own or copied one alone,
// and the closing of chains removed before offsetting (small areas that should not be wrapped).

#include <algorithm>
#include <iterator>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Runtime/StopPoll.h"

namespace {

// An index outside the chain table gives -1, so a crossing that names no valid chain labels its
// pieces as belonging to no region instead of reading past the vector.
int32_t RegionOf(const std::vector<CScanChain>& chains, int32_t chainIndex) {
  if (chainIndex < 0 || static_cast<size_t>(chainIndex) >= chains.size()) return -1;
  return chains[static_cast<size_t>(chainIndex)].regionIndex;
}

}  // namespace

// Labels the pieces of a side from its start to its end and returns the label holding at the far
// corner. `incoming` is the label at the near corner. An empty side has no crossing, so the label
// passes through unchanged.
int32_t LabelRuns(CScanPieceList& list, const std::vector<CScanChain>& chains, int32_t incoming) {
  if (list.empty()) return incoming;
  int32_t carry = incoming;
  for (auto s = list.begin(); s != list.end();) {
    // A run is the stretch of pieces joined by ends of kind 0, which are not crossings. The whole
    // run lies in one region, so one label serves all its pieces.
    auto p = s;
    while (p->end.kind == 0 && std::next(p) != list.end()) ++p;
    // A run that starts at a crossing takes the region of that crossing's chain. One that starts
    // at the side's corner has no crossing to ask and takes the label brought in.
    const int32_t label = s->start.kind == 0 ? incoming : RegionOf(chains, s->start.chainIndex);
    // Only a run that reaches the far corner without a crossing hands its label on. With runs 0-3
    // and 5-10, the second open at its end, the result is the second run's label. If that run
    // ended in a crossing, the result would be -1.
    carry = p->end.kind == 0 ? label : -1;
    for (auto q = s;; ++q) {
      q->regionLabel = label;
      if (q == p) break;
    }
    s = std::next(p);
  }
  return carry;
}

// Works like LabelRuns but from the last piece backwards, because here `incoming` is known at the
// far end of the split line, where it meets the top or right side of the cell.
void LabelSplitLineRuns(CScanPieceList& list, const std::vector<CScanChain>& chains, int32_t incoming) {
  if (list.empty()) return;
  auto e = std::prev(list.end());
  while (true) {
    auto s = e;
    while (s->start.kind == 0 && s != list.begin()) --s;
    // A run left open at its end reaches the cell's side and takes the label found there.
    // Otherwise a crossing names the region: the one at the run's start if there is one, else the
    // one at its end.
    int32_t label = incoming;
    if (e->end.kind != 0)
      label = s->start.kind != 0 ? RegionOf(chains, s->start.chainIndex) : RegionOf(chains, e->end.chainIndex);
    for (auto q = s;; ++q) {
      q->regionLabel = label;
      if (q == e) break;
    }
    // The test for the first piece must come before stepping back, since std::prev of begin() is
    // not allowed.
    if (s == list.begin()) break;
    e = std::prev(s);
  }
}

// Walks the rows upwards and the cells by column, passing labels from corner to corner. The chains
// must already be linked to the crossings and carry their regionIndex, as every label comes from
// there.
void CAreaOffsetEngine::LabelPiecesByRegion(const std::vector<CScanChain>& chains) {
  // Holds one corner label per column. Within a row, the left neighbour has already overwritten
  // its entry, while this column's entry still dates from a lower row. That is why the top side
  // reads carry[j - 1] and the right side reads carry[j] before it is replaced.
  std::vector<int32_t> carry(static_cast<size_t>(std::max(ColumnCount(), 1)), -1);
  for (CScanCellList& row : rows)
    for (CScanCell& cell : row) {
      PollStop();
      const size_t j = static_cast<size_t>(cell.column);
      const int32_t topOut = LabelRuns(cell.topEdge, chains, j > 0 ? carry[j - 1] : -1);
      LabelRuns(cell.rightEdge, chains, carry[j]);
      for (size_t k = 0; k < cell.splitLines.size(); ++k) {
        // The first xSplitCount split lines have constant x and end on the top side, and the rest
        // have constant y and end on the right side. Both sides must be labelled before this loop
        // reads them.
        const bool constantX = static_cast<int>(k) < cell.xSplitCount;
        const CScanPieceList& side = constantX ? cell.topEdge : cell.rightEdge;
        const double at = cell.splitLines[k].coordinate;
        int32_t incoming = -1;
        for (const CScanPiece& p : side) {
          const CVector3d& first = p.points.front().location.tip;
          // The first piece starting at or past the split line tells the label at its end. With
          // top pieces 0-4 and 4-10 and a line at x = 4, the second piece starts there with kind
          // 0, so its label is used. A piece starting at a crossing means the line ends outside,
          // giving -1.
          if ((constantX ? first.x : first.y) >= at) {
            incoming = p.start.kind == 0 ? p.regionLabel : -1;
            break;
          }
        }
        LabelSplitLineRuns(cell.splitLines[k].pieces, chains, incoming);
      }
      // From here on bottomFlag holds the region label of the cell's upper right corner, not the 0
      // or 1 that SetUp stores. CopyCells and MoveRegions compare it with region labels, so they
      // need this pass to have run first.
      cell.bottomFlag = topOut;
      carry[j] = topOut;
    }
}

// Fills `target` with copies of the cells one region needs and leaves this engine's cells as they
// are. `target` must not be this engine's own rows, since it is cleared before they are read. The
// result is the index of the last row, or -1 without rows.
int CAreaOffsetEngine::CopyCells(std::vector<CScanCellList>& target, int32_t label) {
  target.clear();
  target.resize(rows.size());
  const auto keepOnly = [&](CScanPieceList& list) {
    for (auto it = list.begin(); it != list.end();) {
      if (it->regionLabel == label) {
        ++it;
        continue;
      }
      // The points go back to the pool before the piece is erased, so that they can be used again.
      RecyclePoints(it->points);
      it = list.erase(it);
    }
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    CScanCellList* belowCopies = i > 0 ? &target[i - 1] : nullptr;
    // Without a row below, the cursor only needs some valid value and is never read. With one, it
    // moves forward only, which relies on cells being sorted by column.
    CScanCellList::iterator belowCursor = belowCopies ? belowCopies->begin() : target[i].end();
    for (const CScanCell& cell : rows[i]) {
      CScanCellList& out = target[i];
      // Has to be worked out before the new cell is appended, because out.back() is still the left
      // neighbour's copy here. That copy is already filtered, so its right side counts only if it
      // kept pieces of this region.
      const bool leftSide = !out.empty() && out.back().column == cell.column - 1 && !out.back().rightEdge.empty();
      out.emplace_back();
      CScanCell& copy = out.back();
      copy.CopyFrom(cell, pointPool);
      keepOnly(copy.topEdge);
      keepOnly(copy.rightEdge);
      for (CSplitLine& l : copy.splitLines) keepOnly(l.pieces);
      // A corner in another region, or in none, is outside as far as this region is concerned.
      if (copy.bottomFlag != label) MarkOutside(copy.corner);
      // A copy whose bottom or left side carries kept pieces stays too: the crossings there are linked in it.
      bool bottomSide = false;
      if (belowCopies) {
        while (belowCursor != belowCopies->end() && belowCursor->column < cell.column) ++belowCursor;
        bottomSide = belowCursor != belowCopies->end() && belowCursor->column == cell.column &&
                     !belowCursor->topEdge.empty();
      }
      // A corner inside the region keeps its cell only if its contact was computed. All other
      // cells without pieces or neighbouring pieces are taken off again, with their points
      // returned to the pool.
      if (copy.HasPieces() || bottomSide || leftSide || (copy.bottomFlag == label && copy.cornerComputed)) continue;
      copy.RecyclePieces(pointPool);
      out.pop_back();
    }
  }
  return static_cast<int>(rows.size()) - 1;
}

namespace {

// Adds the targets of a list's pieces that `targets` lacks.
void AddTargetsOf(const CScanPieceList& list, const std::vector<int>& targetOf, std::vector<int>& targets) {
  for (const CScanPiece& p : list) {
    if (p.regionLabel < 0 || static_cast<size_t>(p.regionLabel) >= targetOf.size()) continue;
    const int t = targetOf[static_cast<size_t>(p.regionLabel)];
    if (t >= 0 && std::find(targets.begin(), targets.end(), t) == targets.end()) targets.push_back(t);
  }
}

// Splicing relinks the list nodes, so no points are copied and the order of the pieces is kept.
// The next iterator is taken first, because after the splice `it` belongs to the other list.
void MovePiecesOf(CScanPieceList& from, CScanPieceList& to, int32_t label) {
  for (auto it = from.begin(); it != from.end();) {
    const auto next = std::next(it);
    if (it->regionLabel == label) to.splice(to.end(), from, it);
    it = next;
  }
}

}  // namespace

// Splits this engine's cells among several targets in one walk, moving the pieces rather than
// copying them. This engine's former cells are used up, and it may itself be one of the targets.
// LabelPiecesByRegion must have set the labels.
void CAreaOffsetEngine::MoveRegions(const std::vector<CRegionTarget>& targets) {
  std::vector<int> targetOf;
  for (size_t t = 0; t < targets.size(); ++t) {
    const size_t label = static_cast<size_t>(targets[t].label);
    // A negative label takes no pieces, yet its engine still receives the empty rows at the end.
    // If two targets share a label, the later one gets the pieces.
    if (targets[t].label < 0) continue;
    if (label >= targetOf.size()) targetOf.resize(label + 1, -1);
    targetOf[label] = static_cast<int>(t);
  }
  const auto targetOfLabel = [&](int32_t label) {
    return label >= 0 && static_cast<size_t>(label) < targetOf.size() ? targetOf[static_cast<size_t>(label)] : -1;
  };
  std::vector<std::vector<CScanCellList>> moved(targets.size());
  for (std::vector<CScanCellList>& out : moved) out.resize(rows.size());
  // The targets of the top sides of the row below, by column: a cell above such a side is kept for them.
  std::vector<std::pair<int32_t, int>> belowTops, tops;
  std::vector<int> leftRights, rights, wanted;
  for (size_t i = 0; i < rows.size(); ++i) {
    PollStop();
    tops.clear();
    leftRights.clear();
    size_t belowCursor = 0;
    // -2 is no column's left neighbour. A start of -1 would make column 0 look as if it had one.
    int32_t previousColumn = -2;
    for (CScanCell& cell : rows[i]) {
      wanted.clear();
      AddTargetsOf(cell.topEdge, targetOf, wanted);
      // At this point `wanted` holds only the targets found on the top side. Just these are
      // recorded for the row above, before other sides add more.
      const size_t topCount = wanted.size();
      for (size_t k = 0; k < topCount; ++k) tops.emplace_back(cell.column, wanted[k]);
      // The right side's targets are collected on their own, because the next cell needs all of
      // them, including those `wanted` already has from the top side.
      rights.clear();
      AddTargetsOf(cell.rightEdge, targetOf, rights);
      for (const int t : rights)
        if (std::find(wanted.begin(), wanted.end(), t) == wanted.end()) wanted.push_back(t);
      for (const CSplitLine& l : cell.splitLines) AddTargetsOf(l.pieces, targetOf, wanted);
      if (cell.cornerComputed) {
        const int t = targetOfLabel(cell.bottomFlag);
        if (t >= 0 && std::find(wanted.begin(), wanted.end(), t) == wanted.end()) wanted.push_back(t);
      }
      // A cell whose bottom or left side carries a target's pieces stays in that target: the crossings there are
      // linked in it.
      if (previousColumn == cell.column - 1)
        for (const int t : leftRights)
          if (std::find(wanted.begin(), wanted.end(), t) == wanted.end()) wanted.push_back(t);
      while (belowCursor < belowTops.size() && belowTops[belowCursor].first < cell.column) ++belowCursor;
      for (size_t b = belowCursor; b < belowTops.size() && belowTops[b].first == cell.column; ++b)
        if (std::find(wanted.begin(), wanted.end(), belowTops[b].second) == wanted.end())
          wanted.push_back(belowTops[b].second);
      std::sort(wanted.begin(), wanted.end());
      // One source cell can give a cell to several targets. Each gets the scalar values and only
      // the pieces with its own label, so the targets never compete for a piece.
      for (const int t : wanted) {
        const int32_t label = targets[static_cast<size_t>(t)].label;
        CScanCellList& out = moved[static_cast<size_t>(t)][i];
        out.emplace_back();
        CScanCell& copy = out.back();
        copy.CopyScalars(cell);
        MovePiecesOf(cell.topEdge, copy.topEdge, label);
        MovePiecesOf(cell.rightEdge, copy.rightEdge, label);
        // Each copy gets every split line, even those left without pieces, so that indices and
        // coordinates still match the source cell.
        copy.splitLines.resize(cell.splitLines.size());
        for (size_t k = 0; k < cell.splitLines.size(); ++k) {
          copy.splitLines[k].coordinate = cell.splitLines[k].coordinate;
          MovePiecesOf(cell.splitLines[k].pieces, copy.splitLines[k].pieces, label);
        }
        if (copy.bottomFlag != label) MarkOutside(copy.corner);
      }
      leftRights.swap(rights);
      previousColumn = cell.column;
    }
    belowTops.swap(tops);
  }
  // What no target took goes back to the pool, and each target's earlier cells with it.
  RecycleAllPieces();
  // The swap comes after the recycling because this engine can be a target: the other way round,
  // the pieces just moved in would be thrown away. This engine's rows are already recycled, hence
  // the test for the others only.
  for (size_t t = 0; t < targets.size(); ++t) {
    CAreaOffsetEngine& target = *targets[t].engine;
    if (&target != this) target.RecycleAllPieces();
    target.rows.swap(moved[t]);
  }
}

// With the engine as its own single target, the pieces of all other regions end up in the pool.
void CAreaOffsetEngine::KeepRegion(int32_t label) { MoveRegions({{label, this}}); }

// Takes over what the engine works with but not the cells, which CopyFrom and MoveRegions supply
// separately.
void CAreaOffsetEngine::TakeSettingsFrom(const CAreaOffsetEngine& source) {
  step = source.step;
  plan = source.plan;
  pointPool = source.pointPool;
  runContext = source.runContext;
  toolpathKeys = source.toolpathKeys;
  areaDetectMode = source.areaDetectMode;
  detectedRowCover = source.detectedRowCover;
  weave = source.weave;
  referenceSet = source.referenceSet;
}

// Copying from itself would clear the rows being read, so that case drops the other regions in
// place. From another engine, the old cells are recycled first, as CopyCells only clears the rows.
void CAreaOffsetEngine::CopyFrom(CAreaOffsetEngine& source, int32_t label) {
  if (&source != this) {
    TakeSettingsFrom(source);
    for (CScanCellList& row : rows)
      for (CScanCell& cell : row) cell.RecyclePieces(pointPool);
    source.CopyCells(rows, label);
  } else {
    KeepRegion(label);
  }
}

// ---- closing removed chains ----

namespace {

bool InDeleted(const std::vector<int32_t>& deleted, int32_t chain) {
  return std::find(deleted.begin(), deleted.end(), chain) != deleted.end();
}

// An end of kind 0 is no crossing, so its chainIndex is not looked at.
bool Belongs(const CScanPieceEnd& e, const std::vector<int32_t>& deleted) {
  return e.kind != 0 && InDeleted(deleted, e.chainIndex);
}

double AlongSide(const CCutterLocation& c, int direction) { return direction == 0 ? c.tip.x : c.tip.y; }

}  // namespace

// Fills the gaps on one side, or on a sub-cell's part of it, that were bounded by removed chains,
// so the area there counts as inside. `start` and `corner` are the two ends of the side. Direction
// 0 runs along x, 1 along y.
void CloseDeletedGaps(CScanPieceList& list, CScanPieceList::iterator first, CScanPieceList::iterator past,
                      bool startsInside, const CVector2d& start, const CCutterLocation& corner,
                      const std::vector<int32_t>& deleted, CAreaOffsetEngine& engine, int direction) {
  if (first == past && !startsInside) return;
  CCutterLocation C0;
  // The cutter is dropped at the start only when a gap may begin there, as each drop costs time
  // and is counted in dropCount.
  if (startsInside || (first != past && Belongs(first->start, deleted))) {
    if (engine.plan) {
      C0 = engine.plan->DropCutterAt(start);
      ++engine.dropCount;
    }
    ClearOutsideMark(C0.contact.code);
  }
  // Inserts a two-point piece before the given iterator. An end gets kind 1 where its location is
  // still marked outside and kind 0 otherwise, so outside marks must be cleared before calling.
  // The label -10 is negative, which AddTargetsOf ignores.
  const auto join = [&](CScanPieceList::iterator before, const CScanPoint& a, const CScanPoint& b) {
    auto piece = list.emplace(before);
    engine.PushPoint(piece->points, piece->points.end(), a);
    engine.PushPoint(piece->points, piece->points.end(), b);
    piece->start.kind = IsOutside(a.location) ? 1 : 0;
    piece->end.kind = IsOutside(b.location) ? 1 : 0;
    piece->regionLabel = -10;
  };
  // No piece at all on a side inside the removed area means it is covered from end to end, so one
  // piece joins start and corner.
  if (first == past) {
    join(past, {C0, 0.0f}, {corner, 0.0f});
    return;
  }
  // `h` is the piece before a gap and `s` the one after it. hasH is false for a gap running from
  // the start of the side, hasS for one running to its end.
  struct Gap {
    CScanPieceList::iterator h, s;
    bool hasH, hasS;
  };
  std::vector<Gap> gaps;
  if (Belongs(first->start, deleted) || startsInside) gaps.push_back({first, first, false, true});
  for (auto it = std::next(first); it != past; ++it)
    if (Belongs(it->start, deleted)) gaps.push_back({std::prev(it), it, true, true});
  if (startsInside) gaps.push_back({std::prev(past), past, true, false});
  for (const Gap& g : gaps) {
    // Two pieces over the same span that meet in ends of kind 3 become one. `s` survives with the
    // start of `h`, because the next gap may already hold `s` as its own `h`; list iterators to
    // other pieces outlive the erase.
    if (g.hasH && g.hasS && g.h->end.kind == 3 && g.s->start.kind == 3 &&
        AlongSide(g.h->points.front().location, direction) == AlongSide(g.s->points.front().location, direction) &&
        AlongSide(g.h->points.back().location, direction) == AlongSide(g.s->points.back().location, direction)) {
      g.s->start = g.h->start;
      g.s->points.front() = g.h->points.front();
      engine.RecyclePoints(g.h->points);
      list.erase(g.h);
      continue;
    }
    if (g.hasS) {
      // Resetting the end drops its tie to the removed chain. The outside mark goes too, before
      // the point is copied below, so that join gives the new piece an end of kind 0 there.
      g.s->start = CScanPieceEnd();
      ClearOutsideMark(g.s->points.front().location.contact.code);
    }
    if (g.hasH) {
      g.h->end = CScanPieceEnd();
      ClearOutsideMark(g.h->points.back().location.contact.code);
    }
    // Pieces that already touch need no filler, which would have no length. Pieces 0-4 and 6-10,
    // on the other hand, get a new piece 4-6 between them.
    if (g.hasH && g.hasS &&
        AlongSide(g.h->points.back().location, direction) == AlongSide(g.s->points.front().location, direction))
      continue;
    const CScanPoint a = g.hasH ? g.h->points.back() : CScanPoint{C0, 0.0f};
    const CScanPoint b = g.hasS ? g.s->points.front() : CScanPoint{corner, 0.0f};
    join(g.hasS ? g.s : past, a, b);
  }
}

void CutAt(CScanPieceList& list, const CVector2d& point, CAreaOffsetEngine& engine, int direction) {
  const double c = direction == 1 ? point.y : point.x;
  for (auto it = list.begin(); it != list.end(); ++it) {
    const double lo = AlongSide(it->points.front().location, direction);
    const double hi = AlongSide(it->points.back().location, direction);
    // Only a cut strictly within a piece counts. A point on either end changes nothing, which also
    // stops the remainder, now starting at the cut, from being cut again.
    if (!(lo < c && c < hi)) continue;
    CScanPoint made;
    if (engine.plan) {
      made.location = engine.plan->DropCutterAt(point);
      ++engine.dropCount;
    }
    auto cut = it->points.begin();
    while (cut != it->points.end() && AlongSide(cut->location, direction) < c) ++cut;
    auto front = list.emplace(it);
    front->start = it->start;
    front->end = it->end;
    front->regionLabel = it->regionLabel;
    // Points before the cut move to the front piece, and both pieces then receive the new point.
    // Points at 2, 5 and 9 cut at 6 give 2, 5, 6 and 6, 9.
    front->points.splice(front->points.end(), it->points, it->points.begin(), cut);
    engine.PushPoint(front->points, front->points.end(), made);
    engine.PushPoint(it->points, it->points.begin(), made);
  }
}

// Makes the areas bounded by the given chains count as inside. Each cell has its corner settled
// first, then its sides closed, then those sides cut where the neighbours' split lines meet them.
// It needs crossings that are already linked to chains.
void CAreaOffsetEngine::RemoveChains(const std::vector<int32_t>& deleted) {
  for (size_t i = 0; i < rows.size(); ++i) {
    CScanCellList& row = rows[i];
    CScanCellList* below = i > 0 ? &rows[i - 1] : nullptr;
    CScanCellList* above = i + 1 < rows.size() ? &rows[i + 1] : nullptr;
    CScanCellList::iterator belowCursor = below ? below->begin() : row.end();
    CScanCellList::iterator aboveCursor = above ? above->begin() : row.end();
    const float y = RowY(static_cast<int>(i));
    // Tells whether the current corner lies in a removed area. It is carried along the row, since
    // a top side without pieces has no crossing at which this could change.
    bool flip = false;
    for (auto c = row.begin(); c != row.end(); ++c) {
      CScanCell& cell = *c;
      const int j = cell.column;
      const float x = ColumnX(j);
      if (!cell.CornerInside()) {
        // For an outside corner, the last crossing on the top side is the boundary nearest to it,
        // and that crossing's chain decides.
        if (!cell.topEdge.empty()) flip = InDeleted(deleted, cell.topEdge.back().end.chainIndex);
        if (flip) {
          EnsureCornerContact(cell.corner, cell.cornerComputed, CVector2d(x, y));
          ClearOutsideMark(cell.corner.contact.code);
        }
      } else {
        flip = false;
      }
      CCellWindow window(*this, row, c, below, below ? &belowCursor : nullptr);
      window.BuildSubCells(false);
      if (cell.splitLines.empty()) {
        if (j > 0)
          CloseDeletedGaps(cell.topEdge, cell.topEdge.begin(), cell.topEdge.end(), flip,
                           CVector2d(ColumnX(j - 1), y), cell.corner, deleted, *this, 0);
        if (i > 0)
          CloseDeletedGaps(cell.rightEdge, cell.rightEdge.begin(), cell.rightEdge.end(), flip,
                           CVector2d(x, RowY(static_cast<int>(i) - 1)), cell.corner, deleted, *this, 1);
      } else {
        bool startsInside = flip;
        // In a split cell the state is found anew for each sub-column, from the top crossing and
        // then the lowest crossing on its right line. Going upwards, a sub-cell without pieces on
        // its right side inherits the state from the one below.
        for (int k = 0; k < window.columns; ++k) {
          const CSubCell& topSub = window.SubCellAt(k, window.rows - 1);
          if (!topSub.top.Empty()) startsInside = Belongs(std::prev(topSub.top.last)->end, deleted);
          const CScanPieceList& column = *window.SubCellAt(k, 0).right.list;
          if (!column.empty()) startsInside = Belongs(column.front().start, deleted);
          for (int r = 0; r < window.rows; ++r) {
            CSubCell& S = window.SubCellAt(k, r);
            if (!S.right.Empty()) startsInside = Belongs(std::prev(S.right.last)->end, deleted);
            CCutterLocation corner;
            if (startsInside && plan) {
              corner = plan->DropCutterAt(CVector2d(S.xHi, S.yHi));
              ++dropCount;
            }
            CloseDeletedGaps(*S.top.list, S.top.first, S.top.last, startsInside, CVector2d(S.xLo, S.yHi), corner,
                             deleted, *this, 0);
            CloseDeletedGaps(*S.right.list, S.right.first, S.right.last, startsInside, CVector2d(S.xHi, S.yLo),
                             corner, deleted, *this, 1);
          }
        }
      }
      const auto next = std::next(c);
      // This cell's right side is also the next cell's left side. A piece that closed a gap may
      // run past the ends of that cell's constant y split lines, so it is cut there. The top side
      // is treated likewise for the constant x lines of the cell above.
      if (next != row.end() && next->column == j + 1)
        for (size_t k = static_cast<size_t>(next->xSplitCount); k < next->splitLines.size(); ++k)
          CutAt(cell.rightEdge, CVector2d(x, next->splitLines[k].coordinate), *this, 1);
      if (above) {
        while (aboveCursor != above->end() && aboveCursor->column < j) ++aboveCursor;
        if (aboveCursor != above->end() && aboveCursor->column == j)
          for (int k = 0; k < aboveCursor->xSplitCount; ++k)
            CutAt(cell.topEdge, CVector2d(aboveCursor->splitLines[static_cast<size_t>(k)].coordinate, y), *this, 0);
      }
    }
  }
}
