// The toolkit surface evaluators against closed forms written here (points and unit normals), the ranges
// they take from the faces that use them, and faces with their boundary curves in parameter space.

#include <numbers>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Formats/GAXO/Evaluators/EvaGAXOCompositeCurves.h"
#include "GAXOModel.h"

using namespace gaxo_testing;

namespace {

constexpr double kPi = std::numbers::pi;

// The U derivative is crossed with the V derivative in that order, so the parameterisation fixes
// the sign of the normal. On the revolved cylinder at v = 0 the derivatives are (0, 0, 1) and (0,
// 5, 0), whose product (-5, 0, 0) becomes (-1, 0, 0): the normal points inwards. Where either
// derivative vanishes there is no direction to take, so callers have to keep away from such
// points.
CVector3d NormalOf(EvaSurface& s, double u, double v) {
  return Unit(CrossProduct(s.DerivativeU(u, v), s.DerivativeV(u, v)));
}

// Shared builders that put boundaries, faces and a surface of revolution into the model and hand
// back their keys. Nothing is evaluated here; each test asks for an evaluator once its entities
// exist.
class GAXOSurfaceEvaluatorTest : public GAXOModel {
protected:
  // A closed boundary of straight parameter-space segments through the corners given.
  CEntityKey Boundary(std::int32_t type, const std::vector<CVector3d>& corners, CEntityKey surface = {}) {
    std::vector<CEntityKey> segments;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      // The modulo joins the last corner back to the first, so n corners give n segments. Two
      // corners therefore give a path there and back along one line. A corner holds u in x and v
      // in y.
      const CEntityKey line = Line(corners[i], corners[(i + 1) % corners.size()]);
      segments.push_back(Make<CGAXOCompositeCurveSegment>([&](auto& s) { s.parentCurve = line; }));
    }
    // The lambda takes the base class by reference, so the same code fills a plain boundary and an
    // outer one. A null surface key is accepted by a face, whereas a key naming a surface other
    // than the face's basis is refused.
    const auto fill = [&](CGAXOBoundaryCurve& b) {
      b.Set(static_cast<std::int32_t>(segments.size()), segments, 0);
      b.surface = surface;
    };
    return type == CGAXOOuterBoundaryCurve::kTypeNumber ? Make<CGAXOOuterBoundaryCurve>(fill)
                                                        : Make<CGAXOBoundaryCurve>(fill);
  }
  CEntityKey Face(CEntityKey basis, std::vector<CEntityKey> boundaries) {
    // The count is taken from the list, so the two cannot disagree. An empty list is allowed here
    // and is refused only when the face is evaluated.
    return Make<CGAXOCurveBoundedSurface>([&](auto& f) {
      f.basisSurface = basis;
      f.boundaryCount = static_cast<std::int32_t>(boundaries.size());
      f.boundaries = boundaries;
    });
  }
  CEntityKey Revolution() {
    // A line parallel to the z axis at distance 5, turned about z, gives a cylinder of radius 5.
    // Its u is the height from 0 to 10 and its v the angle in radians.
    const CEntityKey line = Line({5, 0, 0}, {5, 0, 10}, true);
    const CEntityKey axis = Make<CGAXOAxis1Placement>([](auto& p) { p.axis = {0, 0, 1}; });
    return Make<CGAXOSurfaceOfRevolution>([&](auto& s) {
      s.sweptCurve = line;
      s.axisPosition = axis;
    });
  }
};

// One surface with the exact ranges it must report and its closed forms. Both functions take the
// surface's own parameters, which are degrees for the sphere and radians for the revolution, and
// the normal must have unit length.
struct SurfaceCase {
  const char* name;
  CEntityKey key;
  CInterval u, v;
  std::function<CVector3d(double, double)> point, normal;
};

TEST_F(GAXOSurfaceEvaluatorTest, SurfacesFollowTheirClosedForms) {
  const CEntityKey frame = Placement({1, 2, 3}, {0, 0, 1}, {1, 0, 0});
  const CEntityKey plane = Make<CGAXOPlane>([&](auto& p) { p.position = frame; });
  // The axis of this frame is x and its reference direction y, yet the sphere's closed form below
  // has its poles along the model's z. Only the location of the placement moves a sphere.
  const CEntityKey sphereFrame = Placement({1, 1, 1}, {1, 0, 0}, {0, 1, 0});
  const double toRadians = kPi / 180;
  // No face lies on the plane, so it reports -10 to 11 both ways, and the offset surface reports
  // the same ranges as its basis. The offset goes along the plane's normal (0, 0, 1), which lifts
  // the height from 3 to 3 + 2 = 5.
  const SurfaceCase cases[] = {
      {"plane", plane, {-10, 11}, {-10, 11}, [](double u, double v) { return CVector3d{1 + u, 2 + v, 3}; },
       [](double, double) { return CVector3d{0, 0, 1}; }},
      {"sphere", Make<CGAXOSphericalSurface>([&](auto& s) { s.position = sphereFrame; s.radius = 10; }), {0, 360},
       {-90, 90},
       [&](double u, double v) {
         return CVector3d{1 + 10 * std::cos(v * toRadians) * std::cos(u * toRadians),
                          1 + 10 * std::cos(v * toRadians) * std::sin(u * toRadians), 1 + 10 * std::sin(v * toRadians)};
       },
       [&](double u, double v) {
         return CVector3d{std::cos(v * toRadians) * std::cos(u * toRadians),
                          std::cos(v * toRadians) * std::sin(u * toRadians), std::sin(v * toRadians)};
       }},
      {"revolution", Revolution(), {0, 10}, {0, 2 * kPi},
       [](double u, double v) { return CVector3d{5 * std::cos(v), 5 * std::sin(v), u}; },
       [](double, double v) { return CVector3d{-std::cos(v), -std::sin(v), 0}; }},
      {"offset plane", Make<CGAXOOffsetSurface>([&](auto& s) { s.basisSurface = plane; s.distance = 2; }), {-10, 11},
       {-10, 11}, [](double u, double v) { return CVector3d{1 + u, 2 + v, 5}; },
       [](double, double) { return CVector3d{0, 0, 1}; }},
  };
  for (const SurfaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto surface = Evaluator<EvaSurface>(c.key);
    EXPECT_EQ(surface->URange(), c.u);
    EXPECT_EQ(surface->VRange(), c.v);
    // The u samples include both ends, but v leaves its ends out: at v = -90 and 90 the sphere's U
    // derivative shrinks to nothing and the normal is undefined. The sphere's v values run from
    // -72 to 72 in steps of 18.
    for (int i = 0; i <= 10; ++i)
      for (int j = 1; j < 10; ++j) {
        const double u = c.u.lo + (c.u.hi - c.u.lo) * i / 10, v = c.v.lo + (c.v.hi - c.v.lo) * j / 10;
        ExpectNearPoint(surface->Evaluate(u, v), c.point(u, v), 1e-12, "point");
        ExpectNearPoint(NormalOf(*surface, u, v), c.normal(u, v), 1e-12, "normal");
      }
  }
}

TEST_F(GAXOSurfaceEvaluatorTest, TheSpecialPointsOfEachSurface) {
  auto plane = Evaluator<EvaSurface>(Make<CGAXOPlane>([&](auto& p) { p.position = Placement({1, 2, 3}, {0, -1, 0}, {1, 0, 0}); }));
  // The plane's second direction is axis cross reference, (0, -1, 0) x (1, 0, 0) = (0, 0, 1). So u
  // = 2 adds to x and v = 5 to z: (1 + 2, 2, 3 + 5).
  ExpectNearPoint(plane->Evaluate(2, 5), {3, 2, 8}, 0);
  auto sphere = Evaluator<EvaSurface>(Make<CGAXOSphericalSurface>([&](auto& s) {
    s.position = Placement({1, 1, 1}, {0, 1, 0}, {1, 0, 0});
    s.radius = 10;
  }));
  // The pole is the centre plus the radius along z, although the placement's axis is y. The cosine
  // of 90 degrees is not exactly zero in floating point, hence the small tolerance.
  ExpectNearPoint(sphere->Evaluate(0, 90), {1, 1, 11}, 1e-15);
  auto revolution = Evaluator<EvaSurface>(Revolution());
  // A quarter turn carries the point (5, 0, 3) of the swept line to (0, 5, 3).
  ExpectNearPoint(revolution->Evaluate(3, kPi / 2), {0, 5, 3}, 1e-15);
  // The derivative is per radian, so its length is the radius 5.
  ExpectNearPoint(revolution->DerivativeV(3, 0), {0, 5, 0}, 1e-15);
  // A sphere needs its placement.
  EXPECT_EQ(FailureOf(Make<CGAXOSphericalSurface>([](auto& s) { s.radius = 1; })).first, 8018);
}

TEST_F(GAXOSurfaceEvaluatorTest, PlanesTakeTheirRangesFromTheFacesOnThem) {
  const CEntityKey plane = Make<CGAXOPlane>([&](auto& p) { p.position = Placement({0, 0, 0}, {0, 0, 1}, {1, 0, 0}); });
  // The returned key is not kept. The face counts simply by being in the database and naming the
  // plane as its basis, so it has to be made before the evaluator is asked for its ranges.
  Face(plane, {Boundary(CGAXOOuterBoundaryCurve::kTypeNumber, {{0, 0, 0}, {50, 0, 0}, {50, 20, 0}, {0, 20, 0}})});
  auto surface = Evaluator<EvaSurface>(plane);
  // The extent of the boundary is widened by 10 on each side: 0 to 50 becomes -10 to 60, and 0 to
  // 20 becomes -10 to 30.
  EXPECT_EQ(surface->URange(), CInterval(-10, 60));
  EXPECT_EQ(surface->VRange(), CInterval(-10, 30));
}

TEST_F(GAXOSurfaceEvaluatorTest, AFaceHasOneOuterAndSomeInnerBoundaries) {
  const CEntityKey plane = Make<CGAXOPlane>([&](auto& p) { p.position = Placement({0, 0, 5}, {0, 0, 1}, {1, 0, 0}); });
  // The classes are swapped against the roles: the boundary listed first is of the plain class,
  // and the first hole is of the outer class. The place in the list has to decide the role, so the
  // checks below fail if the class is used instead.
  const CEntityKey outer = Boundary(CGAXOBoundaryCurve::kTypeNumber, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  const CEntityKey hole1 = Boundary(CGAXOOuterBoundaryCurve::kTypeNumber, {{1, 1, 0}, {2, 1, 0}, {2, 2, 0}});
  const CEntityKey hole2 = Boundary(CGAXOBoundaryCurve::kTypeNumber, {{5, 5, 0}, {6, 5, 0}, {6, 6, 0}});
  auto face = Evaluator<EvaTrimmedSurface>(Face(plane, {outer, hole1, hole2}));
  EXPECT_EQ(face->ExteriorBoundaryIndicator(), 1);
  ASSERT_EQ(face->InteriorBoundaryCount(), 2);
  EXPECT_EQ(face->InnerBoundaries().size(), 2u);
  // The face keeps ownership of the boundary, so this pointer is good only while the face
  // evaluator lives.
  auto* boundary = dynamic_cast<EvaGAXOBoundaryCurve*>(face->OuterBoundary());
  ASSERT_TRUE(boundary);
  // This tells the class of the boundary entity and not the part it plays in the face; the first
  // hole answers true below.
  EXPECT_FALSE(boundary->IsOuter());
  // The flag does not follow from the geometry: the first and last points coincide, as the
  // comparison of parameters 0 and 4 below shows.
  EXPECT_FALSE(boundary->IsClosed());
  EXPECT_TRUE(dynamic_cast<EvaGAXOBoundaryCurve*>(face->InnerBoundaries()[0].get())->IsOuter());
  // The boundary runs over the four unit segments in (u, v) and lies on the plane in model space.
  EXPECT_EQ(boundary->ParameterRange(), CInterval(0, 4));
  EXPECT_EQ(boundary->Surface(), face->BaseSurface());
  // Steps of a tenth hit every joint at a whole parameter as well as both ends of the range.
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 10.0;
    const CVector3d uv = boundary->ParameterPointAt(t);
    // The plane passes through (0, 0, 5) with its directions along x and y, so a parameter point
    // (u, v) lies at (u, v, 5) in the model.
    ExpectNearPoint(boundary->PointAt(t), {uv.x, uv.y, 5}, 1e-15);
  }
  ExpectNearPoint(boundary->PointAt(0), boundary->PointAt(4), 0);
  // Parameter 1.5 is halfway along the second segment, which runs from (10, 0) to (10, 10).
  ExpectNearPoint(boundary->ParameterPointAt(1.5), {10, 5, 0}, 1e-15);
  // At a joint the second argument picks the side: -1 gives the segment that ends there and 0 the
  // one that begins. Each segment covers 10 units in one unit of parameter, hence the length of
  // 10.
  ExpectNearPoint(boundary->DerivativeAt(1, -1), {10, 0, 0}, 1e-15);
  ExpectNearPoint(boundary->DerivativeAt(1, 0), {0, 10, 0}, 1e-15);
  // Evaluated in model space, the segments are taken as model curves.
  boundary->SetRepresentation(PCurveRepresentation::ModelSpace);
  // The surface is no longer applied, so the height of 5 is gone and the segment's own z of 0
  // shows.
  ExpectNearPoint(boundary->PointAt(1.5), {10, 5, 0}, 1e-15);
  ExpectNearPoint(boundary->DerivativeAt(1, -1), {10, 0, 0}, 1e-15);
}

TEST_F(GAXOSurfaceEvaluatorTest, BoundaryParametersOutsideTheSurfaceAreClamped) {
  const CEntityKey patch = Make<CGAXOParametricPatch>([](auto& p) {
    p.x = {{0}, {1}};  // x = u
    p.y = {{0, 1}};    // y = v
    p.z = {{0}};
    // Two terms are declared each way, though the lists above are shorter; the coefficients left
    // out count as zero. The row index is the power of u and the column index the power of v.
    p.uTerms = 2;
    p.vTerms = 2;
  });
  // The path runs from u = -1 to u = 2 and back, while the patch covers only 0 to 1. Its ends must
  // land on u = 0 and u = 1, with v = 0.5 left as it is.
  const CEntityKey boundary = Boundary(CGAXOOuterBoundaryCurve::kTypeNumber, {{-1, 0.5, 0}, {2, 0.5, 0}});
  auto face = Evaluator<EvaTrimmedSurface>(Face(patch, {boundary}));
  ExpectNearPoint(face->OuterBoundary()->PointAt(0), {0, 0.5, 0}, 0);
  ExpectNearPoint(face->OuterBoundary()->PointAt(1), {1, 0.5, 0}, 0);
}

TEST_F(GAXOSurfaceEvaluatorTest, ARevolvedFaceTurnsOnlyAsFarAsItsBoundaries) {
  const CEntityKey revolution = Revolution();
  const CEntityKey boundary =
      Boundary(CGAXOOuterBoundaryCurve::kTypeNumber, {{1, 0.5, 0}, {9, 0.5, 0}, {9, 2, 0}, {1, 2, 0}});
  // Only the angle is narrowed. The boundaries span u from 1 to 9, yet the basis still reports its
  // full 0 to 10.
  auto face = Evaluator<EvaTrimmedSurface>(Face(revolution, {boundary}));
  EXPECT_NEAR(face->BaseSurface()->VRange().lo, 0.5, 1e-12);
  EXPECT_NEAR(face->BaseSurface()->VRange().hi, 2, 1e-12);
  EXPECT_EQ(face->BaseSurface()->URange(), CInterval(0, 10));
  // Reached alone it turns a full circle.
  EXPECT_EQ(Evaluator<EvaSurface>(revolution)->VRange(), CInterval(0, 2 * kPi));
}

TEST_F(GAXOSurfaceEvaluatorTest, FacesThatCannotBeEvaluatedAreRefused) {
  const CEntityKey cylinder = Make<CGAXOCylindricalSurface>([](auto&) {});
  const CEntityKey square = Boundary(CGAXOBoundaryCurve::kTypeNumber, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  // Two refusals in this test share the code 8015, so the second number is compared as well: 178
  // for this basis surface and 69 for a boundary that names another surface.
  EXPECT_EQ(FailureOf(Face(cylinder, {square})), (std::pair<int, int>{8015, 178}));
  const CEntityKey plane = Make<CGAXOPlane>([](auto&) {});
  const CEntityKey other = Make<CGAXOPlane>([](auto&) {});
  // Both planes are built with the same defaults and differ only in their keys, so a boundary
  // belongs to a surface by key and not by shape.
  const CEntityKey elsewhere = Boundary(CGAXOBoundaryCurve::kTypeNumber, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, other);
  EXPECT_EQ(FailureOf(Face(plane, {elsewhere})), (std::pair<int, int>{8015, 69}));
  EXPECT_EQ(FailureOf(Face(plane, {})).first, 8017);
  // A boundary made alone has no surface to lie on.
  EXPECT_EQ(FailureOf(square).first, 8017);
}

TEST_F(GAXOSurfaceEvaluatorTest, RectangularTrimsNarrowTheirBasis) {
  const CEntityKey revolution = Revolution();
  // The lower v limit stays at 0.5 while the other limits vary. The inner lambda copies its
  // values.
  const auto trimmed = [&](CEntityKey basis, double u1, double u2, double v2) {
    return Make<CGAXORectangularTrimmedSurface>([=](auto& t) {
      t.basisSurface = basis;
      t.u1 = u1;
      t.u2 = u2;
      t.v1 = 0.5;
      t.v2 = v2;
    });
  };
  auto cut = Evaluator<EvaSurface>(trimmed(revolution, 0.5, 3, 100));
  EXPECT_EQ(cut->URange(), CInterval(0.5, 3));
  // The upper limit of 100 lies beyond the full turn and is cut back to the end of the basis at 2
  // pi, while limits inside the basis are kept.
  EXPECT_EQ(cut->VRange(), CInterval(0.5, 2 * kPi));
  std::vector<double> breaks;
  // The limits of the trim become the first and last break, with the whole-numbered breaks 1 and 2
  // between them. The call returns how many breaks it gives.
  EXPECT_EQ(cut->GetUBreakPoints(breaks), 4);
  EXPECT_EQ(breaks, (std::vector<double>{0.5, 1, 2, 3}));
  // Trimming does not rescale the parameters: u = 2 is still height 2 and v = 1 still an angle of
  // one radian.
  ExpectNearPoint(cut->Evaluate(2, 1), {5 * std::cos(1.0), 5 * std::sin(1.0), 2}, 1e-15);
  const CEntityKey plane = Make<CGAXOPlane>([](auto&) {});
  // A plane has no end of its own, so the limit of 100 stands even though an unused plane reports
  // only up to 11.
  EXPECT_EQ(Evaluator<EvaSurface>(trimmed(plane, 0, 1, 100))->VRange(), CInterval(0.5, 100));
  // Limits in falling order are refused and not swapped.
  EXPECT_EQ(FailureOf(trimmed(plane, 2, 1, 100)).first, 8017);
}

TEST_F(GAXOSurfaceEvaluatorTest, ParametricSurfacesArePowerBasisPatchesOnUnitSquares) {
  const CEntityKey single = Make<CGAXOParametricPatch>([](auto& p) {
    // The only coefficient that is not zero belongs to u times v, so x = u * v. At (0.5, 0.5) that
    // is 0.25, a binary fraction that allows a tolerance of zero.
    p.x = {{0, 0}, {0, 1}};
    p.y = p.z = {{0, 0}, {0, 0}};
    p.uTerms = p.vTerms = 2;
  });
  auto patch = Evaluator<EvaSurface>(single);
  ExpectNearPoint(patch->Evaluate(0.5, 0.5), {0.25, 0, 0}, 0);
  ExpectNearPoint(patch->DerivativeU(0.5, 0.5), {0.5, 0, 0}, 0);
  // The V derivative of u * v is u, here 0.5. With v at 0.25, a mix-up of the two parameters would
  // show as 0.25.
  ExpectNearPoint(patch->DerivativeV(0.5, 0.25), {0.5, 0, 0}, 0);
  // Patch (i, j) shows its indices as the constant term.
  std::vector<std::vector<CEntityKey>> grid(2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j)
      grid[static_cast<std::size_t>(i)].push_back(Make<CGAXOParametricPatch>([=](auto& p) {
        p.x = {{static_cast<double>(i)}, {1}};
        p.y = {{static_cast<double>(j), 1}};
        p.z = {{0}};
        p.uTerms = p.vTerms = 2;
      }));
  const CEntityKey surfaceKey = Make<CGAXOParametricSurface>([&](auto& s) {
    // The outer index of the grid counts patches along u and the inner one along v. The two counts
    // must match the grid's real size, as the last check of this test shows.
    s.patches = grid;
    s.uPatches = 2;
    s.vPatches = 3;
    s.uEnd = 2;
    s.vEnd = 3;
  });
  auto surface = Evaluator<EvaSurface>(surfaceKey);
  // x = i + local u, y = j + local v.
  ExpectNearPoint(surface->Evaluate(1.25, 2.5), {1.25, 2.5, 0}, 0);
  // The far corner belongs to the last patch (1, 2) at local (1, 1), which gives 1 + 1 and 2 + 1.
  // Rounding the parameters down would ask for a patch (2, 3) that does not exist.
  ExpectNearPoint(surface->Evaluate(2, 3), {2, 3, 0}, 0);
  std::vector<double> breaks;
  EXPECT_EQ(surface->GetVBreakPoints(breaks), 4);
  EXPECT_EQ(breaks, (std::vector<double>{0, 1, 2, 3}));
  // A range far beyond the patches (a broken file) extends the end patches: seams only where patches meet, and
  // points out there lie on the end patch's polynomial.
  const CEntityKey wideKey = Make<CGAXOParametricSurface>([&](auto& s) {
    s.patches = grid;
    s.uPatches = 2;
    s.vPatches = 3;
    s.uStart = -1e300;
    s.uEnd = 5e299;
    s.vEnd = 3;
  });
  auto wide = Evaluator<EvaSurface>(wideKey);
  // The breaks are the two distant ends and the seams at 0, 1 and 2, not every whole number in the
  // range. The vector still holds the breaks read earlier, so the call has to replace its
  // contents.
  EXPECT_EQ(wide->GetUBreakPoints(breaks), 5);
  EXPECT_EQ(breaks, (std::vector<double>{-1e300, 0, 1, 2, 5e299}));
  // The first patch has 0 as its constant term, and its local u of -2 gives x = -2.
  ExpectNearPoint(wide->Evaluate(-2, 0.5), {-2, 0.5, 0}, 0);
  // Neighbouring doubles of this size are roughly 1e284 apart, so a tolerance near zero would mean
  // nothing here.
  ExpectNearPoint(wide->Evaluate(5e299, 0.5), {5e299, 0.5, 0}, 1e285);
  // The grid has two rows along u but three are declared.
  EXPECT_EQ(FailureOf(Make<CGAXOParametricSurface>([&](auto& s) {
              s.patches = grid;
              s.uPatches = 3;
              s.vPatches = 3;
              s.uEnd = s.vEnd = 3;
            })).first,
            8017);
}

TEST_F(GAXOSurfaceEvaluatorTest, KindsWithoutEvaluatorGiveNoneAndALogLine) {
  for (const std::int32_t type : {2065, 2066, 2068, 2070, 2078, 2077, 2049, 2079, 2075, 2080, 2062, 2046, 2057, 2059,
                                  2010, 2052, 2053, 2050, 2009}) {
    CEntityKey key = db->NewKey();
    ASSERT_TRUE(db->CreateEntity(type, key));
    // Cleared for each type, so that the count below covers this one attempt.
    log.Clear();
    // A kind without an evaluator yields null and a log line, whereas the refusals in the tests
    // above come with a failure code.
    EXPECT_EQ(Create(key), nullptr) << type;
    // This must stop the test when it fails, because the next check reads the first line.
    ASSERT_EQ(log.Lines().size(), 1u) << type;
    EXPECT_NE(log.Lines()[0].text.ToUtf8().find("Cannot create an evaluator for unknown entity type " +
                                                std::to_string(type) + "."),
              std::string::npos);
  }
}

}  // namespace
