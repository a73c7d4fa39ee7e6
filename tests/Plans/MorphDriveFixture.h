#pragma once
// Drive boundaries for the morphed passes tests, built as boundary entities outside any database: open
// polylines, closed polygons and circles of two half arcs, each "parallel" or "perpendicular".

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Geometry/GridVal.h"
#include "Plans/Passes/MorphedPassesGraph.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace morph_test {

constexpr bool kParallel = false;
constexpr bool kPerpendicular = true;

class Drives {
public:
  Drives& Open(std::vector<CVector2d> points, bool perpendicular) { return Add(points, {}, perpendicular, false); }
  // The polygon through the points, closed by repeating its first word.
  Drives& Ring(std::vector<CVector2d> points, bool perpendicular) { return Add(points, {}, perpendicular, true); }
  // A circle from (cx + r, cy) round through (cx - r, cy) as two half arcs.
  Drives& Circle(CVector2d centre, double r, bool perpendicular, bool counterClockwise = true) {
    const int kind = counterClockwise ? GridVal::kCounterClockwiseCentre : GridVal::kClockwiseCentre;
    return Add({{centre.x + r, centre.y}, centre, {centre.x - r, centre.y}, centre}, {0, kind, 0, kind},
               perpendicular, true);
  }

  std::vector<MorphBoundary> Boundaries() const {
    std::vector<MorphBoundary> out;
    for (const auto& entity : entities) out.push_back(ReadMorphBoundary(*entity));
    return out;
  }

  std::vector<std::shared_ptr<CTessBoundary>> entities;

private:
  Drives& Add(const std::vector<CVector2d>& points, std::vector<int> kinds, bool perpendicular, bool closed) {
    MsArray store;
    GridC polyline;
    kinds.resize(points.size(), 0);
    for (std::size_t i = 0; i < points.size(); ++i) {
      store.Append(CVector3f{static_cast<float>(points[i].x), static_cast<float>(points[i].y), 0.0f});
      polyline.Append(GridVal::Make(static_cast<int>(i), kinds[i]));
    }
    if (closed) polyline.Append(GridVal::Make(0));
    auto entity = std::make_shared<CTessBoundary>();
    const CGridCView view = polyline.View();
    entity->SetGeometry(store.View(), &view, 1);
    entity->perpendicular = perpendicular;
    entities.push_back(std::move(entity));
    return *this;
  }
};

// The rectangle [0, w] x [0, h] of four open boundaries: "parallel" along the bottom and the top (towards +x),
// "perpendicular" up the left and the right side (towards +y).
inline Drives Rectangle(double w, double h) {
  Drives d;
  d.Open({{0, 0}, {w, 0}}, kParallel)
      .Open({{0, h}, {w, h}}, kParallel)
      .Open({{0, 0}, {0, h}}, kPerpendicular)
      .Open({{w, 0}, {w, h}}, kPerpendicular);
  return d;
}

inline std::string Point(double x, double y) {
  char text[64];
  std::snprintf(text, sizeof text, "(%f, %f)", x, y);
  return text;
}

inline std::string Edge(double x0, double y0, double x1, double y1) {
  return "Edge{" + Point(x0, y0) + ", " + Point(x1, y1) + "}";
}

}  // namespace morph_test
