#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Machining/BruteForceElements.h"
#include "Machining/CutterQueries/ToolBoxDropQuery.h"
#include "Machining/CutterQueries/ToolBoxTraversal.h"

using namespace toolbox_test;

namespace {

// A cutter and its profile height written out independently: H(rho) for rho below the reach.
struct CutterCase {
  const char* name;
  CCutterShape shape;
  double reach;
  std::function<double(double)> height;
  double tolerance;
};

const CutterProfileSegment kTaper[] = {{{5.0, 1.5}, {7.0, 11.5}}};

std::vector<CutterCase> Cutters() {
  const double R = 5.0, cr = 1.5;
  return {
      {"flat", CCutterShape(R, 0.0), R, [](double) { return 0.0; }, 1e-9},
      {"ball", CCutterShape(R, R), R, [R](double r) { return R - std::sqrt(std::max(0.0, R * R - r * r)); }, 1e-9},
      {"corner", CCutterShape(R, cr), R,
       [R, cr](double r) {
         const double d = std::max(r - (R - cr), 0.0);
         return std::max(cr - std::sqrt(std::max(0.0, cr * cr - d * d)), 0.0);
       },
       1e-6},
      // A corner-radiused cutter with a conical flank from (5, 1.5) out to (7, 11.5).
      {"tapered", CCutterShape::ConstructWithProfile(R, cr, kTaper, 1, 0), 7.0,
       [R, cr](double r) {
         if (r >= R) return cr + (r - R) * 5.0;
         const double d = std::max(r - (R - cr), 0.0);
         return std::max(cr - std::sqrt(std::max(0.0, cr * cr - d * d)), 0.0);
       },
       1e-6},
  };
}

// The least P.z + H(|P.xy - q|) over the tip positions of a segment within the reach: dense samples over the
// part inside the reach disc, then a golden-section search about the best few.
double Oracle(const CutterCase& c, const CVector3d& a, const CVector3d& b, const CVector2d& q) {
  auto rho = [&](double t) { return std::hypot(a.x + (b.x - a.x) * t - q.x, a.y + (b.y - a.y) * t - q.y); };
  auto f = [&](double t) { return a.z + (b.z - a.z) * t + c.height(rho(t)); };
  // The parameters inside the open disc of the reach.
  const CVector2d d(b.x - a.x, b.y - a.y), w(a.x - q.x, a.y - q.y);
  const double A = d.Dot(d), B = w.Dot(d), C = w.Dot(w) - c.reach * c.reach;
  double lo = 0, hi = 1;
  if (A < 1e-8) {
    if (C >= 0) return HUGE_VAL;
    return std::min(a.z, b.z) + c.height(std::sqrt(w.Dot(w)));
  }
  const double disc = B * B - A * C;
  if (disc <= 0) return HUGE_VAL;
  lo = std::max(lo, (-B - std::sqrt(disc)) / A);
  hi = std::min(hi, (-B + std::sqrt(disc)) / A);
  if (lo >= hi) return HUGE_VAL;
  const int n = 4000;
  double best = HUGE_VAL;
  std::vector<std::pair<double, double>> samples;
  for (int i = 0; i <= n; ++i) {
    const double t = lo + (hi - lo) * i / n;
    samples.push_back({f(t), t});
  }
  std::sort(samples.begin(), samples.end());
  for (int k = 0; k < 3; ++k) {
    double l = std::max(lo, samples[k].second - (hi - lo) / n), h = std::min(hi, samples[k].second + (hi - lo) / n);
    for (int it = 0; it < 200; ++it) {
      const double m1 = l + (h - l) * 0.382, m2 = l + (h - l) * 0.618;
      if (f(m1) < f(m2)) h = m2;
      else l = m1;
    }
    best = std::min({best, samples[k].first, f((l + h) / 2)});
  }
  // The ends of the reach stretch: a flat cutter reaches its lowest there.
  return std::min({best, f(lo), f(hi)});
}

class ToolDropTest : public ::testing::TestWithParam<int> {};

TEST_P(ToolDropTest, HeightsEqualTheDenseSamplingOracle) {
  const CutterCase cutter = Cutters()[GetParam()];
  RawPaths paths;
  std::mt19937 rng(31 + GetParam());
  std::uniform_real_distribution<double> where(0.0, 60.0), rise(-4.0, 4.0);
  std::uniform_int_distribution<int> shape(0, 3);
  for (int i = 0; i < 80; ++i) {
    const CVector3d a(where(rng), where(rng), rise(rng));
    CVector3d b(a.x + rise(rng) * 2, a.y + rise(rng) * 2, a.z + rise(rng));
    switch (shape(rng)) {
      case 0: b.z = a.z; break;              // horizontal
      case 1: b.x = a.x, b.y = a.y; break;   // vertical
      default: break;                        // sloping
    }
    paths.AddChain({a, b});
  }
  const std::vector<Element> elements = ListElements(paths);
  auto full = paths.MakeSet(true, false, true);
  auto gridded = paths.MakeSet(true, false, true);
  gridded->BuildBoxes(nullptr, false, 10.0f, 0.0f);
  ASSERT_TRUE(gridded->built);
  std::uniform_real_distribution<double> probe(-5.0, 65.0);
  for (int i = 0; i < 300; ++i) {
    // Probes on segment ends, on segments and anywhere.
    CVector2d q(probe(rng), probe(rng));
    const Element& e = elements[i % elements.size()];
    if (i % 3 == 0) q = {e.a.x, e.a.y};
    if (i % 3 == 1) q = {(e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2};
    double oracle = 100.0;
    for (const Element& el : elements) oracle = std::min(oracle, Oracle(cutter, ToVector3d(ToVector3f(el.a)), ToVector3d(ToVector3f(el.b)), q));
    CToolBoxDropQuery walked(q, 100.0, &cutter.shape, -1.0);
    TraverseToolBoxSet(walked, full.get(), -1, CQuaternion(), false);
    CToolBoxDropQuery cells(q, 100.0, &cutter.shape, -1.0);
    QueryToolBoxSetNearTool(cells, *gridded);
    EXPECT_NEAR(walked.bestHeight, oracle, cutter.tolerance) << cutter.name << " at " << q.x << " " << q.y;
    EXPECT_NEAR(cells.bestHeight, walked.bestHeight, 1e-12) << cutter.name;
    // The contact is a tool position on an element at which the cutter reaches that height.
    if (walked.bestHeight < 100.0) {
      const CVector3d& p = walked.contactPoint;
      const double r = std::hypot(p.x - q.x, p.y - q.y);
      EXPECT_LE(r, cutter.reach + 1e-9);
      EXPECT_NEAR(p.z + cutter.height(std::min(r, cutter.reach)), walked.bestHeight, 10 * cutter.tolerance + 1e-7);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cutters, ToolDropTest, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return Cutters()[info.param].name; });

TEST(ToolDrop, NothingWithinReachKeepsTheStart) {
  RawPaths paths;
  paths.AddChain({{0, 0, 0}, {10, 0, 0}});
  auto set = paths.MakeSet();
  const CCutterShape flat(2.0, 0.0);
  // Exactly at the reach: the test is strict.
  CToolBoxDropQuery query({5, 2}, 3.0, &flat, -1.0);
  query.contactNormal = {1, 0, 0};
  QueryToolBoxSetNearTool(query, *set);
  EXPECT_EQ(query.bestHeight, 3.0);
  EXPECT_EQ(query.contactNormal, CVector3d(1, 0, 0));
  EXPECT_EQ(query.contactPoint, CVector3d(5, 2, 3));
  // A segment above the start height changes nothing either.
  CToolBoxDropQuery low({5, 0}, -1.0, &flat, -1.0);
  QueryToolBoxSetNearTool(low, *set);
  EXPECT_EQ(low.bestHeight, -1.0);
  // Within reach: the segment's height, the flat normal.
  CToolBoxDropQuery near({5, 1.5}, 3.0, &flat, -1.0);
  QueryToolBoxSetNearTool(near, *set);
  EXPECT_EQ(near.bestHeight, 0.0);
  EXPECT_EQ(near.contactNormal, CVector3d(0, 0, 1));
}

TEST(ToolDrop, ElementInSeveralCellsIsDroppedOnOncePerRun) {
  // Counts the segment drops through a cutter whose every segment lies within reach.
  RawPaths paths;
  paths.AddChain({{1, 50, 0}, {99, 50, 0}});
  auto set = paths.MakeSet();
  set->BuildBoxes(nullptr, false, 10.0f, 0.0f);
  ASSERT_GT(set->stamps.size(), 0u);
  const CCutterShape ball(30.0, 30.0);
  CToolBoxDropQuery query({50, 50}, 10.0, &ball, -1.0);
  QueryToolBoxSetNearTool(query, *set);
  EXPECT_NEAR(query.bestHeight, 0.0, 1e-12);
  // Every cell of the element carries this run's stamp.
  for (int32_t s : set->stamps) EXPECT_EQ(s, set->CurrentStamp());
}

}  // namespace

namespace {

// A profile-defined cutter has no nominal radius; its reach is the flank's end, and a frag set walked without
// a grid must not pass over the frags within it.
TEST(ToolDrop, ProfileCutterReachesFragsWithinItsFlank) {
  const CutterProfileSegment cone[] = {{{0.0, 0.0}, {4.0, 4.0}}};
  const CCutterShape tool = CCutterShape::ConstructProfileOnly(cone, 1, 0);
  ASSERT_EQ(tool.radius, 0.0);
  auto set = std::make_unique<EvaToolBoxFrags>(nullptr, CEntityKey(), 0);
  auto frag = std::make_unique<ListedFrag>();
  frag->moves = {ListedFrag::Straight({0, 3, 0}, {10, 3, 0})};
  frag->box = CBox3f(CVector3f(0, 3, 0), CVector3f(10, 3, 0));
  set->frags.push_back(std::move(frag));
  CToolBoxDropQuery query({5, 0}, 50.0, &tool, -1.0);
  QueryToolBoxSetNearTool(query, *set);
  // The cone's height at distance 3.
  EXPECT_NEAR(query.bestHeight, 3.0, 1e-12);
}

}  // namespace
