// The IGES sphere and the elementary surfaces 190-198 read and evaluated against their closed forms: frames
// from the axis and the reference direction, the default ranges without curves on them, points, derivatives
// per radian, the parameters of their own points, the angle unwrapping, the cylinder's hole kinds, and the
// records they refuse.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Formats/IGES/Evaluators/EvaIGESElementarySurfaces.h"
#include "Formats/IGES/Entities/Surfaces/IGESElementarySurfaces.h"
#include "IGESLoadFixture.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "support/MemoryEntityArchive.h"

using iges_testing::Curve;
using iges_testing::ExpectNear;
using iges_testing::File;

namespace {

constexpr double kPi = 3.14159265358979323846;

double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }

// D1 the point (1, 2, 3), D3 the axis direction, D5 the reference direction, D7 the surface under test.
File SurfaceFile(const std::string& axis, const std::string& surface, int form = 0, int type = 0) {
  File file;
  // The loader returns keys in directory order, so the surface, fourth here and D7 in the file, is
  // always keys[3]. With no type given, the entity type comes from the first three characters of
  // the record, so a surface record must start with its three-digit type number.
  file.entities = {Curve(116, "116,1.,2.,3.,0;"), Curve(123, "123," + axis + ";"), Curve(123, "123,1.,0.,0.;"),
                   Curve(type ? type : std::stoi(surface.substr(0, 3)), surface, form)};
  for (int i : {0, 1, 2}) file.entities[static_cast<std::size_t>(i)].directory.status = "00010000";
  return file;
}

// Each test builds a four-entry file with SurfaceFile, turns it into an evaluator with Surface and
// compares points worked out by hand. ExpectConsistent then checks derivatives and inverse
// parameters against Evaluate itself, so it proves agreement within the evaluator and the
// hand-worked points have to pin the actual shape.
class IGESElementarySurfacesTest : public iges_testing::IGESLoadTest {
protected:
  std::unique_ptr<EvaUnParametricAxialSurface> Surface(const File& file) {
    const auto keys = Load(file);
    // These expectations don't stop the test, so a null evaluator can reach the caller, which has
    // to assert on it before dereferencing.
    EXPECT_TRUE(WasLoaded(keys[3]));
    auto surface = EvaluateAs<EvaUnParametricAxialSurface>(keys[3]);
    EXPECT_TRUE(surface);
    return surface;
  }

  // Each derivative against central differences of the points (angles in degrees, derivatives per radian), and
  // the parameters of each point back.
  void ExpectConsistent(EvaUnParametricAxialSurface& s, bool uAngular, bool vAngular, const std::vector<double>& us,
                        const std::vector<double>& vs) {
    for (double u : us)
      for (double v : vs) {
        SCOPED_TRACE(std::to_string(u) + ", " + std::to_string(v));
        const double hu = 1e-5, hv = 1e-5;
        // A central difference over degrees gives a change per degree, and 180/pi turns it into
        // one per radian. On a cylinder of radius 10 that is about 0.1745 per degree times 57.296,
        // or 10. Lengths need no factor.
        const double su = uAngular ? 180.0 / kPi : 1.0, sv = vAngular ? 180.0 / kPi : 1.0;
        ExpectNear(s.DerivativeU(u, v), (s.Evaluate(u + hu, v) - s.Evaluate(u - hu, v)) * (su / (2 * hu)), 1e-5);
        ExpectNear(s.DerivativeV(u, v), (s.Evaluate(u, v + hv) - s.Evaluate(u, v - hv)) * (sv / (2 * hv)), 1e-5);
        const CVector3d p = s.Evaluate(u, v);
        // The same point is passed twice, so there is no jump to unwrap, and the count goes back
        // to zero so that V doesn't start from what the U call left. Angular samples must stay
        // inside the default range, away from the seam, to come back unchanged.
        double turns = 0;
        EXPECT_NEAR(s.ParameterU(p, turns, p), u, 1e-9);
        turns = 0;
        EXPECT_NEAR(s.ParameterV(p, turns, p), v, 1e-9);
      }
  }
};

TEST_F(IGESElementarySurfacesTest, CylinderTakesItsFrameAndDefaultRanges) {
  const auto cylinder = Surface(SurfaceFile("0.,0.,1.", "192,1,3,10.;"));
  ASSERT_TRUE(cylinder);
  EXPECT_EQ(cylinder->URange().lo, 0.0);
  EXPECT_EQ(cylinder->URange().hi, 360.0);
  EXPECT_EQ(cylinder->VRange().lo, -252.5);
  EXPECT_EQ(cylinder->VRange().hi, 252.5);
  ExpectNear(cylinder->Evaluate(0, 0), {11, 2, 3}, 1e-12);
  // A quarter turn points along the W axis (0, 1, 0): 10 along it and 5 along the axis from (1, 2,
  // 3) gives (1, 12, 8).
  ExpectNear(cylinder->Evaluate(90, 5), {1, 12, 8}, 1e-12);
  EXPECT_NEAR(Length(cylinder->DerivativeU(37, 1)), 10.0, 1e-12);
  auto* conical = dynamic_cast<EvaRightConicalSurfaceCommon*>(cylinder.get());
  ASSERT_NE(conical, nullptr);
  ExpectNear(conical->UAxis(), {1, 0, 0}, 0);
  ExpectNear(conical->WAxis(), {0, 1, 0}, 0);
  ExpectConsistent(*cylinder, true, false, {10, 100, 200, 300}, {-40, 0, 7.5});

  const auto sideways = Surface(SurfaceFile("1.,0.,0.", "192,1,3,10.;"));
  // A failed load leaves a null pointer, which the cast passes on as null, so the assertion below
  // covers both cases.
  conical = dynamic_cast<EvaRightConicalSurfaceCommon*>(sideways.get());
  ASSERT_NE(conical, nullptr);
  // Form 0 carries no reference direction, so the frame follows from the axis alone. W is the axis
  // crossed with U: (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
  ExpectNear(conical->UAxis(), {0, 0, 1}, 0);
  ExpectNear(conical->WAxis(), {0, -1, 0}, 0);
  // Form 1: the reference direction (1, 0, 0) is made perpendicular to the axis (0, 0, 1).
  const auto given = Surface(SurfaceFile("0.,0.,2.", "192,1,3,4.,5;", 1));
  ExpectNear(given->Evaluate(0, 0), {5, 2, 3}, 1e-12);
}

TEST_F(IGESElementarySurfacesTest, ConeWidensByItsSemiAngle) {
  const auto cone = Surface(SurfaceFile("0.,0.,1.", "194,1,3,10.,45.;"));
  ASSERT_TRUE(cone);
  const CVector3d p = cone->Evaluate(0, 10);
  // V runs along the axis and not along the slant: 10 up, the radius is 10 + 10 tan 45° = 20 while
  // z is 3 + 10 = 13.
  EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 20.0, 1e-12);
  EXPECT_NEAR(p.z, 13.0, 1e-12);
  // V = -5 still leaves a radius of 5; the apex lies at V = -10, where the radius reaches zero.
  ExpectConsistent(*cone, true, false, {10, 100, 200, 300}, {-5, 0, 7.5});
}

TEST_F(IGESElementarySurfacesTest, SpheresTorusAndPlaneSurfaceMatchTheirClosedForms) {
  {
    SCOPED_TRACE("sphere 158");
    File file;
    file.entities = {Curve(158, "158,5.,1.,2.,3.;")};
    const auto keys = Load(file);
    const auto sphere = EvaluateAs<EvaSurface>(keys[0]);
    ASSERT_TRUE(sphere);
    ExpectNear(sphere->Evaluate(0, 90), {1, 2, 8}, 1e-12);
    ExpectNear(sphere->Evaluate(90, 0), {1, 7, 3}, 1e-12);
    EXPECT_EQ(sphere->VRange().lo, -90.0);
  }
  {
    SCOPED_TRACE("spherical surface, form 1");
    const auto sphere = Surface(SurfaceFile("0.,0.,1.", "196,1,5.,3,5;", 1));
    ExpectNear(sphere->Evaluate(0, 90), {1, 2, 8}, 1e-12);
    ExpectNear(sphere->Evaluate(90, 0), {1, 7, 3}, 1e-12);
    EXPECT_EQ(sphere->URange().hi, 360.0);
    EXPECT_EQ(sphere->VRange().lo, -90.0);
    ExpectConsistent(*sphere, true, true, {10, 100, 200, 300}, {-60, 0, 45});
  }
  {
    SCOPED_TRACE("spherical surface, form 0");
    const auto sphere = Surface(SurfaceFile("0.,0.,1.", "196,1,5.;"));
    // Form 0 names no axis, so single points depend on the frame chosen; the distance from the
    // centre holds for whichever frame that is.
    for (double u : {0.0, 120.0})
      for (double v : {-30.0, 60.0}) EXPECT_NEAR(Length(sphere->Evaluate(u, v) - CVector3d{1, 2, 3}), 5.0, 1e-12);
    // Without curves the mean is the model origin: the axis is perpendicular to the centre's direction.
    const auto* spherical = dynamic_cast<EvaIGESSphericalSurface*>(sphere.get());
    ASSERT_NE(spherical, nullptr);
    EXPECT_NEAR(spherical->Axis().Dot(CVector3d{1, 2, 3}), 0.0, 1e-12);
    ExpectConsistent(*sphere, true, true, {10, 100, 200, 300}, {-60, 0, 45});
  }
  {
    SCOPED_TRACE("torus");
    const auto torus = Surface(SurfaceFile("0.,0.,1.", "198,1,3,10.,2.;"));
    EXPECT_EQ(torus->URange().hi, 360.0);
    EXPECT_EQ(torus->VRange().hi, 360.0);
    ExpectNear(torus->Evaluate(0, 0), {13, 2, 3}, 1e-12);
    // U turns around the tube and V around the axis. At U = 90 the point sits on top of the tube,
    // 10 out and 2 up; at U = 180 it is on the inner side, 10 - 2 = 8 from the axis.
    ExpectNear(torus->Evaluate(90, 0), {11, 2, 5}, 1e-12);
    ExpectNear(torus->Evaluate(180, 90), {1, 10, 3}, 1e-12);
    ExpectConsistent(*torus, true, true, {10, 100, 200, 300}, {10, 100, 200, 300});
  }
  {
    SCOPED_TRACE("plane surface");
    const auto plane = Surface(SurfaceFile("0.,0.,3.", "190,1,3;"));
    EXPECT_EQ(plane->URange().lo, -252.5);
    ExpectNear(plane->Evaluate(2, 5), {3, 7, 3}, 1e-12);
    ExpectConsistent(*plane, false, false, {-10, 0, 20}, {-3, 4});
  }
}

TEST_F(IGESElementarySurfacesTest, AnglesUnwrapAcrossTheSeam) {
  double k = 0;
  // The first direction is the previous one and the last is the new one. Going from 0 to 350
  // degrees is shorter backwards, so the turn count drops to -1 and the result is 350 - 360 = -10.
  EXPECT_NEAR(UnwrapAngleDegrees({1, 0}, k, {std::cos(350 * kPi / 180), std::sin(350 * kPi / 180)}), -10.0, 1e-9);
  EXPECT_EQ(k, -1);
  // This call relies on the -1 left in k: crossing the seam forwards brings the count back to 0.
  // The calls can't be reordered.
  EXPECT_NEAR(UnwrapAngleDegrees({std::cos(350 * kPi / 180), std::sin(350 * kPi / 180)}, k, {1, 0}), 0.0, 1e-9);
  EXPECT_EQ(k, 0);
  EXPECT_NEAR(UnwrapAngleDegrees({1, 0}, k, {0, 1}), 90.0, 1e-9);
  EXPECT_EQ(k, 0);
}

TEST_F(IGESElementarySurfacesTest, CylinderAndConeKnowTheirHoleKind) {
  CCylinderConeQuery query;
  query.angleTolerance = 0.01;
  CCylinderConeResult result;
  const auto cylinder = Surface(SurfaceFile("0.,0.,1.", "192,1,3,10.;"));
  EXPECT_EQ(cylinder->RecogniseCylinderOrCone(query, result), CylinderConeKind::Cylinder);
  EXPECT_EQ(result.diameter1, 20.0);
  EXPECT_EQ(result.diameter2, 20.0);
  ExpectNear(result.axis.p0, {1, 2, 3 - 250}, 1e-9);
  ExpectNear(result.axis.p1, {1, 2, 3 + 250}, 1e-9);
  // Only the U range changes here, so the kind depends on how much of the turn is covered as well
  // as on the shape.
  cylinder->SetURange({0.0, 180.0});
  EXPECT_EQ(cylinder->RecogniseCylinderOrCone(query, result), CylinderConeKind::PartialCylinder);
  const auto cone = Surface(SurfaceFile("0.,0.,1.", "194,1,3,10.,45.;"));
  EXPECT_EQ(cone->RecogniseCylinderOrCone(query, result), CylinderConeKind::Cone);
  // A diameter of 500 is a radius of 250, which this cone reaches 240 along its axis from the base
  // radius of 10.
  EXPECT_NEAR(result.diameter2, 500.0, 1e-9);
}

TEST_F(IGESElementarySurfacesTest, RecordsRoundTripAndBadFormsAreRefused) {
  {
    const auto keys = Load(SurfaceFile("0.,0.,1.", "194,1,3,10.,45.,5;", 1));
    CTypedDtbObjectPtrR<IGESRightCircularConicalSurface> cone(db.get(), keys[3], true);
    EXPECT_EQ(cone->location, keys[0]);
    EXPECT_EQ(cone->axis, keys[1]);
    EXPECT_EQ(cone->reference, keys[2]);
    EXPECT_EQ(cone->second, 45.0);
    MemoryEntityArchive archive;
    cone->Write(archive);
    IGESRightCircularConicalSurface copy;
    MemoryEntityArchive in = archive.Reader();
    copy.Read(in);
    // Reaching the end shows that Read consumes exactly what Write produced; a field handled by
    // only one of them would leave bytes over or run short.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(copy.location, keys[0]);
    EXPECT_EQ(copy.reference, keys[2]);
    EXPECT_EQ(copy.radius, 10.0);
    EXPECT_EQ(copy.second, 45.0);
  }
  // Form 2 of a cylinder: the record is refused, the rest of the file loads.
  const auto keys = Load(SurfaceFile("0.,0.,1.", "192,1,3,10.;", 2));
  EXPECT_FALSE(WasLoaded(keys[3]));
  EXPECT_TRUE(WasLoaded(keys[0]));
  EXPECT_TRUE(Logged("invalid form number"));
}

}  // namespace
