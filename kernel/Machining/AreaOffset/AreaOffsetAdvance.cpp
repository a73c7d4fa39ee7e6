// One offset step: the region shrinks by the offset measured from the previous pass. A wavefront of five row
// stages: extend a row with the cells its interior needs, evaluate its points, promote ends that fell outside,
// split its pieces where they leave the region, remove the cells that carry nothing.

#include <iterator>
#include <utility>
#include <vector>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"

namespace {

void Evaluate(CScanPoint& p, float value) {
  p.value = value;
  if (value < 0.0f) MarkOutside(p.location);
}

CScanCell* CellAtColumn(CScanCellList* list, CScanCellList::iterator& cursor, int column) {
  if (!list) return nullptr;
  while (cursor != list->end() && cursor->column < column) ++cursor;
  return cursor != list->end() && cursor->column == column ? &*cursor : nullptr;
}

// The two-point pieces a computed corner makes with the computed inside corners left of it and below it.
void LinkCorner(CAreaOffsetEngine& engine, CScanCellList& row, CScanCellList::iterator cursor, int j,
                CScanCellList* below, CScanCellList::iterator& belowCursor) {
  CScanCell& cell = *cursor;
  CScanCell* left = nullptr;
  if (cursor != row.begin() && std::prev(cursor)->column == j - 1) left = &*std::prev(cursor);
  CScanCell* down = CellAtColumn(below, belowCursor, j);
  const auto twoPoint = [&](CScanPieceList& list, const CScanCell& from) {
    list.emplace_back();
    CScanPiece& piece = list.back();
    engine.PushPoint(piece.points, piece.points.end(), {from.corner, from.cornerValue});
    engine.PushPoint(piece.points, piece.points.end(), {cell.corner, cell.cornerValue});
    piece.start.kind = IsOutside(from.corner) ? 1 : 0;
    piece.end.kind = IsOutside(cell.corner) ? 1 : 0;
    piece.regionLabel = -1;
  };
  if (!cell.cornerComputed) return;
  if (cell.topEdge.empty() && left && left->cornerComputed && left->CornerInside()) twoPoint(cell.topEdge, *left);
  if (cell.rightEdge.empty() && down && down->cornerComputed && down->CornerInside()) twoPoint(cell.rightEdge, *down);
}

}  // namespace

void CAreaOffsetEngine::AdvanceOffset(const COffsetParameters& params, ToolBoxSet* set, CProgressScope& progress) {
  const int n = static_cast<int>(rows.size());
  const auto valid = [&](int r) { return r >= 0 && r <= n - 1; };
  const auto row = [&](int r) { return &rows[static_cast<size_t>(r)]; };
  const auto rowOrNone = [&](int r) { return valid(r) ? row(r) : nullptr; };
  const bool distanceMode = params.offset != -1.0;
  for (int b = 0; b <= n + 3; ++b) {
    if (valid(b)) ExtendRow(*row(b), b, rowOrNone(b - 1));
    if (valid(b - 1)) EvaluateRow(*row(b - 1), b - 1, rowOrNone(b - 2), params, set, progress);
    if (distanceMode) {
      if (valid(b - 2)) PromoteOutsideEndsOfRow(*row(b - 2));
      if (valid(b - 3)) SplitRow(*row(b - 3), b - 3, rowOrNone(b - 4), params, set, progress);
      if (valid(b - 4)) PruneRow(*row(b - 4), b - 4, rowOrNone(b - 5));
    }
    progress.SetProgress(static_cast<float>(static_cast<double>(b) / static_cast<double>(n + 4)));
  }
}

void CAreaOffsetEngine::ExtendRow(CScanCellList& row, int i, CScanCellList* below) {
  // Every row starts outside, a detected area's rows too: detection stores every cell whose corner lies in the
  // region, so a position left of a row's first cell was taken by an offset (its cell pruned) and must not be
  // made again as inside.
  bool inside = false;
  const int m = ColumnCount();
  const float y = RowY(i);
  const auto& I = weave.families[1][i].intervals;
  size_t k = 0;
  auto cursor = row.begin();
  CScanCellList::iterator belowCursor = below ? below->begin() : row.end();
  // With several threads the corners the row lacks are dropped together once every cell is made: which cells
  // are made depends only on the cells there before, and a corner only on its own position.
  const bool together = plan && MachineThreads() > 1;
  std::vector<std::pair<CScanCellList::iterator, int>> visits;
  std::vector<CVector2d> points;
  std::vector<CScanCell*> dropped;
  // A row spans every column of the weave, most of them without a cell: the stop is looked at every few
  // thousand columns, since a look through the progress scope at each cost the ring a twentieth of its time.
  CStopPollCounter<4096> stopPoll;
  for (int j = 0; j < m; ++j) {
    stopPoll.Step();
    while (cursor != row.end() && cursor->column < j) ++cursor;
    const float x = ColumnX(j);
    const bool exists = cursor != row.end() && cursor->column == j;
    while (k < I.size() && x > I[k].hi) ++k;
    const bool covered = k < I.size() && x >= I[k].lo;
    if (exists) {
      inside = cursor->CornerInside();
    } else if (inside && covered) {
      cursor = row.emplace(cursor);
      cursor->column = j;
      cursor->row = i;
      if (plan && !together) {
        cursor->corner = plan->DropCutterAt(CVector2d(x, y));
        ++dropCount;
        cursor->cornerComputed = true;
      }
    }
    if (!(inside && covered)) continue;
    if (together) {
      if (!cursor->cornerComputed) {
        points.emplace_back(x, y);
        dropped.push_back(&*cursor);
      }
      visits.emplace_back(cursor, j);
      continue;
    }
    EnsureCornerContact(cursor->corner, cursor->cornerComputed, CVector2d(x, y));
    LinkCorner(*this, row, cursor, j, below, belowCursor);
  }
  if (!together) return;
  std::vector<CCutterLocation> drops;
  if (!points.empty()) plan->DropCuttersAt(points, drops);
  for (size_t d = 0; d < dropped.size(); ++d) {
    dropped[d]->corner = drops[d];
    dropped[d]->cornerComputed = true;
  }
  dropCount += static_cast<int64_t>(dropped.size());
  for (const auto& [cell, j] : visits) LinkCorner(*this, row, cell, j, below, belowCursor);
}

void CAreaOffsetEngine::EvaluateRow(CScanCellList& row, int, CScanCellList*, const COffsetParameters& params,
                                    ToolBoxSet* set, CProgressScope& progress) {
  // Every point gets its value; a point at the position just evaluated (a piece's end and the next piece's
  // start, a corner and the piece ending there) takes that value instead of a second query.
  CVector3d lastTip;
  float lastValue = 0.0f;
  bool haveLast = false;
  // Where the plan allows, the row's distinct queries are answered on every core first, then taken in order.
  std::vector<float> answers;
  size_t answered = 0;
  const bool shared = plan && plan->FieldQueriesInParallel() && params.offset != -1.0 && set && set->built;
  if (shared) {
    std::vector<CVector3d> tips;
    const auto ask = [&](const CCutterLocation& c) {
      if (!tips.empty() && c.tip == tips.back()) return;
      tips.push_back(c.tip);
    };
    for (CScanCell& cell : row) {
      if (cell.cornerComputed) ask(cell.corner);
      for (const CScanPieceList* list : {&cell.rightEdge, &cell.topEdge})
        for (const CScanPiece& p : *list)
          for (const CScanPoint& q : p.points) ask(q.location);
      for (const CSplitLine& l : cell.splitLines)
        for (const CScanPiece& p : l.pieces)
          for (const CScanPoint& q : p.points) ask(q.location);
    }
    answers = FieldValuesShared(tips, params, set);
  }
  const auto value = [&](const CCutterLocation& c) {
    if (haveLast && c.tip == lastTip) return lastValue;
    lastTip = c.tip;
    lastValue = shared ? answers[answered++] : FieldValue(c, params, set);
    if (shared) ++distanceQueryCount;
    haveLast = true;
    return lastValue;
  };
  const auto evaluateList = [&](CScanPieceList& list) {
    for (CScanPiece& p : list)
      for (CScanPoint& q : p.points) Evaluate(q, value(q.location));
  };
  for (CScanCell& cell : row) {
    progress.SetProgress(-1.0f);
    if (cell.cornerComputed) {
      const float v = value(cell.corner);
      cell.cornerValue = v;
      if (v < 0.0f) MarkOutside(cell.corner);
    }
    evaluateList(cell.rightEdge);
    evaluateList(cell.topEdge);
    for (CSplitLine& l : cell.splitLines) evaluateList(l.pieces);
  }
}

void CAreaOffsetEngine::PromoteOutsideEndsOfRow(CScanCellList& row) {
  for (CScanCell& cell : row) {
    cell.topEdge.PromoteOutsideEnds();
    cell.rightEdge.PromoteOutsideEnds();
    for (CSplitLine& l : cell.splitLines) l.pieces.PromoteOutsideEnds();
  }
}

void CAreaOffsetEngine::SplitRow(CScanCellList& row, int i, CScanCellList*, const COffsetParameters& params,
                                 ToolBoxSet* set, CProgressScope& progress) {
  if (RefinesTogether(params, set)) {
    // Every piece of the row is refined first, all together, then each list is cut as one at a time would be.
    std::vector<CFibreRefinement> work;
    const auto begin = [&](CScanPieceList& list, int direction, double fixed) {
      for (CScanPiece& piece : list) {
        if (piece.start.kind == 3 || piece.end.kind == 3) continue;
        work.emplace_back();
        BeginRefinement(work.back(), piece, direction, fixed);
      }
    };
    for (CScanCell& cell : row) {
      begin(cell.topEdge, 0, RowY(i));
      begin(cell.rightEdge, 1, ColumnX(cell.column));
      for (size_t k = 0; k < cell.splitLines.size(); ++k) {
        const bool constantX = static_cast<int>(k) < cell.xSplitCount;
        begin(cell.splitLines[k].pieces, constantX ? 1 : 0, cell.splitLines[k].coordinate);
      }
    }
    progress.SetProgress(-1.0f);
    RefineTogether(work, params, set);
    CFibreRefinement* next = work.data();
    const auto cut = [&](CScanPieceList& list, int direction, double fixed) {
      CFibreRefinement* first = next;
      for (const CScanPiece& piece : list)
        if (piece.start.kind != 3 && piece.end.kind != 3) ++next;
      SplitAtOffset(list, direction, fixed, *this, params, set, first);
    };
    for (CScanCell& cell : row) {
      progress.SetProgress(-1.0f);
      cut(cell.topEdge, 0, RowY(i));
      cut(cell.rightEdge, 1, ColumnX(cell.column));
      for (size_t k = 0; k < cell.splitLines.size(); ++k) {
        const bool constantX = static_cast<int>(k) < cell.xSplitCount;
        cut(cell.splitLines[k].pieces, constantX ? 1 : 0, cell.splitLines[k].coordinate);
      }
    }
    return;
  }
  for (CScanCell& cell : row) {
    progress.SetProgress(-1.0f);
    SplitAtOffset(cell.topEdge, 0, RowY(i), *this, params, set);
    SplitAtOffset(cell.rightEdge, 1, ColumnX(cell.column), *this, params, set);
    for (size_t k = 0; k < cell.splitLines.size(); ++k) {
      const bool constantX = static_cast<int>(k) < cell.xSplitCount;
      SplitAtOffset(cell.splitLines[k].pieces, constantX ? 1 : 0, cell.splitLines[k].coordinate, *this, params, set);
    }
  }
}

void CAreaOffsetEngine::PruneRow(CScanCellList& row, int, CScanCellList* below) {
  CScanCellList::iterator belowCursor = below ? below->begin() : row.end();
  const CScanCell* left = nullptr;
  bool leftHadRight = false;
  for (auto it = row.begin(); it != row.end();) {
    CScanCell& cell = *it;
    const bool leftAdjacent = left && left->column == cell.column - 1;
    const CScanCell* down = CellAtColumn(below, belowCursor, cell.column);
    const bool removable = (!cell.CornerInside() || !cell.cornerComputed) && !cell.HasPieces() &&
                           !(down && !down->topEdge.empty()) && !(leftAdjacent && leftHadRight);
    if (removable) {
      cell.RecyclePieces(pointPool);
      it = row.erase(it);
      left = nullptr;
      continue;
    }
    left = &cell;
    leftHadRight = !cell.rightEdge.empty();
    ++it;
  }
}
