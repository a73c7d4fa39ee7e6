// The spline test surfaces rebuilt from the same control points, weights and knots as Open CASCADE B-spline
// surfaces: the kernel's points and first derivatives equal Open CASCADE's, and the net and untrimmed grid
// tessellation keeps the face's area within what its chordal tolerance allows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/PeerAbsent.h"
#include "ClosedFormSurfaces.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/TessellationClasses.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Vec.hxx>

#include "SplinePeerSurfaces.h"
#endif

using namespace surface_testing;

namespace {

struct PeerCase {
  const char* name;
  SplineGrid (*grid)();
  double smallestRadius;  // of curvature anywhere on the surface, for the area bound
};

SplineGrid Freeform4() { return FreeformGrid(4); }

const PeerCase kCases[] = {{"rational arc", ArcPatchGrid, kArcRadius}, {"freeform", Freeform4, 2.0}};

#ifdef MILLROOK_HAVE_OCCT

CVector3d Of(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }
CVector3d Of(const gp_Vec& v) { return {v.X(), v.Y(), v.Z()}; }

double Length(const CVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

#endif

TEST(SplineSurfacePeer, PointsAndFirstDerivativesEqualOpenCascades) {
#ifndef MILLROOK_HAVE_OCCT
  MILLROOK_PEER_ABSENT("Open CASCADE");
#else
  for (const PeerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const SplineGrid grid = c.grid();
    SplineSurface ours(SplineOf(grid));
    const Handle(Geom_BSplineSurface) peer = surface_testing::PeerSurface(grid);
    const CInterval u = ours.URange(), v = ours.VRange();
    double worst = 0;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        const double s = u.lo + (u.hi - u.lo) * i / 20, t = v.lo + (v.hi - v.lo) * j / 20;
        gp_Pnt p;
        gp_Vec du, dv;
        peer->D1(s, t, p, du, dv);
        const double scale = std::max(1.0, Length(Of(p)));
        worst = std::max({worst, Length(ours.Evaluate(s, t) - Of(p)) / scale,
                          Length(ours.DerivativeU(s, t) - Of(du)) / std::max(1.0, Length(Of(du))),
                          Length(ours.DerivativeV(s, t) - Of(dv)) / std::max(1.0, Length(Of(dv)))});
      }
    EXPECT_LE(worst, 1e-9);
  }
#endif
}

TEST(SplineSurfacePeer, TessellationKeepsTheAreaOpenCascadeMeasures) {
#ifndef MILLROOK_HAVE_OCCT
  MILLROOK_PEER_ABSENT("Open CASCADE");
#else
  RegisterTessellationEntityClasses();
  constexpr double kTolerance = 0.01;
  for (const PeerCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const SplineGrid grid = c.grid();
    SplineSurface ours(SplineOf(grid));
    LoggedDatabase db;
    const CEntityKey key = TessellateUntrimmed(db.get(), ours, kTolerance);
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(db.get(), key, true);
    double area = 0;
    auto corner = [&](std::uint32_t word) { return ToVector3d(s->vertices[GridWord::Index(word)]); };
    for (const CTessGridPatch& patch : s->patches)
      for (int i = 1; i < patch.nu; ++i)
        for (int k = 0; k + 1 < patch.nv; ++k) {
          const CVector3d ll = corner(patch.Word(i - 1, k)), lr = corner(patch.Word(i, k)),
                          ur = corner(patch.Word(i, k + 1)), ul = corner(patch.Word(i - 1, k + 1));
          area += 0.5 * (Length(CrossProduct(lr - ll, ur - ll)) + Length(CrossProduct(ur - ll, ul - ll)));
        }
    const CInterval u = ours.URange(), v = ours.VRange();
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(surface_testing::PeerSurface(grid), u.lo, u.hi, v.lo, v.hi, 1e-9);
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(face, properties);
    const double exact = properties.Mass();
    // A chord that keeps within t of an arc of radius R differs from its arc's length by about 4t/3R of it:
    // flat triangles over a doubly curved face differ by at most twice that share of its area.
    EXPECT_NEAR(area, exact, exact * 8 * kTolerance / (3 * c.smallestRadius));
    std::printf("%s: tessellated %.6f, Open CASCADE %.6f\n", c.name, area, exact);
  }
#endif
}

}  // namespace
