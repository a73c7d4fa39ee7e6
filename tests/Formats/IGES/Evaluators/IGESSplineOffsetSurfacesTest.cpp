// The IGES parametric spline surface (114) and offset surface (140) read and evaluated: one bicubic patch
// against its polynomials inside and outside its box, patches found at their break points, the records it
// refuses with their messages, and offsets of a cylinder and a cone with their hole kinds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESSplineOffsetSurfaces.h"
#include "IGESLoadFixture.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "support/MemoryEntityArchive.h"

using iges_testing::Curve;
using iges_testing::ExpectNear;
using iges_testing::File;

namespace {

// The 48 coefficients of a patch with X = x0 + s + s^3, Y = t + s t^2 and Z = s t.
std::vector<double> Patch(double x0) {
  std::vector<double> c(48, 0.0);
  c[0] = x0, c[1] = 1, c[3] = 1;  // AX, BX, DX
  c[16 + 4] = 1, c[16 + 9] = 1;   // EY, LY
  c[32 + 5] = 1;                  // FZ
  return c;
}

CVector3d PatchPoint(double x0, double s, double t) { return {x0 + s + s * s * s, t + s * t * t, s * t}; }

// M x 1 patches over the given u break points and v in [0, 1], patch i starting at x = i, closing blocks written.
std::string SplineRecord(const std::vector<double>& tu) {
  const int m = static_cast<int>(tu.size()) - 1;
  std::string record = "114,3,1," + std::to_string(m) + ",1";
  for (double b : tu) record += "," + std::to_string(b);
  record += ",0.,1.";
  for (int i = 0; i < m; ++i) {
    for (double c : Patch(i)) record += "," + std::to_string(c);
    for (int k = 0; k < 48; ++k) record += ",0.";
  }
  for (int k = 0; k < 96; ++k) record += ",0.";
  return record + ";";
}

class IGESSplineOffsetSurfacesTest : public iges_testing::IGESLoadTest {};

TEST_F(IGESSplineOffsetSurfacesTest, ParametricSplinePatchesEvaluateTheirPolynomials) {
  File file;
  file.entities = {Curve(114, SplineRecord({0, 1})), Curve(114, SplineRecord({0, 1, 3}))};
  const auto keys = Load(file);
  const auto one = EvaluateAs<EvaSurface>(keys[0]);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->URange().hi, 1.0);
  for (double u : {-0.5, 0.0, 0.3, 1.0, 2.0})
    for (double v : {0.0, 0.7, 1.5}) {
      ExpectNear(one->Evaluate(u, v), PatchPoint(0, u, v), 1e-12);
      ExpectNear(one->DerivativeU(u, v), {1 + 3 * u * u, v * v, v}, 1e-12);
      ExpectNear(one->DerivativeV(u, v), {0, 1 + 2 * u * v, u}, 1e-12);
    }
  const auto two = EvaluateAs<EvaSurface>(keys[1]);
  ASSERT_TRUE(two);
  std::vector<double> breaks;
  EXPECT_EQ(two->GetUBreakPoints(breaks), 3);
  // At the inner break point the second patch at s = 0; at the end the last patch at s = 2.
  ExpectNear(two->Evaluate(1, 0.5), PatchPoint(1, 0, 0.5), 1e-12);
  ExpectNear(two->Evaluate(3, 0.5), PatchPoint(1, 2, 0.5), 1e-12);
  ExpectNear(two->Evaluate(0.5, 0.5), PatchPoint(0, 0.5, 0.5), 1e-12);
  ExpectNear(two->Evaluate(2, 0.5), PatchPoint(1, 1, 0.5), 1e-12);
}

TEST_F(IGESSplineOffsetSurfacesTest, BadSplineRecordsAreRefusedAndTheRestLoads) {
  struct Case {
    const char* name;
    std::string record;
    const char* logged;
  };
  const Case cases[] = {
      {"no u patches", "114,3,1,0,1,0.,0.,1.;", "invalid U parameterisation. 0 patches"},
      {"negative v patches", "114,3,1,1,-2,0.,1.;", "invalid V parameterisation. -2 patches"},
      {"repeated u node", SplineRecord({0, 1, 1, 2}), "non-increasing parameterisation between U nodes 1"},
      {"more patches than the record holds", "114,3,1,2147483647,2147483647,0.,1.;", "Failed to input parameter record 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    file.entities = {Curve(114, c.record), Curve(110, "110,0.,0.,0.,1.,0.,0.;")};
    const auto keys = Load(file);
    EXPECT_FALSE(WasLoaded(keys[0]));
    EXPECT_TRUE(WasLoaded(keys[1]));
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
  }
}

// D1 the point (1, 2, 3), D3 the axis (0, 0, 1), D5 a cylinder or cone of radius 10, D7 the offset surface.
File OffsetFile(const std::string& base, const std::string& indicator) {
  File file;
  file.entities = {Curve(116, "116,1.,2.,3.,0;"), Curve(123, "123,0.,0.,1.;"), Curve(std::stoi(base.substr(0, 3)), base),
                   Curve(140, "140," + indicator + ",2.,5;")};
  for (int i : {0, 1}) file.entities[static_cast<std::size_t>(i)].directory.status = "00010000";
  return file;
}

TEST_F(IGESSplineOffsetSurfacesTest, OffsetSurfaceMovesItsBaseAlongTheNormal) {
  CCylinderConeQuery query;
  query.angleTolerance = 0.01;
  CCylinderConeResult result;
  {
    SCOPED_TRACE("outwards");
    // At the centre of the cylinder's box (180 degrees) the outward normal is -x.
    const auto keys = Load(OffsetFile("192,1,3,10.;", "-1.,0.,0."));
    const auto offset = EvaluateAs<EvaSurface>(keys[3]);
    ASSERT_TRUE(offset);
    ExpectNear(offset->Evaluate(0, 0), {13, 2, 3}, 1e-12);
    ExpectNear(offset->Evaluate(90, 4), {1, 14, 7}, 1e-12);
    EXPECT_EQ(offset->RecogniseCylinderOrCone(query, result), CylinderConeKind::Cylinder);
    EXPECT_NEAR(result.diameter1, 24.0, 1e-12);
    EXPECT_NEAR(result.diameter2, 24.0, 1e-12);
    CTypedDtbObjectPtrR<IGESOffsetSurface> entity(db.get(), keys[3], true);
    EXPECT_EQ(*entity->GetSurfaceKey(), keys[2]);
  }
  {
    SCOPED_TRACE("inwards");
    const auto keys = Load(OffsetFile("192,1,3,10.;", "1.,0.,0."));
    const auto offset = EvaluateAs<EvaSurface>(keys[3]);
    ExpectNear(offset->Evaluate(0, 0), {9, 2, 3}, 1e-12);
    EXPECT_EQ(offset->RecogniseCylinderOrCone(query, result), CylinderConeKind::Cylinder);
    EXPECT_NEAR(result.diameter1, 16.0, 1e-12);
  }
  {
    SCOPED_TRACE("perpendicular indicator");
    const auto keys = Load(OffsetFile("192,1,3,10.;", "0.,0.,1."));
    ExpectNear(EvaluateAs<EvaSurface>(keys[3])->Evaluate(0, 0), {13, 2, 3}, 1e-12);
  }
  {
    SCOPED_TRACE("cone");
    const auto keys = Load(OffsetFile("194,1,3,10.,30.;", "-1.,0.,0."));
    EXPECT_EQ(EvaluateAs<EvaSurface>(keys[3])->RecogniseCylinderOrCone(query, result), CylinderConeKind::NotRecognised);
  }
}

TEST_F(IGESSplineOffsetSurfacesTest, RecordsRoundTrip) {
  File file = OffsetFile("192,1,3,10.;", "-1.,0.,0.");
  file.entities.push_back(Curve(114, SplineRecord({0, 1, 3})));
  const auto keys = Load(file);
  ExpectArchiveRoundTrip(keys[3], [] { return std::make_unique<IGESOffsetSurface>(); });
  ExpectArchiveRoundTrip(keys[4], [] { return std::make_unique<IGESParametricSplineSurface>(); });
}

}  // namespace
