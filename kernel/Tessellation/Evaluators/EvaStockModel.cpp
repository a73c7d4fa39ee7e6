/*
 * Draws, spools and exports a stock model held as a grid of height nodes, and answers cell queries
 * on it. A plain cell is two triangles between its corners; a split cell is triangulated from its
 * boundary, and the result is kept either as packed code words or as whole triangles. The
 * acceleration tables come first, then the vertex list turned into the evaluator's frame, whose
 * first entries are the stored wall vertices; Prepare derives the height range of each cell from
 * both. Drawing and export stay in the model's frame, while Prepare and the piece queries use the
 * turned one. Without the acceleration the same cells are triangulated on demand.
 */
#include "Tessellation/Evaluators/EvaStockModel.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/SystemQueries.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"

namespace {

// The acceleration is built when the free page file, in eighths, reaches this.
constexpr std::uint64_t kAccelerationPageFileEighths = 50000000;

// Only position, normal and flags are filled in; the table index, side code and wall fields keep
// their defaults.
CStockCellVertex CornerVertex(const CVector3f& p, const CStockNode& n) {
  CStockCellVertex v;
  v.position = p;
  std::copy(n.normal, n.normal + 3, v.normal);
  v.flags = n.flags;
  return v;
}

// The comparison is exact, with no tolerance, so it finds copies of one vertex rather than near
// neighbours. Table index and side code take no part.
bool SameVertex(const CStockCellVertex& a, const CStockCellVertex& b) {
  return a.position == b.position && a.flags == b.flags && a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] &&
         a.normal[2] == b.normal[2] && a.wallAfter == b.wallAfter && a.wallBefore == b.wallBefore;
}

// The wall vertices among a kept triangle list, in the order they first appear.
std::vector<CStockCellVertex> InsertedVertices(std::span<const CStockExplicitTriangle> triangles) {
  // Side code 0 marks the wall vertices. The search through the output is linear for each vertex,
  // which suits the triangle list of one cell but not that of a whole grid.
  std::vector<CStockCellVertex> out;
  for (const CStockExplicitTriangle& t : triangles)
    for (const CStockCellVertex& v : t.v)
      if (v.sideCode == 0 && std::none_of(out.begin(), out.end(), [&](const CStockCellVertex& o) { return SameVertex(o, v); }))
        out.push_back(v);
  return out;
}

}  // namespace

int StockToolColourIndex(int toolId, int paletteSize) {
  if (toolId == kStockUncutToolId) return 1;
  if (toolId == 0) return 0;
  // Colours 0 and 1 are taken by the two cases above, so tools start at 2. With 8 colours, tool 6
  // gets 7. A palette below two colours is not wrapped at all.
  if (toolId + 1 < paletteSize || paletteSize < 2) return toolId + 1;
  // Two colours leave no cycle of tool colours: cut stock takes the first.
  if (paletteSize <= 2) return 0;
  // Wraps over the colours from 2 upwards: with 8 colours, tool 7 gives 6 % 6 + 2 = 2 and tool 8
  // gives 3. The palette has at least three colours here, so the divisor is never zero.
  return (toolId - 1) % (paletteSize - 2) + 2;
}

void DrawStockTriangle(CGLDrawContext& context, const CVector3f* points, const std::uint8_t* const* normals,
                       int primitive, int toolId, bool flat) {
  const int colour = StockToolColourIndex(toolId, context.paletteSize);
  // On this path the normals are not read.
  if (flat || context.shadeModel != GLShadeModel::Smooth) {
    context.DrawTriangle(points[0], points[1], points[2], primitive, colour);
    return;
  }
  CVector3f n[3];
  for (int k = 0; k < 3; ++k) {
    const CVector3f d = CPackedNormal::Decode(normals[k]);
    // The stored normals have the opposite sign to the ones handed to the context, so each is
    // negated after decoding.
    n[k] = {-d.x, -d.y, -d.z};
  }
  context.DrawTriangleWithNormals(points, n, colour, true, false);
}

void DrawStockCellTriangle(CGLDrawContext& context, const CStockCellVertex& a, const CStockCellVertex& b,
                           const CStockCellVertex& c, int primitive, int toolId, bool flat) {
  const CVector3f points[3] = {a.position, b.position, c.position};
  const std::uint8_t* normals[3] = {a.normal, b.normal, c.normal};
  DrawStockTriangle(context, points, normals, primitive, toolId, flat);
}

void EmitStockTriangleVrml(CStockVrmlTarget& writer, const CVector3f& a, const CVector3f& b, const CVector3f& c,
                           int primitive, int toolId) {
  // Agrees with StockToolColourIndex except for a palette of fewer than two colours: there a tool
  // gets 0, where that function returns toolId + 1.
  const int n = writer.PaletteSize();
  int colour;
  if (toolId == kStockUncutToolId)
    colour = 1;
  else if (toolId == 0)
    colour = 0;
  else if (toolId + 1 < n)
    colour = toolId + 1;
  else
    colour = n <= 2 ? 0 : (toolId - 1) % (n - 2) + 2;
  writer.AddTriangle(a, b, c, primitive, colour);
}

void CStockGridDescription::SetFromStockGrid(const CStockModel& model, float zmin, float zmax) {
  // Cells are one fewer than node lines each way. A grid with fewer than two lines in either
  // direction returns early and leaves the previous description as it was.
  const int c = model.NodeColumns() - 1, r = model.NodeRows() - 1;
  if (c <= 0 || r <= 0) return;
  columns = c, rows = r;
  // Widened before the multiplication, so a large grid does not overflow int.
  cellCount = static_cast<std::int64_t>(c) * r;
  xLo = model.xs.front(), xHi = model.xs.back();
  yLo = model.ys.front(), yHi = model.ys.back();
  box = CBox3f();
  box.AddPoint({model.xs.front(), model.ys.front(), zmin});
  box.AddPoint({model.xs.back(), model.ys.back(), zmax});
  xBounds.assign(model.xs.begin(), model.xs.end());
  yBounds.assign(model.ys.begin(), model.ys.end());
  // These are mean cell sizes; the grid lines themselves may be unevenly spaced and are kept in
  // xBounds and yBounds.
  const double dx = (xHi - xLo) / c, dy = (yHi - yLo) / r;
  cellDiagonal = std::sqrt(dx * dx + dy * dy);
  // Two per cent of the mean diagonal, capped at 0.01. Cells of 0.03 by 0.04 have a diagonal of
  // 0.05 and get 0.001; from a diagonal of 0.5 upwards the cap holds.
  tolerance = std::min(0.02 * cellDiagonal, 0.01);
}

EvaStockModel::EvaStockModel(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth)
    : EvaTessArea(database, key, rotation, depth) {
  TakeModel();
  const CRotationAngles& angles = model_->toolRotation;
  SetRotationAngles(angles.a, angles.b, angles.c);
  ownRotation_ = rotation_ * CQuaternion(angles);
  BuildDrawAcceleration(false);
  // Has to follow BuildDrawAcceleration, because it copies cellPolygons_ to the head of the vertex
  // list and turns the kept triangles.
  BuildGridVertices();
}

EvaStockModel::EvaStockModel(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                             int depth)
    : EvaTessArea(database, key, drawType, transparentDrawType, depth, false) {
  TakeModel();
  const CRotationAngles& angles = model_->toolRotation;
  SetRotationAngles(angles.a, angles.b, angles.c);
  // The conjugate of a unit quaternion is its inverse, so this evaluator's rotation undoes the
  // tool rotation.
  rotation_ = CQuaternion(angles).Conjugate();
  cellBoxes_ = &model_->blockBoxes;
  // No grid vertices are built here: Prepare makes them when it finds rotatedVertices_ empty.
  BuildDrawAcceleration(false);
}

void EvaStockModel::TakeModel() {
  model_ = dynamic_cast<const CStockModel*>(Entity());
  if (!model_) ThrowAtSourceLocation("evastockmodel", 0, MessageId::EntityWrongTypeInEvaluator);
  // Points at the model's own boxes until BuildGridVertices has turned ones to offer.
  cellBoxes_ = &model_->blockBoxes;
}

// Walks the split cells once and stores each triangulation in one of two forms, so later passes
// need not triangulate again. On an early return the tables and accelerated_ are left untouched,
// and users fall back to triangulating cell by cell.
void EvaStockModel::BuildDrawAcceleration(bool force) {
  // The limit is compared with an eighth of the free page file, so 400,000,000 free bytes are
  // needed. With force set the memory is not queried.
  if (!force && GetAvailablePageFileBytes() / 8 < kAccelerationPageFileEighths) return;
  const CStockModel& m = *model_;
  const int nx = m.NodeColumns(), ny = m.NodeRows();
  cellTriangleIndices_.clear();
  cellPolygons_.clear();
  keptRanges_.clear();
  keptTriangles_.clear();
  // A negative count is raised to 0 first, as the cast to size_t would turn it into a huge size.
  const std::size_t indices = static_cast<std::size_t>(std::max(m.complexIndexCount, 0));
  cellTriangleRanges_.assign(indices, TriangleRange{});
  cellFirstPolygon_.assign(indices, 0);
  std::size_t entries = 0;
  CStockGridCell cell;
  CStockCellTriangulator t(&cellScratch_);
  for (int i = 1; i < nx; ++i)
    for (int j = 1; j < ny; ++j) {
      cell.Set(i - 1, i, j - 1, j, m);
      // Plain cells are drawn straight from their corner nodes and need no entry.
      if (!cell.IsSplit()) continue;
      // The first-vertex table is passed as null because nodeFirstVertex_ is not filled yet when
      // the constructors get here.
      t.BuildFromCell(cell, m, nullptr);
      const std::int32_t ci = cell.nodeTR->complexIndex;
      if (t.HasExplicitTriangles() || ci < 0 || static_cast<std::size_t>(ci) >= indices) {
        // Kept whole, by cell: also a split cell the plan gave no complex index.
        KeptRange range{CellIndex(i, j), static_cast<std::int32_t>(keptTriangles_.size()), 0};
        ForEachStockCellTriangle(t, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c,
                                        int tool, bool wall, bool insertFace) {
          keptTriangles_.push_back({{a, b, c}, static_cast<std::uint8_t>(tool), static_cast<std::uint8_t>(wall),
                                    static_cast<std::uint8_t>(insertFace)});
          ++range.count;
        });
        keptRanges_.push_back(range);
        entries += static_cast<std::size_t>(range.count);
        continue;
      }
      const std::vector<std::uint16_t>& codes = t.Codes();
      const auto first = static_cast<std::int32_t>(cellTriangleIndices_.size());
      // Ranges are half open: with 40 words stored and 7 new ones, the cell gets 40 to 47 and the
      // next cell starts at 47.
      cellTriangleRanges_[static_cast<std::size_t>(ci)] = {first, first + static_cast<std::int32_t>(codes.size())};
      cellTriangleIndices_.insert(cellTriangleIndices_.end(), codes.begin(), codes.end());
      // Only the start is stored. The number of wall vertices follows from the insert words at the
      // head of the cell's codes.
      cellFirstPolygon_[static_cast<std::size_t>(ci)] = static_cast<std::int32_t>(cellPolygons_.size());
      cellPolygons_.insert(cellPolygons_.end(), t.WallVertices().begin(), t.WallVertices().end());
      entries += codes.size();
    }
  // KeptTriangles finds a cell by binary search and needs ascending order. The walk above goes
  // column by column, while CellIndex also addresses cellHeights_, which is filled row by row.
  std::sort(keptRanges_.begin(), keptRanges_.end(), [](const KeptRange& a, const KeptRange& b) { return a.cell < b.cell; });
  // Each wall vertex records its own position. BuildGridVertices puts these vertices first in
  // rotatedVertices_, so the same index is valid in both lists.
  for (std::size_t k = 0; k < cellPolygons_.size(); ++k) cellPolygons_[k].tableIndex = static_cast<std::int32_t>(k);
  accelerated_ = true;
  CLogFilePtr(LogSeverity::Information)
      .AppendText(u"Created VC Draw Accelerate: ")
      .AppendUnsignedLong(entries)
      .AppendText(u" triangles.  and short arr ")
      .AppendUnsignedLong(cellTriangleIndices_.size())
      .AppendText(u"  and poly ins ")
      .AppendUnsignedLong(cellPolygons_.size());
}

// Lays out one vertex list in a fixed order: the stored wall vertices, then for each node, row by
// row, its own point, its x-edge samples and its y-edge samples. EdgePointVertex and the table
// indices rely on this order, so a change here has to be made there too.
void EvaStockModel::BuildGridVertices() {
  const CStockModel& m = *model_;
  const int nx = m.NodeColumns(), ny = m.NodeRows();
  const bool identity = ownRotation_.IsIdentity();
  const auto turn = [&](const CVector3f& p) { return identity ? p : ownRotation_.Rotate(p); };
  std::size_t samples = 0;
  for (const CStockComplexCell& c : m.complexCells) samples += c.xEdge.size() + c.yEdge.size();
  rotatedVertices_.clear();
  rotatedVertices_.reserve(cellPolygons_.size() + m.nodes.size() + samples);
  for (const CStockCellVertex& v : cellPolygons_) rotatedVertices_.push_back(turn(v.position));
  if (identity) {
    cellBoxes_ = &m.blockBoxes;
  } else {
    rotatedCellBoxes_.clear();
    // An empty box has no extent to turn and is copied as it is, which keeps the boxes aligned by
    // index with the model's.
    for (const CBox3f& b : m.blockBoxes) rotatedCellBoxes_.push_back(b.IsEmpty() ? b : ownRotation_.RotateBox(b));
    cellBoxes_ = &rotatedCellBoxes_;
    // Made only under a real rotation; with the identity, KeptTriangles hands out the unturned
    // list for both frames.
    rotatedKeptTriangles_ = keptTriangles_;
    for (CStockExplicitTriangle& t : rotatedKeptTriangles_)
      for (CStockCellVertex& v : t.v) v = ToEvaluatorFrame(v);
  }
  nodeFirstVertex_.assign(m.nodes.size(), 0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const CStockNode& n = m.Node(i, j);
      // Taken before the node's point is added, so it names the node itself and the samples begin
      // one further on.
      nodeFirstVertex_[static_cast<std::size_t>(i + j * nx)] = static_cast<std::int32_t>(rotatedVertices_.size());
      rotatedVertices_.push_back(turn({m.xs[static_cast<std::size_t>(i)], m.ys[static_cast<std::size_t>(j)], n.z}));
      if (const CStockComplexCell* c = m.ComplexCellOf(n)) {
        // Samples on edges that leave the grid have no previous line: they sit on the node's own.
        for (const CStockEdgeSample& s : c->xEdge)
          rotatedVertices_.push_back(turn(i > 0 ? m.XEdgePoint(i, j, s) : CVector3f(m.xs[0], m.ys[static_cast<std::size_t>(j)], s.z)));
        for (const CStockEdgeSample& s : c->yEdge)
          rotatedVertices_.push_back(turn(j > 0 ? m.YEdgePoint(i, j, s) : CVector3f(m.xs[static_cast<std::size_t>(i)], m.ys[0], s.z)));
      }
    }
}

// Follows the layout of BuildGridVertices. If a node's first vertex is 100 and it has two x-edge
// samples, those are 101 and 102, and the second y-edge sample (k = 1) is 100 + 1 + 1 + 2 = 104.
// The value of k is not checked against the number of samples.
std::int32_t EvaStockModel::EdgePointVertex(int column, int row, bool onRowLine, int k) const {
  std::int32_t index = NodeFirstVertex(column, row) + 1 + k;
  if (!onRowLine)
    if (const CStockComplexCell* c = model_->ComplexCellOf(model_->Node(column, row)))
      index += static_cast<std::int32_t>(c->xEdge.size());
  return index;
}

void EvaStockModel::NextCellStamp() {
  // The test sees the value before the increment, so it is true just when the counter has wrapped
  // to 0. Stamp 0 is what Prepare gives a fresh cell; clearing the stamps and restarting at 1
  // keeps old stamps from matching a new one.
  if (currentStamp_++ == UINT32_MAX) {
    for (CellHeights& h : cellHeights_) h.stamp = 0;
    currentStamp_ = 1;
  }
}

// Visits a split cell's triangles in the model's frame from the first source that has them: kept
// triangles, then packed words, then a new triangulation. The last two borrow cellScratch_, so
// visit must not start another cell walk that uses it.
template <class Visit>
void EvaStockModel::ForEachSplitCellTriangle(const CStockGridCell& cell, Visit&& visit) {
  const std::span<const CStockExplicitTriangle> kept = KeptTriangles(cell.i1, cell.j1, false);
  if (!kept.empty()) {
    for (const CStockExplicitTriangle& t : kept) visit(t.v[0], t.v[1], t.v[2], t.tool, t.wall != 0, t.insertFace != 0);
    return;
  }
  const std::int32_t ci = cell.nodeTR->complexIndex;
  if (IsAccelerated(ci)) {
    CStockVertexList polygon(&cellScratch_);
    // The stored words are replayed over the cell's boundary polygon, which is not stored and is
    // rebuilt here from the model.
    polygon.BuildCellBoundary(cell, *model_, nullptr);
    const TriangleRange r = cellTriangleRanges_[static_cast<std::size_t>(ci)];
    ReplayStockCodes(polygon, cellTriangleIndices_.data() + r.first, static_cast<std::size_t>(r.end - r.first), cellPolygons_,
                     cellFirstPolygon_[static_cast<std::size_t>(ci)], visit);
    return;
  }
  CStockCellTriangulator t(&cellScratch_);
  t.BuildFromCell(cell, *model_, nullptr);
  ForEachStockCellTriangle(t, visit);
}

// An empty span means there is nothing kept for the cell, and callers then turn to the packed
// words or a new triangulation. The span points into the evaluator's own lists and is valid only
// until they are rebuilt.
std::span<const CStockExplicitTriangle> EvaStockModel::KeptTriangles(int col, int row, bool evaluatorFrame) const {
  if (keptRanges_.empty()) return {};
  const std::int64_t cell = CellIndex(col, row);
  const auto it = std::lower_bound(keptRanges_.begin(), keptRanges_.end(), cell,
                                   [](const KeptRange& r, std::int64_t c) { return r.cell < c; });
  if (it == keptRanges_.end() || it->cell != cell) return {};
  const std::vector<CStockExplicitTriangle>& source =
      evaluatorFrame && !ownRotation_.IsIdentity() ? rotatedKeptTriangles_ : keptTriangles_;
  return {source.data() + it->first, static_cast<std::size_t>(it->count)};
}

// Works out the height range of each cell and of the whole grid in the evaluator's frame, then
// publishes the grid description and the vertices. It can be run again: the heights are cleared,
// and existing vertices are reused.
void EvaStockModel::Prepare() {
  if (rotatedVertices_.empty()) BuildGridVertices();
  const CStockModel& m = *model_;
  // Only a turned model needs a new box, gathered from the turned vertices; otherwise areaBox_ is
  // left as it is.
  if (!ownRotation_.IsIdentity()) {
    areaBox_ = CBox3f();
    for (const CVector3f& v : rotatedVertices_) areaBox_.AddPoint(v);
  }
  const int nx = m.NodeColumns(), ny = m.NodeRows();
  cellHeights_.clear();
  heightLo_ = kEmptyRangeLoF, heightHi_ = kEmptyRangeHiF;
  // With no columns, nx - 1 would be -1 and its cast a huge size, so the reserve is made only when
  // there is at least one cell.
  if (nx >= 2 && ny >= 2) cellHeights_.reserve(static_cast<std::size_t>(nx - 1) * static_cast<std::size_t>(ny - 1));
  bool first = true;
  CStockGridCell cell;
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      cell.Set(i - 1, i, j - 1, j, m);
      float lo = kEmptyRangeLoF, hi = kEmptyRangeHiF;
      bool any = false;
      const auto take = [&](float z) {
        // The flag makes the first height set both ends, so the result does not depend on the
        // empty-range start values.
        if (!any || z < lo) lo = z;
        if (!any || z > hi) hi = z;
        any = true;
      };
      const auto takeVertex = [&](const CStockCellVertex& v) {
        // A vertex with a table index is already in the turned list. One without is turned now, so
        // both kinds give heights in the same frame.
        take(v.tableIndex >= 0 ? rotatedVertices_[static_cast<std::size_t>(v.tableIndex)].z : ToEvaluatorFrame(v).position.z);
      };
      if (cell.IsSplit()) {
        const std::int32_t ci = cell.nodeTR->complexIndex;
        const std::span<const CStockExplicitTriangle> kept = KeptTriangles(i, j, true);
        CStockVertexList polygon(&cellScratch_);
        polygon.BuildCellBoundary(cell, m, &nodeFirstVertex_);
        for (std::size_t k = 0; k < polygon.size(); ++k) takeVertex(polygon[k]);
        if (!kept.empty()) {
          // These triangles were fetched in the evaluator's frame, so their heights are taken
          // directly; turning them again would be wrong.
          for (const CStockExplicitTriangle& t : kept)
            for (const CStockCellVertex& v : t.v) take(v.position.z);
        } else if (IsAccelerated(ci)) {
          const TriangleRange r = cellTriangleRanges_[static_cast<std::size_t>(ci)];
          int inserts = 0;
          // Wall insertions stand at the head of the range as pairs of words, and each pair brings
          // two wall vertices. In a range of 7 words with two such pairs the count stops at the
          // fifth word, and the four vertices from f onwards are read. The w + 1 test keeps an
          // incomplete pair out.
          for (int w = r.first; w + 1 < r.end && (cellTriangleIndices_[static_cast<std::size_t>(w)] & kStockWallInsertCode) == kStockWallInsertCode; w += 2) ++inserts;
          const int f = cellFirstPolygon_[static_cast<std::size_t>(ci)];
          for (int k = 0; k < 2 * inserts; ++k) takeVertex(cellPolygons_[static_cast<std::size_t>(f + k)]);
        } else {
          CStockCellTriangulator t(&cellScratch_);
          t.BuildFromCell(cell, m, &nodeFirstVertex_);
          for (const CStockCellVertex& v : t.WallVertices()) takeVertex(v);
          if (t.HasExplicitTriangles())
            for (std::size_t k = 0; k < t.Vertices().size(); ++k) takeVertex(t.Vertices()[k]);
        }
      } else {
        // A plain cell is made of flat triangles between its corners, so its four corner heights
        // bound it under any rotation.
        for (const auto& [a, b] : {std::pair{i - 1, j - 1}, std::pair{i, j - 1}, std::pair{i - 1, j}, std::pair{i, j}})
          take(rotatedVertices_[static_cast<std::size_t>(NodeFirstVertex(a, b))].z);
      }
      if (first || lo < heightLo_) heightLo_ = lo;
      if (first || hi > heightHi_) heightHi_ = hi;
      first = false;
      // Cells are added row by row, and CellIndex relies on that order to find them again.
      cellHeights_.push_back({lo, hi, 0});
    }
  // The grid lines stay those of the model; only the height range comes from the turned vertices.
  grid_.SetFromStockGrid(m, heightLo_, heightHi_);
  // Hands over a pointer into rotatedVertices_, so a rebuild of that list has to be followed by
  // this call again.
  SetVertices(rotatedVertices_.data(), rotatedVertices_.size());
}

// Null until Prepare has stored heights. The address returned is that of the cell's low value; col
// and row name the cell's upper lines and so start at 1.
const float* EvaStockModel::CellZRange(int col, int row) const {
  if (cellHeights_.empty()) return nullptr;
  return &cellHeights_[static_cast<std::size_t>(CellIndex(col, row))].zmin;
}

std::span<const std::uint16_t> EvaStockModel::CellPieceWords(int col, int row) const {
  const std::int32_t ci = ComplexIndexOf(col, row);
  // Empty both for a cell without packed words and for one with kept triangles, whose pieces come
  // from CellExplicitTriangles instead.
  if (!IsAccelerated(ci) || !KeptTriangles(col, row, true).empty()) return {};
  const TriangleRange r = cellTriangleRanges_[static_cast<std::size_t>(ci)];
  return {cellTriangleIndices_.data() + r.first, static_cast<std::size_t>(r.end - r.first)};
}

int EvaStockModel::CellCutStart(int col, int row) const {
  const std::int32_t ci = ComplexIndexOf(col, row);
  // The 0 for an unaccelerated cell is also a valid start, so it says nothing by itself;
  // CellPieceWords being empty is what shows there are no cuts to read.
  return IsAccelerated(ci) ? cellFirstPolygon_[static_cast<std::size_t>(ci)] : 0;
}

std::span<const CStockExplicitTriangle> EvaStockModel::CellExplicitTriangles(int col, int row) const {
  return KeptTriangles(col, row, true);
}

CStockCellNeighbourhood EvaStockModel::GetStockCellNeighbourhood(int col, int row) const {
  CStockGridCell cell;
  cell.Set(col - 1, col, row - 1, row, *model_);
  CStockCellNeighbourhood n;
  n.col = col, n.row = row;
  // Corners go bottom left, bottom right, top left, top right, and sides go left, right, bottom,
  // top. They describe the cell between lines col - 1 and col, and row - 1 and row.
  n.corners[0] = cell.nodeBL, n.corners[1] = cell.nodeBR, n.corners[2] = cell.nodeTL, n.corners[3] = cell.nodeTR;
  n.sideCut[0] = cell.left, n.sideCut[1] = cell.right, n.sideCut[2] = cell.bottom, n.sideCut[3] = cell.top;
  return n;
}

namespace {

// The feed's cell queries run on several threads at once (a batch of drops): each borrows its own thread's
// scratch list, never the evaluator's.
CStockVertexList& FeedScratch() {
  // There is one list per thread, so a query has to finish with its polygon before the same thread
  // starts another.
  thread_local CStockVertexList scratch;
  return scratch;
}

}  // namespace

std::vector<CStockPolygonRecord> EvaStockModel::BuildStockCellPolygon(const CStockCellNeighbourhood& n,
                                                                      std::uint8_t) const {
  CStockGridCell cell;
  cell.Set(n.col - 1, n.col, n.row - 1, n.row, *model_);
  CStockVertexList polygon(&FeedScratch());
  polygon.BuildCellBoundary(cell, *model_, &nodeFirstVertex_);
  // Returned by value, because the next query on this thread reuses the scratch list.
  return polygon.Storage();
}

// Fills one of two forms: whole triangles, or packed words with their wall vertices; the unused
// lists stay empty. Only the column and row of the neighbourhood are read, and the cell is set up
// again from the model.
CStockCellPieces EvaStockModel::BuildStockCellPieces(const CStockCellNeighbourhood& n, std::uint8_t) const {
  CStockGridCell cell;
  cell.Set(n.col - 1, n.col, n.row - 1, n.row, *model_);
  CStockCellTriangulator t(&FeedScratch());
  t.BuildFromCell(cell, *model_, &nodeFirstVertex_);
  CStockCellPieces pieces;
  if (t.HasExplicitTriangles()) {
    // With explicit triangles the vertex list holds more than the boundary, which comes first;
    // only that leading part is the polygon.
    pieces.polygon.assign(t.Vertices().Storage().begin(), t.Vertices().Storage().begin() + t.BoundarySize());
    ForEachStockCellTriangle(t, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c, int tool,
                                    bool wall, bool insertFace) {
      pieces.triangles.push_back({{ToEvaluatorFrame(a), ToEvaluatorFrame(b), ToEvaluatorFrame(c)},
                                  static_cast<std::uint8_t>(tool), static_cast<std::uint8_t>(wall),
                                  static_cast<std::uint8_t>(insertFace)});
    });
  } else {
    pieces.polygon = t.Vertices().Storage();
    pieces.words = t.Codes();
    pieces.cuts = t.WallVertices();
  }
  // The explicit triangles were turned as they were added, so only the polygon and the cuts are
  // left to turn, each once.
  for (CStockCellVertex& v : pieces.polygon) v = ToEvaluatorFrame(v);
  for (CStockCellVertex& v : pieces.cuts) v = ToEvaluatorFrame(v);
  return pieces;
}

int EvaStockModel::AddStockCutPoint(std::vector<CStockPolygonRecord>& polygon, int i, int j,
                                    const std::vector<CStockPolygonRecord>& cuts, int k) const {
  return InsertStockWall(polygon, i, j, cuts, k);
}

void EvaStockModel::EndPrimitive(CGLDrawContext& context) {
  // A primitive_ of 0 means none is open, so a repeated call does nothing.
  if (primitive_ == 0) return;
  context.EndPrimitive();
  primitive_ = 0;
}

void EvaStockModel::EndStrip(CGLDrawContext& context) {
  // An open batch of separate triangles is left running, which lets neighbouring split cells share
  // it.
  if (primitive_ == GLPrimitive::TriangleStrip) EndPrimitive(context);
}

void EvaStockModel::Draw(CGLDrawContext& context, const CStockCellVertex& a, const CStockCellVertex& b,
                         const CStockCellVertex& c, int primitive, int toolId, bool flat) {
  // A change of primitive closes the open one, but a strip followed by a strip simply continues. A
  // caller that jumps to an unconnected cell must end the strip itself, or stray triangles would
  // join the two.
  if (primitive_ != 0 && primitive_ != primitive) EndPrimitive(context);
  DrawStockCellTriangle(context, a, b, c, primitive, toolId, flat);
  primitive_ = primitive;
}

void EvaStockModel::DrawCorners(CGLDrawContext& context, const CVector3f& p0, const CStockNode* n0, const CVector3f& p1,
                                const CStockNode* n1, const CVector3f& p2, const CStockNode* n2, int primitive,
                                int toolId) {
  Draw(context, CornerVertex(p0, *n0), CornerVertex(p1, *n1), CornerVertex(p2, *n2), primitive, toolId, false);
}

void EvaStockModel::DrawTriangulation(CGLDrawContext& context, const CStockCellTriangulator& t) {
  ForEachStockCellTriangle(t, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c, int tool,
                                  bool wall, bool insertFace) {
    // Triangles with no cut vertex are skipped unless they belong to an insert face. The wall flag
    // is passed on as flat, so walls are drawn without their vertex normals.
    if (insertFace || a.IsCut() || b.IsCut() || c.IsCut()) Draw(context, a, b, c, GLPrimitive::Triangles, tool, wall);
  });
}

void EvaStockModel::DrawShadedAtDetail(CGLDrawContext& context, float detail) {
  const CStockModel& m = *model_;
  if (m.blockColumns.size() < 2 || m.blockRows.size() < 2 || m.NodeColumns() < 2 || m.NodeRows() < 2) return;
  // The step is four pixels in model units at detail 1. Lower detail widens it: 0.5 gives a factor
  // of 3, so twelve pixels.
  float s = 4.0f * context.pixelSize;
  if (detail != 1.0f) s = 1.5f / detail * s;
  // The first cell stands for the whole grid, by its longer side.
  const float dx = m.xs[1] - m.xs[0], dy = m.ys[1] - m.ys[0];
  const float g = dy > dx ? dy : dx;
  // With a pixel size of 0.1 the step is 0.4: a cell of 0.1 is coarse (0.25 < 0.4) but not very
  // coarse (0.75), while one of 0.05 is both (0.375 < 0.4).
  const bool coarse = 2.5f * g < s, veryCoarse = 7.5f * g < s;
  primitive_ = 0;
  for (std::size_t a = 1; a < m.blockColumns.size(); ++a)
    for (std::size_t c = 1; c < m.blockRows.size(); ++c) {
      if (!context.IsBoxVisible(m.blockBoxes[m.BlockBoxIndex(static_cast<int>(a), static_cast<int>(c))])) continue;
      const int c0 = m.blockColumns[a - 1], c1 = m.blockColumns[a], r0 = m.blockRows[c - 1], r1 = m.blockRows[c];
      if (coarse)
        DrawBlockCoarse(context, c0, c1, r0, r1, s, veryCoarse);
      else
        DrawBlockFine(context, c0, c1, r0, r1);
    }
  EndPrimitive(context);
}

void EvaStockModel::DrawBlockFine(CGLDrawContext& context, int c0, int c1, int r0, int r1) {
  const CStockModel& m = *model_;
  constexpr int strip = GLPrimitive::TriangleStrip, triangles = GLPrimitive::Triangles;
  CStockGridCell cell;
  for (int col = c0 + 1; col <= c1; ++col) {
    int row = r0 + 1;
    while (row <= r1) {
      cell.Set(col - 1, col, row - 1, row, m);
      if (cell.IsSplit()) {
        // Only the strip is closed: split cells draw separate triangles, and an open batch of
        // those can go on.
        EndStrip(context);
        ForEachSplitCellTriangle(cell, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c,
                                           int tool, bool wall, bool insertFace) {
          if (insertFace || a.IsCut() || b.IsCut() || c.IsCut()) Draw(context, a, b, c, triangles, tool, wall);
        });
        ++row;
        continue;
      }
      // The run of following plain cells that share the first cell's case.
      const bool cut = cell.nodeBL->IsCut();
      const bool diagonal = cell.nodeTR->OtherDiagonal();
      int end = row;
      CStockGridCell next;
      while (end + 1 <= r1) {
        next.Set(col - 1, col, end, end + 1, m);
        if (next.IsSplit()) break;
        // Neighbouring cells in a column share two nodes. A cut run goes on while the diagonal
        // stays the same, and an uncut run until a cut node appears.
        if (cut ? next.nodeTR->OtherDiagonal() != diagonal : next.nodeBL->IsCut()) break;
        ++end;
      }
      // An uncut run draws nothing and is stepped over as a whole.
      if (cut) {
        const int runTool = cell.nodeTR->ToolId();
        for (int r = row; r <= end; ++r) {
          CStockGridCell k;
          k.Set(col - 1, col, r - 1, r, m);
          if (!diagonal) {
            // Each cell adds its corners in the order BR, BL, TR, TL. Its top two are the bottom
            // two of the next cell, so the strip runs on without a break.
            DrawCorners(context, k.cornerBR, k.nodeBR, k.cornerBL, k.nodeBL, k.cornerTR, k.nodeTR, strip, runTool);
            DrawCorners(context, k.cornerTR, k.nodeTR, k.cornerBL, k.nodeBL, k.cornerTL, k.nodeTL, strip, runTool);
          } else if (end == row) {
            DrawCorners(context, k.cornerBR, k.nodeBR, k.cornerBL, k.nodeBL, k.cornerTL, k.nodeTL, triangles, k.nodeTL->ToolId());
            DrawCorners(context, k.cornerBR, k.nodeBR, k.cornerTL, k.nodeTL, k.cornerTR, k.nodeTR, triangles, k.nodeTL->ToolId());
          } else {
            // With the other diagonal a strip cannot begin at the bottom edge, so the first cell's
            // lower triangle is drawn alone and the strip starts at BR, TL, TR. A run of three
            // cells is one separate triangle and a strip of five.
            DrawCorners(context, k.cornerBR, k.nodeBR, k.cornerBL, k.nodeBL, k.cornerTL, k.nodeTL, r == row ? triangles : strip,
                        k.nodeBR->ToolId());
            if (r == row) EndPrimitive(context);
            DrawCorners(context, k.cornerBR, k.nodeBR, k.cornerTL, k.nodeTL, k.cornerTR, k.nodeTR, strip, k.nodeTR->ToolId());
          }
        }
        EndPrimitive(context);
      }
      row = end + 1;
    }
    EndPrimitive(context);
  }
}

void EvaStockModel::DrawBlockCoarse(CGLDrawContext& context, int c0, int c1, int r0, int r1, float step, bool veryCoarse) {
  const CStockModel& m = *model_;
  const auto sampled = [&](const std::vector<float>& lines, int lo, int hi) {
    // At least one span is made, even when the block is narrower than the step.
    const int n = std::max(1, static_cast<int>((lines[static_cast<std::size_t>(hi)] - lines[static_cast<std::size_t>(lo)]) / step));
    std::vector<int> out;
    for (int k = 0; k <= n; ++k) {
      const double f = static_cast<double>(k) / n;
      out.push_back(lo == hi ? lo : static_cast<int>((1.0 - f) * lo + f * hi));
    }
    return out;
  };
  const std::vector<int> cols = sampled(m.xs, c0, c1), rows = sampled(m.ys, r0, r1);
  CStockGridCell cell;
  const auto drawSpan = [&](bool simplify) {
    EndStrip(context);
    CStockCellTriangulator t(&cellScratch_);
    t.BuildFromSpan(cell, simplify, m);
    DrawTriangulation(context, t);
  };
  for (std::size_t a = 1; a < cols.size(); ++a) {
    // Sampling can repeat a line when there are more spans than lines, as 0, 0, 1 for two spans
    // over one cell. Such empty spans are skipped.
    if (cols[a - 1] >= cols[a]) continue;
    for (std::size_t b = 1; b < rows.size(); ++b) {
      if (rows[b - 1] >= rows[b]) continue;
      cell.Set(cols[a - 1], cols[a], rows[b - 1], rows[b], m);
      const int tool = cell.nodeBL->ToolId();
      const bool sameTool = cell.nodeTL->ToolId() == tool && cell.nodeBR->ToolId() == tool && cell.nodeTR->ToolId() == tool;
      // In the very coarse case a split span goes by its corner tools instead: one common tool
      // makes it a plain pair of triangles, and mixed tools take the simplified triangulation.
      if (!veryCoarse && cell.IsSplit()) {
        drawSpan(false);
      } else if (sameTool) {
        if (primitive_ == GLPrimitive::Triangles) EndPrimitive(context);
        if (cell.nodeBL->IsCut()) {
          DrawCorners(context, cell.cornerBR, cell.nodeBR, cell.cornerBL, cell.nodeBL, cell.cornerTR, cell.nodeTR,
                      GLPrimitive::TriangleStrip, cell.nodeTR->ToolId());
          DrawCorners(context, cell.cornerTR, cell.nodeTR, cell.cornerBL, cell.nodeBL, cell.cornerTL, cell.nodeTL,
                      GLPrimitive::TriangleStrip, cell.nodeTR->ToolId());
        } else {
          // An uncut span leaves a gap, so the strip must end here or the next cut span would be
          // joined across it.
          EndStrip(context);
        }
      } else {
        drawSpan(true);
      }
    }
    EndStrip(context);
  }
  EndPrimitive(context);
}

void EvaStockModel::ExportVertices(CStockVertexConsumer& consumer) {
  const CStockModel& m = *model_;
  const int nx = m.NodeColumns(), ny = m.NodeRows();
  CStockGridCell cell;
  for (int i = 1; i < nx; ++i)
    for (int j = 1; j < ny; ++j) {
      cell.Set(i - 1, i, j - 1, j, m);
      // Cells sharing a side differ in parity, so the boundary of an inner even cell is also that
      // of its odd neighbours: (4, 4) lies between (3, 4), (5, 4), (4, 3) and (4, 5). Such a cell
      // sends only its wall vertices. The range tests ensure that all four neighbours exist.
      const bool innerEven = i >= 2 && i < nx - 1 && j >= 2 && j < ny - 1 && (i + j) % 2 == 0;
      if (cell.IsSplit()) {
        CStockVertexList polygon(&cellScratch_);
        polygon.BuildCellBoundary(cell, m, &nodeFirstVertex_);
        std::vector<CStockCellVertex> walls;
        const std::int32_t ci = cell.nodeTR->complexIndex;
        const std::span<const CStockExplicitTriangle> kept = KeptTriangles(i, j, false);
        if (!kept.empty()) {
          walls = InsertedVertices(kept);
        } else if (IsAccelerated(ci)) {
          const TriangleRange r = cellTriangleRanges_[static_cast<std::size_t>(ci)];
          int f = cellFirstPolygon_[static_cast<std::size_t>(ci)];
          // Walks the insert pairs at the head of the range, as Prepare does, and moves two wall
          // vertices on for each pair.
          for (int w = r.first; w + 1 < r.end && (cellTriangleIndices_[static_cast<std::size_t>(w)] & kStockWallInsertCode) == kStockWallInsertCode; w += 2, f += 2) {
            walls.push_back(cellPolygons_[static_cast<std::size_t>(f)]);
            walls.push_back(cellPolygons_[static_cast<std::size_t>(f + 1)]);
          }
        } else {
          // Without the acceleration the cell is triangulated now, as the drawing does.
          CStockCellTriangulator t(&cellScratch_);
          t.BuildFromCell(cell, m, nullptr);
          if (t.HasExplicitTriangles()) {
            std::vector<CStockExplicitTriangle> list;
            ForEachStockCellTriangle(t, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c, int tool,
                                            bool wall, bool insertFace) {
              list.push_back({{a, b, c}, static_cast<std::uint8_t>(tool), static_cast<std::uint8_t>(wall), static_cast<std::uint8_t>(insertFace)});
            });
            walls = InsertedVertices(list);
          } else {
            walls = t.WallVertices();
          }
        }
        // The consumer gets a pointer to a local copy, so it has to take what it needs during the
        // call.
        for (const CStockCellVertex& w : walls) consumer.OnStockVertex(&w, w.ToolId());
        if (!innerEven) {
          const std::size_t n = polygon.size();
          for (std::size_t k = 0; k < n; ++k) {
            const CStockCellVertex& v = polygon[k];
            // A boundary vertex is sent if it or either neighbour around the polygon is cut, which
            // includes the uncut ends of cut stretches. The remainders close the ring: with n = 5,
            // the vertex before 0 is 4.
            if (v.IsCut() || polygon[(k + n - 1) % n].IsCut() || polygon[(k + 1) % n].IsCut()) consumer.OnStockVertex(&v, v.ToolId());
          }
        }
      } else if (cell.nodeTR->IsCut()) {
        const CStockCellVertex corners[4] = {CornerVertex(cell.cornerBL, *cell.nodeBL), CornerVertex(cell.cornerBR, *cell.nodeBR),
                                             CornerVertex(cell.cornerTL, *cell.nodeTL), CornerVertex(cell.cornerTR, *cell.nodeTR)};
        for (const CStockCellVertex& v : corners) consumer.OnStockVertex(&v, 0);
      }
    }
}

void EvaStockModel::SpoolVertices(CVertexSink& sink) {
  struct Spool : CStockVertexConsumer {
    explicit Spool(CVertexSink& s) : sink(s) {}
    // Passes on the position alone, in the model's frame, without normal or tool.
    void OnStockVertex(const CStockCellVertex* v, int) override { sink.AddVertex(v->position, nullptr); }
    CVertexSink& sink;
  } spool(sink);
  ExportVertices(spool);
}

// Writes the cells that fine drawing would show, with the same filter on split cells, but as
// separate triangles, since no strip state is kept.
void EvaStockModel::ExportVrml(CStockVrmlTarget& writer) {
  const CStockModel& m = *model_;
  CStockGridCell cell;
  for (int i = 1; i < m.NodeColumns(); ++i)
    for (int j = 1; j < m.NodeRows(); ++j) {
      cell.Set(i - 1, i, j - 1, j, m);
      if (cell.IsSplit()) {
        ForEachSplitCellTriangle(cell, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c,
                                           int tool, bool, bool insertFace) {
          if (insertFace || a.IsCut() || b.IsCut() || c.IsCut())
            EmitStockTriangleVrml(writer, a.position, b.position, c.position, GLPrimitive::Triangles, tool);
        });
        continue;
      }
      if (!cell.nodeTR->IsCut()) continue;
      const int tool = cell.nodeTR->ToolId();
      // The first pair of triangles shares the diagonal BL to TR and the second BR to TL, matching
      // DrawBlockFine.
      if (!cell.nodeTR->OtherDiagonal()) {
        EmitStockTriangleVrml(writer, cell.cornerBR, cell.cornerBL, cell.cornerTR, GLPrimitive::Triangles, tool);
        EmitStockTriangleVrml(writer, cell.cornerTR, cell.cornerBL, cell.cornerTL, GLPrimitive::Triangles, tool);
      } else {
        EmitStockTriangleVrml(writer, cell.cornerBR, cell.cornerBL, cell.cornerTL, GLPrimitive::Triangles, tool);
        EmitStockTriangleVrml(writer, cell.cornerBR, cell.cornerTL, cell.cornerTR, GLPrimitive::Triangles, tool);
      }
    }
}

std::size_t EvaStockModel::EvaluatorBytes() const {
  // Counts capacity rather than size, so memory that is reserved but unused is included.
  return rotatedVertices_.capacity() * sizeof(CVector3f) + nodeFirstVertex_.capacity() * sizeof(std::int32_t) +
         cellHeights_.capacity() * sizeof(CellHeights);
}

std::size_t EvaStockModel::AccelerationBytes() const {
  return cellTriangleIndices_.capacity() * sizeof(std::uint16_t) + cellPolygons_.capacity() * sizeof(CStockCellVertex) +
         cellTriangleRanges_.capacity() * sizeof(TriangleRange) + cellFirstPolygon_.capacity() * sizeof(std::int32_t) +
         keptTriangles_.capacity() * sizeof(CStockExplicitTriangle) + keptRanges_.capacity() * sizeof(KeptRange);
}

void RegisterStockModelEvaluator() { RegisterTessEvaluatorClass<EvaStockModel>(CStockModel::kTypeNumber); }
