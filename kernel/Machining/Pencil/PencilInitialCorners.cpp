/*
 * Lays a grid of cells over the weave's two families of fibres and drops the cutter once at each
 * crossing of two fibres. Cells are filled row by row from the lower left, so each makes at most
 * one drop, its upper right corner, and takes the other three from the cells below and to the
 * left. Cells are linked to their neighbours by address, and only interior cells that are not
 * wholly covered are marked busy.
 */
#include <algorithm>

#include "Machining/Pencil/PencilNet.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"

namespace {

// A cell lies wholly in the covered region (outside the boundaries) when each of its four sides lies inside
// one interval of its fibre; the tests stop at the first side that does not.
bool WhollyCovered(const CWeave& weave, int i, int j, const CPencilBox& box) {
  // Both indices must be at least 1 and below their fibre counts, which the caller's interior test
  // ensures. Cell (2, 3) reads column fibres 1 and 2 over its y range and row fibres 2 and 3 over
  // its x range.
  const CWeaveFibreSet& columns = weave.families[0];
  const CWeaveFibreSet& rows = weave.families[1];
  return columns[i - 1].CoversRange(box.y0, box.y1) && columns[i].CoversRange(box.y0, box.y1) &&
         rows[j - 1].CoversRange(box.x0, box.x1) && rows[j].CoversRange(box.x0, box.x1);
}

}  // namespace

void CPencilNet::InitialCorners(CProgressScope& progress) {
  const CWeaveFibreSet& xs = weave.families[0];
  const CWeaveFibreSet& ys = weave.families[1];
  const int m = xs.count, n = ys.count;
  // A built net has at least five fibres in each family.
  if (m < 1 || n < 1) throw CExceptionSourceLocation("fullpennet", __LINE__, MessageId::GenericAlgorithmFailure);
  // The strips outside the first and last fibres get cells too: 5 by 5 fibres give 6 by 6 cells,
  // with 25 drops and 16 interior cells.
  columns = m + 1;
  rows = n + 1;
  // Sized before any address is taken: a later resize could move the cells and leave the neighbour
  // and gridCell pointers dangling.
  gridCells.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));

  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      CPencilBox box;
      // Clamping gives the outer cells a box of no width: in column 0 both x0 and x1 are the
      // coordinate of fibre 0.
      box.x0 = xs.GetFibreCoordinate(std::max(i - 1, 0));
      box.x1 = xs.GetFibreCoordinate(std::min(i, m - 1));
      box.y0 = ys.GetFibreCoordinate(std::max(j - 1, 0));
      box.y1 = ys.GetFibreCoordinate(std::min(j, n - 1));
      CPencilPoint* upperRight = (i < m && j < n) ? DropCornerPoint(box.x1, box.y1) : nullptr;
      const bool interior = 0 < i && i < m && 0 < j && j < n;
      const bool busy = interior && !WhollyCovered(weave, i, j, box);

      CPencilCell* below = j > 0 ? &GridCell(i, j - 1).cell : nullptr;
      // The cells to the right and above are not filled yet, so only their addresses are used
      // here.
      CPencilCell* right = i + 1 < columns ? &GridCell(i + 1, j).cell : nullptr;
      CPencilCell* above = j + 1 < rows ? &GridCell(i, j + 1).cell : nullptr;
      CPencilCell* left = i > 0 ? &GridCell(i - 1, j).cell : nullptr;

      CPencilGridCell& grid = GridCell(i, j);
      grid.cell = CPencilCell();
      CPencilCell& quad = grid.cell;
      quad.parent = &root.cell;
      quad.kind = busy ? CPencilCell::Busy : CPencilCell::Quiet;
      quad.id = -1;
      quad.corners[CPencilCell::kLowerLeft] =
          below ? below->corners[CPencilCell::kUpperLeft] : (left ? left->corners[CPencilCell::kLowerRight] : nullptr);
      quad.corners[CPencilCell::kLowerRight] = below ? below->corners[CPencilCell::kUpperRight] : nullptr;
      quad.corners[CPencilCell::kUpperRight] = upperRight;
      quad.corners[CPencilCell::kUpperLeft] = left ? left->corners[CPencilCell::kUpperRight] : nullptr;
      quad.neighbours[CPencilCell::kBelow] = below;
      quad.neighbours[CPencilCell::kRight] = right;
      quad.neighbours[CPencilCell::kAbove] = above;
      quad.neighbours[CPencilCell::kLeft] = left;
      grid.subCells.clear();
      grid.points = nullptr;
      grid.killed = false;
      grid.chained = false;
      grid.box = box;
      grid.pendingSet.clear();
      grid.pendingStack.clear();
      grid.chains.clear();
      grid.cell.gridCell = &grid;
    }
    if (rows != 1) progress.SetProgress(static_cast<float>(j) / static_cast<float>(rows - 1));
  }
}
