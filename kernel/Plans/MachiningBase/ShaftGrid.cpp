/*
 * Stores cells in 4 x 4 tiles that are laid out on first marking and found through an index over
 * the window. `columns` and `rows` must be set before Hold, and Hold must run before any cell is
 * read or marked. Cells outside the window are not checked for, and MarkedCell does not test
 * `tileLimit`, so CanMark is to be asked first.
 */
#include "Plans/MachiningBase/ShaftGrid.h"

#include <algorithm>

#include "Runtime/StopPoll.h"

std::uint64_t ShaftGrid::IndexBytes(std::int32_t columnCount, std::int32_t rowCount) {
  const auto tilesAcross = [](std::int32_t count) {
    // Rounds up: 5 columns take (5 + 3) / 4 = 2 tiles.
    return static_cast<std::uint64_t>((std::max(count, 0) + kTileSide - 1) / kTileSide);
  };
  return tilesAcross(columnCount) * tilesAcross(rowCount) * sizeof(std::uint32_t);
}

void ShaftGrid::Hold() {
  const std::int32_t columnCount = std::max(columns.count, 0), rowCount = std::max(rows.count, 0);
  tileColumns_ = (columnCount + kTileSide - 1) / kTileSide;
  const std::size_t tileRows = static_cast<std::size_t>((rowCount + kTileSide - 1) / kTileSide);
  tiles_.clear();
  AssignPollingStop(tileIndex_, static_cast<std::size_t>(tileColumns_) * tileRows, 0u);
  held = true;
}

std::size_t ShaftGrid::TileOf(std::int32_t c, std::int32_t r) const {
  // With a first column of 10, column 17 lies in tile column 7 / 4 = 1, at place 7 % 4 = 3 within
  // it.
  return static_cast<std::size_t>((c - columns.first) / kTileSide) +
         static_cast<std::size_t>((r - rows.first) / kTileSide) * static_cast<std::size_t>(tileColumns_);
}

std::size_t ShaftGrid::InTile(std::int32_t c, std::int32_t r) {
  return static_cast<std::size_t>(c % kTileSide) + static_cast<std::size_t>(r % kTileSide) * kTileSide;
}

const ShaftGridCell& ShaftGrid::Cell(std::int32_t c, std::int32_t r) const {
  static const ShaftGridCell unmarked;
  const std::uint32_t tile = tileIndex_[TileOf(c, r)];
  return tile == 0 ? unmarked : tiles_[tile - 1].cells[InTile(c - columns.first, r - rows.first)];
}

bool ShaftGrid::CanMark(std::int32_t c, std::int32_t r) const {
  return tiles_.size() < tileLimit || tileIndex_[TileOf(c, r)] != 0;
}

ShaftGridCell& ShaftGrid::MarkedCell(std::int32_t c, std::int32_t r) {
  std::uint32_t& tile = tileIndex_[TileOf(c, r)];
  if (tile == 0) {
    tiles_.emplace_back();
    // The size after adding is the tile's place plus 1, which keeps 0 free for "no tile".
    tile = static_cast<std::uint32_t>(tiles_.size());
  }
  return tiles_[tile - 1].cells[InTile(c - columns.first, r - rows.first)];
}
