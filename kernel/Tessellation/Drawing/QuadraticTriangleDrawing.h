#pragma once
// Drawing of a curved triangle's full form as flat triangles.

#include "Geometry/Coordinates.h"

class CGLDrawContext;

// n * n flat triangles of the quadratic triangle with corners P0, P1, P2 and edge controls J (P0-P1),
// M (P1-P2), Q (P2-P0).
void DrawQuadraticTriangle(CGLDrawContext& context, int n, const CVector3f& p0, const CVector3f& p1,
                           const CVector3f& p2, const CVector3f& j, const CVector3f& m, const CVector3f& q);
