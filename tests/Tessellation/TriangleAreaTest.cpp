// The triangle area evaluator on triangulated surfaces: prepared vertices, the edge table and its links, face
// normals, vertex normals against a sphere's analytic normals, tool-offset smoothing and edge drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>

#include "Database/DatabaseTestSupport.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Database/CollectionRegistration.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"
#include "Runtime/Messages.h"
#include "Tessellation/Evaluators/EvaSurfaceCollection.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "GridSurfaceFixtures.h"
#include "MeshFixtures.h"

using namespace tess_testing;
using testing_support::TestDatabase;

namespace {

// Keeps each line's severity and text, without the severity prefix and the line end.
class LogCollector : public CLogLineReceiver {
public:
  explicit LogCollector(std::vector<std::pair<int, CString>>* lines) : lines_(lines) {}
  void ReceiveLogLine(int severity, CString line) override {
    if (!line.IsEmpty() && line[line.GetLength() - 1] == u'\n') line = line.Left(line.GetLength() - 1);
    const CString prefix = LoadResourceString(GetLogSeverityPrefixId(severity));
    if (line.Left(prefix.GetLength()) == prefix) line = line.Mid(prefix.GetLength());
    lines_->emplace_back(severity, line);
  }

private:
  std::vector<std::pair<int, CString>>* lines_;
};

class TriangleAreaTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&collector);
    db->SetLogSink(std::move(sink));
  }

  // A work plane that moves everything 5 up.
  CEntityKey RaisingWorkPlane() {
    CEntityKey plane;
    CWorkPlaneTransform t;
    t.SetFromValues({1, 0, 0, 5, 0});
    CEntityHolderW<CTessWorkPlane> wp(db.get(), plane, CTessWorkPlane::kTypeNumber);
    wp->SetTransformSteps(t, 1);
    return plane;
  }
  template <class Fill>
  CEntityKey Surface(Fill fill) {
    CEntityKey key;
    CEntityHolderW<CTriangulatedSurface> s(db.get(), key, TriangulatedSurfaceType::Plain);
    fill(*s.get());
    return key;
  }

  std::unique_ptr<EvaTriangulatedSurface> Area(CEntityKey key, const CQuaternion& rotation = CQuaternion()) {
    auto area = std::make_unique<EvaTriangulatedSurface>(db.get(), key, rotation, 0);
    area->Prepare();
    area->BuildEdgeTable();
    return area;
  }

  static int BorderEdges(const EvaTessArea& area) {
    int n = 0;
    for (const CAreaEdge& e : area.Edges()) n += (!e.nextOnForward || !e.nextOnReverse) ? 1 : 0;
    return n;
  }
  // The triangles the facet walks reach: each once, from the one record whose forward side holds it and whose
  // first vertex comes before the triangle's third.
  static std::size_t ReachableFacets(const EvaTessArea& area) {
    std::size_t n = 0;
    CAreaEdgeWalker w;
    for (const CAreaEdge& e : area.Edges()) {
      w.Init(e);
      n += (w.second && w.a < w.c) ? 1 : 0;
    }
    return n;
  }

  // Declared before the database, so the database and its sink go first.
  std::vector<std::pair<int, CString>> log;
  LogCollector collector{&log};
  TestDatabase db;
};

void Triangles(CTriangulatedSurface& s, std::vector<CVector3f> points, std::vector<int> corners) {
  s.points = std::move(points);
  CTessStrip strip;
  for (std::size_t i = 0; i < corners.size(); ++i)
    strip.words.push_back(StripWord::Make(corners[i], i == 0 ? StripWord::kTriangles : 0));
  s.strips = {strip};
  s.RecomputeBoxes();
}

}  // namespace

TEST_F(TriangleAreaTest, IdentityRotationSharesThePointsAndRotationCopiesThem) {
  const CEntityKey key = Surface([](CTriangulatedSurface& s) { FillSphere(s, 10, 8, 4); });
  auto plain = Area(key);
  {
    CTypedDtbObjectPtrR<CTriangulatedSurface> s(db.get(), key, true);
    EXPECT_EQ(plain->Vertices(), s->points.data());
    EXPECT_EQ(plain->AreaBox(), s->box);
  }
  EXPECT_TRUE(plain->RotatedVertices().empty());
  const CQuaternion quarter(CRotationAngles(std::acos(-1.0) / 2, 0, 0));
  auto rotated = Area(key, quarter);
  EXPECT_EQ(rotated->Vertices(), rotated->RotatedVertices().data());
  EXPECT_EQ(rotated->VertexCount(), plain->VertexCount());
  CBox3f expected;
  for (std::size_t i = 0; i < rotated->VertexCount(); ++i) expected.AddPoint(rotated->Vertices()[i]);
  EXPECT_EQ(rotated->AreaBox().zmax, expected.zmax);
  EXPECT_EQ(rotated->AreaBox().ymin, expected.ymin);
  EXPECT_EQ(rotated->Vertices()[0], quarter.Rotate(plain->Vertices()[0]));

  // Without strips the rotated area box stays empty, the rotated vertices are there.
  const CEntityKey bare = Surface([](CTriangulatedSurface& s) { s.points = {{1, 2, 3}}; });
  auto empty = Area(bare, quarter);
  EXPECT_TRUE(empty->AreaBox().IsEmpty());
  EXPECT_EQ(empty->RotatedVertices().size(), 1u);
}

TEST_F(TriangleAreaTest, EdgeTablePairsHalfEdgesOfClosedAndLeavesBordersOfOpenMeshes) {
  struct Case {
    const char* name;
    int segments, rings, upperRings;
    int borders;
  };
  const Case cases[] = {
      {"closed sphere", 12, 6, -1, 0},
      {"open cap", 12, 6, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey key = Surface([&](CTriangulatedSurface& s) { FillSphere(s, 5, c.segments, c.rings, c.upperRings); });
    auto area = Area(key);
    EXPECT_EQ(BorderEdges(*area), c.borders);
    // Euler: a closed sphere of V vertices has 3V - 6 edges.
    if (c.borders == 0) {
      EXPECT_EQ(area->Edges().size(), 3 * area->VertexCount() - 6);
    }
    for (const CAreaEdge& e : area->Edges()) {
      EXPECT_LT(e.lo, e.hi);
      EXPECT_EQ(e.area, area.get());
      // Every link leads to an edge of the same triangle: it shares a vertex with this edge.
      for (const CAreaEdge* next : {e.nextOnForward, e.nextOnReverse}) {
        if (!next) continue;
        EXPECT_TRUE(next->lo == e.lo || next->lo == e.hi || next->hi == e.lo || next->hi == e.hi);
      }
    }
  }
}

TEST_F(TriangleAreaTest, SmallTablesFromFewTriangles) {
  const std::vector<CVector3f> quad{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}};
  struct Case {
    std::vector<int> corners;
    std::size_t edges;
    int borders;
  };
  const Case cases[] = {
      {{0, 1, 2}, 3, 3},
      {{0, 1, 2, 0, 2, 3}, 5, 4},
      {{0, 1, 2, 2, 0, 3}, 6, 6},           // the shared edge runs the same way in both: a record each
      {{0, 1, 2, 0, 2, 3, 0, 2, 4}, 8, 7},  // a third triangle on one edge adds a separate border edge
      {{0, 1, 2, 2, 0, 3, 0, 2, 4}, 8, 7},  // two alike and one opposite: the opposite pair shares
      {{0, 1, 2, 2, 0, 3, 2, 0, 4}, 9, 9},  // three alike: three records
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.corners.size() / 3);
    const CEntityKey key = Surface([&](CTriangulatedSurface& s) { Triangles(s, quad, c.corners); });
    auto area = Area(key);
    EXPECT_EQ(area->Edges().size(), c.edges);
    EXPECT_EQ(BorderEdges(*area), c.borders);
    EXPECT_EQ(ReachableFacets(*area), c.corners.size() / 3);  // a lost triangle is a hole the cutter drops into
  }
  const CEntityKey none = Surface([](CTriangulatedSurface&) {});
  auto empty = std::make_unique<EvaTriangulatedSurface>(db.get(), none, CQuaternion(), 0);
  empty->Prepare();
  EXPECT_EQ(empty->BuildEdgeTable(), 0u);
}

// A run stopped while a large mesh's edge table is built ends the build, and the area is left with no table
// (a half-built one would pass for a whole one); the table is built in full afterwards.
TEST_F(TriangleAreaTest, AStopWhileTheEdgeTableIsBuiltLeavesNoTable) {
  struct CStoppedRun : CProgressStatus {
    bool IsStopRequested() override { return true; }
    void SetPercent(int, bool) noexcept override {}
  } stopped;
  const CEntityKey key = Surface([](CTriangulatedSurface& s) { FillPlate(s, 200, 100.0f); });
  auto area = std::make_unique<EvaTriangulatedSurface>(db.get(), key, CQuaternion(), 0);
  area->Prepare();
  bool terminated = false;
  // A thread of its own, whose first look at the stop reads the run at once.
  std::thread([&] {
    const CStopPollScope scope(&stopped);
    try {
      area->BuildEdgeTable();
    } catch (const CPlanTerminationException&) {
      terminated = true;
    }
  }).join();
  EXPECT_TRUE(terminated);
  EXPECT_TRUE(area->Edges().empty());
  EXPECT_GT(area->BuildEdgeTable(), 0u);
  EXPECT_EQ(BorderEdges(*area), 4 * 200);
}

TEST_F(TriangleAreaTest, DownFacingTrianglesFlagTheirForwardEdgesAndFaceNormalsSitAtRepresentatives) {
  const CEntityKey key = Surface([](CTriangulatedSurface& s) {
    Triangles(s, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 2, 1});  // clockwise from above: faces down
  });
  auto area = Area(key);
  area->ComputeFaceNormals();
  int flagged = 0, normals = 0;
  for (std::size_t e = 0; e < area->Edges().size(); ++e) {
    const CAreaEdge& edge = area->Edges()[e];
    const bool forward = edge.nextOnForward != nullptr;
    EXPECT_EQ((area->EdgeFlags()[e] & AreaEdgeFlag::FacesDown) != 0, forward);
    flagged += forward;
    if (!(area->FaceNormals()[e] == CVector3f{0, 0, 0})) {
      ++normals;
      EXPECT_EQ(area->FaceNormals()[e], (CVector3f{0, 0, -1}));
    }
  }
  EXPECT_EQ(flagged, 1);  // of the sides 0->2, 2->1 and 1->0 only the first runs to the higher address
  EXPECT_EQ(normals, 1);
}

TEST_F(TriangleAreaTest, VertexNormalsOfASphereAgreeWithTheAnalyticNormals) {
  const CEntityKey key = Surface([](CTriangulatedSurface& s) { FillSphere(s, 50, 48, 24); });
  auto area = Area(key);
  double worst = 1.0, worstQuality = 1.0;
  for (const CAreaEdge& e : area->Edges()) {
    double quality = 0;
    const CVector3d n = area->VertexNormal(e.lo, e, &quality);
    const CVector3d p = ToVector3d(*e.lo);
    const double cosine = std::fabs(n.Dot(p)) / std::sqrt(p.Dot(p));
    worst = std::min(worst, cosine);
    worstQuality = std::min(worstQuality, quality);
    EXPECT_NEAR(n.Dot(n), 1.0, 1e-9);
  }
  // Within 2.5 degrees: the bands next to the poles, split along one diagonal, pull their normals a little.
  EXPECT_GT(worst, std::cos(2.5 * std::acos(-1.0) / 180));
  // Every triangle round a vertex lies well inside the 20 degrees the smoothing allows.
  EXPECT_GT(worstQuality, std::pow(std::cos(20 * std::acos(-1.0) / 180), 2));
}

TEST_F(TriangleAreaTest, SphereCapIsSmoothedWithOffsetsOnTheOffsetSphere) {
  const CEntityKey key = Surface([](CTriangulatedSurface& s) { FillSphere(s, 50, 48, 24, 10); });
  auto area = Area(key);
  const CCutterShape ball = CCutterShape(4.0, 4.0);
  ASSERT_TRUE(area->SmoothOffset(ball, CSmoothingParameters::DrawingDefaults()));
  int smoothed = 0;
  for (std::uint32_t f : area->EdgeFlags()) smoothed += (f & AreaEdgeFlag::ForwardSmoothed) ? 1 : 0;
  EXPECT_GT(smoothed, 0);
  // A smoothable vertex's tip lies where a ball of radius 4 touching the sphere has its bottom.
  const CVector3f* v = area->Vertices();
  int checked = 0;
  for (std::size_t i = 1; i + 1 < area->VertexCount(); ++i) {
    const CVector3d p = ToVector3d(v[i]);
    if (p.z < 15) continue;  // the border ring's normals see only one side
    const CVector3d expected = p + p * (4.0 / 50.0) - CVector3d{0, 0, 4};
    const CVector3d got = ToVector3d(area->OffsetVertices()[i]);
    // 4 sin(2.5 degrees): the offset inherits the vertex normal's deviation.
    EXPECT_NEAR(got.x, expected.x, 0.18);
    EXPECT_NEAR(got.y, expected.y, 0.18);
    EXPECT_NEAR(got.z, expected.z, 0.18);
    ++checked;
  }
  EXPECT_GT(checked, 100);
  for (std::size_t e = 0; e < area->Edges().size(); ++e) {
    if (!(area->EdgeFlags()[e] & AreaEdgeFlag::Smoothable)) continue;
    EXPECT_GE(area->EdgeControls()[e].t, 0.07f - 0.5f - 1e-6f);
    EXPECT_LE(area->EdgeControls()[e].t, 0.93f - 0.5f + 1e-6f);
  }
  CRecordingDrawContext context;
  area->DrawQuadrics(context);
  EXPECT_GT(context.Count(CDrawRecord::TriangleWithNormals), 0u);
}

TEST_F(TriangleAreaTest, FlatPlateAndEmptyAreasAreNotSmoothed) {
  const CEntityKey plate = Surface([](CTriangulatedSurface& s) { FillPlate(s, 4, 10); });
  auto area = Area(plate);
  log.clear();
  EXPECT_FALSE(area->SmoothOffset(CCutterShape(4.0, 4.0), CSmoothingParameters::DrawingDefaults()));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().first, LogSeverity::Warning);
  EXPECT_EQ(log.back().second.str(), u"Surface kink or fold encountered:  should not smooth this.  0");
  for (std::uint32_t f : area->EdgeFlags()) EXPECT_EQ(f & (AreaEdgeFlag::ForwardSmoothed | AreaEdgeFlag::ReverseSmoothed), 0u);

  const CEntityKey none = Surface([](CTriangulatedSurface&) {});
  auto empty = Area(none);
  EXPECT_FALSE(empty->SmoothOffset(CCutterShape(4.0, 0.0), CSmoothingParameters::DrawingDefaults()));
}

TEST_F(TriangleAreaTest, WireframeDrawsOnlyTheOutlineOfOpenSurfaces) {
  const CEntityKey cap = Surface([](CTriangulatedSurface& s) { FillSphere(s, 5, 12, 6, 2); });
  const CEntityKey sphere = Surface([](CTriangulatedSurface& s) { FillSphere(s, 5, 12, 6); });
  for (const auto& [key, lines] : {std::pair{cap, 12u}, std::pair{sphere, 0u}}) {
    EvaTriangulatedSurface area(db.get(), key, DrawType::Wireframe, DrawType::Wireframe, 0);
    CRecordingDrawContext context;
    area.DrawGeometry(context, 1.0f);
    EXPECT_EQ(context.Count(CDrawRecord::Line), lines);
    std::size_t continued = 0;
    for (const CDrawRecord& r : context.records) continued += r.kind == CDrawRecord::Line && r.continues;
    // The border is chained into one strip.
    if (lines) {
      EXPECT_EQ(continued, lines - 1);
    }
  }
}

TEST_F(TriangleAreaTest, DrawTypeSwitchesClearTheEdgeTableOnlyAroundQuadrics) {
  const CEntityKey key = Surface([](CTriangulatedSurface& s) { FillSphere(s, 5, 12, 6, 2); });
  EvaTriangulatedSurface area(db.get(), key, DrawType::Quadrics, DrawType::Quadrics, 0);
  area.Prepare();
  area.BuildEdgeTable();
  area.SetDrawTypes(DrawType::Smooth, DrawType::Smooth);
  EXPECT_FALSE(area.Edges().empty());
  area.SetDrawTypes(DrawType::Quadrics, DrawType::Quadrics);
  area.SetDrawTypes(DrawType::Wireframe, DrawType::Wireframe);
  EXPECT_TRUE(area.Edges().empty());
  EXPECT_EQ(area.GetDrawType(1.0f), DrawType::Wireframe);
  area.SetDrawTypes(DrawType::Smooth, DrawType::Flat);
  EXPECT_EQ(area.GetDrawType(1.0f), DrawType::Flat);
  EXPECT_EQ(area.GetDrawType(0.5f), DrawType::Flat);
  // The drawing defaults are announced once.
  log.clear();
  area.SetUpQuadricDrawing();
  area.SetUpQuadricDrawing();
  EXPECT_EQ(log.size(), 7u);
  EXPECT_EQ(log[3].second.str(), u":: Shaftradius :\t\t4");
}

TEST_F(TriangleAreaTest, CopyThroughAWorkPlaneMovesPointsAndKeepsStrips) {
  const CEntityKey source = Surface([](CTriangulatedSurface& s) {
    FillPlate(s, 2, 4);
    s.sourceKey = 77;
  });
  const CEntityKey plane = RaisingWorkPlane();
  CEntityKey copyKey;
  CEntityHolderW<CTriangulatedSurface> copy(db.get(), copyKey, TriangulatedSurfaceType::Plain);
  CTypedDtbObjectPtrR<CTriangulatedSurface> from(db.get(), source, true);
  copy->CopyFrom(*from, &plane);
  EXPECT_EQ(copy->sourceKey, CEntityKey(77));
  ASSERT_EQ(copy->points.size(), from->points.size());
  EXPECT_EQ(copy->points[4], (CVector3f{2, 2, 5}));
  EXPECT_EQ(copy->strips.size(), from->strips.size());
  EXPECT_FLOAT_EQ(copy->box.zmin, 5.0f);
  const CEntityKey none;
  EXPECT_THROW(copy->CopyFrom(*from, &none), CExceptionSourceLocation);
}

// Grid tessellations copy through a work plane as triangulated ones do: vertices moved, parameters and patches
// kept with their boxes recomputed, normals left to be computed again; a trimmed one also keeps its net and
// strips but not its pcurves; an untrimmed surface cannot be copied from a triangulated one.
TEST_F(TriangleAreaTest, GridSurfacesCopyThroughAWorkPlane) {
  const CEntityKey plane = RaisingWorkPlane();
  CEntityKey sourceKey;
  {
    CEntityHolderW<CTessTrimmedSurface> s(db.get(), sourceKey, TessGridSurfaceType::Trimmed);
    FillTrimmedSample(*s.get());
  }
  CTypedDtbObjectPtrR<CTessTrimmedSurface> from(db.get(), sourceKey, true);
  CEntityKey copyKey;
  CEntityHolderW<CTessTrimmedSurface> copy(db.get(), copyKey, TessGridSurfaceType::Trimmed);
  copy->CopyFrom(*from, &plane);
  ASSERT_EQ(copy->vertices.size(), 5u);
  EXPECT_EQ(copy->vertices[3], (CVector3f{1, 1, 6}));
  EXPECT_EQ(copy->parameters, from->parameters);
  EXPECT_FALSE(copy->normalsValid);
  EXPECT_TRUE(copy->normals.empty());
  ASSERT_EQ(copy->patches.size(), 1u);
  EXPECT_FLOAT_EQ(copy->patches[0].box.zmin, 5.0f);
  EXPECT_FLOAT_EQ(copy->patches[0].box.zmax, 6.0f);
  ASSERT_EQ(copy->trimStrips.size(), 1u);
  EXPECT_FLOAT_EQ(copy->trimStrips[0].box.xmax, 2.0f);
  EXPECT_FLOAT_EQ(copy->trimStrips[0].box.zmin, 5.0f);
  EXPECT_EQ(copy->box.xmax, 2.0f);
  EXPECT_EQ(copy->netKey, CEntityKey(21));
  EXPECT_TRUE(copy->exteriorPCurveKey.IsNull());
  EXPECT_TRUE(copy->interiorPCurveKeys.IsEmpty());

  const CEntityKey triangulated = Surface([](CTriangulatedSurface& s) { FillPlate(s, 2, 2); });
  CTypedDtbObjectPtrR<CTriangulatedSurface> other(db.get(), triangulated, true);
  CEntityKey untrimmedKey;
  CEntityHolderW<CTessUntrimmedSurface> untrimmed(db.get(), untrimmedKey, TessGridSurfaceType::Untrimmed);
  EXPECT_THROW(untrimmed->CopyFrom(*other, &plane), std::bad_cast);
}

TEST_F(TriangleAreaTest, SurfaceCollectionBuildsAndSmoothsEveryChildArea) {
  RegisterTriangulatedSurfaceEvaluators();
  RegisterCollectionClasses();
  const CEntityKey cap = Surface([](CTriangulatedSurface& s) { FillSphere(s, 50, 48, 24, 10); });
  const CEntityKey plate = Surface([](CTriangulatedSurface& s) { FillPlate(s, 3, 10); });
  CEntityKey key;
  {
    CEntityHolderW<CTessSurfaceCollection> c(db.get(), key, CollectionType::Surface);
    c->Add(cap);
    c->Add(plate);
  }
  EvaSurfaceCollection collection(db.get(), key, CQuaternion(), 0);
  ASSERT_EQ(collection.AreaCount(), 2);
  collection.Prepare();
  CProgressScope progress = CProgressScope::ConstructSilent();
  const std::size_t bytes = collection.BuildEdgeTables(false, progress);
  EXPECT_EQ(bytes, (collection.Area(0)->Edges().size() + collection.Area(1)->Edges().size()) * sizeof(CAreaEdge));
  collection.SmoothAreas(CCutterShape(4.0, 4.0), CSmoothingParameters::DrawingDefaults(), progress);
  const auto smoothed = [](const EvaTessArea& a) {
    for (std::uint32_t f : a.EdgeFlags())
      if (f & AreaEdgeFlag::ForwardSmoothed) return true;
    return false;
  };
  EXPECT_TRUE(smoothed(*collection.Area(0)));
  EXPECT_FALSE(smoothed(*collection.Area(1)));
}
