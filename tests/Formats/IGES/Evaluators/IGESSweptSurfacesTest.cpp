// The IGES surfaces swept from curves read and evaluated against their closed forms: a ruled surface whose
// second rail runs the other way, surfaces of revolution recognised as cylinders and cones, a tabulated
// cylinder, their derivatives against differences of their points, and the records and rails they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESSweptSurfaces.h"
#include "IGESLoadFixture.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "support/MemoryEntityArchive.h"

using iges_testing::Curve;
using iges_testing::ExpectNear;
using iges_testing::File;

namespace {

constexpr double kPi = 3.14159265358979323846;

class IGESSweptSurfacesTest : public iges_testing::IGESLoadTest {
protected:
  // The surface at the file's last entry.
  std::unique_ptr<EvaSurface> Surface(const File& file) {
    const auto keys = Load(file);
    EXPECT_TRUE(WasLoaded(keys.back()));
    return EvaluateAs<EvaSurface>(keys.back());
  }

  void ExpectDerivativesMatch(EvaSurface& s) {
    const CInterval u = s.URange(), v = s.VRange();
    for (double a : {0.2, 0.5, 0.9})
      for (double b : {0.1, 0.6}) {
        const double x = u.lo + (u.hi - u.lo) * a, y = v.lo + (v.hi - v.lo) * b, h = 1e-6;
        ExpectNear(s.DerivativeU(x, y), (s.Evaluate(x + h, y) - s.Evaluate(x - h, y)) / (2 * h), 1e-5);
        ExpectNear(s.DerivativeV(x, y), (s.Evaluate(x, y + h) - s.Evaluate(x, y - h)) / (2 * h), 1e-5);
      }
  }
};

// D1 a line along x, D3 a straight B-spline over [0, 2] from (0, 5, 0) to (10, 5, 2), D5 the ruled surface.
File RuledFile(const std::string& ruled) {
  File file;
  file.entities = {Curve(110, "110,0.,0.,0.,10.,0.,0.;"),
                   Curve(126, "126,1,1,1,0,1,0,0.,0.,2.,2.,1.,1.,0.,5.,0.,10.,5.,2.,0.,2.,0.,0.,1.;"),
                   Curve(118, ruled)};
  return file;
}

TEST_F(IGESSweptSurfacesTest, RuledSurfaceJoinsItsRailsTheWayItsFlagSays) {
  const auto ruled = Surface(RuledFile("118,1,3,1,0;"));
  ASSERT_TRUE(ruled);
  EXPECT_EQ(ruled->URange().hi, 1.0);
  ExpectNear(ruled->Evaluate(0, 1), {10, 5, 2}, 1e-12);
  ExpectNear(ruled->Evaluate(1, 1), {0, 5, 0}, 1e-12);
  ExpectNear(ruled->Evaluate(0, 0), {0, 0, 0}, 1e-12);
  ExpectNear(ruled->Evaluate(0.25, 0.5), {2.5 * 0.5 + 7.5 * 0.5, 2.5, 0.75}, 1e-12);
  // At v = 1 the u derivative runs from the second rail's end towards its start.
  ExpectNear(ruled->DerivativeU(0.3, 1), {-10, 0, -2}, 1e-12);
  ExpectDerivativesMatch(*ruled);
  const auto same = Surface(RuledFile("118,1,3,0,0;"));
  ExpectNear(same->Evaluate(0, 1), {0, 5, 0}, 1e-12);
  ExpectDerivativesMatch(*same);
}

TEST_F(IGESSweptSurfacesTest, RuledSurfaceBreakPointsFollowTheRailWithMore) {
  // The second rail: a polyline B-spline over [0, 4] with breaks at 1, 2, 3, run the other way.
  File file;
  file.entities = {Curve(110, "110,0.,0.,0.,10.,0.,0.;"),
                   Curve(126, "126,4,1,1,0,1,0,0.,0.,1.,2.,3.,4.,4.,1.,1.,1.,1.,1.,0.,5.,0.,1.,5.,0.,2.,5.,0.,"
                              "4.,5.,0.,8.,5.,0.,0.,4.,0.,0.,1.;"),
                   Curve(118, "118,1,3,1,0;")};
  const auto ruled = Surface(file);
  ASSERT_TRUE(ruled);
  std::vector<double> breaks;
  ruled->GetUBreakPoints(breaks);
  ASSERT_EQ(breaks.size(), 5u);
  for (std::size_t i = 0; i < breaks.size(); ++i) EXPECT_NEAR(breaks[i], 0.25 * static_cast<double>(i), 1e-12);
}

TEST_F(IGESSweptSurfacesTest, BadRuledRecordsAndRailsAreRefused) {
  struct Case {
    const char* name;
    std::string record;
    const char* logged;
  };
  const Case cases[] = {{"no second rail", "118,1,0,0,0;", "rule surface curve entity is not valid"},
                        {"direction flag 2", "118,1,3,2,0;", "rule surface direction flag is not valid (2)"},
                        {"development flag -1", "118,1,3,0,-1;", "rule surface development flag is not valid (-1)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keys = Load(RuledFile(c.record));
    EXPECT_FALSE(WasLoaded(keys[2]));
    EXPECT_TRUE(WasLoaded(keys[0]));
    EXPECT_TRUE(Logged(c.logged));
  }
  // A rail whose range is a single value: the evaluator is refused, not left to divide by zero.
  File file = RuledFile("118,1,3,0,0;");
  file.entities[1] = Curve(126, "126,1,1,1,0,1,0,0.,0.,2.,2.,1.,1.,0.,5.,0.,10.,5.,2.,1.,1.,0.,0.,1.;");
  const auto keys = Load(file);
  EXPECT_THROW(EvaluateAs<EvaSurface>(keys[2]), CException);
}

// D1 the axis, D3 the generatrix, D5 the surface of revolution.
File RevolutionFile(const std::string& generatrix, const std::string& angles) {
  File file;
  file.entities = {Curve(110, "110,0.,0.,0.,0.,0.,1.;"), Curve(110, generatrix), Curve(120, "120,1,3," + angles + ";")};
  return file;
}

TEST_F(IGESSweptSurfacesTest, SurfaceOfRevolutionTurnsItsGeneratrix) {
  const auto cylinder = Surface(RevolutionFile("110,5.,0.,0.,5.,0.,10.;", "0.,6.283185307179586"));
  ASSERT_TRUE(cylinder);
  for (double u : {0.0, 0.3, 1.0})
    for (double v : {0.0, 1.0, 4.0}) ExpectNear(cylinder->Evaluate(u, v), {5 * std::cos(v), 5 * std::sin(v), 10 * u}, 1e-12);
  ExpectDerivativesMatch(*cylinder);
  CCylinderConeQuery query;
  query.angleTolerance = 0.01;
  CCylinderConeResult result;
  EXPECT_EQ(cylinder->RecogniseCylinderOrCone(query, result), CylinderConeKind::Cylinder);
  EXPECT_NEAR(result.diameter1, 10.0, 1e-12);
  EXPECT_NEAR(result.diameter2, 10.0, 1e-12);
  const auto half = Surface(RevolutionFile("110,5.,0.,0.,5.,0.,10.;", "0.,3.141592653589793"));
  EXPECT_EQ(half->RecogniseCylinderOrCone(query, result), CylinderConeKind::PartialCylinder);
  // A generatrix that meets the axis at (0, 0, 5) makes a cone from diameter 10 down to 0.
  const auto cone = Surface(RevolutionFile("110,5.,0.,0.,0.,0.,5.;", "0.,6.283185307179586"));
  EXPECT_EQ(cone->RecogniseCylinderOrCone(query, result), CylinderConeKind::Cone);
  EXPECT_NEAR(result.diameter1, 10.0, 1e-9);
  EXPECT_NEAR(result.diameter2, 0.0, 1e-9);
  // A curved generatrix is not recognised.
  File arc;
  arc.entities = {Curve(110, "110,0.,0.,0.,0.,0.,1.;"), Curve(100, "100,0.,10.,0.,12.,0.,10.,2.;", 0, 5),
                  Curve(124, "124,1.,0.,0.,0.,0.,0.,-1.,0.,0.,1.,0.,0.;"), Curve(120, "120,1,3,0.,6.283185307179586;")};
  const auto keys = Load(arc);
  const auto torus = EvaluateAs<EvaSurface>(keys[3]);
  ASSERT_TRUE(torus);
  EXPECT_EQ(torus->RecogniseCylinderOrCone(query, result), CylinderConeKind::NotRecognised);
}

// D1 the axis, D3 a full circle of radius 2 about (10, 0, 0) turned into the xz plane by D5, D7 the surface of
// revolution, D9 a curve on it given by the (u, v) polyline D13, D11 the trimmed surface it bounds.
File RevolvedArcFile(const std::string& angles, const std::string& loop) {
  File file;
  file.entities = {Curve(110, "110,0.,0.,0.,0.,0.,1.;"),
                   Curve(100, "100,0.,10.,0.,12.,0.,12.,0.;", 0, 5),
                   Curve(124, "124,1.,0.,0.,0.,0.,0.,-1.,0.,0.,1.,0.,0.;"),
                   Curve(120, "120,1,3," + angles + ";"),
                   Curve(142, "142,0,7,13,0,1;"),
                   Curve(144, "144,7,1,0,9;"),
                   Curve(126, "126,4,1,1,1,1,0,0.,0.,1.,2.,3.,4.,4.,1.,1.,1.,1.,1.," + loop + ",0.,4.,0.,0.,1.;")};
  for (int i : {0, 1, 2, 4}) file.entities[static_cast<std::size_t>(i)].directory.status = "00010000";
  file.entities[6].directory.status = "00010500";
  return file;
}

TEST_F(IGESSweptSurfacesTest, RevolvedArcShiftsATurnToItsLoops) {
  // The loop's u lie in [-3, -0.1], a turn below the arc's [0, 2 pi].
  const std::string below = "-3.,0.,0.,-0.1,0.,0.,-0.1,1.,0.,-3.,1.,0.,-3.,0.,0.";
  auto keys = Load(RevolvedArcFile("0.,6.283185307179586", below));
  const auto alone = EvaluateAs<EvaSurface>(keys[3]);
  ASSERT_TRUE(alone);
  EXPECT_NEAR(alone->URange().lo, 0.0, 1e-12);
  const auto trimmed = EvaluateAs<EvaTrimmedSurface>(keys[5]);
  ASSERT_TRUE(trimmed);
  EvaSurface& base = *trimmed->BaseSurface();
  EXPECT_NEAR(base.URange().lo, -2 * kPi, 1e-12);
  EXPECT_NEAR(base.URange().hi, 0.0, 1e-12);
  ExpectNear(base.Evaluate(-2 * kPi, 0), alone->Evaluate(0, 0), 1e-12);
  EXPECT_FALSE(Logged("Angular range on surface of revolution may need widening"));
  // A loop whose angles leave [SA, TA] is warned about.
  keys = Load(RevolvedArcFile("0.,0.5", below));
  ASSERT_TRUE(EvaluateAs<EvaTrimmedSurface>(keys[5]));
  EXPECT_TRUE(Logged("Angular range on surface of revolution may need widening from (0"));
}

TEST_F(IGESSweptSurfacesTest, RevolutionAnglesOutOfOrderAreRefused) {
  const auto keys = Load(RevolutionFile("110,5.,0.,0.,5.,0.,10.;", "1.,0.5"));
  EXPECT_FALSE(WasLoaded(keys[2]));
  EXPECT_TRUE(Logged("surface of revolution start and end angles out of order"));
  // Equal angles pass the reader; the evaluator refuses the empty range.
  const auto equal = Load(RevolutionFile("110,5.,0.,0.,5.,0.,10.;", "1.,1."));
  ASSERT_TRUE(WasLoaded(equal[2]));
  EXPECT_THROW(EvaluateAs<EvaSurface>(equal[2]), CException);
}

TEST_F(IGESSweptSurfacesTest, TabulatedCylinderMovesItsDirectrix) {
  File file;
  file.entities = {Curve(100, "100,0.,0.,0.,5.,0.,5.,0.;"), Curve(122, "122,1,5.,0.,10.;")};
  const auto cylinder = Surface(file);
  ASSERT_TRUE(cylinder);
  EXPECT_NEAR(cylinder->URange().hi - cylinder->URange().lo, 2 * kPi, 1e-12);
  for (double u : {0.0, 1.0, 3.0}) ExpectNear(cylinder->Evaluate(u, 1), {5 * std::cos(u), 5 * std::sin(u), 10}, 1e-12);
  ExpectNear(cylinder->DerivativeV(1, 0), {0, 0, 10}, 1e-12);
  ExpectDerivativesMatch(*cylinder);
}

TEST_F(IGESSweptSurfacesTest, SweptRecordsRoundTrip) {
  File file = RuledFile("118,1,3,1,0;");
  file.entities.push_back(Curve(120, "120,1,3,0.,1.;"));
  file.entities.push_back(Curve(122, "122,1,5.,0.,10.;"));
  const auto keys = Load(file);
  ExpectArchiveRoundTrip(keys[2], [] { return std::make_unique<IGESRuledSurface>(); });
  ExpectArchiveRoundTrip(keys[3], [] { return std::make_unique<IGESSurfaceofRevolution>(); });
  ExpectArchiveRoundTrip(keys[4], [] { return std::make_unique<IGESTabulatedCylinder>(); });
}

}  // namespace
