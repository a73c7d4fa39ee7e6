// Drops onto a machining model holding a stock model: the stock's cells are walked in rings of their own grid,
// so every height equals the brute force over the stock's triangles and the surfaces beside it, on one thread
// and on several; a point beyond the stock's grid falls back to every surface and still finds the stock.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/DropCutterOracle.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Tessellation/Evaluators/EvaStockModel.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"
#include "tests/Tessellation/StockModelFixtures.h"

namespace {

using drop_oracle::Triangle;

// Every triangle the stock's cells hold, as the feeding walk hands them out.
struct CTriangleCollector {
  std::vector<Triangle>& out;
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) { out.push_back({{a, b, c}}); }
};

class DropCutterStock : public boxset_testing::BoxSetFixture {
protected:
  void SetUp() override {
    BoxSetFixture::SetUp();
    RegisterStockModelEvaluator();
  }

  // A stock of nx x ny nodes 0.5 apart over [2, ..] with a wavy top, two tools and walls across some edges.
  CEntityKey Stock(int nx, int ny, std::mt19937& random) {
    stock_testing::GridShape shape;
    shape.nx = nx, shape.ny = ny, shape.step = 0.5f, shape.blockSize = 4;
    shape.height = [](float x, float y) { return 5.0f + std::sin(x) + 0.5f * std::cos(1.3f * y); };
    shape.tool = [](int i, int j) { return 1 + (i / 3 + j / 2) % 2; };
    auto model = stock_testing::MakeGrid(shape);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int j = 1; j < ny; ++j)
      for (int i = 1; i < nx; ++i) {
        if (unit(random) > 0.25f) continue;
        const float t = 0.2f + 0.6f * unit(random);
        const int here = model->Node(i - 1, j).ToolId(), there = model->Node(i, j).ToolId();
        stock_testing::CellOf(*model, i, j).xEdge = {stock_testing::Sample(t, 5.8f, here, true, false),
                                                     stock_testing::Sample(t, 4.1f, there, false, true)};
      }
    stock_testing::Finish(*model);
    CEntityKey key;
    CEntityHolderW<CStockModel> s(db.get(), key, CStockModel::kTypeNumber);
    stock_testing::MoveModel(*s.get(), *model);
    return key;
  }
};

TEST_F(DropCutterStock, HeightsOverAStockEqualTheBruteForce) {
  std::mt19937 random(11);
  const CEntityKey stock = Stock(17, 13, random);
  // A floor plate under and beyond the stock keeps the model's grid wider than the stock's.
  const std::vector<Triangle> plate{{{{-4, -4, 1}, {16, -4, 1}, {16, 14, 1}}}, {{{-4, -4, 1}, {16, 14, 1}, {-4, 14, 1}}}};
  const CEntityKey floor = Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, plate); });
  for (const auto& [name, R, c] : {std::tuple{"ball", 1.5, 1.5}, std::tuple{"flat", 1.5, 0.0}, std::tuple{"bull", 1.5, 0.5}}) {
    SCOPED_TRACE(name);
    const CCutterShape cutter(R, c);
    auto set = std::make_unique<EvaBoxSet>(db.get(), Collection({floor, stock}), CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    CBox3f box;
    for (const Triangle& t : plate)
      for (const CVector3f& p : t.p) box.AddPoint(p);
    box.AddPoint({0, 0, 7});
    BuildMachiningModel(*set, cutter, box, silent);
    ASSERT_TRUE(set->Built());
    ASSERT_EQ(set->SpooledAreas().size(), 1u);
    auto* model = dynamic_cast<EvaStockModel*>(set->SpooledAreas()[0]);
    ASSERT_NE(model, nullptr);
    std::vector<Triangle> triangles = plate;
    CTriangleCollector collect{triangles};
    for (int row = 1; row < model->NodeRows(); ++row)
      for (int col = 1; col < model->NodeColumns(); ++col) FeedStockCell(collect, *model, col, row, false);
    ASSERT_GT(triangles.size(), 2u * 16 * 12);
    const drop_oracle::Cutter oracle{R, c};
    std::uniform_real_distribution<double> x(-2.0, 12.0), y(-2.0, 10.0);
    std::vector<CDropPoint> points;
    for (int k = 0; k < 400; ++k) points.push_back({x(random), y(random)});
    // On node lines and corners of the stock, and beyond its grid on every side.
    points.push_back({2.0 * 0.5, 3.0 * 0.5});
    points.push_back({8.0, 6.0});
    points.push_back({-1.0, 3.0});
    points.push_back({9.0, 3.0});
    points.push_back({3.0, 6.4});
    const double start = -100.0;
    std::vector<double> batch(points.size());
    DropCutterBatch(*set, cutter, start, points, batch, 4);
    for (std::size_t k = 0; k < points.size(); ++k) {
      const CDropPoint& p = points[k];
      CDropCutterQuery q(p.x, p.y, start, cutter);
      DropCutterOnBoxSet(q, *set);
      const auto expected = drop_oracle::Drop(oracle, p.x, p.y, triangles);
      ASSERT_TRUE(expected);
      EXPECT_NEAR(q.z, *expected, 1e-9) << p.x << ", " << p.y;
      EXPECT_EQ(batch[k], q.z) << p.x << ", " << p.y;
    }
  }
}

}  // namespace
