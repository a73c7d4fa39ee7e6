// IGES free-form and trimmed surfaces read and evaluated: a rational B-spline quarter cylinder against its
// closed form, the representation a curve on it is evaluated in, boundaries built into composite curves,
// bounded and trimmed surfaces with their loops, and the records whose counts no surface can be made of.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Formats/IGES/Evaluators/EvaIGESTrimmedSurfaces.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundary.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESPlane.h"
#include "Formats/IGES/Entities/Surfaces/IGESRationalBSplineSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"
#include "IGESLoadFixture.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "support/MemoryEntityArchive.h"
#include "Runtime/Ids.h"

using iges_testing::Curve;
using iges_testing::Entity;
using iges_testing::File;

namespace {

constexpr double kHalfRoot2 = 0.70710678118654752440;

// A quarter of a cylinder of radius 5 round Z, 10 high: rational quadratic in u, linear in v. The file runs
// the u index fastest.
std::string QuarterCylinder(const std::string& weight = "0.70710678118654752") {
  std::string record = "128,2,1,2,1,0,0,0,0,0,0.,0.,0.,1.,1.,1.,0.,0.,1.,1.,";
  record += "1.," + weight + ",1.,1.," + weight + ",1.,";
  record += "5.,0.,0.,5.,5.,0.,0.,5.,0.,5.,0.,10.,5.,5.,10.,0.,5.,10.,";
  return record + "0.,1.,0.,1.;";
}

// A flat square of side 10 in z = 0, bilinear.
std::string FlatSquare() {
  return "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,10.,0.,10.,10.,0.,"
         "0.,1.,0.,1.;";
}

// The keys of the file's entries in directory order, D1 = index 0.
class IGESSurfacesTest : public iges_testing::IGESLoadTest {
protected:
  CEntityKey At(const std::vector<CEntityKey>& keys, int directoryNumber) {
    return keys[static_cast<std::size_t>(directoryNumber - 1) / 2];
  }

  // The message id an evaluator's constructor raised, 0 when it was made.
  template <class T>
  int RefusalOf(CEntityKey key, int representation = -1) {
    try {
      return EvaluateAs<T>(key, representation) ? 0 : -1;
    } catch (const CExceptionSourceLocation& e) {
      return e.MessageId();
    }
  }
};

TEST_F(IGESSurfacesTest, RationalQuarterCylinderMatchesItsClosedForm) {
  File file;
  file.entities = {Curve(128, QuarterCylinder())};
  const auto keys = Load(file);
  const auto surface = EvaluateAs<EvaSurface>(keys[0]);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->URange().lo, 0.0);
  EXPECT_EQ(surface->VRange().hi, 1.0);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 4; ++j) {
      const double u = i / 10.0, v = j / 4.0;
      const CVector3d p = surface->Evaluate(u, v);
      EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-12);
      EXPECT_NEAR(p.z, 10.0 * v, 1e-12);
      EXPECT_GE(p.x, -1e-12);
      EXPECT_GE(p.y, -1e-12);
      // First derivatives against central differences of the points.
      const double h = 1e-6;
      const CVector3d du = surface->DerivativeU(u, v);
      const CVector3d fd = (surface->Evaluate(std::min(u + h, 1.0), v) - surface->Evaluate(std::max(u - h, 0.0), v)) /
                           (std::min(u + h, 1.0) - std::max(u - h, 0.0));
      EXPECT_NEAR(du.x, fd.x, 1e-4);
      EXPECT_NEAR(du.y, fd.y, 1e-4);
      EXPECT_NEAR(du.Dot(CVector3d{p.x, p.y, 0}), 0.0, 1e-9);  // tangent to the circle
      const CVector3d dv = surface->DerivativeV(u, v);
      EXPECT_NEAR(dv.z, 10.0, 1e-12);
    }
  // The ends of the quarter.
  const CVector3d start = surface->Evaluate(0, 0), middle = surface->Evaluate(0.5, 0);
  EXPECT_NEAR(start.x, 5.0, 1e-12);
  EXPECT_NEAR(middle.x, 5.0 * kHalfRoot2, 1e-12);
}

// Records no surface can be made of are left out with 5027 while the rest of the file loads; records that
// read but cannot be evaluated refuse their evaluator with 8017 after their message.
TEST_F(IGESSurfacesTest, BadSurfaceRecordsAreRefusedAndTheRestLoads) {
  struct Case {
    const char* name;
    Entity entity;
    bool loaded;
    int evaluatorMessage;  // 0: evaluates
    int logged;            // message id logged, 0 for none
  };
  const Case cases[] = {
      {"negative K1", Curve(128, "128,-2,1,2,1,0,0,0,0,0,0.,1.;"), false, 0, 0},
      {"degree above the control points", Curve(128, "128,1,1,3,1,0,0,0,0,0,0.,1.;"), false, 0, 0},
      {"huge K1", Curve(128, "128,2147483647,1,1,1,0,0,0,0,0,0.,1.;"), false, 0, 0},
      {"huge K1 and K2", Curve(128, "128,2147483646,2147483646,1,1,0,0,0,0,0,0.,1.;"), false, 0, 0},
      {"negative degree", Curve(128, "128,1,1,-1,1,0,0,0,0,0,0.,1.;"), false, 0, 0},
      {"zero weight", Curve(128, QuarterCylinder("0.")), true, ToInt(MessageId::BadInputData), 5044},
      {"negative weight", Curve(128, QuarterCylinder("-1.")), true, ToInt(MessageId::BadInputData), 5044},
      {"whole", Curve(128, QuarterCylinder()), true, 0, 0},
      {"NaN coordinate", Curve(128, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,NaN,0.,0.;"), false, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    file.entities = {c.entity, Curve(110, "110,0.,0.,0.,1.,1.,1.;")};
    const auto keys = Load(file);
    EXPECT_EQ(WasLoaded(keys[0]), c.loaded);
    EXPECT_TRUE(WasLoaded(keys[1]));
    if (!c.loaded) {
      const std::string failed = FormatResourceString(MessageId::FailedInputParameterRecord, 1).ToUtf8();
      EXPECT_NE(std::find(messages_.begin(), messages_.end(), failed), messages_.end());
      continue;
    }
    EXPECT_EQ(RefusalOf<EvaSurface>(keys[0]), c.evaluatorMessage);
    if (c.logged) {
      EXPECT_TRUE(Logged(FormatResourceString(c.logged, 0, 2).ToUtf8()));
    }
  }
}

// D1 the cylinder, D3 a (u, v) line across it at v = 0.5, D5 the same curve in model space (an arc at z = 5),
// D7 a flat square elsewhere; D9 the curve on the surface.
File CurveOnCylinder(const std::string& pointers, int preference) {
  File file;
  file.entities = {Curve(128, QuarterCylinder()), Curve(110, "110,0.,0.5,0.,1.,0.5,0.;"),
                   Curve(100, "100,5.,0.,0.,5.,0.,0.,5.;"), Curve(128, FlatSquare()),
                   Curve(142, "142,0," + pointers + "," + std::to_string(preference) + ";")};
  file.entities[4].directory.status = "00000500";
  return file;
}

TEST_F(IGESSurfacesTest, CurveOnSurfaceChoosesItsRepresentation) {
  struct Case {
    const char* name;
    std::string pointers;  // SPTR, BPTR, CPTR
    int preference;
    int trimmingPreference;
    int representation;  // 0: refused with 8017
  };
  const Case cases[] = {
      {"no preference on a spline surface", "1,3,5", 0, 0, PCurveRepresentation::ParameterSpace},
      {"preference 3", "1,3,5", 3, 0, PCurveRepresentation::ParameterSpace},
      {"model space preferred", "1,3,5", 2, 0, PCurveRepresentation::ModelSpace},
      {"a caller without a preference sets the entity's aside", "1,3,5", 2, -1, PCurveRepresentation::ParameterSpace},
      {"the trimming preference wins", "1,3,5", 2, 1, PCurveRepresentation::ParameterSpace},
      {"no parameter-space curve", "1,0,5", 1, 0, PCurveRepresentation::ModelSpace},
      {"no model-space curve", "1,3,0", 2, 0, PCurveRepresentation::ParameterSpace},
      {"the parameter-space pointer names a surface", "1,7,5", 1, 0, PCurveRepresentation::ModelSpace},
      {"neither curve", "1,0,0", 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keys = Load(CurveOnCylinder(c.pointers, c.preference));
    ASSERT_TRUE(WasLoaded(keys[4]));
    if (c.representation == 0) {
      EXPECT_EQ(RefusalOf<EvaPCurve>(keys[4], c.trimmingPreference), ToInt(MessageId::BadInputData));
      continue;
    }
    const auto curve = EvaluateAs<EvaPCurve>(keys[4], c.trimmingPreference);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->Representation(), c.representation);
    const CInterval range = curve->ParameterRange();
    for (int i = 0; i <= 8; ++i) {
      const double t = range.lo + (range.hi - range.lo) * i / 8.0;
      const CVector3d p = curve->PointAt(t);
      EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 1e-12);
      EXPECT_NEAR(p.z, 5.0, 1e-12);
      const CVector3d d = curve->DerivativeAt(t, 0);
      EXPECT_NEAR(d.Dot(CVector3d{p.x, p.y, 0}), 0.0, 1e-9);
      EXPECT_GT(std::sqrt(d.Dot(d)), 0.0);
    }
  }
}

TEST_F(IGESSurfacesTest, BoundaryBuildsCompositeChains) {
  // D1 the cylinder; D3, D5 model-space pieces; D7, D9, D11 (u, v) pieces; D13 the boundary: TYPE 1, the
  // boundary's preference 2 (parameter space), curve 1 forward with one piece, curve 2 reversed with two.
  File file;
  file.entities = {Curve(128, QuarterCylinder()),
                   Curve(100, "100,5.,0.,0.,5.,0.,0.,5.;"),
                   Curve(110, "110,0.,5.,5.,0.,5.,10.;"),
                   Curve(110, "110,0.,0.5,0.,1.,0.5,0.;"),
                   Curve(110, "110,1.,0.5,0.,1.,0.75,0.;"),
                   Curve(110, "110,1.,0.75,0.,1.,1.,0.;"),
                   Curve(141, "141,1,2,1,2,3,1,1,7,5,2,2,9,11;")};
  file.entities[6].directory.status = "00000500";
  const auto keys = Load(file);
  ASSERT_TRUE(WasLoaded(keys[6]));
  CTypedDtbObjectPtrR<IGESBoundary> boundary(db.get(), keys[6], true);
  EXPECT_EQ(boundary->preference, 1);
  EXPECT_EQ(*boundary->GetSurfaceKey(), keys[0]);
  ASSERT_EQ(boundary->parameterComposites.size(), 2u);
  {
    CTypedDtbObjectPtrR<IGESCompositeCurve> model(db.get(), boundary->modelCurve, true);
    EXPECT_EQ(model->curves, (std::vector<CEntityKey>{keys[1], keys[2]}));
    EXPECT_EQ(model->senses, (std::vector<double>{1.0, -1.0}));
    CTypedDtbObjectPtrR<IGESCompositeCurve> chain(db.get(), boundary->parameterCurve, true);
    EXPECT_EQ(chain->curves, boundary->parameterComposites);
    EXPECT_EQ(chain->senses, (std::vector<double>{1.0, -1.0}));
    CTypedDtbObjectPtrR<IGESCompositeCurve> second(db.get(), boundary->parameterComposites[1], true);
    EXPECT_EQ(second->curves, (std::vector<CEntityKey>{keys[4], keys[5]}));
  }
  // The made composites are loaded like the file's own entities.
  for (CEntityKey made : {boundary->modelCurve, boundary->parameterCurve}) EXPECT_TRUE(WasLoaded(made));
  EntityList referenced(false);
  boundary->AddDependents(referenced);
  EXPECT_EQ(std::vector<CEntityKey>(referenced.begin(), referenced.end()),
            (std::vector<CEntityKey>{keys[0], keys[1], keys[3], keys[2], keys[4], keys[5]}));
  const auto curve = EvaluateAs<EvaPCurve>(keys[6]);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->Representation(), PCurveRepresentation::ParameterSpace);

  // A boundary whose curve count the record cannot hold is left out.
  file.entities[6] = Curve(141, "141,1,2,1,-1;");
  EXPECT_FALSE(WasLoaded(Load(file)[6]));
  file.entities[6] = Curve(141, "141,1,2,1,2147483647,3,1,0;");
  EXPECT_FALSE(WasLoaded(Load(file)[6]));
}

// D1 the cylinder, D3 a flat square elsewhere, D5..D11 (u, v) lines and an arc; D13 outer, D15 hole, D17 a
// curve on the flat square; D19 the trimmed or bounded surface under test.
File TrimmedFile(int type, const std::string& parameters) {
  File file;
  file.entities = {Curve(128, QuarterCylinder()),
                   Curve(128, FlatSquare()),
                   Curve(110, "110,0.,0.,0.,1.,1.,0.;"),
                   Curve(110, "110,0.2,0.2,0.,0.8,0.8,0.;"),
                   Curve(100, "100,5.,0.,0.,5.,0.,0.,5.;"),
                   Curve(110, "110,0.1,0.1,0.,0.9,0.9,0.;"),
                   Curve(142, "142,0,1,5,0,1;"),
                   Curve(142, "142,0,1,7,0,1;"),
                   Curve(142, "142,0,3,11,0,1;"),
                   Curve(type, parameters)};
  for (int i : {6, 7, 8}) file.entities[static_cast<std::size_t>(i)].directory.status = "00000500";
  return file;
}

TEST_F(IGESSurfacesTest, TrimmedSurfaceHandsOnItsLoops) {
  struct Case {
    const char* name;
    std::string parameters;
    int refusal;  // the evaluator's message, 0 when made
    int outer;
    int inner;
    int logged;
  };
  const Case cases[] = {
      {"outer and one hole", "144,1,1,1,13,15;", 0, 1, 1, 0},
      {"the parameter box as outer", "144,1,0,1,13,15;", 0, 0, 1, 0},
      {"no loops", "144,1,0,0,0;", 0, 0, 0, 0},
      {"outer given but missing", "144,1,1,0,0;", 0, 0, 0, 5203},
      {"N1 of 2 keeps its outer loop", "144,1,2,0,13;", 0, 1, 0, 5108},
      {"a hole that is a plain curve", "144,1,0,1,0,9;", ToInt(MessageId::EntityWrongTypeInEvaluator), 0, 0, 0},
      {"a hole on another surface", "144,1,0,1,0,17;", ToInt(MessageId::EntityWrongTypeInEvaluator), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keys = Load(TrimmedFile(144, c.parameters));
    ASSERT_TRUE(WasLoaded(keys[9]));
    EXPECT_EQ(RefusalOf<EvaTrimmedSurface>(keys[9]), c.refusal);
    if (c.refusal == 0) {
      const auto surface = EvaluateAs<EvaTrimmedSurface>(keys[9]);
      EXPECT_EQ(surface->ExteriorBoundaryIndicator(), c.outer);
      EXPECT_EQ(surface->InteriorBoundaryCount(), c.inner);
      EXPECT_EQ(static_cast<int>(surface->InnerBoundaries().size()), c.inner);
      EXPECT_EQ(surface->BaseSurface()->Entity()->Key(), keys[0]);
      EXPECT_FALSE(surface->HasBrokenBoundary());
      EXPECT_FALSE(surface->RefinesAsBoundedSurface());
    }
    if (c.logged) {
      EXPECT_TRUE(Logged(FormatResourceString(c.logged, 19, 2).ToUtf8().substr(0, 24)));
    }
  }
  // The boundary keys: the outer loop only for N1 = 1.
  const auto keys = Load(TrimmedFile(144, "144,1,2,1,13,15;"));
  CTypedDtbObjectPtrR<IGESTrimmedParametricSurface> trimmed(db.get(), keys[9], true);
  EntityList boundaries(false);
  trimmed->AddBoundaryKeys(boundaries);
  EXPECT_EQ(std::vector<CEntityKey>(boundaries.begin(), boundaries.end()), std::vector<CEntityKey>{keys[7]});
}

TEST_F(IGESSurfacesTest, BoundedSurfaceSkipsBoundariesItCannotEvaluate) {
  // Boundaries as 141s: D19 on the cylinder, D21 on the flat square, D23 on the cylinder; D25 the surface.
  File file = TrimmedFile(141, "141,1,2,1,1,9,1,1,5;");
  file.entities.push_back(Curve(141, "141,1,2,3,1,11,1,1,5;"));
  file.entities.push_back(Curve(141, "141,1,2,1,1,9,1,1,7;"));
  file.entities.push_back(Curve(143, "143,0,1,3,19,21,23;"));
  for (int i : {9, 10, 11}) file.entities[static_cast<std::size_t>(i)].directory.status = "00000500";
  auto keys = Load(file);
  ASSERT_TRUE(WasLoaded(keys[12]));
  {
    CTypedDtbObjectPtrR<IGESBoundedSurface> bounded(db.get(), keys[12], true);
    EXPECT_TRUE(bounded->IsReadFromFile());
  }
  const auto surface = EvaluateAs<EvaIGESBoundedSurface>(keys[12]);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->ExteriorBoundaryIndicator(), 0);
  EXPECT_EQ(surface->InteriorBoundaryCount(), 2);
  EXPECT_TRUE(surface->BoundaryFailed());
  EXPECT_TRUE(surface->RefinesAsBoundedSurface());

  // No boundary: warned and kept; a negative count: warned and refused.
  file.entities[12] = Curve(143, "143,0,1,0;");
  keys = Load(file);
  EXPECT_TRUE(WasLoaded(keys[12]));
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::NoBoundary, 25).ToUtf8()));
  EXPECT_EQ(EvaluateAs<EvaIGESBoundedSurface>(keys[12])->InteriorBoundaryCount(), 0);
  file.entities[12] = Curve(143, "143,0,1,-3,19;");
  EXPECT_FALSE(WasLoaded(Load(file)[12]));
}

TEST_F(IGESSurfacesTest, TrimmedSurfaceCountsAreCheckedBeforeSizing) {
  for (const char* parameters : {"144,1,1,-1,13;", "144,1,1,2147483647,13,15;", "144,1,1,-2147483647,13;"}) {
    SCOPED_TRACE(parameters);
    const auto keys = Load(TrimmedFile(144, parameters));
    EXPECT_FALSE(WasLoaded(keys[9]));
    EXPECT_TRUE(WasLoaded(keys[8]));
  }
  // Many inner boundaries are warned about and still read.
  std::string many = "144,1,0,1001,0";
  for (int i = 0; i < 1001; ++i) many += ",15";
  const auto keys = Load(TrimmedFile(144, many + ";"));
  ASSERT_TRUE(WasLoaded(keys[9]));
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::BadInnerCount, 19, 1001).ToUtf8()));
  EXPECT_EQ(EvaluateAs<EvaTrimmedSurface>(keys[9])->InteriorBoundaryCount(), 1001);
}

TEST_F(IGESSurfacesTest, SurfaceRecordsRoundTripAndRefuseUnknownVersions) {
  const auto keys = Load(TrimmedFile(144, "144,1,1,1,13,15;"));
  File boundaryFile = TrimmedFile(141, "141,1,2,1,2,9,1,1,5,5,2,0;");
  boundaryFile.entities[9].directory.status = "00000500";
  const auto boundaryKeys = Load(boundaryFile);
  struct Case {
    const char* name;
    CEntityKey key;
    std::function<std::unique_ptr<IGESBase>()> make;
  };
  const Case cases[] = {
      {"B-spline surface", keys[0], [] { return std::make_unique<IGESRationalBSplineSurface>(); }},
      {"curve on a surface", keys[6], [] { return std::make_unique<IGESCurveonaParametricSurface>(); }},
      {"trimmed surface", keys[9], [] { return std::make_unique<IGESTrimmedParametricSurface>(); }},
      {"boundary", boundaryKeys[9], [] { return std::make_unique<IGESBoundary>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectArchiveRoundTrip(c.key, c.make);
  }
}

}  // namespace

namespace {

void ExpectVector(const CVector3d& actual, const CVector3d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

TEST_F(IGESSurfacesTest, PlaneDerivesItsFrame) {
  struct Case {
    const char* parameters;
    CVector3d normal, origin, first, second;
  };
  const Case cases[] = {
      {"108,0.,0.,2.,4.,0,0.,0.,0.,0.;", {0, 0, 1}, {0, 0, 2}, {0, -1, 0}, {-1, 0, 0}},
      {"108,3.,0.,0.,6.,0,0.,0.,0.,0.;", {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    File file;
    file.entities = {Curve(108, c.parameters)};
    const auto keys = Load(file);
    ASSERT_TRUE(WasLoaded(keys[0]));
    {
      CTypedDtbObjectPtrR<IGESPlane> plane(db.get(), keys[0], true);
      ExpectVector(plane->normal, c.normal);
      ExpectVector(plane->origin, c.origin);
      ExpectVector(plane->firstAxis, c.first);
      ExpectVector(plane->secondAxis, c.second);
    }
    // Without curves on it the plane spans 0 +- 252.5 both ways; every point lies in it.
    const auto surface = EvaluateAs<EvaSurface>(keys[0]);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->URange().lo, -252.5);
    EXPECT_EQ(surface->VRange().hi, 252.5);
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, {3.0, -7.0}, {-100.0, 250.0}}) {
      const CVector3d p = surface->Evaluate(u, v);
      EXPECT_NEAR((p - c.origin).Dot(c.normal), 0.0, 1e-12);
      EXPECT_NEAR(std::sqrt((p - c.origin).Dot(p - c.origin)), std::hypot(u, v), 1e-12);
    }
    EXPECT_NEAR(CrossProduct(surface->DerivativeU(0, 0), surface->DerivativeV(0, 0)).Dot(c.normal), 1.0, 1e-12);
  }
}

// D1 a circle of radius 5 round (1, 2) at z = 3, D3 the plane z = 3 under test.
TEST_F(IGESSurfacesTest, BoundedPlaneBecomesATrimmedSurface) {
  struct Case {
    const char* name;
    int form;
    int boundary;
    bool loaded;
    int madeOuter;  // -1: no trimmed surface made
    int logged;
  };
  const Case cases[] = {
      {"bounded by its curve", 1, 1, true, 1, 0},
      {"bounding a hole", -1, 1, true, 0, 0},
      {"bounded without a curve", 1, 0, true, -1, 5102},
      {"unbounded with a curve", 0, 1, true, -1, 5045},
      {"form 2", 2, 1, false, -1, 5037},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    file.entities = {Curve(100, "100,3.,1.,2.,6.,2.,6.,2.;"),
                     Curve(108, "108,0.,0.,1.,3.," + std::to_string(c.boundary) + ",0.,0.,0.,0.;", c.form)};
    const auto keys = Load(file);
    EXPECT_EQ(WasLoaded(keys[1]), c.loaded);
    if (c.logged) {
      EXPECT_TRUE(Logged(FormatResourceString(c.logged, 3, c.form).ToUtf8()));
    }
    std::vector<CEntityKey> made;
    for (CEntityKey key : loaded_)
      if (key != keys[0] && key != keys[1]) made.push_back(key);
    if (c.madeOuter < 0) {
      EXPECT_TRUE(made.empty());
      continue;
    }
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(db->GetEntityTypeNumber(made[0]), 142);
    EXPECT_EQ(db->GetEntityTypeNumber(made[1]), 144);
    const auto trimmed = EvaluateAs<EvaTrimmedSurface>(made[1]);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->ExteriorBoundaryIndicator(), c.madeOuter);
    EXPECT_EQ(trimmed->InteriorBoundaryCount(), 1 - c.madeOuter);
    // The plane's ranges are fitted round the circle on it: its width 10 and 5 more.
    const EvaSurface* plane = trimmed->BaseSurface();
    EXPECT_NEAR(plane->URange().hi - plane->URange().lo, 15.0, 1e-3);
    EXPECT_NEAR(plane->VRange().hi - plane->VRange().lo, 15.0, 1e-3);
    const EvaPCurve* loop = c.madeOuter ? trimmed->OuterBoundary() : trimmed->InnerBoundaries()[0].get();
    EXPECT_EQ(loop->Representation(), PCurveRepresentation::ModelSpace);
  }
}

TEST_F(IGESSurfacesTest, PlaneWithoutANormalIsRefusedBeforeItMakesAnything) {
  File file;
  file.entities = {Curve(100, "100,3.,1.,2.,6.,2.,6.,2.;"), Curve(108, "108,0.,0.,0.,3.,1,0.,0.,0.,0.;", 1)};
  const auto keys = Load(file);
  EXPECT_FALSE(WasLoaded(keys[1]));
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::ZeroCoefficients, 3).ToUtf8()));
  EntityList curves(false), trimmed(false);
  db->GetKeysOfType(curves, 142);
  db->GetKeysOfType(trimmed, 144);
  EXPECT_EQ(curves.GetCount(), 0);
  EXPECT_EQ(trimmed.GetCount(), 0);
}

}  // namespace
