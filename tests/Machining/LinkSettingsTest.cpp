/*
 * Checks the two cutters that link settings hold, the plan's own and a widened one for links:
 * first the widened one's dimensions, then the heights both come to rest at when dropped on sample
 * meshes.
 */
#include <gtest/gtest.h>

#include "LinkMovementFixtures.h"

namespace {

using link_testing::LinkFixture;
using link_testing::LinkPart;

// The thinning tolerance and surface clearance add 0.25 + 0.5 = 0.75 to radius and corner alike;
// the last argument, 2.0, widens the radius only, giving 5.75 and 1.75.
TEST_F(LinkFixture, LinkCutterIsThePlanCutterWidenedByHolderAndLinkTolerances) {
  LinkParameters p = link_testing::TypicalLinkParameters();
  p.minThinningTolerance = 0.25f;
  p.clearSurfaceBy = 0.5;
  LinkPart part(db, link_testing::Plane(), 3.0, 1.0, p, 2.0);
  const CCutterShape& link = part.Settings().LinkCutter();
  EXPECT_DOUBLE_EQ(link.radius, 3.0 + 0.75 + 2.0);
  EXPECT_DOUBLE_EQ(link.cornerRadius, 1.0 + 0.75);
  EXPECT_FALSE(part.Settings().LinkCutterUnthickened());
}

// Corner 3.0 equals the radius, making a ball; 0.0 makes a flat end. Each drop starts at the
// part's floor, so the result comes from the mesh.
TEST_F(LinkFixture, BothDropsEqualTheBruteForceHeightsOverEveryPart) {
  for (const auto& mesh : link_testing::AllMeshes()) {
    for (const double corner : {3.0, 0.0}) {
      SCOPED_TRACE(mesh.name + (corner == 0.0 ? " flat" : " ball"));
      LinkPart part(db, mesh.triangles, 3.0, corner, link_testing::TypicalLinkParameters());
      for (double x = -4.0; x <= 44.0; x += 2.9) {
        for (double y = -4.0; y <= 44.0; y += 3.7) {
          CCutterLocation from;
          from.tip = {x, y, part.Floor()};
          EXPECT_NEAR(part.Settings().DropPlanCutter(from).tip.z, part.PlanHeight(x, y), 1e-6) << x << " " << y;
          EXPECT_NEAR(part.Settings().DropLinkCutterOnSurfaces(from).tip.z, part.LinkHeight(x, y), 1e-6)
              << x << " " << y;
        }
      }
      // Here the start height decides the result and must come back unchanged, hence the exact
      // comparison.
      CCutterLocation above;
      above.tip = {20, 20, 100};
      EXPECT_EQ(part.Settings().DropPlanCutter(above).tip.z, 100.0) << "a drop never lowers";
    }
  }
}

}  // namespace
