// The trimmed NURBS part read by Open CASCADE's IGES reader beside ours: it transfers as many faces as the
// kernel finds top surfaces, each face's area matches the area of the kernel's tessellation of it within the
// bound the tolerance implies, and the surfaces evaluate to the kernel's points and derivatives on a 21 x 21
// parameter grid.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "support/PeerAbsent.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/Plans/TessellationArea.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "IGESNurbsPart.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessBase.h"
#include "Tessellation/TessellationClasses.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Surface.hxx>
#include <IGESControl_Reader.hxx>
#include <Interface_Static.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#endif

namespace {

using namespace iges_testing::nurbs_part;

constexpr double kTolerance = 0.02;  // the tessellation plan's default

#ifdef MILLROOK_HAVE_OCCT
double Length(const CVector3d& v) { return std::sqrt(v.Dot(v)); }
#endif

class IGESPeerSurfacesTest : public plan_test::PlanDatabaseTest {
protected:
  IGESPeerSurfacesTest() {
    RegisterIGESGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
  }

  // The kernel's tessellation of `members` at the default tolerance, its area by source key.
  std::map<CEntityKey, double> TessellatedAreas(const std::vector<CEntityKey>& members) {
    std::map<CEntityKey, double> areas;
    for (CEntityKey key : tess_area::TessellateMembers(db, members)) {
      CEntityKey from;
      {
        CDtbObjectPtrR<CEntityBase> entity(db.AcquireEntity(key, AccessMode::Read, true));
        from = dynamic_cast<const CTessGeometryBase&>(*entity).sourceKey;
      }
      const double area = tess_area::TessellationArea(db, key);
      EXPECT_GE(area, 0) << "a tessellation of type " << db.GetEntityTypeNumber(key);
      areas[from] += area;
    }
    return areas;
  }
};

TEST_F(IGESPeerSurfacesTest, OpenCascadeTransfersTheSameFacesAreasAndSurfaces) {
#ifndef MILLROOK_HAVE_OCCT
  MILLROOK_PEER_ABSENT("Open CASCADE");
#else
  const std::string path = (folder.path() / "part.igs").string();
  std::ofstream(path, std::ios::binary) << NurbsPart().Text();
  CIGESFile reader(CString::FromUtf8(path));
  ASSERT_TRUE(reader.IsIGESFile());
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  ASSERT_TRUE(LoadIGESFile(reader, db, keys, progress));
  const CEntityKey plate = reader.KeyOfPointer(1), trimmed = reader.KeyOfPointer(25), strip = reader.KeyOfPointer(27);
  const std::map<CEntityKey, double> areas = TessellatedAreas({trimmed, strip});
  ASSERT_EQ(areas.size(), 2u);

  IGESControl_Reader peer;
  Interface_Static::SetCVal("xstep.cascade.unit", "MM");
  ASSERT_EQ(peer.ReadFile(path.c_str()), IFSelect_RetDone);
  peer.TransferRoots();
  const TopoDS_Shape shape = peer.OneShape();
  std::vector<TopoDS_Face> faces;
  for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next())
    faces.push_back(TopoDS::Face(explorer.Current()));
  ASSERT_EQ(faces.size(), areas.size());

  // The closed-form areas bound how far a tessellation within the tolerance may fall short: chords of at most
  // a third of the tolerance along the loops, and sags of at most the tolerance over the strip's radius 10 (the
  // plate's bump curves far less).
  const double holes = 2 * kPi * kHoleRadius * 2, plateRim = 2 * (kPlateLength + kPlateWidth);
  for (const TopoDS_Face& face : faces) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double u0, u1, v0, v1;
    surface->Bounds(u0, u1, v0, v1);
    const bool isPlate = surface->Value(0.5 * (u0 + u1), 0.5 * (v0 + v1)).X() < kPlateLength;
    SCOPED_TRACE(isPlate ? "plate" : "strip");
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(face, properties);
    const double peerArea = properties.Mass();
    const double ours = areas.at(isPlate ? trimmed : strip);
    const double bound = isPlate ? (plateRim + holes) * kTolerance / 3 + peerArea * kTolerance / (3 * 100)
                                 : 2 * (kPlateWidth + 5 * kPi) * kTolerance / 3 + peerArea * kTolerance / (3 * 10);
    std::printf("%s: Open CASCADE's area %.6f, the kernel's tessellation %.6f, bound %.4f\n", isPlate ? "plate" : "strip",
                peerArea, ours, bound);
    EXPECT_NEAR(ours, peerArea, bound);

    EvaluatorHolder<EvaSurface> none, ourSurface;
    ourSurface.Assign(CreateGeometryEvaluator(&db, isPlate ? plate : strip, CEntityKey(), 0, 0, none, -1, CEntityKey()));
    ASSERT_TRUE(ourSurface);
    const CInterval u = ourSurface->URange(), v = ourSurface->VRange();
    EXPECT_NEAR(u.lo, u0, 1e-12);
    EXPECT_NEAR(u.hi, u1, 1e-12);
    EXPECT_NEAR(v.lo, v0, 1e-12);
    EXPECT_NEAR(v.hi, v1, 1e-12);
    double worst = 0;
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        const double a = u.lo + (u.hi - u.lo) * i / 20, b = v.lo + (v.hi - v.lo) * j / 20;
        gp_Pnt p;
        gp_Vec du, dv;
        surface->D1(a, b, p, du, dv);
        const CVector3d point = ourSurface->Evaluate(a, b), dU = ourSurface->DerivativeU(a, b),
                        dV = ourSurface->DerivativeV(a, b);
        worst = std::max({worst, Length(point - CVector3d(p.X(), p.Y(), p.Z())),
                          Length(dU - CVector3d(du.X(), du.Y(), du.Z())), Length(dV - CVector3d(dv.X(), dv.Y(), dv.Z()))});
      }
    EXPECT_LE(worst, 1e-9);
  }
#endif
}

}  // namespace
