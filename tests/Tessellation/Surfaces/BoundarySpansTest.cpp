// The spans and chains of traced boundaries: walks inside one triangle and across three, spans along edges,
// the cut at the seam of a closed surface, merging of short spans and of spans along one edge, seam
// crossings and chain breaks, whole boundaries traced on a plane and around a cylinder, and a long walk that
// hears the host's stop.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ClosedFormSurfaces.h"
#include "GridMeshes.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "TracedLoops.h"

using namespace surface_testing;

namespace {

// A grid of 4 x 4 values (the 16 trimming loops resample it), every cell split along diagonal B.
ParamMesh Grid(EvaSurface& surface, int loops = 16, double tolerance = 0.01) {
  return TriangulatedGrid(surface, tolerance, loops);
}

using Store = Templ_MsArray<std::allocator<float>>;

HeapVector<PlacedPoint> Place(ParamBoundaryTracer& tracer, ParamMesh& mesh, EvaSurface& s,
                              std::initializer_list<std::pair<double, double>> points, bool withParameters = true,
                              double curveTolerance = 0.001) {
  Store store;
  HeapVector<CVector2d> parameters;
  for (auto [u, v] : points) {
    store.Append(ToVector3f(s.PointAt(u, v)));
    if (withParameters) parameters.push_back({u, v});
  }
  HeapVector<PlacedPoint> placed;
  CProgressScope progress = CProgressScope::ConstructSilent();
  tracer.PlaceBoundary(mesh, s, store.View(), parameters, curveTolerance, 0.01, progress, placed);
  return placed;
}

ParamVertex Vertex(double u, double v) {
  ParamVertex p;
  p.u = u, p.v = v;
  p.x = static_cast<float>(u), p.y = static_cast<float>(v);
  return p;
}

BoundarySpan Span(std::int32_t a, std::int32_t b) {
  BoundarySpan s;
  s.startVertex = a, s.endVertex = b;
  return s;
}

}  // namespace

TEST(BoundarySpans, ASegmentInsideOneTriangleIsOneSpanAndAcrossThreeIsThree) {
  auto plane = Plane();
  ParamMesh mesh = Grid(*plane);
  ASSERT_EQ(mesh.vertices.size(), 16u);
  ParamBoundaryTracer tracer;
  HeapVector<PlacedPoint> placed = Place(tracer, mesh, *plane, {{0.05, 0.1}, {0.15, 0.05}});
  HeapVector<BoundarySpan> spans;
  tracer.WalkSegment(spans, placed[0], placed[1]);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].triangle, placed[0].triangle);
  EXPECT_FALSE(spans[0].alongEdge);

  // At v = 0.1 from u = 0.05 to 0.45: across the first cell's diagonal and the side u = 1/3.
  placed = Place(tracer, mesh, *plane, {{0.05, 0.1}, {0.45, 0.1}});
  spans.clear();
  tracer.WalkSegment(spans, placed[0], placed[1]);
  EXPECT_FALSE(tracer.failed);
  ASSERT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0].triangle, placed[0].triangle);
  EXPECT_TRUE(spans[1].startOnSide && spans[1].endOnSide);
  EXPECT_NEAR(spans[1].start.u, 1.0 / 3 - 0.1, 1e-6);
  EXPECT_NEAR(spans[1].end.u, 1.0 / 3, 1e-6);
  EXPECT_EQ(spans[2].triangle, placed[1].triangle);
  for (std::size_t k = 1; k < spans.size(); ++k) EXPECT_EQ(spans[k].start.u, spans[k - 1].end.u);
}

TEST(BoundarySpans, PointsAtOneVertexGiveNoSpanAndAtTwoCornersASpanAlongTheirEdge) {
  auto plane = Plane();
  ParamMesh mesh = Grid(*plane);
  ParamBoundaryTracer tracer;
  HeapVector<PlacedPoint> placed = Place(tracer, mesh, *plane, {{1.0 / 3, 1.0 / 3}, {2.0 / 3, 1.0 / 3}});
  ASSERT_TRUE(placed[0].atCorner);
  ASSERT_TRUE(placed[1].atCorner);
  HeapVector<BoundarySpan> spans;
  tracer.WalkSegment(spans, placed[0], placed[0]);
  EXPECT_TRUE(spans.empty());
  tracer.WalkSegment(spans, placed[0], placed[1]);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(spans[0].alongEdge);
  EXPECT_TRUE(mesh.edges[spans[0].edge].Joins(placed[0].corner, placed[1].corner));
  EXPECT_EQ(spans[0].startVertex, placed[0].corner);
  EXPECT_EQ(spans[0].endVertex, placed[1].corner);
}

TEST(BoundarySpans, ASegmentNearBothSidesOfTheSeamIsCutAtTheSeam) {
  // A cylinder closed in u over the unit box.
  auto cylinderSurface = UnitCylinder();
  ClosedFormSurface& cylinder = *cylinderSurface;
  ParamMesh mesh = Grid(cylinder, 0, 0.05);
  ASSERT_TRUE(mesh.uClosed);
  ParamBoundaryTracer tracer;
  HeapVector<PlacedPoint> placed = Place(tracer, mesh, cylinder, {{0.05, 0.2}, {0.95, 0.6}}, false);
  ASSERT_GE(placed.size(), 2u);
  ASSERT_NEAR(placed[0].u, 0.05, 1e-3);
  ASSERT_NEAR(placed[1].u, 0.95, 1e-3);
  CTessToleranceCheck locator(CVector2d{1, 1});
  for (const ParamTriangle& t : mesh.triangles)
    locator.AddTriangleWithParameters(mesh.vertices[t.c0].Point(), mesh.vertices[t.c1].Point(),
                                      mesh.vertices[t.c2].Point(), mesh.VertexParam(t.c0), mesh.VertexParam(t.c1),
                                      mesh.VertexParam(t.c2));
  HeapVector<BoundarySpan> spans;
  tracer.MakeSegmentSpans(locator, spans, placed[0], placed[1]);
  EXPECT_FALSE(tracer.failed);
  bool cut = false;
  for (const BoundarySpan& s : spans) {
    EXPECT_LT(std::abs(s.end.u - s.start.u), 0.5);
    if (s.end.u == 0.0) {
      cut = true;
      EXPECT_NEAR(s.end.v, (placed[0].v + placed[1].v) / 2, 1e-3);
    }
  }
  EXPECT_TRUE(cut);
  // From 0.3 to 0.7 the segment runs across the box.
  HeapVector<PlacedPoint> middle = Place(tracer, mesh, cylinder, {{0.3, 0.2}, {0.7, 0.6}}, false);
  spans.clear();
  tracer.MakeSegmentSpans(locator, spans, middle[0], middle[1]);
  for (const BoundarySpan& s : spans) EXPECT_NE(s.end.u, 0.0);
  EXPECT_NEAR(spans.back().end.u, middle[1].u, 1e-9);
}

TEST(BoundarySpans, ShortSpansFoldIntoTheirNeighbourAndSpansAlongOneEdgeBecomeOne) {
  ParamMesh mesh;
  mesh.uMax = mesh.vMax = 1;
  for (auto [u, v] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}) mesh.vertices.push_back(Vertex(u, v));
  const std::int32_t e01 = mesh.AddEdge(0, 1), e12 = mesh.AddEdge(1, 2), e20 = mesh.AddEdge(2, 0);
  mesh.AddTriangle(0, 1, 2, e12, e20, e01);
  ParamBoundaryTracer tracer;
  tracer.mesh = &mesh;
  tracer.curveTolerance = 0.01;
  auto inside = [](double u0, double v0, double u1, double v1) {
    BoundarySpan s;
    s.triangle = 0;
    s.start = Vertex(u0, v0), s.end = Vertex(u1, v1);
    return s;
  };
  HeapVector<BoundarySpan> spans, out;
  spans.push_back(inside(0.5, 0.1, 0.6, 0.2));
  spans.push_back(inside(0.6, 0.2, 0.601, 0.2));  // 0.001 long
  spans.push_back(inside(0.601, 0.2, 0.5, 0.1));
  tracer.CreateBoundarySpans(spans, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].end.u, 0.601);
  // Mesh vertices are made for the span ends.
  EXPECT_GE(out[0].startVertex, 3);
  EXPECT_EQ(out[0].endVertex, out[1].startVertex);

  HeapVector<BoundarySpan> along, joined;
  for (auto [a, b] : {std::pair{0.0, 0.4}, {0.4, 1.0}}) {
    BoundarySpan s;
    s.alongEdge = 1;
    s.edge = e01;
    s.startOnSide = s.endOnSide = 1;
    s.startEdge = s.endEdge = e01;
    s.start = Vertex(a, 0), s.end = Vertex(b, 0);
    along.push_back(s);
  }
  along.push_back(inside(1.0, 0.0, 0.5, 0.1));
  along.push_back(inside(0.5, 0.1, 0.0, 0.0));
  tracer.CreateBoundarySpans(along, joined);
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_TRUE(joined[0].alongEdge);
  EXPECT_EQ(joined[0].start.u, 0.0);
  EXPECT_EQ(joined[0].end.u, 1.0);
}

TEST(BoundarySpans, OneSeamJumpIsAnOddCrossingTwoAreNotAndAPoleCancelsIt) {
  ParamMesh mesh;
  mesh.uMax = mesh.vMax = 1;
  mesh.uClosed = true;
  // 0 (0, .5), 1 (.5, .5), 2 (1, .5), 3 (.5, .8), 4 (1, .8), 5 (.5, 1)
  for (auto [u, v] : {std::pair{0.0, 0.5}, {0.5, 0.5}, {1.0, 0.5}, {0.5, 0.8}, {1.0, 0.8}, {0.5, 1.0}})
    mesh.vertices.push_back(Vertex(u, v));
  ParamBoundaryTracer tracer;
  tracer.mesh = &mesh;
  tracer.curveTolerance = 0.001;
  HeapVector<WorkGridC> chains;
  bool odd = false;

  HeapVector<BoundarySpan> around;
  around.push_back(Span(0, 1));
  around.push_back(Span(1, 2));
  tracer.BuildChains(around, chains, odd);
  EXPECT_TRUE(odd);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].count, 3);

  HeapVector<BoundarySpan> twice;
  for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {0, 3}, {3, 2}}) twice.push_back(Span(a, b));
  chains.clear();
  tracer.BuildChains(twice, chains, odd);
  EXPECT_FALSE(odd);
  // The jump from 2 back to 0 breaks the records into two chains.
  EXPECT_EQ(chains.size(), 2u);

  mesh.vMaxDegenerate = true;
  HeapVector<BoundarySpan> pole;
  for (auto [a, b] : {std::pair{0, 1}, {1, 5}, {5, 2}}) pole.push_back(Span(a, b));
  chains.clear();
  tracer.BuildChains(pole, chains, odd);
  EXPECT_FALSE(odd);
}

TEST(BoundarySpans, ASquareTracedOnAPlaneGivesOneClosedChainOfEmbeddedSpans) {
  auto plane = Plane();
  ParamMesh mesh = Grid(*plane);
  ParamBoundaryTracer tracer;
  Store store;
  HeapVector<CVector2d> parameters;
  for (auto [u, v] : {std::pair{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}}) {
    store.Append(ToVector3f(plane->PointAt(u, v)));
    parameters.push_back({u, v});
  }
  HeapVector<BoundarySpan> spans;
  HeapVector<WorkGridC> chains;
  bool odd = true, along = true, failed = true;
  CProgressScope progress = CProgressScope::ConstructSilent();
  tracer.TraceBoundary(mesh, *plane, store.View(), parameters, 0.001, 0.01, spans, chains, odd, along, failed,
                       progress);
  EXPECT_FALSE(failed);
  EXPECT_FALSE(odd);
  EXPECT_FALSE(along);
  ASSERT_FALSE(spans.empty());
  for (std::size_t k = 0; k < spans.size(); ++k) {
    EXPECT_GE(spans[k].startVertex, 0);
    EXPECT_EQ(spans[k].startVertex, spans[(k + spans.size() - 1) % spans.size()].endVertex) << k;
  }
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0].count, static_cast<std::int32_t>(spans.size()) + 1);
  // The chain's length in (u, v) is the square's perimeter.
  double length = 0;
  for (const BoundarySpan& s : spans) length += std::hypot(s.end.u - s.start.u, s.end.v - s.start.v);
  EXPECT_NEAR(length, 2.4, 1e-6);
}

TEST(BoundarySpans, ALoopAroundACylinderCrossesTheSeamOnce) {
  auto cylinderSurface = UnitCylinder();
  ClosedFormSurface& cylinder = *cylinderSurface;
  ParamMesh mesh = Grid(cylinder, 0, 0.05);
  ASSERT_TRUE(mesh.uClosed);
  ParamBoundaryTracer tracer;
  Store store;
  HeapVector<CVector2d> parameters;
  for (int k = 0; k <= 20; ++k) {
    const double u = k / 20.0;
    store.Append(ToVector3f(cylinder.PointAt(u, 0.5)));
    parameters.push_back({u, 0.5});
  }
  HeapVector<BoundarySpan> spans;
  HeapVector<WorkGridC> chains;
  bool odd = false, along = true, failed = true;
  CProgressScope progress = CProgressScope::ConstructSilent();
  tracer.TraceBoundary(mesh, cylinder, store.View(), parameters, 0.001, 0.05, spans, chains, odd, along, failed,
                       progress);
  EXPECT_FALSE(failed);
  EXPECT_FALSE(along);
  EXPECT_FALSE(spans.empty());
  EXPECT_TRUE(odd);
  // No span runs across the box: every piece stays within a cell's width in u.
  for (const BoundarySpan& s : spans) EXPECT_LT(std::abs(s.end.u - s.start.u), 0.2);
}

TEST(BoundarySpans, PointsOnTheFarSideOfTheSeamFollowTheBoundaryUnlessAtAPoleBeyondMid) {
  auto cylinderSurface = UnitCylinder();
  ClosedFormSurface& cylinder = *cylinderSurface;
  ParamMesh mesh = Grid(cylinder, 0, 0.05);
  ASSERT_TRUE(mesh.uClosed);
  ParamBoundaryTracer tracer;
  Place(tracer, mesh, cylinder, {{0.3, 0.3}, {0.4, 0.4}});
  BoundarySpan last;
  last.end = Vertex(0.0, 0.3);
  auto point = [](double u, double v) {
    PlacedPoint p;
    p.u = u, p.v = v;
    return p;
  };
  HeapVector<PlacedPoint> placed;
  for (auto [u, v] : {std::pair{0.0, 0.3}, {1.0, 0.35}, {1.0, 0.4}, {0.2, 0.5}}) placed.push_back(point(u, v));
  tracer.KeepSeamSide(last, placed, 1);
  EXPECT_FALSE(tracer.failed);
  EXPECT_EQ(placed[1].u, 0.0);
  EXPECT_EQ(placed[2].u, 0.0);
  EXPECT_TRUE(placed[1].onSide);
  EXPECT_NE(placed[1].edge, -1);
  EXPECT_EQ(placed[3].u, 0.2);

  // At a pole (a degenerate v side) with the same v as the point before, and the boundary going on beyond mid.
  mesh.vMaxDegenerate = true;
  last.end = Vertex(0.0, 1.0);
  HeapVector<PlacedPoint> pole;
  for (auto [u, v] : {std::pair{0.0, 1.0}, {1.0, 1.0}, {0.7, 0.8}}) pole.push_back(point(u, v));
  tracer.KeepSeamSide(last, pole, 1);
  EXPECT_EQ(pole[1].u, 1.0);
}

namespace {

// A run status that asks the run to stop once the trace's spans stage opens, after every point is placed.
class StopAtSpans : public CProgressStatus {
public:
  explicit StopAtSpans(bool ask) : ask_(ask) {}
  bool IsStopRequested() override { return stop_; }
  void SetPercent(int, bool) noexcept override {}
  void StageOpened(const CProgressScope&, const CProgressScope&, int stageNameId) noexcept override {
    if (ask_ && stageNameId == ToInt(MessageId::StageMakeSpansStage)) stop_ = true;
  }

private:
  bool ask_, stop_ = false;
};

}  // namespace

// A square boundary of five points on a finely gridded sphere patch: each side walks across hundreds of
// triangles, the trace a damaged database can make take minutes. A stop asked as the walk begins ends it with
// the stop; a run never asked to stop traces it to the end.
TEST(BoundarySpans, ALongWalkHearsTheStop) {
  auto sphere = SpherePatch();
  const ParamMesh fine = Grid(*sphere, 0, 1e-4);
  Store store;
  HeapVector<CVector2d> parameters;
  for (auto [u, v] : {std::pair{0.05, 0.05}, {1.5, 0.05}, {1.5, 1.0}, {0.05, 1.0}, {0.05, 0.05}}) {
    store.Append(ToVector3f(sphere->PointAt(u, v)));
    parameters.push_back({u, v});
  }
  static CTimerCategory category{CTimerCategory::kPrimaryNameId};
  for (bool ask : {true, false}) {
    ParamMesh mesh = fine;
    ParamBoundaryTracer tracer;
    HeapVector<BoundarySpan> spans;
    HeapVector<WorkGridC> chains;
    bool odd = false, along = false, failed = false;
    StopAtSpans status(ask);
    CProgressScope root(&status, category);
    auto trace = [&] {
      tracer.TraceBoundary(mesh, *sphere, store.View(), parameters, 0.001, 0.01, spans, chains, odd, along, failed,
                           root);
    };
    if (ask) {
      EXPECT_THROW(trace(), CPlanTerminationException);
    } else {
      trace();
      EXPECT_FALSE(failed);
      EXPECT_GT(spans.size(), 1000u) << fine.triangles.size();
    }
  }
}


// A boundary across a hole in its mesh never reaches the far side of the hole: its walk cycles at the hole's
// edge up to the step limit, each step at a vertex looking up that vertex's triangles among some 300,000. The
// trace ends, failed, with no spans and no chains, so that the caller can retry; a loop beside the hole on the
// same mesh is traced whole.
TEST(BoundarySpans, ABoundaryAcrossAHoleInItsMeshEndsItsTraceFailed) {
  auto plane = Plane();
  const ParamMesh holed = PlaneWithAHole(*plane, 400, 0.4, 0.6);
  ASSERT_GT(holed.triangles.size(), 300000u);
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> loop;
    bool fails;
  };
  const Case cases[] = {
      {"across the hole", {{0.1, 0.5}, {0.9, 0.5}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.5}}, true},
      {"beside the hole", {{0.1, 0.7}, {0.9, 0.7}, {0.9, 0.9}, {0.1, 0.9}, {0.1, 0.7}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamMesh mesh = holed;
    const TracedLoop traced = TraceLoop(mesh, *plane, c.loop, 0.01);
    const auto& spans = traced.spans;
    const auto& chains = traced.chains;
    EXPECT_EQ(traced.failed, c.fails);
    if (c.fails) {
      EXPECT_TRUE(spans.empty());
      EXPECT_TRUE(chains.empty());
    } else {
      // One closed chain around the loop's perimeter, 2.0 in (u, v).
      ASSERT_EQ(chains.size(), 1u);
      EXPECT_EQ(chains[0].count, static_cast<std::int32_t>(spans.size()) + 1);
      double length = 0;
      for (std::size_t k = 0; k < spans.size(); ++k) {
        EXPECT_EQ(spans[k].startVertex, spans[(k + spans.size() - 1) % spans.size()].endVertex) << k;
        length += std::hypot(spans[k].end.u - spans[k].start.u, spans[k].end.v - spans[k].start.v);
      }
      EXPECT_NEAR(length, 2.0, 1e-6);
    }
  }
}
