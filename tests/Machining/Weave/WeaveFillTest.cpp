#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/FibreContactOracle.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "Machining/Weave/WeaveContact.h"
#include "Machining/Weave/Weave.h"
#include "Machining/WeaveTestSupport.h"
#include "Machining/ToolBoxFixtures.h"

namespace {

using weave_testing::Spans;
using weave_testing::SpansOf;

// Fibres one apart over [lo, hi] in both families, a flat cutter, the box open over everything.
CWeave UnitWeave(float lo, float hi, const CCutterShape& cutter) {
  CWeave weave;
  // A spacing just under (hi - lo) / (hi - lo - 2) lays the fibres exactly one apart.
  const float spacing = (hi - lo) / (hi - lo - 2.0f) * 0.9999f;
  weave.families[0].LayoutFibres({lo, hi}, spacing, {lo, hi}, 0);
  weave.families[1].LayoutFibres({lo, hi}, spacing, {lo, hi}, 1);
  weave.cutter = cutter;
  weave.box = CBox3f(CVector3f(lo, lo, -1e6f), CVector3f(hi, hi, 1e6f));
  return weave;
}

const CWeaveFibre& FibreAt(const CWeave& weave, int family, float coordinate) {
  const CWeaveFibreSet& set = weave.families[family];
  return set[set.NearestFibre(coordinate)];
}

TEST(WeaveFill, SquareFacetUnderAFlatCutter) {
  CWeave weave = UnitWeave(-5, 15, CCutterShape(2, 0));
  ASSERT_NEAR(FibreAt(weave, 0, 11).coordinate, 11.0f, 1e-5);
  weave.AddTriangle({0, 0, 1}, {10, 0, 1}, {10, 10, 1});
  weave.AddTriangle({0, 0, 1}, {10, 10, 1}, {0, 10, 1});
  const double s3 = std::sqrt(3.0);
  for (int family = 0; family < 2; ++family) {
    const Spans at5 = SpansOf(FibreAt(weave, family, 5));
    ASSERT_EQ(at5.size(), 1u);
    EXPECT_NEAR(at5[0].first, -2, 1e-5);
    EXPECT_NEAR(at5[0].second, 12, 1e-5);
    const Spans at11 = SpansOf(FibreAt(weave, family, 11));
    ASSERT_EQ(at11.size(), 1u);
    EXPECT_NEAR(at11[0].first, -s3, 1e-5);
    EXPECT_NEAR(at11[0].second, 10 + s3, 1e-5);
    EXPECT_TRUE(FibreAt(weave, family, 13).intervals.empty());
  }
  // Contact ends carry the tool contact; ends clipped at the extent do not.
  const CWeaveInterval& i = FibreAt(weave, 0, 5).intervals[0];
  EXPECT_EQ(i.loContact.code & CWeaveInterval::kNoContact, 0u);
  EXPECT_EQ(i.hiContact.code & CWeaveInterval::kNoContact, 0u);
}

// A flat cutter with its tip at the level touches a triangle exactly where the disc of its radius meets the
// triangle's part above the level: a random terrain fill against that test at sample points of every fibre.
TEST(WeaveFill, TerrainMatchesTheDiscTestAtSamplePoints) {
  const double R = 1.5, level = 0.2;
  CWeave weave = UnitWeave(-3, 13, CCutterShape(R, 0));
  weave.zLevel = level;
  std::mt19937 random(5);
  std::uniform_real_distribution<float> jitter(-0.3f, 0.3f), height(-1.0f, 1.0f);
  const int n = 6;
  std::vector<CVector3f> grid;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) grid.push_back({i * 10.0f / n + jitter(random), j * 10.0f / n + jitter(random), height(random)});
  std::vector<std::array<CVector3f, 3>> triangles;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const CVector3f a = grid[j * (n + 1) + i], b = grid[j * (n + 1) + i + 1], c = grid[(j + 1) * (n + 1) + i + 1],
                      d = grid[(j + 1) * (n + 1) + i];
      triangles.push_back({a, b, c});
      triangles.push_back({a, c, d});
    }
  for (const auto& t : triangles) weave.AddTriangle(t[0], t[1], t[2]);
  weave.Normalise();

  // The triangle's part at or above the level, and the distance from a point to it.
  const auto distance = [&](const std::array<CVector3f, 3>& t, double x, double y) {
    std::vector<CVector2d> part;
    for (int k = 0; k < 3; ++k) {
      const CVector3f p = t[k], q = t[(k + 1) % 3];
      if (p.z >= level) part.push_back({p.x, p.y});
      if ((p.z - level) * (q.z - level) < 0) {
        const double s = (level - p.z) / (q.z - p.z);
        part.push_back({p.x + s * (q.x - p.x), p.y + s * (q.y - p.y)});
      }
    }
    if (part.empty()) return 1e30;
    double best = 1e30;
    bool inside = part.size() >= 3;
    for (size_t k = 0; k < part.size(); ++k) {
      const CVector2d p = part[k], q = part[(k + 1) % part.size()];
      const double dx = q.x - p.x, dy = q.y - p.y, l2 = dx * dx + dy * dy;
      const double s = l2 > 0 ? std::clamp(((x - p.x) * dx + (y - p.y) * dy) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - p.x - s * dx, y - p.y - s * dy));
      if (dx * (y - p.y) - dy * (x - p.x) < 0) inside = false;
    }
    return inside ? 0.0 : best;
  };
  int checked = 0;
  for (int family = 0; family < 2; ++family) {
    const CWeaveFibreSet& set = weave.families[family];
    for (int f = 0; f < set.count; ++f) {
      const CWeaveFibre& fibre = set[f];
      for (float s = set.extentLo; s <= set.extentHi; s += 0.0371f) {
        const bool nearEnd = std::any_of(fibre.intervals.begin(), fibre.intervals.end(), [&](const CWeaveInterval& i) {
          return std::fabs(i.lo - s) < 1e-3 || std::fabs(i.hi - s) < 1e-3;
        });
        if (nearEnd) continue;
        const double x = family == 0 ? fibre.coordinate : s, y = family == 0 ? s : fibre.coordinate;
        double d = 1e30;
        for (const auto& t : triangles) d = std::min(d, distance(t, x, y));
        if (std::fabs(d - R) < 1e-3) continue;
        EXPECT_EQ(fibre.CoversPoint(s), d <= R) << family << " " << fibre.coordinate << " " << s;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 5000);
}

// What a contact fill must leave: every element on every fibre through a fresh accumulator, its interval united
// as it stands. The fills' rejects and shortcuts may only skip work that changes nothing.
struct FullFill {
  CWeave& weave;
  void Element(const std::vector<CVector3f>& points) {
    for (CWeaveFibreSet& set : weave.families) {
      const CVector2f along = set.orientation == 0 ? CVector2f(0, 1) : CVector2f(1, 0);
      const CVector2f across = set.orientation == 0 ? CVector2f(1, 0) : CVector2f(0, 1);
      const CFibreContactTool tool(weave.cutter);
      for (int i = 0; i < set.count; ++i) {
        const double c = set[i].coordinate;
        std::vector<CVector3d> local;
        for (const CVector3f& p : points)
          local.push_back(set.orientation == 0 ? CVector3d(p.y, double(p.x) - c, p.z - weave.zLevel)
                                               : CVector3d(p.x, double(p.y) - c, p.z - weave.zLevel));
        CFibreContactAccumulator acc(tool);
        const bool both = local.size() == 3 ? acc.AddTriangle(local[0], local[1], local[2])
                                            : acc.AddEdge(local[0], local[1]);
        if (!both) continue;
        const CWeaveInterval interval =
            WeaveIntervalFromContact(acc, set.extentLo, set.extentHi, along, across, weave.cutter);
        if (interval.lo < interval.hi) set[i].AddInterval(interval);
      }
    }
  }
};

void ExpectSameFibres(const CWeave& fast, const CWeave& full) {
  for (int family = 0; family < 2; ++family)
    for (int i = 0; i < fast.families[family].count; ++i) {
      const auto& a = fast.families[family][i].intervals;
      const auto& b = full.families[family][i].intervals;
      ASSERT_EQ(a.size(), b.size()) << family << " " << i;
      for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_TRUE(a[k].lo == b[k].lo && a[k].hi == b[k].hi) << family << " " << i << " " << k;
        EXPECT_TRUE(a[k].loContact.code == b[k].loContact.code && a[k].hiContact.code == b[k].hiContact.code &&
                    std::bit_cast<uint32_t>(a[k].loContact.azimuth) == std::bit_cast<uint32_t>(b[k].loContact.azimuth) &&
                    std::bit_cast<uint32_t>(a[k].hiContact.azimuth) == std::bit_cast<uint32_t>(b[k].hiContact.azimuth))
            << family << " " << i << " " << k;
      }
    }
}

// Contact fills equal the full contact of every element on every fibre, bit for bit, for every cutter kind:
// a terrain fed in mesh order and shuffled (so that either end of a new interval may extend the cover), with
// vertices on fibres and level with the tip and profile heights, and loose segments.
TEST(WeaveFill, FillsEqualTheFullContactOnEveryFibre) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<float> jitter(-0.4f, 0.4f), height(-1.0f, 8.0f), spot(-2.0f, 22.0f);
  const int n = 8;
  std::vector<CVector3f> grid;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const bool onFibres = (i + j) % 4 == 0;  // on a crossing of two fibres
      const float x = i * 2.5f + (onFibres ? 0.0f : jitter(random)), y = j * 2.5f + (onFibres ? 0.0f : jitter(random));
      const float z = (i * j) % 5 == 1 ? 0.0f : ((i + 2 * j) % 7 == 2 ? 1.0f : height(random));
      grid.push_back({x, y, z});
    }
  std::vector<std::vector<CVector3f>> mesh;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const CVector3f a = grid[j * (n + 1) + i], b = grid[j * (n + 1) + i + 1], c = grid[(j + 1) * (n + 1) + i + 1],
                      d = grid[(j + 1) * (n + 1) + i];
      mesh.push_back({a, b, c});
      mesh.push_back({a, c, d});
    }
  std::vector<std::vector<CVector3f>> shuffled = mesh;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  std::vector<std::vector<CVector3f>> loose;
  for (int k = 0; k < 60; ++k) {
    const CVector3f p(spot(random), spot(random), height(random));
    const CVector3f q = k % 3 == 0 ? CVector3f(p.x, p.y + 3 * jitter(random), p.z + 4 * jitter(random))
                                   : CVector3f(spot(random), spot(random), height(random));
    loose.push_back({p, q});
    if (k % 2 == 0) loose.push_back({p, q, CVector3f(spot(random), spot(random), k % 4 == 0 ? p.z : height(random))});
  }
  for (const fibre_oracle::CutterCase& c : fibre_oracle::Cutters()) {
    SCOPED_TRACE(c.name);
    for (const auto* scene : {&mesh, &shuffled, &loose}) {
      CWeave fast = UnitWeave(-5, 25, c.cutter);
      fast.families[0].LayoutFibres({-5, 25}, 0.25f, {-5, 25}, 0);
      fast.families[1].LayoutFibres({-5, 25}, 0.25f, {-5, 25}, 1);
      fast.zLevel = 0.0;
      CWeave full = fast;
      FullFill filler{full};
      for (const std::vector<CVector3f>& e : *scene) {
        if (e.size() == 3) fast.AddTriangle(e[0], e[1], e[2]);
        else fast.AddSegment(e[0], e[1]);
        // The fills skip elements whose top is not above the level.
        const float top = std::max({e[0].z, e[1].z, e.size() == 3 ? e[2].z : e[1].z});
        if (top > 0.0f) filler.Element(e);
      }
      ExpectSameFibres(fast, full);
      if (HasFailure()) return;
    }
  }
}

TEST(WeaveFill, ElementsAtTheLevelAndBelow) {
  struct Case {
    const char* name;
    CCutterShape cutter;
    bool upward;
    double level;
    bool covered;
  };
  // A segment at height 1 along X from 2 to 4 at Y = 5.
  const Case cases[] = {
      {"top at the level, flat", CCutterShape(1, 0), false, 1.0, false},
      {"top at the level, upward flat", CCutterShape(1, 0), true, 1.0, true},
      {"top at the level, upward ball", CCutterShape(1, 1), true, 1.0, false},
      {"below the level", CCutterShape(1, 0), false, 1.5, false},
      {"above the level", CCutterShape(1, 0), false, 0.5, true},
      {"above the level, upward", CCutterShape(1, 0), true, 0.5, false},
      {"under the level, upward", CCutterShape(1, 0), true, 1.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWeave weave = UnitWeave(0, 10, c.cutter);
    weave.upward = c.upward;
    weave.zLevel = c.level;
    weave.AddSegment({2, 5, 1}, {4, 5, 1});
    EXPECT_EQ(!FibreAt(weave, 1, 5).intervals.empty(), c.covered);
  }
  // A triangle whose top lies exactly at the level is not pushed.
  CWeave weave = UnitWeave(0, 10, CCutterShape(1, 0));
  weave.zLevel = 1.0;
  weave.AddTriangle({2, 2, 1}, {6, 2, 0}, {2, 6, 0});
  for (const CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) EXPECT_TRUE(set[i].intervals.empty());
}

TEST(WeaveFill, BoxAndExistingCoverageFilterElements) {
  CWeave weave = UnitWeave(0, 10, CCutterShape(1, 0));
  weave.box = CBox3f();
  weave.AddSegment({2, 5, 1}, {4, 5, 1});
  EXPECT_TRUE(FibreAt(weave, 1, 5).intervals.empty());  // an empty box rejects every element
  weave.box = CBox3f(CVector3f(0, 0, 0), CVector3f(10, 10, 0));
  // A coarse candidate inside an existing interval leaves the fibre as it is.
  CWeaveFibre& fibre = weave.families[1][weave.families[1].NearestFibre(5)];
  fibre.AddInterval(CWeaveInterval::Plain(0.5f, 5.5f));
  weave.AddSegment({2, 5, 1}, {4, 5, 1});
  EXPECT_EQ(SpansOf(fibre), (Spans{{0.5f, 5.5f}}));
  EXPECT_EQ(fibre.intervals[0].loContact.code, CWeaveInterval::kNoContact);
}

TEST(WeaveFill, ArcsWithTheDefaultToleranceAreTheirChords) {
  CWeave arc = UnitWeave(-5, 15, CCutterShape(0.5, 0)), chord = arc;
  arc.zLevel = chord.zLevel = 0.0;
  arc.AddArc(false, {0, 5, 1}, {5, 5, 1}, {10, 5, 1}, false, 0);
  chord.AddSegment({0, 5, 1}, {10, 5, 1});
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < arc.families[f].count; ++i)
      EXPECT_EQ(SpansOf(arc.families[f][i]), SpansOf(chord.families[f][i]));
  // With a tolerance the arc bulges: the fibre at X = 5 reaches the arc's far side.
  CWeave fine = UnitWeave(-5, 15, CCutterShape(0.5, 0));
  fine.chordTolerance = 0.001;
  fine.AddArc(false, {0, 5, 1}, {5, 5, 1}, {10, 5, 1}, false, 0);
  const Spans at5 = SpansOf(FibreAt(fine, 0, 5));
  ASSERT_EQ(at5.size(), 1u);
  EXPECT_NEAR(at5[0].first, 0.0 - 0.5, 2e-3);
  EXPECT_NEAR(at5[0].second, 0.5, 2e-3);
}

// A closed square of raw toolpath: line-query fills inside it, and their inversions.
TEST(WeaveFill, LineQueryFillsFromAToolBoxSet) {
  toolbox_test::RawPaths paths;
  paths.AddChain({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}, {2, 8, 0}, {2, 2, 0}});
  auto set = paths.MakeSet(true, true, true);
  ASSERT_EQ(set->box.xmin, 2.0f);
  struct Case {
    const char* name;
    float offset;
    bool invert;
    Spans at5;
  };
  const Case cases[] = {
      {"inside", 0.0f, false, {{2, 8}}},
      {"inside or near", 1.0f, false, {{1, 9}}},
      {"inside and clear", -1.0f, false, {{3, 7}}},
      {"outside", 0.0f, true, {{-1, 2}, {8, 11}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWeave weave = UnitWeave(-1, 11, CCutterShape(1, 0));
    weave.FillFromToolBoxSetSigned(*set, c.offset, c.invert);
    for (int family = 0; family < 2; ++family) {
      const Spans at5 = SpansOf(FibreAt(weave, family, 5));
      ASSERT_EQ(at5.size(), c.at5.size());
      for (size_t k = 0; k < at5.size(); ++k) {
        EXPECT_NEAR(at5[k].first, c.at5[k].first, 1e-4);
        EXPECT_NEAR(at5[k].second, c.at5[k].second, 1e-4);
      }
    }
  }
  // A set that covers nothing: an inverted fill covers every fibre whole.
  toolbox_test::RawPaths far;
  far.AddChain({{50, 50, 0}, {51, 50, 0}, {51, 51, 0}, {50, 50, 0}});
  auto away = far.MakeSet(true, true, true);
  CWeave weave = UnitWeave(-1, 11, CCutterShape(1, 0));
  weave.FillFromToolBoxSet(*away, 0.0f, 0, true, nullptr);
  for (const CWeaveFibreSet& f : weave.families)
    for (int i = 0; i < f.count; ++i) EXPECT_EQ(SpansOf(f[i]), (Spans{{-1, 11}}));
}

}  // namespace

namespace {

// Every field of every interval of both families, for comparing weaves exactly.
std::vector<std::vector<float>> Cover(const CWeave& weave) {
  std::vector<std::vector<float>> out;
  for (const CWeaveFibreSet& set : weave.families)
    for (int i = 0; i < set.count; ++i) {
      std::vector<float>& row = out.emplace_back();
      for (const CWeaveInterval& v : set[i].intervals)
        row.insert(row.end(), {v.lo, v.hi, v.loContact.azimuth, std::bit_cast<float>(v.loContact.code),
                               v.hiContact.azimuth, std::bit_cast<float>(v.hiContact.code),
                               std::bit_cast<float>(v.loCell), std::bit_cast<float>(v.hiCell)});
    }
  return out;
}

class WeaveBandFill : public boxset_testing::BoxSetFixture {};

}  // namespace

// The surfaces' fill split into runs of fibres on several threads, the level's triangles gathered in pieces of
// the walk (across strips and surfaces) on as many: every fibre meets the triangles in the one thread's order, so
// the weave is the one thread's to the last contact code, also where runs meet and over a level already filled.
TEST_F(WeaveBandFill, EveryThreadCountFillsTheOneThreadsWeave) {
  const CEntityKey a = Surface([](CTriangulatedSurface& s) { boxset_testing::FillRandomField(s, 40, 0, 60, 11, 6); });
  const CEntityKey b = Surface([](CTriangulatedSurface& s) { boxset_testing::FillRandomField(s, 12, 20, 25, 4, 9); });
  auto set = Model(Collection({a, b}));
  const auto fill = [&](int threads) {
    CWeave weave;
    weave.families[0].LayoutFibres({-5, 65}, 0.25f, {-5, 65}, 0);
    weave.families[1].LayoutFibres({-5, 65}, 0.25f, {-5, 65}, 1);
    weave.cutter = CCutterShape(3, 1);
    weave.box = CBox3f(CVector3f(-5, -5, -1e6f), CVector3f(65, 65, 1e6f));
    CProgressScope silent = CProgressScope::ConstructSilent();
    weave.SetZLevelAndAddSurfaces(2.0, *set, silent, threads);
    weave.SetZLevelAndAddSurfaces(-1.0, *set, silent, threads);
    return weave;
  };
  const CWeave one = fill(1);
  const auto cover = Cover(one);
  std::size_t intervals = 0;
  for (const auto& row : cover) intervals += row.size();
  ASSERT_GT(intervals, 8u * 500u) << "too little cover to tell";
  for (const int threads : {2, 3, 4, 9}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    const CWeave many = fill(threads);
    EXPECT_TRUE(Cover(many) == cover);
    for (int f = 0; f < 2; ++f) {
      EXPECT_EQ(many.families[f].counts.visited, one.families[f].counts.visited);
      EXPECT_EQ(many.families[f].counts.exact, one.families[f].counts.exact);
    }
  }
}
