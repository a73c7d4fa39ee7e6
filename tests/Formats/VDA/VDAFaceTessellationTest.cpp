// The VDA-FS face through the Surface Tessellation plan: its triangles cover the face between its outer loop
// and its hole, and nothing beyond them, up to the plan's tolerance with which the loops are laid onto the
// surface's triangulation.

#include <gtest/gtest.h>

#include <vector>

#include "tests/Plans/TessellationArea.h"
#include "Tessellation/TessellationClasses.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "VDAModel.h"

using namespace vda_testing;

namespace {

constexpr double kTolerance = 0.02;  // the plan's default

struct Rect {
  double u0, u1, v0, v1;
  bool Contains(double u, double v, double grow) const {
    return u >= u0 - grow && u <= u1 + grow && v >= v0 - grow && v <= v1 + grow;
  }
};
constexpr Rect kFace{0.2, 3.8, -0.8, 1.8};
constexpr Rect kHole{1.0, 2.0, 0.0, 1.0};

class VDAFaceTessellationTest : public plan_test::PlanDatabaseTest {
protected:
  VDAFaceTessellationTest() {
    RegisterVDAGeometryClasses();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
  }
};

// On the face's surface x = u and y = v, so the triangles' plan view is their parameter space.
TEST_F(VDAFaceTessellationTest, FaceIsCoveredBetweenItsLoops) {
  CVDAFile file(CString::FromUtf8(folder.Write("part.vda", ModelText()).string()));
  EntityList keys, created;
  ASSERT_TRUE(file.Load(&db, keys));
  for (const CEntityKey key : std::vector<CEntityKey>(keys.begin(), keys.end()))
    ASSERT_TRUE(file.InputEntity(key, &db, created));
  const std::vector<CEntityKey> tessellations = tess_area::TessellateMembers(db, {file.FindStatement(u"F1")});
  ASSERT_EQ(tessellations.size(), 1u);
  CTypedDtbObjectPtrR<CTriangulatedSurface> s(&db, tessellations[0], true);
  ASSERT_TRUE(s);
  std::vector<std::array<CVector3f, 3>> triangles;
  for (const CTessStrip& strip : s->strips)
    ForEachStripTriangle(strip, [&](int, int a, int b, int c) { triangles.push_back({s->points[a], s->points[b], s->points[c]}); });
  ASSERT_FALSE(triangles.empty());

  for (const auto& triangle : triangles)
    for (const CVector3f& p : triangle) {
      EXPECT_TRUE(kFace.Contains(p.x, p.y, kTolerance)) << "beyond the outer loop at " << p.x << ", " << p.y;
      EXPECT_FALSE(kHole.Contains(p.x, p.y, -kTolerance)) << "inside the hole at " << p.x << ", " << p.y;
    }
  const auto covered = [&](double x, double y) {
    for (const auto& t : triangles) {
      const double d = (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
      if (d == 0) continue;
      const double a = ((t[1].y - t[2].y) * (x - t[2].x) + (t[2].x - t[1].x) * (y - t[2].y)) / d;
      const double b = ((t[2].y - t[0].y) * (x - t[2].x) + (t[0].x - t[2].x) * (y - t[2].y)) / d;
      if (a >= -1e-9 && b >= -1e-9 && a + b <= 1 + 1e-9) return true;
    }
    return false;
  };
  // Every point of the face farther than the tolerance from its loops, the four sides of each included.
  int missing = 0;
  for (int i = 0; i <= 72; ++i)
    for (int j = 0; j <= 52; ++j) {
      const double u = kFace.u0 + kTolerance + (kFace.u1 - kFace.u0 - 2 * kTolerance) * i / 72;
      const double v = kFace.v0 + kTolerance + (kFace.v1 - kFace.v0 - 2 * kTolerance) * j / 52;
      if (!kHole.Contains(u, v, kTolerance) && !covered(u, v) && ++missing <= 5)
        ADD_FAILURE() << "no triangle at " << u << ", " << v;
    }
  EXPECT_EQ(missing, 0);
}

}  // namespace
