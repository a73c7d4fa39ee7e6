#pragma once
// The polygon of a split stock cell (its four corners and the samples on its sides, clockwise seen from +z),
// its triangulation with vertical walls between samples and tool regions kept apart, and the compact code
// stream that rebuilds the triangles on the polygon: wall inserts (0xE000 | i, then j), then one code per
// triangle (bits 0-11 a vertex J, bits 13-14 which vertex of the ear J, next(J), next(next(J)) gives the colour,
// bit 15 the wall flag). Cells whose triangles the codes cannot carry (vertex indices beyond 12 bits, or
// triangles no ear order reaches) keep an explicit triangle list instead.

#include <cstdint>
#include <deque>
#include <vector>

#include "Tessellation/StockModel/StockModel.h"

inline constexpr std::uint16_t kStockWallInsertCode = 0xE000;
inline constexpr std::uint16_t kStockCodeIndexMask = 0x0FFF;
inline constexpr std::uint16_t kStockCodeWallBit = 0x8000;
// Vertex indices 0 .. 4095 fit the codes' 12 bits.
inline constexpr std::size_t kStockCodedVertexLimit = 4096;

// The replay of a wall insert on any polygon of cell vertices (see CStockVertexList::InsertWall).
int InsertStockWall(std::vector<CStockCellVertex>& polygon, int i, int j,
                    const std::vector<CStockCellVertex>& wallVertices, int m);

// A vertex list that may borrow the storage of a scratch list, handing it back when destroyed, so that cells
// built one after another reuse one allocation.
class CStockVertexList {
public:
  CStockVertexList() = default;
  explicit CStockVertexList(CStockVertexList* scratch);
  ~CStockVertexList();
  CStockVertexList(const CStockVertexList&) = delete;
  CStockVertexList& operator=(const CStockVertexList&) = delete;

  // The polygon of one cell. nodeFirstVertex, when given and not empty, is the evaluator's shared vertex
  // table (per node: the node, its x-edge samples, its y-edge samples): each vertex takes its index there.
  void BuildCellBoundary(const CStockGridCell& cell, const CStockModel& model,
                         const std::vector<std::int32_t>* nodeFirstVertex);
  // The polygon of a block of cells; with simplify only the corners and the vertices at walls stay.
  void BuildSpanBoundary(const CStockGridCell& cell, bool simplify, const CStockModel& model);
  // Replays a wall insert: copies of i and j and the wall vertices m, m + 1 are appended and linked between
  // them, i .. j becomes a cycle of its own. Returns m + 2.
  int InsertWall(int i, int j, const std::vector<CStockCellVertex>& wallVertices, int m) {
    return InsertStockWall(v_, i, j, wallVertices, m);
  }
  // next = index + 1, the last back to 0.
  void Relink();

  std::size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  CStockCellVertex& operator[](std::size_t k) { return v_[k]; }
  const CStockCellVertex& operator[](std::size_t k) const { return v_[k]; }
  CStockCellVertex& at(int k) { return v_[static_cast<std::size_t>(k)]; }
  const CStockCellVertex& at(int k) const { return v_[static_cast<std::size_t>(k)]; }
  std::vector<CStockCellVertex>& Storage() { return v_; }
  const std::vector<CStockCellVertex>& Storage() const { return v_; }

private:
  void FinishBoundary();

  std::vector<CStockCellVertex> v_;
  CStockVertexList* borrowed_ = nullptr;
};

struct CStockTriangle {
  std::int32_t a = 0, b = 0, c = 0;
  std::uint8_t wall = 0;
  std::uint8_t insertFace = 0;  // a face of a zero-height wall insert: drawn with tool id 0
};

class CStockCellTriangulator {
public:
  explicit CStockCellTriangulator(CStockVertexList* scratch = nullptr) : vertices_(scratch) {}

  void BuildFromCell(const CStockGridCell& cell, const CStockModel& model,
                     const std::vector<std::int32_t>* nodeFirstVertex);
  void BuildFromSpan(const CStockGridCell& cell, bool simplify, const CStockModel& model);

  // The boundary polygon, relinked; with an explicit triangle list every vertex the triangles use.
  const CStockVertexList& Vertices() const { return vertices_; }
  const std::vector<CStockCellVertex>& WallVertices() const { return wallVertices_; }
  const std::vector<std::uint16_t>& Codes() const { return codes_; }
  // Set when the codes cannot carry the triangles: Triangles() then holds all of them, on Vertices().
  bool HasExplicitTriangles() const { return explicit_; }
  const std::vector<CStockTriangle>& Triangles() const { return explicit_ ? triangles_ : emptyTriangles_; }
  int BoundarySize() const { return boundarySize_; }

private:
  using Loop = std::vector<int>;

  void Triangulate();
  void SplitAtToolBoundaries();
  std::vector<int> CollectWalls(const Loop& loop, bool toolOnly) const;
  int ChooseWallPair(const Loop& loop, const std::vector<int>& walls) const;
  // Positions from .. to (cyclic, both ends) become a new loop on the stack; returns the position of `from`
  // in the shortened loop (-1 when dropFrom) and whether a split was made.
  int SplitLoop(std::size_t loopIndex, int from, int to, bool dropFrom, bool* split);
  void TriangulateWithWalls(std::size_t r);
  void EmitWallFace(int a, int b, int c, int d);
  void TriangulateLoops(std::size_t r);
  void InsertToolBoundaryWall(std::size_t loopIndex, int p);
  void RepointTriangles(int k, int b, int copyK, int copyB);
  void SplitAtSingleWall(std::size_t r);
  // Pairs of a wall a-b and c-d in the loop whose first wall sits at position p and second at q.
  struct WallPair {
    int a, b, c, d;
  };
  WallPair PairAt(const Loop& loop, int p, int q) const;
  void ApplyPair(std::size_t loopIndex, const WallPair& pair, int p, int q, bool triangulateDirectly,
                 std::size_t r);
  void Encode();
  void AddTriangle(int a, int b, int c, bool wall) { triangles_.push_back({a, b, c, static_cast<std::uint8_t>(wall)}); }
  CVector3f Normal(int k) const { return vertices_.at(k).Normal(); }

  CStockVertexList vertices_;
  int boundarySize_ = 0;
  std::deque<Loop> loops_;
  std::vector<std::uint16_t> codes_;
  std::vector<CStockTriangle> triangles_;
  std::vector<CStockTriangle> insertFaces_;
  std::vector<std::pair<std::int32_t, std::int32_t>> wallPairs_;
  std::vector<CStockCellVertex> wallVertices_;
  bool explicit_ = false;
  static const std::vector<CStockTriangle> emptyTriangles_;
};

// Rebuilds a cell's triangles from its code stream on a relinked boundary polygon (which the wall inserts
// extend), with the cell's wall vertices from `firstWall` on: visit(a, b, c, tool id, wall, insert face) per
// triangle, the faces of the wall inserts first (tool id 0). Codes with 0x6000 in bits 13-14 are skipped.
template <class Visit>
void ReplayStockCodes(CStockVertexList& polygon, const std::uint16_t* codes, std::size_t count,
                      const std::vector<CStockCellVertex>& wallVertices, int firstWall, Visit&& visit) {
  std::size_t w = 0;
  int m = firstWall;
  while (w + 1 < count && (codes[w] & kStockWallInsertCode) == kStockWallInsertCode) {
    const int i = codes[w] & kStockCodeIndexMask, j = codes[w + 1] & kStockCodeIndexMask;
    m = polygon.InsertWall(i, j, wallVertices, m);
    const int n3 = static_cast<int>(polygon.size()) - 2, n4 = static_cast<int>(polygon.size()) - 1;
    visit(polygon.at(j), polygon.at(n4), polygon.at(n3), 0, true, true);
    visit(polygon.at(j), polygon.at(n3), polygon.at(i), 0, true, true);
    w += 2;
  }
  for (; w < count; ++w) {
    const std::uint16_t code = codes[w];
    const int which = (code >> 13) & 3;
    if (which == 3) continue;
    const int j = code & kStockCodeIndexMask;
    CStockCellVertex& J = polygon.at(j);
    const int k = J.next;
    const int mIndex = polygon.at(k).next;
    const CStockCellVertex& colour = which == 0 ? J : which == 1 ? polygon.at(k) : polygon.at(mIndex);
    visit(J, polygon.at(k), polygon.at(mIndex), colour.ToolId(), (code & kStockCodeWallBit) != 0, false);
    J.next = mIndex;
  }
}

// Every triangle of a built cell, explicit or coded, the colour from the ear's second vertex.
template <class Visit>
void ForEachStockCellTriangle(const CStockCellTriangulator& t, Visit&& visit) {
  if (t.HasExplicitTriangles()) {
    const CStockVertexList& v = t.Vertices();
    for (const CStockTriangle& tri : t.Triangles())
      visit(v.at(tri.a), v.at(tri.b), v.at(tri.c), tri.insertFace ? 0 : v.at(tri.b).ToolId(), tri.wall != 0,
            tri.insertFace != 0);
    return;
  }
  CStockVertexList polygon;
  polygon.Storage().assign(t.Vertices().Storage().begin(), t.Vertices().Storage().begin() + t.BoundarySize());
  polygon.Relink();
  ReplayStockCodes(polygon, t.Codes().data(), t.Codes().size(), t.WallVertices(), 0, visit);
}
