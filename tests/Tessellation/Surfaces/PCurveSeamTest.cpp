// A curve carried onto the grid tessellation of a closed surface: at the seam the walk takes the side that
// continues from its neighbour, so the (u, v) trace jumps across the parameter rectangle only where the curve
// crosses the seam between two of its vertices.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "GridMeshes.h"
#include "NetFixtures.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/PCurveProjection.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/TessellationClasses.h"

using namespace surface_testing;

TEST(PCurveProjection, ACircleRoundAClosedCylinderWalksOnAcrossTheSeam) {
  RegisterTessellationEntityClasses();
  LoggedDatabase db;
  auto cylinder = UnitCylinder();
  std::vector<double> u, v{0, 0.25, 0.5, 0.75, 1};
  for (int i = 0; i <= 128; ++i) u.push_back(i / 128.0);
  CTrimSurfaceSettings settings;
  settings.tolerance = 0.01;
  settings.maxInsertions = 100000;
  const CEntityKey grid = CreateUntrimmedSurfaceTessellation(db.get(), *cylinder, MakeHandNet(db.get(), FullNet(u, v), cylinder.get()), settings);
  CTypedDtbObjectPtrR<CTessUntrimmedSurface> surface(db.get(), grid, true);
  EXPECT_EQ(FindDegenerateSides(*surface), -1);
  struct Case {
    const char* name;
    double phase;  // of the circle's first point, in turns
    int jumps;     // steps across the rectangle: a loop round the cylinder crosses the seam once
  };
  for (const Case& c : {Case{"starting on the seam", 0.0, 0}, Case{"starting beside it", 0.3, 1}}) {
    SCOPED_TRACE(c.name);
    std::vector<CVector3d> points;
    std::vector<double> parameters;
    for (int k = 0; k <= 48; ++k) {
      points.push_back(cylinder->Exact(std::fmod(c.phase + k / 48.0, 1.0), 0.5));
      parameters.push_back(k);
    }
    const PCurveProjection p = ProjectPolyline(*surface, points, parameters, true, 1e9, 0.3, 0.01, nullptr);
    EXPECT_FALSE(p.missed);
    EXPECT_GE(p.polyline.size(), 40u);
    if (p.polyline.size() < 2) continue;
    double travelled = 0;
    int jumps = 0;
    for (std::size_t k = 0; k < p.polyline.size(); ++k) {
      const CVector2d uv = p.parameterPoints[static_cast<std::size_t>(p.polyline[k])];
      EXPECT_NEAR(uv.y, 0.5, 1e-3) << k;
      const CVector3d on = cylinder->Exact(uv.x, uv.y), at = ToVector3d(p.points[static_cast<std::size_t>(p.polyline[k])]);
      EXPECT_LT(std::sqrt((on - at).Dot(on - at)), 0.05) << k;
      if (k == 0) continue;
      const double step = uv.x - p.parameterPoints[static_cast<std::size_t>(p.polyline[k - 1])].x;
      jumps += std::abs(step) > 0.5;
      travelled += step;
    }
    EXPECT_EQ(jumps, c.jumps);
    // Starting on the seam, once round covers the whole rectangle from one side of the seam to the other.
    if (c.jumps == 0) {
      EXPECT_NEAR(std::abs(travelled), 1.0, 1e-3);
    }
  }
}
