// The grid's tolerance refinement: cells whose two triangles leave the chordal tolerance get new grid values
// (whole columns and rows), within a budget of insertions and three passes.

#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaSurface.h"
#include "Geometry/SortedLists.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"

namespace {

constexpr int kMaxPasses = 3;

double Middle(double a, double b) { return a == b ? a : (a + b) * 0.5; }

// Tests only the four bits 24 to 27 of the word; the bits above them are ignored.
bool IsNodeWord(std::uint32_t w) { return ((w >> 24) & 0xF) == 1; }

// Returns the squared length; callers must compare it with squares.
float Length2f(const CVector3f& a, const CVector3f& b) {
  const CVector3f d = a - b;
  return static_cast<float>(d.Dot(d));
}

}  // namespace

// Picks the tolerance by the longer of the two edges meeting at p1, then measures the quad against
// the surface. With largeTriangleSegmentLength 10, a squared edge of 144 exceeds 100 and selects
// largeTriangleTolerance; a negative length switches that choice off. A deviation equal to the
// tolerance passes.
bool CTessTrimSurfaceStructure::CellWithinTolerance(const CGridCell& cell) {
  const float a = Length2f(cell.p3, cell.p1), b = Length2f(cell.p2, cell.p1);
  const double m = b < a ? a : b;
  // The parameter is a length; the edges are compared as squares.
  const bool large = largeTriangleSegmentLength >= 0 &&
                     m > largeTriangleSegmentLength * largeTriangleSegmentLength;
  const double allowed = large ? largeTriangleTolerance : tolerance;
  CTessToleranceCheck check;
  check.MeasureQuad(cell.uv1, cell.uv2, cell.uv3, cell.uv0, cell.p1, cell.p2, cell.p3, cell.p0, *surface);
  const double d = check.MaxDeviation();
  // A NaN would slip through the comparison below as within tolerance, so non-finite values are
  // caught first. The flag outlives the call, and RefineGrid reports it at the end.
  if (!std::isfinite(d)) {
    nonFiniteDeviation_ = true;
    return false;
  }
  return !(d > allowed);
}

// Tries the cheapest cut that works: none, then halves in u, then halves in v, and both only if
// neither pair of halves passes. Corners are passed as low-low, high-high, low-high, high-low, the
// order the CGridCell constructor calls here keep throughout.
CCellSplit CTessTrimSurfaceStructure::ChooseCellSplit(const CGridCell& cell) {
  if (CellWithinTolerance(cell)) return {false, false};
  auto at = [&](double u, double v) { return ToVector3f(surface->PointAt(u, v)); };
  const double u0 = cell.uv0.x, u1 = cell.uv1.x, v0 = cell.uv0.y, v1 = cell.uv1.y;
  const double uMid = Middle(u0, u1);
  const CVector3f midTop = at(uMid, v1), midBottom = at(uMid, v0);
  const CGridCell left({u0, v0}, {uMid, v1}, {u0, v1}, {uMid, v0}, cell.p0, midTop, cell.p2, midBottom);
  const CGridCell right({uMid, v0}, {u1, v1}, {uMid, v1}, {u1, v0}, midBottom, cell.p1, midTop, cell.p3);
  if (CellWithinTolerance(left) && CellWithinTolerance(right)) return {true, false};
  const double vMid = Middle(v0, v1);
  const CVector3f midRight = at(u1, vMid), midLeft = at(u0, vMid);
  const CGridCell lower({u0, v0}, {u1, vMid}, {u0, vMid}, {u1, v0}, cell.p0, midRight, midLeft, cell.p3);
  const CGridCell upper({u0, vMid}, {u1, v1}, {u0, v1}, {u1, vMid}, midLeft, cell.p1, cell.p2, midRight);
  if (CellWithinTolerance(lower) && CellWithinTolerance(upper)) return {false, true};
  return {true, true};
}

// Finds the index range of values strictly between the interval's ends; `values` must ascend. For
// 0.25, 0.5, 0.75 and the interval 0.25 to 0.75, both indices are 1, since values on the ends do
// not cut the cell. With nothing inside, both stay -1.
bool CTessTrimSurfaceStructure::FindValuesInside(const TrimArray<double>& values, const CInterval& interval,
                                                 int& first, int& last) {
  first = last = -1;
  for (int i = 0; i < static_cast<int>(values.size()); ++i) {
    const double x = values[static_cast<std::size_t>(i)];
    if (first == -1) {
      if (interval.lo < x && !(x >= interval.hi)) first = last = i;
    } else {
      if (x >= interval.hi) break;
      last = i;
    }
  }
  return first != -1;
}

std::vector<CGridCell> CTessTrimSurfaceStructure::SplitCellAt(const CGridCell& cell, const TrimArray<double>& newU,
                                                              int firstU, int lastU, const TrimArray<double>& newV,
                                                              int firstV, int lastV) {
  // The cell's own ends enclose the cuts, so one value in u and two in v give 2 x 3 = 6 sub-cells.
  // An index of -1 leaves that direction uncut.
  std::vector<double> U{cell.uv0.x}, V{cell.uv0.y};
  if (firstU != -1)
    for (int i = firstU; i <= lastU; ++i) U.push_back(newU[static_cast<std::size_t>(i)]);
  if (firstV != -1)
    for (int i = firstV; i <= lastV; ++i) V.push_back(newV[static_cast<std::size_t>(i)]);
  U.push_back(cell.uv1.x);
  V.push_back(cell.uv1.y);
  auto at = [&](double u, double v) { return ToVector3f(surface->PointAt(u, v)); };
  std::vector<CGridCell> cells;
  for (std::size_t a = 0; a + 1 < U.size(); ++a)
    for (std::size_t b = 0; b + 1 < V.size(); ++b) {
      const CVector3f p3 = at(U[a + 1], V[b]), p2 = at(U[a], V[b + 1]), p1 = at(U[a + 1], V[b + 1]),
                      p0 = at(U[a], V[b]);
      cells.emplace_back(CVector2d{U[a], V[b]}, CVector2d{U[a + 1], V[b + 1]}, CVector2d{U[a], V[b + 1]},
                         CVector2d{U[a + 1], V[b]}, p0, p1, p2, p3);
    }
  return cells;
}

// Collects new values in newU and newV over repeated passes and merges them into the grid values
// only at the end. True means nothing was added. False means the grid values have grown while
// patches, gridPoints and gridParams still describe the old grid.
bool CTessTrimSurfaceStructure::RefineGrid(bool& flag) {
  TrimArray<double> newU(ThreadHeapAllocator<double>()), newV(ThreadHeapAllocator<double>());
  // A maxInsertions of 0 tests no cell; a negative one never counts down to 0, leaving only the
  // pass limit.
  std::int32_t budget = maxInsertions;
  int pass = 0;
  bool cutShort = false;
  // Inserts the cell's middles the split asks for; false once the budget is spent. Only a new value costs:
  // every cell of a column asks for the column's middle, and charging each ask would spend the budget of a
  // grid with many rows on a few columns.
  auto apply = [&](const CGridCell& cell, const CCellSplit& split) {
    // The value that spends the budget is still kept, but if it is the u middle, the v middle is
    // not inserted.
    if (split.splitU && InsertSortedUnique(newU, Middle(cell.uv0.x, cell.uv1.x)) && --budget == 0) return false;
    if (split.splitV && InsertSortedUnique(newV, Middle(cell.uv0.y, cell.uv1.y)) && --budget == 0) return false;
    return true;
  };
  for (;;) {
    const std::size_t before = newU.size() + newV.size();
    for (std::size_t p = 0; p < patches.size() && budget != 0; ++p) {
      const CTessGridPatch& patch = patches[p];
      for (int c = 1; c < patch.nu && budget != 0; ++c)
        for (int r = 1; r < patch.nv && budget != 0; ++r) {
          const std::uint32_t w0 = patch.Word(c - 1, r - 1), w1 = patch.Word(c, r), w2 = patch.Word(c - 1, r),
                              w3 = patch.Word(c, r - 1);
          // Cells with a corner that is not a node are left out of the test.
          if (!IsNodeWord(w0) || !IsNodeWord(w1) || !IsNodeWord(w2) || !IsNodeWord(w3)) continue;
          auto P = [&](std::uint32_t w) { return gridPoints[static_cast<std::size_t>(GridWord::Index(w))]; };
          auto UV = [&](std::uint32_t w) { return gridParams[static_cast<std::size_t>(GridWord::Index(w))]; };
          const CGridCell cell(UV(w0), UV(w1), UV(w2), UV(w3), P(w0), P(w1), P(w2), P(w3));
          int firstU, lastU, firstV, lastV;
          const bool hasU = FindValuesInside(newU, {cell.uv0.x, cell.uv1.x}, firstU, lastU);
          const bool hasV = FindValuesInside(newV, {cell.uv0.y, cell.uv1.y}, firstV, lastV);
          if (hasU || hasV) {
            // SplitCellAt returns its own vector before apply inserts anything, so the index
            // ranges, which an insertion can make stale, are no longer needed in the loop.
            for (const CGridCell& sub : SplitCellAt(cell, newU, firstU, lastU, newV, firstV, lastV))
              if (!apply(sub, ChooseCellSplit(sub))) break;
          } else if (pass == 0) {
            // On later passes, a cell without new values inside was already tested on the first
            // pass and is skipped.
            apply(cell, ChooseCellSplit(cell));
          }
        }
    }
    // A pass that adds nothing ends the refinement as settled, even if it is the third. A third
    // pass that still adds values counts as cut short, as does a spent budget.
    if (newU.size() + newV.size() == before) break;
    ++pass;
    if (pass >= kMaxPasses || budget == 0) {
      cutShort = true;
      break;
    }
  }
  // One warning covers both causes; the name stays empty if there is no database, entity or
  // attributes key.
  if (cutShort || nonFiniteDeviation_) {
    CString name;
    const CEntityBase* entity = surface->Entity();
    if (database && entity && !database->GetAttributesKey(entity->Key()).IsNull()) {
      CEntityAttributesHolderR attributes(database, entity->Key(), true);
      if (attributes) name = attributes->GetName();
    }
    CString line = FormatResourceString(MessageId::NotToTolerance);
    line += name;
    if (database) database->LogLine(LogSeverity::Warning, line);
  }
  if (cutShort) flag = false;
  // Set last, so a non-finite deviation overrides the false of a refinement cut short; with
  // neither, flag keeps the caller's value.
  if (nonFiniteDeviation_) flag = true;
  if (newU.empty() && newV.empty()) return true;
  uSnapTolerance = -1.0;
  for (double u : newU) InsertSortedUnique(uGridValues, u);
  vSnapTolerance = -1.0;
  for (double v : newV) InsertSortedUnique(vGridValues, v);
  return false;
}
