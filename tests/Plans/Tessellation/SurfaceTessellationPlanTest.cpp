// The surface tessellation plan over CAD surfaces: both triangulators against the closed forms, the result
// kinds, names and sources, the plan switches (one named surface, the analysis), reuse within a run, work
// planes and redo runs.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "support/PeerAbsent.h"
#include "tests/Plans/CadTestSurfaces.h"
#ifdef MILLROOK_HAVE_OCCT
#include "tests/Plans/OcctFaces.h"
#endif
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/SurfaceEvaluators.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Plans/Tessellation/UntrimSurfacesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Evaluators/PCurveProjection.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;
using namespace cad_testing;

double Dot(const CVector3d& a, const CVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Triangle {
  CVector3d a, b, c;
};

CVector3f F(const CVector3d& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// The corners come from single-precision points, so narrowing them back loses nothing.
double TriangleDistance(const CVector3d& p, const Triangle& t) {
  return std::sqrt(PointTriangleDistance2(F(t.a), F(t.b), F(t.c), p));
}

double AreaOf(const Triangle& t) {
  const CVector3d n = CrossProduct(t.b - t.a, t.c - t.a);
  return 0.5 * std::sqrt(Dot(n, n));
}

// The triangles of a tessellation result, whatever its kind.
std::vector<Triangle> TrianglesOf(CEntityDatabase& db, CEntityKey key) {
  std::vector<Triangle> out;
  auto P = [](const CVector3f& p) { return CVector3d(p.x, p.y, p.z); };
  const std::int32_t type = db.GetEntityTypeNumber(key);
  if (type == TriangulatedSurfaceType::Plain || type == TriangulatedSurfaceType::Bad) {
    CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, key, true);
    for (const CTessStrip& strip : s->strips)
      ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
        out.push_back({P(s->points[a]), P(s->points[b]), P(s->points[c])});
      });
  } else if (type == TessGridSurfaceType::Untrimmed || type == TessGridSurfaceType::Trimmed ||
             type == TessGridSurfaceType::BrokenTrimmed) {
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(&db, key, true);
    // The trimmed kinds keep their whole cells in the patches and cover the cut ones by strips.
    if (const auto* trimmed = dynamic_cast<const CTessTrimmedSurface*>(s.get()))
      for (const CTessStrip& strip : trimmed->trimStrips)
        ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
          out.push_back({P(s->vertices[a]), P(s->vertices[b]), P(s->vertices[c])});
        });
    for (const CTessGridPatch& patch : s->patches)
      for (int i = 1; i < patch.nu; ++i)
        for (int k = 0; k + 1 < patch.nv; ++k) {
          if (!patch.HasCell(i - 1, k)) continue;
          auto V = [&](std::uint32_t w) { return P(s->vertices[GridWord::Index(w)]); };
          const CVector3d ll = V(patch.Word(i - 1, k)), lr = V(patch.Word(i, k)), ur = V(patch.Word(i, k + 1)),
                          ul = V(patch.Word(i - 1, k + 1));
          out.push_back({lr, ll, ur});
          out.push_back({ul, ll, ur});
        }
  }
  return out;
}

// How far a point of the triangles lies from a surface that is a graph over xy (the test patches are): the
// height difference scaled to the normal by the local slope.
double GraphDistance(const PatchShape& patch, double x0, double y0, double sizeX, double sizeY, const CVector3d& p) {
  const double u = std::clamp((p.x - x0) / sizeX, 0.0, 1.0), v = std::clamp((p.y - y0) / sizeY, 0.0, 1.0);
  const double h = 1e-6;
  const CVector3d s = patch.Exact(u, v);
  const double zx = (patch.Exact(std::min(u + h, 1.0), v).z - patch.Exact(std::max(u - h, 0.0), v).z) /
                    ((std::min(u + h, 1.0) - std::max(u - h, 0.0)) * sizeX);
  const double zy = (patch.Exact(u, std::min(v + h, 1.0)).z - patch.Exact(u, std::max(v - h, 0.0)).z) /
                    ((std::min(v + h, 1.0) - std::max(v - h, 0.0)) * sizeY);
  return std::abs(p.z - s.z) / std::sqrt(1 + zx * zx + zy * zy);
}

class SurfaceTessellationPlanTest : public PlanDatabaseTest {
protected:
  SurfaceTessellationPlanTest() {
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
    RegisterDetectTopSurfacesPlan();
    RegisterTestSurfaceClasses();
    source = Create(kBarePlanType);
    Edit(source, [&](CPlanBase& p) { p.AddOutput(ParameterId::Geometry, CollectionType::Entity); });
  }

  CEntityKey AddPatch(const PatchShape& patch, const char16_t* name) {
    CEntityKey key = Create(kPatchType);
    Edit<CEntityBase>(key, [&](CEntityBase& e) {
      dynamic_cast<CTestPatch&>(e).shape = patch;
    });
    CEntityAttributesHolderW attributes(&db, key, true);
    attributes->SetName(name);
    return key;
  }

  // A square plane patch at height z with an outer loop along its parameter box and round holes of
  // (u, v) centres and radii.
  CEntityKey AddPlate(double x0, double y0, double size, double z, const std::vector<std::pair<CVector2d, double>>& holes,
                      const char16_t* name = u"Plate", std::int32_t turn = -1, double inset = 0,
                      bool modelSpaceHoles = false) {
    return AddTrimmed(PlanePatch(x0, y0, size, size, z), holes, name, turn, inset, modelSpaceHoles);
  }

  // The patch with an outer loop `inset` inside its parameter box and round holes of (u, v) centres and radii.
  CEntityKey AddTrimmed(const PatchShape& patch, const std::vector<std::pair<CVector2d, double>>& holes,
                        const char16_t* name = u"Plate", std::int32_t turn = -1, double inset = 0,
                        bool modelSpaceHoles = false) {
    const CEntityKey base = AddPatch(patch, u"Base");
    auto loop = [&](const CVector2d& centre, double radius, std::vector<CVector2d> corners) {
      const CEntityKey key = Create(kLoopType);
      Edit<CEntityBase>(key, [&](CEntityBase& e) {
        auto& l = dynamic_cast<CTestLoop&>(e);
        l.surface = base, l.centre = centre, l.radius = radius, l.turn = turn;
        l.modelSpace = modelSpaceHoles && corners.empty();
        l.corners = std::move(corners);
      });
      return key;
    };
    const CEntityKey face = Create(kTrimmedType);
    const double a = inset, b = 1 - inset;
    const CEntityKey outer = loop({}, 0, {{a, a}, {b, a}, {b, b}, {a, b}});
    std::vector<CEntityKey> inner;
    for (const auto& [centre, radius] : holes) inner.push_back(loop(centre, radius, {}));
    Edit<CEntityBase>(face, [&](CEntityBase& e) {
      auto& f = dynamic_cast<CTestTrimmed&>(e);
      f.base = base, f.outer = outer, f.inner = inner;
    });
    CEntityAttributesHolderW attributes(&db, face, true);
    attributes->SetName(name);
    return face;
  }

  // A tessellation plan over `members` with the given parameter expressions.
  CEntityKey Plan(const std::vector<CEntityKey>& members,
                  const std::vector<std::pair<ParameterId, const char16_t*>>& parameters = {},
                  std::int32_t planType = CSurfaceTessellationPlan::kTypeNumber) {
    const CEntityKey geometry = OutputOf(source, ParameterId::Geometry);
    Edit<CEntityBase>(geometry, [&](CEntityBase& e) {
      auto& collection = dynamic_cast<CEntityCollection&>(e);
      collection.members.Clear();
      for (CEntityKey key : members) collection.Add(key);
    });
    const CEntityKey plan = Create(planType);
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      p.SetInputKey(ParameterId::Geometry, source);
      for (const auto& [id, expression] : parameters) p.SetDefaultExpression(id, expression);
    });
    return plan;
  }

  std::vector<CEntityKey> Run(CEntityKey plan, ParameterId output = ParameterId::Tessellations) {
    EXPECT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
    return Members(OutputOf(plan, output));
  }

  CEntityKey OutputOf(CEntityKey plan, ParameterId id) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(id);
  }
  std::vector<CEntityKey> Members(CEntityKey collection) {
    CEntityHolderR<CEntityCollection> c(&db, collection, true);
    return c->members.Elements();
  }
  int Logged(const char* text) const {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.ToUtf8().find(text) != std::string::npos;
    return n;
  }

  CEntityKey source;
};

// Each triangulator against the closed forms at two tolerances: every triangle's corners and centre lie
// within the tolerance of the surface, and every dense sample of the surface lies within it of a triangle.
TEST_F(SurfaceTessellationPlanTest, BothTriangulatorsKeepToTheTolerance) {
  struct Case {
    const char* name;
    PatchShape patch;
    double x0, y0, sizeX, sizeY;
  };
  const Case patches[] = {{"dome", Dome(0, 0, 40, 0, 15), 0, 0, 40, 40},
                          {"plane", PlanePatch(50, 0, 30, 20, 2), 50, 0, 30, 20}};
  struct Road {
    const char16_t* newTriangulation;
    std::int32_t type;
  };
  for (const Road road : {Road{u"true", TriangulatedSurfaceType::Plain}, Road{u"false", TessGridSurfaceType::Untrimmed}})
    for (const char16_t* tolerance : {u"0.1", u"0.01"})
      for (const Case& c : patches) {
        SCOPED_TRACE(testing::Message() << c.name << " new " << (road.newTriangulation[0] == 't') << " tolerance "
                                        << CString(tolerance).ToUtf8());
        const double tol = std::stod(CString(tolerance).ToUtf8());
        const CEntityKey surface = AddPatch(c.patch, u"Patch");
        const auto results =
            Run(Plan({surface}, {{ParameterId::NewTessellationPlan, road.newTriangulation}, {ParameterId::Tolerance, tolerance}}));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(db.GetEntityTypeNumber(results[0]), road.type);
        const std::vector<Triangle> triangles = TrianglesOf(db, results[0]);
        ASSERT_FALSE(triangles.empty());
        double worst = 0;
        for (const Triangle& t : triangles)
          for (const CVector3d& p : {t.a, t.b, t.c, (t.a + t.b + t.c) / 3.0, (t.a + t.b) / 2.0})
            worst = std::max(worst, GraphDistance(c.patch, c.x0, c.y0, c.sizeX, c.sizeY, p));
        EXPECT_LE(worst, tol * 1.01 + 1e-5);
        // Coverage: the surface has no holes in its triangulation.
        double farthest = 0;
        for (int i = 0; i <= 24; ++i)
          for (int j = 0; j <= 24; ++j) {
            const CVector3d e = c.patch.Exact(i / 24.0, j / 24.0);
            double nearest = 1e9;
            for (const Triangle& t : triangles) nearest = std::min(nearest, TriangleDistance(e, t));
            farthest = std::max(farthest, nearest);
          }
        EXPECT_LE(farthest, tol * 1.01 + 1e-5);
      }
}

TEST_F(SurfaceTessellationPlanTest, ResultsCarryTheirSourceAndItsName) {
  const CEntityKey dome = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  const CEntityKey plan = Plan({dome});
  const auto results = Run(plan);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(Members(OutputOf(plan, ParameterId::BrokenSurfaces)).empty());
  CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, results[0], true);
  EXPECT_EQ(s->sourceKey, dome);
  CEntityAttributesHolderR attributes(&db, results[0], true);
  EXPECT_EQ(attributes->GetName(), CString(u"Dome"));
  // The box is that of the dome: its rim at 0 and its top below the raised control points.
  EXPECT_NEAR(s->box.xmin, 0, 1e-4);
  EXPECT_NEAR(s->box.ymax, 40, 1e-4);
  EXPECT_NEAR(s->box.zmax, Dome(0, 0, 40, 0, 15).Exact(0.5, 0.5).z, 0.02);
}

TEST_F(SurfaceTessellationPlanTest, SwitchesOfTheNewTriangulation) {
  const CEntityKey dome = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  const CEntityKey plane = AddPatch(PlanePatch(50, 0, 30, 20, 2), u"Plane");
  // Only the surface of that name is triangulated.
  EXPECT_EQ(Run(Plan({dome, plane}, {{ParameterId::NewTessellationSurface, u"\"Plane\""}})).size(), 1u);
  // Without the analysis nothing is measured; with it the deviation keeps to the tolerance.
  for (const char16_t* analyse : {u"false", u"true"}) {
    const auto results = Run(Plan({dome}, {{ParameterId::NewTessellationAnalyse, analyse}}));
    ASSERT_EQ(results.size(), 1u);
    CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, results[0], true);
    if (analyse[0] == 'f') {
      EXPECT_EQ(s->maxDeviation, -1.0);
      EXPECT_EQ(s->outOfToleranceCount, -1);
    } else {
      EXPECT_GE(s->maxDeviation, 0.0);
      EXPECT_LE(s->maxDeviation, 0.02 * 1.01);
      EXPECT_EQ(s->outOfToleranceCount, 0);
    }
  }
}

TEST_F(SurfaceTessellationPlanTest, ASourceMetTwiceIsTriangulatedOnce) {
  const CEntityKey dome = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  for (const char16_t* road : {u"true", u"false"}) {
    const auto results = Run(Plan({dome, dome}, {{ParameterId::NewTessellationPlan, road}}));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST_F(SurfaceTessellationPlanTest, AWorkPlaneMovesTheTriangles) {
  const CEntityKey plane = AddPatch(PlanePatch(50, 0, 30, 20, 2), u"Plane");
  const auto moved = Run(Plan({plane}, {{ParameterId::Workplane, u"[r: 1, 5, 7, 11, 0]"}}));
  const auto still = Run(Plan({plane}));
  ASSERT_EQ(moved.size(), 1u);
  ASSERT_EQ(still.size(), 1u);
  CTypedDtbObjectPtrR<CTriangulatedSurface> a(&db, moved[0], true), b(&db, still[0], true);
  EXPECT_NE(a->box.xmin, b->box.xmin);
  EXPECT_NEAR(b->box.zmin, 2, 1e-5);
}

TEST_F(SurfaceTessellationPlanTest, RedoTriangulatesOnlyTheListedMembers) {
  std::vector<CEntityKey> surfaces;
  for (int i = 0; i < 5; ++i) surfaces.push_back(AddPatch(PlanePatch(40.0 * i, 0, 30, 20, i), u"Plane"));
  const CEntityKey earlierPlan = Plan(surfaces);
  const auto earlier = Run(earlierPlan);
  ASSERT_EQ(earlier.size(), 5u);
  struct Case {
    std::size_t members;
    bool redone;
  };
  for (const Case c : {Case{5, true}, Case{6, false}}) {
    SCOPED_TRACE(c.members);
    std::vector<CEntityKey> geometry = surfaces;
    if (c.members == 6) geometry.push_back(AddPatch(PlanePatch(300, 0, 30, 20, 0), u"Sixth"));
    // Redone at another tolerance: the earlier plan is not an equivalent one whose results could be reused.
    const CEntityKey plan = Plan(geometry, {{ParameterId::RedoTriangulation, u"true"}, {ParameterId::SurfaceIndices, u"[i: 2]"},
                                            {ParameterId::Tolerance, u"0.01"}});
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Surfaces, earlierPlan); });
    const auto redone = Run(plan);
    ASSERT_EQ(redone.size(), c.members);
    for (std::size_t u = 0; u < 5; ++u)
      EXPECT_EQ(redone[u] == earlier[u], c.redone && u != 2) << u;
    EXPECT_EQ(Logged("Unable to redo tessellation"), c.redone ? 0 : 1);
  }
}

// A plate with two round holes, by either triangulator: its triangles cover the plate minus the holes (area
// within the bound the chord tolerance implies over the loops' lengths), none lies in a hole or off the plate.
TEST_F(SurfaceTessellationPlanTest, TrimmedPlateTriangulatesInsideItsLoops) {
  constexpr double size = 40, z = 1;
  const std::vector<std::pair<CVector2d, double>> holes = {{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}};
  struct Case {
    const char* name;
    std::int32_t turn;  // of the holes
    double inset;       // of the outer loop from the parameter box
    const char16_t* tolerance;
    bool modelSpaceHoles = false;
    bool net = false;  // the net and its grid instead of the new triangulation
  };
  const Case cases[] = {{"outer loop on the box", -1, 0, u"0.02"},
                        {"finer", -1, 0, u"0.005"},
                        {"holes turning the other way", 1, 0, u"0.02"},
                        {"outer loop inside the box", -1, 0.05, u"0.02"},
                        {"holes known only in model space", -1, 0, u"0.02", true},
                        {"on the net's grid", -1, 0, u"0.02", false, true},
                        {"on the net's grid, outer loop inside the box", 1, 0.05, u"0.02", false, true},
                        {"on the net's grid, holes known only in model space", -1, 0, u"0.02", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double tol = std::stod(CString(c.tolerance).ToUtf8());
    const CEntityKey plate = AddPlate(0, 0, size, z, holes, u"Plate", c.turn, c.inset, c.modelSpaceHoles);
    const CEntityKey plan = Plan({plate}, {{ParameterId::Tolerance, c.tolerance}, {ParameterId::NewTessellationPlan, c.net ? u"false" : u"true"}});
    const auto results = Run(plan);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(db.GetEntityTypeNumber(results[0]), c.net ? TessGridSurfaceType::Trimmed : TriangulatedSurfaceType::Plain);
    EXPECT_TRUE(Members(OutputOf(plan, ParameterId::BrokenSurfaces)).empty());
    const double lo = c.inset * size, hi = (1 - c.inset) * size;
    double area = 0, exact = (hi - lo) * (hi - lo), perimeter = 4 * (hi - lo);
    for (const auto& [centre, radius] : holes) {
      exact -= 3.14159265358979323846 * radius * radius * size * size;
      perimeter += 2 * 3.14159265358979323846 * radius * size;
    }
    int inHole = 0, offPlate = 0;
    for (const Triangle& t : TrianglesOf(db, results[0])) {
      area += AreaOf(t);
      const CVector3d m = (t.a + t.b + t.c) / 3.0;
      for (const auto& [centre, radius] : holes)
        inHole += std::hypot(m.x - centre.x * size, m.y - centre.y * size) < radius * size - tol;
      offPlate += m.x < lo || m.x > hi || m.y < lo || m.y > hi || std::abs(m.z - z) > 1e-5;
    }
    EXPECT_EQ(inHole, 0);
    EXPECT_EQ(offPlate, 0);
    // The loops are chords of at most the curve tolerance (a third of the tolerance) off the circles.
    EXPECT_NEAR(area, exact, perimeter * tol / 3);
  }
}

// A trimmed bicubic dome on both roads: every inside triangle, also those of the cells its loops cut, keeps to
// the tolerance at its edge midpoints and centre, judged against the exact surface below those points and, on
// the parameter-space road, by the surface evaluated at the triangle's parameters.
TEST_F(SurfaceTessellationPlanTest, CutCellsOfATrimmedDomeKeepToTheTolerance) {
  constexpr double x0 = 0, y0 = 0, size = 40;
  // Steep enough that the cells the loops cut bend away from their triangles by half the tolerance again.
  const PatchShape dome = Dome(x0, y0, size, 0, 60);
  const std::vector<std::pair<CVector2d, double>> holes = {{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}, {{0.5, 0.8}, 0.07}};
  for (const char16_t* road : {u"true", u"false"})
    for (const double inset : {0.0, 0.037}) {
      SCOPED_TRACE(testing::Message() << "new " << (road[0] == 't') << " inset " << inset);
      constexpr double tol = 0.02;
      const CEntityKey face = AddTrimmed(dome, holes, u"Dome", -1, inset);
      const auto results = Run(Plan({face}, {{ParameterId::Tolerance, u"0.02"}, {ParameterId::NewTessellationPlan, road}}));
      ASSERT_EQ(results.size(), 1u);
      const std::vector<Triangle> triangles = TrianglesOf(db, results[0]);
      ASSERT_FALSE(triangles.empty());
      double worst = 0;
      int beyond = 0;
      for (const Triangle& t : triangles)
        for (const CVector3d& p : {(t.a + t.b + t.c) / 3.0, (t.a + t.b) / 2.0, (t.b + t.c) / 2.0, (t.c + t.a) / 2.0}) {
          const double d = GraphDistance(dome, x0, y0, size, size, p);
          worst = std::max(worst, d);
          beyond += d > tol * 1.01 + 1e-5;
        }
      EXPECT_LE(worst, tol * 1.01 + 1e-5) << beyond << " samples beyond";
      if (road[0] != 't') continue;
      // The same triangles with their parameters: the surface at each one's centre and edge midpoints.
      const CEntityKey plan = Plan({face}, {{ParameterId::Tolerance, u"0.02"}});
      EvaSurfaceTessellationPlan evaluator(&db, plan);
      TessellationReuseMap map;
      CProgressScope progress = CProgressScope::ConstructSilent();
      const CEntityKey full = evaluator.FindOrMakeFullTriangulation(face, map, progress);
      CTypedDtbObjectPtrR<CFullTriangulatedSurface> s(&db, full, true);
      ASSERT_TRUE(s->isTrimmed);
      EvaluatorHolder<EvaTrimmedSurface> trimmed = MakeTrimmedSurfaceEvaluator(&db, face, CEntityKey(), 0);
      EvaSurface& base = *trimmed->BaseSurface();
      double farthest = 0;
      for (const CTessStrip& strip : s->strips)
        ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
          const CVector2d A = s->parameterPoints[a], B = s->parameterPoints[b], C = s->parameterPoints[c];
          for (const CVector2d& m : {base.CentroidParameter(A, B, C), base.MidParameter(A, B), base.MidParameter(B, C),
                                     base.MidParameter(C, A)})
            farthest = std::max(farthest, std::sqrt(PointTriangleDistance2(s->points[a], s->points[b], s->points[c],
                                                                           base.PointAt(m.x, m.y))));
        });
      EXPECT_LE(farthest, tol * 1.01 + 1e-5);
    }
}

// Which loops trim: all of them, none when the surface is triangulated as untrimmed, only the first when the
// edit switch is on with an empty list, all but the listed ones otherwise; a lone loop round the box trims
// nothing.
TEST_F(SurfaceTessellationPlanTest, TrimLoopSelection) {
  constexpr double size = 40;
  constexpr double pi = 3.14159265358979323846;
  const double first = pi * 0.12 * 0.12 * size * size, second = pi * 0.15 * 0.15 * size * size;
  struct Case {
    const char* name;
    bool holes;
    std::vector<std::pair<ParameterId, const char16_t*>> parameters;
    double area;
  };
  const Case cases[] = {
      {"all loops", true, {}, size * size - first - second},
      {"value 1: untrimmed", true, {{ParameterId::NewTessellationValue, u"1"}}, size * size},
      {"one loop round the box", false, {}, size * size},
      {"edit, empty list: the outer loop only", true, {{ParameterId::NewTessellationEditTrimSurfaces, u"true"}}, size * size},
      {"the first hole dropped", true, {{ParameterId::NewTessellationEditTrimBoundaryList, u"[i: 1]"}}, size * size - second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey plate = AddPlate(0, 0, size, 0, c.holes ? std::vector<std::pair<CVector2d, double>>{{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}}
                                                             : std::vector<std::pair<CVector2d, double>>{});
    const auto results = Run(Plan({plate}, c.parameters));
    ASSERT_EQ(results.size(), 1u);
    double area = 0;
    for (const Triangle& t : TrianglesOf(db, results[0]))
      area += AreaOf(t);
    EXPECT_NEAR(area, c.area, 2.0);
  }
}

// Each role through each plan and road gives its kind: surfaces triangulated or grid-tessellated, trimmed
// surfaces passed over by the curve plan, curves as polylines, curves on surfaces as pcurves or polylines.
TEST_F(SurfaceTessellationPlanTest, EachRoleGivesItsKind) {
  const CEntityKey patch = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  const CEntityKey plate = AddPlate(50, 0, 40, 0, {{{0.5, 0.5}, 0.2}});
  const CEntityKey circle = Create(kCircleType);
  Edit<CEntityBase>(circle, [](CEntityBase& e) {
    auto& c = dynamic_cast<CTestCircle&>(e);
    c.centre = CVector3d(10, 20, 3), c.radius = 7;
  });
  const CEntityKey base = AddPatch(PlanePatch(0, 50, 20, 20, 4), u"Base");
  const CEntityKey loop = Create(kLoopType);
  Edit<CEntityBase>(loop, [&](CEntityBase& e) {
    auto& l = dynamic_cast<CTestLoop&>(e);
    l.surface = base, l.centre = CVector2d(0.5, 0.5), l.radius = 0.25;
  });
  constexpr std::int32_t surfacePlan = CSurfaceTessellationPlan::kTypeNumber, curvePlan = CCurveTessellationPlan::kTypeNumber;
  struct Case {
    std::int32_t plan;
    const char16_t* newTessellation;
    std::int32_t patch, plate, circle, loop;  // result kinds, 0 for none
  };
  const Case cases[] = {
      {surfacePlan, u"true", 5045, 5045, 5012, 5014},
      {surfacePlan, u"false", 5030, 5032, 5012, 5014},
      {curvePlan, u"true", 5030, 0, 5012, 5012},
      {curvePlan, u"false", 5030, 0, 5012, 5014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.plan << " new " << CString(c.newTessellation).ToUtf8());
    const auto results = Run(Plan({patch, plate, circle, loop}, {{ParameterId::NewTessellationPlan, c.newTessellation}}, c.plan));
    std::vector<std::int32_t> kinds;
    for (CEntityKey key : results) kinds.push_back(db.GetEntityTypeNumber(key));
    std::vector<std::int32_t> expected;
    for (std::int32_t kind : {c.patch, c.plate, c.circle, c.loop})
      if (kind != 0) expected.push_back(kind);
    EXPECT_EQ(kinds, expected);
    // The polylines lie on their curves: the circle's points at its radius, its chords within the tolerance.
    for (CEntityKey key : results) {
      if (db.GetEntityTypeNumber(key) != 5012) continue;
      CTypedDtbObjectPtrR<CTessSimpleCurve> curve(&db, key, true);
      if (curve->sourceKey != circle) continue;
      const bool sampled = c.plan == curvePlan && c.newTessellation[0] == 't';
      std::vector<CVector3d> points;
      std::vector<double> parameters;
      curve->GetFirstPolyline(points, parameters);
      ASSERT_GT(points.size(), 8u);
      for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(std::hypot(points[i].x - 10, points[i].y - 20), 7, 1e-4);
        // The sampled road keeps every chord within the curve tolerance of the circle.
        if (i == 0 || !sampled) continue;
        const CVector3d m = (points[i] + points[i - 1]) / 2.0;
        EXPECT_LE(7 - std::hypot(m.x - 10, m.y - 20), 0.02 / 3 * 1.01);
      }
    }
  }
}

// A trimming that goes wrong on the net's grid (an outer loop collapsed onto a line) is made all the same, as
// the broken kind, and listed in both outputs; a later plan makes its own instead of reusing it.
TEST_F(SurfaceTessellationPlanTest, BrokenGridTrimmingIsListedTwiceAndNotReused) {
  const CEntityKey base = AddPatch(PlanePatch(0, 0, 40, 40, 0), u"Base");
  const CEntityKey outer = Create(kLoopType);
  Edit<CEntityBase>(outer, [&](CEntityBase& e) {
    auto& l = dynamic_cast<CTestLoop&>(e);
    l.surface = base, l.corners = {{0.2, 0.5}, {0.8, 0.5}, {0.4, 0.5}};
  });
  const CEntityKey face = Create(kTrimmedType);
  Edit<CEntityBase>(face, [&](CEntityBase& e) {
    auto& f = dynamic_cast<CTestTrimmed&>(e);
    f.base = base, f.outer = outer;
  });
  std::vector<CEntityKey> made;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const CEntityKey plan = Plan({face}, {{ParameterId::NewTessellationPlan, u"false"}});
    const auto results = Run(plan);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(db.GetEntityTypeNumber(results[0]), TessGridSurfaceType::BrokenTrimmed);
    EXPECT_EQ(Members(OutputOf(plan, ParameterId::BrokenSurfaces)), results);
    CTypedDtbObjectPtrR<CTessBadTrimmedSurface> bad(&db, results[0], true);
    EXPECT_EQ(bad->regionsValid, 0);
    made.push_back(results[0]);
  }
  EXPECT_NE(made[0], made[1]);
  EXPECT_EQ(Logged("Discarding degenerate exterior pcurve"), 2);
  EXPECT_EQ(Logged("Attempt to tessellate invalid entity"), 0);
}

// The untrim plan maps each tessellation back to its geometry: a grid tessellation and a triangulated surface
// to their source, a trimmed grid tessellation to its net's (the base surface), a mesh to itself. One whose
// net or source cannot be read is reported and skipped; its siblings keep their entries.
// A curve on a surface known only in model space gets its (u, v) trace from the grid tessellation of its
// surface: the pairs and the middles of their chords lie on the loop (but where the surface collapses to a
// point, whose pairs are any along the collapsed side), and the surface at each pair is at the point. A curve
// that misses its surface is carried onto it all the same and flagged.
TEST_F(SurfaceTessellationPlanTest, ModelSpaceCurvesAreCarriedOntoTheirSurface) {
  const CVector3d apex(10, 10, 5);
  auto fan = [&](bool collapseLowU) {
    PatchShape patch = PlanePatch(0, 0, 20, 20, 0);
    if (collapseLowU) {
      patch.points[0] = {apex, apex};
    } else {
      patch.points[0][1] = patch.points[1][1] = apex;
    }
    return patch;
  };
  struct Case {
    const char* name;
    PatchShape patch;
    double size;
    std::vector<CVector2d> corners;  // none: the circle of radius 0.25 round the middle
    int collapsedSides;
    // How far the surface at a pair may lie from its point. The grid interpolates (u, v) linearly across a
    // cell, which on a fan is not the surface's inverse, so there the pairs are only as good as the cells.
    double slack;
    double lift = 0;  // of the curve off the surface
  };
  const Case cases[] = {
      {"a circle on a plane", PlanePatch(0, 0, 20, 20, 4), 20, {}, -1, 0.04},
      {"a circle on a dome", Dome(0, 0, 40, 0, 15), 40, {}, -1, 0.04},
      {"a circle 1 above a plane", PlanePatch(0, 0, 20, 20, 4), 20, {}, -1, 0.04, 1.0},
      {"through the point of a fan collapsed at low u", fan(true), 20, {{0, 0.5}, {0.5, 0.2}, {0.8, 0.5}, {0.5, 0.8}},
       0, 0.15},
      {"through the point of a fan collapsed at high v", fan(false), 20, {{0.5, 1}, {0.2, 0.5}, {0.5, 0.2}, {0.8, 0.5}},
       0x11, 0.15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey surface = AddPatch(c.patch, u"Base");
    CTestLoop trace;
    trace.centre = CVector2d(0.5, 0.5), trace.radius = 0.25, trace.corners = c.corners;
    const CEntityKey loop = Create(kLoopType);
    Edit<CEntityBase>(loop, [&](CEntityBase& e) {
      auto& l = dynamic_cast<CTestLoop&>(e);
      l.surface = surface, l.centre = trace.centre, l.radius = trace.radius, l.corners = c.corners, l.modelSpace = 1;
      l.lift = c.lift;
    });
    std::vector<CVector2d> dense;
    for (int i = 0; i <= 4000; ++i) dense.push_back(trace.At(trace.Spans() * i / 4000.0));
    auto offTrace = [&](const CVector2d& uv) {
      double d = 1e9;
      for (const CVector2d& q : dense) d = std::min(d, std::hypot(uv.x - q.x, uv.y - q.y));
      return d;
    };
    auto nearApex = [&](const CVector2d& uv) {
      const CVector3d p = c.patch.Exact(uv.x, uv.y) - apex;
      return c.collapsedSides != -1 && std::sqrt(p.Dot(p)) < 3.0;
    };
    const int logged = Logged("Worst disp of PCurve projection");
    const auto results = Run(Plan({loop}, {{ParameterId::NewTessellationPlan, u"false"}, {ParameterId::Tolerance, u"0.02"}},
                                  CCurveTessellationPlan::kTypeNumber));
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(db.GetEntityTypeNumber(results[0]), CTessPCurve::kTypeNumber);
    EXPECT_EQ(Logged("Worst disp of PCurve projection"), logged + 1);
    CTypedDtbObjectPtrR<CTessPCurve> pcurve(&db, results[0], true);
    EXPECT_EQ(pcurve->sourceKey, loop);
    EXPECT_EQ(pcurve->inexact, c.lift > 0);
    EXPECT_EQ(db.GetEntityTypeNumber(pcurve->curveKey), CTessSimpleCurve::kTypeNumber);
    {
      CTypedDtbObjectPtrR<CTessUntrimmedSurface> grid(&db, pcurve->surfaceKey, true);
      EXPECT_EQ(FindDegenerateSides(*grid), c.collapsedSides);
    }
    CGridCCursor cursor(pcurve->polylines.front().View());
    ASSERT_GE(cursor.Count(), 4);
    CVector2d before;
    for (int k = 0; k < cursor.Count(); ++k) {
      const auto i = static_cast<std::size_t>(GridVal::Index(cursor.GetVertex(k)));
      const CVector2d uv = pcurve->parameterPoints[i];
      const CVector3d p = ToVector3d(pcurve->points.View().Get(static_cast<int>(i)));
      const CVector3d gap = c.patch.Exact(uv.x, uv.y) - p;
      EXPECT_LE(std::sqrt(gap.Dot(gap)), c.slack);
      const CVector2d middle = (uv + before) / 2.0;
      if (!nearApex(uv)) {
        EXPECT_LE(offTrace(uv), 1.5 * c.slack / c.size);
        // No chord jumps across the parameter box.
        if (k > 0 && !nearApex(before)) {
          EXPECT_LE(offTrace(middle), 0.05) << k;
        }
      }
      before = uv;
    }
  }
}

TEST_F(SurfaceTessellationPlanTest, UntrimMapsTessellationsBackToTheirGeometry) {
  const CEntityKey dome = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  const CEntityKey plate = AddPlate(50, 0, 40, 0, {{{0.5, 0.5}, 0.2}});
  const CEntityKey grid = Run(Plan({dome}, {{ParameterId::NewTessellationPlan, u"false"}}))[0];
  const auto triangulated = Run(Plan({dome, plate}));
  ASSERT_EQ(triangulated.size(), 2u);
  // A mesh read from a file stands for itself; its class needs no geometry here.
  struct CMesh : CEntityBase {
    CMesh() : CEntityBase(5034) {}
  };
  if (!HasRegisteredEntityClass(5034)) RegisterEntityClass(5034, [](std::int32_t) -> CEntityBase* { return new CMesh(); });
  const CEntityKey mesh = Create(5034);
  EntityList nets;
  db.GetKeysOfType(nets, 5020);
  ASSERT_FALSE(nets.IsEmpty());
  const CEntityKey net = nets[0];
  auto trimmedGrid = [&](CEntityKey netKey) {
    const CEntityKey key = Create(TessGridSurfaceType::Trimmed);
    Edit<CEntityBase>(key, [&](CEntityBase& e) { dynamic_cast<CTessTrimmedSurface&>(e).netKey = netKey; });
    return key;
  };
  const CEntityKey goodTrimmed = trimmedGrid(net), noNet = trimmedGrid(CEntityKey()), notANet = trimmedGrid(dome);
  const CEntityKey orphan = Create(TriangulatedSurfaceType::Plain);
  {
    CEntityAttributesHolderW attributes(&db, notANet, true);
    attributes->SetName(u"Stray");
  }
  const std::vector<CEntityKey> members{grid, triangulated[0], triangulated[1], goodTrimmed, noNet, mesh, notANet,
                                        orphan, source};
  // The members as a plan's first output.
  const CEntityKey tessellations = Create(kBarePlanType);
  Edit(tessellations, [&](CPlanBase& p) { p.AddOutput(ParameterId::Tessellations, CollectionType::Entity); });
  Edit<CEntityBase>(OutputOf(tessellations, ParameterId::Tessellations), [&](CEntityBase& e) {
    for (CEntityKey key : members) dynamic_cast<CEntityCollection&>(e).Add(key);
  });
  const CEntityKey untrim = Create(CUntrimSurfacesPlan::kTypeNumber);
  const CEntityKey helper = Create(kBarePlanType);
  EvaPlan helperEvaluator(&db, helper);
  Edit(untrim, [&](CPlanBase& p) {
    EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
    p.SetInputKey(ParameterId::Tessellations, tessellations);
  });
  const auto geometry = Run(untrim, ParameterId::Geometry);
  // The hand-made trimmed grid names the dome's net, so it maps to the dome; a triangulated face to the face.
  EXPECT_EQ(geometry, (std::vector<CEntityKey>{dome, dome, plate, dome, mesh}));
  EXPECT_EQ(Logged("Attempt to tessellate invalid entity"), 3);
  EXPECT_EQ(Logged("Attempt to tessellate invalid entity: Stray"), 1);
}

// Random star-shaped holes (up to 40 corners) in a plate: every run ends as a triangulated surface whose area
// is the plate's minus the hole's, or as a bad one; never a crash.
TEST_F(SurfaceTessellationPlanTest, RandomPolygonHolesCutTheirArea) {
  constexpr double size = 40;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0, 1);
  int bad = 0;
  constexpr int kRuns = 150;
  for (int run = 0; run < kRuns; ++run) {
    const int n = 3 + static_cast<int>(unit(random) * 38);
    const CVector2d centre{0.3 + 0.4 * unit(random), 0.3 + 0.4 * unit(random)};
    std::vector<CVector2d> corners;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * 3.14159265358979323846 * (i + 0.8 * unit(random)) / n, r = 0.05 + 0.2 * unit(random);
      corners.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    double hole = 0;
    for (int i = 0; i < n; ++i) {
      const CVector2d& a = corners[static_cast<std::size_t>(i)];
      const CVector2d& b = corners[static_cast<std::size_t>((i + 1) % n)];
      hole += 0.5 * (a.x * b.y - a.y * b.x);
    }
    hole = std::abs(hole) * size * size;
    const CEntityKey base = AddPatch(PlanePatch(0, 0, size, size, 0), u"Base");
    auto loop = [&](std::vector<CVector2d> points) {
      const CEntityKey key = Create(kLoopType);
      Edit<CEntityBase>(key, [&](CEntityBase& e) {
        auto& l = dynamic_cast<CTestLoop&>(e);
        l.surface = base, l.corners = std::move(points);
      });
      return key;
    };
    const CEntityKey face = Create(kTrimmedType);
    const CEntityKey outer = loop({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), inner = loop(corners);
    Edit<CEntityBase>(face, [&](CEntityBase& e) {
      auto& f = dynamic_cast<CTestTrimmed&>(e);
      f.base = base, f.outer = outer, f.inner = {inner};
    });
    const CEntityKey plan = Plan({face});
    const auto results = Run(plan);
    // Each run's plan goes, so that the next one has no earlier plans to compare itself with.
    db.DeleteEntity(plan);
    ASSERT_EQ(results.size(), 1u) << run;
    if (db.GetEntityTypeNumber(results[0]) == TriangulatedSurfaceType::Bad) {
      ++bad;
      continue;
    }
    double area = 0;
    for (const Triangle& t : TrianglesOf(db, results[0]))
      area += AreaOf(t);
    EXPECT_NEAR(area, size * size - hole, 0.05) << run;
  }
  std::printf("%d of %d random holes ended as bad triangulated surfaces\n", bad, kRuns);
  EXPECT_EQ(bad, 0);
}

// The areas of the triangulated dome and holed plate beside Open CASCADE's areas of the same faces, within
// the bound the tolerance implies (the chord's deviation over the surface, the loops' over their length).
TEST_F(SurfaceTessellationPlanTest, AreasMatchThePeerLibrarysFaces) {
#ifndef MILLROOK_HAVE_OCCT
  MILLROOK_PEER_ABSENT("Open CASCADE");
#else
  const std::vector<std::pair<CVector2d, double>> holes = {{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}};
  const PatchShape dome = Dome(0, 0, 40, 0, 15), plate = PlanePatch(0, 0, 40, 40, 1);
  const CEntityKey domeKey = AddPatch(dome, u"Dome");
  const CEntityKey plateKey = AddPlate(0, 0, 40, 1, holes);
  const auto results = Run(Plan({domeKey, plateKey}));
  ASSERT_EQ(results.size(), 2u);
  const double peer[2] = {occt_testing::AreaOf(occt_testing::FaceOf(dome)),
                          occt_testing::AreaOf(occt_testing::FaceOf(plate, holes))};
  // Flat triangles under a curved surface lose area of the order of the deviation over the surface's size;
  // the holes' chords give at most their length times the curve tolerance.
  const double bounds[2] = {0.02 * 4 * 40, 0.02 / 3 * 2 * 3.14159265358979323846 * (0.12 + 0.15) * 40};
  for (int i = 0; i < 2; ++i) {
    double area = 0;
    for (const Triangle& t : TrianglesOf(db, results[static_cast<std::size_t>(i)]))
      area += AreaOf(t);
    EXPECT_NEAR(area, peer[i], bounds[i]) << i;
  }
#endif
}

// A second plan equivalent to the first lists the first one's results; one that differs in a tessellation
// parameter makes its own.
TEST_F(SurfaceTessellationPlanTest, EquivalentPlansShareTheirResults) {
  const CEntityKey dome = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  for (const char16_t* road : {u"true", u"false"}) {
    SCOPED_TRACE(CString(road).ToUtf8());
    const auto first = Run(Plan({dome}, {{ParameterId::NewTessellationPlan, road}, {ParameterId::Tolerance, u"0.05"}}));
    const auto second = Run(Plan({dome}, {{ParameterId::NewTessellationPlan, road}, {ParameterId::Tolerance, u"0.05"}}));
    const auto other = Run(Plan({dome}, {{ParameterId::NewTessellationPlan, road}, {ParameterId::Tolerance, u"0.04"}}));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(second, first);
    EXPECT_NE(other, first);
  }
  // The curve plan takes over the surface plan's grid tessellation only from plans of its own type.
  const auto surfaceRun = Run(Plan({dome}, {{ParameterId::NewTessellationPlan, u"false"}}));
  const auto curveRun = Run(Plan({dome}, {}, CCurveTessellationPlan::kTypeNumber));
  EXPECT_NE(curveRun, surfaceRun);
}

// The full triangulation keeps the untrimmed grid, the regions, the parameters and the trim loops; asked for
// twice by the same plan it is made once.
TEST_F(SurfaceTessellationPlanTest, FullTriangulationIsMadeOnce) {
  const CEntityKey plate = AddPlate(0, 0, 40, 0, {{{0.3, 0.5}, 0.12}, {{0.7, 0.4}, 0.15}});
  const CEntityKey dome = AddPatch(Dome(0, 0, 40, 0, 15), u"Dome");
  const CEntityKey plan = Plan({plate, dome});
  EvaSurfaceTessellationPlan evaluator(&db, plan);
  TessellationReuseMap map;
  CProgressScope progress = CProgressScope::ConstructSilent();
  for (const CEntityKey source : {plate, dome}) {
    const bool trimmed = source == plate;
    SCOPED_TRACE(trimmed ? "plate" : "dome");
    const CEntityKey first = evaluator.FindOrMakeFullTriangulation(source, map, progress);
    TessellationReuseMap fresh;
    EXPECT_EQ(evaluator.FindOrMakeFullTriangulation(source, fresh, progress), first);
    ASSERT_EQ(db.GetEntityTypeNumber(first), TriangulatedSurfaceType::Full);
    CTypedDtbObjectPtrR<CFullTriangulatedSurface> s(&db, first, true);
    EXPECT_EQ(s->isTrimmed, trimmed);
    EXPECT_EQ(s->parameterPoints.size(), s->points.size());
    EXPECT_EQ(s->producerKey, plan);
    EXPECT_EQ(s->trimCurveSets.size(), trimmed ? 3u : 0u);
    ASSERT_EQ(s->untrimmedStrips.size(), 1u);
    EXPECT_FALSE(s->untrimmedStrips[0].words.empty());
    ASSERT_EQ(s->regionTwoStrips.size(), 1u);
    // The holes are the outside region of the trimmed plate.
    EXPECT_EQ(s->regionTwoStrips[0].words.empty(), !trimmed);
    EXPECT_GE(s->maxDeviation, 0.0);
  }
}

// A stop reaches the projection of a curve known only in model space: the run ends inside it, before the
// pcurve is made.
TEST_F(SurfaceTessellationPlanTest, AStopReachesTheProjectionOfACurve) {
  class StopAtOnce : public CProgressStatus {
  public:
    bool IsStopRequested() override { return true; }
    void SetPercent(int, bool) noexcept override {}
  };
  const CEntityKey surface = AddPatch(Dome(0, 0, 40, 0, 15), u"Base");
  const CEntityKey loop = Create(kLoopType);
  Edit<CEntityBase>(loop, [&](CEntityBase& e) {
    auto& l = dynamic_cast<CTestLoop&>(e);
    l.surface = surface, l.centre = CVector2d(0.5, 0.5), l.radius = 0.25, l.modelSpace = 1;
  });
  for (std::int32_t planType : {CSurfaceTessellationPlan::kTypeNumber, CCurveTessellationPlan::kTypeNumber}) {
    SCOPED_TRACE(planType);
    const CEntityKey plan = Plan({loop}, {{ParameterId::NewTessellationPlan, u"false"}}, planType);
    StopAtOnce status;
    static CTimerCategory category{CTimerCategory::kPrimaryNameId};
    CPlanProgress progress(&status, category);
    EXPECT_THROW(CreatePlanEvaluator(&db, plan)->Execute(&progress), CPlanTerminationException);
    EntityList pcurves;
    db.GetKeysOfType(pcurves, CTessPCurve::kTypeNumber);
    EXPECT_TRUE(pcurves.IsEmpty());
  }
}

// Stopped inside its second member, the run ends with the termination and keeps that member's result.
TEST_F(SurfaceTessellationPlanTest, CancellationKeepsFinishedResults) {
  class StopInTheSecond : public CProgressStatus {
  public:
    bool IsStopRequested() override { return reached; }
    void SetPercent(int percent, bool) noexcept override { reached |= percent >= 40; }
    bool reached = false;
  };
  const CEntityKey first = AddPatch(Dome(0, 0, 40, 0, 15), u"First");
  const CEntityKey second = AddPatch(Dome(50, 0, 40, 0, 10), u"Second");
  const CEntityKey third = AddPatch(PlanePatch(100, 0, 30, 30, 0), u"Third");
  const CEntityKey plan = Plan({first, second, third});
  StopInTheSecond status;
  static CTimerCategory category{CTimerCategory::kPrimaryNameId};
  CPlanProgress progress(&status, category);
  EXPECT_THROW(CreatePlanEvaluator(&db, plan)->Execute(&progress), CPlanTerminationException);
  const auto kept = Members(OutputOf(plan, ParameterId::Tessellations));
  ASSERT_EQ(kept.size(), 1u);
  CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, kept[0], true);
  EXPECT_EQ(s->sourceKey, first);
}

}  // namespace
