#pragma once
// The size of a planar region bounded by one polyline with arcs: the largest distance between two of its points,
// in the XY plane. An open polyline stands for the region swept by going along it and back. Area toolpaths
// record it; callers compare it with a minimum size to drop small regions.
//
// The outline is reduced to its convex hull (CRegionHull) and only hull elements whose outward directions are
// opposite (CDirectionRange) are compared.

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

// The closed loop of three vertices (A, B, A) gives the 3D distance |B - A|; a polyline whose points all
// coincide gives 0.
double RegionDiameter(const CMsArrayView& store, const CGridCView& polyline);

// The largest squared distance from the point to a point of the arc.
double PointArcDistanceSquared(const CArc2d& arc, const CVector2d& point);
// The largest squared distance between a point of one arc and a point of the other.
double ArcArcDistanceSquared(const CArc2d& a, const CArc2d& b);
