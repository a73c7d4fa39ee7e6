#include "Machining/Weave/WeaveProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/DropCutterOracle.h"
#include "Machining/BoxSets/MachiningModel.h"

namespace {

using drop_oracle::Triangle;

// A flat cutter's contact along a fibre in closed form. The cutter stands with its tip at up 0; an element touches
// it where some part of it above up 0 lies within the radius of the axis. In the (along, across) plane that is
// the line across = 0 cut by the element's part above 0 grown by the radius: the part itself, a disc at each
// corner and a rectangle along each side.
class FlatContacts : public WeaveContactCalculator {
public:
  explicit FlatContacts(double radius) : r_(radius) {}

  bool PrepareTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c) override {
    return Prepare({a, b, c});
  }
  bool PrepareEdge(const CVector3d& a, const CVector3d& b) override { return Prepare({a, b}); }

  CWeaveInterval CoveredInterval(float lo, float hi, const CVector2f&, const CVector2f&) override {
    double low = INFINITY, high = -INFINITY;
    const auto take = [&](double s) {
      low = std::min(low, s);
      high = std::max(high, s);
    };
    const std::size_t n = part_.size();
    for (std::size_t i = 0; i < n; ++i) {
      const CVector2d p = part_[i], q = part_[(i + 1) % n];
      if (std::fabs(p.y) <= r_) {
        const double w = std::sqrt(r_ * r_ - p.y * p.y);
        take(p.x - w);
        take(p.x + w);
      }
      if (n > 2) Cross(p, q, take);
      const double len = std::hypot(q.x - p.x, q.y - p.y);
      if (len == 0.0) continue;
      const CVector2d m(-(q.y - p.y) / len * r_, (q.x - p.x) / len * r_);
      const CVector2d box[4] = {{p.x + m.x, p.y + m.y}, {q.x + m.x, q.y + m.y}, {q.x - m.x, q.y - m.y},
                                {p.x - m.x, p.y - m.y}};
      for (int k = 0; k < 4; ++k) Cross(box[k], box[(k + 1) % 4], take);
    }
    CWeaveInterval out;
    out.lo = 1.0f;
    out.hi = 0.0f;
    if (!(low <= high)) return out;
    out.lo = std::max(float(low), lo);
    out.hi = std::min(float(high), hi);
    return out;
  }

private:
  // The element's part at or above up 0, in the (along, across) plane; false when nothing stands above 0.
  bool Prepare(std::vector<CVector3d> corners) {
    part_.clear();
    if (std::none_of(corners.begin(), corners.end(), [](const CVector3d& p) { return p.z > 0.0; })) return false;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < (n == 2 ? 1 : n); ++i) {
      const CVector3d p = corners[i], q = corners[(i + 1) % n];
      if (p.z >= 0.0) part_.push_back({p.x, p.y});
      if ((p.z < 0.0) != (q.z < 0.0)) {
        const double t = p.z / (p.z - q.z);
        part_.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
      }
      if (n == 2 && q.z >= 0.0) part_.push_back({q.x, q.y});
    }
    return true;
  }

  // Where the side p-q meets across = 0.
  template <class Take>
  static void Cross(const CVector2d& p, const CVector2d& q, Take& take) {
    if (p.y == 0.0 && q.y == 0.0) {
      take(p.x);
      take(q.x);
    } else if ((p.y <= 0.0 && q.y >= 0.0) || (p.y >= 0.0 && q.y <= 0.0)) {
      take(p.x + (q.x - p.x) * (0.0 - p.y) / (q.y - p.y));
    }
  }

  double r_;
  std::vector<CVector2d> part_;
};

// A weave of a flat cutter with fibres at fixed coordinates.
class TestWeave : public CWeaveProbeSource {
public:
  TestWeave(double radius, double level, std::vector<float> xs, std::vector<float> ys)
      : cutter_(radius, 0.0), level_(level), xs_(std::move(xs)), ys_(std::move(ys)) {}
  const CCutterShape& WeaveCutter() const override { return cutter_; }
  double WeaveLevel() const override { return level_; }
  float FibreCoordinate(int family, int index) const override {
    return (family == 0 ? xs_ : ys_).at(static_cast<std::size_t>(index));
  }
  std::unique_ptr<WeaveContactCalculator> NewContactCalculator(const CCutterShape& cutter) const override {
    return std::make_unique<FlatContacts>(cutter.radius);
  }
  int Columns() const { return static_cast<int>(xs_.size()) - 1; }
  int Rows() const { return static_cast<int>(ys_.size()) - 1; }

private:
  CCutterShape cutter_;
  double level_;
  std::vector<float> xs_, ys_;
};

// A calculator that takes every element and covers a fixed stretch, counting what it is asked.
class CountingContacts : public WeaveContactCalculator {
public:
  explicit CountingContacts(int* asked) : asked_(asked) {}
  bool PrepareTriangle(const CVector3d&, const CVector3d&, const CVector3d&) override { return ++*asked_, true; }
  bool PrepareEdge(const CVector3d&, const CVector3d&) override { return ++*asked_, true; }
  CWeaveInterval CoveredInterval(float lo, float hi, const CVector2f&, const CVector2f&) override {
    CWeaveInterval out;
    out.lo = lo;
    out.hi = hi;
    return out;
  }

private:
  int* asked_;
};

class CountingWeave : public TestWeave {
public:
  using TestWeave::TestWeave;
  std::unique_ptr<WeaveContactCalculator> NewContactCalculator(const CCutterShape&) const override {
    return std::make_unique<CountingContacts>(&asked);
  }
  mutable int asked = 0;
};

// One cell, x in [0, 10], y in [0, 4]; flat cutter of radius 1 at level 0.
TestWeave OneCell() { return TestWeave(1.0, 0.0, {0.0f, 10.0f}, {0.0f, 4.0f}); }

struct Span {
  double lo, hi;
};
std::vector<Span> Spans(const CWeaveProbe& probe) {
  std::vector<Span> out;
  for (const CWeaveInterval& i : probe.intervals) out.push_back({i.lo, i.hi});
  return out;
}

void ExpectPoint(const CVector2d& got, double x, double y) {
  EXPECT_NEAR(got.x, x, 1e-6);
  EXPECT_NEAR(got.y, y, 1e-6);
}

TEST(ClipLineToRect, EntersAndLeavesThroughTheBoundsTheLineCrosses) {
  struct Case {
    const char* name;
    CVector2d a;
    double c;
    CVector2d entry, exit;
  };
  const float xr[2] = {0.0f, 10.0f}, yr[2] = {0.0f, 4.0f};
  const Case cases[] = {
      {"along +x", {1, 0}, 2, {0, 2}, {10, 2}},
      {"along -x", {-1, 0}, -2, {10, 2}, {0, 2}},
      {"along +y", {0, 1}, -3, {3, 0}, {3, 4}},
      {"along -y", {0, -1}, 3, {3, 4}, {3, 0}},
      {"through the corner, out at the top", {0.6, 0.8}, 0, {0, 0}, {3, 4}},
      {"in at the left side, out at the top", {0.8, 0.6}, 0.8, {0, 1}, {4, 4}},
      {"in at the right side, out at the bottom", {-0.8, -0.6}, 3.6, {10, 3}, {6, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const auto [entry, exit] = ClipLineToRect(k.a, k.c, xr, yr);
    ExpectPoint(entry, k.entry.x, k.entry.y);
    ExpectPoint(exit, k.exit.x, k.exit.y);
  }
}

TEST(ClipLineToRect, SetsTheBoundaryCoordinateExactly) {
  const float xr[2] = {0.1f, 9.7f}, yr[2] = {-0.3f, 4.1f};
  const CVector2d a(std::cos(0.3), std::sin(0.3));
  const auto [entry, exit] = ClipLineToRect(a, 0.7, xr, yr);
  EXPECT_EQ(entry.x, double(xr[0]));  // in at the left side
  EXPECT_EQ(exit.x, double(xr[1]));   // out at the right side
  // Both ends lie on the line.
  const CVector2d n(-a.y, a.x);
  EXPECT_NEAR(entry.x * n.x + entry.y * n.y, 0.7, 1e-12);
  EXPECT_NEAR(exit.x * n.x + exit.y * n.y, 0.7, 1e-12);
}

TEST(WeaveProbeThroughTwoPoints, HorizontalProbeSpansTheCellBetweenItsXBounds) {
  const TestWeave weave = OneCell();
  struct Case {
    float A[2], B[2];
    double lo, hi, startX, endX;
  };
  const Case cases[] = {{{2, 1.5f}, {7, 1.5f}, 0, 10, 0, 10}, {{7, 1.5f}, {2, 1.5f}, -10, 0, 10, 0}};
  for (const Case& k : cases) {
    CWeaveProbe probe(k.A, k.B, weave, 1, 1);
    EXPECT_EQ(probe.paramRange[0], k.lo);
    EXPECT_EQ(probe.paramRange[1], k.hi);
    ExpectPoint(probe.start, k.startX, 1.5);
    ExpectPoint(probe.end, k.endX, 1.5);
    ExpectPoint(probe.midpoint, 5, 1.5);
    EXPECT_DOUBLE_EQ(probe.ReachRadius(), 1.0 + 5.0);
  }
}

TEST(WeaveProbeThroughTwoPoints, CoincidentPointsSpanNothingAndCollectNothing) {
  const TestWeave weave = OneCell();
  const float A[2] = {3, 2};
  CWeaveProbe probe(A, A, weave, 1, 1);
  EXPECT_EQ(probe.paramRange[0], probe.paramRange[1]);
  probe.AddSegment(CVector3f(3, 2, -1), CVector3f(3, 2, 1));
  EXPECT_TRUE(probe.intervals.empty());
}

TEST(WeaveProbeAcrossASpan, CrossesTheSpanPerpendicularlyAtEachPosition) {
  const TestWeave weave = OneCell();
  CWeaveCrossing node, other;
  node.column = other.column = 1;
  node.row = other.row = 1;
  node.point[0] = 2, node.point[1] = 1;
  other.point[0] = 6, other.point[1] = 1;
  CWeaveProbe probe(weave, node, other, {});
  probe.SetPosition(0.5f);  // through (4, 1), running across the span: the line x = 4
  EXPECT_EQ(probe.offset, 4.0);
  EXPECT_EQ(probe.paramRange[0], -4.0f);
  EXPECT_EQ(probe.paramRange[1], 0.0f);
  ExpectPoint(probe.start, 4, 4);
  ExpectPoint(probe.end, 4, 0);
  ExpectPoint(probe.midpoint, 4, 2);
  EXPECT_DOUBLE_EQ(probe.ReachRadius(), 3.0);

  // A link pair replaces the weave points; the probe then runs along x.
  node.link = 0;
  CWeaveProbe linked(weave, node, other, {{CVector2d(1, 1), CVector2d(1, 3)}});
  linked.SetPosition(0.25f);
  EXPECT_EQ(linked.offset, 1.5);
  ExpectPoint(linked.start, 0, 1.5);
  ExpectPoint(linked.end, 10, 1.5);
}

TEST(WeaveProbeAcrossASpan, MovingKeepsTheIntervalsFound) {
  const TestWeave weave = OneCell();
  CWeaveCrossing node, other;
  node.column = node.row = 1;
  node.point[0] = 1, node.point[1] = 2;
  other.point[0] = 9, other.point[1] = 2;
  CWeaveProbe probe(weave, node, other, {});
  probe.SetPosition(0.25f);  // x = 3
  probe.AddSegment(CVector3f(3, 1, -1), CVector3f(3, 1, 1));
  probe.SetPosition(0.75f);  // x = 7
  probe.AddSegment(CVector3f(7, 3, -1), CVector3f(7, 3, 1));
  // Along runs as -y: the first contact covers y in [0, 2], the second y in [2, 4].
  const std::vector<Span> spans = Spans(probe);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_FLOAT_EQ(spans[0].lo, -4);
  EXPECT_FLOAT_EQ(spans[0].hi, 0);
}

TEST(WeaveProbe, BoxFilterUsesTheGrownRadiusPerAxisAndTheLevel) {
  const TestWeave weave(1.0, 2.0, {0.0f, 10.0f}, {0.0f, 4.0f});
  const float A[2] = {2, 1.5f}, B[2] = {7, 1.5f};
  const CWeaveProbe probe(A, B, weave, 1, 1);  // midpoint (5, 1.5), reach 6
  const auto box = [](float x0, float x1, float y0, float y1, float z1) {
    CBox3f b;
    b.AddPoint(CVector3f(x0, y0, -5));
    b.AddPoint(CVector3f(x1, y1, z1));
    return b;
  };
  struct Case {
    const char* name;
    CBox3f box;
    bool accepted;
  };
  const Case cases[] = {
      {"empty", CBox3f(), true},
      {"just beyond in x, the midpoint's y inside", box(11.01f, 12, 0, 4, 9), false},
      {"just within in x", box(10.99f, 12, 0, 4, 9), true},
      {"just beyond in -x", box(-3, -1.01f, 0, 4, 9), false},
      {"just beyond in y", box(0, 10, 7.51f, 8, 9), false},
      {"below the level", box(0, 10, 0, 4, 1.99f), false},
      {"top at the level", box(0, 10, 0, 4, 2), true},
  };
  for (const Case& k : cases) EXPECT_EQ(probe.AcceptsBox(k.box, kAllSides), k.accepted) << k.name;
}

TEST(WeaveProbe, ElementsAtOrBelowTheLevelNeverReachTheContactRoutine) {
  const CountingWeave weave(1.0, 2.0, {0.0f, 10.0f}, {0.0f, 4.0f});
  const float A[2] = {0, 1.5f}, B[2] = {10, 1.5f};
  CWeaveProbe probe(A, B, weave, 1, 1);
  probe.AddSegment(CVector3f(3, 1.5f, 2), CVector3f(6, 1.5f, 2), false, 0);  // exactly at the level
  probe.AddSegment(CVector3f(3, 1.5f, 1), CVector3f(6, 1.5f, 0), false, 0);
  EXPECT_EQ(weave.asked, 0);
  EXPECT_TRUE(probe.intervals.empty());
  probe.AddSegment(CVector3f(3, 1.5f, 2), CVector3f(6, 1.5f, 2.001f), false, 0);
  EXPECT_EQ(weave.asked, 1);
  EXPECT_EQ(probe.intervals.size(), 1u);
}

TEST(WeaveProbe, ContactsUniteIntoSortedDisjointIntervalsClippedToTheProbe) {
  const TestWeave weave = OneCell();
  const float A[2] = {0, 1.5f}, B[2] = {10, 1.5f};
  CWeaveProbe probe(A, B, weave, 1, 1);
  // Posts standing through the probe's line: each covers its x +- 1.
  const auto post = [&](float x) { probe.AddSegment(CVector3f(x, 1.5f, -1), CVector3f(x, 1.5f, 1)); };
  post(8.5f);
  post(3);
  post(4);      // overlaps the post at 3
  post(9.5f);   // overlaps the one at 8.5; clipped at the probe's end
  post(20);     // out of reach
  probe.AddTriangle(CVector3f(6, 0, -1), CVector3f(6.2f, 0, -1), CVector3f(6.1f, 0.5f, -0.5f));  // below
  const std::vector<Span> spans = Spans(probe);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_FLOAT_EQ(spans[0].lo, 2);
  EXPECT_FLOAT_EQ(spans[0].hi, 5);
  EXPECT_FLOAT_EQ(spans[1].lo, 7.5f);
  EXPECT_FLOAT_EQ(spans[1].hi, 10);
}

// The probe fed by the walk over the box set, by the unbuilt set and by the every-surface path, against the
// probe fed every triangle of the mesh, on a terrain with holes and walls.
class WeaveProbeWalk : public boxset_testing::BoxSetFixture {};

TEST_F(WeaveProbeWalk, EveryPathGivesTheIntervalsOfFeedingEveryTriangle) {
  const std::vector<Triangle> triangles = drop_oracle::Terrain(16, 32, 5, true, true);
  const CCutterShape model(1.5, 0.0);
  const CEntityKey surface =
      Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); });
  const CEntityKey collection = Collection({surface});
  auto built = std::make_unique<EvaBoxSet>(db.get(), collection, CQuaternion(), 0);
  CProgressScope silent = CProgressScope::ConstructSilent();
  BuildMachiningModel(*built, model, boxset_testing::BoxOf(triangles), silent);
  ASSERT_TRUE(built->Built());
  auto unbuilt = Model(collection);

  std::vector<float> fibres;
  for (float f = -4; f <= 36; f += 2.5f) fibres.push_back(f);
  std::mt19937 random(11);
  std::uniform_real_distribution<float> unit(0, 1);
  int withContacts = 0, borders = 0;
  for (const double radius : {0.4, 1.5}) {
    for (const double level : {-1.0, 1.5, 4.0}) {
      const TestWeave weave(radius, level, fibres, fibres);
      for (int n = 0; n < 60; ++n) {
        const int column = 1 + static_cast<int>(unit(random) * float(weave.Columns() - 1));
        const int row = 1 + static_cast<int>(unit(random) * float(weave.Rows() - 1));
        const float x0 = fibres[std::size_t(column - 1)], y0 = fibres[std::size_t(row - 1)];
        const float A[2] = {x0 + 2.5f * unit(random), y0 + 2.5f * unit(random)};
        const float B[2] = {x0 + 2.5f * unit(random), y0 + 2.5f * unit(random)};
        CWeaveProbe walked(A, B, weave, column, row), plain(A, B, weave, column, row), slow(A, B, weave, column, row),
            every(A, B, weave, column, row);
        borders += RunWeaveProbe(walked, *built) ? 1 : 0;
        RunWeaveProbe(plain, *unbuilt);
        RunWeaveProbeOnAllAreas(slow, *built);
        for (const Triangle& t : triangles) every.AddTriangle(t.p[0], t.p[1], t.p[2]);
        const std::vector<Span> want = Spans(every);
        withContacts += want.empty() ? 0 : 1;
        for (const CWeaveProbe* got : {&walked, &plain, &slow}) {
          const std::vector<Span> spans = Spans(*got);
          ASSERT_EQ(spans.size(), want.size()) << n;
          for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(spans[i].lo, want[i].lo) << n;
            EXPECT_EQ(spans[i].hi, want[i].hi) << n;
          }
        }
      }
    }
  }
  EXPECT_GT(withContacts, 60);  // the comparison is not over empty probes only
  EXPECT_GT(borders, 0);        // some walks fell back at the grid's border
  EXPECT_LT(borders, 300);      // and most did not
}

}  // namespace
