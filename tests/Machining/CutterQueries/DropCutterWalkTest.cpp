#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "Machining/BoxSetTestSupport.h"
#include "Machining/DropCutterOracle.h"
#include "Machining/BoxSets/BoxSetCutterModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/DropReachTable.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"

namespace {

using drop_oracle::Triangle;

using boxset_testing::BoxOf;
using boxset_testing::FillTriangles;

struct Mesh {
  const char* name;
  std::vector<Triangle> triangles;
};

struct Kind {
  const char* name;
  double R, c;
};

class DropCutterWalk : public boxset_testing::BoxSetFixture {
protected:
  std::unique_ptr<EvaBoxSet> ModelOf(const std::vector<Triangle>& triangles, const CCutterShape& cutter, bool build) {
    const CEntityKey surface = Surface([&](CTriangulatedSurface& s) { FillTriangles(s, triangles); });
    auto set = std::make_unique<EvaBoxSet>(db.get(), Collection({surface}), CQuaternion(), 0);
    CProgressScope silent = CProgressScope::ConstructSilent();
    if (build) {
      BuildMachiningModel(*set, cutter, BoxOf(triangles), silent);
    } else {
      set->Prepare();
      set->BuildEdgeTables(false, silent);
    }
    return set;
  }
};

// A drop's height against the brute force over every triangle; the start where nothing is in reach.
::testing::AssertionResult MatchesBruteForce(double z, double start, const drop_oracle::Cutter& oracle,
                                             const CDropPoint& p, const std::vector<Triangle>& triangles) {
  const auto expected = drop_oracle::Drop(oracle, p.x, p.y, triangles);
  const double want = expected ? *expected : start;
  if (expected ? std::fabs(z - want) <= 1e-9 : z == start) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "at " << p.x << ", " << p.y << " the drop gives " << z << ", the brute force "
                                       << (expected ? "" : "nothing, start ") << want;
}

const Kind kKinds[] = {{"ball", 3, 3}, {"flat", 3, 0}, {"bull", 3, 1}};

void Quad(std::vector<Triangle>& t, CVector3f a, CVector3f b, CVector3f c, CVector3f d) {
  t.push_back({{a, b, c}});
  t.push_back({{a, c, d}});
}

// A block with a pocket, every face one square of two triangles: each triangle spans many cells, and a cell
// deep inside a face has no vertex or edge of it in reach.
std::vector<Triangle> BigFacedPocket() {
  std::vector<Triangle> t;
  Quad(t, {0, 0, 10}, {40, 0, 10}, {40, 10, 10}, {0, 10, 10});
  Quad(t, {0, 30, 10}, {40, 30, 10}, {40, 40, 10}, {0, 40, 10});
  Quad(t, {0, 10, 10}, {10, 10, 10}, {10, 30, 10}, {0, 30, 10});
  Quad(t, {30, 10, 10}, {40, 10, 10}, {40, 30, 10}, {30, 30, 10});
  Quad(t, {10, 10, 5}, {30, 10, 5}, {30, 30, 5}, {10, 30, 5});
  Quad(t, {10, 10, 5}, {10, 30, 5}, {10, 30, 10}, {10, 10, 10});
  Quad(t, {30, 10, 5}, {30, 10, 10}, {30, 30, 10}, {30, 30, 5});
  Quad(t, {10, 10, 5}, {10, 10, 10}, {30, 10, 10}, {30, 10, 5});
  Quad(t, {10, 30, 5}, {30, 30, 5}, {30, 30, 10}, {10, 30, 10});
  Quad(t, {-20, -20, 0}, {60, -20, 4}, {60, 60, 2}, {-20, 60, -3});  // a tilted sheet below, wider than the block
  return t;
}

// Outside meshes are not always wound alike: the same pocket and a boss with every other triangle turned over,
// so neighbours run their shared edge the same way.
std::vector<Triangle> TurnedOver(std::vector<Triangle> t) {
  for (std::size_t i = 0; i < t.size(); i += 2) std::swap(t[i].p[1], t[i].p[2]);
  return t;
}

std::vector<Triangle> BigFacedBoss() {
  std::vector<Triangle> t;
  Quad(t, {10, 10, 10}, {30, 10, 10}, {30, 30, 10}, {10, 30, 10});
  Quad(t, {10, 10, 0}, {30, 10, 0}, {30, 10, 10}, {10, 10, 10});
  Quad(t, {30, 10, 0}, {30, 30, 0}, {30, 30, 10}, {30, 10, 10});
  Quad(t, {30, 30, 0}, {10, 30, 0}, {10, 30, 10}, {30, 30, 10});
  Quad(t, {10, 30, 0}, {10, 10, 0}, {10, 10, 10}, {10, 30, 10});
  Quad(t, {0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0});
  return t;
}

std::vector<Mesh> Meshes() {
  return {{"terrain with holes and walls", drop_oracle::Terrain(16, 32, 5, true, true)},
          {"soup", drop_oracle::Soup(150, 30, 6)},
          {"pocket of big faces", BigFacedPocket()},
          {"boss of big faces", BigFacedBoss()},
          {"pocket of big faces turned over by turns", TurnedOver(BigFacedPocket())},
          {"boss of big faces turned over by turns", TurnedOver(BigFacedBoss())}};
}

// Random points over and around the mesh, points exactly on vertices and edge midpoints, and the grid's limits.
std::vector<CDropPoint> DropPoints(const std::vector<Triangle>& triangles, const BoxSetGrid& grid) {
  const CBox3f box = BoxOf(triangles);
  std::mt19937 random(17);
  std::uniform_real_distribution<double> x(box.xmin - 5, box.xmax + 5), y(box.ymin - 5, box.ymax + 5);
  std::vector<CDropPoint> points;
  for (int i = 0; i < 400; ++i) points.push_back({x(random), y(random)});
  // A lattice, so that no stretch of a big face goes undropped.
  for (double py = box.ymin + 0.25; py < box.ymax; py += 2.5)
    for (double px = box.xmin + 0.25; px < box.xmax; px += 2.5) points.push_back({px, py});
  for (int i = 0; i < 40; ++i) {
    const Triangle& t = triangles[static_cast<std::size_t>(i * 7) % triangles.size()];
    points.push_back({t.p[0].x, t.p[0].y});
    points.push_back({0.5 * (double(t.p[1].x) + t.p[2].x), 0.5 * (double(t.p[1].y) + t.p[2].y)});
  }
  points.push_back({grid.xHi, 0.5 * (grid.yLo + grid.yHi)});  // on the upper limit: outside
  points.push_back({grid.xLo, grid.yLo});                      // on the lower limits: inside
  return points;
}

TEST_F(DropCutterWalk, GridWalkSlowPathAndBatchesEqualTheBruteForce) {
  for (const Mesh& mesh : Meshes()) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(mesh.name) + " " + kind.name);
      const CCutterShape cutter(kind.R, kind.c);
      const drop_oracle::Cutter oracle{kind.R, kind.c};
      auto set = ModelOf(mesh.triangles, cutter, true);
      ASSERT_TRUE(set->Built());
      auto unbuilt = ModelOf(mesh.triangles, cutter, false);
      const double start = MachiningFloorHeight(BoxOf(mesh.triangles), cutter);
      const std::vector<CDropPoint> points = DropPoints(mesh.triangles, set->Grid());
      std::vector<double> heights(points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        const CDropPoint p = points[i];
        CDropCutterQuery walk(p.x, p.y, start, cutter), slow = walk, plain = walk;
        DropCutter(walk, *set);
        DropCutter(plain, *unbuilt);
        DropCutterOnAllAreas(slow, *set);
        heights[i] = walk.z;
        ASSERT_TRUE(MatchesBruteForce(walk.z, start, oracle, p, mesh.triangles)) << i;
        ASSERT_EQ(slow.z, walk.z) << i;
        ASSERT_EQ(plain.z, walk.z) << i;
      }
      for (const int threads : {1, 2, 4}) {
        std::vector<double> batch(points.size());
        DropCutterBatch(*set, cutter, start, points, batch, threads);
        EXPECT_EQ(batch, heights) << threads << " threads";
      }
    }
  }
}

// The linking plan's thickened cutter over a set built for the plan's cutter: served by a facet model of its own,
// its drops equal the brute force, the walk over every reachable facet and the slow path, on one thread and several.
TEST_F(DropCutterWalk, SecondCutterModelEqualsTheBruteForceAndTheFacetWalk) {
  struct Offset {
    double thickness, radialGrowth;
  };
  const Offset offsets[] = {{0.52, 0.0}, {0.3, 0.7}};
  for (const Mesh& mesh : Meshes()) {
    for (const Kind& kind : kKinds) {
      const CCutterShape plan(kind.R, kind.c);
      auto set = ModelOf(mesh.triangles, plan, true);
      ASSERT_TRUE(set->Built());
      const std::vector<CDropPoint> points = DropPoints(mesh.triangles, set->Grid());
      for (const Offset& offset : offsets) {
        SCOPED_TRACE(std::string(mesh.name) + " " + kind.name + " thickened by " + std::to_string(offset.thickness) +
                     ", widened by " + std::to_string(offset.radialGrowth));
        const CCutterShape link = CCutterShape::ConstructOffset(plan, 0.0, offset.thickness, offset.radialGrowth);
        const drop_oracle::Cutter oracle{link.radius, link.cornerRadius};
        const CBoxSetCutterModel model(*set, link);
        ASSERT_TRUE(model.Built());
        EXPECT_TRUE(model.Serves(link, false));
        EXPECT_FALSE(model.Serves(link, true));
        EXPECT_FALSE(model.Serves(plan, false));
        const double start = MachiningFloorHeight(BoxOf(mesh.triangles), link);
        std::vector<double> heights(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
          const CDropPoint p = points[i];
          CDropCutterQuery served(p.x, p.y, start, link), walked = served, slow = served;
          DropCutterOnBoxSet(served, *set, model);
          walked.alwaysFacets = true;
          DropCutter(walked, *set);
          DropCutterOnAllAreas(slow, *set);
          heights[i] = served.z;
          ASSERT_TRUE(MatchesBruteForce(served.z, start, oracle, p, mesh.triangles)) << i;
          ASSERT_EQ(walked.z, served.z) << i;
          ASSERT_EQ(slow.z, served.z) << i;
        }
        for (const int threads : {1, 2, 4}) {
          std::vector<double> batch(points.size());
          DropCutterBatch(*set, link, start, points, batch, threads, nullptr, &model);
          EXPECT_EQ(batch, heights) << threads << " threads";
        }
        // The plan's cutter through the link model is not served by it, and still drops exactly.
        const CDropPoint middle = points[0];
        CDropCutterQuery own(middle.x, middle.y, start, plan), through = own;
        DropCutter(own, *set);
        DropCutterOnBoxSet(through, *set, model);
        EXPECT_EQ(through.z, own.z);
      }
    }
  }
}

// A walk through the reach table passes over cells, never reorders them: from every start, below the part, a hair
// below, at and above the resting height, it rests where the ring walk rests with the same contact, for the set's
// own cutter and for a thickened cutter served by its model; where the reach crosses the grid's edge it falls
// back to the ring walk.
TEST_F(DropCutterWalk, ReachTableWalkRestsWithTheRingWalksContact) {
  for (const Mesh& mesh : Meshes()) {
    for (const Kind& kind : kKinds) {
      const CCutterShape plan(kind.R, kind.c);
      const CCutterShape link = CCutterShape::ConstructOffset(plan, 0.0, 0.52, 0.0);
      auto set = ModelOf(mesh.triangles, plan, true);
      ASSERT_TRUE(set->Built());
      const CBoxSetCutterModel model(*set, link);
      const std::vector<CDropPoint> points = DropPoints(mesh.triangles, set->Grid());
      for (const bool thickened : {false, true}) {
        SCOPED_TRACE(std::string(mesh.name) + " " + kind.name + (thickened ? " thickened" : ""));
        const CCutterShape& cutter = thickened ? link : plan;
        const CBoxSetCutterModel* served = thickened ? &model : nullptr;
        const CDropReachTable table(*set, cutter);
        ASSERT_TRUE(table.Usable());
        const double floor = MachiningFloorHeight(BoxOf(mesh.triangles), cutter);
        int covered = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
          const CDropPoint p = points[i];
          const BoxSetGrid& grid = set->Grid();
          covered += table.Covers(grid.ColumnOf(p.x), grid.RowOf(p.y));
          CDropCutterQuery rest(p.x, p.y, floor, cutter);
          if (served) DropCutterOnBoxSet(rest, *set, *served);
          else DropCutter(rest, *set);
          for (const double start : {floor, rest.z - 0.3, rest.z - 1e-9, rest.z, rest.z + 1e-9}) {
            CDropCutterQuery ring(p.x, p.y, start, cutter), fast = ring;
            if (served) DropCutterOnBoxSet(ring, *set, *served);
            else DropCutter(ring, *set);
            DropCutterOnBoxSet(fast, *set, table, served);
            const std::string at = std::to_string(i) + " from " + std::to_string(start - rest.z);
            ASSERT_EQ(fast.z, ring.z) << at;
            ASSERT_EQ(fast.contactPoint, ring.contactPoint) << at;
            ASSERT_EQ(fast.contactNormal, ring.contactNormal) << at;
            ASSERT_EQ(fast.profileSegment, ring.profileSegment) << at;
            ASSERT_EQ(fast.onCornerArc, ring.onCornerArc) << at;
          }
        }
        EXPECT_GT(covered, static_cast<int>(points.size()) / 3) << "the table served too few drops to tell";
        EXPECT_LT(covered, static_cast<int>(points.size())) << "no drop fell back to the ring walk";
      }
    }
  }
}

TEST_F(DropCutterWalk, SecondCutterModelOverAnUnbuiltSetServesNothing) {
  const std::vector<Triangle> terrain = drop_oracle::Terrain(8, 16, 3, false, false);
  const CCutterShape ball(3, 3), link = CCutterShape::ConstructOffset(ball, 0.0, 0.5, 0.0);
  auto unbuilt = ModelOf(terrain, ball, false);
  const CBoxSetCutterModel model(*unbuilt, link);
  EXPECT_FALSE(model.Built());
  EXPECT_FALSE(model.Serves(link, false));
  const double start = MachiningFloorHeight(BoxOf(terrain), link);
  CDropCutterQuery query(8, 8, start, link);
  DropCutterOnBoxSet(query, *unbuilt, model);
  const auto expected = drop_oracle::Drop(drop_oracle::Cutter{3.5, 3.5}, 8, 8, terrain);
  ASSERT_TRUE(expected);
  EXPECT_NEAR(query.z, *expected, 1e-9);
}

// With smoothing in force an edge record's marks decide what it offers: no mark, the edge in full and its
// vertices; both marks, only the tabled profile beyond the corner and no vertex, since the smoothed facets on
// both sides carry the cutting part. Without smoothing the marks mean nothing.
TEST_F(DropCutterWalk, SmoothingMarksDecideWhatAnEdgeRecordOffers) {
  // A level ridge at height 2 along y = 0 from x = 0 to 10, its far corners low.
  const std::vector<Triangle> ridge = {{{{0, 0, 2}, {5, -10, -20}, {10, 0, 2}}}, {{{10, 0, 2}, {5, 10, -20}, {0, 0, 2}}}};
  // A bull of radius 5 and corner 1 with a conical flank out to radius 6 at height 10.
  const std::vector<CutterProfileSegment> flank = {{{5, 1}, {6, 10}}};
  const CCutterShape bull = CCutterShape::ConstructWithProfile(5, 1, flank, 1, 0);
  auto set = ModelOf(ridge, bull, false);
  EvaTessArea& area = *set->Area(0);
  const CAreaEdge* record = nullptr;
  for (const CAreaEdge& e : area.Edges())
    if (e.lo->z == 2 && e.hi->z == 2) record = &e;
  ASSERT_NE(record, nullptr);
  // Over (5, 3) the ridge passes at plan distance 3, under the flat bottom; both ends lie at sqrt(34), on the flank.
  constexpr double kStartHeight = -1000.0;
  const double onFlank = 2.0 - (1.0 + 9.0 * (std::sqrt(34.0) - 5.0));
  struct Case {
    const char* name;
    std::uint32_t marks;
    bool smoothing, forceTableOnly;
    double z;
  };
  constexpr std::uint32_t kBoth = AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed;
  const Case cases[] = {
      {"no mark: the edge in full", 0, true, false, 2.0},
      {"both marks: the flank only, no vertex", kBoth, true, false, kStartHeight},
      {"both marks without smoothing: the edge in full", kBoth, false, false, 2.0},
      {"no mark, forced to the flank: the vertices still", 0, true, true, onFlank},
      // This area was never smoothed: a mark names no smoothed surface, so the plain edge stands.
      {"own side's mark without smoothed positions: the edge in full", AreaEdgeFlag::ForwardSmoothed, true, false, 2.0},
      {"other side's mark without smoothed positions: the edge in full", AreaEdgeFlag::ReverseSmoothed, true, false,
       2.0},
  };
  std::uint32_t& word = area.EdgeWord(area.EdgeIndex(record));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    word = (word & ~kBoth) | c.marks;
    CDropCutterQuery q(5, 3, kStartHeight, bull);
    q.smoothing = c.smoothing;
    q.DropOnEdgeRecord(*record, c.forceTableOnly);
    EXPECT_NEAR(q.z, c.z, 1e-12);
  }
}

// A facet marked smoothed on an area without smoothed positions has no patch to stand on: it is dropped as the
// plain facet, cutting part included, not with the profile beyond the corner alone.
TEST_F(DropCutterWalk, MarkedFacetWithoutSmoothedPositionsIsThePlainFacet) {
  // A gentle roof: over each facet's centre the cutter rests on the facet's inside.
  const std::vector<Triangle> ridge = {{{{0, 0, 2}, {20, -20, -2}, {40, 0, 2}}}, {{{40, 0, 2}, {20, 20, -2}, {0, 0, 2}}}};
  const std::vector<CutterProfileSegment> flank = {{{5, 1}, {6, 10}}};
  const CCutterShape bull = CCutterShape::ConstructWithProfile(5, 1, flank, 1, 0);
  auto set = ModelOf(ridge, bull, false);
  EvaTessArea& area = *set->Area(0);
  for (std::size_t e = 0; e < area.Edges().size(); ++e) {
    CAreaEdgeWalker view;
    view.Init(area.Edges()[e]);
    if (!view.c) continue;
    const CVector3d centre = (drop_oracle::D(*view.a) + drop_oracle::D(*view.b) + drop_oracle::D(*view.c)) / 3.0;
    std::uint32_t& word = area.EdgeWord(e);
    const std::uint32_t plainWord = word & ~(AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed);
    auto drop = [&](std::uint32_t w, bool tableOnly) {
      word = w;
      CDropCutterQuery q(centre.x, centre.y, -1000.0, bull);
      q.smoothing = true;
      if (tableOnly) q.DropOnFacet(*view.a, *view.b, *view.c, true);
      else q.DropAtAreaEdge(view, false);
      return q.z;
    };
    const double plain = drop(plainWord, false);
    ASSERT_LT(drop(plainWord, true), plain);  // the case tells the cutting part from the flank
    EXPECT_EQ(drop(plainWord | AreaEdgeFlag::ForwardSmoothed, false), plain) << e;
    word = plainWord;
  }
}

// One-sided smoothing marks on an area that holds no smoothed positions (words written by hand, as a damaged or
// partly built model would carry) leave the plain mesh: with smoothing in force the slow path still equals the
// brute force.
TEST_F(DropCutterWalk, OneSidedMarksWithoutSmoothedPositionsLeaveThePlainMesh) {
  constexpr std::uint32_t kMarks[] = {AreaEdgeFlag::ForwardSmoothed, AreaEdgeFlag::ReverseSmoothed};
  for (const Mesh& mesh : Meshes()) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(mesh.name) + " " + kind.name);
      const CCutterShape cutter(kind.R, kind.c);
      auto set = ModelOf(mesh.triangles, cutter, false);
      std::mt19937 random(5);
      for (int a = 0; a < set->AreaCount(); ++a) {
        EvaTessArea& area = *set->Area(a);
        ASSERT_TRUE(area.OffsetVertices().empty());
        for (std::size_t e = 0; e < area.Edges().size(); ++e) area.EdgeWord(e) |= kMarks[random() % 2];
      }
      const double start = MachiningFloorHeight(BoxOf(mesh.triangles), cutter);
      for (const CDropPoint& p : DropPoints(mesh.triangles, set->Grid())) {
        CDropCutterQuery q(p.x, p.y, start, cutter);
        q.smoothing = true;
        DropCutterOnAllAreas(q, *set);
        ASSERT_TRUE(MatchesBruteForce(q.z, start, drop_oracle::Cutter{kind.R, kind.c}, p, mesh.triangles));
      }
    }
  }
}

// A record bordering one smoothed facet offers, with the axis on that facet's side (in the smoothed positions),
// only the profile beyond the corner; on the other side its edge in full and both its vertices. Both kinds of mark
// occur on a smoothed cap's records; the side is read here from where the facet's third corner lies.
TEST_F(DropCutterWalk, OneMarkLeavesTheCuttingPartToTheSmoothedSide) {
  const CEntityKey cap = Surface([](CTriangulatedSurface& s) { tess_testing::FillSphere(s, 50, 48, 24, 10); });
  auto set = Model(Collection({cap}));
  EvaTessArea& area = *set->Area(0);
  ASSERT_TRUE(area.SmoothOffset(CCutterShape(4.0, 4.0), CSmoothingParameters::DrawingDefaults()));
  const std::vector<CutterProfileSegment> flank = {{{4, 4}, {6, 12}}};
  const CCutterShape cutter = CCutterShape::ConstructWithProfile(4, 4, flank, 1, 0);
  const auto smoothed = [&](const CVector3f* v) {
    return drop_oracle::D(area.OffsetVertices()[static_cast<std::size_t>(v - area.Vertices())]);
  };
  int forward = 0, reverse = 0;
  for (std::size_t e = 0; e < area.Edges().size(); ++e) {
    const std::uint32_t marks = area.EdgeFlags()[e] & (AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed);
    if (marks != AreaEdgeFlag::ForwardSmoothed && marks != AreaEdgeFlag::ReverseSmoothed) continue;
    const CAreaEdge& record = area.Edges()[e];
    CAreaEdgeWalker w;
    w.InitBothSides(record);
    const CVector3f* third = marks == AreaEdgeFlag::ForwardSmoothed ? w.c : w.d;
    ASSERT_NE(third, nullptr) << e;
    const CVector3d mid = (smoothed(record.lo) + smoothed(record.hi)) * 0.5;
    const CVector3d toward = smoothed(third) - mid;
    for (const double side : {0.2, -0.2}) {
      const double x = mid.x + side * toward.x, y = mid.y + side * toward.y;
      CDropCutterQuery got(x, y, -1000.0, cutter), tabled = got, full = got;
      got.smoothing = tabled.smoothing = full.smoothing = true;
      got.DropOnEdgeRecord(record, false);
      tabled.DropOnEdge(*record.lo, *record.hi, true);
      full.DropOnEdge(*record.lo, *record.hi, false);
      full.DropOnVertex(*record.lo, true, false);
      full.DropOnVertex(*record.hi, true, false);
      if (!(tabled.z < full.z)) continue;  // only where the flank alone stands lower tells the two apart
      EXPECT_EQ(got.z, side > 0 ? tabled.z : full.z) << e << (side > 0 ? " on the smoothed side" : " on the other side");
      ++(marks == AreaEdgeFlag::ForwardSmoothed ? forward : reverse);
    }
  }
  EXPECT_GT(forward, 20);
  EXPECT_GE(reverse, 1);  // the cap's edge table stores few records with the smoothed facet on the far side
}

TEST_F(DropCutterWalk, ResultSaysWhenTheReachCrossedTheBorder) {
  const std::vector<Triangle> terrain = drop_oracle::Terrain(8, 16, 3, false, false);
  const CCutterShape ball(3, 3);
  auto set = ModelOf(terrain, ball, true);
  auto unbuilt = ModelOf(terrain, ball, false);
  const BoxSetGrid& grid = set->Grid();
  const double start = MachiningFloorHeight(BoxOf(terrain), ball);
  CDropCutterQuery middle(8, 8, start, ball), border(grid.xLo + 0.5, 8, start, ball), outside(grid.xHi, 8, start, ball);
  EXPECT_FALSE(DropCutter(middle, *set));
  EXPECT_TRUE(DropCutter(border, *set));
  EXPECT_FALSE(DropCutter(outside, *set));  // outside the grid: every surface, but no border was reached
  CDropCutterQuery again(8, 8, start, ball);
  EXPECT_FALSE(DropCutter(again, *unbuilt));
  EXPECT_EQ(again.z, middle.z);
  // Starting above everything leaves the query as it was.
  CDropCutterQuery high(8, 8, 100, ball);
  DropCutter(high, *set);
  EXPECT_EQ(high.z, 100.0);
  EXPECT_EQ(high.contactPoint, CVector3d(8, 8, 100));
}

// A plan region far larger than the model: the grid cut down to the model's reach drops exactly as the whole
// grid does, contacts included, over the model, beside it, near the cut grid's border and far beyond it.
TEST_F(DropCutterWalk, AGridCutDownToTheModelDropsAsTheWholeGrid) {
  for (const Mesh& mesh : Meshes()) {
    for (const Kind& kind : kKinds) {
      SCOPED_TRACE(std::string(mesh.name) + " " + kind.name);
      const CCutterShape cutter(kind.R, kind.c);
      const CBox3f box = BoxOf(mesh.triangles);
      const float floor = MachiningFloorHeight(box, cutter);
      const float width = 1.0f, margin = static_cast<float>(2.0 * width + cutter.radius + 0.1);
      const auto model = [&](bool window) {
        auto set = ModelOf(mesh.triangles, cutter, false);
        set->Grid().facetListFlag = true;
        set->Grid().cutter = cutter;
        set->floorHeight = floor;
        set->windowToAreas = window;
        const float xr[2] = {box.xmin - 300, box.xmax + 500}, yr[2] = {box.ymin - 400, box.ymax + 200};
        const float zr[2] = {floor - 1.0f, box.zmax + 1.0f};
        CProgressScope silent = CProgressScope::ConstructSilent();
        set->Build(xr, yr, margin, zr, width, false, silent);
        set->ComputeSkipSpans(10.0f);
        return set;
      };
      auto whole = model(false), cut = model(true);
      ASSERT_TRUE(whole->Built() && cut->Built());
      const BoxSetGrid& g = cut->Grid();
      EXPECT_LT(g.cellCount * 50, whole->Grid().cellCount);
      EXPECT_LE(g.xLo, box.xmin - 2 * margin);
      EXPECT_GE(g.xHi, box.xmax + 2 * margin);
      std::mt19937 random(5);
      std::uniform_real_distribution<double> x(box.xmin - 40, box.xmax + 40), y(box.ymin - 40, box.ymax + 40);
      std::vector<CDropPoint> points = DropPoints(mesh.triangles, g);
      for (int i = 0; i < 300; ++i) points.push_back({x(random), y(random)});
      for (const double d : {-0.5, 0.0, 0.5, 1.5 * kind.R})
        points.insert(points.end(), {{g.xLo + d, 0.5 * (g.yLo + g.yHi)}, {0.5 * (g.xLo + g.xHi), g.yHi - d}});
      points.insert(points.end(), {{box.xmin - 250.0, box.ymin}, {box.xmax + 450.0, box.ymax + 150.0}});
      for (std::size_t i = 0; i < points.size(); ++i) {
        CDropCutterQuery a(points[i].x, points[i].y, floor, cutter), b = a;
        DropCutter(a, *whole);
        DropCutter(b, *cut);
        ASSERT_EQ(b.z, a.z) << i;
        ASSERT_EQ(b.contactPoint, a.contactPoint) << i;
        ASSERT_EQ(b.contactNormal, a.contactNormal) << i;
        ASSERT_EQ(b.profileSegment, a.profileSegment) << i;
      }
    }
  }
}

TEST_F(DropCutterWalk, StampWrapFindsEveryElementAgain) {
  const std::vector<Triangle> terrain = drop_oracle::Terrain(8, 16, 4, false, false);
  const CCutterShape bull(3, 1);
  auto set = ModelOf(terrain, bull, true);
  const double start = MachiningFloorHeight(BoxOf(terrain), bull);
  CDropCutterQuery before(7.3, 8.1, start, bull);
  DropCutter(before, *set);
  std::vector<std::uint32_t> flags;
  for (int i = 0; i < set->AreaCount(); ++i)
    for (std::uint32_t w : set->Area(i)->EdgeFlags()) flags.push_back(w & 0xF0000000u);
  set->SetQueryStamp((1 << 28) - 1);
  CDropCutterQuery after(7.3, 8.1, start, bull), twice(7.3, 8.1, start, bull);
  DropCutter(after, *set);
  EXPECT_LT(set->QueryStamp(), 4);
  DropCutter(twice, *set);
  EXPECT_EQ(after.z, before.z);
  EXPECT_EQ(twice.z, before.z);
  std::size_t k = 0;
  for (int i = 0; i < set->AreaCount(); ++i)
    for (std::uint32_t w : set->Area(i)->EdgeFlags()) EXPECT_EQ(w & 0xF0000000u, flags[k++]);
  // A worker's own marks wrap the same way.
  CDropVisitStamps stamps(*set);
  stamps.SetStamp((1u << 28) - 1);
  CDropCutterQuery worker(7.3, 8.1, start, bull);
  DropCutterOnBoxSet(worker, *set, stamps);
  EXPECT_EQ(worker.z, before.z);
}


// Over a smoothed cap every point of every smoothed facet, its sides included, stands on the facet's patch: no
// shove is refused (each refusal logs "Bad shove quadric at x, y" and drops the facet in full instead).
TEST_F(DropCutterWalk, ShovesOverASmoothedCapAreNeverRefused) {
  const CEntityKey cap = Surface([](CTriangulatedSurface& s) { tess_testing::FillSphere(s, 50, 48, 24, 10); });
  auto set = Model(Collection({cap}));
  EvaTessArea& area = *set->Area(0);
  ASSERT_TRUE(area.SmoothOffset(CCutterShape(4.0, 4.0), CSmoothingParameters::DrawingDefaults()));
  db->SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
  CLogLineCollector log;
  db->GetLogSink()->AttachReceiver(&log);
  CThreadDatabaseScope scope(db.get());
  const CCutterShape ball(4.0, 4.0);
  const auto smoothed = [&](const CVector3f* v) {
    return drop_oracle::D(area.OffsetVertices()[static_cast<std::size_t>(v - area.Vertices())]);
  };
  constexpr int kSteps = 40;
  int facets = 0;
  for (std::size_t e = 0; e < area.Edges().size(); ++e) {
    if (!(area.EdgeFlags()[e] & AreaEdgeFlag::ForwardSmoothed)) continue;
    CAreaEdgeWalker view;
    view.Init(area.Edges()[e]);
    if (!view.c) continue;
    ++facets;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; i + j <= kSteps; ++j) {
        const double u = double(i) / kSteps, v = double(j) / kSteps;
        const CVector3d p = smoothed(view.a) * (1 - u - v) + smoothed(view.b) * u + smoothed(view.c) * v;
        CDropCutterQuery q(p.x, p.y, -1000.0, ball);
        q.smoothing = true;
        q.DropAtAreaEdge(view, false);
      }
  }
  db->GetLogSink()->DetachReceiver();
  EXPECT_GT(facets, 500);
  for (const CLogLineCollector::Line& line : log.Lines()) ADD_FAILURE() << line.text.ToUtf8();
}

// A patch its parameters cannot be found on is refused: the line "Bad shove quadric at x, y" is logged and the
// facet is dropped in full, so the cutter stands no lower than on the plain facet. No smoothing run writes such
// a control (its shifts stay within the edge): the test writes one into the facet's first record by hand.
TEST_F(DropCutterWalk, ARefusedShoveIsLoggedAndDropsTheFacetInFull) {
  const CEntityKey cap = Surface([](CTriangulatedSurface& s) { tess_testing::FillSphere(s, 50, 48, 24, 10); });
  auto set = Model(Collection({cap}));
  EvaTessArea& area = *set->Area(0);
  const CCutterShape ball(4.0, 4.0);
  ASSERT_TRUE(area.SmoothOffset(ball, CSmoothingParameters::DrawingDefaults()));
  db->SetLogSink(std::make_unique<CLogSink>(CString(u"test")));
  CLogLineCollector log;
  db->GetLogSink()->AttachReceiver(&log);
  CThreadDatabaseScope scope(db.get());

  CAreaEdgeWalker view;
  std::size_t record = 0;
  for (; record < area.Edges().size(); ++record) {
    if (!(area.EdgeFlags()[record] & AreaEdgeFlag::ForwardSmoothed)) continue;
    view.Init(area.Edges()[record]);
    if (view.c) break;
  }
  ASSERT_LT(record, area.Edges().size());
  const auto smoothed = [&](const CVector3f* v) {
    return drop_oracle::D(area.OffsetVertices()[static_cast<std::size_t>(v - area.Vertices())]);
  };
  const CVector3d middle = (smoothed(view.a) + smoothed(view.b) + smoothed(view.c)) * (1.0 / 3.0);
  const drop_oracle::Triangle plain{{*view.a, *view.b, *view.c}};
  const std::optional<double> full = drop_oracle::InsideDrop({4.0, 4.0}, middle.x, middle.y, plain);
  ASSERT_TRUE(full);

  auto& controls = const_cast<std::vector<CEdgeControl>&>(area.EdgeControls());
  const CEdgeControl own = controls[record];
  struct Case {
    const char* name;
    float shift;
    bool refused;
  };
  const Case cases[] = {{"the smoothing's own control", own.t, false},
                        {"a shift that is not a number", std::numeric_limits<float>::quiet_NaN(), true},
                        {"an infinite shift", std::numeric_limits<float>::infinity(), true},
                        {"an infinite shift backwards", -std::numeric_limits<float>::infinity(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    controls[record].t = c.shift;
    log.Clear();
    CDropCutterQuery q(middle.x, middle.y, -1000.0, ball);
    q.smoothing = true;
    q.DropAtAreaEdge(view, false);
    const std::vector<CLogLineCollector::Line> lines = log.Lines();
    ASSERT_TRUE(std::isfinite(q.z));
    if (!c.refused) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0].text.ToUtf8();
    const std::string lead = "warning: Bad shove quadric at ";
    ASSERT_EQ(text.compare(0, lead.size(), lead), 0) << text;
    const std::size_t comma = text.find(", ", lead.size());
    ASSERT_NE(comma, std::string::npos) << text;
    EXPECT_NEAR(std::stod(text.substr(lead.size(), comma - lead.size())), middle.x, 1e-9) << text;
    EXPECT_NEAR(std::stod(text.substr(comma + 2)), middle.y, 1e-9) << text;
    EXPECT_NEAR(q.z, *full, 1e-9);
  }
  controls[record] = own;
  db->GetLogSink()->DetachReceiver();
}

}  // namespace
