// The engine's first cells: the covered intervals of the weave's fibres cut into pieces along the sides of the
// cells they cross, every place where an interval begins or ends inside a side being a boundary crossing.

#include <vector>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Runtime/StopPoll.h"

namespace {

// Each fibre's intervals cut to the parts the other set's fibre covers too; a cut end takes the cover's contact.
void KeepWithin(CWeaveFibreSet& band, const CWeaveFibreSet& cover) {
  // Fibres are paired by index, so both sets need the same layout, which CoverRowsNear checks by
  // their counts. Intervals must be in ascending order. A band interval 2-9 under covers 0-4 and
  // 6-12 becomes 2-4 and 6-9.
  for (int i = 0; i < cover.count; ++i) {
    auto& intervals = band.fibres[static_cast<size_t>(i)].intervals;
    const auto& within = cover.fibres[static_cast<size_t>(i)].intervals;
    // Using the same allocator keeps the swap at the end valid.
    WeaveVector<CWeaveInterval> kept(intervals.get_allocator());
    size_t c = 0;
    for (const CWeaveInterval& b : intervals) {
      while (c < within.size() && within[c].hi < b.lo) ++c;
      // `k` runs ahead while `c` stays, because one cover interval can overlap several band
      // intervals.
      for (size_t k = c; k < within.size() && within[k].lo <= b.hi; ++k) {
        CWeaveInterval both = b;
        if (within[k].lo > b.lo) both.lo = within[k].lo, both.loContact = within[k].loContact;
        if (within[k].hi < b.hi) both.hi = within[k].hi, both.hiContact = within[k].hiContact;
        kept.push_back(both);
      }
    }
    intervals.swap(kept);
  }
}

}  // namespace

// Builds the sparse rows of cells from the weave. Only two full rows are held at a time, and a row
// is stored once the row above it is done.
void CAreaOffsetEngine::SetUp(bool kind4Ends) {
  areaDetectMode = false;
  const int n = RowCount(), m = ColumnCount();
  for (CScanCellList& r : rows) {
    PollStop();
    for (CScanCell& c : r) c.RecyclePieces(pointPool);
  }
  rows.clear();
  rows.resize(static_cast<size_t>(std::max(n, 0)));
  if (n <= 0 || m <= 0) return;
  std::vector<CScanCell> bufferA(static_cast<size_t>(m)), bufferB(static_cast<size_t>(m));
  std::vector<CScanCell>* current = &bufferA;
  std::vector<CScanCell>* previous = &bufferB;
  // Each column keeps its place in the constant x fibre's intervals from row to row, so every
  // interval is passed once as y grows.
  std::vector<size_t> columnCursor(static_cast<size_t>(m), 0);

  const auto drop = [&](float x, float y) {
    ++dropCount;
    return plan->DropCutterAt(CVector2d(static_cast<double>(x), static_cast<double>(y)));
  };
  const auto corner = [&](CScanCell& cell, float x, float y) -> const CCutterLocation& {
    EnsureCornerContact(cell.corner, cell.cornerComputed, CVector2d(x, y));
    return cell.corner;
  };

  // Stores just the cells near the boundary: those with pieces, with pieces on the left or bottom
  // side, or with a computed inside corner. A cell covered throughout without such a corner is
  // left out. Column and row are set again after the move.
  const auto storeRow = [&](std::vector<CScanCell>& buffer, int rowIndex) {
    CScanCellList& target = rows[static_cast<size_t>(rowIndex)];
    bool leftHadRight = false;
    for (int j = 0; j < m; ++j) {
      CScanCell& P = buffer[static_cast<size_t>(j)];
      const bool hasRight = !P.rightEdge.empty();
      const bool keep = (P.cornerComputed && P.CornerInside()) || !P.topEdge.empty() || hasRight ||
                        (j > 0 && leftHadRight) || P.bottomFlag != 0;
      leftHadRight = hasRight;
      if (!keep) continue;
      target.emplace_back();
      target.back().TakeFrom(P);
      target.back().column = j;
      target.back().row = rowIndex;
    }
  };

  for (int i = 0; i < n; ++i) {
    PollStop();
    const float y = RowY(i);
    const float yPrev = RowY(i - 1 > 0 ? i - 1 : 0);
    const auto& I = weave.families[1][i].intervals;
    size_t k = 0;
    for (int j = 0; j < m; ++j) {
      if ((j & 1023) == 1023) PollStop();  // a row of a large weave holds many drops
      CScanCell& C = (*current)[static_cast<size_t>(j)];
      const float x = ColumnX(j);
      const float xPrev = ColumnX(j - 1 > 0 ? j - 1 : 0);
      C.column = j;
      C.row = i;
      C.corner.contact.code = 0;
      C.corner.contact.azimuth = 0.0f;
      C.cornerComputed = false;
      C.topEdge.Recycle(pointPool);
      C.rightEdge.Recycle(pointPool);
      C.bottomFlag = 0;
      C.xSplitCount = 0;

      if (j == 0) {
        MarkOutside(C.corner);
      } else {
        // Handles the intervals ending within this side. With the side from 2 to 3, the interval
        // 2.2-2.6 has crossings at both ends, while 1.5-2.6 starts at the left corner, which is no
        // crossing. An end exactly at x waits for the next side.
        while (k < I.size() && x > I[k].hi) {
          const bool startReal = xPrev < I[k].lo;
          const CCutterLocation start =
              startReal ? drop(I[k].lo, y) : corner((*current)[static_cast<size_t>(j - 1)], xPrev, y);
          const CCutterLocation end = drop(I[k].hi, y);
          C.topEdge.AddPiece(start, startReal, end, true, kind4Ends, pointPool);
          ++k;
        }
        // The remaining interval either starts beyond the corner, which is then outside, or
        // contains it. If it also began before this side, the side is wholly covered and gets no
        // piece.
        if (k == I.size() || x < I[k].lo) {
          MarkOutside(C.corner);
        } else if (xPrev < I[k].lo) {
          const CCutterLocation start = drop(I[k].lo, y);
          C.corner = drop(x, y);
          C.cornerComputed = true;
          C.topEdge.AddPiece(start, true, C.corner, false, kind4Ends, pointPool);
        }
      }

      // The right side follows the same scheme upwards. Its lower corner belongs to the previous
      // row, whose contact may be computed only now; this is why that row is not stored yet.
      if (i > 0) {
        const auto& J = weave.families[0][j].intervals;
        size_t& c = columnCursor[static_cast<size_t>(j)];
        while (c < J.size() && y > J[c].hi) {
          const bool startReal = yPrev < J[c].lo;
          const CCutterLocation start =
              startReal ? drop(x, J[c].lo) : corner((*previous)[static_cast<size_t>(j)], x, yPrev);
          const CCutterLocation end = drop(x, J[c].hi);
          C.rightEdge.AddPiece(start, startReal, end, true, kind4Ends, pointPool);
          ++c;
        }
        if (c < J.size() && J[c].lo <= y && yPrev < J[c].lo) {
          const CCutterLocation start = drop(x, J[c].lo);
          // Reuses the corner contact if the top side has already computed it, so both sides end
          // in the same location.
          const CCutterLocation& top = corner(C, x, y);
          C.rightEdge.AddPiece(start, true, top, false, kind4Ends, pointPool);
        }
      }
    }
    if (i > 0) {
      // Must run before storeRow, which moves the previous row's pieces away. The flag records
      // that the bottom side has pieces, which keeps the cell even when it has none itself.
      for (int j = 0; j < m; ++j)
        (*current)[static_cast<size_t>(j)].bottomFlag = (*previous)[static_cast<size_t>(j)].topEdge.empty() ? 0 : 1;
      storeRow(*previous, i - 1);
    }
    std::swap(current, previous);
  }
  storeRow(*previous, n - 1);
  // Cells that were not stored still hold points in the buffers, and these go back to the pool.
  for (CScanCell& c : bufferA) c.RecyclePieces(pointPool);
  for (CScanCell& c : bufferB) c.RecyclePieces(pointPool);
}

// Refills only the constant y fibres from the tool boxes, with the cutter shape widened by two
// steps: reach 3 and step 0.5 give 4. The other fibre family is left alone.
void CAreaOffsetEngine::CoverRowsNear(ToolBoxSet& set, double reach, double chordTolerance) {
  weave.cutter = CCutterShape(reach + 2.0 * step, 0.0);
  weave.families[1].ClearIntervals();
  weave.zLevel = set.box.zmin - 10.0;
  weave.box.zmin = static_cast<float>(set.box.zmin - 10.0);
  weave.box.zmax = static_cast<float>(set.box.zmax + 10.0);
  weave.chordTolerance = chordTolerance;
  WeaveToolBoxSet(weave, &set, -1);
  // A detected area grows outwards: its band stops where the cover it was detected in ends.
  if (areaDetectMode && detectedRowCover.count == weave.families[1].count) KeepWithin(weave.families[1], detectedRowCover);
}
