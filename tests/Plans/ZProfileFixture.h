#pragma once
// The z-level plans' model: a stepped block (a 40 x 30 block 10 high with a 20 x 14 block standing 10 higher on
// it, vertical walls, flat tops) inside the evaluator-base fixture's rectangle boundary, and the closed form of
// its cross-sections.

#include <algorithm>
#include <cmath>
#include <vector>

#include "MachiningBaseFixture.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/ZLevel/ZProfilePlan.h"
#include "Runtime/Ids.h"
#include "tests/Machining/BoxSetTestSupport.h"

namespace machining_base_test {

struct Step {
  double x0, y0, x1, y1, top;
};

// Distance from (x, y) to the rectangle of the step (0 inside).
inline double DistanceToStep(const Step& s, double x, double y) {
  const double dx = std::max({s.x0 - x, 0.0, x - s.x1});
  const double dy = std::max({s.y0 - y, 0.0, y - s.y1});
  return std::hypot(dx, dy);
}

// Axis-aligned block [x0, x1] x [y0, y1] x [0, h]: its flat top and four walls.
inline std::vector<drop_oracle::Triangle> BlockTriangles(const Step& s) {
  const float x0 = float(s.x0), x1 = float(s.x1), y0 = float(s.y0), y1 = float(s.y1), h = float(s.top);
  const CVector3f p[8] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                          {x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}};
  std::vector<drop_oracle::Triangle> out;
  const auto quad = [&](int a, int b, int c, int d) {
    out.push_back({{p[a], p[b], p[c]}});
    out.push_back({{p[a], p[c], p[d]}});
  };
  quad(4, 5, 6, 7);
  quad(0, 1, 5, 4);
  quad(1, 2, 6, 5);
  quad(2, 3, 7, 6);
  quad(3, 0, 4, 7);
  return out;
}

// A block over the rectangle from `bottom` to `top` with rectangular pockets (side by side, sharing their y
// range) sunk to their own `top`.
inline std::vector<drop_oracle::Triangle> PocketedBlockTriangles(const std::vector<Step>& pockets, double x0, double y0,
                                                                 double x1, double y1, double bottom, double top) {
  std::vector<drop_oracle::Triangle> out;
  const auto quad = [&](CVector3f a, CVector3f b, CVector3f c, CVector3f d) {
    out.push_back({{a, b, c}});
    out.push_back({{a, c, d}});
  };
  const auto flat = [&](double ax, double ay, double bx, double by, double z) {
    const float fz = float(z);
    quad({float(ax), float(ay), fz}, {float(bx), float(ay), fz}, {float(bx), float(by), fz}, {float(ax), float(by), fz});
  };
  const auto wall = [&](double ax, double ay, double bx, double by, double z0, double z1) {
    quad({float(ax), float(ay), float(z0)}, {float(bx), float(by), float(z0)}, {float(bx), float(by), float(z1)},
         {float(ax), float(ay), float(z1)});
  };
  // The top, cut into strips around pockets that share their y range.
  const double py0 = pockets.front().y0, py1 = pockets.front().y1;
  flat(x0, y0, x1, py0, top);
  flat(x0, py1, x1, y1, top);
  double at = x0;
  for (const Step& p : pockets) {
    flat(at, py0, p.x0, py1, top);
    at = p.x1;
  }
  flat(at, py0, x1, py1, top);
  for (const Step& p : pockets) {
    flat(p.x0, p.y0, p.x1, p.y1, p.top);
    wall(p.x0, p.y0, p.x1, p.y0, p.top, top);
    wall(p.x1, p.y0, p.x1, p.y1, p.top, top);
    wall(p.x1, p.y1, p.x0, p.y1, p.top, top);
    wall(p.x0, p.y1, p.x0, p.y0, p.top, top);
  }
  wall(x0, y0, x1, y0, bottom, top);
  wall(x1, y0, x1, y1, bottom, top);
  wall(x1, y1, x0, y1, bottom, top);
  wall(x0, y1, x0, y0, bottom, top);
  return out;
}

class ZProfileTest : public MachiningBaseTest {
protected:

  ZProfileTest() {
    RegisterZProfilePlans();
    std::vector<drop_oracle::Triangle> triangles;
    for (const Step& s : steps) {
      const auto block = BlockTriangles(s);
      triangles.insert(triangles.end(), block.begin(), block.end());
    }
    UseModel(triangles);
  }

  // The surface plan's tessellation becomes these triangles.
  void UseModel(const std::vector<drop_oracle::Triangle>& triangles) {
    CEntityKey key;
    {
      CEntityHolderW<CTriangulatedSurface> s(&db, key, TriangulatedSurfaceType::Plain);
      boxset_testing::FillTriangles(*s, triangles);
    }
    surface = key;
    surfacePlan =
        PlanWithOutput(kSurfacePlanType, ParameterId::Tessellations, Collection(CollectionType::Surface, {surface}));
  }

  // A plan of the type on the stepped block with a flat tool of the diameter, stepping down by 1.
  CEntityKey ZPlan(std::int32_t type, double diameter = 6.0) {
    const CEntityKey plan = MachiningPlan(type);
    for (ParameterId id : {ParameterId::EnableTrimToSurfaces, ParameterId::ShaftProfileEnable}) Set(plan, id, u"false");
    Set(plan, ParameterId::ToolCutterDiameter, CString::FromUtf8(std::to_string(diameter)));
    Set(plan, ParameterId::ToolCornerRadius, u"0");
    Set(plan, ParameterId::Stepdown, u"1");
    return plan;
  }

  // The tool at tip height z keeps clear of every step rising above it: the distance the waterline keeps.
  double ClearanceAt(double x, double y, double z) const {
    double d = 1e9;
    for (const Step& s : steps)
      if (s.top > z) d = std::min(d, DistanceToStep(s, x, y));
    return d;
  }

  const std::vector<Step> steps = {{30, 30, 70, 60, 10}, {40, 38, 60, 52, 20}};
};

}  // namespace machining_base_test
