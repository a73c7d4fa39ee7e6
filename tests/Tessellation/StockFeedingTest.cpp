// Stock models fed through the surface walk, over a small stock grid written here: the checkerboard of inner
// cells, the empty colour, the outline of the first column and row, triangle-only processors, refused blocks and
// cut cells, and the ear pieces of a cut cell.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Tessellation/Evaluators/SurfaceFeeding.h"

namespace {

// nx x ny nodes one unit apart, one coarse block, every cell plain unless marked cut.
class SmallStock : public CStockModelFeedSource {
public:
  SmallStock(int nx, int ny) : nx_(nx), ny_(ny), nodes_(static_cast<std::size_t>(nx * ny)) {
    for (CStockNode& n : nodes_) n.flags = 0;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) vertices_.push_back({float(i), float(j), float((i * 7 + j * 3) % 5)});
    bx_ = {0, nx - 1};
    by_ = {0, ny - 1};
    block_.AddPoint({0, 0, 0});
    block_.AddPoint({float(nx - 1), float(ny - 1), 5});
  }
  void SetColour(int i, int j, int colour) { nodes_[static_cast<std::size_t>(i + j * nx_)].flags = std::uint8_t(colour); }
  void Cut(int col, int row) { cut_.insert({col, row}); }

  int NodeColumns() const override { return nx_; }
  int NodeRows() const override { return ny_; }
  const std::vector<std::int32_t>& BlockBoundsX() const override { return bx_; }
  const std::vector<std::int32_t>& BlockBoundsY() const override { return by_; }
  const CBox3f& BlockBox(int, int) const override { return block_; }
  const CStockNode& Node(int i, int j) const override { return nodes_[static_cast<std::size_t>(i + j * nx_)]; }
  const CVector3f* StockVertices() const override { return vertices_.data(); }
  std::int32_t NodeVertex(int i, int j) const override { return i + j * nx_; }
  const float* CellZRange(int, int) const override { return nullptr; }
  const CBox3f& StockSurfaceBox() const override { return block_; }
  const CQuaternion& OwnRotation() const override { return rotation_; }
  std::uint8_t PolygonFlag() const override { return 0; }
  bool KeepsPieceLists() const override { return true; }
  // A cut cell's ring is its four corners; its pieces are two ears, the second coloured by the record after it.
  std::span<const std::uint16_t> CellPieceWords(int, int) const override { return words_; }
  const std::vector<CStockPolygonRecord>& CutRecords() const override { return cuts_; }
  int CellCutStart(int, int) const override { return 0; }
  std::span<const CStockExplicitTriangle> CellExplicitTriangles(int, int) const override { return {}; }
  CStockCellNeighbourhood GetStockCellNeighbourhood(int col, int row) const override {
    CStockCellNeighbourhood n;
    n.corners[0] = &Node(col - 1, row - 1), n.corners[1] = &Node(col, row - 1);
    n.corners[2] = &Node(col - 1, row), n.corners[3] = &Node(col, row);
    n.sideCut[0] = cut_.count({col, row}) > 0;
    return n;
  }
  std::vector<CStockPolygonRecord> BuildStockCellPolygon(const CStockCellNeighbourhood& n, std::uint8_t) const override {
    ++polygonsBuilt;
    std::vector<CStockPolygonRecord> ring;
    const CStockNode* order[4] = {n.corners[0], n.corners[1], n.corners[3], n.corners[2]};
    for (int k = 0; k < 4; ++k) {
      const auto index = static_cast<std::int32_t>(order[k] - nodes_.data());
      CStockPolygonRecord r;
      r.position = vertices_[static_cast<std::size_t>(index)];
      r.flags = order[k]->flags;
      r.tableIndex = index;
      r.next = (k + 1) % 4;
      ring.push_back(r);
    }
    return ring;
  }
  CStockCellPieces BuildStockCellPieces(const CStockCellNeighbourhood&, std::uint8_t) const override { return {}; }
  int AddStockCutPoint(std::vector<CStockPolygonRecord>&, int, int, const std::vector<CStockPolygonRecord>&,
                       int k) const override {
    return k + 2;
  }

  mutable int polygonsBuilt = 0;

private:
  int nx_, ny_;
  std::vector<CStockNode> nodes_;
  std::vector<CVector3f> vertices_;
  std::vector<std::int32_t> bx_, by_;
  CBox3f block_;
  CQuaternion rotation_;
  std::set<std::pair<int, int>> cut_;
  std::vector<std::uint16_t> words_{0x0000, 0x2002};
  std::vector<CStockPolygonRecord> cuts_;
};

using Node = std::pair<int, int>;
Node NodeOf(const CVector3f& v) { return {static_cast<int>(v.x), static_cast<int>(v.y)}; }

struct Recorder {
  bool Accept(const CBox3f& box) { return !refuseCells || box.xmax - box.xmin > 1.5f; }
  void OnVertex(const CVector3f& v, int) { ++vertices[NodeOf(v)]; }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag) {
    EXPECT_EQ(kind, 4);
    triangles.push_back({NodeOf(a), NodeOf(b), NodeOf(c)});
    tags.push_back(tag);
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool continues, int) {
    EXPECT_FALSE(continues);
    ++edges[std::minmax(NodeOf(a), NodeOf(b))];
  }
  void BreakStrip() { ++breaks; }
  bool refuseCells = false;
  std::map<Node, int> vertices;
  std::map<std::pair<Node, Node>, int> edges;
  std::vector<std::array<Node, 3>> triangles;
  std::vector<int> tags;
  int breaks = 0;
};

struct TrianglesOnly {
  void OnTriangle(const CVector3f&, const CVector3f&, const CVector3f&, int, int) { ++triangles; }
  int triangles = 0;
};

}  // namespace

TEST(StockFeeding, PlainCellsFeedEveryVertexAndSideWithTheCheckerboardSparingInnerCells) {
  SmallStock stock(6, 5);  // 5 x 4 cells
  Recorder r;
  FeedStockModel(r, stock, false);
  EXPECT_EQ(r.triangles.size(), 40u);
  EXPECT_EQ(r.breaks, 20);
  // Every node fed, inner ones fewer times than four.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      const int fed = r.vertices[Node{i, j}];
      EXPECT_GE(fed, 1) << i << " " << j;
      EXPECT_LE(fed, 4) << i << " " << j;
    }
  // Every side of the grid once, the first column's left and first row's bottom sides included, and every diagonal.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 6; ++i) {
      const auto fed = [&](Node a, Node b) { return r.edges[{a, b}]; };
      if (i + 1 < 6) {
        EXPECT_EQ(fed({i, j}, {i + 1, j}), 1) << "row side " << i << " " << j;
      }
      if (j + 1 < 5) {
        EXPECT_EQ(fed({i, j}, {i, j + 1}), 1) << "column side " << i << " " << j;
      }
      if (i + 1 < 6 && j + 1 < 5) {
        EXPECT_EQ(fed({i, j}, {i + 1, j + 1}), 1) << "diagonal " << i << " " << j;
      }
    }
  // An inner even cell (2, 2) feeds its two triangles and its diagonal only: its upper corner (2, 2) is fed by
  // the cells around it, not by it.
  Recorder alone;
  FeedStockCell(alone, stock, 2, 2, false);
  EXPECT_TRUE(alone.vertices.empty());
  EXPECT_EQ(alone.triangles.size(), 2u);
  EXPECT_EQ(alone.edges.size(), 1u);
  EXPECT_EQ((alone.edges.count({Node{1, 1}, Node{2, 2}})), 1u);
  // A processor with triangles only gets every cell's two triangles, inner even cells included.
  TrianglesOnly t;
  FeedStockModel(t, stock, false);
  EXPECT_EQ(t.triangles, 40);
  FeedStockModel(t, stock, true);
  EXPECT_EQ(t.triangles, 40);
}

TEST(StockFeeding, EmptyColourCellsFeedNothingAndTrianglesCarryTheCellsColour) {
  SmallStock stock(4, 4);
  stock.SetColour(1, 1, kEmptyStockColour);  // cell (1, 1)'s record
  stock.SetColour(3, 3, 17 | 0x40);           // cell (3, 3): colour 17, the other diagonal
  Recorder cell;
  FeedStockCell(cell, stock, 1, 1, false);
  EXPECT_TRUE(cell.vertices.empty() && cell.edges.empty() && cell.triangles.empty());
  EXPECT_EQ(cell.breaks, 0);
  Recorder other;
  FeedStockCell(other, stock, 3, 3, false);
  EXPECT_EQ(other.tags, (std::vector<int>{17, 17}));
  EXPECT_EQ(other.triangles[0], (std::array<Node, 3>{Node{3, 2}, Node{2, 2}, Node{2, 3}}));
  EXPECT_EQ((other.edges.count({Node{2, 3}, Node{3, 2}})), 1u);
}

TEST(StockFeeding, CutCellsAreBoxTestedAndFeedTheirPiecesAndOutline) {
  SmallStock stock(4, 4);
  stock.Cut(2, 1);
  Recorder refused;
  refused.refuseCells = true;  // blocks pass, single cells do not
  FeedStockModel(refused, stock, false);
  EXPECT_EQ(stock.polygonsBuilt, 0);
  EXPECT_EQ(refused.triangles.size(), 16u);  // the eight plain cells only
  EXPECT_EQ(refused.vertices.count({2, 0}) + refused.vertices.count({1, 0}), 2u);  // fed by the plain neighbours
  // Accepted: the ring (1,0) (2,0) (2,1) (1,1) gives two ears, the second coloured by the record after its first.
  stock.SetColour(2, 1, 9);
  Recorder r;
  FeedStockCell(r, stock, 2, 1, false);
  EXPECT_EQ(stock.polygonsBuilt, 1);
  ASSERT_EQ(r.triangles.size(), 2u);
  EXPECT_EQ(r.triangles[0], (std::array<Node, 3>{Node{1, 0}, Node{2, 0}, Node{2, 1}}));
  EXPECT_EQ(r.triangles[1], (std::array<Node, 3>{Node{2, 1}, Node{1, 1}, Node{1, 0}}));
  EXPECT_EQ(r.tags, (std::vector<int>{0, 0}));
  EXPECT_EQ(r.breaks, 1);
  // Ear edges q to next(next(q)) and the whole outline; the four ring vertices.
  EXPECT_EQ((r.edges[{Node{1, 0}, Node{2, 1}}]), 2);
  EXPECT_EQ((r.edges[{Node{1, 0}, Node{2, 0}}]), 1);
  EXPECT_EQ((r.edges[{Node{1, 1}, Node{2, 1}}]), 1);
  EXPECT_EQ(r.vertices.size(), 4u);
}
