/*
 * Checks how a weave's two fibre families are brought to agree at their crossings, and what nodes,
 * loops and profiles then come out of it. The tests build a grid with empty fibres, cover
 * stretches of them directly or by adding triangles, and run single repair passes, the whole
 * repair, the crossing graph or the profile writer. Profiles are read back from a toolpath builder
 * as polygons that repeat their first point, a form the area, perimeter and inside helpers depend
 * on. Repair works in place, so a test that needs the unrepaired weave copies it first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "Geometry/AngleConstants.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"
#include "Machining/WeaveTestSupport.h"
#include "Runtime/Exceptions.h"

namespace {

using weave_testing::Spans;
using weave_testing::SpansOf;
using Polygon = std::vector<CVector2d>;

CWeave Grid(float lo, float hi, float spacing, const CCutterShape& cutter) {
  CWeave weave;
  weave.ConstructOverRect(CBox3f(CVector3f(lo, lo, 0), CVector3f(hi, hi, 0)), -1.0f, spacing);
  weave.cutter = cutter;
  weave.box = CBox3f(CVector3f(lo - 100, lo - 100, -1e6f), CVector3f(hi + 100, hi + 100, 1e6f));
  return weave;
}

// Each family's fibres take exactly the stretches inside the region.
template <class Inside>
void FillRegion(CWeave& weave, Inside chord) {
  for (int f = 0; f < 2; ++f) {
    CWeaveFibreSet& set = weave.families[f];
    for (int i = 0; i < set.count; ++i) {
      // Both stay unset until the callback writes them, so it must set both before it returns
      // true. A fibre gets at most one interval here, which limits the helper to regions that each
      // fibre crosses in a single stretch.
      float lo, hi;
      if (chord(f, set[i].coordinate, lo, hi)) set[i].AddInterval(CWeaveInterval::Plain(lo, hi));
    }
  }
}

// The chord of the disc of radius 3 about (5, 5) on a fibre at coordinate c.
bool DiscOfRadius3(int, float c, float& lo, float& hi) {
  // Squared half chord: c = 5 gives 9 and the stretch 2 to 8, while c = 2 gives 0 and counts as a
  // miss, so a tangent fibre gets no point interval. The family is ignored because the centre has
  // equal coordinates.
  const float w2 = 9.0f - (c - 5) * (c - 5);
  if (w2 <= 0) return false;
  lo = 5 - std::sqrt(w2);
  hi = 5 + std::sqrt(w2);
  return true;
}

std::vector<Polygon> Profiles(CWeave& weave) {
  ToolpathBuilder builder;
  builder.Setup(ToolpathBuilderParameters(), 0, 0.0003);
  weave.ToProfiles(builder, 2.5);
  std::vector<Polygon> out;
  for (const BuilderProfile& profile : builder.FirstSet()) {
    Polygon p;
    for (const BuilderEntry& e : profile) {
      if (e.Kind() != MoveKind::Line) continue;
      // The first line gives its start as well as its end, so n lines make n + 1 points and a
      // closed loop ends on its first point. The helpers below add no closing side of their own.
      if (p.empty()) p.push_back({e.head.StartPoint().x, e.head.StartPoint().y});
      p.push_back({e.head.EndPoint().x, e.head.EndPoint().y});
      EXPECT_EQ(e.head.EndPoint().z, 2.5);
    }
    out.push_back(p);
  }
  return out;
}

// Shoelace sum, positive for a counter-clockwise loop: the closed unit square in that order sums
// to 2 and returns 1. Writing the bound as k + 1 < size() keeps an empty polygon from wrapping the
// unsigned size; it returns 0.
double Area(const Polygon& p) {
  double a = 0;
  for (size_t k = 0; k + 1 < p.size(); ++k) a += p[k].x * p[k + 1].y - p[k + 1].x * p[k].y;
  return 0.5 * a;
}

double Perimeter(const Polygon& p) {
  double l = 0;
  for (size_t k = 0; k + 1 < p.size(); ++k) l += std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
  return l;
}

bool Inside(const Polygon& p, double x, double y) {
  bool in = false;
  for (size_t k = 0; k + 1 < p.size(); ++k) {
    const CVector2d a = p[k], b = p[k + 1];
    // Even-odd count of the sides met by a ray towards +x. The strict comparison on both ends
    // counts a corner at height y once for a boundary passing through it, and rejects horizontal
    // sides before the division by b.y - a.y.
    if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

bool AgreeAtEveryCrossing(const CWeave& weave) {
  const CWeaveFibreSet& f0 = weave.families[0];
  const CWeaveFibreSet& f1 = weave.families[1];
  for (int i = 0; i < f0.count; ++i)
    for (int j = 0; j < f1.count; ++j)
      if (f0[i].CoversPoint(f1[j].coordinate) != f1[j].CoversPoint(f0[i].coordinate)) return false;
  return true;
}

TEST(WeaveRepair, AgreeingFamiliesSettleAtOnce) {
  CWeave weave = Grid(0, 10, 1, CCutterShape(1, 0));
  // Every fibre gets the same chord whatever its coordinate, so those beside the square are
  // wrongly covered until the loop below clears them.
  FillRegion(weave, [](int, float, float& lo, float& hi) {
    lo = 2.5f;
    hi = 7.5f;
    return true;
  });
  // Fibres outside the square leave it: cover only those inside.
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < weave.families[f].count; ++i) {
      CWeaveFibre& fibre = weave.families[f][i];
      if (fibre.coordinate < 2.5f || fibre.coordinate > 7.5f) fibre.intervals.clear();
    }
  // True means the pass found nothing to change. Each family is tested against the other, since
  // agreement seen from one side says nothing about the return value of the opposite pass.
  EXPECT_TRUE(CWeave::RepairPass(weave.families[0], weave.families[1], false));
  EXPECT_TRUE(CWeave::RepairPass(weave.families[1], weave.families[0], false));
  weave.Repair(false);
  const CWeaveInterval& i = weave.families[0][5].intervals[0];
  // A cell's number is one more than the index of the fibre below it, so an end between fibres 2
  // and 3 lies in cell 3.
  EXPECT_EQ(i.loCell, weave.families[1].CellBelow(2.5f) + 1);
  EXPECT_EQ(i.hiCell, weave.families[1].CellBelow(7.5f) + 1);
  EXPECT_EQ(i.loMark, -1);
}

TEST(WeaveRepair, CoveredCrossingsMoveEndsOrAddPoints) {
  CWeave weave = Grid(0, 10, 1, CCutterShape(1, 0));
  CWeaveFibreSet& f0 = weave.families[0];
  CWeaveFibreSet& f1 = weave.families[1];
  const float x3 = f0[3].coordinate, y5 = f1[5].coordinate, y6 = f1[6].coordinate;
  // Family-0 fibre 3 ends just below Y fibre 6, which covers the crossing: the end moves onto it.
  f0[3].AddInterval(CWeaveInterval::Plain(y5 - 0.4f, y6 - 0.3f));
  // This crossing already lies inside the fibre's interval, so it needs no change; only the one at
  // y6, 0.3 past the end, does.
  f1[5].AddInterval(CWeaveInterval::Plain(x3 - 0.1f, x3 + 0.1f));
  f1[6].AddInterval(CWeaveInterval::Plain(x3 - 0.1f, x3 + 0.1f));
  // Fibre 8 has nothing near Y fibre 2, which covers their crossing: a point interval.
  const float x8 = f0[8].coordinate, y2 = f1[2].coordinate;
  f1[2].AddInterval(CWeaveInterval::Plain(x8 - 0.1f, x8 + 0.1f));
  EXPECT_FALSE(CWeave::RepairPass(f0, f1, false));
  EXPECT_EQ(SpansOf(f0[3]), (Spans{{y5 - 0.4f, y6}}));
  EXPECT_EQ(SpansOf(f0[8]), (Spans{{y2, y2}}));
  // The two ends of a point interval fall in different cells: on fibre 2 the low end belongs to
  // cell 2, which that fibre closes, and the high end to cell 3, which it opens.
  EXPECT_EQ(f0[8].intervals[0].loCell, 2);
  EXPECT_EQ(f0[8].intervals[0].hiCell, 3);
}

TEST(WeaveRepair, BorderEndsAreMarkedAndMakeNoNode) {
  // Zero puts the low end exactly on the border, 0.001 just inside it. Only the exact case may be
  // marked -2 and lose its node.
  for (const float shift : {0.0f, 0.001f}) {
    CWeave weave = Grid(0, 10, 1, CCutterShape(1, 0));
    CWeaveFibreSet& f0 = weave.families[0];
    const float lo = f0.extentLo + shift;
    // A band along the lower border, so that both families agree.
    FillRegion(weave, [&](int f, float c, float& a, float& b) {
      if (f == 0) {
        a = lo;
        b = 3.5f;
        return true;
      }
      a = weave.families[1].extentLo;
      b = weave.families[1].extentHi;
      // A fibre of the other family is covered along its whole length or not at all. Testing
      // against the shifted lo keeps a fibre lying on the border free when the band starts just
      // above it.
      return c >= lo && c <= 3.5f;
    });
    std::vector<CWeaveNode> nodes;
    std::vector<int32_t> ambiguous;
    weave.BuildCrossingGraph(nodes, ambiguous, true);
    const CWeaveInterval& i = f0[4].intervals[0];
    EXPECT_EQ(i.loMark, shift == 0.0f ? -2 : -1);
    const bool node = std::any_of(nodes.begin(), nodes.end(), [](const CWeaveNode& n) {
      return n.familyZero && n.fibre == 4 && !n.isHighEnd;
    });
    EXPECT_EQ(node, shift != 0.0f);
  }
}

// A layout with two X fibres out of order never lets the families agree: the repair is bounded, raising 8004
// after its eleventh pass (the premise checked pass by pass on a copy: the tenth pass still changes it).
TEST(WeaveRepair, ARepairStillChangingInItsTenthPassRaises8004) {
  CWeave weave = Grid(0, 10, 1, CCutterShape(1, 0));
  FillRegion(weave, DiscOfRadius3);
  CWeaveFibreSet& f0 = weave.families[0];
  // Only the coordinates trade places; the intervals filled above stay at their indices. Each of
  // the two fibres therefore holds the chord that belongs to the other's position.
  std::swap(f0[4].coordinate, f0[7].coordinate);
  // The trial passes change the weave they run on, so they get a copy and Repair below starts from
  // the untouched fill.
  CWeave copy = weave;
  std::vector<bool> settled;
  for (int i = 0; i < 10; ++i)
    settled.push_back(i % 2 == 0 ? CWeave::RepairPass(copy.families[0], copy.families[1], false)
                                 : CWeave::RepairPass(copy.families[1], copy.families[0], false));
  ASSERT_FALSE(settled[9]);
  try {
    weave.Repair(false);
    ADD_FAILURE() << "the repair settled";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8004);
    EXPECT_EQ(e.SourceFile(), CString(u"Machining\\Weave\\Weave"));
    EXPECT_EQ(e.Line(), 40);
  }
}

// Inverted fills of a rectangle and a disc under a flat cutter: one closed profile each, enclosing the
// Minkowski sum of the section and the cutter's disc.
TEST(WeaveProfiles, InvertedFillsGiveTheMinkowskiSum) {
  const double R = 1.25, spacing = 0.1;
  struct Case {
    const char* name;
    std::vector<CVector2d> outline;
    double area;
    // Distance from a point to the section.
    std::function<double(double, double)> distance;
  };
  // With these sizes the rectangle's sum has area 21 + 23.75 + 4.91 = 49.66 and the disc's 44.18.
  // Both grown shapes stay within the 0 to 10 grid, the rectangle's spanning 0.75 to 9.25 in x, so
  // the border remains clear of them.
  const double a = 6, b = 3.5, r = 2.5, cx = 5, cy = 5;
  std::vector<CVector2d> rect = {{2, 3}, {2 + a, 3}, {2 + a, 3 + b}, {2, 3 + b}};
  std::vector<CVector2d> disc;
  // A 720-sided polygon departs from the circle by about 0.00002 at this radius, negligible beside
  // the 0.1 spacing, so the exact disc formulas can be used for it.
  for (int k = 0; k < 720; ++k) disc.push_back({cx + r * std::cos(k * kTwoPi / 720), cy + r * std::sin(k * kTwoPi / 720)});
  const Case cases[] = {
      {"rectangle", rect, a * b + 2 * (a + b) * R + kPi * R * R,
       [=](double x, double y) {
         // Each axis contributes only what lies beyond the rectangle, so the distance is 0 inside.
         // The point (9, 7.5) is 1 beyond on both axes and gives 1.41.
         const double dx = std::max({2 - x, 0.0, x - (2 + a)}), dy = std::max({3 - y, 0.0, y - (3 + b)});
         return std::hypot(dx, dy);
       }},
      {"disc", disc, kPi * (r + R) * (r + R), [=](double x, double y) { return std::max(std::hypot(x - cx, y - cy) - r, 0.0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CWeave weave = Grid(0, 10, float(spacing), CCutterShape(R, 0));
    const CVector2d centre = c.outline[0];
    // A triangle fan from the first corner, which fills the outline exactly only because both
    // sections are convex. The rectangle takes two triangles.
    for (size_t k = 1; k + 1 < c.outline.size(); ++k)
      weave.AddTriangle({float(centre.x), float(centre.y), 1}, {float(c.outline[k].x), float(c.outline[k].y), 1},
                        {float(c.outline[k + 1].x), float(c.outline[k + 1].y), 1});
    weave.Normalise();
    weave.Invert(false);
    const std::vector<Polygon> profiles = Profiles(weave);
    ASSERT_EQ(profiles.size(), 1u);
    const Polygon& p = profiles[0];
    EXPECT_EQ(p.front().x, p.back().x);
    EXPECT_EQ(p.front().y, p.back().y);
    // The free region is on the loop's right: clockwise.
    EXPECT_NEAR(-Area(p), c.area, Perimeter(p) * spacing);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> where(-1, 11);
    int checked = 0;
    for (int k = 0; k < 4000; ++k) {
      const double x = where(random), y = where(random);
      const double d = c.distance(x, y);
      // The profile follows the true outline only to about the fibre spacing, so points within
      // that distance of it could fall on either side and are left out.
      if (std::fabs(d - R) < spacing) continue;
      EXPECT_EQ(Inside(p, x, y), d <= R) << x << " " << y;
      ++checked;
    }
    // The skipped band is roughly 4 percent of the sampled square, so well over 3000 points must
    // remain; fewer would mean the comparison had lost its force.
    EXPECT_GT(checked, 3000);
  }
}

TEST(WeaveProfiles, OnlyRegionsEnclosedByCoverageAreWritten) {
  // A covered disc inside a free border writes nothing; inverted, its boundary is one profile.
  CWeave weave = Grid(0, 10, 0.5f, CCutterShape(1, 0));
  FillRegion(weave, DiscOfRadius3);
  // Copied before Profiles runs, because that call takes the weave by non-const reference and may
  // rewrite its intervals.
  CWeave inverted = weave;
  EXPECT_TRUE(Profiles(weave).empty());
  inverted.Invert(false);
  const std::vector<Polygon> profiles = Profiles(inverted);
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_NEAR(-Area(profiles[0]), kPi * 9, Perimeter(profiles[0]) * 0.5);
}

// Random overlapping blobs inside the border: the repair settles with both families agreeing at every crossing,
// and every node lies on exactly one closed loop.
TEST(WeaveProfiles, RepairSettlesOnRandomFills) {
  std::mt19937 random(41);
  // Corners reach at most 7 + 1.5 = 8.5, and the cutter adds 0.5, so coverage stays between 0.5
  // and 9 and never touches the border.
  std::uniform_real_distribution<float> where(1.0f, 7.0f), size(0.2f, 1.5f);
  for (int trial = 0; trial < 30; ++trial) {
    CWeave weave = Grid(0, 10, 0.37f, CCutterShape(0.5, 0));
    for (int k = 0; k < 12; ++k) {
      const float x = where(random), y = where(random), s = size(random);
      weave.AddTriangle({x, y, 1}, {x + s, y + 0.3f * s, 1}, {x + 0.2f * s, y + s, 1});
    }
    weave.Normalise();
    if (trial % 2) weave.Invert(false);
    std::vector<CWeaveNode> nodes;
    std::vector<int32_t> ambiguous;
    ASSERT_NO_THROW(weave.BuildCrossingGraph(nodes, ambiguous, trial % 3 == 0));
    // Holds only after the graph is built, since that call runs the repair on this weave.
    EXPECT_TRUE(AgreeAtEveryCrossing(weave)) << trial;
    std::vector<CWeaveLinkPair> bridges;
    // The listed cells are resolved before the links are counted, because resolving may rewire
    // next. The last flag is set only in odd trials, which are all inverted.
    for (const int32_t first : ambiguous) weave.ResolveCell(nodes, first, bridges, nullptr, {}, trial % 4 == 1);
    std::vector<int> into(nodes.size(), 0);
    for (const CWeaveNode& n : nodes) {
      // An unlinked node has next at -1, which would index far outside the counters, so this must
      // stop the test before the cast.
      ASSERT_GE(n.next, 0);
      ++into[static_cast<size_t>(n.next)];
    }
    // One link out of and one link into every node makes next a permutation, which always splits
    // into separate closed loops. A count of 0 or 2 would betray an open chain or two loops
    // running together.
    for (const int c : into) EXPECT_EQ(c, 1) << trial;
    std::vector<CWeaveLoopGroup> groups;
    EXPECT_NO_THROW(weave.CollectLoops(groups, nodes));
  }
}

}  // namespace
