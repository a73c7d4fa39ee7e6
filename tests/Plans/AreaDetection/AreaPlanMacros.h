/*
 * Builds macro text and model files for area-detection tests, runs them through the kernel tool
 * and turns the printed result into geometry that can be measured. A test collects facets with the
 * Add functions, hands them to Model, appends its own plan statements to the returned text and
 * passes the whole to RunMacro, which returns what Parse made of the output. Statements refer to
 * entities by name, so a model's text must come before whatever uses its tessellation.
 */
#pragma once
// Area-detection plans run through the kernel's entry by kernel-run on models the tests write as STL files:
// the macro text of a model's loader, top surfaces and tessellation, the streamed boundaries parsed back as
// polygons, and the cutting points of a linked toolpath.

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace area_test {

constexpr double kPi = 3.14159265358979323846;

// An outline without a repeated end point: the last point joins the first implicitly. With no
// points the measures are 0 and nothing is contained.
struct Polygon {
  std::vector<std::pair<double, double>> points;
  // Shoelace sum, positive for counterclockwise outlines: (0,0), (1,0), (1,1), (0,1) adds 0, 0.5,
  // 0.5 and 0 to give 1, and the reverse order gives -1.
  double SignedArea() const {
    double a = 0.0;
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
      const auto& p = points[i];
      const auto& q = points[(i + 1) % n];
      a += 0.5 * (p.first * q.second - q.first * p.second);
    }
    return a;
  }
  double Perimeter() const {
    double l = 0.0;
    for (std::size_t i = 0, n = points.size(); i < n; ++i) {
      const auto& p = points[i];
      const auto& q = points[(i + 1) % n];
      l += std::hypot(q.first - p.first, q.second - p.second);
    }
    return l;
  }
  // The greatest distance between two corners, so a 3 by 4 rectangle gives 5. Every pair is tried,
  // which makes the cost quadratic.
  double Diameter() const {
    double d = 0.0;
    for (const auto& p : points)
      for (const auto& q : points) d = std::max(d, std::hypot(q.first - p.first, q.second - p.second));
    return d;
  }
  // Counts the edges crossed by a ray towards +x; an odd count is inside. In a square from 0 to 2,
  // the point (1,1) crosses only the edge at x = 2.
  bool Contains(double x, double y) const {
    bool inside = false;
    for (std::size_t i = 0, n = points.size(), j = n - 1; i < n; j = i++) {
      const auto& a = points[i];
      const auto& b = points[j];
      // The strict comparison on both ends counts a corner shared by two edges consistently and
      // skips horizontal edges, so the division never meets a zero height.
      if ((a.second > y) != (b.second > y) &&
          x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
        inside = !inside;
    }
    return inside;
  }
};

struct MacroRun {
  int exitCode = -1;
  std::vector<Polygon> areas;
  std::vector<std::string> statuses;  // "<plan type> <status>"
  std::vector<std::pair<double, double>> cuts;  // end points of the cutting moves (feed type 2)
  std::vector<std::array<double, 3>> moves;      // end points of every move, in order
  std::string out;

  // Sums signed areas before taking the absolute value, so a hole must wind against its outer
  // outline: 100 and -4 give 96.
  double Area() const {
    double a = 0.0;
    for (const Polygon& p : areas) a += p.SignedArea();
    return std::fabs(a);
  }
  // Edges of holes add to the length, unlike their areas.
  double Perimeter() const {
    double l = 0.0;
    for (const Polygon& p : areas) l += p.Perimeter();
    return l;
  }
  // Odd parity over every area: holes count out.
  bool Contains(double x, double y) const {
    bool inside = false;
    for (const Polygon& p : areas)
      if (p.Contains(x, y)) inside = !inside;
    return inside;
  }
};

// Each line is a leading integer code and its numbers. A line that starts otherwise leaves the
// code 0, which matches no case, and the numbers end at the first field that is not one.
inline MacroRun Parse(const testing_support::ToolRun& tool) {
  MacroRun run;
  run.exitCode = tool.exitCode;
  run.out = tool.out;
  std::istringstream lines(tool.out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int code = 0;
    fields >> code;
    std::vector<double> v;
    for (double x; fields >> x;) v.push_back(x);
    if (code == 100 && v.size() >= 2) run.statuses.push_back(std::to_string(int(v[0])) + " " + std::to_string(int(v[1])));
    // Opens a new area that takes the points following it; points before the first such line are
    // dropped.
    if (code == 800) run.areas.emplace_back();
    if (code == 900 && v.size() == 3 && !run.areas.empty()) run.areas.back().points.emplace_back(v[0], v[1]);
    // Only the eleventh and twelfth numbers are kept, so this element enters the polygon as a
    // straight edge to that point.
    if (code == 1000 && v.size() == 13 && !run.areas.empty()) run.areas.back().points.emplace_back(v[10], v[11]);
    if (code == 400 && v.size() == 4 && int(v[3]) == 2) run.cuts.emplace_back(v[0], v[1]);
    if (code == 400 && v.size() == 4) run.moves.push_back({v[0], v[1], v[2]});
  }
  // A closed outline repeats its first point at its end.
  for (Polygon& p : run.areas)
    if (p.points.size() > 1 && p.points.front() == p.points.back()) p.points.pop_back();
  return run;
}

using Facet = std::array<std::array<double, 3>, 3>;

// Splits along the diagonal from a to c. The corners must go round the quad in order; both facets
// keep that winding.
inline void AddQuad(std::vector<Facet>& f, std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c,
                    std::array<double, 3> d) {
  f.push_back({a, b, c});
  f.push_back({a, c, d});
}

// An axis-aligned box's top and four sides.
inline void AddBox(std::vector<Facet>& f, double x0, double y0, double z0, double x1, double y1, double z1) {
  // With x0 < x1, y0 < y1 and z0 < z1 every face winds counterclockwise seen from outside. The
  // bottom stays open.
  AddQuad(f, {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
  AddQuad(f, {x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
  AddQuad(f, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1});
  AddQuad(f, {x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1});
  AddQuad(f, {x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1});
}

inline void AddPlane(std::vector<Facet>& f, double x0, double y0, double x1, double y1, double z) {
  AddQuad(f, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z});
}

// The upper half of a sphere of the radius about the origin.
inline void AddHemisphere(std::vector<Facet>& f, double radius, int n = 96, int m = 48) {
  // The index i runs round the axis and j climbs from the equator at 0 to the pole at m.
  const auto point = [&](int i, int j) {
    const double phi = 2 * kPi * i / n, theta = (kPi / 2) * j / m;
    return std::array<double, 3>{radius * std::cos(theta) * std::cos(phi), radius * std::cos(theta) * std::sin(phi),
                                 radius * std::sin(theta)};
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      f.push_back({point(i, j), point(i + 1, j), point(i + 1, j + 1)});
      // In the last row both upper corners meet at the pole, so the second facet would have no
      // area and is left out.
      if (j + 1 < m) f.push_back({point(i, j), point(i + 1, j + 1), point(i, j + 1)});
    }
}

// The result is a macro string literal whose value still has quotes around the path, because a
// parameter takes an expression: /tmp/m.stl becomes "\"/tmp/m.stl\"".
inline std::string Quote(const std::filesystem::path& path) { return "\"\\\"" + path.string() + "\\\"\""; }

class AreaMacros {
public:
  // Loader, top surfaces and tessellation of the facets written as `name`.stl; the tessellation is ek<prefix>Tess.
  std::string Model(const std::string& name, const std::vector<Facet>& facets, const std::string& prefix = "") {
    const auto path = folder / (name + ".stl");
    std::ofstream stl(path);
    stl << "solid model\n";
    for (const Facet& t : facets) {
      stl << "facet normal 0 0 0\nouter loop\n";
      for (const auto& p : t) stl << "vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
      stl << "endloop\nendfacet\n";
    }
    stl << "endsolid model\n";
    // The prefix keeps the names of several models in one macro apart: "Part" gives ekPartLoader,
    // ekPartTop and ekPartTess.
    const std::string l = "ek" + prefix + "Loader", t = "ek" + prefix + "Top", s = "ek" + prefix + "Tess";
    return "entity " + l + " = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: " + Quote(path) +
           "], bDisplayDialogs);\n"
           "entity " + t + " = CreatePlan(5155, [s: \"Entities\"], [e: " + l + "], [s: ], [s: ], bDisplayDialogs);\n"
           "entity " + s + " = CreatePlan(5156, [s: \"Geometry\"], [e: " + t + "], [s: ], [s: ], bDisplayDialogs);\n";
  }
  // Reads ekTess, so it needs a model made with an empty prefix earlier in the macro.
  static std::string BoundingBox(double x0, double y0, double x1, double y1) {
    std::ostringstream s;
    s << "entity ekBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekTess], [s: \"XMin\", \"XMax\", \"YMin\", \"YMax\"], "
         "[s: \"" << x0 << "\", \"" << x1 << "\", \"" << y0 << "\", \"" << y1 << "\"], bDisplayDialogs);\n";
    return s.str();
  }
  // A ball of the diameter as plan parameter names and values (to be prefixed to a plan's own).
  static std::string BallNames() {
    return "\"ToolCornerRadius\", \"ToolCutterDiameter\", \"ToolThickness\", \"ToolBodyLength\", \"ToolFluteLength\", "
           "\"ToolShankDiameter\"";
  }
  // Must match BallNames in order and count. A diameter of 10 gives 5, 10, 0, 100, 55, 10; the
  // corner radius of half the diameter makes the tip a ball.
  static std::string BallValues(double diameter) {
    std::ostringstream s;
    s << "\"" << diameter / 2 << "\", \"" << diameter << "\", \"0\", \"100\", \"55\", \"" << diameter << "\"";
    return s.str();
  }
  MacroRun RunMacro(const std::string& name, const std::string& body) {
    const auto path = folder / (name + ".mco");
    // The temporary stream closes at the end of this statement, so the macro is fully written
    // before the tool opens it. The bDisplayDialogs declared here is the one the plan statements
    // use.
    std::ofstream(path) << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
                           "bool bDisplayDialogs = false;\n"
                        << body << "}\n";
    return Parse(testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", path.string()}));
  }

  // Holds both models and macros; a name used again for the same kind of file overwrites the
  // earlier one.
  TempFolder folder;
};

}  // namespace area_test
