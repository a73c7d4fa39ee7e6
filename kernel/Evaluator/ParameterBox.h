#pragma once
// The (u, v) box of a curve that lies in a surface's parameter space, sampled twelve times per span.

#include <functional>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"

// (u, v) of the curve at t, in x and y.
using CParameterPointFunction = std::function<CVector3d(double t)>;

// `breaks` must hold at least one value. With `widen` each span's box grows by a quarter of its width at both
// ends before it joins the result.
void SampleParameterBox(const std::vector<double>& breaks, const CParameterPointFunction& uvAt, bool widen,
                        CInterval& uBox, CInterval& vBox);
