#pragma once
// The spline test surfaces as Open CASCADE B-spline surfaces, from the same control points, weights and knots
// (for the peer tests and benchmarks; only where Open CASCADE is installed).

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_HArray1OfInteger.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <vector>

#include "SplineSurfaces.h"

namespace surface_testing {

// Open CASCADE's knots and multiplicities of one flat knot vector.
inline void Knots(const CKnotVector& flat, Handle(TColStd_HArray1OfReal)& knots, Handle(TColStd_HArray1OfInteger)& mults) {
  std::vector<double> values;
  std::vector<int> counts;
  for (double t : flat.values) {
    if (!values.empty() && values.back() == t) {
      ++counts.back();
    } else {
      values.push_back(t);
      counts.push_back(1);
    }
  }
  knots = new TColStd_HArray1OfReal(1, static_cast<int>(values.size()));
  mults = new TColStd_HArray1OfInteger(1, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    knots->SetValue(static_cast<int>(i) + 1, values[i]);
    mults->SetValue(static_cast<int>(i) + 1, counts[i]);
  }
}

inline Handle(Geom_BSplineSurface) PeerSurface(const SplineGrid& g) {
  const int nu = static_cast<int>(g.poles.size()), nv = static_cast<int>(g.poles[0].size());
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  TColStd_Array2OfReal weights(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      const CVector3d& p = g.poles[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      poles.SetValue(i + 1, j + 1, gp_Pnt(p.x, p.y, p.z));
      weights.SetValue(i + 1, j + 1, g.weights[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    }
  Handle(TColStd_HArray1OfReal) uKnots, vKnots;
  Handle(TColStd_HArray1OfInteger) uMults, vMults;
  Knots(g.u, uKnots, uMults);
  Knots(g.v, vKnots, vMults);
  return new Geom_BSplineSurface(poles, weights, uKnots->Array1(), vKnots->Array1(), uMults->Array1(),
                                 vMults->Array1(), 3, 3);
}

}  // namespace surface_testing
