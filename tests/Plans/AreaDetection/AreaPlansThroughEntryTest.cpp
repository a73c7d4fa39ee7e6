// The area-detection plans returned from a macro's main, run through the kernel's entry by kernel-run on models
// the tests write: each streams its areas (800 ... 1100), judged against closed forms of the models; shallow
// areas constrain a raster plan whose cutting points all lie inside them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "AreaPlanMacros.h"
#include "support/TempFolder.h"
#include "support/ThreadSanitizerCases.h"
#include "tests/Machining/DropCutterOracle.h"

namespace {

using namespace area_test;

// The plan of the type over the bounding box of the model, with a 6 mm ball and the settings.
std::string AreaPlan(int type, const std::string& inputs, const std::string& plans, const std::string& names,
                     const std::string& values) {
  return "entity ekPlan = CreatePlan(" + std::to_string(type) + ", [s: " + inputs + "], [e: " + plans + "], [s: " +
         AreaMacros::BallNames() + (names.empty() ? "" : ", " + names) + "], [s: " + AreaMacros::BallValues(6.0) +
         (values.empty() ? "" : ", " + values) + "], bDisplayDialogs);\n";
}

class AreaPlansThroughEntryTest : public ::testing::Test, public AreaMacros {
protected:
  // A hemisphere of radius 10 on the plane z = 0, machined within the square of half side 25.
  std::string HemisphereOnPlane() {
    std::vector<Facet> f;
    AddHemisphere(f, kRadius);
    AddPlane(f, -30, -30, 30, 30, 0.0);
    return Model("hemisphere", f) + BoundingBox(-25, -25, 25, 25);
  }
  // The same within the square of half side 8, which holds the shallow cap alone.
  std::string CapOfHemisphere() {
    std::vector<Facet> f;
    AddHemisphere(f, kRadius);
    AddPlane(f, -30, -30, 30, 30, 0.0);
    return Model("cap", f) + BoundingBox(-8, -8, 8, 8);
  }
  static constexpr double kRadius = 10.0, kBall = 3.0, kWeave = 0.2;
};

// Shallow contacts (0 to 30 degrees) of a ball of radius r on a hemisphere of radius R: the cap where the ball's
// centre lies within (R + r) sin 30 of the axis, and the plane where the ball no longer reaches the sphere.
TEST_F(AreaPlansThroughEntryTest, ShallowAreasOfAHemisphereMatchTheirClosedForm) {
  const MacroRun run = RunMacro("shallow", HemisphereOnPlane() +
                                          AreaPlan(5130, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                   "\"MachWeaveResolution\"", "\"0.2\"") +
                                          "return ekPlan;\n");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_EQ(run.areas.size(), 3u) << run.out.substr(0, 3000);
  const double cap = (kRadius + kBall) / 2.0;
  const double plane = std::sqrt((kRadius + kBall) * (kRadius + kBall) - kBall * kBall);
  const double expected = 50.0 * 50.0 - kPi * plane * plane + kPi * cap * cap;
  EXPECT_NEAR(run.Area(), expected, run.Perimeter() * kWeave);
  std::vector<double> diameters;
  for (const Polygon& p : run.areas) diameters.push_back(p.Diameter());
  std::sort(diameters.begin(), diameters.end());
  // The facets of the sphere lie inside it by up to its chordal error.
  EXPECT_NEAR(diameters[0], 2 * cap, 2 * kWeave + 0.1);
  EXPECT_NEAR(diameters[1], 2 * plane, 2 * kWeave + 0.1);
  EXPECT_NEAR(diameters[2], 50.0 * std::sqrt(2.0), 2 * kWeave);
  // Points well inside each closed-form region are in, points between them out.
  EXPECT_TRUE(run.Contains(0.3, 0.2));
  EXPECT_TRUE(run.Contains(20.0, 20.0));
  EXPECT_FALSE(run.Contains(9.5, 0.1));
  EXPECT_FALSE(run.Contains(0.1, -11.0));
}

// With a stepover and one offset the stored areas are the detected ones offset once; with no offsets asked they
// are the detected ones; a minimum diameter above the cap's drops the cap.
TEST_F(AreaPlansThroughEntryTest, ShallowAreasOffsetAndSmallOnesDrop) {
  const double cap = (kRadius + kBall) / 2.0;
  const struct {
    const char* name;
    const char* names;
    const char* values;
    std::size_t count;
    double capDiameter;  // < 0: no cap
  } cases[] = {
      {"no-offsets", "\"MachWeaveResolution\", \"MachConstStepover\", \"MachConstNumberOfOffsets\"", "\"0.2\", \"1\", \"0\"",
       1, 2 * cap},
      {"offset", "\"MachWeaveResolution\", \"MachConstStepover\", \"SmoothingDivergence\"", "\"0.2\", \"1\", \"0\"", 1,
       2 * cap + 2.0},
      {"min-diameter", "\"MachWeaveResolution\", \"MinDiameter\"", "\"0.2\", \"14\"", 0, -1.0},
  };
  for (const auto& c : cases) {
    const MacroRun run = RunMacro(c.name, CapOfHemisphere() +
                                         AreaPlan(5130, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                  c.names, c.values) +
                                         "return ekPlan;\n");
    ASSERT_EQ(run.exitCode, 0) << c.name << run.out;
    ASSERT_EQ(run.areas.size(), c.count) << c.name << run.out.substr(0, 3000);
    double smallest = 1e9;
    for (const Polygon& p : run.areas) smallest = std::min(smallest, p.Diameter());
    if (c.capDiameter > 0) {
      EXPECT_NEAR(smallest, c.capDiameter, 2 * kWeave + 0.1) << c.name;
      EXPECT_NEAR(run.Area(), kPi * c.capDiameter * c.capDiameter / 4, run.Perimeter() * kWeave) << c.name;
    }
  }
}

// The shallow areas bound a raster plan and its linking plan: the linked toolpath cuts only inside them.
TEST_F(AreaPlansThroughEntryTest, ShallowAreasConstrainARasterPlan) {
  const std::string body =
      CapOfHemisphere() +
      AreaPlan(5130, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess", "\"MachWeaveResolution\"", "\"0.2\"") +
      "entity ekRaster = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan, ekTess], [s: " +
      BallNames() + ", \"MachStepover\", \"PosContactOnly\"], [s: " + BallValues(6.0) +
      ", \"2.0\", \"false\"], bDisplayDialogs);\n"
      "entity ekLink = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekRaster], [s: \"LinkSafeZ\", "
      "\"LinkZClearance\"], [s: \"30.0000\", \"30.0000\"], bDisplayDialogs);\n"
      "return [e: ekLink];\n";
  const MacroRun run = RunMacro("raster", body);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  ASSERT_GT(run.cuts.size(), 10u) << run.out.substr(0, 3000);
  // The areas themselves, from a plan of their own in the same run of the same settings.
  const MacroRun areas = RunMacro("areas", CapOfHemisphere() +
                                          AreaPlan(5130, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                   "\"MachWeaveResolution\"", "\"0.2\"") +
                                          "return ekPlan;\n");
  ASSERT_EQ(areas.areas.size(), 1u);
  for (const auto& [x, y] : run.cuts) {
    bool near = false;
    for (const double dx : {-0.15, 0.0, 0.15})
      for (const double dy : {-0.15, 0.0, 0.15}) near = near || areas.Contains(x + dx, y + dy);
    EXPECT_TRUE(near) << x << " " << y;
  }
}

// Cutter contact areas on a plane beside a protected wall 5 wide: the strip within the clearance of the wall,
// grown by the ball's radius, is left out; with the boundary-offset test the areas keep the distance from the
// boundaries.
TEST_F(AreaPlansThroughEntryTest, ContactAreasKeepClearOfProtectedSurfaces) {
  std::vector<Facet> plane, wall;
  AddPlane(plane, -30, -30, 30, 30, 0.0);
  AddBox(wall, 0, -30, 0, 5, 30, 10);
  const std::string models = Model("plane", plane) + Model("wall", wall, "Wall") + BoundingBox(-15, -15, 15, 15);
  const double clearance = 0.1, reach = kBall + clearance;
  const struct {
    const char* name;
    const char* names;
    const char* values;
    double inset;  // distance kept from the boundary square
    bool protectedWall;
  } cases[] = {
      {"plain", "\"MachWeaveResolution\"", "\"0.2\"", 0.0, true},
      {"offset", "\"MachWeaveResolution\", \"BoundaryOffsetContactEnable\", \"BoundaryOffsetContact\"",
       "\"0.2\", \"true\", \"2.0\"", 2.0, true},
      {"unprotected", "\"MachWeaveResolution\"", "\"0.2\"", 0.0, false},
  };
  for (const auto& c : cases) {
    const std::string plan =
        c.protectedWall
            ? AreaPlan(5172, "\"ConstraintBoundaries\", \"Surfaces\", \"ProtectedSurfaces\"", "ekBox, ekTess, ekWallTess",
                       c.names, c.values)
            : AreaPlan(5172, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess", c.names, c.values);
    const MacroRun run = RunMacro(c.name, models + plan + "return ekPlan;\n");
    ASSERT_EQ(run.exitCode, 0) << c.name << run.out;
    const double side = 30.0 - 2 * c.inset;
    const double left = 15.0 - c.inset - reach, right = 15.0 - c.inset - (5.0 + reach);
    const double expected = c.protectedWall ? side * (left + right) : side * side;
    ASSERT_EQ(run.areas.size(), c.protectedWall ? 2u : 1u) << c.name << run.out.substr(0, 3000);
    EXPECT_NEAR(run.Area(), expected, run.Perimeter() * kWeave) << c.name;
    if (c.protectedWall) {
      EXPECT_FALSE(run.Contains(-reach + 0.3, 0.0)) << c.name;
      EXPECT_TRUE(run.Contains(-reach - 0.3, 0.0)) << c.name;
      EXPECT_FALSE(run.Contains(5.0 + reach - 0.3, 0.0)) << c.name;
      EXPECT_TRUE(run.Contains(5.0 + reach + 0.3, 0.0)) << c.name;
    }
  }
}

// The distance from the point to the nearest outline of the areas.
double DistanceToOutlines(const MacroRun& run, double x, double y) {
  double best = 1e9;
  for (const Polygon& p : run.areas)
    for (std::size_t i = 0, n = p.points.size(); i < n; ++i) {
      const auto [ax, ay] = p.points[i];
      const auto [bx, by] = p.points[(i + 1) % n];
      const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
  return best;
}

// Rest areas of a 6 mm ball after a raster of a 10 mm ball over a block on a plane, judged at a grid of tool
// positions by brute force: the 6 mm ball dropped on the block in closed form gives the contact point; the
// 10 mm ball grown by the minimum material depth, swept along every sampled move of the previous toolpath,
// gives the height of its underside there; material is left where that underside does not come below the
// contact point. Where the swept tool does not come down to the part (beyond the raster's reach, under its
// linking moves alone) the previous toolpath cut nothing and left no rest of its own. The streamed areas agree
// except within a weave step of their outlines. The raster covers the whole boundary, or stops short of the
// block's far wall, so that balls resting on the wall's edge beyond the raster's reach still meet the previous
// tool at their contact.
TEST_F(AreaPlansThroughEntryTest, RestAreasAgreeWithTheSweptPreviousTool) {
  std::vector<Facet> f;
  AddPlane(f, -30, -30, 30, 30, 0.0);
  AddBox(f, -8, -8, 0, 8, 8, 10);
  const std::string model = Model("block", f) + BoundingBox(-20, -20, 20, 20);
  const struct {
    const char* name;
    double rasterTop;  // the raster's boundary reaches y = rasterTop
  } cases[] = {{"whole", 20.0}, {"partial", 4.0}};
  for (const auto& c : cases) {
    std::ostringstream box;
    box << "entity ekRasterBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekTess], [s: \"XMin\", \"XMax\", \"YMin\", "
           "\"YMax\"], [s: \"-20\", \"20\", \"-20\", \"" << c.rasterTop << "\"], bDisplayDialogs);\n";
    const std::string previous =
        box.str() +
        "entity ekRaster = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekRasterBox, ekTess], [s: " +
        BallNames() + ", \"MachStepover\", \"PosContactOnly\"], [s: " + BallValues(10.0) +
        ", \"0.5\", \"false\"], bDisplayDialogs);\n"
        "entity ekLink = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekRaster], [s: \"LinkSafeZ\", "
        "\"LinkZClearance\"], [s: \"30.0000\", \"30.0000\"], bDisplayDialogs);\n";
    const MacroRun toolpath = RunMacro(std::string("previous-") + c.name, model + previous + "return [e: ekLink];\n");
    ASSERT_EQ(toolpath.exitCode, 0) << c.name << toolpath.out;
    ASSERT_GT(toolpath.moves.size(), 100u) << c.name;

    const double depth = 0.2;
    const std::string body =
        model + previous +
        "entity ekPlans = CreateCollection([e: ekLink]);\n"
        "entity ekPrevious = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], "
        "bDisplayDialogs);\n" +
        AreaPlan(5136, "\"ConstraintBoundaries\", \"MachiningPassesIn\", \"Surfaces\"", "ekBox, ekPrevious, ekTess",
                 "\"MachWeaveResolution\", \"MachConstStepover\", \"RestMinMaterialDepth\"", "\"0.2\", \"0\", \"0.2\"") +
        "return ekPlan;\n";
    const MacroRun run = RunMacro(std::string("rest-") + c.name, body);
    ASSERT_EQ(run.exitCode, 0) << c.name << run.out;
    ASSERT_FALSE(run.areas.empty()) << c.name << run.out.substr(0, 3000);

    // The previous tool's tip points, every move sampled finely.
    std::vector<std::array<double, 3>> tips;
    for (std::size_t i = 1; i < toolpath.moves.size(); ++i) {
      const auto& a = toolpath.moves[i - 1];
      const auto& b = toolpath.moves[i];
      const double length = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      const int n = std::max(1, static_cast<int>(length / 0.05));
      for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        tips.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])});
      }
    }
    // The lowest underside of the swept tool above the point; it cut the point only where it came below the
    // block's top (plus the 1 mm the rest test starts its search above the part).
    const double R = 5.0, grown = R + depth, cutBelow = 11.0;
    const auto underside = [&](double x, double y) {
      double lowest = 1e9;
      for (const auto& p : tips) {
        const double d2 = (x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]);
        if (d2 <= grown * grown) lowest = std::min(lowest, p[2] + R - std::sqrt(grown * grown - d2));
      }
      return lowest;
    };
    int judged = 0, inside = 0;
    for (double x = -19.0; x <= 19.0; x += 0.7)
      for (double y = -19.0; y <= 19.0; y += 0.7) {
        if (DistanceToOutlines(run, x, y) <= kWeave + 0.05) continue;
        // The 6 mm ball on the block: on the top, over its edge, or on the plane.
        const double ex = std::clamp(x, -8.0, 8.0), ey = std::clamp(y, -8.0, 8.0);
        const double d = std::hypot(x - ex, y - ey);
        const bool onPlane = d >= kBall;
        const double hx = onPlane ? x : ex, hy = onPlane ? y : ey, hz = onPlane ? 0.0 : 10.0;
        const double l = underside(hx, hy);
        const bool rest = l < cutBelow && l >= hz;
        EXPECT_EQ(run.Contains(x, y), rest) << c.name << " " << x << " " << y;
        ++judged;
        inside += rest ? 1 : 0;
      }
    EXPECT_GT(judged, 2000) << c.name;
    EXPECT_GT(inside, 20) << c.name;
  }
}

// How far from the foot of a wall of height h the 6 mm ball's positions on the floor hold theoretical rest, for
// the default reference tool (a 20 mm ball grown by its 2 mm over-thickness) and the default minimum material
// depth (3% of the ball's radius), in the wall's cross-section. The reference pencil
// ball rests on the floor and the wall's top edge (or the wall itself); its pass leaves the material under the
// ball's circle grown by the depth. The fillet built along the pass is that circle grown by 30% of the depth:
// a ball standing on the floor that reaches into it takes its contact there, on its own circle towards the
// fillet's centre. Rest is left where that contact point lies below the pass's material.
double TheoreticalRestBandEdge(double h) {
  const double reference = 12.0, ball = 3.0, depth = 0.09, fillet = reference + 0.3 * depth;
  const double cx = reference > h ? std::sqrt(reference * reference - (reference - h) * (reference - h)) : reference;
  const double cz = reference;
  const auto rest = [&](double x) {
    double hx = x, hz = 0.0;
    const double inner = fillet - ball;
    if (std::hypot(x - cx, ball - cz) > inner) {
      const double z = cz - std::sqrt(inner * inner - (x - cx) * (x - cx));
      hx = x + ball * (x - cx) / inner;
      hz = ball + ball * (z - cz) / inner;
    }
    const double dx = hx - cx, grown = reference + depth;
    return std::fabs(dx) < grown && cz - std::sqrt(grown * grown - dx * dx) >= hz;
  };
  double lo = ball, hi = cx;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    if (rest(mid)) lo = mid;
    else hi = mid;
  }
  return lo;
}

// The intervals of the ray from the centre in the direction (dx, dy), offset sideways a little, that lie in the
// areas, as distances from the centre.
std::vector<std::pair<double, double>> AreasAlongRay(const MacroRun& run, double dx, double dy, double length) {
  std::vector<std::pair<double, double>> spans;
  bool in = false;
  for (double t = 0.0; t <= length; t += 0.02) {
    const bool now = run.Contains(t * dx + 0.13 * dy, t * dy + 0.13 * dx);
    if (now && !in) spans.push_back({t, t});
    if (now) spans.back().second = t;
    in = now;
  }
  return spans;
}

// A theoretical rest plan over a plane alone: its reference net finds no corner, so no pencil pass cleans
// anything and no location is a rest location; with a corner the fillet surfaces its passes leave are built, the
// plan computes to its end and its areas are the band along the foot of the block's walls (widened by the
// default stepover of 0.5), where the ball stands beyond its own reach of the walls and within that of the
// reference pencil passes' fillet.
TEST_F(AreaPlansThroughEntryTest, TheoreticalRestAreasWithoutAndWithCorners) {
  std::vector<Facet> plane;
  AddPlane(plane, -30, -30, 30, 30, 0.0);
  const MacroRun flat = RunMacro("flat", Model("plane", plane) + BoundingBox(-10, -10, 10, 10) +
                                        AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                 "\"MachWeaveResolution\"", "\"0.2\"") +
                                        "return ekPlan;\n");
  EXPECT_EQ(flat.exitCode, 0) << flat.out;
  EXPECT_TRUE(flat.areas.empty()) << flat.out.substr(0, 2000);
  EXPECT_EQ(flat.statuses, std::vector<std::string>{"5170 106"}) << flat.out;
  // The net's flat-surface sensitivity switched off changes nothing here.
  const MacroRun insensitive = RunMacro("insensitive", Model("plane", plane) + BoundingBox(-10, -10, 10, 10) +
                                                           AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"",
                                                                    "ekBox, ekTess",
                                                                    "\"MachWeaveResolution\", \"FlatSensitivityAngle\"",
                                                                    "\"0.2\", \"-1.0\"") +
                                                           "return ekPlan;\n");
  EXPECT_EQ(insensitive.statuses, std::vector<std::string>{"5170 106"}) << insensitive.out;

  std::vector<Facet> block;
  AddPlane(block, -30, -30, 30, 30, 0.0);
  AddBox(block, -8, -8, 0, 8, 8, 10);
  const MacroRun corner = RunMacro("corner", Model("block", block) + BoundingBox(-25, -25, 25, 25) +
                                            AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                     "\"MachWeaveResolution\"", "\"0.3\"") +
                                            "return ekPlan;\n");
  EXPECT_EQ(corner.exitCode, 0) << corner.out;
  EXPECT_TRUE(corner.statuses.empty()) << corner.out.substr(0, 3000);
  ASSERT_FALSE(corner.areas.empty());
  const double outer = 8.0 + TheoreticalRestBandEdge(10.0) + 0.5 + 0.4;
  for (const Polygon& area : corner.areas)
    for (const auto& [x, y] : area.points) {
      const double fromBlock = std::hypot(std::max(std::fabs(x) - 8.0, 0.0), std::max(std::fabs(y) - 8.0, 0.0));
      EXPECT_GT(fromBlock, kBall - 0.4) << x << " " << y;
      EXPECT_LT(std::max(std::fabs(x), std::fabs(y)), outer) << x << " " << y;
    }
  EXPECT_FALSE(corner.Contains(0.1, 0.2));
  EXPECT_TRUE(corner.Contains(14.0, 0.2));
  EXPECT_FALSE(corner.Contains(22.0, 0.2));
}

// A block standing on a plane: the reference tool reaches its top everywhere and the open plane beyond its pencil
// passes, so neither holds rest; the rest is the band along the foot of the walls, as wide across each wall as
// its closed form, and the constant-stepover offset widens it outwards by the stepover.
TEST_F(AreaPlansThroughEntryTest, TheoreticalRestIsTheBandAlongTheFootOfABlock) {
  std::vector<Facet> block;
  AddPlane(block, -50, -50, 50, 50, 0.0);
  AddBox(block, -20, -20, 0, 20, 20, 10);
  const double wall = 20.0, weave = 0.3, reach = 36.0, edge = TheoreticalRestBandEdge(10.0);
  const struct {
    const char* name;
    const char* stepover;  // the default is 0.5
    double widening;
  } cases[] = {{"detected", "0", 0.0}, {"offset", "0.5", 0.5}};
  for (const auto& c : cases) {
    if (!testing_support::RunsCase(&c - cases, c.name, 1)) continue;
    const MacroRun run =
        RunMacro(c.name, Model("block", block) + BoundingBox(-reach, -reach, reach, reach) +
                             AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                      "\"MachWeaveResolution\", \"MachConstStepover\"",
                                      std::string("\"0.3\", \"") + c.stepover + "\"") +
                             "return ekPlan;\n");
    EXPECT_EQ(run.exitCode, 0) << c.name << run.out;
    ASSERT_FALSE(run.areas.empty()) << c.name << run.out.substr(0, 3000);
    for (const auto& [dx, dy] : {std::pair{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}}) {
      const auto spans = AreasAlongRay(run, dx, dy, reach - 1.0);
      ASSERT_EQ(spans.size(), 1u) << c.name << " " << dx << " " << dy;
      EXPECT_NEAR(spans[0].first, wall + kBall, weave) << c.name << " " << dx << " " << dy;
      EXPECT_NEAR(spans[0].second, wall + edge + c.widening, weave + 0.1) << c.name << " " << dx << " " << dy;
    }
    // Neither the top nor the open plane, round the corners too.
    for (double x = -reach + 1.0; x <= reach - 1.0; x += 1.5)
      for (double y = -reach + 1.0; y <= reach - 1.0; y += 1.5) {
        const double d = std::max(std::fabs(x), std::fabs(y));
        if (d < wall + kBall - weave || d > wall + edge + c.widening + 2.0) {
          EXPECT_FALSE(run.Contains(x, y)) << c.name << " " << x << " " << y;
        }
      }
  }
}

// Detected areas that reach the boundary, offset by a stepover, against the same plan's areas with no stepover:
// each offset grows an area by at most the stepover (measured between tool positions in 3D, so in XY by at most
// that too); an offset area never keeps less than the detected one, never takes what lies farther from it than
// the offsets reach, and never reaches past the boundary by more than the end tolerance. Judged on a grid a weave
// step clear of the detected outlines; points just beyond the detected outlines on the flat floor show the growth
// itself. The hemisphere's plane region (reaching the boundary all round) and the theoretical rest band along a
// block that the boundary cuts at y = 0 used to come out as their complement, with thin strips beyond the boundary.
TEST_F(AreaPlansThroughEntryTest, OffsetAreasReachingTheBoundaryGrowTheDetectedAreas) {
  std::vector<Facet> hemisphere, block;
  AddHemisphere(hemisphere, kRadius);
  AddPlane(hemisphere, -30, -30, 30, 30, 0.0);
  AddPlane(block, -50, -50, 50, 50, 0.0);
  AddBox(block, -20, -20, 0, 20, 20, 10);
  const double plane = std::sqrt((kRadius + kBall) * (kRadius + kBall) - kBall * kBall);
  const double band = 20.0 + TheoreticalRestBandEdge(10.0);
  std::vector<Facet> floor, frame;
  AddPlane(floor, -30, -30, 30, 30, 0.0);
  AddBox(frame, -15, -15, 0, 15, -7, 5);
  AddBox(frame, -15, 7, 0, 15, 15, 5);
  AddBox(frame, -15, -7, 0, -7, 7, 5);
  AddBox(frame, 7, -7, 0, 15, 7, 5);
  const auto outsideBox = [](double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return std::max({x0 - x, x - x1, y0 - y, y - y1}); };
  };
  const struct {
    const char* name;
    int type;
    std::string model;  // the model and the boundaries' plan ekBox
    double x0, y0, x1, y1;  // the boundaries' box
    std::function<double(double, double)> beyond;  // how far the point lies outside the boundaries (< 0 inside)
    double weave, stepover;
    int offsets;
    std::vector<std::pair<double, double>> grown;  // outside the detected areas, within the offsets' reach of them
    std::vector<std::pair<double, double>> in;     // inside the detected areas
  } cases[] = {
      {"hemisphere", 5130, Model("hemisphere", hemisphere) + BoundingBox(-25, -25, 25, 25), -25, -25, 25, 25,
       outsideBox(-25, -25, 25, 25), 0.2, 1.0, 1,
       {}, {{0.2, 0.1}, {20.0, 20.0}, {24.5, 0.0}, {-0.3, -24.5}, {plane + 0.3, 0.1}}},
      {"band", 5170, Model("block", block) + BoundingBox(-36, 0, 36, 36), -36, 0, 36, 36, outsideBox(-36, 0, 36, 36),
       0.3, 0.5, 1,
       {{band + 0.3, 10.0}, {-band - 0.3, 10.0}, {0.1, band + 0.3}}, {{26.0, 0.4}, {-26.0, 0.4}, {0.1, 26.0}, {26.0, 26.0}}},
      {"band-three-offsets", 5170, Model("block3", block) + BoundingBox(-36, 0, 36, 36), -36, 0, 36, 36,
       outsideBox(-36, 0, 36, 36), 0.3, 0.5, 3,
       {{band + 1.2, 10.0}, {-band - 1.2, 10.0}, {0.1, band + 1.2}}, {{26.0, 0.4}, {-26.0, 0.4}}},
      // The whole plane within a frame's outline, a square of side 30 with a square hole of side 14: nothing to
      // grow into, the hole included.
      {"frame", 5130,
       Model("plane", floor) + Model("frame", frame, "Frame") +
           "entity ekFrameBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekFrameTess], [s: \"XMin\", \"XMax\", "
           "\"YMin\", \"YMax\"], [s: \"-20\", \"20\", \"-20\", \"20\"], bDisplayDialogs);\n"
           "entity ekBox = CreatePlan(5131, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekFrameBox, ekFrameTess], "
           "[s: \"ToolShaftRadius\", \"MachWeaveResolution\"], [s: \"0.01\", \"0.1\"], bDisplayDialogs);\n",
       -15, -15, 15, 15,
       [outside = outsideBox(-15, -15, 15, 15)](double x, double y) {
         return std::max(outside(x, y), 7.0 - std::max(std::fabs(x), std::fabs(y)));
       },
       0.2, 1.0, 1, {}, {{11.0, 0.0}, {-12.0, 12.0}}},
  };
  for (const auto& c : cases) {
    if (!testing_support::RunsCase(&c - cases, c.name, 0)) continue;
    const auto run = [&](double stepover) {
      std::ostringstream values;
      values << "\"" << c.weave << "\", \"" << stepover << "\", \"" << c.offsets << "\"";
      return RunMacro(std::string(c.name) + (stepover > 0 ? "-offset" : "-detected"),
                      c.model +
                          AreaPlan(c.type, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                   "\"MachWeaveResolution\", \"MachConstStepover\", \"MachConstNumberOfOffsets\"",
                                   values.str()) +
                          "return ekPlan;\n");
    };
    const MacroRun detected = run(0.0), offset = run(c.stepover);
    ASSERT_EQ(detected.exitCode, 0) << c.name << detected.out;
    ASSERT_EQ(offset.exitCode, 0) << c.name << offset.out;
    ASSERT_FALSE(detected.areas.empty()) << c.name;
    ASSERT_FALSE(offset.areas.empty()) << c.name << offset.out.substr(0, 3000);
    for (const auto& [x, y] : c.in) EXPECT_TRUE(detected.Contains(x, y)) << c.name << " " << x << " " << y;
    for (const auto& [x, y] : c.grown) {
      EXPECT_FALSE(detected.Contains(x, y)) << c.name << " " << x << " " << y;
      EXPECT_TRUE(offset.Contains(x, y)) << c.name << " " << x << " " << y;
    }
    // The end tolerance is 0.3 weave steps here.
    const double tolerance = 0.3 * c.weave, reach = c.offsets * c.stepover;
    struct Faults {
      int count = 0;
      std::string first;
      void Add(double x, double y) {
        if (count++ == 0) first = std::to_string(x) + " " + std::to_string(y);
      }
    } beyondBoundary, lost, farOff;
    int kept = 0, judged = 0;
    for (double x = c.x0 - 2.0; x <= c.x1 + 2.0; x += 0.37)
      for (double y = c.y0 - 2.0; y <= c.y1 + 2.0; y += 0.37) {
        const double beyond = c.beyond(x, y);
        if (beyond > tolerance + c.weave) {
          if (offset.Contains(x, y)) beyondBoundary.Add(x, y);
          continue;
        }
        const double fromOutline = DistanceToOutlines(detected, x, y);
        if (fromOutline <= c.weave + 0.05 || beyond > -c.weave) continue;
        ++judged;
        if (detected.Contains(x, y)) {
          ++kept;
          if (!offset.Contains(x, y)) lost.Add(x, y);
        } else if (fromOutline > reach + c.weave && offset.Contains(x, y)) {
          farOff.Add(x, y);
        }
      }
    EXPECT_EQ(beyondBoundary.count, 0) << c.name << " in an area beyond the boundary, first at " << beyondBoundary.first;
    EXPECT_EQ(lost.count, 0) << c.name << " detected but not in an offset area, first at " << lost.first;
    EXPECT_EQ(farOff.count, 0) << c.name << " beyond the offsets' reach of the detected areas, first at " << farOff.first;
    EXPECT_GT(judged, 3000) << c.name;
    EXPECT_GT(kept, 500) << c.name;
  }
}

// The bundled stepped block, its top at Z 0 as the main program writes it: the fillet surfaces along the inner
// corners of its steps are built and the plan computes to its end.
TEST_F(AreaPlansThroughEntryTest, TheoreticalRestAreasOfTheSteppedBlock) {
  const auto top = TestDataFolder().parent_path().parent_path();
  std::vector<Facet> block;
  for (const drop_oracle::Triangle& t : drop_oracle::ReadBinaryStl(top / "examples" / "stepped_block.stl")) {
    Facet f;
    for (int k = 0; k < 3; ++k) f[k] = {t.p[k].x, t.p[k].y, t.p[k].z - 55.0};
    block.push_back(f);
  }
  const MacroRun run = RunMacro("stepped", Model("stepped", block) + BoundingBox(0, 0, 100, 60) +
                                               AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                        "\"MachWeaveResolution\"", "\"0.5\"") +
                                               "return ekPlan;\n");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(run.statuses.empty()) << run.out.substr(0, 3000);
  EXPECT_FALSE(run.areas.empty());
}

// Theoretical rest areas told apart by their distance to the pencil passes of a pencil plan: the areas kept near
// the passes and those kept away from them share no point and together are the theoretical rest plan's areas
// (judged on a grid, a weave step clear of every outline; detected areas, without the stepover's offset that
// would widen each side over the other). The slot, 23 mm wide and 10 deep, keeps the reference ball (24 mm
// grown) out of its floor, so the whole floor the 6 mm ball reaches is rest; the floor lies within the reach of
// the 6 mm ball's pencil passes along the slot's two foot lines except for a strip down its middle, where the
// tip is more than (10 - 3) sqrt(10^2 + 3^2) / 10 from both.
TEST_F(AreaPlansThroughEntryTest, WaterlinePencilAreasSplitTheoreticalRestByThePencilPasses) {
  std::vector<Facet> slot;
  AddPlane(slot, -30, -30, 30, 30, 0.0);
  AddBox(slot, -30, -15, 0, -11.5, 15, 10);
  AddBox(slot, 11.5, -15, 0, 30, 15, 10);
  const std::string model = Model("slot", slot) + BoundingBox(-14, -10, 14, 10);
  const std::string pencil =
      "entity ekPencil = CreatePlan(5135, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekBox, ekTess], [s: " +
      AreaMacros::BallNames() + "], [s: " + AreaMacros::BallValues(6.0) + "], bDisplayDialogs);\n";
  const auto returned = [](const std::string& plan) { return plan + "return ekPlan;\n"; };
  const MacroRun theoretical =
      RunMacro("theoretical", model + returned(AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                     "\"MachWeaveResolution\", \"MachConstStepover\"",
                                                     "\"0.3\", \"0\"")));
  const auto filtered = [&](const std::string& name, const char* nearWanted) {
    return RunMacro(name, model + pencil +
                              returned(AreaPlan(5225, "\"ConstraintBoundaries\", \"Surfaces\", \"MachiningPassesIn\"",
                                             "ekBox, ekTess, ekPencil",
                                             "\"MachWeaveResolution\", \"MachConstStepover\", \"WppHorizAreasReq\"",
                                             std::string("\"0.3\", \"0\", \"") + nearWanted + "\"")));
  };
  const MacroRun nearPasses = filtered("near", "true");
  const MacroRun awayFromPasses = filtered("away", "false");
  for (const MacroRun* r : {&theoretical, &nearPasses, &awayFromPasses}) {
    EXPECT_EQ(r->exitCode, 0) << r->out;
    EXPECT_TRUE(r->statuses.empty()) << r->out.substr(0, 3000);
    ASSERT_FALSE(r->areas.empty()) << r->out.substr(0, 2000);
  }
  const auto clearOfOutlines = [](const MacroRun& r, double x, double y, double margin) {
    for (const Polygon& p : r.areas)
      for (std::size_t i = 0, n = p.points.size(); i < n; ++i) {
        const auto [ax, ay] = p.points[i];
        const auto [bx, by] = p.points[(i + 1) % n];
        const double dx = bx - ax, dy = by - ay, l = dx * dx + dy * dy;
        const double t = l > 0.0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l, 0.0, 1.0) : 0.0;
        if (std::hypot(x - ax - t * dx, y - ay - t * dy) < margin) return false;
      }
    return true;
  };
  int judged = 0, nearCount = 0, awayCount = 0;
  for (double x = -14.0; x <= 14.0; x += 0.15)
    for (double y = -10.0; y <= 10.0; y += 0.15) {
      if (!clearOfOutlines(theoretical, x, y, 0.35) || !clearOfOutlines(nearPasses, x, y, 0.35) ||
          !clearOfOutlines(awayFromPasses, x, y, 0.35))
        continue;
      ++judged;
      const bool near = nearPasses.Contains(x, y), away = awayFromPasses.Contains(x, y);
      nearCount += near;
      awayCount += away;
      EXPECT_FALSE(near && away) << x << " " << y;
      EXPECT_EQ(theoretical.Contains(x, y), near || away) << x << " " << y;
    }
  EXPECT_GT(judged, 5000);
  EXPECT_GT(nearCount, 100);
  EXPECT_GT(awayCount, 100);
  // The slot's floor, and the middle strip of it, across the slot.
  const double foot = 11.5 - kBall, strip = foot - 7.0 * std::sqrt(109.0) / 10.0;
  const auto across = [](const MacroRun& r) {
    double lo = 1e9, hi = -1e9;
    for (double x = -14.0; x <= 14.0; x += 0.02)
      if (r.Contains(x, 0.13)) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    return std::pair{lo, hi};
  };
  const auto [floorLo, floorHi] = across(theoretical);
  EXPECT_NEAR(floorLo, -foot, 0.3);
  EXPECT_NEAR(floorHi, foot, 0.3);
  const auto [stripLo, stripHi] = across(awayFromPasses);
  EXPECT_NEAR(stripLo, -strip, 0.3);
  EXPECT_NEAR(stripHi, strip, 0.3);
}

// Areas come from the locations the plan's test accepts alone, never from where the engine's cover ends: with
// every location rejected nothing is streamed (the block's top lies out of reach of the reference tool's pencil
// passes round its foot, so the cover round them has a gap there); the hole of a boundary is no area.
TEST_F(AreaPlansThroughEntryTest, AreasComeOnlyFromAcceptedLocations) {
  std::vector<Facet> block, plane, frame;
  AddPlane(block, -30, -30, 30, 30, 0.0);
  AddBox(block, -8, -8, 0, 8, 8, 10);
  AddPlane(plane, -30, -30, 30, 30, 0.0);
  AddBox(frame, -15, -15, 0, 15, -7, 5);
  AddBox(frame, -15, 7, 0, 15, 15, 5);
  AddBox(frame, -15, -7, 0, -7, 7, 5);
  AddBox(frame, 7, -7, 0, 15, 7, 5);
  const std::string onBlock = Model("block", block) + BoundingBox(-15, -15, 15, 15);
  const std::string pencil =
      "entity ekPencil = CreatePlan(5135, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekBox, ekTess], [s: " +
      AreaMacros::BallNames() + "], [s: " + AreaMacros::BallValues(6.0) + "], bDisplayDialogs);\n";
  // The frame's outline, a square of side 30 with a square hole of side 14, bounds areas on a plane.
  const std::string inFrame =
      Model("plane", plane) + Model("frame", frame, "Frame") +
      "entity ekFrameBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekFrameTess], [s: \"XMin\", \"XMax\", \"YMin\", "
      "\"YMax\"], [s: \"-20\", \"20\", \"-20\", \"20\"], bDisplayDialogs);\n"
      "entity ekFrame = CreatePlan(5131, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekFrameBox, ekFrameTess], "
      "[s: \"ToolShaftRadius\", \"MachWeaveResolution\"], [s: \"0.01\", \"0.1\"], bDisplayDialogs);\n";
  const struct {
    const char* name;
    std::string body;
    std::size_t count;
    std::vector<std::pair<double, double>> in, out;
    double area;  // < 0: not checked
  } cases[] = {
      {"every location rejected",
       onBlock + pencil +
           AreaPlan(5225, "\"ConstraintBoundaries\", \"Surfaces\", \"MachiningPassesIn\"", "ekBox, ekTess, ekPencil",
                    "\"MachWeaveResolution\", \"WppHorizAreasReq\", \"RestReferenceToolCornerRadius\"",
                    "\"0.3\", \"true\", \"0\""),
       0, {}, {}, -1.0},
      {"a boundary's hole",
       inFrame + AreaPlan(5130, "\"ConstraintBoundaries\", \"Surfaces\"", "ekFrame, ekTess", "\"MachWeaveResolution\"",
                          "\"0.2\""),
       2, {{11.0, 0.0}, {-12.0, 12.0}}, {{0.0, 0.0}, {5.0, -6.0}}, 30.0 * 30.0 - 14.0 * 14.0},
  };
  for (const auto& c : cases) {
    const MacroRun run = RunMacro(c.name, c.body + "return ekPlan;\n");
    EXPECT_EQ(run.exitCode, 0) << c.name << run.out;
    EXPECT_EQ(run.areas.size(), c.count) << c.name << run.out.substr(0, 3000);
    for (const auto& [x, y] : c.in) EXPECT_TRUE(run.Contains(x, y)) << c.name << " " << x << " " << y;
    for (const auto& [x, y] : c.out) EXPECT_FALSE(run.Contains(x, y)) << c.name << " " << x << " " << y;
    if (c.area >= 0.0) {
      EXPECT_NEAR(run.Area(), c.area, run.Perimeter() * kWeave) << c.name;
    }
  }
}

// An area plan without boundaries ends before it computes (8032); entry reports the failure.
TEST_F(AreaPlansThroughEntryTest, APlanWithoutBoundariesFails) {
  std::vector<Facet> plane;
  AddPlane(plane, -30, -30, 30, 30, 0.0);
  const MacroRun run = RunMacro("unbounded", Model("plane", plane) +
                                                 AreaPlan(5130, "\"Surfaces\"", "ekTess", "", "") + "return ekPlan;\n");
  EXPECT_TRUE(run.areas.empty());
  EXPECT_EQ(run.statuses, std::vector<std::string>{"5130 101"}) << run.out;
}

// The corners' drops and tests and the offsets' distance queries run on every core; the areas are those of one
// thread, point for point. The weave's corners here are more than one band of drops; the theoretical rest plan
// tests against its reference tool and its fillets, the rest plan against a previous raster, both offset once.
TEST_F(AreaPlansThroughEntryTest, AreasAreTheSameOnOneThread) {
  std::vector<Facet> block;
  AddPlane(block, -30, -30, 30, 30, 0.0);
  AddBox(block, -8, -8, 0, 8, 8, 10);
  const std::string blockModel = Model("block", block) + BoundingBox(-20, -20, 20, 20);
  const std::string previous =
      "entity ekRaster = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekBox, ekTess], [s: " +
      BallNames() + ", \"MachStepover\", \"PosContactOnly\"], [s: " + BallValues(10.0) +
      ", \"1.0\", \"false\"], bDisplayDialogs);\n"
      "entity ekLink = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekRaster], [s: \"LinkSafeZ\", "
      "\"LinkZClearance\"], [s: \"30.0000\", \"30.0000\"], bDisplayDialogs);\n"
      "entity ekPlans = CreateCollection([e: ekLink]);\n"
      "entity ekPrevious = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], "
      "bDisplayDialogs);\n";
  const struct {
    const char* name;
    std::size_t count;  // 0: any number but none
    std::string body;
  } cases[] = {
      {"shallow", 3, HemisphereOnPlane() + AreaPlan(5130, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                                    "\"MachWeaveResolution\"", "\"0.2\"")},
      {"theoretical", 0, blockModel + AreaPlan(5170, "\"ConstraintBoundaries\", \"Surfaces\"", "ekBox, ekTess",
                                               "\"MachWeaveResolution\"", "\"0.1\"")},
      {"rest", 0, blockModel + previous +
                   AreaPlan(5136, "\"ConstraintBoundaries\", \"MachiningPassesIn\", \"Surfaces\"",
                            "ekBox, ekPrevious, ekTess", "\"MachWeaveResolution\", \"RestMinMaterialDepth\"",
                            "\"0.1\", \"0.2\"")},
  };
  for (const auto& c : cases) {
    if (!testing_support::RunsCase(&c - cases, c.name, 1)) continue;
    const std::string body = c.body + "return ekPlan;\n";
    setenv("MILLROOK_THREADS", "4", 1);
    const MacroRun many = RunMacro(std::string(c.name) + "-many", body);
    setenv("MILLROOK_THREADS", "1", 1);
    const MacroRun one = RunMacro(std::string(c.name) + "-one", body);
    unsetenv("MILLROOK_THREADS");
    ASSERT_EQ(many.exitCode, 0) << c.name << many.out;
    ASSERT_FALSE(many.areas.empty()) << c.name << many.out.substr(0, 3000);
    if (c.count > 0) {
      ASSERT_EQ(many.areas.size(), c.count) << c.name;
    }
    ASSERT_EQ(one.areas.size(), many.areas.size()) << c.name;
    for (std::size_t i = 0; i < one.areas.size(); ++i) EXPECT_EQ(one.areas[i].points, many.areas[i].points) << c.name << i;
  }
}

}  // namespace
