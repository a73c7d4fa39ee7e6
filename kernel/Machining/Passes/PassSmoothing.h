#pragma once
// Smoothing of the closed passes of a detected area before each offset: vertices are taken out one at a time,
// the sharpest left turn first, while every vertex the straighter edge replaces stays within the divergence.

#include <vector>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

// Smooths one closed polyline (its last word repeats the first) in place; at least three vertices remain.
void SmoothClosedPolyline(const CMsArrayView& points, WorkGridC& polyline, float divergence);
// Smooths every pass in order with the same divergence.
void SmoothProfilePolylines(const CMsArrayView& points, std::vector<WorkGridC>& passes, float divergence);
