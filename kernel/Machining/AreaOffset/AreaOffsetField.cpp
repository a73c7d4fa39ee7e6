// The offset field: every cell subdivided by split lines until the boundary inside each rectangle can be
// chained without ambiguity, every real piece end linked to its successor on the way.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/CutterQueries/ToolBoxDistanceQueries.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"

namespace {

// The coordinate that runs along a side: x for sides of constant y, y for sides of constant x.
// Every ordering and comparison of points on one side goes through it.
double Along(const CCutterLocation& c, bool alongX) { return alongX ? c.tip.x : c.tip.y; }

// The covered state at the upper end of a side's stretch that carries no piece.
bool StateAfterEmptyStretch(const CSubCellSide& side) {
  // The next piece up the list decides first: if it starts as a continuation (kind 0), the region
  // is already covered where the stretch ends. Otherwise the piece before the stretch decides by
  // its own end, and a side without pieces counts as uncovered.
  if (side.last != side.list->end()) return side.last->start.kind == 0;
  if (side.first != side.list->begin()) return std::prev(side.first)->end.kind == 0;
  return false;
}

// Where a new line meets a side. `real` is set when the crossing falls on a real piece end, so the
// line begins or stops on the region's boundary there; a crossing in an uncovered stretch has
// `real` false and carries the outside mark in its point instead.
struct CLineCrossing {
  CScanPoint point;
  bool real = false;
};

// Cells a worker asks the split queries of at a time.
constexpr size_t kCellsAskedAtATime = 4;

}  // namespace

// The window points into the cell lists of this row and the row below and owns none of those
// pieces, so a split made through it also changes the neighbours' shared sides.
CCellWindow::CCellWindow(CAreaOffsetEngine& engine_, CScanCellList& row, CScanCellList::iterator cellIt,
                         CScanCellList* belowRow, CScanCellList::iterator* belowCursor)
    : engine(engine_), cell(&*cellIt) {
  if (cellIt != row.begin()) {
    CScanCell& previous = *std::prev(cellIt);
    // The row list is sparse, so the preceding entry is a neighbour only when its column is
    // exactly one less; across a gap the left side stays empty.
    if (previous.column == cell->column - 1) left = &previous;
  }
  if (belowRow && belowCursor) {
    // The caller's cursor moves by reference and forward only, so windows sharing one cursor have
    // to be built in ascending column order. It stops at the cell's own column without passing it,
    // so a second window of the same cell finds the same neighbour.
    auto& b = *belowCursor;
    while (b != belowRow->end() && b->column < cell->column) ++b;
    if (b != belowRow->end() && b->column == cell->column) below = &*b;
  }
  // A missing neighbour is replaced by an empty list of the window's own, so later code can walk
  // or cut all four sides without testing for null.
  bottomList = below ? &below->topEdge : &spareBottom;
  leftList = left ? &left->rightEdge : &spareLeft;
  const int j = cell->column, i = cell->row;
  // The lower index is held at 0, so a cell in column 0 or row 0 has no extent in that direction:
  // its low and high coordinates are equal.
  whole.xLo = engine.ColumnX(j - 1 > 0 ? j - 1 : 0);
  whole.xHi = engine.ColumnX(j);
  whole.yLo = engine.RowY(i - 1 > 0 ? i - 1 : 0);
  whole.yHi = engine.RowY(i);
  const auto full = [](CScanPieceList* l) { return CSubCellSide{l, l->begin(), l->end()}; };
  whole.top = full(&cell->topEdge);
  whole.right = full(&cell->rightEdge);
  whole.bottom = full(bottomList);
  whole.left = full(leftList);
  whole.corner = cell->CornerInside();
}

// Lays the cell's split lines out as a grid of (x lines + 1) by (y lines + 1) rectangles, stored
// row by row. Two x lines and one y line give 3 columns and 2 rows, six sub-cells. The stretches
// are list iterators and go stale once a side is cut.
void CCellWindow::BuildSubCells(bool collect) {
  const int xs = cell->xSplitCount;
  const int ys = static_cast<int>(cell->splitLines.size()) - xs;
  columns = xs + 1;
  rows = ys + 1;
  subCells.assign(static_cast<size_t>(columns * rows), CSubCell());
  auto& lines = cell->splitLines;
  const auto advance = [](CScanPieceList* list, CScanPieceList::iterator from, bool toEnd, bool alongX,
                          double limit) {
    // The last column or row takes all that is left of the side, whatever its coordinate, so no
    // piece is lost to a comparison at the cell's border.
    if (toEnd) return list->end();
    while (from != list->end() && Along(from->points.back().location, alongX) <= limit) ++from;
    return from;
  };
  // Rows and columns must be visited in ascending order, because each stretch begins where the one
  // before it on the same side ended.
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < columns; ++k) {
      CSubCell& S = SubCellAt(k, r);
      S.column = k;
      S.row = r;
      const bool lastRow = r == rows - 1, lastColumn = k == columns - 1;
      S.top.list = lastRow ? &cell->topEdge : &lines[static_cast<size_t>(xs + r)].pieces;
      S.yHi = lastRow ? whole.yHi : lines[static_cast<size_t>(xs + r)].coordinate;
      S.bottom.list = r == 0 ? bottomList : &lines[static_cast<size_t>(xs + r - 1)].pieces;
      S.yLo = r == 0 ? whole.yLo : lines[static_cast<size_t>(xs + r - 1)].coordinate;
      S.right.list = lastColumn ? &cell->rightEdge : &lines[static_cast<size_t>(k)].pieces;
      S.xHi = lastColumn ? whole.xHi : lines[static_cast<size_t>(k)].coordinate;
      S.left.list = k == 0 ? leftList : &lines[static_cast<size_t>(k - 1)].pieces;
      S.xLo = k == 0 ? whole.xLo : lines[static_cast<size_t>(k - 1)].coordinate;

      // With an x line at 3 and bottom pieces ending at 3 and 5, the first belongs to column 0 and
      // the second to column 1. This works because a split has already cut the sides at its
      // coordinate, so a piece does not straddle a line.
      S.bottom.first = k == 0 ? S.bottom.list->begin() : SubCellAt(k - 1, r).bottom.last;
      S.bottom.last = advance(S.bottom.list, S.bottom.first, lastColumn, true, S.xHi);
      S.top.first = k == 0 ? S.top.list->begin() : SubCellAt(k - 1, r).top.last;
      S.top.last = advance(S.top.list, S.top.first, lastColumn, true, S.xHi);
      S.left.first = r == 0 ? S.left.list->begin() : SubCellAt(k, r - 1).left.last;
      S.left.last = advance(S.left.list, S.left.first, lastRow, false, S.yHi);
      S.right.first = r == 0 ? S.right.list->begin() : SubCellAt(k, r - 1).right.last;
      S.right.last = advance(S.right.list, S.right.first, lastRow, false, S.yHi);

      // The covered state of the rectangle's upper right corner. With no piece on the cell's right
      // edge, the topmost rectangle takes the cell's own corner; otherwise the last piece of the
      // right stretch tells by its open or real end, and an empty stretch is judged from its
      // neighbours.
      if (lastColumn && cell->rightEdge.empty() && (columns * rows == 1 || lastRow)) S.corner = whole.corner;
      else if (!S.right.Empty()) S.corner = std::prev(S.right.last)->end.kind == 0;
      else if (lastColumn && cell->rightEdge.empty()) S.corner = StateAfterEmptyStretch(S.top);
      else S.corner = StateAfterEmptyStretch(S.right);
      if (collect) S.CollectCrossings();
    }
  }
}

// Each of the cell's four corners is seen by the two sides that meet there, and both must agree on
// whether it is covered. The upper right corner is compared with the corner contact as well. A
// side without pieces counts as uncovered at both ends.
bool CCellWindow::CornersConsistent() const {
  const auto endsCovered = [](const CScanPieceList* l) { return !l->empty() && l->back().end.kind == 0; };
  const auto startsCovered = [](const CScanPieceList* l) { return !l->empty() && l->front().start.kind == 0; };
  const CScanPieceList* top = &cell->topEdge;
  const CScanPieceList* right = &cell->rightEdge;
  return whole.corner == endsCovered(top) && endsCovered(top) == endsCovered(right) &&
         startsCovered(right) == endsCovered(bottomList) && startsCovered(bottomList) == startsCovered(leftList) &&
         endsCovered(leftList) == startsCovered(top);
}

// Drops the successor links before a split, which may erase the pieces they point to. The links of
// a pairing sit on the crossings at even positions, hence the step of two. The next turn of the
// cell pairs its ends afresh.
void CCellWindow::ClearPairingLinks() {
  const auto clear = [](CSubCell& s) {
    for (size_t k = 0; k < s.crossings.size(); k += 2) s.crossings[k].piece->End(s.crossings[k].isStart).next = nullptr;
  };
  clear(whole);
  for (CSubCell& s : subCells) clear(s);
  for (CSplitLine& l : cell->splitLines) l.pieces.ClearEndLinks();
}

namespace {

// The crossing of a new line with one side: an end lying exactly there, else the side's piece cut there, else a
// point in an uncovered stretch.
CLineCrossing CrossingAt(CScanPieceList& side, bool alongX, double c, const CVector2d& xy, CAreaOffsetEngine& engine,
                         const COffsetParameters& params, ToolBoxSet* set) {
  // The two parts of a piece split by a height band share their points: at such a point an open end says the
  // side is covered there, and a real end of the band taken instead would leave the corner's crossings unpaired.
  const CScanPoint* realEnd = nullptr;
  // Looks for an end exactly at the coordinate before considering a cut. The comparison is for
  // equality, so an end merely close to the line does not count. An open end is returned at once,
  // while a real one is kept back until every end has been seen.
  for (CScanPiece& p : side)
    for (const bool atStart : {false, true}) {
      const CScanPoint& point = atStart ? p.points.front() : p.points.back();
      if (Along(point.location, alongX) != c) continue;
      if (p.End(atStart).kind == 0) return {point, false};
      if (!realEnd) realEnd = &point;
    }
  if (realEnd) return {*realEnd, true};
  for (auto it = side.begin(); it != side.end(); ++it) {
    const double lo = Along(it->points.front().location, alongX), hi = Along(it->points.back().location, alongX);
    // Strict on both sides, since a piece ending exactly at the line was dealt with above.
    if (!(lo < c && c < hi)) continue;
    const CScanPoint made = engine.EvaluatePoint(xy, params, set, false);
    auto cut = it->points.begin();
    while (cut != it->points.end() && Along(cut->location, alongX) < c) ++cut;
    // Both parts keep the region label and the outer end they had. Their ends at the cut stay at
    // the default kind 0, so they meet there as a continuation.
    CScanPiece front, back;
    front.regionLabel = back.regionLabel = it->regionLabel;
    front.start = it->start;
    front.points.splice(front.points.end(), it->points, it->points.begin(), cut);
    engine.PushPoint(front.points, front.points.end(), made);
    back.end = it->end;
    back.points.splice(back.points.end(), it->points);
    engine.PushPoint(back.points, back.points.begin(), made);
    // Erasing the piece invalidates any sub-cell stretch that began or ended at it. The position
    // returned is the piece that followed, and inserting before it, front part first, keeps the
    // side in ascending order.
    const auto at = side.erase(it);
    if (!IsOutside(made.location)) {
      side.insert(at, std::move(front));
      side.insert(at, std::move(back));
      return {made, false};
    }
    // The cut falls where the piece has left the region between its samples: each part keeps its inside runs,
    // ending really at the cut, and a part without any inside point goes.
    CScanPieceList parts;
    AppendInsideRuns(parts, std::move(front), engine);
    AppendInsideRuns(parts, std::move(back), engine);
    side.splice(at, parts);
    return {made, false};
  }
  CScanPoint made = engine.EvaluatePoint(xy, params, set, false);
  // No piece covers this place, so the point is marked outside whatever its own evaluation said;
  // the side's state has to win for the line to agree with it.
  MarkOutside(made.location);
  return {made, false};
}

bool NoneOutside(const CScanPiece& p) {
  for (const CScanPoint& q : p.points)
    if (IsOutside(q.location)) return false;
  return true;
}

// Points where the segment between two inside neighbours comes closest to the set; the number inserted.
int RefineLine(CScanPiece& W, bool entryReal, bool exitReal, bool alongX, double fixed, CAreaOffsetEngine& engine,
               const COffsetParameters& params, ToolBoxSet* set, bool& result) {
  result = true;
  auto& pts = W.points;
  if (params.offset == -1.0) return 0;
  // Nothing to look for when each end point agrees with its crossing: outside where the crossing
  // is real, inside where it is open. The loop below is thus reached with both points inside
  // although at least one crossing is real.
  if (IsOutside(pts.front().location) == entryReal && IsOutside(pts.back().location) == exitReal) return 0;
  if (IsOutside(pts.front().location)) return 0;
  int inserted = 0;
  bool insertedOutside = false;
  if (!IsOutside(pts.back().location)) {
    const double h = params.MinStep();
    for (auto P = pts.begin(); std::next(P) != pts.end();) {
      const auto Q = std::next(P);
      const double lo = Along(P->location, alongX), hi = Along(Q->location, alongX);
      if (hi - lo < h || IsOutside(P->location) || IsOutside(Q->location)) {
        P = Q;
        continue;
      }
      ++engine.distanceQueryCount;
      const CIntersectResult r =
          IntersectContacts(P->location.tip, Q->location.tip, params.distanceCap, set, params.zScale);
      // A closest place at either end of the segment would only repeat a point that is already
      // there.
      if (r.t > 0.0 && r.t < 1.0) {
        double s = lo == hi ? lo : lo + r.t * (hi - lo);
        // Keeps the new point at least half a step from both neighbours. With lo 0, hi 10, a step
        // of 1 and t 0.02, the place 0.2 moves to 0.5. The range cannot be inverted, as segments
        // shorter than the step were skipped above.
        s = std::clamp(s, lo + 0.5 * h, hi - 0.5 * h);
        const CVector2d xy = alongX ? CVector2d(s, fixed) : CVector2d(fixed, s);
        const CScanPoint made = engine.DropPoint(xy, params, set);
        // The point goes in before Q and the walk goes on from Q, so the two new halves are not
        // examined again and a segment gains at most one point per call.
        engine.PushPoint(pts, Q, made);
        ++inserted;
        insertedOutside = insertedOutside || IsOutside(made.location);
      }
      P = Q;
    }
  }
  result = insertedOutside || (entryReal && exitReal);
  return inserted;
}

// The last resort for a line whose refinements found nothing outside: it picks the place closest
// to the set and either records the segment there as a short one or marks the lowest movable point
// outside.
void TrimToCrossing(CScanPiece& W, std::vector<CShortSegment>& shorts, bool startMayMove, bool endMayMove,
                    CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set) {
  auto& pts = W.points;
  // Values near the distance cap are measured again with a practically unlimited reach, so that
  // the minimum below compares full distances. With a cap of 12, an offset of 10 and a tolerance
  // of 0.1, values above 1.9 are measured again.
  const double limit = params.distanceCap - params.offset - params.endpointOffsetTolerance;
  for (CScanPoint& p : pts)
    if (p.value > limit) {
      ++engine.distanceQueryCount;
      p.value = static_cast<float>(DistanceToToolBoxSet3d(p.location.tip, 1e30, set, params.zScale) - params.offset);
    }
  auto lowest = pts.end();
  for (auto it = pts.begin(); it != pts.end(); ++it) {
    if (it == pts.begin() && !startMayMove) continue;
    if (std::next(it) == pts.end() && !endMayMove) continue;
    if (lowest == pts.end() || it->value < lowest->value) lowest = it;
  }
  auto bestPair = pts.end();
  double bestDistance = 0.0;
  for (auto P = pts.begin(); std::next(P) != pts.end(); ++P) {
    const auto Q = std::next(P);
    ++engine.distanceQueryCount;
    const CIntersectResult r = IntersectContacts(P->location.tip, Q->location.tip, 1e30, set, params.zScale);
    if (!(r.t > 0.0 && r.t < 1.0)) continue;
    if (bestPair == pts.end() || r.distance < bestDistance) {
      bestPair = Q;
      bestDistance = r.distance;
    }
  }
  if (bestPair != pts.end()) {
    const auto P = std::prev(bestPair);
    const double spacing = std::hypot(bestPair->location.tip.x - P->location.tip.x,
                                      bestPair->location.tip.y - P->location.tip.y);
    const double lowestValue = lowest == pts.end() ? 1e30 : lowest->value;
    // The segment is preferred to a point when it is too short to take another one and its closest
    // place is, within the tolerance, no higher than the lowest point allowed to move.
    if (spacing < params.MinStep() && bestDistance - params.offset + params.endpointOffsetTolerance <= lowestValue) {
      // The entry holds an iterator into this piece's own points, so they must stay in place until
      // AppendSplitPiece has used it.
      shorts.push_back({bestPair, BandIntervals(P->location, bestPair->location, params, set)});
      return;
    }
  }
  if (lowest == pts.end()) return;
  MarkOutside(lowest->location);
  if (lowest == pts.begin()) W.start.MakeReal(1);
  if (std::next(lowest) == pts.end()) W.end.MakeReal(1);
}

// Builds the part of a new line between two neighbouring crossings: a piece of two points is
// refined, divided into covered runs, matched to the kinds of its crossings and appended to `out`.
// Calls must follow the line upwards, as the runs are added at the end.
void BuildLineSegment(CScanPieceList& out, const CLineCrossing& entry, const CLineCrossing& exit, bool alongX,
                      double fixed, CAreaOffsetEngine& engine, const COffsetParameters& params, ToolBoxSet* set) {
  CScanPieceList result;
  CScanPiece W;
  engine.PushPoint(W.points, W.points.end(), entry.point);
  engine.PushPoint(W.points, W.points.end(), exit.point);
  const int direction = alongX ? 0 : 1;
  std::vector<CShortSegment> shorts;
  if (params.mode) {
    BisectForAreaDetection(W, direction, fixed, engine, params);
    SplitAtStateChanges(result, std::move(W), engine);
  } else {
    bool refined = false;
    const size_t before = W.points.size();
    RefineLine(W, entry.real, exit.real, alongX, fixed, engine, params, set, refined);
    RefineAlongFibre(W, shorts, direction, fixed, engine, params, set);
    // Both ends lie on the region's boundary, yet no point was added, no short segment found and
    // nothing lies outside. The refinement is repeated once, and TrimToCrossing is tried if that
    // changes nothing either.
    if (entry.real && exit.real && W.points.size() == before && shorts.empty() && NoneOutside(W)) {
      const size_t again = W.points.size();
      RefineLine(W, entry.real, exit.real, alongX, fixed, engine, params, set, refined);
      RefineAlongFibre(W, shorts, direction, fixed, engine, params, set);
      if (W.points.size() == again && shorts.empty() && NoneOutside(W))
        TrimToCrossing(W, shorts, !entry.real, !exit.real, engine, params, set);
    }
    AppendSplitPiece(result, std::move(W), shorts, engine);
  }
  const auto removeFront = [&] {
    engine.RecyclePoints(result.front().points);
    result.pop_front();
  };
  const auto removeBack = [&] {
    engine.RecyclePoints(result.back().points);
    result.pop_back();
  };
  // A real crossing means the line starts on the boundary, so leading runs that start open do not
  // fit it and go. A sole run is kept when the other crossing is open: it covers the whole stretch
  // and its start is made real further down. With both crossings real, a sole open run goes too.
  if (entry.real)
    while (!result.empty() && result.front().start.kind == 0 && !(result.size() == 1 && !exit.real)) removeFront();
  if (exit.real)
    while (!result.empty() && result.back().end.kind == 0 && !(result.size() == 1 && !entry.real)) removeBack();

  // With a reference set, a run whose two ends are real and both close to that set is dropped.
  // With a farMidpointBound of 0.4 the bound is 0.2: ends at 0.1 and 0.15 remove the run, ends at
  // 0.1 and 0.25 keep it.
  if (!params.mode && engine.referenceSet) {
    const double bound = 0.5 * params.farMidpointBound;
    for (auto s = result.begin(); s != result.end();) {
      if (s->start.kind == 0) {
        ++s;
        continue;
      }
      // A run may consist of several pieces joined at continuations; it is judged by its outermost
      // ends and removed or kept as a whole.
      auto e = s;
      while (e->end.kind == 0 && std::next(e) != result.end()) ++e;
      const auto after = std::next(e);
      // Kind 4 ends were not measured against a previous pass, so runs having one are left alone,
      // as are runs that end open at the crossing.
      if (s->start.kind != 4 && e->end.kind != 4 && e->end.kind != 0) {
        engine.distanceQueryCount += 2;
        const double d0 = DistanceToToolBoxSet3d(s->points.front().location.tip, params.cellReach,
                                                 engine.referenceSet.get(), params.zScale);
        const double d1 = DistanceToToolBoxSet3d(e->points.back().location.tip, params.cellReach,
                                                 engine.referenceSet.get(), params.zScale);
        if (d0 < bound && d1 < bound) {
          for (auto q = s; q != after;) {
            engine.RecyclePoints(q->points);
            q = result.erase(q);
          }
          s = after;
          continue;
        }
      }
      s = after;
    }
  }

  if (result.empty()) {
    // An empty result is expected between two real crossings, where the line may pass wholly
    // outside. With an open crossing some cover should have remained, so it is logged.
    if (!(entry.real && exit.real))
      CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Warning).AppendText(u" non-pullbacks on empty");
    return;
  }
  // Turns an end that is still open at a real crossing into a real one. In area detection its
  // point also takes value 0 and the outside mark.
  const auto realise = [&](CScanPieceEnd& e, CScanPoint& p) {
    e.MakeReal(1);
    if (params.mode) {
      p.value = 0.0f;
      MarkOutside(p.location);
    }
  };
  if (entry.real && result.front().start.kind == 0) realise(result.front().start, result.front().points.front());
  if (exit.real && result.back().end.kind == 0) realise(result.back().end, result.back().points.back());
  out.splice(out.end(), result);
}

}  // namespace

// Adds one line across the whole cell, through every sub-cell of the candidate's column or row and
// not just the candidate. Afterwards the window's sub-cells no longer describe the cell, and the
// caller must build a new window.
void CCellWindow::Split(bool constantX, int lineIndex, double coordinate, const COffsetParameters& params,
                        ToolBoxSet* set) {
  CScanPieceList line;
  const int count = constantX ? rows : columns;
  CLineCrossing entry;
  // A line of constant x runs along y between horizontal sides, and the other way round.
  const bool sidesAlongX = constantX;
  for (int q = 0; q < count; ++q) {
    CSubCell& S = constantX ? SubCellAt(lineIndex, q) : SubCellAt(q, lineIndex);
    if (q == 0) {
      // Only the list pointers of the sub-cell are used here, not its stretches, because the cuts
      // made on the way can invalidate those iterators.
      CScanPieceList& side = constantX ? *S.bottom.list : *S.left.list;
      const CVector2d at = constantX ? CVector2d(coordinate, S.yLo) : CVector2d(S.xLo, coordinate);
      entry = CrossingAt(side, sidesAlongX, coordinate, at, engine, params, set);
    }
    CScanPieceList& side = constantX ? *S.top.list : *S.right.list;
    const CVector2d at = constantX ? CVector2d(coordinate, S.yHi) : CVector2d(S.xHi, coordinate);
    const CLineCrossing exit = CrossingAt(side, sidesAlongX, coordinate, at, engine, params, set);
    BuildLineSegment(line, entry, exit, !constantX, coordinate, engine, params, set);
    // The exit of one sub-cell serves as the entry of the next, so their shared side is cut once
    // and both segments use the same point.
    entry = exit;
  }
  line.ClearEndLinks();
  // The candidate's column or row number is also the position of the new line among those of its
  // direction. With x lines at 2 and 6, a split at 4 in column 1 goes in at index 1 and gives 2,
  // 4, 6. Lines of constant y follow after all the x lines.
  const size_t index = constantX ? static_cast<size_t>(lineIndex)
                                 : static_cast<size_t>(cell->xSplitCount + lineIndex);
  // Inserting can move the elements of the line vector, so list pointers that sub-cells hold to
  // split lines must not be used from here on.
  cell->InsertSplitLine(index, coordinate, line);
  // Raised after the insertion, since the count is what separates x lines from y lines in the
  // shared vector.
  if (constantX) ++cell->xSplitCount;
}

void CScanCell::InsertSplitLine(size_t index, double coordinate, CScanPieceList& pieces) {
  auto at = splitLines.insert(splitLines.begin() + static_cast<std::ptrdiff_t>(std::min(index, splitLines.size())),
                              CSplitLine());
  // The pieces are moved over and the caller's list is left empty.
  at->coordinate = coordinate;
  at->pieces.splice(at->pieces.end(), pieces);
}

bool CAreaOffsetEngine::AsksSplitsAhead(const COffsetParameters& params, const ToolBoxSet* set) const {
  // Working ahead needs a built set that threads can walk with marks of their own, and a plan that
  // permits parallel queries. In area detection, without an offset or with inside intervals, each
  // query is asked on its turn instead.
  return plan && plan->FieldQueriesInParallel() && !params.mode && params.offset != -1.0 &&
         !params.useInsideIntervals && set && set->built && MachineThreads() > 1;
}

void CAreaOffsetEngine::AskTogether(size_t count, const std::function<void(size_t, CToolBoxOwnMarks&)>& ask,
                                    const std::function<bool(size_t)>& measureMissing, size_t block) {
  const int threads = MachineThreads();
  // One set of marks for each part, kept between calls and only ever grown.
  if (queryMarks_.size() < static_cast<size_t>(threads)) queryMarks_.resize(static_cast<size_t>(threads));
  std::vector<size_t> pending(count);
  for (size_t k = 0; k < count; ++k) pending[k] = k;
  while (!pending.empty()) {
    // No more parts than there are blocks to hand out: 10 pending items in blocks of 4 need 3
    // parts even when 8 threads are available.
    const int parts =
        static_cast<int>(std::min<size_t>(static_cast<size_t>(threads), (pending.size() + block - 1) / block));
    std::atomic<size_t> next{0};
    RunInParts(std::max(parts, 1), [&](int part) {
      CToolBoxOwnMarks& marks = queryMarks_[static_cast<size_t>(part)];
      // Each part takes the next free block from the shared counter, so parts that meet quick
      // items go on to take more.
      for (size_t first = next.fetch_add(block); first < pending.size(); first = next.fetch_add(block)) {
        PollStop();
        for (size_t i = first, end = std::min(pending.size(), first + block); i < end; ++i) ask(pending[i], marks);
      }
    });
    // Runs after the parts have finished, because measuring writes to the memo the workers read
    // without a lock. An item asked again may get further and lack other strengths, so rounds
    // repeat until none is missing.
    std::vector<size_t> again;
    for (const size_t k : pending)
      if (measureMissing(k)) again.push_back(k);
    pending.swap(again);
  }
}

namespace {

// The sub-cells of the window that the field's turn asks, in its order; false when a count of crossings is odd,
// where the turn's own query fails the field.
bool AskedSubCells(CCellWindow& window, std::vector<CSubCell*>& asked) {
  asked.clear();
  if (window.cell->splitLines.empty()) {
    if (!window.whole.crossings.empty()) asked.push_back(&window.whole);
  } else {
    for (CSubCell& sub : window.subCells)
      if (!sub.crossings.empty()) asked.push_back(&sub);
  }
  for (const CSubCell* sub : asked)
    if (sub->crossings.size() % 2 != 0) return false;
  return true;
}

void Ask(CCellAnswer& answer, CSubCell& sub, CToolBoxOwnMarks& marks, const COffsetParameters& params,
         ToolBoxSet* set, const CStepCriteria* criteria, CAreaOffsetEngine& engine) {
  // Starts from a blank answer, so strengths listed in an earlier round do not have the item asked
  // again without end.
  answer = CCellAnswer();
  answer.ahead.marks = &marks;
  answer.result = sub.SplitQuery(answer.request, params, set, criteria, engine, &answer.ahead);
  // The marks belong to the worker's part and are reused for other items, while the answer lives
  // on until the cell's turn.
  answer.ahead.marks = nullptr;
}

}  // namespace

bool CAreaOffsetEngine::MeasureMissingStrengths(const CCellAnswer& answer) {
  for (const CCutterLocation& location : answer.ahead.missingStrengths) AreaStrengthOf(location);
  return !answer.ahead.missingStrengths.empty();
}

void CAreaOffsetEngine::AskRowAhead(CScanCellList& row, CScanCellList* below, const COffsetParameters& params,
                                    ToolBoxSet* set, const CStepCriteria* criteria,
                                    std::vector<CCellAnswers>& answers) {
  // Each cell's window starts its search of the row below where the cell's column begins there.
  std::vector<CScanCellList::iterator> cells, belowStarts;
  // The starting places in the row below are found in one pass beforehand, as the workers take
  // cells in no fixed order and could not share one advancing cursor.
  CScanCellList::iterator belowCursor = below ? below->begin() : row.end();
  for (auto c = row.begin(); c != row.end(); ++c) {
    if (below)
      while (belowCursor != below->end() && belowCursor->column < c->column) ++belowCursor;
    cells.push_back(c);
    belowStarts.push_back(belowCursor);
  }
  answers.assign(cells.size(), CCellAnswers());
  const auto ask = [&](size_t k, CToolBoxOwnMarks& marks) {
    // A copy for this window alone, so the stored start is still right if the cell is asked again.
    CScanCellList::iterator cursor = belowStarts[k];
    CCellWindow window(*this, row, cells[k], below, below ? &cursor : nullptr);
    window.whole.CollectCrossings();
    if (!cells[k]->splitLines.empty()) window.BuildSubCells(true);
    std::vector<CSubCell*> asked;
    CCellAnswers& out = answers[k];
    out.valid = AskedSubCells(window, asked);
    out.queries.assign(asked.size(), CCellAnswer());
    if (!out.valid) return;
    for (size_t q = 0; q < asked.size(); ++q) Ask(out.queries[q], *asked[q], marks, params, set, criteria, *this);
  };
  const auto missing = [&](size_t k) {
    bool any = false;
    // The measuring call stands first in the condition; the other way round, one answer with
    // missing strengths would keep those after it from being measured in this round.
    for (const CCellAnswer& a : answers[k].queries) any = MeasureMissingStrengths(a) || any;
    return any;
  };
  AskTogether(cells.size(), ask, missing, kCellsAskedAtATime);
}

// Returns the number of rows once every row has been passed without a split, or -1 when there is
// nothing to work on. It goes over the rows upwards and steps back whenever a split has changed a
// side that a finished cell shares.
int CAreaOffsetEngine::BuildOffsetField(const COffsetParameters& params, ToolBoxSet* set,
                                        const CStepCriteria* criteria, CProgressScope& progress) {
  if (RowCount() <= 0 || rows.empty()) return -1;
  // Strengths are remembered for one field only; the memo is emptied here and again at the end.
  strengthMemo.Clear();
  const int n = static_cast<int>(rows.size());
  // Null when the plan does not count refused splits, which is tested before use.
  CRefusedSplitCounter* counter = dynamic_cast<CRefusedSplitCounter*>(plan);
  const double h = params.MinStep();
  const bool ahead = AsksSplitsAhead(params, set);
  std::vector<CCellAnswers> answers;
  int i = 0, maxRow = 0;
  while (i < n) {
    bool rowSplit = false;
    CScanCellList& row = rows[static_cast<size_t>(i)];
    CScanCellList* below = i > 0 ? &rows[static_cast<size_t>(i - 1)] : nullptr;
    CScanCellList::iterator belowCursor = below ? below->begin() : row.end();
    // The row's queries are asked together first; a cell's answers serve its first turn, while nothing its
    // window holds has changed since: only a split of the cell before it with a line across the side they share.
    if (ahead) AskRowAhead(row, below, params, set, criteria, answers);
    size_t cellIndex = 0;
    // The loop header does not advance: a cell that was split is taken again with a new window
    // until it needs no further line.
    for (auto c = row.begin(); c != row.end();) {
      CCellWindow window(*this, row, c, below, below ? &belowCursor : nullptr);
      CCellAnswers* answered = ahead && answers[cellIndex].valid ? &answers[cellIndex] : nullptr;
      size_t taken = 0;
      const auto query = [&](CSubCell& sub, CSplitRequest& r) {
        if (!answered || taken == answered->queries.size()) return sub.SplitQuery(r, params, set, criteria, *this);
        CCellAnswer& a = answered->queries[taken++];
        // The links the worker kept aside are written onto the pieces here, on the cell's own
        // turn, so the pieces end up as they would after a direct query.
        for (const CCrossingLink& l : a.ahead.links) {
          CScanPieceEnd& e = l.from.piece->End(l.from.isStart);
          e.next = l.to.piece;
          e.nextAtStart = l.to.isStart;
        }
        distanceQueryCount += a.ahead.queries;
        r = a.request;
        return a.result;
      };
      CSubCell* candidate = nullptr;
      CSplitRequest request;
      bool strength = false;
      if (c->splitLines.empty()) {
        window.whole.CollectCrossings();
        if (!window.whole.crossings.empty()) {
          CSplitRequest r;
          const CSplitResult res = query(window.whole, r);
          if (res.found) {
            window.BuildSubCells(true);
            candidate = &window.SubCellAt(0, 0);
            request = r;
            strength = res.strength;
          }
        }
      } else {
        window.whole.CollectCrossings();
        window.BuildSubCells(true);
        // All sub-cells are queried even after a candidate has been found, since each query also
        // links the ends of its own rectangle.
        for (CSubCell& s : window.subCells) {
          if (s.crossings.empty()) continue;
          CSplitRequest r;
          const CSplitResult res = query(s, r);
          if (!res.found) continue;
          // A request made with strength is not displaced by one without. Among equals the later
          // sub-cell wins, provided its extent is larger than the least step, which stops
          // rectangles from being divided without end.
          if (candidate && strength && !res.strength) continue;
          const double extent = r.constantX ? s.xHi - s.xLo : s.yHi - s.yLo;
          if (!(extent > h)) continue;
          candidate = &s;
          request = r;
          strength = res.strength;
        }
      }
      // The answers describe the cell as it was before this turn, so a repeated turn after a split
      // has to ask again.
      if (answered) answered->valid = false;
      bool split = false;
      if (candidate) {
        const int limit = params.cellSubdivisionLimit;
        const int cells = window.columns * window.rows;
        if (limit == -1) {
          split = true;
        } else if (cells >= (strength ? 5 * limit : limit)) {
          if (counter) counter->CountRefusedSplit();
          if (strength)
            CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Warning)
                .AppendText(u"Exceeded cell subdivision between x ")
                .AppendDouble(window.whole.xLo)
                .AppendText(u", ")
                .AppendDouble(window.whole.xHi)
                .AppendText(u" and y ")
                .AppendDouble(window.whole.yLo)
                .AppendText(u", ")
                .AppendDouble(window.whole.yHi)
                .AppendText(u" with strength");
        } else {
          // With a limit set, a cell whose sides disagree about a corner is not split. Without a
          // limit this test is not made.
          split = window.CornersConsistent();
        }
      }
      if (split) {
        // Has to come before the split, while the window's crossings still point at existing
        // pieces.
        window.ClearPairingLinks();
        const int lineIndex = request.constantX ? candidate->column : candidate->row;
        window.Split(request.constantX, lineIndex, request.coordinate, params, set);
        rowSplit = true;
        // A line of constant y cuts the right edge, which an adjacent next cell uses as its left
        // side, so that cell's prepared answers may refer to pieces that are gone.
        if (ahead && !request.constantX && cellIndex + 1 < answers.size()) answers[cellIndex + 1].valid = false;
      } else {
        ++c;
        ++cellIndex;
      }
      progress.SetProgress(static_cast<float>(maxRow) / static_cast<float>(n));
    }
    if (rowSplit) {
      // A line of constant x cuts the bottom side, which is the top edge of the cell below, so the
      // row below is taken again first. After a split in row 5 the work goes on with row 4 and
      // comes back to 5 once 4 passes without a split. Row 0 simply repeats.
      if (i > 0) --i;
    } else {
      ++i;
      // Progress follows the highest row reached, so stepping back does not make it fall.
      maxRow = std::max(maxRow, i);
    }
  }
  strengthMemo.Clear();
  return i;
}
