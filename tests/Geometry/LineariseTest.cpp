/*
 * Runs polylines with arc centres through the lineariser and checks the straight polylines that
 * come out. Input packs vertices into a point store and a polyline of index words, the Linearise
 * helper feeds both to LineariseGridC, and Output reads the resulting points back through the new
 * polyline. Fixed cases pin down closing, tags, heights and chord counts. A random sweep then
 * compares each chord with the arc it replaces, and the last test sends two polylines into one
 * shared store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/Linearise.h"
#include "Geometry/Curves/Segment.h"
#include "Geometry/Curves/VerticalArc.h"

namespace {

struct Vertex {
  CVector3f p;
  int kind = 0;
  int marker = 0;
};

// Each word carries the index its point is about to get, so the word has to be made from Count()
// before the point is appended. An arc takes three vertices in a row: start, centre with the arc's
// kind, end.
struct Input {
  WorkMsArray store;
  WorkGridC polyline;
  explicit Input(const std::vector<Vertex>& vertices, int tag = 0) : polyline(tag) {
    for (const auto& v : vertices) {
      polyline.Append(GridVal::Make(store.Count(), v.kind, v.marker));
      store.Append(v.p);
    }
  }
};

struct Output {
  WorkGridC polyline;
  WorkMsArray store;
  // Points are looked up through the polyline and not by walking the store, because a closed
  // result names its first point twice while the store holds it once.
  std::vector<CVector3f> Points() {
    CGridCCursor cursor(polyline);
    std::vector<CVector3f> out;
    for (int p = 0; p < polyline.count; ++p) out.push_back(store.Get(GridVal::Index(cursor.GetVertex(p))));
    return out;
  }
};

// An outputTag of 0 counts as unset, and the result then takes the input's tag: 44 in the copy
// test. Any tag set beforehand stays, as 3 does over the input's 7.
Output Linearise(Input& in, double planar, double vertical, int outputTag = 0) {
  Output out;
  out.polyline.tag = outputTag;
  CGridCCursor cursor(in.polyline);
  LineariseGridC(cursor, in.store.View(), planar, vertical, out.polyline, out.store);
  return out;
}

TEST(Linearise, PolylineWithoutArcsIsCopied) {
  // Kinds 1 and 3 mark no arc centre, so these vertices come out as ordinary points.
  Input in({{{0, 0, 1}, 0, 2}, {{1, 0, 1}, 1, 0}, {{1, 1, 2}, 3, 4}, {{0, 1, 2}}}, 44);
  Output out = Linearise(in, 0.01, 0.01);
  EXPECT_TRUE(out.polyline.contiguous);
  EXPECT_FALSE(out.polyline.closed);
  EXPECT_EQ(out.polyline.count, 4);
  EXPECT_TRUE(out.polyline.words.empty()) << "kinds and markers are not carried over";
  EXPECT_EQ(out.polyline.tag, 44);
  EXPECT_EQ(out.Points(), (std::vector<CVector3f>{{0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {0, 1, 2}}));
}

TEST(Linearise, ClosingAndTags) {
  {
    Input in({{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 0, 0}}}, 7);
    Output out = Linearise(in, 0.01, 0.01, 3);
    EXPECT_TRUE(out.polyline.closed);
    EXPECT_EQ(out.polyline.count, 4);
    EXPECT_EQ(out.store.Count(), 3) << "the store holds each point once";
    EXPECT_EQ(out.Points().back(), CVector3f(0, 0, 0));
    EXPECT_EQ(out.polyline.tag, 3) << "a set output tag stays";
  }
  {
    // The last point misses the first by 1e-6, far less than the 0.01 tolerances, and the result
    // still stays open: the chord tolerance has no say in closing.
    Input in({{{0, 0, 0}}, {{1, 0, 0}}, {{1, 1, 0}}, {{0, 1e-6f, 0}}});
    Output out = Linearise(in, 0.01, 0.01);
    EXPECT_FALSE(out.polyline.closed);
    EXPECT_EQ(out.store.Count(), 4);
  }
  {
    // A lone point is its own first and last point, but must not count as closed.
    Input in({{{5, 5, 5}}});
    Output out = Linearise(in, 0.01, 0.01);
    EXPECT_FALSE(out.polyline.closed);
    EXPECT_EQ(out.store.Count(), 1);
  }
}

TEST(Linearise, PlanarArcPointCountsAndHeights) {
  struct Case {
    const char* name;
    float z0, z1;
    double tolerance;
    std::vector<float> heights;  // of every output point
  };
  // A half circle of radius 1: with a tolerance at or above the radius it takes 3 chords.
  const Case cases[] = {
      {"level arc keeps its height exactly", 1, 1, 1.0, {1, 1, 1, 1}},
      {"rising arc is interpolated", 0, 3, 1.0, {0, 1, 2, 3}},
      {"one chord gives only the end point", 0, 0, 10.0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Kind 4 is a clockwise centre, matching the true passed to CArc2d below. For the rising arc,
    // 3 chords split the height from 0 to 3 evenly, which gives 0, 1, 2, 3.
    Input in({{{-1, 0, c.z0}}, {{0, 0, 0}, 4}, {{1, 0, c.z1}}});
    Output out = Linearise(in, c.tolerance, 0.0);
    const auto pts = out.Points();
    const CArc2d arc({-1, 0}, {0, 0}, {1, 0}, true);
    const int chords = arc.SegmentCount(c.tolerance);
    ASSERT_EQ(static_cast<int>(pts.size()), chords + 1);
    if (chords == 3) {
      for (std::size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(pts[i].z, c.heights[i]) << i;
    }
    EXPECT_EQ(pts.back(), CVector3f(1, 0, c.z1));
  }
}

TEST(Linearise, SegmentCountOfOneKeepsOnlyTheEnd) {
  // A 10-degree arc of radius 1 with a tolerance of 0.5 needs one chord.
  const float a = static_cast<float>(10 * M_PI / 180);
  // The arc bulges only 1 - cos(5 degrees), about 0.004, beyond its chord, so one chord will do.
  // The centre vanishes, and the start, the arc's end and (2, 2) remain.
  Input in({{{1, 0, 0}}, {{0, 0, 0}, 5}, {{std::cos(a), std::sin(a), 0}}, {{2, 2, 0}}});
  Output out = Linearise(in, 0.5, 0.5);
  EXPECT_EQ(out.polyline.count, 3);
}

double ChordError(const CVector3d& a, const CVector3d& b, const CVector3d& p) {
  return std::sqrt(SquaredDistancePointToSegment(p, a, b));
}

// Random arcs of every kind: each chord stays within the tolerance of the arc it replaces, sampled finely, and
// the point count is the chord count of the arc.
TEST(Linearise, ChordsStayWithinTheTolerance) {
  // The fixed seed repeats the same arcs on each run, so the number k in a failure message leads
  // back to one arc.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < 200; ++k) {
    // Cycles through kinds 4 to 7: planar clockwise, planar counter-clockwise, vertical over the
    // centre, vertical under it.
    const int kind = 4 + k % 4;
    const double r = 0.5 + 20 * unit(rng);
    const double tol = std::pow(10.0, -3 + 2.5 * unit(rng));
    const double a0 = 2 * M_PI * unit(rng);
    // The sweep stays between 0.05 and pi - 0.05, clear of both an empty arc and a half circle.
    const double sweep = 0.05 + (M_PI - 0.1) * unit(rng);
    const CVector3d c(10 * unit(rng), 10 * unit(rng), 5 * unit(rng));
    CVector3d s, e;
    if (kind <= 5) {
      const double a1 = kind == 5 ? a0 + sweep : a0 - sweep;
      s = c + CVector3d(r * std::cos(a0), r * std::sin(a0), 0);
      e = c + CVector3d(r * std::cos(a1), r * std::sin(a1), 0);
    } else {
      // A vertical arc: the chord runs horizontally along d, the arc over (kind 6) or under (kind 7) the centre.
      const CVector3d d(std::cos(a0), std::sin(a0), 0);
      // The angles lie evenly about the top of the circle, so both ends share one height. A sweep
      // of pi / 2 gives 45 and 135 degrees: the ends sit 0.707 r to either side of the centre and
      // 0.707 r above it, or below it for kind 7.
      const double b0 = M_PI / 2 - sweep / 2, b1 = M_PI / 2 + sweep / 2, h = kind == 6 ? 1 : -1;
      s = c + d * (r * std::cos(b1)) + CVector3d(0, 0, h * r * std::sin(b1));
      e = c + d * (r * std::cos(b0)) + CVector3d(0, 0, h * r * std::sin(b0));
    }
    Input in({{ToVector3f(s)}, {ToVector3f(c), kind}, {ToVector3f(e)}});
    Output out = Linearise(in, tol, tol);
    const auto pts = out.Points();
    // The expected arc is rebuilt from the stored floats, since those are what the lineariser saw.
    // The unrounded doubles could give another chord count.
    const CVector3d sd = ToVector3d(in.store.Get(0)), cd = ToVector3d(in.store.Get(1)), ed = ToVector3d(in.store.Get(2));
    int chords;
    if (kind <= 5) {
      chords = CArc2d({sd.x, sd.y}, {cd.x, cd.y}, {ed.x, ed.y}, kind == 4).SegmentCount(tol);
    } else {
      const CVerticalArc arc(sd, cd, ed, kind == 6);
      chords = ArcSegmentCount(arc.radius, std::fabs(arc.endAngle - arc.startAngle), tol);
    }
    ASSERT_EQ(static_cast<int>(pts.size()), chords + 1) << k;
    // With a single chord, chords / 2 is 0 and would pick the start point, whose rise is zero.
    if (kind >= 6 && chords >= 2) {
      const double rise = pts[chords / 2].z - sd.z;
      EXPECT_TRUE(kind == 6 ? rise > 0 : rise < 0) << "vertical arc " << k << " bulges the wrong way";
    }
    // Every sample of the true arc lies within the tolerance of the chord between its neighbouring points.
    for (int i = 0; i < chords; ++i) {
      const CVector3d p0 = ToVector3d(pts[i]), p1 = ToVector3d(pts[i + 1]);
      for (int j = 0; j <= 16; ++j) {
        // Chord i covers the fractions from i / chords to (i + 1) / chords, which relies on an
        // even split of the arc. With 4 chords, i = 1 and j = 8 give 0.375, the middle of the
        // second chord.
        const double f = (i + j / 16.0) / chords;
        CVector3d onArc;
        if (kind <= 5) {
          const CArc2d arc({sd.x, sd.y}, {cd.x, cd.y}, {ed.x, ed.y}, kind == 4);
          onArc = CVector3d(arc.PointAtFraction(f), sd.z);
        } else {
          const CVerticalArc arc(sd, cd, ed, kind == 6);
          onArc = arc.PointAtAngle(arc.startAngle + f * std::fabs(arc.endAngle - arc.startAngle));
        }
        // The extra term allows for output points rounded to float, an error that grows with the
        // size of the arc.
        ASSERT_LE(ChordError(p0, p1, onArc), tol + 1e-5 * (1 + r)) << "arc " << k << " chord " << i;
      }
    }
  }
}

TEST(Linearise, ListSharesOneStore) {
  WorkMsArray store;
  for (int i = 0; i < 6; ++i) store.Append({static_cast<float>(i), 0, 0});
  std::vector<GridC> inputs(2);
  for (int i = 0; i < 3; ++i) inputs[0].AppendContiguous(static_cast<CGridVal>(i));
  for (int i = 3; i < 6; ++i) inputs[1].AppendContiguous(static_cast<CGridVal>(i));
  inputs[0].tag = 1;
  inputs[1].tag = 2;
  std::vector<WorkGridC> outputs;
  WorkMsArray out;
  LineariseGridCList(inputs.data(), 2, store.View(), 0.1, 0.1, outputs, out);
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].tag, 1);
  EXPECT_EQ(outputs[1].tag, 2);
  // The second polyline starts at index 3 because the first has already put its three points into
  // the shared store.
  EXPECT_EQ(outputs[1].first, 3);
  EXPECT_EQ(out.Count(), 6);
}

}  // namespace
