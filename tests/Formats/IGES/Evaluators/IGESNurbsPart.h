#pragma once
// The IGES part of trimmed NURBS surfaces that the end-to-end machining test, the Open CASCADE comparison and
// the benchmark read: a 100 x 60 mm bicubic plate with a raised bump, trimmed by a 144 whose outer boundary is
// a curve on it given in parameter space (126) and model space (102) and whose two round holes are curves on it
// in parameter space, and a rational fillet strip beside it; with their closed forms.

#include <cmath>
#include <cstdio>
#include <string>

#include "Geometry/Coordinates.h"
#include "IGESCurveFile.h"

namespace iges_testing::nurbs_part {

constexpr double kPi = 3.14159265358979323846;

inline std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  std::string out(text);
  if (out.find_first_of(".eE") == std::string::npos) out += ".";
  return out;
}

// The plate: a cubic Bezier patch over x 0..100, y 0..60 whose four inner control points are 8 high, so that
// z = 8 b(u) b(v) with b(t) = 3 t (1 - t): 4.5 at the top.
constexpr double kPlateLength = 100, kPlateWidth = 60, kBump = 8;

inline double Bump(double t) { return 3 * t * (1 - t); }
inline CVector3d Plate(double u, double v) { return {kPlateLength * u, kPlateWidth * v, kBump * Bump(u) * Bump(v)}; }

inline std::string PlateRecord(double lift = 0.0) {
  std::string record = "128,3,3,3,3,0,0,1,0,0,0.,0.,0.,0.,1.,1.,1.,1.,0.,0.,0.,0.,1.,1.,1.,1.,";
  for (int i = 0; i < 16; ++i) record += "1.,";
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      record += Number(kPlateLength * i / 3) + "," + Number(kPlateWidth * j / 3) + "," +
                Number(((i == 1 || i == 2) && (j == 1 || j == 2) ? kBump : 0.0) + lift) + ",";
  return record + "0.,1.,0.,1.;";
}

// The holes: round in the model, of radius 8 about (25, 30) and (75, 30); in the plate's (u, v) ellipses, each a
// rational quadratic full turn run clockwise.
constexpr double kHoleRadius = 8;
inline const CVector2d kHoles[] = {{25, 30}, {75, 30}};

inline std::string HoleRecord(const CVector2d& centre) {
  const double w = std::sqrt(0.5);
  const double corners[9][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
  std::string record = "126,8,2,1,1,0,0,0.,0.,0.,0.25,0.25,0.5,0.5,0.75,0.75,1.,1.,1.,";
  for (int i = 0; i < 9; ++i) record += (i % 2 ? Number(w) : std::string("1.")) + ",";
  for (const auto& corner : corners)
    record += Number((centre.x + kHoleRadius * corner[0]) / kPlateLength) + "," +
              Number((centre.y + kHoleRadius * corner[1]) / kPlateWidth) + ",0.,";
  return record + "0.,1.,0.,0.,1.;";
}

// The strip: a quarter turn of radius 10 about the line x = 100, z = -10 along y, from the plate's edge at height
// 0 down to x = 110, z = -10: rational quadratic across, linear along.
inline CVector3d Strip(double angle, double y) { return {100 + 10 * std::sin(angle), y, -10 + 10 * std::cos(angle)}; }

inline std::string StripRecord(double lift = 0.0) {
  const std::string top = Number(lift), bottom = Number(lift - 10);
  return "128,2,1,2,1,0,0,0,0,0,0.,0.,0.,1.,1.,1.,0.,0.,1.,1.,1.," + Number(std::sqrt(0.5)) + ",1.,1.," +
         Number(std::sqrt(0.5)) + ",1.,100.,0.," + top + ",110.,0.," + top + ",110.,0.," + bottom + ",100.,60.," + top +
         ",110.,60.," + top + ",110.,60.," + bottom + ",0.,1.,0.,1.;";
}

// `lift` raises the whole part. D1 the plate, D3 its outer loop in (u, v) as a closed polyline, D5..D11 the outer loop's model-space lines,
// D13 their composite, D15 the outer curve on the plate, D17 and D19 the holes in (u, v), D21 and D23 the holes
// as curves on the plate, D25 the trimmed plate, D27 the strip.
inline File NurbsPart(double lift = 0.0) {
  File file;
  file.wholeParameters = true;
  auto line = [lift](double x0, double y0, double x1, double y1) {
    return Curve(110, "110," + Number(x0) + "," + Number(y0) + "," + Number(lift) + "," + Number(x1) + "," +
                          Number(y1) + "," + Number(lift) + ";");
  };
  file.entities = {Curve(128, PlateRecord(lift)),
                   Curve(126, "126,4,1,1,1,1,0,0.,0.,1.,2.,3.,4.,4.,1.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,1.,1.,0.,0.,"
                              "1.,0.,0.,0.,0.,0.,4.,0.,0.,1.;"),
                   line(0, 0, 100, 0), line(100, 0, 100, 60), line(100, 60, 0, 60), line(0, 60, 0, 0),
                   Curve(102, "102,4,5,7,9,11;"),
                   Curve(142, "142,0,1,3,13,1;"),
                   Curve(126, HoleRecord(kHoles[0])),
                   Curve(126, HoleRecord(kHoles[1])),
                   Curve(142, "142,0,1,17,0,1;"),
                   Curve(142, "142,0,1,19,0,1;"),
                   Curve(144, "144,1,1,2,15,21,23;"),
                   Curve(128, StripRecord(lift))};
  for (int i : {0, 2, 3, 4, 5, 6, 7, 10, 11}) file.entities[static_cast<std::size_t>(i)].directory.status = "00010000";
  for (int i : {1, 8, 9}) file.entities[static_cast<std::size_t>(i)].directory.status = "00010500";
  return file;
}

// Appends one small trimmed plate to `file`: a bicubic patch of the given size at (x0, y0) with a bump of
// `bump` in its middle, trimmed by its parameter box and one round hole of the given radius at its centre; six
// entries (the patch, its outer loop in (u, v), the hole in (u, v), two curves on the patch and the 144).
inline void AppendTrimmedPlate(File& file, double x0, double y0, double length, double width, double bump,
                               double radius) {
  const int first = static_cast<int>(2 * file.entities.size() + 1);
  std::string plate = "128,3,3,3,3,0,0,1,0,0,0.,0.,0.,0.,1.,1.,1.,1.,0.,0.,0.,0.,1.,1.,1.,1.,";
  for (int i = 0; i < 16; ++i) plate += "1.,";
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i)
      plate += Number(x0 + length * i / 3) + "," + Number(y0 + width * j / 3) + "," +
               Number((i == 1 || i == 2) && (j == 1 || j == 2) ? bump : 0.0) + ",";
  plate += "0.,1.,0.,1.;";
  const double w = std::sqrt(0.5);
  const double corners[9][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}};
  std::string hole = "126,8,2,1,1,0,0,0.,0.,0.,0.25,0.25,0.5,0.5,0.75,0.75,1.,1.,1.,";
  for (int i = 0; i < 9; ++i) hole += (i % 2 ? Number(w) : std::string("1.")) + ",";
  for (const auto& corner : corners)
    hole += Number(0.5 + radius * corner[0] / length) + "," + Number(0.5 + radius * corner[1] / width) + ",0.,";
  hole += "0.,1.,0.,0.,1.;";
  const std::string p = std::to_string(first);
  file.entities.push_back(Curve(128, plate));
  file.entities.push_back(Curve(126, "126,4,1,1,1,1,0,0.,0.,1.,2.,3.,4.,4.,1.,1.,1.,1.,1.,0.,0.,0.,1.,0.,0.,1.,1.,"
                                     "0.,0.,1.,0.,0.,0.,0.,0.,4.,0.,0.,1.;"));
  file.entities.push_back(Curve(126, hole));
  file.entities.push_back(Curve(142, "142,0," + p + "," + std::to_string(first + 2) + ",0,1;"));
  file.entities.push_back(Curve(142, "142,0," + p + "," + std::to_string(first + 4) + ",0,1;"));
  file.entities.push_back(Curve(144, "144," + p + ",1,1," + std::to_string(first + 6) + "," +
                                         std::to_string(first + 8) + ";"));
  const std::size_t at = file.entities.size() - 6;
  for (std::size_t i : {0, 3, 4}) file.entities[at + i].directory.status = "00010000";
  for (std::size_t i : {1, 2}) file.entities[at + i].directory.status = "00010500";
}

inline bool InHole(double x, double y, double margin) {
  for (const CVector2d& centre : kHoles)
    if (std::hypot(x - centre.x, y - centre.y) < kHoleRadius - margin) return true;
  return false;
}

}  // namespace iges_testing::nurbs_part
