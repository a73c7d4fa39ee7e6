// Boundary plans returned from a macro's main, run through the kernel's entry by kernel-run: each streams its
// boundaries (800 ... 1100). Squares written to an archive by the test become boundaries (convert), are
// united, intersected, offset and enclosed; a union constrains a raster plan whose cutting points all lie
// inside it; the silhouette of boxes and a hemisphere written as STL files closes gaps narrower than the
// cylinder and keeps wider ones.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <sstream>

#include "../DatabasePlanTestSupport.h"
#include "BoundaryPlanFixture.h"
#include "Plans/Loading/DatabaseArchiverPlan.h"
#include "support/ToolRun.h"

namespace {

using namespace boundary_test;

// Macro text is put together from snippets that each create plans, run in a separate kernel
// process, and read back from that process's output. Snippets for a model or an archive come first
// and declare the entities that later ones refer to by name; the fixture wraps them in a main,
// runs the tool and hands its output to the parser, whose result is held here. The tests then
// compare boundaries, statuses and cutting points with figures worked out by hand. Files pass
// between test and tool through the fixture's folder, so each has to be complete before the tool
// starts.
struct MacroRun {
  int exitCode = -1;
  StreamedResult boundaries;
  std::vector<std::string> statuses;
  // Cutting moves' end points (feed type 2).
  std::vector<std::pair<double, double>> cuts;
  std::string out;
};

// Reads the output line by line, the leading integer choosing what the rest means. A line that
// does not begin with a number leaves the code at 0 and matches nothing, so ordinary log text is
// skipped. Records of an unexpected length are dropped too, which shows up later as a wrong count
// or area.
MacroRun Parse(const testing_support::ToolRun& tool) {
  MacroRun run;
  run.exitCode = tool.exitCode;
  run.out = tool.out;
  std::istringstream lines(tool.out);
  std::string line;
  StreamedResult& b = run.boundaries;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int code = 0;
    fields >> code;
    std::vector<double> v;
    // Stops at the first field that is not a number, so trailing text on a record is ignored and
    // the length checks below count the leading numbers only.
    for (double x; fields >> x;) v.push_back(x);
    // Kept as text, first number then second, so a test can compare the whole list at once: 5160
    // followed by 106 becomes "5160 106".
    if (code == 100 && v.size() >= 2) run.statuses.push_back(std::to_string(int(v[0])) + " " + std::to_string(int(v[1])));
    // Opens a new curve, and the pieces that follow go to the last one opened. A piece arriving
    // before any 800 has no curve to join, hence the empty checks below.
    if (code == 800) b.curves.emplace_back();
    if (code == 900 && v.size() == 3 && !b.curves.empty()) {
      StreamedCurve::Piece p;
      p.x = v[0], p.y = v[1], p.z = v[2];
      b.curves.back().pieces.push_back(p);
    }
    // Unlike a line piece, which holds just its end and starts where the previous one stopped, an
    // arc brings its own start point. The sign of the seventh number gives the direction of
    // travel.
    if (code == 1000 && v.size() == 13 && !b.curves.empty()) {
      StreamedCurve::Piece p;
      p.arc = true;
      p.cx = v[0], p.cy = v[1], p.radius = v[3], p.counterClockwise = v[6] > 0;
      p.sx = v[7], p.sy = v[8], p.x = v[10], p.y = v[11], p.z = v[12];
      b.curves.back().pieces.push_back(p);
    }
    if (code == 400 && v.size() == 4 && int(v[3]) == 2) run.cuts.emplace_back(v[0], v[1]);
  }
  return run;
}

// Leaves main's brace open, and RunMacro writes the closing one. Every CreatePlan in the snippets
// passes the bDisplayDialogs declared here.
const char* kHeader =
    "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\nbool bDisplayDialogs = false;\n";

// Quotes twice: the outer pair delimits the macro's string, the escaped inner pair stays part of
// the value. The path /tmp/a.kra comes out as "\"/tmp/a.kra\"".
std::string Quote(const std::filesystem::path& path) { return "\"\\\"" + path.string() + "\\\"\""; }

// An axis-aligned box as twelve facets.
void AddBox(std::ostream& stl, double x0, double y0, double z0, double x1, double y1, double z1) {
  // Corners 0 to 3 go round the bottom and 4 to 7 lie directly above them. The facet table relies
  // on this numbering.
  const double c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  // Each triple runs counterclockwise seen from outside, provided the first corner is the lower
  // one on every axis. The normals are written as zeros, so the vertex order alone carries the
  // facing: 0, 2, 1 points down and 4, 5, 6 points up.
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  for (const auto& t : f) {
    stl << "facet normal 0 0 0\nouter loop\n";
    for (int k : t) stl << "vertex " << c[k][0] << " " << c[k][1] << " " << c[k][2] << "\n";
    stl << "endloop\nendfacet\n";
  }
}

void AddHemisphere(std::ostream& stl, double radius) {
  const int n = 64, m = 32;
  const auto point = [&](int i, int j) {
    const double phi = 2 * kPi * i / n, theta = (kPi / 2) * j / m;
    return std::array<double, 3>{radius * std::cos(theta) * std::cos(phi), radius * std::cos(theta) * std::sin(phi),
                                 radius * std::sin(theta)};
  };
  const auto facet = [&](std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c) {
    stl << "facet normal 0 0 0\nouter loop\n";
    for (const auto& p : {a, b, c}) stl << "vertex " << p[0] << " " << p[1] << " " << p[2] << "\n";
    stl << "endloop\nendfacet\n";
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      facet(point(i, j), point(i + 1, j), point(i + 1, j + 1));
      // In the top row both upper corners of the cell fall on the pole, so the second triangle
      // would have no area and is left out.
      if (j + 1 < m) facet(point(i, j), point(i + 1, j + 1), point(i, j + 1));
    }
}

class BoundaryPlansThroughEntryTest : public BoundaryPlanTest {
protected:
  // The name picks the macro's file in the folder, so a second run under the same name overwrites
  // the first. The body must contain its own return statement.
  MacroRun RunMacro(const std::string& name, const std::string& body) {
    const auto path = folder / (name + ".mco");
    // The stream is a temporary destroyed at the end of this statement, so the macro is flushed
    // and closed before the tool opens it.
    std::ofstream(path) << kHeader << body << "}\n";
    // The combining plans are all given MachWeaveResolution, which only some of them have.
    return Parse(testing_support::RunTool(KERNEL_RUN_PATH, folder,
                                          {"--poll-interval", "1", "--allow-unknown-parameters", path.string()}));
  }

  // The frags in an archive the loader can read.
  std::filesystem::path Archive(const std::string& name, const std::vector<CEntityKey>& frags) {
    // The archive is made in the test's own process by running an archiver plan on the fixture's
    // database; the macro's loader then reads it in the other process. A failed run is recorded as
    // a test failure, but the path is still returned and the macro still runs.
    const auto path = folder / (name + ".kra");
    EntityList members;
    for (CEntityKey frag : frags) members.Append(frag);
    const CEntityKey collection = plan_test::MakeCollection(db, members);
    const CEntityKey archiver = Create(CDatabaseArchiverPlan::kTypeNumber);
    Edit<CDatabaseArchiverPlan>(archiver, [&](CDatabaseArchiverPlan& plan) {
      plan.SetInputKey(ParameterId::Entities, collection);
      plan.SetDefaultExpression(ParameterId::FileName, plan_test::Quoted(path));
    });
    EvaDatabaseArchiverPlan evaluator(&db, archiver);
    EXPECT_TRUE(evaluator.Run(nullptr));
    return path;
  }

  // Loader, conversion of the archived frags, then the plan of `type` over them with the settings.
  std::string OverArchive(const std::filesystem::path& archive, std::int32_t type, const std::string& input,
                          const std::string& names = "", const std::string& values = "") {
    // Names and values are pasted in as they stand, so callers pass text already quoted for the
    // macro, with the two lists in the same order. No return is added: the caller chooses
    // ekConvert or ekPlan, or goes on to build further plans on them.
    return "entity ekLoader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: " + Quote(archive) +
           "], bDisplayDialogs);\n"
           "entity ekConvert = CreatePlan(5168, [s: \"Tessellations\"], [e: ekLoader], [s: ], [s: ], bDisplayDialogs);\n"
           "entity ekPlan = CreatePlan(" + std::to_string(type) + ", [s: \"" + input + "\"], [e: ekConvert], [s: " +
           names + "], [s: " + values + "], bDisplayDialogs);\n";
  }

  std::string Model(const std::string& name, const std::function<void(std::ostream&)>& write) {
    const auto path = folder / (name + ".stl");
    // Closed when the function returns, which is before any caller can run the macro that loads
    // it.
    std::ofstream stl(path);
    stl << "solid model\n";
    write(stl);
    stl << "endsolid model\n";
    return "entity ekLoader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: " + Quote(path) +
           "], bDisplayDialogs);\n"
           "entity ekTop = CreatePlan(5155, [s: \"Entities\"], [e: ekLoader], [s: ], [s: ], bDisplayDialogs);\n"
           "entity ekTess = CreatePlan(5156, [s: \"Geometry\"], [e: ekTop], [s: ], [s: ], bDisplayDialogs);\n";
  }

  // Needs ekTess, so it must follow the text from Model. The box plan supplies the constraint and
  // the tessellation supplies the surfaces.
  std::string Silhouette(double x0, double y0, double x1, double y1, const std::string& names,
                         const std::string& values) {
    char box[200];
    // The arguments come as two corners, but the plan's names are listed XMin, XMax, YMin, YMax,
    // hence x0, x1, y0, y1 here.
    std::snprintf(box, sizeof box, "[s: \"%g\", \"%g\", \"%g\", \"%g\"]", x0, x1, y0, y1);
    return std::string("entity ekBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekTess], [s: \"XMin\", \"XMax\", "
                       "\"YMin\", \"YMax\"], ") +
           box +
           ", bDisplayDialogs);\n"
           "entity ekPlan = CreatePlan(5131, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekBox, ekTess], [s: " +
           names + "], [s: " + values + "], bDisplayDialogs);\nreturn ekPlan;\n";
  }
};

TEST_F(BoundaryPlansThroughEntryTest, EachCombiningPlanStreamsItsBoundaries) {
  const auto archive = Archive("squares", {Rectangle(0, 0, 10, 10), Rectangle(5, 5, 15, 15)});
  // The squares overlap in 5 by 5. Union is 100 + 100 - 25 = 175; subtraction keeps what lies in
  // just one square, 75 + 75 = 150, as two L shapes meeting at corners. The hull is the 15 by 15
  // bounding square less two corner triangles of 12.5, so 200. An area of 0 means it is not
  // checked.
  const struct {
    const char* name;
    std::int32_t type;
    const char* input;
    std::size_t count;
    double area;
  } cases[] = {
      {"convert", 5159, "", 2, 200.0},
      {"union", 5182, "BoundariesIn", 1, 175.0},
      {"intersect", 5183, "BoundariesIn", 1, 25.0},
      {"subtract", 5184, "BoundariesIn", 2, 150.0},
      // The odd-parity area grown: the overlap, inside both squares, stays a hole shrunk by the distance.
      {"offset", 5181, "BoundariesIn", 2, 0.0},
      {"hull", 5169, "Tessellations", 1, 200.0},
  };
  for (const auto& c : cases) {
    std::string body;
    // The 5159 serves only to pick this branch and is never written to the macro. A hull plan is
    // still declared, but the conversion before it is what gets returned.
    if (c.type == 5159)
      body = OverArchive(archive, 5169, "Tessellations") + "return ekConvert;\n";
    else
      body = OverArchive(archive, c.type, c.input, "\"MachWeaveResolution\"", "\"0.05\"") + "return ekPlan;\n";
    const MacroRun run = RunMacro(c.name, body);
    EXPECT_EQ(run.exitCode, 0) << c.name << run.out;
    // Stops the whole test, so the remaining cases do not run after a wrong count.
    ASSERT_EQ(run.boundaries.curves.size(), c.count) << c.name << run.out;
    if (c.area > 0.0) {
      EXPECT_NEAR(run.boundaries.Area(), c.area, run.boundaries.Perimeter() * 0.05) << c.name;
    }
  }
}

TEST_F(BoundaryPlansThroughEntryTest, EditablePlanWithAnEmptyCollectionStreamsNone) {
  const MacroRun run = RunMacro("editable", "entity ekPlan = CreatePlan(5160, [s: ], [e: ], [s: ], [s: ], bDisplayDialogs);\n"
                                       "return ekPlan;\n");
  EXPECT_TRUE(run.boundaries.curves.empty()) << run.out;
  // The plan completed; its collection is empty, so entry says there is no output.
  EXPECT_EQ(run.statuses, std::vector<std::string>{"5160 106"}) << run.out;
}

TEST_F(BoundaryPlansThroughEntryTest, UnionConstrainsARasterPlanInsideIt) {
  const auto archive = Archive("constraint", {Rectangle(10, 10, 40, 40), Rectangle(30, 20, 70, 50)});
  std::string body = Model("block", [](std::ostream& stl) { AddBox(stl, 0, 0, 0, 100, 60, 20); });
  // This text declares ekLoader a second time in the same main. ekTess was already built from the
  // first one, so the raster plan below gets the block's surfaces and the archive's union.
  body += OverArchive(archive, 5182, "BoundariesIn", "\"MachWeaveResolution\"", "\"0.1\"");
  // Names and values pair up by position, thirteen of each, so one added or removed in either list
  // needs its partner. A corner radius of 3 on a cutter of diameter 6 makes a ball end, and the Z
  // range of -1 to 60 takes in the whole block, 0 to 20.
  body +=
      "entity ekRaster = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan, ekTess],[s: "
      "\"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"ContactAngleLo\", \"ContactAngleHi\", \"RasterAngle\", "
      "\"MachStepover\", \"PosContactOnly\", \"ToolBodyLength\", \"ToolFluteLength\", \"ToolShankDiameter\", "
      "\"ToolCutterDiameter\", \"ToolThickness\"], [s: \"3.0000\", \"-1.0000\", \"60.0000\", \"0.0000\", "
      "\"90.0000\", \"0\", \"2.0000\", \"false\", \"100\", \"55\", \"6.0000\", \"6.0000\", \"0.0000\"], "
      "bDisplayDialogs);\n"
      "entity ekLink = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekRaster], [s: \"LinkSafeZ\", "
      "\"LinkZClearance\"], [s: \"60.0000\", \"60.0000\"], bDisplayDialogs);\n"
      "return [e: ekLink];\n";
  const MacroRun run = RunMacro("raster", body);
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // Without this an empty list would pass the loop below with nothing tested.
  ASSERT_GT(run.cuts.size(), 10u) << run.out;
  const auto inside = [](double x, double y) {
    // The union's resolution of 0.1 with 0.05 to spare. Testing the two rectangles separately
    // matters: (20, 45) lies in their common bounding box but in neither of them, and must be
    // rejected.
    const double e = 0.15;
    return (x >= 10 - e && x <= 40 + e && y >= 10 - e && y <= 40 + e) ||
           (x >= 30 - e && x <= 70 + e && y >= 20 - e && y <= 50 + e);
  };
  for (const auto& [x, y] : run.cuts) EXPECT_TRUE(inside(x, y)) << x << " " << y;
}

// The box holds x0, y0, x1, y1 and reaches well past the model on every side, so the outline comes
// from the surfaces and not from the constraint.
struct SilhouetteCase {
  const char* name;
  std::function<void(std::ostream&)> model;
  double box[4];
  const char* names;
  const char* values;
  std::size_t count;
  double area;  // < 0: not checked
};

TEST_F(BoundaryPlansThroughEntryTest, SilhouetteClosesNarrowGapsAndKeepsWideOnes) {
  // With radius 1 the cylinder is 2 wide: it cannot enter the 0.1 gap, giving 80.1 x 20 = 1602 in
  // one piece, nor the 1.5 notch, giving 20 x 11.5 = 230, but it passes the gap of 5, leaving two
  // outlines of 800. "below" starts at Z 15, above the box's top at 10, so nothing remains. A
  // MinDiameter of 50 drops the 40 by 20 outline and keeps the 60 by 20 one.
  const SilhouetteCase cases[] = {
      {"single", [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10); }, {-20, -20, 60, 40},
       "\"ToolShaftRadius\", \"MachWeaveResolution\"", "\"0.1\", \"0.1\"", 1, 800.0},
      {"narrow", [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10), AddBox(s, 40.1, 0, 0, 80.1, 20, 10); },
       {-20, -20, 100, 40}, "\"ToolShaftRadius\", \"MachWeaveResolution\"", "\"1\", \"0.1\"", 1, 1602.0},
      {"wide", [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10), AddBox(s, 45, 0, 0, 85, 20, 10); },
       {-20, -20, 105, 40}, "\"ToolShaftRadius\", \"MachWeaveResolution\"", "\"1\", \"0.1\"", 2, 1600.0},
      // An L of two arms with a notch 1.5 wide between them, narrower than the cylinder of radius 1.
      {"notch", [](std::ostream& s) { AddBox(s, 0, 0, 0, 20, 5, 10), AddBox(s, 0, 6.5, 0, 20, 11.5, 10), AddBox(s, 0, 0, 0, 5, 11.5, 10); },
       {-20, -20, 40, 30}, "\"ToolShaftRadius\", \"MachWeaveResolution\"", "\"1\", \"0.1\"", 1, 230.0},
      {"below", [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10); }, {-20, -20, 60, 40},
       "\"ToolShaftRadius\", \"PosZLo\"", "\"0.1\", \"15\"", 0, -1},
      {"hemisphere", [](std::ostream& s) { AddHemisphere(s, 10); }, {-30, -30, 30, 30},
       "\"ToolShaftRadius\", \"MachWeaveResolution\"", "\"0.5\", \"0.1\"", 1, kPi * 100},
      {"small", [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10); }, {-20, -20, 60, 40},
       "\"ToolShaftRadius\", \"MinDiameter\"", "\"0.1\", \"50\"", 0, -1},
      {"large", [](std::ostream& s) { AddBox(s, 0, 0, 0, 60, 20, 10); }, {-20, -20, 80, 40},
       "\"ToolShaftRadius\", \"MinDiameter\"", "\"0.1\", \"50\"", 1, 1200.0},
      {"thinned", [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10); }, {-20, -20, 60, 40},
       "\"ToolShaftRadius\", \"WeaveThinCurveTolerance\", \"WeaveThinEnableArcs\"", "\"0.1\", \"0.01\", \"false\"", 1, 800.0},
  };
  for (const SilhouetteCase& c : cases) {
    const std::string body = Model(c.name, c.model) + Silhouette(c.box[0], c.box[1], c.box[2], c.box[3], c.names, c.values);
    const MacroRun run = RunMacro(c.name, body);
    EXPECT_EQ(run.exitCode, 0) << c.name << run.out;
    ASSERT_EQ(run.boundaries.curves.size(), c.count) << c.name << run.out.substr(0, 2000);
    // The allowance grows with the outline: a perimeter of 120 gives 120 x 0.3 + 2 = 38 on an area
    // of 800. Whether a gap closed is therefore judged first by the count above.
    if (c.area >= 0) {
      // Within the weave's resolution around the outline, and the hemisphere's facets.
      EXPECT_NEAR(run.boundaries.Area(), c.area, run.boundaries.Perimeter() * 0.3 + 2.0) << c.name;
    }
  }
}

TEST_F(BoundaryPlansThroughEntryTest, SilhouetteRefusesArcsAndAnInvertedZRange) {
  // A plain value its own check refuses is refused where the plan is made, and the macro with it; one checked
  // against another parameter fails the plan's validation before it runs.
  const struct {
    const char* name;
    const char* names;
    const char* values;
    const char* status;
  } cases[] = {
      {"arcs", "\"WeaveThinCurveTolerance\", \"WeaveThinEnableArcs\"", "\"0.01\", \"true\"", "0 102"},
      {"inverted", "\"PosZLo\", \"PosZHi\"", "\"5\", \"1\"", "5131 101"},
  };
  for (const auto& c : cases) {
    const std::string body =
        Model(c.name, [](std::ostream& s) { AddBox(s, 0, 0, 0, 40, 20, 10); }) + Silhouette(-20, -20, 60, 40, c.names, c.values);
    const MacroRun run = RunMacro(c.name, body);
    EXPECT_TRUE(run.boundaries.curves.empty()) << c.name << run.out;
    // Comparing the whole list also demands that no other status was reported. The first number is
    // 0 where the silhouette plan was never made, and 5131 where it exists but fails validation.
    EXPECT_EQ(run.statuses, std::vector<std::string>{c.status}) << c.name << run.out;
  }
}

}  // namespace
