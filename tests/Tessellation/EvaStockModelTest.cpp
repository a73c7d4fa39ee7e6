// The stock model's evaluator: its vertex table, grid description and stamps, the draw acceleration and the
// page-file rule, shaded drawing by level of detail into a recording context, palettes, vertex export with and
// without the acceleration, the feeding walk over its cells and the VRML export of every triangle.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "Evaluator/EvaluatorFixture.h"
#include "Runtime/SystemQueries.h"
#include "StockModelFixtures.h"
#include "Tessellation/Evaluators/EvaStockModel.h"
#include "Tessellation/StockModel/StockCellTriangulator.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"
#include "Tessellation/TessellationClasses.h"
#include "TessEvaluatorTestSupport.h"

using namespace stock_testing;

namespace {

std::uint64_t plentyOfPageFile() { return 400000000; }
std::uint64_t justTooLittlePageFile() { return 399999999; }

// The page file the evaluators see while a scope lives.
class PageFile {
public:
  explicit PageFile(PageFileBytesFunction f) : previous_(SetAvailablePageFileFunction(f)) {}
  ~PageFile() { SetAvailablePageFileFunction(previous_); }

private:
  PageFileBytesFunction previous_;
};

class EvaStockModelTest : public fixture::EvaluatorDatabaseTest {
protected:
  EvaStockModelTest() {
    RegisterTessellationEntityClasses();
    RegisterStockModelEvaluator();
  }

  CEntityKey Store(std::unique_ptr<CStockModel> model) {
    const CEntityKey key = Create(CStockModel::kTypeNumber);
    Edit<CStockModel>(key, [&](CStockModel& m) { MoveModel(m, *model); });
    return key;
  }

  EvaluatorHolder<EvaTessBase> Machining(CEntityKey key, const CQuaternion& rotation = CQuaternion()) {
    return tess_testing::MachiningEvaluator(&db, key, rotation);
  }
  EvaluatorHolder<EvaTessBase> Display(CEntityKey key) {
    return tess_testing::DisplayEvaluator(&db, key, DrawType::Smooth, DrawType::Smooth);
  }
  // The model's vertex export and its feeding, with or without the draw acceleration.
  struct Consumed;
  Consumed ExportAndFeed(const CEntityKey& key, bool accelerated);

  static EvaStockModel& Stock(EvaluatorHolder<EvaTessBase>& holder) {
    auto* stock = dynamic_cast<EvaStockModel*>(holder.get());
    EXPECT_NE(stock, nullptr);
    return *stock;
  }
};

// A grid of random cells with samples, walls and tools, every cell's samples on its own edges.
std::unique_ptr<CStockModel> RandomStock(std::mt19937& random, int nx, int ny, int blockSize) {
  GridShape shape;
  shape.nx = nx, shape.ny = ny, shape.blockSize = blockSize;
  shape.height = [](float x, float y) { return std::sin(x) + 0.5f * std::cos(y); };
  shape.tool = [](int i, int j) { return (i / 3 + j / 2) % 4 == 3 ? kStockUncutToolId : 1 + (i + j) % 2; };
  auto m = MakeGrid(shape);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      if (unit(random) > 0.3f) continue;
      const float t = 0.2f + 0.6f * unit(random);
      const int here = m->Node(i - 1, j).ToolId(), there = m->Node(i, j).ToolId();
      // A wall across the x edge of node (i, j) between the tools of its two ends.
      CellOf(*m, i, j).xEdge = {Sample(t, 0.3f, here, true, false), Sample(t, -0.4f, there, false, true)};
    }
  Finish(*m);
  return m;
}

struct VertexRecord {
  CVector3f position;
  int tool;
  bool operator==(const VertexRecord& o) const { return position == o.position && tool == o.tool; }
};

struct Collect : CStockVertexConsumer {
  void OnStockVertex(const CStockCellVertex* v, int tool) override { got.push_back({v->position, tool}); }
  std::vector<VertexRecord> got;
};

struct TriangleSum {
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) {
    area += std::fabs(0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)));
    ++count;
  }
  double area = 0.0;
  int count = 0;
};

}  // namespace

struct EvaStockModelTest::Consumed {
  std::vector<VertexRecord> exported;
  TriangleSum fed;
};

EvaStockModelTest::Consumed EvaStockModelTest::ExportAndFeed(const CEntityKey& key, bool accelerated) {
  PageFile page(accelerated ? plentyOfPageFile : justTooLittlePageFile);
  auto holder = Machining(key);
  EvaStockModel& stock = Stock(holder);
  EXPECT_EQ(stock.HasDrawAcceleration(), accelerated);
  stock.Prepare();
  Consumed run;
  Collect collect;
  stock.ExportVertices(collect);
  run.exported = collect.got;
  FeedStockModel(run.fed, stock, false);
  return run;
}

TEST_F(EvaStockModelTest, VertexTableGridAndStamps) {
  GridShape shape;
  shape.nx = 11, shape.ny = 6;
  auto model = MakeGrid(shape);
  CellOf(*model, 3, 2).xEdge = {Sample(0.5f, 7.0f, 1)};
  CellOf(*model, 3, 2).yEdge = {Sample(0.25f, 8.0f, 1), Sample(0.75f, 9.0f, 1)};
  Finish(*model);
  const CEntityKey key = Store(std::move(model));
  PageFile page(plentyOfPageFile);
  auto holder = Machining(key);
  EvaStockModel& stock = Stock(holder);
  stock.Prepare();
  const CStockGridDescription& grid = stock.Grid();
  EXPECT_EQ(grid.columns, 10);
  EXPECT_EQ(grid.rows, 5);
  EXPECT_EQ(grid.cellCount, 50);
  EXPECT_DOUBLE_EQ(grid.cellDiagonal, std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(grid.tolerance, 0.01);
  // Node (3, 2): its own vertex, then its x-edge sample, then its two y-edge samples; nodes without samples one each.
  const std::int32_t base = stock.NodeFirstVertex(3, 2);
  EXPECT_EQ(stock.NodeFirstVertex(4, 2), base + 4);
  EXPECT_EQ(stock.NodeFirstVertex(1, 0), stock.NodeFirstVertex(0, 0) + 1);
  EXPECT_EQ(stock.EdgePointVertex(3, 2, true, 0), base + 1);
  EXPECT_EQ(stock.EdgePointVertex(3, 2, false, 1), base + 3);
  const CVector3f* v = stock.StockVertices();
  EXPECT_EQ(v[base + 1], CVector3f(2.5f, 2.0f, 7.0f));
  EXPECT_EQ(v[base + 3], CVector3f(3.0f, 1.75f, 9.0f));
  EXPECT_EQ(&stock.CellBoxes(), &stock.Model().blockBoxes);  // no copy without a rotation
  // The split cells' height ranges take in their samples.
  const float* z = stock.CellZRange(3, 2);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z[0], 0.0f);
  EXPECT_EQ(z[1], 9.0f);
  // Stamps count up and wrap to 1, clearing every cell's stamp.
  stock.CellHeightTable()[7].stamp = 5;
  stock.NextCellStamp();
  EXPECT_EQ(stock.CurrentStamp(), 2u);
  stock.SetCurrentStamp(UINT32_MAX);
  stock.NextCellStamp();
  EXPECT_EQ(stock.CurrentStamp(), 1u);
  EXPECT_EQ(stock.CellHeightTable()[7].stamp, 0u);
  // A finer grid: the tolerance follows the cell diagonal.
  GridShape fine = shape;
  fine.step = 0.1f;
  auto fineModel = MakeGrid(fine);
  Finish(*fineModel);
  auto fineHolder = Machining(Store(std::move(fineModel)));
  Stock(fineHolder).Prepare();
  EXPECT_NEAR(Stock(fineHolder).Grid().tolerance, 0.02 * std::sqrt(0.02), 1e-8);
}

TEST_F(EvaStockModelTest, RotatedStockTurnsItsPointsAndBoxes) {
  std::mt19937 random(4);
  auto model = RandomStock(random, 7, 6, 3);
  model->toolRotation = CRotationAngles(0.3, -0.2, 0.5);
  const CEntityKey key = Store(std::move(model));
  const CQuaternion given(CVector3d{0, 0, 1}, 0.25);
  auto holder = Machining(key, given);
  EvaStockModel& stock = Stock(holder);
  stock.Prepare();
  const CStockModel& m = stock.Model();
  const CQuaternion own = given * CQuaternion(m.toolRotation);
  const CVector3f p = own.Rotate(CVector3f(m.xs[2], m.ys[3], m.Node(2, 3).z));
  const CVector3f q = stock.StockVertices()[stock.NodeFirstVertex(2, 3)];
  EXPECT_NEAR(p.x, q.x, 1e-6);
  EXPECT_NEAR(p.y, q.y, 1e-6);
  EXPECT_NEAR(p.z, q.z, 1e-6);
  ASSERT_EQ(stock.CellBoxes().size(), m.blockBoxes.size());
  for (std::size_t k = 0; k < m.blockBoxes.size(); ++k) {
    const CBox3f& b = m.blockBoxes[k];
    CBox3f expected;
    for (float x : {b.xmin, b.xmax})
      for (float y : {b.ymin, b.ymax})
        for (float zz : {b.zmin, b.zmax}) expected.AddPoint(own.Rotate(CVector3f(x, y, zz)));
    EXPECT_NEAR(stock.CellBoxes()[k].xmin, expected.xmin, 1e-5);
    EXPECT_NEAR(stock.CellBoxes()[k].zmax, expected.zmax, 1e-5);
  }
}

TEST_F(EvaStockModelTest, TheAccelerationNeedsFourHundredMillionBytesOfPageFile) {
  std::mt19937 random(5);
  const CEntityKey key = Store(RandomStock(random, 8, 8, 0));
  {
    PageFile page(justTooLittlePageFile);
    auto holder = Machining(key);
    EXPECT_FALSE(Stock(holder).HasDrawAcceleration());
    EXPECT_TRUE(Stock(holder).CellTriangleIndices().empty());
    EXPECT_TRUE(Stock(holder).CellPolygons().empty());
  }
  PageFile page(plentyOfPageFile);
  auto holder = Machining(key);
  EvaStockModel& stock = Stock(holder);
  EXPECT_TRUE(stock.HasDrawAcceleration());
  EXPECT_FALSE(stock.CellTriangleIndices().empty());
  EXPECT_EQ(stock.CellTriangleRanges().size(), static_cast<std::size_t>(stock.Model().complexIndexCount));
  for (std::size_t k = 0; k < stock.CellPolygons().size(); ++k) EXPECT_EQ(stock.CellPolygons()[k].tableIndex, static_cast<std::int32_t>(k));
}

TEST_F(EvaStockModelTest, ExportAndFeedingAreTheSameWithAndWithoutTheAcceleration) {
  std::mt19937 random(6);
  const CEntityKey key = Store(RandomStock(random, 12, 9, 4));
  std::vector<VertexRecord> exported[2];
  TriangleSum fed[2];
  for (int accelerated = 0; accelerated < 2; ++accelerated) {
    const Consumed run = ExportAndFeed(key, accelerated == 1);
    exported[accelerated] = run.exported;
    fed[accelerated] = run.fed;
  }
  EXPECT_FALSE(exported[0].empty());
  EXPECT_EQ(exported[0], exported[1]);
  EXPECT_EQ(fed[0].count, fed[1].count);
  EXPECT_NEAR(fed[0].area, fed[1].area, 1e-6);
}

// A cell whose triangles the code stream cannot carry is kept whole: export and feeding give every one of its
// triangles, the same with and without the acceleration, as the triangulator made them.
TEST_F(EvaStockModelTest, CellsKeptWholeReachEveryConsumer) {
  for (const UnpairedWallCell& c : UnpairedWallCells()) {
    SCOPED_TRACE(c.name);
    auto model = MakeUnpairedWallCell(c);
    Finish(*model);
    CStockGridCell cell;
    cell.Set(0, 1, 0, 1, *model);
    CStockCellTriangulator t;
    t.BuildFromCell(cell, *model, nullptr);
    ASSERT_TRUE(t.HasExplicitTriangles());
    TriangleSum made;
    ForEachStockCellTriangle(t, [&](const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& v,
                                    int, bool, bool insertFace) {
      if (insertFace || a.IsCut() || b.IsCut() || v.IsCut()) made.OnTriangle(a.position, b.position, v.position, 0, 0);
    });
    const CEntityKey key = Store(std::move(model));
    std::vector<VertexRecord> exported[2];
    for (int accelerated = 0; accelerated < 2; ++accelerated) {
      const Consumed run = ExportAndFeed(key, accelerated == 1);
      exported[accelerated] = run.exported;
      EXPECT_EQ(run.fed.count, made.count) << accelerated;
      EXPECT_NEAR(run.fed.area, made.area, 1e-6) << accelerated;
    }
    EXPECT_FALSE(exported[0].empty());
    EXPECT_EQ(exported[0], exported[1]);
  }
}

TEST_F(EvaStockModelTest, ExportSparesInnerEvenSplitCellsBoundaries) {
  GridShape shape;
  shape.nx = 6, shape.ny = 6;
  auto model = MakeGrid(shape);
  // A sample on the x edge of node (3, 2): the top of cell (3, 2) and the bottom of cell (3, 3).
  CellOf(*model, 3, 2).xEdge = {Sample(0.5f, 0.0f, 1)};
  Finish(*model);
  const CEntityKey key = Store(std::move(model));
  PageFile page(plentyOfPageFile);
  auto holder = Machining(key);
  EvaStockModel& stock = Stock(holder);
  stock.Prepare();
  Collect c;
  stock.ExportVertices(c);
  // Cell (3, 2) is inner and odd: its boundary, with the sample, is passed; cell (3, 3) above it is inner and
  // even: it passes nothing of its own, so the sample comes once.
  int sample = 0;
  for (const VertexRecord& r : c.got) sample += r.position == CVector3f(2.5f, 2.0f, 0.0f) ? 1 : 0;
  EXPECT_EQ(sample, 1);
}

TEST(StockPalette, ToolIdsMapOntoThePalette) {
  struct Case {
    int tool, palette, colour;
  };
  for (const Case& c : {Case{kStockUncutToolId, 10, 1}, Case{0, 10, 0}, Case{1, 10, 2}, Case{8, 10, 9}, Case{9, 10, 2},
                        Case{17, 10, 2}, Case{5, 2, 0}, Case{1, 2, 0}, Case{kStockUncutToolId, 2, 1}, Case{3, 1, 4},
                        Case{3, 0, 4}})
    EXPECT_EQ(StockToolColourIndex(c.tool, c.palette), c.colour) << c.tool << " " << c.palette;
}

TEST_F(EvaStockModelTest, DetailDecidesBetweenFineCoarseAndVeryCoarseBlocks) {
  struct Case {
    float step, pixel, detail;
    std::size_t triangles;
  };
  // 9 x 9 nodes, one tool: fine draws two per cell; coarse samples 3 x 3 columns into 2 x 2 spans of 16 ring
  // nodes (14 triangles each); very coarse one span of one tool as two.
  for (const Case& c : {Case{1.0f, 0.3f, 1.0f, 128}, Case{0.4f, 0.3f, 1.0f, 56}, Case{0.1f, 0.3f, 1.0f, 2},
                        Case{0.4f, 0.4f, 2.0f, 56}, Case{1.0f, 0.3f, 2.0f, 128}}) {
    GridShape shape;
    shape.nx = 9, shape.ny = 9, shape.step = c.step;
    auto model = MakeGrid(shape);
    Finish(*model);
    auto holder = Display(Store(std::move(model)));
    CRecordingDrawContext context;
    context.pixelSize = c.pixel;
    context.paletteSize = 10;
    context.SetShadeModel(DrawType::Smooth);
    Stock(holder).DrawShadedAtDetail(context, c.detail);
    EXPECT_EQ(context.Count(CDrawRecord::Triangle) + context.Count(CDrawRecord::TriangleWithNormals), c.triangles)
        << c.step << " " << c.pixel << " " << c.detail;
  }
}

TEST_F(EvaStockModelTest, FineDrawingSkipsUncutStockAndDrawsWallsFlat) {
  GridShape shape;
  shape.nx = 4, shape.ny = 3;
  shape.tool = [](int i, int j) { return i == 0 && j == 0 ? kStockUncutToolId : (i == 3 && j == 2 ? 0 : 1); };
  auto model = MakeGrid(shape);
  // Walls on the top and left sides of cell (1, 2), both on the grid's border: only that cell is split.
  CellOf(*model, 1, 2).xEdge = {Sample(0.5f, 1.0f, 1, true, false), Sample(0.5f, -1.0f, 1, false, true)};
  CellOf(*model, 0, 2).yEdge = {Sample(0.5f, 1.0f, 1, true, false), Sample(0.5f, -1.0f, 1, false, true)};
  Finish(*model);
  auto holder = Display(Store(std::move(model)));
  CRecordingDrawContext context;
  context.pixelSize = 0.01f;
  context.paletteSize = 2;
  context.SetShadeModel(DrawType::Smooth);
  Stock(holder).DrawShadedAtDetail(context, 1.0f);
  // Cell (1, 1) has its lower-left node uncut and is skipped; cells (2, 1), (3, 1), (2, 2), (3, 2) give two each;
  // the split cell its surface triangles with normals and its one wall face flat.
  std::size_t flat = 0, smooth = 0;
  for (const CDrawRecord& r : context.records) {
    if (r.kind == CDrawRecord::Triangle) ++flat;
    if (r.kind == CDrawRecord::TriangleWithNormals) ++smooth;
    if (r.kind == CDrawRecord::Triangle || r.kind == CDrawRecord::TriangleWithNormals) {
      EXPECT_LE(r.colour, 1);  // a palette of two: cut stock 0, uncut 1
      for (const CVector3f& p : r.points) EXPECT_FALSE(p.x < 1.0f && p.y < 1.0f) << "cell (1, 1) drawn";
    }
  }
  EXPECT_EQ(flat, 2u);
  EXPECT_GE(smooth, 8u + 3u);
}

namespace {

struct VrmlRecorder : CStockVrmlTarget {
  int PaletteSize() const override { return palette; }
  void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int colour) override {
    area += std::fabs(0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x)));
    colours[colour]++;
    ++count;
  }
  int palette = 2;
  double area = 0.0;
  int count = 0;
  std::map<int, int> colours;
};

}  // namespace

TEST_F(EvaStockModelTest, VrmlExportGetsEverySurfaceAndWallTriangle) {
  std::mt19937 random(8);
  auto model = RandomStock(random, 10, 8, 3);
  for (CStockNode& n : model->nodes)
    if (!n.IsCut()) n.flags = static_cast<std::uint8_t>((n.flags & ~kStockToolIdMask) | 2);  // all cut
  for (CStockComplexCell& cell : model->complexCells)
    for (CStockEdgeSample& s : cell.xEdge)
      if (s.ToolId() == kStockUncutToolId) s.flags = 2;
  const CEntityKey key = Store(std::move(model));
  for (const int palette : {2, 10}) {
    for (auto page : {plentyOfPageFile, justTooLittlePageFile}) {
      PageFile scope(page);
      auto holder = Machining(key);
      VrmlRecorder writer;
      writer.palette = palette;
      Stock(holder).ExportVrml(writer);
      EXPECT_NEAR(writer.area, 9.0 * 7.0, 1e-4) << palette;
      if (palette == 2) {
        EXPECT_EQ(writer.colours.size(), 1u);
      }
    }
  }
}
