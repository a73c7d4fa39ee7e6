#pragma once
// Open CASCADE's reading and triangulation of an IGES file, where the peer is installed: the triangles a
// toolpath made from the kernel's own reading is judged against.

#include <vector>

#include "tests/Machining/DropCutterOracle.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <IGESControl_Reader.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace peer_triangulation {

// Every face of the file meshed within `deflection`; empty when the peer cannot read the file.
inline std::vector<drop_oracle::Triangle> IgesTriangles(const std::string& path, double deflection) {
  std::vector<drop_oracle::Triangle> out;
  IGESControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return out;
  reader.TransferRoots();
  const TopoDS_Shape shape = reader.OneShape();
  BRepMesh_IncrementalMesh mesh(shape, deflection, false, 0.1);
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    TopLoc_Location location;
    const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(e.Current()), location);
    if (t.IsNull()) continue;
    const gp_Trsf placed = location.Transformation();
    const auto at = [&](int i) {
      const gp_Pnt p = t->Node(i).Transformed(placed);
      return CVector3f(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
    };
    for (int i = 1; i <= t->NbTriangles(); ++i) {
      int a = 0, b = 0, c = 0;
      t->Triangle(i).Get(a, b, c);
      out.push_back({{at(a), at(b), at(c)}});
    }
  }
  return out;
}

}  // namespace peer_triangulation
#endif
