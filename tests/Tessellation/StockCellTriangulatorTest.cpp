// Split stock cells: the boundary polygon in its walking order with its wall flags, triangulations that tile
// the cell (checked by areas and by probing points, on random cells with samples, walls and tools), tool
// regions kept apart by wall faces, cells beyond the codes' reach keeping every triangle, and block polygons.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "StockModelFixtures.h"
#include "Tessellation/StockModel/StockCellTriangulator.h"

using namespace stock_testing;

namespace {

struct Tri {
  CStockCellVertex a, b, c;
  int tool;
  bool wall, insertFace;
};

std::vector<Tri> TrianglesOf(const CStockCellTriangulator& t) {
  std::vector<Tri> out;
  ForEachStockCellTriangle(t, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c, int tool,
                                  bool wall, bool insertFace) { out.push_back({a, b, c, tool, wall, insertFace}); });
  return out;
}

double SignedArea(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Every triangle inside the cell's rectangle and turning clockwise (or flat), their areas summing to the
// rectangle's, and every probe point strictly inside exactly one of them.
void ExpectTiling(const std::vector<Tri>& triangles, float x0, float x1, float y0, float y1, std::mt19937& random,
                  const std::string& what) {
  double sum = 0.0;
  for (const Tri& t : triangles) {
    for (const CStockCellVertex* v : {&t.a, &t.b, &t.c}) {
      EXPECT_TRUE(v->position.x >= x0 && v->position.x <= x1 && v->position.y >= y0 && v->position.y <= y1) << what;
    }
    const double area = SignedArea(t.a.position, t.b.position, t.c.position);
    EXPECT_LE(area, 1e-6) << what << ": a counter-clockwise triangle";
    sum += std::fabs(area);
  }
  const double cell = (double(x1) - x0) * (double(y1) - y0);
  EXPECT_NEAR(sum, cell, 1e-5 * cell) << what;
  std::uniform_real_distribution<double> ux(x0, x1), uy(y0, y1);
  for (int k = 0; k < 60; ++k) {
    const double px = ux(random), py = uy(random);
    int inside = 0, nearEdge = 0;
    for (const Tri& t : triangles) {
      const CVector3f* v[3] = {&t.a.position, &t.b.position, &t.c.position};
      double s[3];
      for (int e = 0; e < 3; ++e) {
        const CVector3f &p = *v[e], &q = *v[(e + 1) % 3];
        const double len = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
        s[e] = len == 0.0 ? 0.0 : ((double(q.x) - p.x) * (py - p.y) - (double(q.y) - p.y) * (px - p.x)) / len;
      }
      if (s[0] < -1e-6 && s[1] < -1e-6 && s[2] < -1e-6) {
        ++inside;
      } else if (s[0] <= 1e-6 && s[1] <= 1e-6 && s[2] <= 1e-6) {
        ++nearEdge;
      }
    }
    if (nearEdge == 0) {
      EXPECT_EQ(inside, 1) << what << " at " << px << " " << py;
    }
  }
}

// One cell over nodes (0, 0) .. (1, 1) of a 2 x 2 grid with unit spacing.
std::unique_ptr<CStockModel> OneCell(int tool = 1) {
  GridShape shape;
  shape.nx = 2, shape.ny = 2;
  shape.tool = [tool](int, int) { return tool; };
  return MakeGrid(shape);
}

CStockGridCell CellView(const CStockModel& m) {
  CStockGridCell cell;
  cell.Set(0, 1, 0, 1, m);
  return cell;
}

void SetNormal(std::uint8_t* normal, float x, float y) {
  const float l = std::sqrt(x * x + y * y + 1.0f);
  const CPackedNormal p = CPackedNormal::Pack({x / l, y / l, 1.0f / l});
  normal[0] = p.x, normal[1] = p.y, normal[2] = p.z;
}

// A random split cell whose tools change only across walls. The polygon is generated in walking order (top
// left to right, right downwards, bottom right to left, left upwards) and stored edge by edge.
std::unique_ptr<CStockModel> RandomCell(std::mt19937& random, int maxPerSide, double wallChance) {
  auto m = OneCell();
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> count(0, maxPerSide);
  const int tools[] = {1, 2, 3, kStockUncutToolId};
  std::uniform_int_distribution<int> pick(0, 3);
  struct Walked {
    float t;  // along the walk of its side
    CStockEdgeSample s;
  };
  std::vector<Walked> sides[4];
  for (auto& side : sides) {
    const int n = count(random);
    std::vector<float> ts;
    for (int k = 0; k < n; ++k) ts.push_back(0.05f + 0.9f * unit(random));
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    for (float t : ts) {
      CStockEdgeSample s = Sample(t, unit(random), 1);
      SetNormal(s.normal, unit(random) - 0.5f, unit(random) - 0.5f);
      if (unit(random) < wallChance) {
        CStockEdgeSample other = s;
        other.z = s.z + 2.0f;
        s.wallAfter = 1;  // in walking order
        other.wallBefore = 1;
        side.push_back({t, s});
        side.push_back({t, other});
      } else {
        side.push_back({t, s});
      }
    }
  }
  // Tools in walking order, switching at walls; the last stretch wraps round to the first.
  std::vector<CStockEdgeSample*> walk;
  std::vector<CStockNode*> corners = {&m->Node(1, 1), &m->Node(1, 0), &m->Node(0, 0), &m->Node(0, 1)};
  std::vector<std::uint8_t*> flags;
  std::vector<bool> wallAfter;
  for (int side = 0; side < 4; ++side) {
    for (Walked& w : sides[side]) {
      flags.push_back(&w.s.flags);
      wallAfter.push_back(w.s.wallAfter != 0);
    }
    flags.push_back(&corners[static_cast<std::size_t>(side)]->flags);
    wallAfter.push_back(false);
    SetNormal(corners[static_cast<std::size_t>(side)]->normal, unit(random) - 0.5f, unit(random) - 0.5f);
    corners[static_cast<std::size_t>(side)]->z = unit(random);
  }
  int tool = tools[pick(random)];
  const int firstTool = tool;
  std::size_t lastWall = flags.size();
  for (std::size_t k = 0; k < flags.size(); ++k) {
    *flags[k] = static_cast<std::uint8_t>(tool);
    if (wallAfter[k]) {
      tool = tools[pick(random)];
      lastWall = k;
    }
  }
  for (std::size_t k = lastWall + 1; k < flags.size() && lastWall < flags.size(); ++k) *flags[k] = static_cast<std::uint8_t>(firstTool);
  // Store: top and left in walking order, right and bottom reversed with their wall flags exchanged.
  const auto store = [](std::vector<Walked>& side, bool reversed, float flip) {
    std::vector<CStockEdgeSample> out;
    for (Walked& w : side) {
      CStockEdgeSample s = w.s;
      if (reversed) std::swap(s.wallAfter, s.wallBefore);
      s.position = static_cast<std::uint16_t>((flip ? 1.0f - w.t : w.t) * 65536.0f);
      out.push_back(s);
    }
    if (reversed) std::reverse(out.begin(), out.end());
    return out;
  };
  if (!sides[0].empty()) CellOf(*m, 1, 1).xEdge = store(sides[0], false, 0);
  if (!sides[1].empty()) CellOf(*m, 1, 1).yEdge = store(sides[1], true, 1);
  if (!sides[2].empty()) CellOf(*m, 1, 0).xEdge = store(sides[2], true, 1);
  if (!sides[3].empty()) CellOf(*m, 0, 1).yEdge = store(sides[3], false, 0);
  return m;
}

}  // namespace

TEST(StockCellBoundary, WalksTheSidesClockwiseWithTheirSamplesAndTableIndices) {
  auto m = OneCell();
  CellOf(*m, 1, 1).xEdge = {Sample(0.25f, 5.0f, 2), Sample(0.5f, 6.0f, 3)};
  CStockVertexList list;
  const std::vector<std::int32_t> table = {0, 1, 2, 5};  // node (1, 1) first, then its two samples
  list.BuildCellBoundary(CellView(*m), *m, &table);
  ASSERT_EQ(list.size(), 6u);
  const CVector3f expected[6] = {{0.25f, 1, 5}, {0.5f, 1, 6}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}};
  const std::uint16_t sides[6] = {StockSide::Top, StockSide::Top, StockSide::TopRight, StockSide::BottomRight,
                                  StockSide::BottomLeft, StockSide::TopLeft};
  const std::int32_t indices[6] = {6, 7, 5, 1, 0, 2};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(list.at(k).position, expected[k]) << k;
    EXPECT_EQ(list.at(k).sideCode, sides[k]) << k;
    EXPECT_EQ(list.at(k).tableIndex, indices[k]) << k;
    EXPECT_EQ(list.at(k).next, (k + 1) % 6);
  }
  EXPECT_EQ(list.at(0).ToolId(), 2);
}

TEST(StockCellBoundary, WallFlagsFollowTheWalkAndCornersTakeThemFromTheirSamples) {
  auto m = OneCell();
  // A wall on the right side between two samples at y = 0.5, stored bottom to top.
  CellOf(*m, 1, 1).yEdge = {Sample(0.5f, 3.0f, 1, true, false), Sample(0.5f, 1.0f, 1, false, true)};
  // A wall from the top-left corner's side: the first top sample has wallBefore.
  CellOf(*m, 1, 1).xEdge = {Sample(0.0f, 4.0f, 1, false, true)};
  CStockVertexList list;
  list.BuildCellBoundary(CellView(*m), *m, nullptr);
  // top sample, TR, right (walked downwards: the stored second sample first), BR, BL, TL
  ASSERT_EQ(list.size(), 7u);
  EXPECT_EQ(list.at(2).position.z, 1.0f);
  EXPECT_EQ(list.at(2).wallAfter, 1);
  EXPECT_EQ(list.at(3).wallBefore, 1);
  EXPECT_EQ(list.at(3).wallAfter, 0);
  EXPECT_EQ(list.at(1).wallAfter, 0);
  EXPECT_EQ(list.at(6).wallAfter, 1);  // the top-left corner leads into the wall before the first top sample
  EXPECT_EQ(list.at(0).wallBefore, 1);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(list.at(k).tableIndex, -1);
}

TEST(StockCellTriangulation, RandomCellsTileTheirRectangle) {
  std::mt19937 random(36);
  int explicitCells = 0, walled = 0;
  for (int trial = 0; trial < 400; ++trial) {
    auto m = RandomCell(random, trial < 200 ? 3 : 8, trial % 3 == 0 ? 0.0 : 0.4);
    const CStockGridCell cell = CellView(*m);
    if (!cell.IsSplit()) continue;
    CStockCellTriangulator t;
    t.BuildFromCell(cell, *m, nullptr);
    explicitCells += t.HasExplicitTriangles() ? 1 : 0;
    walled += t.WallVertices().empty() ? 0 : 1;
    const std::vector<Tri> triangles = TrianglesOf(t);
    ExpectTiling(triangles, 0, 1, 0, 1, random, "trial " + std::to_string(trial));
    if (HasFailure()) break;
  }
  EXPECT_GT(walled, 50);  // the cells exercise zero-height walls between tools
  RecordProperty("explicit", explicitCells);
  RecordProperty("walled", walled);
}

TEST(StockCellTriangulation, ToolRegionsStayApartAcrossOneWallFace) {
  // Tool 1 on the left, tool 2 on the right of a wall running from the top side down to the bottom side.
  auto m = OneCell();
  m->Node(1, 1).flags = 2, m->Node(1, 0).flags = 2;
  CellOf(*m, 1, 1).xEdge = {Sample(0.5f, 0.5f, 1, true, false), Sample(0.5f, 0.0f, 2, false, true)};
  CellOf(*m, 1, 0).xEdge = {Sample(0.5f, 0.5f, 1, true, false), Sample(0.5f, 0.0f, 2, false, true)};
  CStockCellTriangulator t;
  t.BuildFromCell(CellView(*m), *m, nullptr);
  ASSERT_FALSE(t.HasExplicitTriangles());
  const std::vector<Tri> triangles = TrianglesOf(t);
  std::mt19937 random(1);
  ExpectTiling(triangles, 0, 1, 0, 1, random, "wall cell");
  int wallTriangles = 0;
  for (const Tri& tri : triangles) {
    if (tri.wall) {
      ++wallTriangles;
      continue;
    }
    const double cx = (double(tri.a.position.x) + tri.b.position.x + tri.c.position.x) / 3.0;
    EXPECT_EQ(tri.tool, cx < 0.5 ? 1 : 2);
    EXPECT_EQ(tri.a.ToolId(), tri.tool);
    EXPECT_EQ(tri.c.ToolId(), tri.tool);
  }
  EXPECT_EQ(wallTriangles, 2);  // one face
}

TEST(StockCellTriangulation, CellsBeyondTheCodesKeepEveryTriangle) {
  // 2100 samples on the top side and as many on the bottom: more vertices than 12-bit indices reach.
  auto m = OneCell();
  for (int k = 0; k < 2100; ++k) {
    CellOf(*m, 1, 1).xEdge.push_back(Sample((k + 1) / 2101.0f, std::sin(k * 0.01f), 1));
    CellOf(*m, 1, 0).xEdge.push_back(Sample((k + 1) / 2101.0f, std::cos(k * 0.01f), 1));
  }
  CStockCellTriangulator t;
  t.BuildFromCell(CellView(*m), *m, nullptr);
  ASSERT_TRUE(t.HasExplicitTriangles());
  EXPECT_TRUE(t.Codes().empty());
  const std::vector<Tri> triangles = TrianglesOf(t);
  EXPECT_EQ(triangles.size(), 4204u - 2u);
  std::mt19937 random(2);
  ExpectTiling(triangles, 0, 1, 0, 1, random, "large cell");
  // Walls crossing such a cell add their wall vertices and still every triangle is kept.
  auto w = OneCell();
  for (int k = 0; k < 1400; ++k) {
    const float x = (k + 1) / 1401.0f;
    const int left = k % 2 ? 1 : 2, right = k % 2 ? 2 : 1;
    CellOf(*w, 1, 1).xEdge.push_back(Sample(x, 0.5f, left, true, false));
    CellOf(*w, 1, 1).xEdge.push_back(Sample(x, 0.0f, right, false, true));
  }
  for (CStockNode& n : w->nodes) n.flags = 2;
  CStockCellTriangulator walls;
  walls.BuildFromCell(CellView(*w), *w, nullptr);
  ExpectTiling(TrianglesOf(walls), 0, 1, 0, 1, random, "walled large cell");
}

TEST(StockCellTriangulation, CodesReplayOnAFreshBoundaryAsTheTrianglesWereMade) {
  std::mt19937 random(7);
  for (int trial = 0; trial < 50; ++trial) {
    auto m = RandomCell(random, 4, 0.5);
    const CStockGridCell cell = CellView(*m);
    if (!cell.IsSplit()) continue;
    CStockCellTriangulator t;
    t.BuildFromCell(cell, *m, nullptr);
    if (t.HasExplicitTriangles()) continue;
    // The boundary comes back relinked, its size unchanged.
    EXPECT_EQ(static_cast<int>(t.Vertices().size()), t.BoundarySize());
    CStockVertexList fresh;
    fresh.BuildCellBoundary(cell, *m, nullptr);
    std::vector<Tri> replayed;
    ReplayStockCodes(fresh, t.Codes().data(), t.Codes().size(), t.WallVertices(), 0,
                     [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c, int tool, bool wall,
                         bool insertFace) { replayed.push_back({a, b, c, tool, wall, insertFace}); });
    const std::vector<Tri> direct = TrianglesOf(t);
    ASSERT_EQ(replayed.size(), direct.size());
    for (std::size_t k = 0; k < direct.size(); ++k) {
      EXPECT_EQ(replayed[k].a.position, direct[k].a.position);
      EXPECT_EQ(replayed[k].c.position, direct[k].c.position);
      EXPECT_EQ(replayed[k].tool, direct[k].tool);
    }
  }
}

TEST(StockSpanBoundary, BlocksWalkEveryNodeAndSimplifyingKeepsCornersAndWalls) {
  GridShape shape;
  shape.nx = 4, shape.ny = 3;
  const auto mOwned = MakeGrid(shape);
  CStockModel& m = *mOwned;
  CellOf(m, 2, 2).xEdge = {Sample(0.5f, 1.0f, 1, true, false), Sample(0.5f, 2.0f, 4, false, true)};
  CStockGridCell span;
  span.Set(0, 3, 0, 2, m);
  ASSERT_TRUE(span.IsSplit());
  CStockVertexList all;
  all.BuildSpanBoundary(span, false, m);
  EXPECT_EQ(all.size(), 10u + 2u);  // the ring of 10 nodes and the two samples
  CStockVertexList simple;
  simple.BuildSpanBoundary(span, true, m);
  ASSERT_EQ(simple.size(), 6u);
  int corners = 0, walls = 0;
  for (std::size_t k = 0; k < simple.size(); ++k) {
    corners += StockSide::IsCorner(simple[k].sideCode) ? 1 : 0;
    walls += simple[k].wallAfter + simple[k].wallBefore;
    EXPECT_EQ(simple[k].next, static_cast<int>((k + 1) % simple.size()));
  }
  EXPECT_EQ(corners, 4);
  EXPECT_EQ(walls, 2);
  CStockCellTriangulator t;
  t.BuildFromSpan(span, false, m);
  std::mt19937 random(3);
  ExpectTiling(TrianglesOf(t), 0, 3, 0, 2, random, "span");
}

// Walls that do not pair up make the zero-height wall inserts re-point triangles that no ear order of the code
// stream reaches again: the cell keeps all its triangles in an explicit list, and they still tile the cell.
TEST(StockCellTriangulation, UnpairedWallsKeepEveryTriangle) {
  std::mt19937 random(4);
  for (const UnpairedWallCell& c : UnpairedWallCells()) {
    SCOPED_TRACE(c.name);
    auto m = MakeUnpairedWallCell(c);
    CStockCellTriangulator t;
    t.BuildFromCell(CellView(*m), *m, nullptr);
    ASSERT_FALSE(t.WallVertices().empty());
    ASSERT_LT(t.Vertices().size(), kStockCodedVertexLimit);
    ASSERT_TRUE(t.HasExplicitTriangles());
    EXPECT_TRUE(t.Codes().empty());
    // Every vertex the triangles use stays, relinked in order.
    const int n = static_cast<int>(t.Vertices().size());
    EXPECT_GT(n, t.BoundarySize());
    for (int k = 0; k < n; ++k) EXPECT_EQ(t.Vertices().at(k).next, (k + 1) % n);
    const std::vector<Tri> triangles = TrianglesOf(t);
    int insertFaces = 0;
    for (const Tri& tri : triangles) insertFaces += tri.insertFace ? 1 : 0;
    EXPECT_EQ(static_cast<std::size_t>(insertFaces), t.WallVertices().size());  // two faces per wall insert
    ExpectTiling(triangles, 0, 1, 0, 1, random, c.name);
  }
}
