// Planar patches from boundaries: one trimmed plane per region at the patch height, outer boundaries written
// counter-clockwise and holes clockwise seen from +Z, arcs as points within the tolerance, areas of their
// tessellations equal to the closed forms, one shared matrix for a tool rotation, and nothing left behind when
// the build fails. The planar patch plan hands its
// parameters to the builder and keeps the patches in its Geometry output.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "tests/Plans/MachiningBaseRegistration.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/Plans/TessellationArea.h"
#include "Database/EntityCollection.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Formats/IGES/Entities/Surfaces/IGESPlane.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Plans/PlanarPatches/PlanarPatchBuilder.h"
#include "Plans/Passes/PlanarPatchPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessBase.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Twice the signed area of a closed polyline: positive counter-clockwise seen from +Z.
double SignedArea(const std::vector<double>& x, const std::vector<double>& y) {
  double sum = 0.0;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) sum += x[i] * y[i + 1] - x[i + 1] * y[i];
  return 0.5 * sum;
}

class PlanarPatchBuilderTest : public plan_test::PlanDatabaseTest {
protected:
  PlanarPatchBuilderTest() {
    RegisterMachiningBaseClasses();
    RegisterToolBoxFragEvaluators();
    RegisterIGESGeometryClasses();
  }

  CEntityKey Polygon(const std::vector<CVector2d>& corners) {
    MsArray store;
    store.planar = true;
    GridC polyline(2);
    for (std::size_t i = 0; i < corners.size(); ++i) {
      store.Append(CVector3f(static_cast<float>(corners[i].x), static_cast<float>(corners[i].y), 0.0f));
      polyline.AppendContiguous(GridVal::Make(static_cast<int>(i)));
    }
    polyline.AppendContiguous(static_cast<CGridVal>(polyline.first));
    polyline.closed = true;
    return CreateBoundaryFrag(&db, store.View(), polyline.View());
  }
  CEntityKey Rectangle(double x0, double y0, double x1, double y1, bool counterClockwise = true) {
    std::vector<CVector2d> corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!counterClockwise) corners = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    return Polygon(corners);
  }
  CEntityKey Circle(double cx, double cy, double r) {
    CBox3f box;
    box.AddPoint(CVector3f(static_cast<float>(cx - r), static_cast<float>(cy - r), 0));
    box.AddPoint(CVector3f(static_cast<float>(cx + r), static_cast<float>(cy + r), 0));
    return BoundaryFromBox(&db, box, true);
  }
  CEntityKey Boundaries(const std::vector<CEntityKey>& frags) {
    CEntityKey key;
    CEntityHolderW<CEntityCollection> collection(&db, key, CollectionType::Boundary);
    for (CEntityKey frag : frags) collection->Add(frag);
    return key;
  }

  EntityList Build(CEntityKey boundaries, double zHeight, double c = 0.0) {
    CPlanarPatchRequest request;
    request.boundaries = boundaries;
    request.zHeight = zHeight;
    request.c = c;
    request.arcTolerance = 0.01;
    EntityList patches(false);
    CProgressScope progress = CProgressScope::ConstructSilent();
    BuildPlanarPatches(patches, &db, request, progress);
    return patches;
  }

  int CountOfType(std::int32_t type) {
    EntityList keys(false);
    db.GetKeysOfType(keys, type);
    return keys.GetCount();
  }

  // The loops of a patch as the x and y of their copious data, outer loop first.
  struct Loop {
    std::vector<double> x, y;
    double z = 0.0;
  };
  std::vector<Loop> Loops(CEntityKey patch) {
    const CEntityHolderR<IGESTrimmedParametricSurface> trimmed(&db, patch, true);
    std::vector<CEntityKey> curves = {trimmed->outer};
    curves.insert(curves.end(), trimmed->inner.begin(), trimmed->inner.end());
    std::vector<Loop> loops;
    for (CEntityKey key : curves) {
      const CEntityHolderR<IGESCurveonaParametricSurface> curve(&db, key, true);
      EXPECT_EQ(curve->surface, trimmed->surface);
      EXPECT_EQ(curve->preference, 2);
      const CEntityHolderR<IGESCopiousData> copious(&db, curve->modelCurve, true);
      EXPECT_EQ(copious->ip, 1);
      EXPECT_EQ(copious->n, static_cast<std::int32_t>(copious->x.size()));
      loops.push_back({copious->x, copious->y, copious->zt});
    }
    return loops;
  }
};

TEST_F(PlanarPatchBuilderTest, SquareWithARoundHoleIsOnePatch) {
  // The square given clockwise is written counter-clockwise.
  const EntityList patches = Build(Boundaries({Rectangle(0, 0, 100, 100, false), Circle(50, 50, 20)}), 12.5);
  ASSERT_EQ(patches.GetCount(), 1);
  const std::vector<Loop> loops = Loops(patches[0]);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_NEAR(SignedArea(loops[0].x, loops[0].y), 10000.0, 1e-9);
  // The hole runs clockwise; its chords stay within the tolerance of the circle.
  const double hole = SignedArea(loops[1].x, loops[1].y);
  EXPECT_LT(hole, 0.0);
  EXPECT_NEAR(-hole, kPi * 400.0, 2 * kPi * 20 * 0.01);
  for (std::size_t i = 0; i < loops[1].x.size(); ++i)
    EXPECT_NEAR(std::hypot(loops[1].x[i] - 50, loops[1].y[i] - 50), 20.0, 1e-4);
  EXPECT_EQ(loops[1].x.front(), loops[1].x.back());
  for (const Loop& loop : loops) EXPECT_EQ(loop.z, 12.5);
  const CEntityHolderR<IGESTrimmedParametricSurface> trimmed(&db, patches[0], true);
  EXPECT_EQ(trimmed->n1, 1);
  EXPECT_EQ(trimmed->n2, 1);
  EXPECT_TRUE(trimmed->GetTransformation().IsNull());
  const CEntityHolderR<IGESPlane> plane(&db, trimmed->surface, true);
  EXPECT_EQ(plane->d, 12.5);
  EXPECT_EQ(plane->origin, (CVector3d{0, 0, 12.5}));
  EXPECT_EQ(CountOfType(124), 0);
}

TEST_F(PlanarPatchBuilderTest, SeparateBoundariesAreSeparatePatches) {
  const EntityList patches = Build(Boundaries({Rectangle(0, 0, 10, 10), Rectangle(20, 0, 50, 5, false)}), 0.0);
  ASSERT_EQ(patches.GetCount(), 2);
  std::vector<double> areas;
  std::vector<CEntityKey> planes;
  for (CEntityKey patch : patches) {
    const std::vector<Loop> loops = Loops(patch);
    ASSERT_EQ(loops.size(), 1u);
    areas.push_back(SignedArea(loops[0].x, loops[0].y));
    const CEntityHolderR<IGESTrimmedParametricSurface> trimmed(&db, patch, true);
    EXPECT_EQ(trimmed->n2, 0);
    EXPECT_TRUE(trimmed->inner.empty());
    planes.push_back(trimmed->surface);
  }
  std::sort(areas.begin(), areas.end());
  EXPECT_NEAR(areas[0], 100.0, 1e-9);
  EXPECT_NEAR(areas[1], 150.0, 1e-9);
  EXPECT_NE(planes[0], planes[1]);
}

TEST_F(PlanarPatchBuilderTest, PatchesTessellateToTheirClosedFormAreas) {
  RegisterTessellationEntityClasses();
  RegisterTessellationPlans();
  struct Case {
    const char* name;
    std::vector<CEntityKey> frags;
    std::vector<double> areas;  // sorted
    double bound;
  };
  // The loops are met within a third of the tessellation's tolerance (0.02) along their length, the hole's
  // chords within the arc tolerance (0.01) besides.
  constexpr double kLoopTolerance = 0.02 / 3;
  const Case cases[] = {
      {"a square with a round hole", {Rectangle(0, 0, 100, 100, false), Circle(50, 50, 20)},
       {10000.0 - kPi * 400.0}, 400 * kLoopTolerance + 2 * kPi * 20 * (0.01 + kLoopTolerance)},
      {"two separate rectangles", {Rectangle(0, 0, 10, 10), Rectangle(20, 0, 50, 5, false)}, {100.0, 150.0},
       70 * kLoopTolerance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityList patches = Build(Boundaries(c.frags), 12.5);
    ASSERT_EQ(patches.GetCount(), static_cast<int>(c.areas.size()));
    const std::vector<CEntityKey> tessellations =
        tess_area::TessellateMembers(db, std::vector<CEntityKey>(patches.begin(), patches.end()));
    ASSERT_EQ(tessellations.size(), c.areas.size());
    std::vector<double> areas;
    for (CEntityKey key : tessellations) {
      areas.push_back(tess_area::TessellationArea(db, key));
      CDtbObjectPtrR<CEntityBase> entity(db.AcquireEntity(key, AccessMode::Read, true));
      const auto& tessellation = dynamic_cast<const CTessGeometryBase&>(*entity);
      EXPECT_NEAR(tessellation.box.zmin, 12.5, 1e-5);
      EXPECT_NEAR(tessellation.box.zmax, 12.5, 1e-5);
    }
    std::sort(areas.begin(), areas.end());
    for (std::size_t i = 0; i < areas.size(); ++i) {
      std::printf("%s: area %.6f, closed form %.6f\n", c.name, areas[i], c.areas[i]);
      EXPECT_NEAR(areas[i], c.areas[i], c.bound);
    }
  }
}

TEST_F(PlanarPatchBuilderTest, ToolRotationIsOneSharedMatrix) {
  const EntityList patches = Build(Boundaries({Rectangle(0, 0, 10, 10), Rectangle(20, 0, 30, 10)}), 0.0, kPi / 2);
  ASSERT_EQ(patches.GetCount(), 2);
  EntityList matrices(false);
  db.GetKeysOfType(matrices, 124);
  ASSERT_EQ(matrices.GetCount(), 1);
  for (CEntityKey patch : patches) {
    const CEntityHolderR<IGESTrimmedParametricSurface> trimmed(&db, patch, true);
    EXPECT_EQ(trimmed->GetTransformation(), matrices[0]);
  }
  const CEntityHolderR<IGESTransformationMatrix> matrix(&db, matrices[0], true);
  const CVector3d x = matrix->TransformPoint({1, 0, 0});
  EXPECT_NEAR(x.y, 1.0, 1e-12);
  EXPECT_EQ(matrix->TransformPoint({0, 0, 0}), (CVector3d{0, 0, 0}));
}

TEST_F(PlanarPatchBuilderTest, FailedBuildLeavesNothingBehind) {
  // The matrix is made first; the boundaries key names no collection, so the build fails after it.
  const CEntityKey notACollection = Rectangle(0, 0, 10, 10);
  const int before = CountOfType(124) + CountOfType(106) + CountOfType(108);
  EXPECT_ANY_THROW(Build(notACollection, 0.0, 0.5));
  EXPECT_EQ(CountOfType(124) + CountOfType(106) + CountOfType(108), before);
}

TEST_F(PlanarPatchBuilderTest, PlanHandsItsParametersToTheBuilderAndKeepsThePatches) {
  RegisterPlanarPatchPlan();
  InstallPlanarPatchBuilder(BuildPlanarPatches);
  const CEntityKey boundaryPlan = Create(plan_test::kBarePlanType);
  const CEntityKey boundaries = Boundaries({Rectangle(0, 0, 10, 10), Circle(5, 5, 2)});
  Edit(boundaryPlan, [&](CPlanBase& p) { EXPECT_TRUE(p.AddExistingOutput(ParameterId::Boundaries, boundaries)); });
  const CEntityKey plan = Create(CPlanarPatchPlan::kTypeNumber);
  Edit(plan, [&](CPlanBase& p) {
    p.SetInputKey(ParameterId::ConstraintBoundaries, boundaryPlan);
    EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Entity));
    EXPECT_TRUE(p.SetDefaultExpression(ParameterId::PlanarPatchZHeight, u"7.5"));
    for (ParameterId rotation : {ParameterId::ToolARotation, ParameterId::ToolBRotation, ParameterId::ToolCRotation})
      EXPECT_TRUE(p.SetDefaultExpression(rotation, u"0"));
  });
  EvaPlanarPatchPlan evaluator(&db, plan, nullptr);
  EXPECT_TRUE(evaluator.Execute(nullptr));
  CEntityKey geometry;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    geometry = p->GetOutputKey(ParameterId::Geometry);
  }
  const CEntityHolderR<CEntityCollection> output(&db, geometry, true);
  ASSERT_EQ(output->members.GetCount(), 1);
  EXPECT_EQ(db.GetEntityTypeNumber(output->members[0]), 144);
  EXPECT_EQ(Loops(output->members[0])[0].z, 7.5);
  EXPECT_EQ(CountOfType(124), 0);
}

}  // namespace
