// Closest-point queries per second on segments and arcs: the inner loop of every proximity search.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/Segment.h"

namespace {

// Length of every table here. The timing loops index modulo this value, so shapes and queries must
// both hold at least this many.
constexpr int kCount = 4096;

std::vector<CVector2d> RandomPoints2d(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(-10, 10);
  std::vector<CVector2d> points(kCount);
  // Braces evaluate their elements from left to right, so x takes the first draw and y the second;
  // with a fixed seed the points repeat from run to run.
  for (auto& p : points) p = {coordinate(random), coordinate(random)};
  return points;
}

std::vector<CVector3d> RandomPoints3d(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> coordinate(-10, 10);
  std::vector<CVector3d> points(kCount);
  for (auto& p : points) p = {coordinate(random), coordinate(random), coordinate(random)};
  return points;
}

// Segments joining each point to the next, the last to the first.
template <class Segment, class Point>
std::vector<Segment> Chain(const std::vector<Point>& ends) {
  std::vector<Segment> segments;
  // The modulus closes the chain: segment 4095 ends at point 4096 % 4096 = 0.
  for (int i = 0; i < kCount; ++i) segments.emplace_back(ends[i], ends[(i + 1) % kCount]);
  return segments;
}

// Times Closest of each shape to its query point, in turn.
template <class Shape, class Point>
void TimeClosest(benchmark::State& state, const std::vector<Shape>& shapes, const std::vector<Point>& queries) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(shapes[i % kCount].Closest(queries[i % kCount]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void Segment2dClosestPoint(benchmark::State& state) {
  // Shapes and queries use different seeds; with one seed each query would be the start point of
  // its own segment.
  TimeClosest(state, Chain<CSegment2d>(RandomPoints2d(1)), RandomPoints2d(2));
}
BENCHMARK(Segment2dClosestPoint);

void Segment3dClosestPoint(benchmark::State& state) {
  TimeClosest(state, Chain<CSegment3d>(RandomPoints3d(3)), RandomPoints3d(4));
}
BENCHMARK(Segment3dClosestPoint);

void Segment3dClosestToSegment(benchmark::State& state) {
  const auto segments = Chain<CSegment3d>(RandomPoints3d(5));
  size_t i = 0;
  for (auto _ : state) {
    // Segment 0 meets segment 3, and 1 meets 10. The indices differ by 6i + 3, which is odd and so
    // never a multiple of 4096: no segment is paired with itself.
    benchmark::DoNotOptimize(segments[i % kCount].ClosestToSegment(segments[(i * 7 + 3) % kCount]));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Segment3dClosestToSegment);

void Arc2dClosestPoint(benchmark::State& state) {
  std::mt19937 random(6);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<CArc2d> arcs;
  for (int i = 0; i < kCount; ++i) {
    const CVector2d centre(20 * unit(random) - 10, 20 * unit(random) - 10);
    const double radius = 0.1 + 5 * unit(random), a0 = 6.28 * unit(random), a1 = 6.28 * unit(random);
    // Both ends are placed at the same radius from the centre, as an arc requires. Radii run from
    // 0.1 to 5.1 and the last argument is true for about half the arcs. All are built before
    // timing starts.
    arcs.emplace_back(centre + CVector2d(std::cos(a0), std::sin(a0)) * radius, centre,
                      centre + CVector2d(std::cos(a1), std::sin(a1)) * radius, unit(random) < 0.5);
  }
  TimeClosest(state, arcs, RandomPoints2d(7));
}
BENCHMARK(Arc2dClosestPoint);

}  // namespace
