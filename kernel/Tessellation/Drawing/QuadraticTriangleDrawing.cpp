/*
 * Passes each flat facet of the curved triangle to the context as a separate triangle in colour 0,
 * leaving it to the caller to end the primitive.
 */
#include "Tessellation/Drawing/QuadraticTriangleDrawing.h"

#include "Geometry/CurvedTriangle.h"
#include "Tessellation/Drawing/DrawContext.h"

void DrawQuadraticTriangle(CGLDrawContext& context, int n, const CVector3f& p0, const CVector3f& p1,
                           const CVector3f& p2, const CVector3f& j, const CVector3f& m, const CVector3f& q) {
  ForEachQuadraticTriangleFacet(n, p0, p1, p2, j, m, q, [&](const CVector3f& a, const CVector3f& b, const CVector3f& c) {
    context.DrawTriangle(a, b, c, GLPrimitive::Triangles, 0);
  });
}
