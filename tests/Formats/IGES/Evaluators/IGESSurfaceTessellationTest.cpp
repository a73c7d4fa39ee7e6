// IGES analytic, swept, spline and offset surfaces and the faces of a B-rep box through the Surface
// Tessellation plan: each one read from a file tessellates into triangles whose area is the closed form's
// within the bound the tolerance implies; a ruled surface's triangles lie on the rulings its form defines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/Plans/PlanTestSupport.h"
#include "tests/Plans/TessellationArea.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "IGESBRepBox.h"
#include "IGESCurveFile.h"
#include "Formats/IGES/Entities/Solids/IGESManifoldSolidBRepObject.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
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

// Bounded and trimmed surfaces on the flat square (10 x 10 mm over the unit box) trimmed by circles: which loop
// bounds the face from outside, as each road settles it. A bounded surface names no exterior: the loop holding
// the others is it (318 when its only loop turns clockwise); with none holding the others every loop is a
// hole (152). A trimmed surface whose named exterior lies inside its hole is relabelled (151). Both roads
// give the face the same area, keep every loop and log each message once.
TEST_F(IGESSurfaceTessellationTest, ExteriorLoopOfABoundedSurfaceOnBothRoads) {
  struct Circle {
    double cu, cv, r;
    bool clockwise = false;
  };
  struct Case {
    const char* name;
    int type;                   // 143, or 144 with the first circle as its outer loop
    std::vector<Circle> loops;  // the boundaries in file order
    double area;                // of the face, in mm^2
    int relabelled, noExterior, assumed;  // messages 151, 152 and 318
  };
  const double disc = kPi * 100;  // per unit radius squared, in (u, v)
  const Case cases[] = {
      {"exterior second", 143, {{0.5, 0.5, 0.15}, {0.5, 0.5, 0.4}}, disc * (0.16 - 0.0225), 0, 0, 0},
      {"exterior first", 143, {{0.5, 0.5, 0.4}, {0.45, 0.5, 0.15}}, disc * (0.16 - 0.0225), 0, 0, 0},
      {"two apart", 143, {{0.25, 0.5, 0.15}, {0.75, 0.5, 0.15}}, 100 - disc * 2 * 0.0225, 0, 1, 0},
      {"one loop, counter-clockwise", 143, {{0.5, 0.5, 0.4}}, disc * 0.16, 0, 0, 0},
      {"one loop, clockwise", 143, {{0.5, 0.5, 0.4, true}}, disc * 0.16, 0, 0, 1},
      {"named exterior inside the hole", 144, {{0.5, 0.5, 0.15}, {0.5, 0.5, 0.4}}, disc * (0.16 - 0.0225), 1, 0, 0},
  };
  auto count = [&](const char* text) {
    int n = 0;
    for (const auto& line : log.Lines()) n += line.text.ToUtf8().find(text) != std::string::npos;
    return n;
  };
  auto number = [](double x) { return std::to_string(x) + ","; };
  for (const Case& c : cases) {
    for (const bool newTriangulation : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (newTriangulation ? ", new triangulation" : ", grid"));
      // D1 the square; per loop its (u, v) circle, the same circle in model space and its boundary; the surface.
      std::vector<iges_testing::Entity> entities{Curve(128,
          "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,10.,0.,10.,10.,0.,"
          "0.,1.,0.,1.;")};
      std::string boundaries;
      double bound = 0;
      for (const Circle& l : c.loops) {
        const int at = 2 * static_cast<int>(entities.size()) + 1;
        auto arc = [&](double scale) {
          const double x = scale * l.cu, y = scale * l.cv, r = scale * l.r;
          return "100,0.," + number(x) + number(y) + number(x + r) + number(y) + number(x + r) + std::to_string(y) + ";";
        };
        entities.push_back(Curve(100, arc(1)));
        entities.push_back(Curve(100, arc(10)));
        const std::string sense = l.clockwise ? "2" : "1";
        entities.push_back(c.type == 143
                               ? Curve(141, "141,1,2,1,1," + std::to_string(at + 2) + "," + sense + ",1," + std::to_string(at) + ";")
                               : Curve(142, "142,0,1," + std::to_string(at) + "," + std::to_string(at + 2) + ",1;"));
        boundaries += "," + std::to_string(at + 4);
        // Chords within the tolerance cut or add at most about the tolerance times the circle's length.
        bound += 2 * kPi * 10 * l.r * kTolerance;
      }
      const int loops = static_cast<int>(c.loops.size());
      entities.push_back(c.type == 143 ? Curve(143, "143,1,1," + std::to_string(loops) + boundaries + ";")
                                       : Curve(144, "144,1,1," + std::to_string(loops - 1) + boundaries + ";"));
      const int relabelled = count("Relabelling mislabelled exterior pcurve"),
                noExterior = count("No exterior pcurve found"),
                assumed = count("Assuming single boundary pcurve is exterior");
      const std::vector<CEntityKey> tessellations =
          tess_area::TessellateMembers(db, {LoadSurface(entities)}, nullptr, newTriangulation);
      ASSERT_EQ(tessellations.size(), 1u);
      EXPECT_NEAR(tess_area::TessellationArea(db, tessellations[0]), c.area, bound);
      EXPECT_EQ(count("Relabelling mislabelled exterior pcurve") - relabelled, c.relabelled);
      EXPECT_EQ(count("No exterior pcurve found") - noExterior, c.noExterior);
      EXPECT_EQ(count("Assuming single boundary pcurve is exterior") - assumed, c.assumed);
      if (!newTriangulation) {
        CTypedDtbObjectPtrR<CTessTrimmedSurface> grid(&db, tessellations[0], true);
        EXPECT_EQ(db.GetEntityTypeNumber(tessellations[0]), TessGridSurfaceType::Trimmed);
        EXPECT_EQ((grid->exteriorPCurveKey.IsNull() ? 0 : 1) + grid->interiorPCurveKeys.GetCount(), loops);
        EXPECT_EQ(grid->exteriorPCurveKey.IsNull(), c.noExterior == 1);
      }
    }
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
