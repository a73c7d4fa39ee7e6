#pragma once
// The test surfaces as Open CASCADE faces, for the peer comparisons: a Bezier surface on the same control
// points, holes as circles in its (u, v) space. Only built where Open CASCADE is installed.

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2d.hxx>

#include <utility>
#include <vector>

#include "CadTestSurfaces.h"

namespace occt_testing {

inline Handle(Geom_BezierSurface) SurfaceOf(const cad_testing::PatchShape& shape) {
  const int nu = static_cast<int>(shape.points.size()), nv = static_cast<int>(shape.points[0].size());
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const CVector3d& p = shape.points[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      weights(i + 1, j + 1) = shape.weights[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
  return new Geom_BezierSurface(poles, weights);
}

// The face of the whole patch, with round holes of (u, v) centres and radii.
inline TopoDS_Face FaceOf(const cad_testing::PatchShape& shape,
                          const std::vector<std::pair<CVector2d, double>>& holes = {}) {
  Handle(Geom_BezierSurface) surface = SurfaceOf(shape);
  TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, 1e-7).Face();
  for (const auto& [centre, radius] : holes) {
    Handle(Geom2d_Circle) circle = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(centre.x, centre.y), gp_Dir2d(1, 0)), radius);
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(circle, surface).Edge();
    BRepLib::BuildCurves3d(edge);
    TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge).Wire();
    wire.Reverse();
    BRepBuilderAPI_MakeFace add(face);
    add.Add(wire);
    face = add.Face();
  }
  return face;
}

inline double AreaOf(const TopoDS_Face& face) {
  GProp_GProps properties;
  BRepGProp::SurfaceProperties(face, properties);
  return properties.Mass();
}

}  // namespace occt_testing
