// The cells of the parameter grid after the trim loops are on it: whole cells inside the trim are marked,
// cut cells become polygons of loop pieces joined along the cell's sides (whole loops inside them as holes),
// which are triangulated into the block's strip.

#include <cmath>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Geometry/Polylines/PolygonChecks.h"
#include "Geometry/Polylines/PolygonTriangulation.h"
#include "Tessellation/Surfaces/CellTrimGrid.h"
#include "Tessellation/Surfaces/TessTrimSurfaceStructure.h"

namespace {

// The top four bits of a grid word hold a cell's mark and the next four the kind of node, so both
// live in one word: mark 5 on a node with a point starts 0x51. Writing one has to keep the other.
constexpr std::uint32_t kHasPoint = 0x01000000u;
constexpr std::uint32_t kKindMask = 0x0F000000u;
constexpr std::uint32_t kMarkMask = 0xF0000000u;
constexpr int kInside = 4;
constexpr int kCut = 5;
constexpr int kCutFailed = 6;

// The whole kind field is compared, so a word of another kind that shares this bit does not count.
bool HasPoint(std::uint32_t w) { return (w & kKindMask) == kHasPoint; }
std::uint32_t Mark(int mark) { return static_cast<std::uint32_t>(mark) << 28; }

std::uint32_t& BlockWord(CTessGridPatch& block, int a, int b) {
  return block.words[static_cast<std::size_t>(a + b * block.nu)];
}

// A point repeating the one before it is left out: a piece touching the side where it left adds nothing.
void AppendPolygonPoint(CBoxedVertexList& polygon, int index) {
  const CGridVal w = GridVal::Make(index);
  if (polygon.words.empty() || polygon.words.back() != w) polygon.words.push_back(w);
}

// Corner k when the position is exactly k, else the loop's point.
void AppendCellBoundaryPoint(CBoxedVertexList& polygon, double position, int loopPoint, const int corners[4]) {
  // Positions run once round the cell from 0 to 4 with a corner at each whole number. The test is
  // exact: a point merely close to a corner keeps its own vertex.
  for (int k = 0; k < 4; ++k)
    if (position == k) {
      AppendPolygonPoint(polygon, corners[k]);
      return;
    }
  AppendPolygonPoint(polygon, loopPoint);
}

}  // namespace

// The shared node word keeps the vertex index, so neighbouring cells and later blocks reuse one
// vertex and the surface is evaluated once per node. The block's word gets a copy, and both keep
// the mark they already carry.
void CTessTrimSurfaceStructure::EnsureGridNode(CTessGridPatch& block, int iFirst, int jFirst, int i, int j) {
  std::uint32_t& node = NodeWord(i, j);
  if (!HasPoint(node)) {
    const double u = uGridValues[static_cast<std::size_t>(i)], v = vGridValues[static_cast<std::size_t>(j)];
    const std::int32_t index = AddNode(ToVector3f(surface->PointAt(u, v)), {u, v});
    node = (node & kMarkMask) | kHasPoint | (static_cast<std::uint32_t>(index) & GridWord::kIndexMask);
  }
  std::uint32_t& own = BlockWord(block, i - iFirst, j - jFirst);
  if (!HasPoint(own)) own = (own & kMarkMask) | kHasPoint | (node & GridWord::kIndexMask);
}

// Returns the number of cut cells that could not be triangulated. The first and last values are
// node indices with both ends included: 0 to 8 gives nine nodes and eight cells in that direction.
std::int32_t CTessTrimSurfaceStructure::TriangulateCellBlock(CellTrimGrid& cells, int iFirst, int iLast, int jFirst,
                                                             int jLast, EvaTrimmedSurface& evaluator) {
  (void)evaluator;
  CTessGridPatch block;
  block.nu = iLast - iFirst + 1;
  block.nv = jLast - jFirst + 1;
  block.words.assign(static_cast<std::size_t>(block.nu) * static_cast<std::size_t>(block.nv), 0u);
  std::int32_t failures = 0;
  // The strip is made at the first cut cell, so a block without one adds no strip.
  int stripIndex = -1;
  auto markOf = [&](int i, int j) { return GridWord::State(NodeWord(i, j)); };
  // 1 inside, 0 outside, -1 unknown, from a neighbour across an open side.
  auto fromNeighbour = [&](int i, int j) {
    // Mark 0 also stands for a cell not visited yet, so the low neighbours must be finished first.
    // The ascending loops see to that inside a block; across blocks it rests on the order of the
    // calls.
    const int mark = markOf(i, j);
    return mark == kInside ? 1 : mark == 0 ? 0 : -1;
  };
  for (int i = iFirst; i < iLast; ++i)
    for (int j = jFirst; j < jLast; ++j) {
      TrimCell& cell = cells.Cell(i, j);
      int mark = 0;
      if (!cell.records.empty()) {
        // The corners come first because TriangulateTrimmedCell reads their indices from the
        // block.
        for (const auto& [a, b] : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i, j + 1}, std::pair{i + 1, j + 1}})
          EnsureGridNode(block, iFirst, jFirst, a, b);
        if (stripIndex == -1) {
          strips.emplace_back();
          stripIndex = static_cast<int>(strips.size()) - 1;
        }
        const bool made = TriangulateTrimmedCell(strips[static_cast<std::size_t>(stripIndex)], block, iFirst, jFirst,
                                                 cells, i, j);
        mark = made ? kCut : kCutFailed;
        failures += made ? 0 : 1;
      } else {
        int status = -1;
        if (!cell.lowUBlocked) status = fromNeighbour(i - 1, j);
        if (status == -1 && !cell.lowVBlocked) status = fromNeighbour(i, j - 1);
        if (status == -1) {
          // No loop has a record in this cell, so its centre can answer for all of it. This
          // costlier test runs when neither low side gives an answer.
          const CVector2d centre{(uGridValues[static_cast<std::size_t>(i)] + uGridValues[static_cast<std::size_t>(i + 1)]) * 0.5,
                                 (vGridValues[static_cast<std::size_t>(j)] + vGridValues[static_cast<std::size_t>(j + 1)]) * 0.5};
          bool inside = true;
          // The centre must lie within loop 0 if that is the exterior, and outside every other
          // loop. With no loops at all it counts as inside.
          for (std::size_t k = 0; k < trimLoops.size() && inside; ++k) {
            const bool within = PointInPolygon(gridParams, trimLoops[k].words, centre);
            inside = (k == 0 && hasExterior) ? within : !within;
          }
          status = inside ? 1 : 0;
        }
        if (status == 1) {
          for (const auto& [a, b] : {std::pair{i, j}, std::pair{i + 1, j}, std::pair{i, j + 1}, std::pair{i + 1, j + 1}})
            EnsureGridNode(block, iFirst, jFirst, a, b);
          mark = kInside;
        }
      }
      if (mark != 0) {
        // A cell's mark sits in the word of its low corner, so the last row and column of block
        // words carry points but no marks of this block.
        NodeWord(i, j) |= Mark(mark);
        BlockWord(block, i - iFirst, j - jFirst) |= Mark(mark);
      }
    }
  patches.push_back(std::move(block));
  return failures;
}

// Starts at an entry, follows that loop to its exit, then goes along the cell's sides to the next
// record. An unused entry there continues the same polygon; anything else closes it. Polygons
// finished before a false return stay in the output.
bool CTessTrimSurfaceStructure::TriangulateTrimmedCell(CTessStrip& output, const CTessGridPatch& block, int iFirst,
                                                       int jFirst, CellTrimGrid& cells, int i, int j) {
  auto corner = [&](int a, int b) { return GridWord::Index(block.Word(a - iFirst, b - jFirst)); };
  // The order matches the positions: from corner 0 up the low u side to 1, along the high v side
  // to 2, down to 3 and back.
  const int corners[4] = {corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j)};
  // The records are changed in place: a used kind keeps an entry, exit or loop from being taken
  // twice.
  TrimArray<CellTrimRecord>& records = cells.Cell(i, j).records;
  if (!CellTrimGrid::RepairCellRecords(records)) return false;
  const double u0 = uGridValues[static_cast<std::size_t>(i)], u1 = uGridValues[static_cast<std::size_t>(i + 1)];
  const double v0 = vGridValues[static_cast<std::size_t>(j)], v1 = vGridValues[static_cast<std::size_t>(j + 1)];
  auto loopOf = [&](const CellTrimRecord& r) -> const CBoxedVertexList& { return trimLoops[static_cast<std::size_t>(r.loop)]; };
  auto isWhole = [](const CellTrimRecord& r) {
    return r.kind == CellTrimRecord::kWholeExterior || r.kind == CellTrimRecord::kWholeInterior;
  };
  bool result = true;
  // The first polygon is the outline and the rest are holes. A failure is remembered, but the
  // words made so far are still added and the other polygons still get their turn.
  auto triangulate = [&](std::vector<CBoxedVertexList>& polygons) {
    std::vector<std::uint32_t> made;
    if (!TriangulatePolygonWithHoles(made, gridParams, polygons.data(), static_cast<int>(polygons.size()))) result = false;
    output.words.insert(output.words.end(), made.begin(), made.end());
  };

  // Whole loops stand behind the crossings, so one at the front means that no loop crosses the
  // sides. The outline is then that exterior loop, or the cell's own rectangle.
  if (isWhole(records.front())) {
    std::vector<CBoxedVertexList> polygons(1);
    std::size_t holesFrom = 0;
    if (records.front().kind == CellTrimRecord::kWholeExterior) {
      polygons[0].words = loopOf(records.front()).words;
      records.front().kind = CellTrimRecord::kWholeUsed;
      holesFrom = 1;
    } else {
      for (int k : {0, 1, 2, 3, 0}) polygons[0].words.push_back(GridVal::Make(corners[k]));
    }
    for (std::size_t k = holesFrom; k < records.size(); ++k) {
      if (!isWhole(records[k])) continue;
      polygons.push_back(CBoxedVertexList{loopOf(records[k]).words, 18, {}});
      records[k].kind = CellTrimRecord::kWholeUsed;
    }
    triangulate(polygons);
    return result;
  }

  // Only the first m records are crossings, and the walk wraps among them: with six records of
  // which the last two are whole loops, m is 4.
  int m = static_cast<int>(records.size());
  while (m > 0 && isWhole(records[static_cast<std::size_t>(m - 1)])) --m;
  auto findExit = [&](int loop, int vertex) {
    for (int k = 0; k < m; ++k) {
      const CellTrimRecord& r = records[static_cast<std::size_t>(k)];
      if (r.kind == CellTrimRecord::kExit && r.loop == loop && r.vertex == vertex) return k;
    }
    return -1;
  };
  for (int first = 0; first < m; ++first) {
    if (records[static_cast<std::size_t>(first)].kind != CellTrimRecord::kEntry) continue;
    CBoxedVertexList polygon{{}, 17, {}};
    int entry = first;
    for (int pieces = 0;; ++pieces) {
      // There cannot be more pieces than crossings, so a longer walk is going in circles.
      if (pieces > m) return false;
      CellTrimRecord& in = records[static_cast<std::size_t>(entry)];
      const CBoxedVertexList& loop = loopOf(in);
      // The last word of a loop repeats its first, so five words mean four vertices, numbered 0 to
      // 3.
      const int n = static_cast<int>(loop.words.size()) - 1;
      if (n < 1 || in.vertex < 0 || in.vertex >= n) return false;
      // Marked before the walk, so that coming back to this entry closes the polygon.
      in.kind = CellTrimRecord::kEntryUsed;
      AppendCellBoundaryPoint(polygon, in.position, GridVal::Index(loop.words[static_cast<std::size_t>(in.vertex)]), corners);
      int exit = -1, p = in.vertex, wraps = 0;
      while (exit == -1) {
        // The walk may pass the loop's end once, as an entry can lie behind its exit in the list.
        // A second pass means there is no exit.
        if (++p == n) {
          p = 0;
          if (++wraps == 2) return false;
        }
        const int index = GridVal::Index(loop.words[static_cast<std::size_t>(p)]);
        const CVector2d& uv = gridParams[static_cast<std::size_t>(index)];
        const bool strictlyInside = uv.x > u0 && uv.x < u1 && uv.y > v0 && uv.y < v1;
        // An exit lies on the cell's boundary, so points strictly inside need no search.
        if (!strictlyInside) exit = findExit(in.loop, p);
        if (exit == -1) AppendPolygonPoint(polygon, index);
      }
      CellTrimRecord& out = records[static_cast<std::size_t>(exit)];
      out.kind = CellTrimRecord::kExitUsed;
      AppendCellBoundaryPoint(polygon, out.position, GridVal::Index(loop.words[static_cast<std::size_t>(out.vertex)]), corners);
      const int next = (exit + 1) % m;
      const CellTrimRecord& after = records[static_cast<std::size_t>(next)];
      // A next record at the same position needs no corners between. If the walk has wrapped to
      // record 0, an equal position means a full turn instead.
      if (!(after.position == out.position && next != 0)) {
        const double end = after.position + (after.position <= out.position ? 4.0 : 0.0);
        // From an exit at 2.5 to an entry at 0.5 the end is 4.5, which adds corners 3 and 0. An
        // exit exactly at 1 starts with corner 2, and an entry exactly at a corner adds that
        // corner itself.
        for (int k = static_cast<int>(std::floor(out.position)) + 1; k < end; ++k) AppendPolygonPoint(polygon, corners[k % 4]);
      }
      if (after.kind == CellTrimRecord::kEntry) {
        entry = next;
        continue;
      }
      AppendPolygonPoint(polygon, GridVal::Index(polygon.words.front()));
      break;
    }
    std::vector<CBoxedVertexList> polygons{polygon};
    for (std::size_t k = static_cast<std::size_t>(m); k < records.size(); ++k) {
      if (records[k].kind != CellTrimRecord::kWholeInterior) continue;
      const CBoxedVertexList& hole = loopOf(records[k]);
      // A whole loop does not cross the pieces, so one of its points tells which polygon holds it.
      const CVector2d& test = gridParams[static_cast<std::size_t>(GridVal::Index(hole.words.front()))];
      if (!PointInPolygon(gridParams, polygon.words, test)) continue;
      polygons.push_back(CBoxedVertexList{hole.words, 18, {}});
      records[k].kind = CellTrimRecord::kWholeUsed;
    }
    triangulate(polygons);
  }
  return result;
}
