#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>

#include "Machining/AreaOffsetTestSupport.h"
#include "Runtime/Exceptions.h"

using namespace area_offset_test;

namespace {

constexpr float kStep = 0.5f;
constexpr double kStepover = 0.8;
constexpr double kTolerance = 0.002;

double CotHalf(const CVector2d& prev, const CVector2d& at, const CVector2d& next) {
  const CVector2d u = prev - at, v = next - at;
  const double angle = std::acos(u.Dot(v) / std::sqrt(u.Dot(u) * v.Dot(v)));
  return 1.0 / std::tan(0.5 * angle);
}

// The area left after an inward offset r of a region, in closed form, and how much a pass of fibre crossings
// may lose against it after k offsets: chords across cells (at most a cell diagonal c long) cut c^2 / (8 rho)
// off a curve of radius rho, every earlier pass's cut carried along; a polygon's corner loses at most a cell.
struct AreaCase {
  Shape shape;
  std::function<double(double)> areaAt;
  std::function<double(int)> deficit;
  int offsets;
};

std::vector<AreaCase> AreaCases() {
  const CVector2d at{0.13, 0.27};
  std::vector<AreaCase> cases;
  const double cellArea = double(kStep) * kStep;
  cases.push_back({Square(at, 10.0), [](double r) { return (10.0 - 2 * r) * (10.0 - 2 * r); },
                   [=](int) { return 4 * cellArea; }, 5});
  const auto discDeficit = [=](int k) {
    double sum = 0.0;
    for (int j = 0; j <= k; ++j) sum += 2.0 * cellArea / (8.0 * (5.0 - j * kStepover));
    return 2.0 * std::numbers::pi * (5.0 - k * kStepover) * sum;
  };
  cases.push_back({Disc({5.13, 5.27}, 5.0), [](double r) { return std::numbers::pi * (5.0 - r) * (5.0 - r); },
                   discDeficit, 5});
  // A convex triangle: A - P r + r^2 sum cot(alpha / 2).
  const std::vector<CVector2d> tri{{0.13, 0.27}, {12.13, 0.27}, {4.13, 9.27}};
  Shape triangle{"triangle", {Polygon(tri)}, 0.5 * 12 * 9, 0.0};
  double cots = 0.0;
  for (size_t k = 0; k < 3; ++k) {
    const CVector2d d = tri[(k + 1) % 3] - tri[k];
    triangle.perimeter += std::sqrt(d.Dot(d));
    cots += CotHalf(tri[(k + 2) % 3], tri[k], tri[(k + 1) % 3]);
  }
  const double A = triangle.area, P = triangle.perimeter;
  cases.push_back({triangle, [=](double r) { return A - P * r + r * r * cots; }, [=](int) { return 3 * cellArea; }, 2});
  return cases;
}

// Every crossing of pass k lies at the stepover from pass k - 1 (brute force over its segments), the area left
// matches the closed form, and the region matches the sampled distance field of the original boundary.
TEST(AreaOffsetPlane, OffsetsOfConvexRegionsMatchClosedForms) {
  for (const AreaCase& c : AreaCases()) {
    SCOPED_TRACE(c.shape.name);
    OffsetRun run(c.shape, kStep, kStepover, kTolerance);
    Pass pass = run.FirstPass();
    ASSERT_EQ(pass.chains, 1);
    EXPECT_LE(std::fabs(pass.Area()), c.shape.area);
    EXPECT_GE(std::fabs(pass.Area()), c.shape.area - c.deficit(0));
    for (int k = 1; k <= c.offsets; ++k) {
      SCOPED_TRACE(k);
      Pass next = run.Next(pass);
      ASSERT_EQ(next.chains, 1);
      ASSERT_EQ(next.regions, 1);
      for (const auto& loop : next.Loops())
        for (const CVector2d& p : loop) EXPECT_NEAR(pass.Distance(p), kStepover, kTolerance) << p.x << ", " << p.y;
      const double area = std::fabs(next.Area()), closed = c.areaAt(k * kStepover);
      EXPECT_LE(area, closed + 1e-6);
      EXPECT_GE(area, closed - c.deficit(k));
      pass = std::move(next);
    }
  }
}

// The same checks for regions that are not convex, with arcs and with an island; the region of each pass is
// compared with the sampled distance field: symmetric difference at most perimeter x weave step.
TEST(AreaOffsetPlane, RegionsMatchTheSampledDistanceField) {
  const CVector2d at{0.13, 0.27};
  const Shape shapes[] = {LShape(at, 10.0, 4.0), Slot({2.13, 3.27}, 8.0, 2.5),
                          SquareWithIsland(at, 10.0, {5.33, 5.21}, 2.0), Disc({5.13, 5.27}, 5.0)};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    OffsetRun run(shape, kStep, kStepover, kTolerance);
    Pass pass = run.FirstPass();
    for (int k = 1; !pass.polylines.empty(); ++k) {
      SCOPED_TRACE(k);
      Pass next = run.Next(pass);
      for (const auto& loop : next.Loops())
        for (const CVector2d& p : loop) EXPECT_NEAR(pass.Distance(p), kStepover, kTolerance);
      const double g = kStep / 5.0;
      double mismatch = 0.0;
      for (double x = at.x - 1.0; x < at.x + 15.0; x += g)
        for (double y = at.y - 1.0; y < at.y + 15.0; y += g) {
          const CVector2d p{x, y};
          const bool field = shape.Inside(p) && shape.Distance(p) >= k * kStepover;
          if (field != next.Inside(p)) mismatch += g * g;
        }
      EXPECT_LE(mismatch, std::max(next.Perimeter(), 1.0) * kStep);
      pass = std::move(next);
      ASSERT_LT(k, 20);
    }
  }
}

// Banding the rows to the reach of the previous pass, as the plan does, stores only the cells near the front and
// changes no offset: every pass, of shapes that shrink, split into regions and wrap an island, equals point for
// point the pass of an engine that fills the whole interior; no stored cell lies beyond the band.
TEST(AreaOffsetPlane, BandedRowsStoreOnlyTheFrontAndChangeNoOffset) {
  const CVector2d at{0.13, 0.27};
  // Two squares joined by a neck narrower than two stepovers: the region splits after a few offsets.
  const Shape dumbbell{"dumbbell",
                       {Polygon({{0.13, 0.27}, {6.13, 0.27}, {6.13, 2.27}, {8.13, 2.27}, {8.13, 0.27}, {14.13, 0.27},
                                 {14.13, 6.27}, {8.13, 6.27}, {8.13, 3.77}, {6.13, 3.77}, {6.13, 6.27}, {0.13, 6.27}})},
                       0.0, 0.0};
  const Shape shapes[] = {Disc({10.13, 10.27}, 10.0), LShape(at, 10.0, 4.0), Slot({2.13, 3.27}, 8.0, 2.5),
                          SquareWithIsland(at, 10.0, {5.33, 5.21}, 2.0), dumbbell};
  const auto same = [](const Pass& a, const Pass& b) {
    if (a.points.Count() != b.points.Count() || a.polylines.size() != b.polylines.size() || a.regionOf != b.regionOf)
      return false;
    for (int k = 0; k < a.points.Count(); ++k)
      if (!(a.points.Get(k) == b.points.Get(k))) return false;
    for (size_t k = 0; k < a.polylines.size(); ++k)
      if (a.polylines[k].words != b.polylines[k].words) return false;
    return true;
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    OffsetRun banded(shape, kStep, kStepover, kTolerance);
    OffsetRun whole(shape, kStep, kStepover, kTolerance);
    whole.bandRows = false;
    Pass a = banded.FirstPass(), b = whole.FirstPass();
    ASSERT_TRUE(same(a, b));
    int split = 0;
    size_t wholeMost = 0, bandedMost = 0;
    for (int k = 1; !a.polylines.empty(); ++k) {
      SCOPED_TRACE(k);
      ASSERT_LT(k, 40);
      Pass nextA = banded.Next(a), nextB = whole.Next(b);
      ASSERT_TRUE(same(nextA, nextB));
      split = std::max(split, nextA.regions);
      wholeMost = std::max(wholeMost, whole.engine.StoredCellCount());
      bandedMost = std::max(bandedMost, banded.engine.StoredCellCount());
      const double reach = kStepover + 3.0 * kStep;
      for (size_t i = 0; i < banded.engine.rows.size(); ++i)
        for (const CScanCell& cell : banded.engine.rows[i])
          if (!cell.HasPieces() && cell.CornerInside()) {
            EXPECT_LE(a.Distance({banded.engine.ColumnX(cell.column), banded.engine.RowY(static_cast<int>(i))}), reach)
                << cell.column << ", " << i;
          }
      a = std::move(nextA);
      b = std::move(nextB);
    }
    if (std::string(shape.name) == "dumbbell") {
      EXPECT_GE(split, 2);
    }
    if (std::string(shape.name) == "disc") {
      EXPECT_LT(2 * bandedMost, wholeMost);
    }
  }
}

}  // namespace
