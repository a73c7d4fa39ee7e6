// The Voronoi diagram of pockets against closed forms and a brute-force clearance over every boundary segment.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Machining/Voronoi/VoronoiDiagram.h"
#include "Machining/Voronoi/VoronoiFunctions.h"
#include "Machining/VoronoiFixtures.h"

using namespace voronoi_test;

namespace {

constexpr double kVanishing = 1e6;

struct Built {
  explicit Built(const Pocket& p) : pocket(p), diagram(kVanishing, 1e-4, 1e-4) {
    ok = diagram.BuildWithPerturbation(pocket.store, pocket.Views(), 0.0003);
  }
  Pocket pocket;
  VoronoiDiagram diagram;
  bool ok = false;
};

std::vector<const VoronoiVertex*> LiveVertices(const VoronoiDiagram& d) {
  std::vector<const VoronoiVertex*> out;
  for (const VoronoiVertex& v : d.vertices)
    if (v.kind != VoronoiKind::kRemoved) out.push_back(&v);
  for (const VoronoiVertex& v : d.bottlenecks) out.push_back(&v);
  return out;
}

// Every live edge has both ends and every vertex radius is the brute-force clearance of its position,
// attained by each of its own sites.
void ExpectConsistent(const Built& b) {
  ASSERT_TRUE(b.ok);
  const double tol = 1e-9 * PocketSize(b.pocket) + 2e-7;
  for (const VoronoiEdge& e : b.diagram.edges) {
    if (e.kind == BisectorKind::kNone) continue;
    EXPECT_NE(e.start, nullptr);
    EXPECT_NE(e.end, nullptr);
  }
  for (const VoronoiVertex* v : LiveVertices(b.diagram)) {
    EXPECT_NEAR(v->radius, Clearance(b.pocket, v->pos), tol) << v->pos.x << "," << v->pos.y << " kind " << v->kind;
    for (const VoronoiSite* s : {v->siteA, v->siteB, v->siteC}) {
      if (s) {
        EXPECT_NEAR(s->DistanceTo(v->pos), v->radius, tol);
      }
    }
  }
}

// Points sampled on an edge are as far from its two sites as the edge's clearance, and no site is nearer.
void ExpectEdgesEquidistant(const Built& b, int samples) {
  const double tol = 1e-6 * std::max(1.0, PocketSize(b.pocket));
  for (const VoronoiEdge& e : b.diagram.edges) {
    if (e.kind == BisectorKind::kNone || !e.start || !e.end) continue;
    if (e.kind == BisectorKind::kMidLine || e.kind == BisectorKind::kCircle) {
      for (int k = 0; k <= samples; ++k) {
        const CVector2d p = e.end->pos + (e.start->pos - e.end->pos) * (double(k) / samples);
        EXPECT_NEAR(e.left->DistanceTo(p), e.right->DistanceTo(p), tol);
        EXPECT_NEAR(Clearance(b.pocket, p), e.left->DistanceTo(p), tol);
      }
      continue;
    }
    const double r0 = std::min(e.start->radius, e.end->radius), r1 = std::max(e.start->radius, e.end->radius);
    for (int k = 1; k < samples; ++k) {
      const double r = r0 + (r1 - r0) * k / samples;
      const CVector2d p = e.PointAtRadius(r);
      EXPECT_NEAR(e.left->DistanceTo(p), r, tol);
      EXPECT_NEAR(e.right->DistanceTo(p), r, tol);
      EXPECT_NEAR(Clearance(b.pocket, p), r, tol) << "edge kind " << e.kind;
    }
  }
}

// Loose sites on nodes of their own, for the primitives.
struct SiteMaker {
  VoronoiPolygon polygon{GetThreadHeap()};
  VoronoiSite* Segment(CVector2d p, CVector2d q) {
    VoronoiSite* s = polygon.AddSite(polygon.AddNode(7, p), polygon.AddNode(7, q));
    s->SetSegment(p, q);
    return s;
  }
  VoronoiSite* Arc(CVector2d c, double r) {
    VoronoiSite* s = polygon.AddSite(polygon.AddNode(7, c), polygon.AddNode(7, c));
    s->SetArc(c, r);
    return s;
  }
  VoronoiSite* Point(CVector2d c) { return Arc(c, 0.0); }
};

// A corner point (5, 2) opening downwards over the segment y = 0 from x = 0 to 10: their conic's bottleneck is
// (5, 1), radius 1.
struct PointOverSegment : SiteMaker {
  VoronoiSite* point = Point({5, 2});
  VoronoiSite* segment = Segment({0, 0}, {10, 0});
  PointOverSegment() {
    point->StartNode()->dir = {-1, -1};
    point->EndNode()->dir = {1, -1};
  }
};

TEST(VoronoiSite, ParamOfSnapsOnlyWithinTheTolerance) {
  VoronoiPolygon polygon(GetThreadHeap());
  BoundaryNode* a = polygon.AddNode(VoronoiKind::kCorner, {0, 0});
  BoundaryNode* b = polygon.AddNode(VoronoiKind::kCorner, {1, 0});
  VoronoiSite* s = polygon.AddSite(a, b);
  s->SetSegment(a->pos, b->pos);
  EXPECT_EQ(s->ParamOf({-5e-11, 1}), 0.0);
  EXPECT_NEAR(s->ParamOf({-2e-10, 1}), -2e-10, 1e-24);
  EXPECT_EQ(s->ParamOf({1 + 5e-11, 3}), 1.0);
  EXPECT_EQ(s->normalOrCentre, CVector2d(0, 1));
}

TEST(VoronoiEdge, BisectorKindsOfSitePairs) {
  SiteMaker m;
  const auto segment = [&](CVector2d p, CVector2d q) { return m.Segment(p, q); };
  const auto arc = [&](CVector2d c, double r) { return m.Arc(c, r); };
  VoronoiEdge e;
  // Facing parallel lines 2 apart: the mid-line at half width 1.
  e.SetBisector(segment({0, 0}, {1, 0}), segment({1, 2}, {0, 2}), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kMidLine);
  EXPECT_DOUBLE_EQ(std::hypot(e.data[2], e.data[3]), 1.0);
  EXPECT_DOUBLE_EQ(e.data[1], 1.0);
  e.SetBisector(segment({0, 0}, {1, 0}), segment({0, 2}, {1, 2}), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kNone);
  // Lines crossing beyond the vanishing distance count as parallel.
  e.SetBisector(segment({0, 0}, {1, 0}), segment({1, 2}, {0, 2 + 1e-7}), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kMidLine);
  e.SetBisector(segment({0, 0}, {1, 0}), segment({1, 1}, {0, 2}), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kLine);
  e.SetBisector(arc({5, 1}, 3), arc({5, 1}, -1), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kCircle);
  EXPECT_EQ(e.data[0], 7.0);
  e.SetBisector(arc({5, 1}, 3), arc({5, 1}, 1), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kNone);
  e.SetBisector(arc({5, 1}, 0), segment({0, 0}, {1, 0}), kVanishing);
  EXPECT_EQ(e.kind, BisectorKind::kConic);
}

TEST(VoronoiSolvers, ClosedFormCircles) {
  SiteMaker m;
  const auto point = [&](CVector2d c) { return m.Point(c); };
  const auto segment = [&](CVector2d p, CVector2d q) { return m.Segment(p, q); };
  VertexCandidates out;
  SolveThreePoints(out, *point({0, 0}), *point({2, 0}), *point({0, 2}));
  ASSERT_EQ(out.count, 1);
  EXPECT_NEAR(out.pos1.x, 1.0, 1e-15);
  EXPECT_NEAR(out.pos1.y, 1.0, 1e-15);
  EXPECT_NEAR(out.radius1, std::sqrt(2.0), 1e-15);
  SolveThreePoints(out, *point({0, 0}), *point({1, 1}), *point({2, 2}));
  EXPECT_EQ(out.count, 0);
  // Facing lines 4 apart: every circle between them has radius 2.
  SolveSegmentSegmentArc(out, *segment({0, 0}, {1, 0}), *segment({1, 4}, {0, 4}), *point({3, 1}));
  ASSERT_EQ(out.count, 2);
  EXPECT_DOUBLE_EQ(out.radius1, 2.0);
  EXPECT_DOUBLE_EQ(out.radius2, 2.0);
  for (const CVector2d& c : {out.pos1, out.pos2}) EXPECT_NEAR(std::hypot(c.x - 3, c.y - 1), 2.0, 1e-12);
  // A segment and two points: the circles through both points touching y = 0.
  SolveSegmentArcArc(out, *segment({0, 0}, {1, 0}), *point({-1, 2}), *point({1, 2}), 100.0);
  ASSERT_GE(out.count, 1);
  const double r = out.count == 2 && std::fabs(out.pos2.x) < std::fabs(out.pos1.x) ? out.radius2 : out.radius1;
  EXPECT_NEAR(r, 1.25, 1e-12);  // centre (0, 1.25): 1.25^2 = 1 + 0.75^2
}

// A gap between a long floor and a roof rising by 0.03 over 30, closed by a corner point: from a centre and radius
// off by about a hundredth, the steps meet all three sites to the last digits.
TEST(VoronoiSolvers, PolishMeetsThreeSitesFromARoughStart) {
  SiteMaker m;
  const VoronoiSite* floor = m.Segment({0, 0}, {30, 0});
  const VoronoiSite* roof = m.Segment({30, 1.03}, {0, 1});
  const VoronoiSite* corner = m.Point({10.5, 0.5});
  CVector2d centre(10.0001, 0.49998);
  double radius = 0.50003;
  ASSERT_GT(std::fabs(roof->DistanceTo(centre) - radius), 1e-5);
  ASSERT_TRUE(PolishTangentCircle(centre, radius, *floor, *roof, *corner));
  for (const VoronoiSite* s : {floor, roof, corner}) EXPECT_NEAR(s->DistanceTo(centre), radius, 1e-13);
  EXPECT_NEAR(radius, 0.505, 0.002);
}

TEST(VoronoiSolvers, PolishRefusesThreeParallelLines) {
  SiteMaker m;
  CVector2d centre(5, 1);
  double radius = 1;
  EXPECT_FALSE(PolishTangentCircle(centre, radius, *m.Segment({0, 0}, {10, 0}), *m.Segment({10, 2}, {0, 2}),
                                   *m.Segment({0, 4}, {10, 4})));
}

TEST(VoronoiFunctions, BottleneckOfTwoPointsAndOfAMidLine) {
  SiteMaker m;
  VoronoiSite* p = m.Point({0, 0});
  VoronoiSite* q = m.Point({6, 0});
  VoronoiVertex top, bottom;
  top.pos = {3, 5}, bottom.pos = {3, -5};
  top.radius = bottom.radius = std::hypot(3.0, 5.0);
  VoronoiEdge e;
  e.SetBisector(p, q, kVanishing);
  e.start = &top, e.end = &bottom;
  VoronoiVertex record;
  EdgeBottleneck(record, e, 1e-4);
  EXPECT_DOUBLE_EQ(record.radius, 3.0);
  EXPECT_EQ(record.pos, CVector2d(3, 0));

  VoronoiPolygon lines(GetThreadHeap());
  BoundaryNode* a0 = lines.AddNode(7, {0, 0});
  BoundaryNode* a1 = lines.AddNode(7, {10, 0});
  BoundaryNode* b0 = lines.AddNode(7, {10, 2.2});
  BoundaryNode* b1 = lines.AddNode(7, {0, 2.2});
  VoronoiSite* s1 = lines.AddSite(a0, a1);
  s1->SetSegment(a0->pos, a1->pos);
  VoronoiSite* s2 = lines.AddSite(b0, b1);
  s2->SetSegment(b0->pos, b1->pos);
  VoronoiVertex u, w;
  u.pos = {2, 1.1}, u.radius = 1.0, u.siteA = s1, u.paramA = 0.2, u.siteB = s2, u.paramB = 0.8;
  w.pos = {8, 1.1}, w.radius = 1.2, w.siteA = s1, w.paramA = 0.8, w.siteB = s2, w.paramB = 0.2;
  VoronoiEdge mid;
  mid.SetBisector(s1, s2, kVanishing);
  ASSERT_EQ(mid.kind, BisectorKind::kMidLine);
  mid.start = &u, mid.end = &w;
  EXPECT_TRUE(EdgeBottleneck(record, mid, 1e-4));
  EXPECT_DOUBLE_EQ(record.radius, 1.1);
  EXPECT_NEAR(record.pos.x, 5.0, 1e-15);
}

// A conic's bottleneck within the tolerance of an end but strictly inside the edge counts, unless either end is a
// junction of a conic, a ray and a parallel bisector.
TEST(VoronoiFunctions, BottleneckNearAConicEndAtAJunctionIsNone) {
  PointOverSegment m;
  VoronoiSite* point = m.point;
  VoronoiSite* segment = m.segment;
  // The bottleneck is (5, 1), radius 1; the start lies 5e-5 from it, inside the 1e-4 tolerance.
  const double at = point->ParamOf({5, 1});
  ASSERT_GT(at, 0.1);
  ASSERT_LT(at, 0.9);
  VoronoiVertex start, end;
  start.pos = {5, 1 + 5e-5}, start.radius = 1.0;
  start.siteA = point, start.paramA = at - 0.1, start.siteB = segment, start.paramB = 0.4;
  end.pos = {8, 2.5}, end.radius = 2.5;
  end.siteA = point, end.paramA = at + 0.1, end.siteB = segment, end.paramB = 0.6;
  VoronoiEdge conic, ray, midLine, line;
  conic.kind = BisectorKind::kConic, conic.left = point, conic.right = segment;
  conic.start = &start, conic.end = &end;
  ray.kind = BisectorKind::kRay, midLine.kind = BisectorKind::kMidLine, line.kind = BisectorKind::kLine;
  struct Case {
    const char* name;
    VoronoiVertex* junction;
    VoronoiEdge* parallel;
    bool bottleneck;
  };
  const Case cases[] = {
      {"no junction", nullptr, nullptr, true},
      {"junction at the start", &start, &midLine, false},
      {"junction at the end", &end, &midLine, false},
      {"conic and ray without a parallel bisector", &start, &line, true},
  };
  for (const Case& c : cases) {
    // The conic leaves the start by slot 3 and reaches the end by slot 0; the junction's other edges fill two more.
    start.edge[0] = start.edge[1] = end.edge[1] = end.edge[3] = nullptr;
    start.edge[3] = end.edge[0] = &conic;
    if (c.junction == &start) start.edge[0] = &ray, start.edge[1] = c.parallel;
    if (c.junction == &end) end.edge[1] = &ray, end.edge[3] = c.parallel;
    VoronoiVertex record;
    EXPECT_EQ(EdgeBottleneck(record, conic, 1e-4), c.bottleneck) << c.name;
    EXPECT_DOUBLE_EQ(record.radius, 1.0) << c.name;
  }
}

// A conic's bottleneck (5, 1) counts only when it lies within the edge's range on both of its sites, whichever
// side the point and the segment are on.
TEST(VoronoiFunctions, BottleneckOutsideTheEdgeOnEitherSiteIsNone) {
  PointOverSegment m;
  VoronoiSite* point = m.point;
  VoronoiSite* segment = m.segment;
  const double onPoint = point->ParamOf({5, 1}), onSegment = 0.5;
  struct Case {
    const char* name;
    bool pointLeft;
    double pointShift, segmentShift;  // moves both ends' ranges past the bottleneck's parameter
    bool bottleneck;
  };
  const Case cases[] = {
      {"point left, inside both", true, 0.0, 0.0, true},
      {"point left, outside on the point", true, 0.2, 0.0, false},
      {"point left, outside on the segment", true, 0.0, 0.2, false},
      {"segment left, inside both", false, 0.0, 0.0, true},
      {"segment left, outside on the point", false, 0.2, 0.0, false},
      {"segment left, outside on the segment", false, 0.0, 0.2, false},
  };
  for (const Case& c : cases) {
    VoronoiVertex start, end;
    start.pos = {3, 1.5}, start.radius = 1.5;
    end.pos = {7, 1.5}, end.radius = 1.5;
    VoronoiVertex* ends[2] = {&start, &end};
    for (int k = 0; k < 2; ++k) {
      const double side = k == 0 ? -0.1 : 0.1;
      VoronoiVertex* v = ends[k];
      v->siteA = point, v->paramA = onPoint + side + c.pointShift;
      v->siteB = segment, v->paramB = onSegment + side + c.segmentShift;
    }
    VoronoiEdge conic;
    conic.kind = BisectorKind::kConic;
    conic.left = c.pointLeft ? point : segment;
    conic.right = c.pointLeft ? segment : point;
    conic.start = &start, conic.end = &end;
    VoronoiVertex record;
    EXPECT_EQ(EdgeBottleneck(record, conic, 1e-4), c.bottleneck) << c.name;
    if (!c.bottleneck) continue;
    EXPECT_DOUBLE_EQ(record.radius, 1.0) << c.name;
    EXPECT_EQ(record.paramA, c.pointLeft ? onPoint : onSegment) << c.name;
    EXPECT_EQ(record.paramB, c.pointLeft ? onSegment : onPoint) << c.name;
  }
}

TEST(VoronoiFunctions, MinimumClearanceOfASquareIsItsSide) {
  const Pocket p = MakePocket({Rectangle(0, 0, 10, 10)});
  EXPECT_DOUBLE_EQ(MinimumClearance(p.store, p.Views()), 10.0);
}

// Every vertex against every segment it is not an end of, on random pockets with holes and on walls sampled so
// densely that a strip along one axis holds a whole side.
TEST(VoronoiFunctions, MinimumClearanceMatchesEveryVertexAgainstEverySegment) {
  std::vector<Pocket> pockets;
  for (int seed = 0; seed < 16; ++seed) pockets.push_back(StarWithHoles(seed));
  const auto denseSquare = [](int perSide, double holeGap) {
    Ring outer;
    for (int s = 0; s < 4; ++s)
      for (int i = 0; i < perSide; ++i) {
        const double t = 100.0 * i / perSide;
        const CVector2d side[4] = {{t, 0}, {100, t}, {100 - t, 100}, {0, 100 - t}};
        outer.push_back(side[s]);
      }
    return MakePocket({outer, Rectangle(20, holeGap, 40, 30), Rectangle(holeGap, 50, 30, 70)});
  };
  pockets.push_back(denseSquare(500, 0.125));
  pockets.push_back(denseSquare(40, 0.5));
  for (size_t k = 0; k < pockets.size(); ++k) {
    const Pocket& p = pockets[k];
    double best = 1e300;
    for (const Ring& r : p.rings)
      for (const Ring& q : p.rings)
        for (const CVector2d& v : r)
          for (size_t i = 0; i < q.size(); ++i) {
            const CVector2d a = q[i], b = q[(i + 1) % q.size()];
            if (v == a || v == b) continue;
            best = std::min(best, SegmentDistance(v, a, b));
          }
    EXPECT_NEAR(MinimumClearance(p.store, p.Views()), best, 1e-12 * PocketSize(p)) << "pocket " << k;
  }
}

TEST(VoronoiFunctions, LinkDirectionOfARectangle) {
  const Pocket p = MakePocket({Rectangle(0, 0, 4, 2)});
  VoronoiHeapVector<VoronoiPolygon> polygons{HeapAllocator<VoronoiPolygon>(GetThreadHeap())};
  polygons.emplace_back(GetThreadHeap());
  polygons[0].BuildFromProfile(p.store, p.Views()[0], false, kVanishing, 0.0);
  const CVector2d v = ChooseLinkDirection(polygons, 1);
  const double len = std::hypot(0.62105767601, 0.37894232399);
  EXPECT_NEAR(v.x, 0.62105767601 / len, 1e-12);
  EXPECT_NEAR(v.y, 0.37894232399 / len, 1e-12);
}

TEST(VoronoiBuild, SquareHasItsVerticesAtTheCentre) {
  const Built b(MakePocket({Rectangle(-3, -3, 3, 3)}));
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.diagram.attempts, 1);
  int count = 0;
  for (const VoronoiVertex* v : LiveVertices(b.diagram)) {
    EXPECT_NEAR(v->pos.x, 0.0, 1e-12);
    EXPECT_NEAR(v->pos.y, 0.0, 1e-12);
    EXPECT_NEAR(v->radius, 3.0, 1e-12);
    ++count;
  }
  EXPECT_GE(count, 1);
  ExpectConsistent(b);
}

struct RepeatCase {
  const char* name;
  Ring ring;
};

class VoronoiRepeatedPoints : public testing::TestWithParam<RepeatCase> {};

// A word repeating the point before it adds no side: the square builds at once with its vertices at the centre.
TEST_P(VoronoiRepeatedPoints, AddNoSide) {
  const Built b(MakePocket({GetParam().ring}));
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.diagram.attempts, 1);
  ExpectConsistent(b);
  for (const VoronoiVertex* v : LiveVertices(b.diagram)) {
    EXPECT_NEAR(v->pos.x, 0.0, 1e-12);
    EXPECT_NEAR(v->pos.y, 0.0, 1e-12);
    EXPECT_NEAR(v->radius, 3.0, 1e-12);
  }
  int sides = 0;
  for (const VoronoiSite& s : b.diagram.polygons[0].sites) sides += s.start != nullptr;
  EXPECT_EQ(sides, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Squares, VoronoiRepeatedPoints,
    testing::Values(RepeatCase{"DoubledCorner", {{-3, -3}, {3, -3}, {3, -3}, {3, 3}, {-3, 3}}},
                    RepeatCase{"DoubledFirstPoint", {{-3, -3}, {-3, -3}, {3, -3}, {3, 3}, {-3, 3}}},
                    RepeatCase{"ClosingPointRepeated", {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}}},
                    RepeatCase{"TripledCorner", {{-3, -3}, {3, -3}, {3, 3}, {3, 3}, {3, 3}, {-3, 3}}}),
    [](const testing::TestParamInfo<RepeatCase>& info) { return std::string(info.param.name); });

// Doubled corners on random outlines and holes, reflex corners among them.
TEST(VoronoiBuild, DoubledCornersOfRandomStarsAgreeWithBruteForce) {
  for (int seed = 1; seed <= 12; ++seed) {
    Pocket source = StarWithHoles(seed);
    std::vector<Ring> rings;
    for (const Ring& r : source.rings) {
      Ring doubled;
      for (size_t i = 0; i < r.size(); ++i) {
        doubled.push_back(r[i]);
        if (i % 3 == static_cast<size_t>(seed) % 3) doubled.push_back(r[i]);
      }
      rings.push_back(doubled);
    }
    const Built b(MakePocket(rings));
    SCOPED_TRACE(seed);
    EXPECT_EQ(b.diagram.attempts, 1);
    ExpectConsistent(b);
    ExpectEdgesEquidistant(b, 4);
  }
}

// A profile's words, each a point with its marker code; the closing word repeats the first.
struct ProfileWord {
  CVector2d at;
  int marker;
};

// The corners of a ring of words read the plain way, all at once: the distinct points from the last word down
// to word 1, a repeated word folded into the corner before it (its break into the corner's), then a last corner
// repeating the first folded into the first.
struct PlainCorner {
  CVector2d at;
  bool breakAfter, breakHere;
};
std::vector<PlainCorner> PlainCorners(const std::vector<ProfileWord>& words) {
  std::vector<PlainCorner> corners;
  const auto word = [&](size_t position) { return words[position % words.size()]; };
  for (size_t position = words.size(); position >= 1; --position) {
    const ProfileWord w = word(position);
    if (!corners.empty() && w.at == corners.back().at) {
      corners.back().breakAfter = corners.back().breakAfter || w.marker == 4;
      corners.back().breakHere = w.marker == 4;
      continue;
    }
    corners.push_back({w.at, w.marker == 4, w.marker == 4});
  }
  if (corners.size() > 1 && corners.back().at == corners.front().at) {
    corners.front().breakAfter = corners.front().breakAfter || corners.back().breakAfter;
    corners.pop_back();
  }
  return corners;
}

// Repeated words add no corner and hand their breaks on, also the words after the first that repeat its point:
// every side runs between consecutive plain corners with the break of the corner it leaves, and the point site of
// a reflex corner breaks where the side into it does and the corner's own last word does.
TEST(VoronoiPolygon, RepeatedWordsFoldIntoTheirCornerWithTheirBreaks) {
  std::mt19937 random(17);
  for (int ring = 0; ring < 300; ++ring) {
    SCOPED_TRACE(ring);
    std::vector<ProfileWord> words;
    const int corners = 3 + static_cast<int>(random() % 8);
    for (int k = 0; k < corners; ++k) {
      const CVector2d at(static_cast<double>(random() % 41), static_cast<double>(random() % 41));
      if (!words.empty() && at == words.back().at) continue;
      for (int copies = 1 + static_cast<int>(random() % 3); copies > 0; --copies)
        words.push_back({at, random() % 3 == 0 ? 4 : 0});
    }
    // Some rings end on words repeating the first point.
    for (int extra = static_cast<int>(random() % 3); extra > 0 && ring % 2 == 0; --extra)
      words.push_back({words.front().at, random() % 2 == 0 ? 4 : 0});
    const std::vector<PlainCorner> plain = PlainCorners(words);
    if (plain.size() < 3) continue;
    MsArray store;
    GridC profile;
    for (size_t i = 0; i <= words.size(); ++i) {
      const ProfileWord& w = words[i % words.size()];
      store.Append(CVector3f(static_cast<float>(w.at.x), static_cast<float>(w.at.y), 0.0f));
      profile.Append(GridVal::Make(static_cast<int>(i), 0, w.marker));
    }
    profile.closed = true;
    VoronoiPolygon polygon(GetThreadHeap());
    polygon.BuildFromProfile(store, CGridCView(profile), false, kVanishing, 0.0);
    const size_t m = plain.size();
    size_t j = 1;
    std::vector<const VoronoiSite*> sites;
    for (const VoronoiSite& site : polygon.sites) sites.push_back(&site);
    for (size_t k = 0; k < sites.size(); ++k, ++j) {
      ASSERT_LE(j, m);
      const PlainCorner& from = plain[j - 1];
      const PlainCorner& to = plain[j % m];
      ASSERT_FALSE(sites[k]->isArc);
      EXPECT_EQ(sites[k]->start->pos, from.at);
      EXPECT_EQ(sites[k]->end->pos, to.at);
      EXPECT_EQ(sites[k]->breakMarker, from.breakAfter) << "side into corner " << j;
      if (k + 1 < sites.size() && sites[k + 1]->isArc) {
        const VoronoiSite* point = sites[++k];
        EXPECT_EQ(point->normalOrCentre, to.at);
        const bool breakHere = j == m ? words[0].marker == 4 : to.breakHere;
        EXPECT_EQ(point->breakMarker, from.breakAfter && breakHere) << "point site at corner " << j;
      }
    }
    EXPECT_EQ(j, m + 1);
  }
}

// Fewer than three distinct corners enclose nothing: every attempt fails, nothing crashes.
TEST(VoronoiBuild, AnOutlineOfTwoDistinctPointsFails) {
  const Built b(MakePocket({{{0, 0}, {4, 0}, {4, 0}, {0, 0}}}));
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(b.diagram.attempts, 7);
}

// The corners of a regular 1000-gon rounded to single precision move its sides' bisectors apart, so the vertices
// near the centre spread; each is still the centre of an empty circle touching its own sites.
TEST(VoronoiBuild, ThousandGonOfFloatCornersAgreesWithBruteForce) {
  const Built b(MakePocket({RegularPolygon({0, 0}, 1000, 50.0)}));
  ExpectConsistent(b);
  ExpectEdgesEquidistant(b, 2);
}

// A stretch of a finely noisy outline whose narrow slot ends between two reflex corners: the circle where one
// slot wall vanishes touches the far corner within 1e-11, so two vertices fall on one place of the same open
// edge at equal advance. The nearer one must be taken, or the wall never vanishes and the sweep runs dry.
TEST(VoronoiBuild, SlotEndingBetweenTwoReflexCornersBuildsAtOnce) {
  const Ring stretch{{976.677246, 382.531342}, {978.074707, 383.058716}, {976.641541, 382.477814},
                     {976.943665, 382.562561}, {979.037292, 383.358551}, {976.635986, 382.40509},
                     {978.045898, 382.924438}, {978.218872, 382.979675}, {979.505981, 383.45636},
                     {976.972839, 382.442291}, {977.204407, 382.506195}, {977.718018, 382.679077},
                     {977.269409, 382.486053}, {977.171082, 382.424011}, {977.616638, 382.577759},
                     {976.719971, 382.194},      {977.763672, 382.587708}, {980.109253, 383.479675},
                     {979.363831, 383.167542}, {979.939697, 383.358978}, {978.170105, 382.652344},
                     {948.819971, 371.394}};
  const Built b(MakePocket({stretch}));
  EXPECT_EQ(b.diagram.attempts, 1);
  ExpectConsistent(b);
  ExpectEdgesEquidistant(b, 4);
}

struct RectangleCase {
  double w, h;
};

class VoronoiRectangle : public testing::TestWithParam<RectangleCase> {};

// A w x h rectangle (w > h) has one medial segment at radius h/2 from x = h/2 to x = w - h/2.
TEST_P(VoronoiRectangle, MedialSegmentAtHalfTheHeight) {
  const RectangleCase c = GetParam();
  const Built b(MakePocket({Rectangle(0, 0, c.w, c.h)}));
  ExpectConsistent(b);
  double lo = 1e300, hi = -1e300;
  int top = 0;
  for (const VoronoiVertex* v : LiveVertices(b.diagram)) {
    EXPECT_NEAR(v->radius, c.h / 2, 1e-9);
    EXPECT_NEAR(v->pos.y, c.h / 2, 1e-9);
    lo = std::min(lo, v->pos.x), hi = std::max(hi, v->pos.x);
    ++top;
  }
  EXPECT_NEAR(lo, c.h / 2, 1e-9);
  EXPECT_NEAR(hi, c.w - c.h / 2, 1e-9);
  ExpectEdgesEquidistant(b, 8);
}

INSTANTIATE_TEST_SUITE_P(Shapes, VoronoiRectangle,
                         testing::Values(RectangleCase{8, 2}, RectangleCase{100, 10}, RectangleCase{3, 2.5}));

TEST(VoronoiBuild, ReflexCornerOfAnLGetsAPointSite) {
  // L: 10 x 10 with the upper-right 6 x 6 removed; reflex corner at (4, 4).
  const Built b(MakePocket({{{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}}}));
  ExpectConsistent(b);
  int pointSites = 0;
  for (const VoronoiSite& s : b.diagram.polygons[0].sites) {
    if (!s.isArc) continue;
    ++pointSites;
    EXPECT_EQ(s.normalOrCentre, CVector2d(4, 4));
    EXPECT_EQ(s.offsetOrRadius, 0.0);
    EXPECT_EQ(s.start->kind, VoronoiKind::kJoint);
    EXPECT_EQ(s.end->kind, VoronoiKind::kJoint);
    EXPECT_EQ(s.start->pos, s.end->pos);
  }
  EXPECT_EQ(pointSites, 1);
  ExpectEdgesEquidistant(b, 8);
}

TEST(VoronoiBuild, CollinearPointsGiveAPerpendicularRay) {
  const Built b(MakePocket({{{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}}}));
  ExpectConsistent(b);
  bool found = false;
  for (const BoundaryNode& n : b.diagram.polygons[0].nodes) {
    if (n.pos == CVector2d(5, 0) && n.kind == VoronoiKind::kJoint) {
      found = true;
      EXPECT_NEAR(n.dir.x, 0.0, 1e-15);
      EXPECT_NEAR(n.dir.y, 1.0, 1e-15);
      ASSERT_NE(n.edge[0], nullptr);
      EXPECT_EQ(n.edge[0]->kind, BisectorKind::kRay);
    }
  }
  EXPECT_TRUE(found);
}

class VoronoiHoles : public testing::TestWithParam<int> {};

TEST_P(VoronoiHoles, PocketsWithHolesBuildWithEveryEdgeLinked) {
  std::vector<Ring> rings{Rectangle(0, 0, 40, 20)};
  const Ring holes[] = {Rectangle(4, 4, 10, 9), Rectangle(16, 10, 22, 15), Rectangle(28, 3, 33, 12)};
  for (int k = 0; k < GetParam(); ++k) rings.push_back(holes[k]);
  const Built b(MakePocket(rings));
  ExpectConsistent(b);
  ExpectEdgesEquidistant(b, 6);
}

INSTANTIATE_TEST_SUITE_P(Counts, VoronoiHoles, testing::Values(1, 2, 3));

// Star-shaped outlines with reflex corners and 0 to 3 star-shaped holes.
TEST(VoronoiBuild, RandomStarsWithHolesAgreeWithBruteForce) {
  for (int seed = 1; seed <= 40; ++seed) {
    const Built b(StarWithHoles(seed));
    SCOPED_TRACE(seed);
    EXPECT_EQ(b.diagram.attempts, 1);
    ExpectConsistent(b);
    ExpectEdgesEquidistant(b, 4);
  }
}

// Holes whose link ray passes a nearer site just outside the first circle searched: the link went to a farther
// site, and its bridge crossed the outline. Each builds at its first attempt.
TEST(VoronoiBuild, HolesLinkToTheNearestSiteAlongTheirRay) {
  for (int seed : {43, 70, 75, 83, 86, 89, 106, 121}) {
    const Built b(StarWithHoles(seed));
    SCOPED_TRACE(seed);
    EXPECT_EQ(b.diagram.attempts, 1);
    ExpectConsistent(b);
    ExpectEdgesEquidistant(b, 4);
  }
  // A grid of 10 x 10 rectangular holes: every link of a hole in a row passes the corner of the row above.
  const Built grid(SquareWithHoles(10026));
  EXPECT_EQ(grid.diagram.attempts, 1);
  ExpectConsistent(grid);
}

// Stars of hundreds of corners at random radii from 20 to 50: teeth dozens of times longer than the gaps between
// them. The closed forms give the vertex deep in a gap only to a few parts in 10^7; unrefined it was lost, the
// sweep's front never closed, and these built only perturbed, or not at all (214, 508).
TEST(VoronoiBuild, DeepNarrowGapsBuildAtTheFirstAttempt) {
  for (int seed : {113, 146, 214, 351, 404, 508}) {
    const Built b(StarWithHoles(seed));
    SCOPED_TRACE(seed);
    EXPECT_EQ(b.diagram.attempts, 1);
    ExpectConsistent(b);
    ExpectEdgesEquidistant(b, 4);
  }
}

}  // namespace

namespace {

Pocket Chambers() {
  // Two 20 x 20 chambers joined by a channel 4 wide and 10 long: bottleneck radius 2.
  return MakePocket({{{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 12}, {20, 12},
                      {20, 20}, {0, 20}}});
}

struct RegionCase {
  const char* name;
  Pocket (*pocket)();
  double radius;
  int regions;
};

class VoronoiRegionCount : public testing::TestWithParam<RegionCase> {};

TEST_P(VoronoiRegionCount, RegionsAtARadius) {
  const RegionCase c = GetParam();
  Built b(c.pocket());
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.diagram.CountRegions(c.radius), c.regions);
}

Pocket Square() { return MakePocket({Rectangle(-3, -3, 3, 3)}); }

INSTANTIATE_TEST_SUITE_P(
    Pockets, VoronoiRegionCount,
    testing::Values(RegionCase{"SquareBelowHalfWidth", Square, 1.0, 1}, RegionCase{"SquareAbove", Square, 3.5, 0},
                    RegionCase{"ChannelOpen", Chambers, 1.0, 1}, RegionCase{"ChannelClosed", Chambers, 3.0, 2},
                    RegionCase{"AboveBothChambers", Chambers, 10.5, 0}),
    [](const testing::TestParamInfo<RegionCase>& info) { return std::string(info.param.name); });

TEST(VoronoiBuild, ChannelBottleneckLiesOnTheMidLine) {
  Built b(Chambers());
  ExpectConsistent(b);
  bool found = false;
  for (const VoronoiVertex& v : b.diagram.bottlenecks) {
    EXPECT_EQ(v.kind, VoronoiKind::kBottleneck);
    if (std::fabs(v.pos.y - 10.0) < 1e-9 && v.pos.x > 20 && v.pos.x < 30) {
      found = true;
      EXPECT_NEAR(v.radius, 2.0, 1e-12);
    }
  }
  EXPECT_TRUE(found);
}

TEST(VoronoiOffsetRadius, PushedOffCriticalRadiiOnly) {
  Built b(Square());
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.diagram.ChooseOffsetRadius(1.0, 0.002, 1.0), 1.0);
  EXPECT_NEAR(b.diagram.ChooseOffsetRadius(2.999, 0.002, 1.0), 3.002, 1e-12);
  // Blocked up to the limit: the widest gap's midpoint inside the window, here between r0 and the peak.
  EXPECT_NEAR(b.diagram.ChooseOffsetRadius(2.9, 0.2, 0.15), 2.95, 1e-12);
}

TEST(VoronoiPerturbation, MovesOnlyOnePositionParityWithinTheFactor) {
  const Pocket p = MakePocket({RegularPolygon({0, 0}, 9, 10)});
  const CGridCView view = p.Views()[0];
  for (double x : {0.000227, -0.000227}) {
    for (int i = 0; i < view.count; ++i) {
      const CVector2d moved = ProfilePoint(p.store, view, i, x);
      const CVector2d original = ProfilePoint(p.store, view, i, 0.0);
      const int parity = (i == 0 ? view.count - 1 : i) % 2;
      const double shift = std::hypot(moved.x - original.x, moved.y - original.y);
      if ((x > 0) == (parity == 1)) {
        EXPECT_EQ(shift, 0.0) << i;
      }
      EXPECT_LT(shift, std::fabs(x));
      EXPECT_EQ(moved, ProfilePoint(p.store, view, i, x));
    }
  }
}

// Deep spikes: a vertex of three neighbouring sites whose circle holds another part of the outline is refused.
TEST(VoronoiBuild, SpikyStarsAgreeWithBruteForce) {
  for (int seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(100 + seed);
    const Built b(MakePocket({RandomStar(rng, {0, 0}, 30 + 5 * seed, 10, 60)}));
    SCOPED_TRACE(seed);
    ExpectConsistent(b);
    ExpectEdgesEquidistant(b, 3);
  }
}

// A hole outside the outline sees no boundary along the link direction, so every attempt fails; the retries
// are repeatable and the last keeps the sign of its negative factor with the magnitude capped by the clearance.
TEST(VoronoiPerturbation, RetriesAreDeterministicAndCappedInMagnitude) {
  const Pocket p = MakePocket({Rectangle(0, 0, 10, 10), Rectangle(20, 20, 22, 23)});
  const double cap = MinimumClearance(p.store, p.Views()) / std::sqrt(8.0);
  VoronoiDiagram first(kVanishing, 1e-4, 1e-4), second(kVanishing, 1e-4, 1e-4);
  const bool ok1 = first.BuildWithPerturbation(p.store, p.Views(), 10.0);
  const bool ok2 = second.BuildWithPerturbation(p.store, p.Views(), 10.0);
  EXPECT_FALSE(ok1);
  EXPECT_FALSE(ok2);
  EXPECT_EQ(first.attempts, 7);
  EXPECT_EQ(second.attempts, 7);
  EXPECT_GT(cap, 0.0);
  EXPECT_DOUBLE_EQ(first.perturbation, -cap);
  EXPECT_DOUBLE_EQ(second.perturbation, -cap);
}

}  // namespace
