// The drilling pre-order: a greedy tour over the frags' start points, checked against a tour over a full
// distance table.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Machining/Ordering/FragPreOrder.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// A greedy nearest-neighbour tour is checked by comparing frag keys with an expected order. Holes
// turns points into frags, Order runs a new NearestStartOrderer on them, and the random tests map
// the indices from TableTour back to keys through frags[i]. That mapping needs frags[i] to be the
// hole at points[i]. Tests change the start position through host.options, so an option has to be
// set before Order is called.
class NearestStartOrder : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    host.database = Db();
  }

  // One short vertical frag per hole, starting at the point.
  EntityList Holes(const std::vector<CVector3d>& points) {
    // A list built with false keeps the order of adding, which the lookups by index depend on.
    EntityList frags(false);
    for (const CVector3d& p : points) frags.Merge(CutIntoFrags(MakeToolpath({{{V(p.x, p.y, p.z), V(p.x, p.y, p.z - 1)}}})));
    return frags;
  }

  std::vector<CEntityKey> Order(const EntityList& frags) {
    NearestStartOrderer orderer(host);
    EntityList out(false);
    orderer.Order(frags, out);
    return out.Elements();
  }

  FragStageValues host;
};

// Every distance first, then the tour over the table.
std::vector<int> TableTour(const std::vector<CVector3d>& p, double startX, double startY) {
  const std::size_t n = p.size();
  std::vector<std::vector<double>> d(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = i + 1; k < n; ++k) {
      const CVector3d v = p[i] - p[k];
      // Distances along the tour include Z, while the choice of the first hole below uses only X
      // and Y.
      d[i][k] = d[k][i] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
  std::vector<int> tour;
  if (n == 0) return tour;
  double best = 450359962737049.6;
  int first = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double s = (p[i].x - startX) * (p[i].x - startX) + (p[i].y - startY) * (p[i].y - startY);
    // The strict comparison leaves the earliest of equally near holes in place. Squared distances
    // are enough here, since only their order counts.
    if (s < best) best = s, first = static_cast<int>(i);
  }
  std::vector<bool> seen(n, false);
  seen[static_cast<std::size_t>(first)] = true;
  tour.push_back(first);
  for (std::size_t j = 1; j < n; ++j) {
    const int prev = tour.back();
    int next = -1;
    for (std::size_t k = 0; k < n; ++k) {
      // Each round marks one hole, so before round j there are still n - j unseen ones and next
      // never stays at -1.
      if (seen[k]) continue;
      // Strict again: on equal distances the lower index wins, which is the tie rule the orderer
      // is held to.
      if (next < 0 || d[static_cast<std::size_t>(prev)][k] < d[static_cast<std::size_t>(prev)][static_cast<std::size_t>(next)])
        next = static_cast<int>(k);
    }
    seen[static_cast<std::size_t>(next)] = true;
    tour.push_back(next);
  }
  return tour;
}

}  // namespace

TEST_F(NearestStartOrder, SmallCases) {
  EXPECT_TRUE(Order(EntityList(false)).empty());
  const EntityList one = Holes({{5, 5, 0}});
  EXPECT_EQ(Order(one), one.Elements());

  // Same X and Y, different Z: the first is chosen in plan view, so the earlier one.
  const EntityList stacked = Holes({{9, 9, 0}, {1, 1, 5}, {1, 1, 0}});
  // Squared plan distances from the origin are 162, 2 and 2, so index 1 wins its tie with index 2.
  // From (1, 1, 5) the hole straight below is 5 away and (9, 9, 0) about 12.4.
  EXPECT_EQ(Order(stacked), (std::vector<CEntityKey>{stacked[1], stacked[2], stacked[0]}));

  // From (0, 0) the hole at (1, 0); then (2, 0) and (0, 0) lie equally far: the earlier one is taken.
  const EntityList tie = Holes({{2, 0, 0}, {5, 5, 0}, {0, 0, 0}, {1, 0, 0}});
  // With the start at X 1.2 the hole at (1, 0) is nearest, 0.2 away, against 0.8 for (2, 0) and
  // 1.2 for (0, 0).
  host.options.linkStartX = 1.2;
  EXPECT_EQ(Order(tie), (std::vector<CEntityKey>{tie[3], tie[0], tie[2], tie[1]}));
  host.options.linkStartX = 0.0;
}

TEST_F(NearestStartOrder, DuplicateKeysAreTwoFrags) {
  EntityList frags = Holes({{0, 0, 0}, {3, 0, 0}});
  frags.Add(frags[0]);
  // The repeated key lies at distance 0 from itself, so it follows at once, and both occurrences
  // are emitted.
  EXPECT_EQ(Order(frags), (std::vector<CEntityKey>{frags[0], frags[0], frags[1]}));
}

TEST_F(NearestStartOrder, TourEqualsTheTableTourOnRandomHoles) {
  std::mt19937 random(26);
  for (int round = 0; round < 4; ++round) {
    std::uniform_int_distribution<int> grid(0, 12);  // coarse, so equal distances happen
    std::vector<CVector3d> points;
    for (int i = 0; i < 60; ++i) points.push_back({double(grid(random)), double(grid(random)), double(grid(random) % 3)});
    // The start lies on the same grid as the holes, so the choice of the first hole can meet ties
    // too.
    host.options.linkStartX = grid(random);
    host.options.linkStartY = grid(random);
    const EntityList frags = Holes(points);
    std::vector<CEntityKey> expected;
    for (const int i : TableTour(points, host.options.linkStartX, host.options.linkStartY))
      expected.push_back(frags[i]);
    EXPECT_EQ(Order(frags), expected) << round;
  }
}

TEST_F(NearestStartOrder, TourEqualsTheTableTourOnAnyLayout) {
  std::mt19937 random(77);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Layout {
    const char* name;
    std::function<CVector3d(int)> point;
  };
  // The third layout draws from the shared generator, so its point function is called just once
  // per index. The first two repeat points: the column has 14 different ones, the spot 5.
  const Layout layouts[] = {
      {"one column of equal X", [&](int i) { return CVector3d{3.0, double(i % 7), double(i % 2)}; }},
      {"one spot at different heights", [&](int i) { return CVector3d{1.0, 1.0, double(i % 5)}; }},
      {"a dense cluster and far stragglers",
       [&](int i) { return i % 10 ? CVector3d{unit(random), unit(random), 0.0} : CVector3d{1000 * unit(random), -500.0, 2.0}; }},
      {"a ring", [&](int i) { return CVector3d{std::cos(i * 0.2) * 50, std::sin(i * 0.2) * 50, 0.0}; }},
  };
  for (const Layout& layout : layouts) {
    std::vector<CVector3d> points;
    for (int i = 0; i < 150; ++i) {
      const CVector3d p = layout.point(i);
      // Without this rounding the table would measure slightly different points, and nearly equal
      // distances could come out in another order.
      points.push_back({double(float(p.x)), double(float(p.y)), double(float(p.z))});  // as the store keeps them
    }
    const EntityList frags = Holes(points);
    std::vector<CEntityKey> expected;
    for (const int i : TableTour(points, 0.0, 0.0)) expected.push_back(frags[i]);
    EXPECT_EQ(Order(frags), expected) << layout.name;
  }
}
