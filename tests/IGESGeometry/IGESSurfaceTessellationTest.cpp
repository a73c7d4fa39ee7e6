// IGES analytic, swept, spline and offset surfaces and the faces of a B-rep box through the Surface
// Tessellation plan: each one read from a file tessellates into triangles whose area is the closed form's
// within the bound the tolerance implies; a ruled surface's triangles lie on the rulings its form defines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../Plans/PlanTestSupport.h"
#include "../Plans/TessellationArea.h"
#include "IGES/IGESFile.h"
#include "IGES/IGESLoad.h"
#include "IGESBRepBox.h"
#include "IGESCurveFile.h"
#include "IGESGeometry/IGESManifoldSolidBRepObject.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "IGESGeometry/IGESGeometryClasses.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/TessellationClasses.h"

using iges_testing::Curve;
using iges_testing::File;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 0.02;  // the plan's default

class IGESSurfaceTessellationTest : public plan_test::PlanDatabaseTest {
protected:
  IGESSurfaceTessellationTest() {
    RegisterIGESGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
  }

  // Writes the entities (all but the last marked as dependents) to a file and loads it; the last one's key.
  CEntityKey LoadSurface(std::vector<iges_testing::Entity> entities) {
    File file;
    file.entities = std::move(entities);
    for (std::size_t i = 0; i + 1 < file.entities.size(); ++i) file.entities[i].directory.status = "00010000";
    const std::string path = (folder.path() / "surface.igs").string();
    std::ofstream(path, std::ios::binary) << file.Text();
    CIGESFile reader(CString::FromUtf8(path));
    EXPECT_TRUE(reader.IsIGESFile());
    EntityList keys(false);
    CProgressScope progress = CProgressScope::ConstructSilent();
    EXPECT_TRUE(LoadIGESFile(reader, db, keys, progress));
    return reader.KeyOfPointer(static_cast<int>(2 * file.entities.size() - 1));
  }
};

// A flat bicubic patch X = 10 s, Y = 5 t over [0, 1] x [0, 1].
std::string FlatSpline() {
  std::vector<double> c(48, 0.0);
  c[1] = 10, c[16 + 4] = 5;
  std::string record = "114,3,1,1,1,0.,1.,0.,1.";
  for (double value : c) record += "," + std::to_string(value);
  for (int k = 0; k < 48 * 3; ++k) record += ",0.";
  return record + ";";
}

TEST_F(IGESSurfaceTessellationTest, SurfacesTessellateToTheirClosedFormAreas) {
  struct Case {
    const char* name;
    std::vector<iges_testing::Entity> entities;  // the surface last
    double area;
    double curvature;  // the largest, 0 for a flat surface
  };
  const Case cases[] = {
      {"sphere", {Curve(158, "158,5.,1.,2.,3.;")}, 4 * kPi * 25, 1 / 5.0},
      {"torus",
       {Curve(116, "116,0.,0.,0.,0;"), Curve(123, "123,0.,0.,1.;"), Curve(198, "198,1,3,10.,2.;")},
       4 * kPi * kPi * 10 * 2, 1 / 2.0},
      {"surface of revolution",
       {Curve(110, "110,0.,0.,0.,0.,0.,1.;"), Curve(110, "110,5.,0.,0.,5.,0.,10.;"),
        Curve(120, "120,1,3,0.,6.283185307179586;")},
       2 * kPi * 5 * 10, 1 / 5.0},
      {"tabulated cylinder", {Curve(100, "100,0.,0.,0.,5.,0.,5.,0.;"), Curve(122, "122,1,5.,0.,10.;")},
       2 * kPi * 5 * 10, 1 / 5.0},
      {"ruled surface",
       {Curve(110, "110,0.,0.,0.,10.,0.,0.;"), Curve(110, "110,0.,5.,0.,10.,5.,0.;"), Curve(118, "118,1,3,0,1;")},
       50, 0},
      {"parametric spline surface", {Curve(114, FlatSpline())}, 50, 0},
      {"offset of a flat square",
       {Curve(128, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,10.,0.,10.,10.,"
                   "0.,0.,1.,0.,1.;"),
        Curve(140, "140,0.,0.,1.,2.,1;")},
       100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CEntityKey> tessellations = tess_area::TessellateMembers(db, {LoadSurface(c.entities)});
    ASSERT_EQ(tessellations.size(), 1u);
    const double area = tess_area::TessellationArea(db, tessellations[0]);
    // Chords within the tolerance fall short of a surface of curvature k by at most about k times the
    // tolerance, relatively; flat surfaces come out exact up to single precision.
    const double bound = c.area * (c.curvature * kTolerance + 1e-5);
    std::printf("%s: area %.5f, closed form %.5f, bound %.5f\n", c.name, area, c.area, bound);
    EXPECT_NEAR(area, c.area, bound);
  }
}

// A ruled surface from a line along x to a quadratic B-spline that runs slowly first and fast later: form 0
// joins equal fractions of the rails' lengths, form 1 equal fractions of their parameters. Every point of the
// tessellation, by either road, lies on the surface its form defines, within the tolerance, and off the other.
TEST_F(IGESSurfaceTessellationTest, RuledSurfaceJoinsItsRailsAsItsFormSays) {
  auto bezier = [](double t) {
    return CVector3d(0, 5, 0) * ((1 - t) * (1 - t)) + CVector3d(1, 5, 0) * (2 * t * (1 - t)) +
           CVector3d(10, 5, 10) * (t * t);
  };
  // The second rail's parameter at each of `rulings` + 1 equal fractions of its length or of its parameter.
  constexpr int kRulings = 2000, kSamples = 200000;
  std::vector<double> lengths{0};
  for (int i = 1; i <= kSamples; ++i) {
    const CVector3d d = bezier(i / double(kSamples)) - bezier((i - 1) / double(kSamples));
    lengths.push_back(lengths.back() + std::sqrt(d.Dot(d)));
  }
  auto parameterAt = [&](double fraction, bool byLength) {
    if (!byLength) return fraction;
    const auto at = std::lower_bound(lengths.begin(), lengths.end(), fraction * lengths.back());
    return static_cast<double>(at - lengths.begin()) / kSamples;
  };
  // The distance from p to the nearest of the rulings.
  auto distanceToSurface = [&](const CVector3d& p, bool byLength) {
    double best = 1e300;
    for (int i = 0; i <= kRulings; ++i) {
      const double f = i / double(kRulings);
      const CVector3d a(10 * f, 0, 0), b = bezier(parameterAt(f, byLength)), e = b - a;
      const double t = std::clamp((p - a).Dot(e) / e.Dot(e), 0.0, 1.0);
      const CVector3d d = p - (a + e * t);
      best = std::min(best, d.Dot(d));
    }
    return std::sqrt(best);
  };
  struct Case {
    int form;
    bool newTriangulation;  // or the net and its grid
  };
  for (const Case& c : {Case{0, true}, Case{1, true}, Case{0, false}, Case{1, false}}) {
    SCOPED_TRACE(testing::Message() << "form " << c.form << (c.newTriangulation ? ", new triangulation" : ", grid"));
    const CEntityKey ruled = LoadSurface(
        {Curve(110, "110,0.,0.,0.,10.,0.,0.;"),
         Curve(126, "126,2,2,0,0,1,0,0.,0.,0.,1.,1.,1.,1.,1.,1.,0.,5.,0.,1.,5.,0.,10.,5.,10.,0.,1.,0.,0.,0.;"),
         Curve(118, "118,1,3,0,0;", c.form)});
    const std::vector<CEntityKey> tessellations = tess_area::TessellateMembers(db, {ruled}, nullptr, c.newTriangulation);
    ASSERT_EQ(tessellations.size(), 1u);
    std::vector<CVector3f> points;
    if (c.newTriangulation) {
      CTypedDtbObjectPtrR<CTriangulatedSurface> surface(&db, tessellations[0], true);
      points.assign(surface->points.begin(), surface->points.end());
    } else {
      CTypedDtbObjectPtrR<CTessUntrimmedSurface> surface(&db, tessellations[0], true);
      points.assign(surface->vertices.begin(), surface->vertices.end());
    }
    ASSERT_GT(points.size(), 20u);
    double own = 0, other = 0;
    for (const CVector3f& q : points) {
      const CVector3d p(q.x, q.y, q.z);
      own = std::max(own, distanceToSurface(p, c.form == 0));
      other = std::max(other, distanceToSurface(p, c.form != 0));
    }
    // The rulings stand up to 10 / 2000 apart along the line.
    EXPECT_LT(own, kTolerance + 0.005);
    EXPECT_GT(other, 0.2);
  }
}

TEST_F(IGESSurfaceTessellationTest, BRepBoxFacesTessellateToTheBox) {
  using namespace iges_testing::brep_box;
  const std::string path = (folder.path() / "box.igs").string();
  std::ofstream(path, std::ios::binary) << BoxSolid().Text();
  CIGESFile reader(CString::FromUtf8(path));
  ASSERT_TRUE(reader.IsIGESFile());
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  ASSERT_TRUE(LoadIGESFile(reader, db, keys, progress));
  std::vector<CEntityKey> faces;
  {
    const CTypedDtbObjectPtrR<IGESManifoldSolidBRepObject> solid(&db, reader.KeyOfPointer(2 * kSolid + 1), true);
    faces.assign(solid->builtSurfaces.begin(), solid->builtSurfaces.end());
  }
  ASSERT_EQ(faces.size(), 6u);
  double area = 0;
  for (CEntityKey key : tess_area::TessellateMembers(db, faces)) area += tess_area::TessellationArea(db, key);
  // Each face's loop is met within a third of the tolerance along its 40 mm.
  EXPECT_NEAR(area, 600.0, 6 * 40 * kTolerance / 3);
}

}  // namespace
