// Open CASCADE's bearing (its file saying metres, a 101 x 122 x 31 mm part of trimmed B-spline faces) through
// the parameter-space triangulation: on every face the trim loops cut, the surface at each inside triangle's
// centre and edge midpoints lies within the plan's tolerance of that triangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/Plans/PlanTestSupport.h"
#include "Database/EntityCollection.h"
#include "Database/EntityTypeTable.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/SurfaceEvaluators.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessStrip.h"
#include "Tessellation/Entities/TessToleranceCheck.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "Runtime/Ids.h"

namespace {

// Loads an installed part file through the IGES reader with its unit fields rewritten, then
// triangulates its trimmed surfaces with a tessellation plan's evaluator. The fixture registers
// the geometry classes, entity classes and plans first, because the test body creates entities of
// those kinds. For a face that was cut, a second evaluator is built from the same key and its base
// surface is sampled at parameter points of the triangles. The distances found feed one maximum,
// which is compared with the tolerance at the end.
const std::filesystem::path kBearing = "/usr/share/opencascade/data/iges/bearing.iges";

class IGESTrimmedFaceToleranceTest : public plan_test::PlanDatabaseTest {
protected:
  IGESTrimmedFaceToleranceTest() {
    RegisterIGESGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
  }
};

TEST_F(IGESTrimmedFaceToleranceTest, CutFacesOfTheBearingKeepToTheTolerance) {
  if (!std::filesystem::exists(kBearing)) GTEST_SKIP() << kBearing << " is not installed (libocct-data-exchange-dev's data)";
  std::stringstream read;
  read << std::ifstream(kBearing, std::ios::binary).rdbuf();
  std::string text = read.str();
  // The unit flag 2 (millimetres, "2HMM") becomes 6 (metres, "1HM"), columns kept.
  const std::size_t flag = text.find("1.,2,   G0000002"), name = text.find("2HMM,1,0.01,");
  ASSERT_NE(flag, std::string::npos);
  ASSERT_NE(name, std::string::npos);
  text.replace(flag, 5, "1.,6,");
  // The new unit name is one character shorter, so a trailing blank pads it to the same 12
  // characters. A change of length would shift the section letter and sequence number at the end
  // of the record.
  text.replace(name, 12, "1HM,1,0.01, ");
  const std::string path = (folder.path() / "bearing.igs").string();
  std::ofstream(path, std::ios::binary) << text;
  CIGESFile reader(CString::FromUtf8(path));
  ASSERT_TRUE(reader.IsIGESFile());
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  ASSERT_TRUE(LoadIGESFile(reader, db, keys, progress));

  const CEntityKey source = Create(plan_test::kBarePlanType);
  // The bare plan gets a geometry output so that the tessellation plan below has an input key to
  // point at.
  Edit(source, [&](CPlanBase& p) { p.AddOutput(ParameterId::Geometry, CollectionType::Entity); });
  const CEntityKey plan = Create(CSurfaceTessellationPlan::kTypeNumber);
  const CEntityKey helper = Create(plan_test::kBarePlanType);
  EvaPlan helperEvaluator(&db, helper);
  Edit(plan, [&](CPlanBase& p) {
    EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
    p.SetInputKey(ParameterId::Geometry, source);
  });
  constexpr double kTolerance = 0.02;  // the plan's default
  EvaSurfaceTessellationPlan evaluator(&db, plan);
  int cut = 0, beyond = 0;
  double worst = 0;
  for (const CEntityKey key : keys) {
    if (!IsTrimmedSurfaceType(db.GetEntityTypeNumber(key))) continue;
    // A fresh map for each surface, so no triangulation is carried from one face to the next
    // through it.
    TessellationReuseMap map;
    const CEntityKey full = evaluator.FindOrMakeFullTriangulation(key, map, progress);
    CTypedDtbObjectPtrR<CFullTriangulatedSurface> s(&db, full, true);
    if (!s->isTrimmed) continue;
    ++cut;
    EvaluatorHolder<EvaTrimmedSurface> trimmed = MakeTrimmedSurfaceEvaluator(&db, key, CEntityKey(), 0);
    // The base surface is reached through the trimmed evaluator, so its holder stays in scope
    // while the samples are taken.
    EvaSurface& base = *trimmed->BaseSurface();
    for (const CTessStrip& strip : s->strips)
      ForEachStripTriangle(strip, [&](int, int a, int b, int c) {
        // One index serves both arrays: parameterPoints[a] is the parameter position of the space
        // point points[a].
        const CVector2d A = s->parameterPoints[a], B = s->parameterPoints[b], C = s->parameterPoints[c];
        for (const CVector2d& m :
             {base.CentroidParameter(A, B, C), base.MidParameter(A, B), base.MidParameter(B, C), base.MidParameter(C, A)}) {
          const double d =
              std::sqrt(PointTriangleDistance2(s->points[a], s->points[b], s->points[c], base.PointAt(m.x, m.y)));
          worst = std::max(worst, d);
          // The comparison adds 0 or 1. The one per cent allowance puts the limit at 0.0202.
          beyond += d > kTolerance * 1.01;
        }
      });
  }
  // Without this check a run that found no trimmed faces would pass, since worst would still be 0.
  EXPECT_GT(cut, 50);
  EXPECT_LE(worst, kTolerance * 1.01) << beyond << " samples beyond";
}

}  // namespace
