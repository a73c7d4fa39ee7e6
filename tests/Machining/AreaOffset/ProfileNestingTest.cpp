// The nesting of closed profiles into regions against a brute-force containment of the profiles: hand-made
// layouts (one profile, holes side by side, an island in a hole, a vertex touching the test line, crossings
// meeting at a vertex), random nested squares and circles through raw polylines and frag sets with and without
// a grid, and the fallbacks (containment, one region of every profile, no regions).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <variant>

#include "Machining/AreaOffset/ProfileNesting.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/ToolBoxFixtures.h"

using namespace toolbox_test;

namespace {

struct Circle {
  double cx, cy, r;
};
using Polygon = std::vector<CVector2d>;
using Profile = std::variant<Polygon, Circle>;

// Even-odd over the polygon's sides, or inside the circle.
bool Inside(const Profile& profile, const CVector2d& p) {
  if (const auto* c = std::get_if<Circle>(&profile)) return std::hypot(p.x - c->cx, p.y - c->cy) < c->r;
  const Polygon& poly = std::get<Polygon>(profile);
  bool inside = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const CVector2d& a = poly[i];
    const CVector2d& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// A circle is stored as two half arcs joined off its axes, so no test line runs through a joint.
constexpr double kCircleJoint = 0.3;
CVector3d CircleJoint(const Circle& c, double turn) {
  return {c.cx + c.r * std::cos(kCircleJoint + turn), c.cy + c.r * std::sin(kCircleJoint + turn), 0.0};
}

CVector2d SomePoint(const Profile& profile) {
  if (const auto* c = std::get_if<Circle>(&profile)) return {c->cx + c->r, c->cy};
  return std::get<Polygon>(profile).front();
}

// Regions in a comparable form: each the outer profile and its holes in ascending order, outers ascending.
ProfileRegions Canonical(ProfileRegions regions) {
  for (auto& r : regions)
    if (r.size() > 1) std::sort(r.begin() + 1, r.end());
  std::sort(regions.begin(), regions.end());
  return regions;
}

// The regions by brute force for profiles that neither cross nor touch: a profile inside an even number of
// others is an outer profile, one inside an odd number a hole of the innermost of them.
ProfileRegions BruteRegions(const std::vector<Profile>& profiles) {
  const int n = static_cast<int>(profiles.size());
  std::vector<std::vector<int>> containers(n);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      if (k != j && Inside(profiles[k], SomePoint(profiles[j]))) containers[j].push_back(k);
  ProfileRegions regions;
  std::vector<int> regionOf(n, -1);
  for (int j = 0; j < n; ++j)
    if (containers[j].size() % 2 == 0) {
      regionOf[j] = static_cast<int>(regions.size());
      regions.push_back({j});
    }
  for (int j = 0; j < n; ++j) {
    if (containers[j].size() % 2 == 0) continue;
    const int parent = *std::max_element(containers[j].begin(), containers[j].end(), [&](int a, int b) {
      return containers[a].size() < containers[b].size();
    });
    regions[regionOf[parent]].push_back(j);
  }
  return Canonical(regions);
}

void AddRaw(RawPaths& paths, const Profile& profile) {
  if (const auto* c = std::get_if<Circle>(&profile)) {
    const CVector3d a = CircleJoint(*c, 0.0), b = CircleJoint(*c, M_PI);
    const int s = paths.Point(a.x, a.y, 0), centre = paths.Point(c->cx, c->cy, 0), e = paths.Point(b.x, b.y, 0);
    paths.Add({GridVal::Make(s), GridVal::Make(centre, 5), GridVal::Make(e), GridVal::Make(centre, 5), GridVal::Make(s)});
    return;
  }
  std::vector<CVector3d> chain;
  for (const CVector2d& p : std::get<Polygon>(profile)) chain.emplace_back(p.x, p.y, 0.0);
  chain.push_back(chain.front());
  paths.AddChain(chain);
}

std::unique_ptr<ListedFrag> AsFrag(const Profile& profile) {
  auto frag = std::make_unique<ListedFrag>();
  if (const auto* c = std::get_if<Circle>(&profile)) {
    const CVector3d s = CircleJoint(*c, 0.0), centre(c->cx, c->cy, 0), e = CircleJoint(*c, M_PI);
    frag->moves.push_back(ListedFrag::Planar(s, centre, e, false));
    frag->moves.push_back(ListedFrag::Planar(e, centre, s, false));
    frag->box.AddPoint(CVector3f(static_cast<float>(c->cx - c->r), static_cast<float>(c->cy - c->r), 0));
    frag->box.AddPoint(CVector3f(static_cast<float>(c->cx + c->r), static_cast<float>(c->cy + c->r), 0));
    return frag;
  }
  const Polygon& poly = std::get<Polygon>(profile);
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const CVector2d& a = poly[i];
    const CVector2d& b = poly[(i + 1) % poly.size()];
    frag->moves.push_back(ListedFrag::Straight({a.x, a.y, 0}, {b.x, b.y, 0}));
    frag->box.AddPoint(CVector3f(static_cast<float>(a.x), static_cast<float>(a.y), 0));
  }
  return frag;
}

// A boundaries set of listed frags, tagged, its grid built or not.
std::unique_ptr<EvaToolBoxBoundaries> BoundarySet(const std::vector<Profile>& profiles, bool grid,
                                                  bool withEmptyFrag = false) {
  auto set = std::make_unique<EvaToolBoxBoundaries>(nullptr, CEntityKey(), 0);
  set->tagged = true;
  for (const Profile& p : profiles) {
    set->frags.push_back(AsFrag(p));
    set->box.AddBox(set->frags.back()->Box());
  }
  if (withEmptyFrag) set->frags.push_back(std::make_unique<ListedFrag>());
  if (grid) {
    set->BuildBoxes(nullptr, true, 10.0f, 1.0f);
    EXPECT_TRUE(set->built);
  }
  return set;
}

ProfileRegions NestRaw(const std::vector<Profile>& profiles) {
  RawPaths paths;
  for (const Profile& p : profiles) AddRaw(paths, p);
  ProfileRegions regions;
  NestRawProfiles(nullptr, paths.store.View(), paths.polylines, regions);
  return regions;
}

Polygon Square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct LayoutCase {
  const char* name;
  std::vector<Profile> profiles;
  ProfileRegions expected;  // as the nesting orders it
};

std::vector<LayoutCase> Layouts() {
  return {
      {"one square", {Square(0, 0, 10, 10)}, {{0}}},
      {"two holes side by side",
       {Square(0, 0, 100, 50), Square(10, 10, 40, 40), Square(60, 12, 90, 38)},
       {{0, 1, 2}}},
      {"an island in a hole",
       {Square(0, 0, 100, 100), Square(20, 20, 80, 80), Square(40, 40, 60, 60)},
       {{0, 1}, {2}}},
      {"a circle with a square hole", {Circle{50, 50, 30}, Square(40, 45, 60, 55)}, {{0, 1}}},
      {"two separate squares", {Square(0, 0, 10, 10), Square(20, 0, 30, 12)}, {{0}, {1}}},
      // The outer profile dips down to touch the hole's first test line (y = 50) at (50, 50) from above.
      {"a vertex touching the test line",
       {Polygon{{0, 0}, {100, 0}, {100, 100}, {60, 100}, {50, 50}, {40, 100}, {0, 100}}, Square(20, 40, 30, 60)},
       {{0, 1}}},
      // Two diamonds meeting at (20, 10), on the first test line of both: that line cannot tell them apart,
      // the vertical ones can.
      {"crossings meeting at a vertex",
       {Polygon{{0, 10}, {10, 0}, {20, 10}, {10, 20}}, Polygon{{20, 10}, {30, 0}, {40, 10}, {30, 20}}},
       {{0}, {1}}},
  };
}

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ProfileNestingLayouts : public ::testing::TestWithParam<LayoutCase> {};

}  // namespace

TEST_P(ProfileNestingLayouts, EveryEntryNestsLikeTheBruteForce) {
  const LayoutCase& c = GetParam();
  const ProfileRegions brute = BruteRegions(c.profiles);
  ASSERT_EQ(Canonical(c.expected), brute);
  EXPECT_EQ(NestRaw(c.profiles), c.expected) << "raw polylines";
  for (const bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid" : "no grid");
    const auto set = BoundarySet(c.profiles, grid);
    ProfileRegions regions;
    NestToolBoxProfiles(regions, set.get());
    EXPECT_EQ(regions, c.expected) << "frag set";
    RawPaths paths;
    for (const Profile& p : c.profiles) AddRaw(paths, p);
    const auto raw = paths.MakeSet(true, true, true);
    if (grid) raw->BuildBoxes(nullptr, true, 10.0f, 1.0f);
    NestToolBoxProfiles(regions, raw.get());
    EXPECT_EQ(regions, c.expected) << "raw set";
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ProfileNestingLayouts, ::testing::ValuesIn(Layouts()), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

namespace {

// Squares and circles nested a few levels deep: each container holds some of a 3 x 3 grid of cells, each
// cell at most one child with a random margin.
void AddNested(std::vector<Profile>& out, std::mt19937& rng, double x0, double y0, double x1, double y1, int depth) {
  std::uniform_real_distribution<double> margin(0.05, 0.2), coin(0.0, 1.0);
  const double w = (x1 - x0) / 3.0, h = (y1 - y0) / 3.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (coin(rng) < 0.45) continue;
      const double cx0 = x0 + i * w + margin(rng) * w, cx1 = x0 + (i + 1) * w - margin(rng) * w;
      const double cy0 = y0 + j * h + margin(rng) * h, cy1 = y0 + (j + 1) * h - margin(rng) * h;
      if (coin(rng) < 0.3) {
        const double r = 0.5 * std::min(cx1 - cx0, cy1 - cy0);
        out.push_back(Circle{0.5 * (cx0 + cx1), 0.5 * (cy0 + cy1), r});
        if (depth > 0) AddNested(out, rng, 0.5 * (cx0 + cx1) - 0.6 * r, 0.5 * (cy0 + cy1) - 0.6 * r,
                                 0.5 * (cx0 + cx1) + 0.6 * r, 0.5 * (cy0 + cy1) + 0.6 * r, depth - 1);
      } else {
        out.push_back(Square(cx0, cy0, cx1, cy1));
        if (depth > 0) AddNested(out, rng, cx0, cy0, cx1, cy1, depth - 1);
      }
    }
}

}  // namespace

TEST(ProfileNesting, RandomNestedLayoutsMatchTheBruteForce) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<Profile> profiles;
    AddNested(profiles, rng, 0.0, 0.0, 300.0, 300.0, 2);
    std::shuffle(profiles.begin(), profiles.end(), rng);
    if (profiles.empty()) continue;
    const ProfileRegions brute = BruteRegions(profiles);
    EXPECT_EQ(Canonical(NestRaw(profiles)), brute) << profiles.size() << " profiles, raw";
    for (const bool grid : {false, true}) {
      const auto set = BoundarySet(profiles, grid);
      ProfileRegions regions;
      NestToolBoxProfiles(regions, set.get());
      EXPECT_EQ(Canonical(regions), brute) << profiles.size() << " profiles, frags, grid " << grid;
    }
  }
}

// A profile with an empty box makes the tolerance 0, so no test line settles anything. Raw polylines then
// form one region of every profile; a raw tool box set gives none; a boundaries set falls back on the
// containment test, which nests the rest by brute force and gives the empty profile a region of its own.
TEST(ProfileNesting, AnEmptyProfileLeavesTheNestingToTheFallbacks) {
  const std::vector<Profile> profiles = {Square(100, 100, 200, 200), Square(120, 120, 180, 180),
                                         Circle{150, 150, 20}, Square(300, 100, 350, 150)};
  RawPaths paths;
  for (const Profile& p : profiles) AddRaw(paths, p);
  paths.Add({GridVal::Make(paths.Point(5, 5, 0))});
  ProfileRegions regions;
  NestRawProfiles(nullptr, paths.store.View(), paths.polylines, regions);
  EXPECT_EQ(regions, (ProfileRegions{{0, 1, 2, 3, 4}}));

  const auto raw = paths.MakeSet(true, true, true);
  raw->BuildBoxes(nullptr, true, 10.0f, 1.0f);
  NestToolBoxProfiles(regions, raw.get());
  EXPECT_TRUE(regions.empty());

  const auto set = BoundarySet(profiles, true, true);
  NestToolBoxProfiles(regions, set.get());
  ProfileRegions expected = BruteRegions(profiles);
  expected.push_back({4});
  EXPECT_EQ(Canonical(regions), Canonical(expected));
}

// Profiles that cross each other: D lies in E, E in F, but D outside F. The containment test cannot place D,
// so a boundaries set whose rays settle nothing (an empty frag) ends with one region of every profile.
TEST(ProfileNesting, ContainmentThatPlacesNotEveryProfileGivesOneRegion) {
  const std::vector<Profile> profiles = {Square(0, 0, 40, 40), Square(20, 18, 70, 22), Square(50, 19, 52, 21)};
  const auto set = BoundarySet(profiles, true, true);
  RawPaths paths;
  for (const Profile& p : profiles) AddRaw(paths, p);
  paths.Add({GridVal::Make(paths.Point(-50, -50, 0))});
  std::vector<WorkGridC> polylines;
  for (const GridC& p : paths.polylines) polylines.emplace_back(p.View());
  ProfileRegions regions;
  NestProfilesByContainment(paths.store.View(), polylines, set.get(), regions);
  EXPECT_FALSE(IsLoopPartition(regions, 4));
  NestToolBoxProfiles(regions, set.get());
  EXPECT_EQ(regions, (ProfileRegions{{0, 1, 2, 3}}));
}

TEST(ProfileNesting, PartitionsChainsAndGroups) {
  EXPECT_TRUE(IsLoopPartition({{2, 0}, {1}}, 3));
  EXPECT_FALSE(IsLoopPartition({{0, 1}}, 3));
  EXPECT_FALSE(IsLoopPartition({{0, 1}, {1, 2}}, 3));
  EXPECT_FALSE(IsLoopPartition({{0, 3}, {1, 2}}, 3));
  EXPECT_TRUE(IsLoopPartition({}, 0));
  // Outer O (0) with hole H (1) holding island I (2), crossed O H I I H O.
  const std::vector<InsideSpan> spans = {{0, 1}, {2, 2}, {1, 0}};
  std::vector<std::vector<int>> chains;
  ChainInsideSpans(spans, chains);
  EXPECT_EQ(chains, (std::vector<std::vector<int>>{{0, 2}, {1}}));
  std::vector<std::uint8_t> placed(3, 0);
  ProfileRegions regions;
  EXPECT_EQ(GroupChains(spans, placed, chains, regions), 3);
  EXPECT_EQ(regions, (ProfileRegions{{0, 1}, {2}}));
  // A later line through the hole alone adds nothing; one through a second hole H2 (3) of O adds it to O.
  placed.push_back(0);
  const std::vector<InsideSpan> later = {{0, 3}, {3, 0}};
  chains.clear();
  ChainInsideSpans(later, chains);
  EXPECT_EQ(GroupChains(later, placed, chains, regions), 1);
  EXPECT_EQ(regions, (ProfileRegions{{0, 1, 3}, {2}}));
}

TEST(ProfileNesting, AnUntaggedGridIsRefused) {
  const auto set = BoundarySet({Square(0, 0, 10, 10)}, false);
  set->tagged = false;
  set->BuildBoxes(nullptr, true, 10.0f, 1.0f);
  ProfileRegions regions;
  EXPECT_ANY_THROW(NestToolBoxProfiles(regions, set.get()));
}
