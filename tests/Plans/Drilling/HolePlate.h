#pragma once
// An IGES plate 60 x 40 x 20 of CAD surfaces with holes along y = 20: its faces are bilinear patches that leave
// a square window round every hole, its hole walls surfaces of revolution about the hole axes.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Geometry/Coordinates.h"
#include "tests/Formats/IGES/IGESWriter.h"

namespace hole_plate {

inline std::string Num(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  std::string text = buffer;
  if (text.find_first_of(".e") == std::string::npos) text += ".";
  return text;
}

struct Plate {
  iges_testing::File file;

  int Add(int type, const std::string& parameters, bool dependent) {
    iges_testing::Entity entity{{}, parameters};
    entity.directory.type = type;
    if (dependent) entity.directory.status = "00010000";
    file.entities.push_back(entity);
    return static_cast<int>(2 * file.entities.size() - 1);
  }
  int Line(const CVector3d& a, const CVector3d& b) {
    return Add(110, "110," + Num(a.x) + "," + Num(a.y) + "," + Num(a.z) + "," + Num(b.x) + "," + Num(b.y) + "," +
                        Num(b.z) + ";",
               true);
  }
  // The bilinear patch through four corners (u, v) = (0, 0), (1, 0), (0, 1), (1, 1).
  void Patch(const CVector3d& p00, const CVector3d& p10, const CVector3d& p01, const CVector3d& p11) {
    std::string p = "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.";
    for (const CVector3d& c : {p00, p10, p01, p11}) p += "," + Num(c.x) + "," + Num(c.y) + "," + Num(c.z);
    Add(128, p + ",0.,1.,0.,1.;", false);
  }
  // A flat rectangle [x0, x1] x [y0, y1] at height z.
  void Patch(double x0, double y0, double x1, double y1, double z) {
    Patch({x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z});
  }
  // The face [0, size]^2 at height z with a square window of half width w round (cx, cy).
  void WindowedFace(double z, double size, double cx, double cy, double w) {
    Patch(0, 0, size, cy - w, z);
    Patch(0, cy + w, size, size, z);
    Patch(0, cy - w, cx - w, cy + w, z);
    Patch(cx + w, cy - w, size, cy + w, z);
  }
  // The wall of revolution about the axis from p to q, radius r0 at p and r1 at q, swept a full turn.
  void Revolved(const CVector3d& p, const CVector3d& q, double r0, double r1) {
    const CVector3d n = Normal(q - p);
    const int axis = Line(p, q);
    const int generatrix = Line(p + n * r0, q + n * r1);
    Add(120, "120," + std::to_string(axis) + "," + std::to_string(generatrix) + ",0.," + Num(2 * std::numbers::pi) + ";",
        false);
  }
  // A unit vector square to `axis`.
  static CVector3d Normal(const CVector3d& axis) {
    const CVector3d other = std::fabs(axis.x) < 0.6 ? CVector3d(1, 0, 0) : CVector3d(0, 1, 0);
    const CVector3d n = CrossProduct(axis, other);
    return n / std::sqrt(n.Dot(n));
  }
  // The wall swept by the segment from (c + r0 off z0) to (c + r1 off z1) about the vertical axis through c,
  // from angle a0 to a1 (radians).
  void Wall(double cx, double cy, double z0, double r0, double z1, double r1, double a0 = 0,
            double a1 = 2 * 3.14159265358979323846) {
    const int axis = Line({cx, cy, z0}, {cx, cy, z1});
    const int generatrix = Line({cx + r0, cy, z0}, {cx + r1, cy, z1});
    Add(120, "120," + std::to_string(axis) + "," + std::to_string(generatrix) + "," + Num(a0) + "," + Num(a1) + ";",
        false);
  }
  // A full cylinder of radius r about the axis from p to q, which lies in a plane y = constant.
  void TiltedWall(const CVector3d& p, const CVector3d& q, double r) {
    const int axis = Line(p, q);
    const int generatrix = Line(p + CVector3d(0, r, 0), q + CVector3d(0, r, 0));
    Add(120, "120," + std::to_string(axis) + "," + std::to_string(generatrix) + ",0.," + Num(2 * 3.14159265358979323846) + ";",
        false);
  }
  // A face at height z with square windows of half width w round the centres (x, 20).
  void Face(double z, const std::vector<double>& windows, double w) {
    Patch(0, 0, 60, 20 - w, z);
    Patch(0, 20 + w, 60, 40, z);
    double x = 0;
    for (double c : windows) {
      if (c - w > x) Patch(x, 20 - w, c - w, 20 + w, z);
      x = c + w;
    }
    if (x < 60) Patch(x, 20 - w, 60, 20 + w, z);
  }
};

// Through ⌀8 at x 8; blind ⌀6 depth 12 with a 118° point at x 23; counterbore ⌀12 depth 5 over ⌀6 through at
// x 38; a ⌀10 bore of two half walls at x 53.
inline Plate DrilledPlate() {
  Plate plate;
  plate.Face(20, {8, 23, 38, 53}, 7);
  plate.Face(0, {8, 38, 53}, 7);
  plate.Patch(16, 13, 30, 27, 0);
  plate.Wall(8, 20, 0, 4, 20, 4);
  plate.Wall(23, 20, 20, 3, 8, 3);
  plate.Wall(23, 20, 8, 3, 8 - 3 / std::tan(59 * std::numbers::pi / 180), 0);
  plate.Wall(38, 20, 15, 6, 20, 6);
  plate.Wall(38, 20, 0, 3, 15, 3);
  plate.Wall(53, 20, 0, 5, 20, 5, 0, std::numbers::pi);
  plate.Wall(53, 20, 0, 5, 20, 5, std::numbers::pi, 2 * std::numbers::pi);
  return plate;
}

}  // namespace hole_plate
