// Cutting passes back to boundaries and to height bands: whole passes kept or dropped by their side, zones
// joined across gaps, closed loops over their closing point, kept exteriors, rotations; on random passes every
// sample away from the band is kept exactly when it lies on the kept side. Height bands split straight moves
// at the bound and keep or drop arcs whole by their end height.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Machining/Passes/PassTrim.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/Exceptions.h"
#include "Machining/ToolBoxFixtures.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;
using toolbox_test::RawPaths;

namespace {

struct Stretch {
  CVector3d from, to;
};

class PassTrimTest : public ToolpathTest {
protected:
  // A rectangle as one closed chain.
  void AddSquare(double x0, double y0, double x1, double y1) {
    boundaries.AddChain({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
  }
  ToolBoxSet* Set(bool withGrid) {
    set = boundaries.MakeSet();
    if (withGrid) set->BuildBoxes(nullptr, true, 2.0f, 0.0f);
    return set.get();
  }
  CEntityKey OneFrag(const Subpath& subpath) {
    const EntityList keys = CutIntoFrags(MakeToolpath({subpath}));
    EXPECT_EQ(keys.GetCount(), 1);
    return keys[0];
  }
  std::vector<Stretch> Stretches(const EntityList& keys) {
    std::vector<Stretch> out;
    for (int i = 0; i < keys.GetCount(); ++i) out.push_back({Frag(keys[i])->GetStartPoint(), Frag(keys[i])->GetEndPoint()});
    return out;
  }

  RawPaths boundaries;
  std::unique_ptr<ToolBoxSetRaw> set;
};

void ExpectStretches(const std::vector<Stretch>& got, const std::vector<Stretch>& expected, double tolerance) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(Distance(got[i].from, expected[i].from), tolerance);
    EXPECT_LT(Distance(got[i].to, expected[i].to), tolerance);
  }
}

struct BoundaryCase {
  const char* name;
  Subpath pass;
  bool keepExterior;
  double joinGaps;
  bool keptWhole;  // the output is the input key itself
  std::vector<Stretch> kept;
};

std::vector<BoundaryCase> BoundaryCases() {
  const Subpath across{{V(-5, 5), V(27, 5)}};
  // A loop that starts on the left edge of the first square, runs inside and comes back outside it.
  const Subpath loopOnEdge{{V(0, 5), V(5, 5), V(5, 8), V(-3, 8), V(-3, 5), V(0, 5)}, true};
  return {
      {"InsideFarFromBoundaryIsKeptWhole", {{V(2, 2), V(8, 2), V(8, 8)}}, false, 0.0, true, {}},
      {"OutsideIsDroppedWhole", {{V(-5, -5), V(-5, 20)}}, false, 0.0, false, {}},
      {"OutsideIsKeptWholeAsExterior", {{V(-5, -5), V(-5, 20)}}, true, 0.0, true, {}},
      {"InsideIsDroppedAsExterior", {{V(2, 2), V(8, 2), V(8, 8)}}, true, 0.0, false, {}},
      {"CrossingTwoSquaresKeepsTheirInsides", across, false, 0.0, false,
       {{{0, 5, 0}, {10, 5, 0}}, {{12, 5, 0}, {5 + 17, 5, 0}}}},
      {"ExteriorKeepsTheStretchesBetween", across, true, 0.0, false,
       {{{-5, 5, 0}, {0, 5, 0}}, {{10, 5, 0}, {12, 5, 0}}, {{22, 5, 0}, {27, 5, 0}}}},
      // The zones at 10 and 12 end and start 1.0 apart: a gap equal to the join distance is joined, and the
      // short stretch outside is carried by the stretch after the first crossing.
      {"GapEqualToJoinDistanceIsJoined", across, false, 1.0, false,
       {{{0, 5, 0}, {10, 5, 0}}, {{10, 5, 0}, {22, 5, 0}}}},
      {"GapBeyondJoinDistanceIsNotJoined", across, false, 0.999, false,
       {{{0, 5, 0}, {10, 5, 0}}, {{12, 5, 0}, {22, 5, 0}}}},
      {"LoopStartingInTheBandKeepsItsInside", loopOnEdge, false, 0.0, false, {{{0, 5, 0}, {0, 8, 0}}}},
      {"LoopStartingInTheBandKeepsItsOutsideOverTheClosingPoint", loopOnEdge, true, 0.0, false,
       {{{0, 8, 0}, {0, 5, 0}}}},
      {"LoopWhollyInTheBandIsKeptByItsStart",
       {{V(0.1, 5), V(0.2, 5), V(0.2, 5.2), V(0.1, 5.2), V(0.1, 5)}, true}, false, 0.0, true, {}},
      {"LoopWhollyInTheBandIsDroppedByItsStart",
       {{V(-0.2, 5), V(-0.1, 5), V(-0.1, 5.2), V(-0.2, 5.2), V(-0.2, 5)}, true}, false, 0.0, false, {}},
      // Touching the band without crossing: the band itself goes, both sides stay.
      {"BandTouchWithoutCrossingDropsOnlyTheBand", {{V(2, 2), V(9.8, 2), V(2, 3)}}, false, 0.0, false,
       {{{2, 2, 0}, {9.5, 2, 0}}, {{9.5, 2 + 0.3 / 7.8, 0}, {2, 3, 0}}}},
  };
}

class BoundaryTrim : public PassTrimTest, public ::testing::WithParamInterface<std::tuple<BoundaryCase, bool>> {};

}  // namespace

TEST_P(BoundaryTrim, KeepsTheStretchesOnTheKeptSide) {
  const auto& [c, withGrid] = GetParam();
  AddSquare(0, 0, 10, 10);
  AddSquare(12, 0, 22, 10);
  const CEntityKey frag = OneFrag(c.pass);
  const EntityList out = TrimFragsToBoundaries(Db(), EntityList(false, {frag}), 0.5, c.joinGaps, c.keepExterior,
                                               Set(withGrid), {}, {}, PassTrimOptions{});
  if (c.keptWhole) {
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], frag);
    return;
  }
  for (int i = 0; i < out.GetCount(); ++i) EXPECT_NE(out[i], frag);
  ExpectStretches(Stretches(out), c.kept, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Passes, BoundaryTrim, ::testing::Combine(::testing::ValuesIn(BoundaryCases()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Grid" : "_Full");
                         });

namespace {

class BoundaryTrimDetails : public PassTrimTest {};

}  // namespace

TEST_F(BoundaryTrimDetails, ClosedLoopZonesMergeOverTheClosingPoint) {
  AddSquare(0, 0, 10, 10);
  const CEntityKey frag = OneFrag({{V(0, 5), V(5, 5), V(5, 8), V(-3, 8), V(-3, 5), V(0, 5)}, true});
  const auto evaluator = Evaluator(frag);
  ToolpathMoveIterator it;
  it.Open(*evaluator, false);
  TrimZoneList zones = MakeTrimZoneList();
  FindBoundaryZones(it, 0.5, 0.0, Set(false), CQuaternion(), zones, PassTrimOptions{});
  ASSERT_EQ(zones.size(), 2u);
  const TrimZone& first = zones.front();
  EXPECT_TRUE(first.wraps);
  EXPECT_FALSE(zones.back().wraps);
  // Entered on the last move, left on the first.
  EXPECT_EQ(first.start.point, CVector3d(-0.5, 5, 0));
  EXPECT_EQ(first.end.point, CVector3d(0.5, 5, 0));
  EXPECT_EQ(first.start.id, 5);
  EXPECT_EQ(first.end.id, 1);
  ASSERT_FALSE(first.crossings.empty());
  EXPECT_EQ(first.crossings.front().point, CVector3d(0, 5, 0));
  ASSERT_EQ(zones.back().crossings.size(), 1u);
  EXPECT_EQ(zones.back().crossings[0].point, CVector3d(0, 8, 0));
}

TEST_F(BoundaryTrimDetails, CrossingsOfABandRunningOverAVertexAreKept) {
  // The band of the left edge holds the vertex (0.2, 5); the pass crosses the edge only after it.
  AddSquare(0, 0, 10, 10);
  const CEntityKey frag = OneFrag({{V(5, 5), V(0.2, 5), V(-5, 5.5)}});
  const EntityList out =
      TrimFragsToBoundaries(Db(), EntityList(false, {frag}), 0.5, 0.0, false, Set(false), {}, {}, PassTrimOptions{});
  const auto got = Stretches(out);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].from, CVector3d(5, 5, 0));
  // Cut at the crossing, not where the band begins.
  EXPECT_NEAR(got[0].to.x, 0.0, 1e-6);
  EXPECT_NEAR(got[0].to.y, 5.0 + 0.2 / 5.2 * 0.5, 1e-6);
}

TEST_F(BoundaryTrimDetails, ArcMovesAreCutAtTheirCrossings) {
  // A half circle about (8, 5) of radius 3 from (8, 2) anticlockwise to (8, 8), crossing x = 10 at
  // y = 5 -+ sqrt(5).
  AddSquare(0, 0, 10, 10);
  const CEntityKey frag = OneFrag({{V(8, 2), Centre(8, 5, 0, 5), V(8, 8)}});
  for (bool rotated : {false, true}) {
    SCOPED_TRACE(rotated);
    // A turn of the passes undone by the same turn of the boundaries changes nothing but the path taken.
    const CRotationAngles angles = rotated ? CRotationAngles(0, 0, 0.7) : CRotationAngles();
    PassTrimOptions options;
    options.arcChordTolerance = 1e-7;
    const EntityList out =
        TrimFragsToBoundaries(Db(), EntityList(false, {frag}), 0.5, 0.0, false, Set(false), angles, angles, options);
    const auto got = Stretches(out);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].from, CVector3d(8, 2, 0));
    EXPECT_NEAR(got[0].to.x, 10.0, 1e-5);
    EXPECT_NEAR(got[0].to.y, 5.0 - std::sqrt(5.0), 1e-5);
    EXPECT_NEAR(got[1].from.x, 10.0, 1e-5);
    EXPECT_NEAR(got[1].from.y, 5.0 + std::sqrt(5.0), 1e-5);
    EXPECT_EQ(got[1].to, CVector3d(8, 8, 0));
  }
}

TEST_F(BoundaryTrimDetails, PassRotationIsUndoneByTheBoundaryRotation) {
  // A pass at y = 5 turned by a quarter about Z runs at x = -5: outside, unless the boundaries turn too.
  AddSquare(0, 0, 10, 10);
  const CEntityKey frag = OneFrag({{V(2, 5), V(8, 5)}});
  const CRotationAngles quarter(0, 0, 3.14159265358979323846 / 2);
  const EntityList turned =
      TrimFragsToBoundaries(Db(), EntityList(false, {frag}), 0.5, 0.0, false, Set(false), quarter, {}, {});
  const EntityList both =
      TrimFragsToBoundaries(Db(), EntityList(false, {frag}), 0.5, 0.0, false, Set(false), quarter, quarter, {});
  EXPECT_EQ(turned.GetCount(), 0);
  ASSERT_EQ(both.GetCount(), 1);
  EXPECT_EQ(both[0], frag);
}

TEST_F(BoundaryTrimDetails, AKeyThatIsNoFragIsRefused) {
  AddSquare(0, 0, 10, 10);
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0)}}});
  try {
    TrimFragsToBoundaries(Db(), EntityList(false, {toolpath}), 0.5, 0.0, false, Set(false), {}, {}, {});
    FAIL();
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::EntityWrongTypeInEvaluator));
  }
}

// ---- brute force

namespace {

struct Polygon {
  std::vector<CVector2d> v;
  bool Inside(const CVector2d& p) const {
    bool in = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
      if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < v[j].x + (v[i].x - v[j].x) * (p.y - v[j].y) / (v[i].y - v[j].y))
        in = !in;
    return in;
  }
  double Distance(const CVector2d& p) const {
    double best = 1e300;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      const CVector2d d = v[i] - v[j];
      double t = (p - v[j]).Dot(d) / d.Dot(d);
      t = std::clamp(t, 0.0, 1.0);
      const CVector2d q = v[j] + d * t - p;
      best = std::min(best, std::sqrt(q.Dot(q)));
    }
    return best;
  }
};

// The arc length of a position along an open polyline of plain vertices.
double ArcLengthOf(const std::vector<Vertex>& vertices, const CToolpathFragEnd& position) {
  double s = 0.0;
  for (int i = 1; i < position.id; ++i) s += Distance(vertices[i - 1].point, vertices[i].point);
  return s + Distance(vertices[position.id - 1].point, position.point);
}

class BoundaryTrimBruteForce : public PassTrimTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

}  // namespace

TEST_P(BoundaryTrimBruteForce, KeepsExactlyTheSamplesOnTheKeptSideAwayFromTheBand) {
  const auto [keepExterior, withGrid] = GetParam();
  std::mt19937 rng(20261215);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // A star-shaped boundary about (50, 50).
  Polygon polygon;
  std::vector<CVector3d> chain;
  for (int k = 0; k < 24; ++k) {
    const double a = 2 * 3.14159265358979323846 * k / 24, r = 20 + 20 * unit(rng);
    polygon.v.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
    chain.push_back({polygon.v.back().x, polygon.v.back().y, 0});
  }
  chain.push_back(chain.front());
  boundaries.AddChain(chain);
  ToolBoxSet* boundarySet = Set(withGrid);
  const double thickness = 0.3;
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE(trial);
    Subpath pass;
    // Float coordinates, as the store keeps them.
    const auto f = [&](double scale) { return static_cast<double>(static_cast<float>(scale * unit(rng))); };
    for (int k = 0; k < 15; ++k) pass.vertices.push_back(V(f(100), f(100), f(3)));
    // Every other pass is a closed loop.
    pass.closed = trial % 2 == 1;
    if (pass.closed) pass.vertices.push_back(pass.vertices.front());
    const CEntityKey frag = OneFrag(pass);
    const auto evaluator = Evaluator(frag);
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    std::vector<KeptSpan> spans;
    TrimPassToBoundaries(it, boundarySet, CQuaternion(), thickness, 0.0, spans, keepExterior, {});
    std::vector<std::pair<double, double>> kept;
    double total = 0.0;
    for (std::size_t i = 1; i < pass.vertices.size(); ++i) total += Distance(pass.vertices[i - 1].point, pass.vertices[i].point);
    for (const KeptSpan& span : spans) {
      if (span.whole) kept.push_back({0.0, total});
      else kept.push_back({ArcLengthOf(pass.vertices, span.from), ArcLengthOf(pass.vertices, span.to)});
      // A stretch over the closing point covers the end of the loop and its beginning.
      if (kept.back().first > kept.back().second) {
        EXPECT_TRUE(span.wraps);
        kept.push_back({0.0, kept.back().second});
        kept[kept.size() - 2].second = total;
      }
    }
    int checked = 0;
    double s = 0.0;
    for (std::size_t i = 1; i < pass.vertices.size(); ++i) {
      const CVector3d a = pass.vertices[i - 1].point, b = pass.vertices[i].point;
      const double length = Distance(a, b);
      for (double u = 0.0; u < length; u += 0.05) {
        const CVector3d p = a + (b - a) * (u / length);
        const CVector2d q{p.x, p.y};
        if (polygon.Distance(q) <= thickness + 1e-6) continue;
        const bool wanted = polygon.Inside(q) != keepExterior;
        bool found = false;
        for (const auto& [lo, hi] : kept) found = found || (s + u >= lo - 1e-6 && s + u <= hi + 1e-6);
        ASSERT_EQ(found, wanted) << "at (" << p.x << ", " << p.y << ")";
        ++checked;
      }
      s += length;
    }
    EXPECT_GT(checked, 0);

    // The same pass walked as raw geometry keeps the same stretches.
    const auto toolpath = CEntityHolderR<CTessToolpath>(Db(), Frag(frag)->sourceKey, true);
    const CGridCView polyline(toolpath->polylines[0]);
    ToolpathMoveIterator raw;
    raw.OpenOnGeometry(toolpath->points.View(), polyline, 0, Frag(frag)->first, Frag(frag)->second, false);
    std::vector<KeptSpan> rawSpans;
    TrimPassToBoundaries(raw, boundarySet, CQuaternion(), thickness, 0.0, rawSpans, keepExterior, {});
    ASSERT_EQ(rawSpans.size(), spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      EXPECT_TRUE(rawSpans[i].from.Equals(spans[i].from));
      EXPECT_TRUE(rawSpans[i].to.Equals(spans[i].to));
      EXPECT_EQ(rawSpans[i].whole, spans[i].whole);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, BoundaryTrimBruteForce, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Exterior" : "Interior") +
                                  (std::get<1>(info.param) ? "_Grid" : "_Full");
                         });

// ---- Z range

namespace {

struct ZCase {
  const char* name;
  Subpath pass;
  double lo, hi;
  bool keptWhole;
  std::vector<Stretch> kept;
};

std::vector<ZCase> ZCases() {
  return {
      {"WhollyInsideKeepsItsKey", {{V(0, 0, 1), V(5, 0, 2), V(9, 0, 3)}}, 0, 5, true, {}},
      {"WhollyOutsideIsDropped", {{V(0, 0, 6), V(5, 0, 7)}}, 0, 5, false, {}},
      {"StraightMoveIsSplitExactlyAtTheBound", {{V(0, 0, 0), V(10, 0, 10)}}, 2, 20, false, {{{2, 0, 2}, {10, 0, 10}}}},
      {"LeavingThroughTheTopIsSplitAtIt", {{V(0, 0, 0), V(4, 0, 4), V(8, 0, 8)}}, -1, 6, false,
       {{{0, 0, 0}, {6, 0, 6}}}},
      {"StraightMoveThroughTheWholeBandKeepsItsMiddle", {{V(0, 0, 0), V(10, 0, 10)}}, 3, 7, false,
       {{{3, 0, 3}, {7, 0, 7}}}},
      {"DownThroughTheWholeBand", {{V(0, 0, 10), V(10, 0, 0), V(12, 0, 0)}}, 3, 7, false, {{{3, 0, 7}, {7, 0, 3}}}},
      {"DipOutAndBackGivesTwoStretches", {{V(0, 0, 1), V(2, 0, 3), V(4, 0, 1)}}, 0, 2, false,
       {{{0, 0, 1}, {1, 0, 2}}, {{3, 0, 2}, {4, 0, 1}}}},
      // A helix arc rising out of the band is dropped whole; one rising into it is kept whole.
      {"ArcLeavingIsDroppedWhole", {{V(-2, 0, 0), V(1, 0, 0), Centre(0, 0, 0, 5), V(0, 1, 4)}}, -1, 2, false,
       {{{-2, 0, 0}, {1, 0, 0}}}},
      {"ArcEnteringIsKeptWhole", {{V(1, 0, -3), Centre(0, 0, 0, 5), V(0, 1, 1), V(0, 5, 1)}}, -1, 2, true, {}},
      {"ArcEnteringAfterAStraightMoveIsKeptFromItsStart",
       {{V(3, 0, -3), V(1, 0, -3), Centre(0, 0, 0, 5), V(0, 1, 1), V(0, 5, 1)}}, -1, 2, false,
       {{{1, 0, -3}, {0, 5, 1}}}},
      // Nothing of a frag that leaves the band by an arc at once is kept.
      {"ArcLeavingAsTheFirstMoveKeepsNothing", {{V(1, 0, 0), Centre(0, 0, 0, 5), V(0, 1, 4), V(0, 3, 4)}}, -1, 2,
       false, {}},
  };
}

class ZRangeTrim : public PassTrimTest, public ::testing::WithParamInterface<ZCase> {};

}  // namespace

TEST_P(ZRangeTrim, KeepsTheStretchesWithinTheBand) {
  const ZCase& c = GetParam();
  const CEntityKey frag = OneFrag(c.pass);
  const EntityList out = TrimFragsToZRange(Db(), EntityList(false, {frag}), c.lo, c.hi);
  if (c.keptWhole) {
    ASSERT_EQ(out.GetCount(), 1);
    EXPECT_EQ(out[0], frag);
    return;
  }
  for (int i = 0; i < out.GetCount(); ++i) EXPECT_NE(out[i], frag);
  ExpectStretches(Stretches(out), c.kept, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Passes, ZRangeTrim, ::testing::ValuesIn(ZCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoundaryTrimDetails, SeveralZRangesRunPerFragInOrder) {
  const CEntityKey a = OneFrag({{V(0, 0, 0), V(10, 0, 10)}});
  const CEntityKey b = OneFrag({{V(0, 5, 1), V(10, 5, 1)}});
  const PassZRange ranges[] = {{6, 8}, {0, 2}};
  const EntityList out = TrimFragsToZRanges(Db(), EntityList(false, {a, b}), ranges);
  ASSERT_EQ(out.GetCount(), 3);
  ExpectStretches(Stretches(out), {{{6, 0, 6}, {8, 0, 8}}, {{0, 0, 0}, {2, 0, 2}}, {{0, 5, 1}, {10, 5, 1}}}, 1e-12);
  EXPECT_EQ(out[2], b);
}

TEST_F(BoundaryTrimDetails, ZTrimOfAKeyThatIsNoFragIsRefused) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0)}}});
  try {
    TrimFragsToZRange(Db(), EntityList(false, {toolpath}), 0, 1);
    FAIL();
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::EntityWrongTypeInEvaluator));
  }
}

// A band of no thickness cuts exactly at the crossings; before, it found no zones and kept or dropped every
// crossing pass whole by the side of its start.
TEST_F(BoundaryTrimDetails, ABandOfNoThicknessCutsAtTheCrossings) {
  const Subpath across{{V(-5, 5), V(27, 5)}};
  const struct {
    const char* name;
    Subpath pass;
    bool keepExterior;
    bool keptWhole;
    std::vector<Stretch> kept;
  } cases[] = {
      {"across", across, false, false, {{{0, 5, 0}, {10, 5, 0}}, {{12, 5, 0}, {22, 5, 0}}}},
      {"across, exterior", across, true, false,
       {{{-5, 5, 0}, {0, 5, 0}}, {{10, 5, 0}, {12, 5, 0}}, {{22, 5, 0}, {27, 5, 0}}}},
      {"inside out", {{V(5, 5), V(5, 15)}}, false, false, {{{5, 5, 0}, {5, 10, 0}}}},
      {"outside in", {{V(5, -4), V(5, 3)}}, false, false, {{{5, 0, 0}, {5, 3, 0}}}},
      {"inside", {{V(2, 2), V(8, 2), V(8, 8)}}, false, true, {}},
  };
  AddSquare(0, 0, 10, 10);
  AddSquare(12, 0, 22, 10);
  for (const bool withGrid : {false, true}) {
    ToolBoxSet* boundarySet = Set(withGrid);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (withGrid ? " grid" : ""));
      const CEntityKey frag = OneFrag(c.pass);
      const EntityList out = TrimFragsToBoundaries(Db(), EntityList(false, {frag}), 0.0, 0.0, c.keepExterior,
                                                   boundarySet, {}, {}, PassTrimOptions{});
      if (c.keptWhole) {
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out[0], frag);
        continue;
      }
      ExpectStretches(Stretches(out), c.kept, 1e-5);
    }
  }
}
