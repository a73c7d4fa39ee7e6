#pragma once
// Small stock models built in the tests: a grid of nodes with heights, tools and normals, one draw block or
// several, and samples added on chosen edges, finished as the stock model plan finishes them.

#include <functional>
#include <memory>

#include "Runtime/ProgressScope.h"
#include "Tessellation/StockModel/StockModel.h"

namespace stock_testing {

struct GridShape {
  int nx = 4, ny = 3;
  float step = 1.0f;
  int blockSize = 0;  // node columns and rows per draw block; 0 = one block
  std::function<float(float x, float y)> height = [](float, float) { return 0.0f; };
  std::function<int(int i, int j)> tool = [](int, int) { return 1; };
};

inline std::vector<std::int32_t> BlockBounds(int nodes, int size) {
  std::vector<std::int32_t> bounds{0};
  if (size <= 0) size = nodes;
  for (int k = size; k < nodes - 1; k += size) bounds.push_back(k);
  if (nodes > 1) bounds.push_back(nodes - 1);
  return bounds;
}

inline std::unique_ptr<CStockModel> MakeGrid(const GridShape& shape) {
  auto owned = std::make_unique<CStockModel>();
  CStockModel& m = *owned;
  for (int i = 0; i < shape.nx; ++i) m.xs.push_back(static_cast<float>(i) * shape.step);
  for (int j = 0; j < shape.ny; ++j) m.ys.push_back(static_cast<float>(j) * shape.step);
  m.blockColumns = BlockBounds(shape.nx, shape.blockSize);
  m.blockRows = BlockBounds(shape.ny, shape.blockSize);
  m.blockBoxes.resize(m.blockColumns.size() >= 2 && m.blockRows.size() >= 2
                          ? (m.blockColumns.size() - 1) * (m.blockRows.size() - 1)
                          : 0);
  m.nodes.resize(static_cast<std::size_t>(shape.nx * shape.ny));
  for (int j = 0; j < shape.ny; ++j)
    for (int i = 0; i < shape.nx; ++i) {
      CStockNode& n = m.Node(i, j);
      n.z = shape.height(m.xs[static_cast<std::size_t>(i)], m.ys[static_cast<std::size_t>(j)]);
      n.z2 = n.z - 1.0f;
      n.flags = static_cast<std::uint8_t>(shape.tool(i, j));
    }
  return owned;
}

// Hands a built model's contents to an entity that lives elsewhere (a database's).
inline void MoveModel(CStockModel& to, CStockModel& from) {
  to.xs = std::move(from.xs);
  to.ys = std::move(from.ys);
  to.blockColumns = std::move(from.blockColumns);
  to.blockRows = std::move(from.blockRows);
  to.blockBoxes = std::move(from.blockBoxes);
  to.nodes = std::move(from.nodes);
  to.complexCells = std::move(from.complexCells);
  to.complexIndexCount = from.complexIndexCount;
  to.finished = from.finished;
  to.toolRotation = from.toolRotation;
  to.box = from.box;
}

// The complex cell of node (i, j), made when the node has none.
inline CStockComplexCell& CellOf(CStockModel& m, int i, int j) {
  CStockNode& n = m.Node(i, j);
  if (n.complexIndex < 0 || static_cast<std::size_t>(n.complexIndex) >= m.complexCells.size()) {
    n.complexIndex = static_cast<std::int32_t>(m.complexCells.size());
    m.complexCells.emplace_back();
    m.complexIndexCount = std::max<std::int32_t>(m.complexIndexCount, n.complexIndex + 1);
  }
  return m.complexCells[static_cast<std::size_t>(n.complexIndex)];
}

inline CStockEdgeSample Sample(float t, float z, int tool, bool wallAfter = false, bool wallBefore = false) {
  CStockEdgeSample s;
  s.position = static_cast<std::uint16_t>(t * 65536.0f);
  s.z = z;
  s.z2 = z - 1.0f;
  s.flags = static_cast<std::uint8_t>(tool);
  s.wallAfter = wallAfter ? 1 : 0;
  s.wallBefore = wallBefore ? 1 : 0;
  return s;
}

// One cell over nodes (0, 0) .. (1, 1) whose wall flags do not pair up, as a damaged or hand-edited record can
// carry them: samples walled on both sides, and walls leading into samples that have none.
struct UnpairedWallCell {
  const char* name;
  int tools[4];  // nodes (0, 0), (1, 0), (0, 1), (1, 1)
  float heights[4];
  std::vector<CStockEdgeSample> top, bottom, left;
};

inline std::unique_ptr<CStockModel> MakeUnpairedWallCell(const UnpairedWallCell& c) {
  GridShape shape;
  shape.nx = 2, shape.ny = 2;
  auto m = MakeGrid(shape);
  const int at[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 4; ++k) {
    CStockNode& n = m->Node(at[k][0], at[k][1]);
    n.flags = static_cast<std::uint8_t>(c.tools[k]);
    n.z = c.heights[k];
    n.z2 = n.z - 1.0f;
  }
  if (!c.top.empty()) CellOf(*m, 1, 1).xEdge = c.top;
  if (!c.bottom.empty()) CellOf(*m, 1, 0).xEdge = c.bottom;
  if (!c.left.empty()) CellOf(*m, 0, 1).yEdge = c.left;
  return m;
}

inline const std::vector<UnpairedWallCell>& UnpairedWallCells() {
  static const std::vector<UnpairedWallCell> cells = {
      {"walled bottom sample",
       {kStockUncutToolId, 1, 1, 1},
       {1.0f, 0.0f, 1.0f, 0.0f},
       {},
       {Sample(0.625f, 0.5f, 3, true, true)},
       {Sample(0.375f, 0.0f, 1, true, false), Sample(0.625f, 0.25f, 2, true, false)}},
      {"walled top samples",
       {2, 1, kStockUncutToolId, 1},
       {0.0f, 0.5f, 0.5f, 1.0f},
       {Sample(0.125f, 1.0f, 1, true, true), Sample(0.5f, 0.5f, 2, true, false), Sample(0.625f, 0.75f, 3, true, false)},
       {},
       {Sample(0.375f, 0.75f, 3, true, false)}},
  };
  return cells;
}

// Gives every split cell's upper-right node a complex index, as the plan does, then finishes the model.
inline void Finish(CStockModel& m) {
  for (int j = 1; j < m.NodeRows(); ++j)
    for (int i = 1; i < m.NodeColumns(); ++i) {
      CStockGridCell cell;
      cell.Set(i - 1, i, j - 1, j, m);
      if (cell.IsSplit() && m.Node(i, j).complexIndex < 0) m.Node(i, j).complexIndex = m.complexIndexCount++;
    }
  m.finished = true;
  CProgressScope silent = CProgressScope::ConstructSilent();
  m.ChooseDiagonals(silent);
  m.ComputeBlockBoxes();
}

}  // namespace stock_testing
