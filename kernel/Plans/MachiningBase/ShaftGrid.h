#pragma once
// The shaft grid: the lowest pass point in each cell of a grid over the boundary box, the positions the shaft
// profile is measured from. Only the cells of `columns` x `rows` are held, and of those only the tiles of
// 4 x 4 cells that a pass reaches: over a boundary far larger than the model a tool position away from it
// narrows no slice, and over a large part the passes cross a small share of the cells, where every cell of the
// window would cost gigabytes. A pass point in a cell that is not held is not kept.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "Machining/BoxSets/BoxSetGrid.h"

// One cell of the shaft grid: the lowest pass point found in it.
struct ShaftGridCell {
  bool marked = false;
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct ShaftGrid {
  BoxSetGrid grid;
  CCellRange columns, rows;
  bool held = false;  // the window is laid out when the first pass is marked
  double chordTolerance = 0.0;
  // The most tiles the memory budget lets passes lay out.
  std::size_t tileLimit = SIZE_MAX;

  // What the tile index of a window takes; each tile laid out takes kTileBytes more.
  static std::uint64_t IndexBytes(std::int32_t columnCount, std::int32_t rowCount);

  // Lays out the window `columns` x `rows` with no cell marked.
  void Hold();
  // Cell (c, r) of the window, unmarked where no pass reached its tile.
  const ShaftGridCell& Cell(std::int32_t c, std::int32_t r) const;
  // The same cell to mark, its tile laid out when a pass first reaches it.
  ShaftGridCell& MarkedCell(std::int32_t c, std::int32_t r);
  // False where marking the cell would lay out a tile past `tileLimit`.
  bool CanMark(std::int32_t c, std::int32_t r) const;
  // The tiles passes reached, of 16 cells each.
  std::size_t TileCount() const { return tiles_.size(); }
  // Calls visit(c, r, cell) for every marked cell of the window, tile by tile.
  template <class Visit>
  void ForEachMarked(Visit&& visit) const;

private:
  static constexpr std::int32_t kTileSide = 4;
  struct Tile {
    ShaftGridCell cells[kTileSide * kTileSide];
  };

public:
  static constexpr std::uint64_t kTileBytes = sizeof(Tile);

private:
  std::size_t TileOf(std::int32_t c, std::int32_t r) const;
  static std::size_t InTile(std::int32_t c, std::int32_t r);

  std::int32_t tileColumns_ = 0;
  // Each tile of the window: 0 where no pass reached it, else its place in `tiles_` and 1.
  std::vector<std::uint32_t> tileIndex_;
  std::deque<Tile> tiles_;
};

template <class Visit>
void ShaftGrid::ForEachMarked(Visit&& visit) const {
  for (std::size_t t = 0; t < tileIndex_.size(); ++t) {
    if (tileIndex_[t] == 0) continue;
    const Tile& tile = tiles_[tileIndex_[t] - 1];
    const std::size_t across = static_cast<std::size_t>(tileColumns_);
    const std::int32_t c0 = columns.first + static_cast<std::int32_t>(t % across) * kTileSide;
    const std::int32_t r0 = rows.first + static_cast<std::int32_t>(t / across) * kTileSide;
    for (std::int32_t k = 0; k < kTileSide * kTileSide; ++k)
      if (tile.cells[k].marked) visit(c0 + k % kTileSide, r0 + k / kTileSide, tile.cells[k]);
  }
}
