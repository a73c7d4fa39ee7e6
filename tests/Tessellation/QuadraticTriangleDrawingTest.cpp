/*
 * Checks that a curved triangle drawn with subdivision n gives n * n flat triangles, 9 for n = 3,
 * and that a vertex made by subdividing lies on the quadratic surface set by the corners and the
 * controls j, m and q.
 */
#include <gtest/gtest.h>

#include "Geometry/CurvedTriangle.h"
#include "Tessellation/Drawing/QuadraticTriangleDrawing.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"

namespace {

TEST(QuadraticTriangleDrawing, DrawsNSquaredTrianglesOfTheSurface) {
  const CVector3f p0(0, 0, 0), p1(4, 0, 1), p2(0, 4, 2);
  CVector3f j, m, q;
  CurvedTriangleControls(p0, p1, p2, 0.1f, 1.5f, 0, 2.5f, -0.1f, 1.5f, j, m, q);
  for (const int n : {1, 2, 3}) {
    CRecordingDrawContext context;
    DrawQuadraticTriangle(context, n, p0, p1, p2, j, m, q);
    ASSERT_EQ(context.Count(CDrawRecord::Triangle), static_cast<std::size_t>(n * n)) << n;
    EXPECT_EQ(context.records[0].primitive, GLPrimitive::Triangles);
    // With n = 1 nothing is subdivided, so the corners must come back exactly.
    if (n == 1) {
      EXPECT_EQ(context.records[0].points, (std::vector<CVector3f>{p0, p1, p2}));
    }
    if (n == 2) {
      // The second triangle of the first row meets the surface at (l, m) = (0.5, 0.5).
      EXPECT_EQ(context.records[1].points[1], ToVector3f(QuadraticTrianglePoint(0.5, 0.5, p0, p1, p2, j, m, q)));
    }
  }
}

}  // namespace
