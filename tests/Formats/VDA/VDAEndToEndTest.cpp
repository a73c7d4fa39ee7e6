// A VDA-FS part machined through the kernel's entry (kernel-run): the loader reads it, the archive written
// after the loader holds its entities, the bounding box is the closed-form box of its surfaces (the TMAT
// applied once), and the raster passes over it, linked, keep a ball dropped on a fine triangulation of the
// closed forms neither cut into the part nor left above it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Entry/VDADatabaseReader.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "VDAModel.h"
#include "support/ToolRun.h"
#include "tests/Machining/DropCutterOracle.h"

using namespace vda_testing;

namespace {

constexpr double kBall = 3.0;
// The surface tessellation plan's chordal tolerance and a margin for the passes' own stepping.
constexpr double kHeightTolerance = 0.05;

drop_oracle::Triangle Facet(const std::array<double, 3>& a, const std::array<double, 3>& b,
                            const std::array<double, 3>& c) {
  const auto f = [](const std::array<double, 3>& p) {
    return CVector3f(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
  };
  return {{f(a), f(b), f(c)}};
}

// The tessellation lays the face's loops on its own triangulation, so they may stand off the true loops by up
// to its tolerance across the surface; on the face's steep side that is where a ball's rim meets the edge.
constexpr double kLoopTolerance = 0.02;

// Cells of about 0.05 in (u, v). `band` > 0 shrinks the face by it (the part surely there), < 0 grows it.
std::vector<drop_oracle::Triangle> ClosedFormTriangles(double band) {
  const PowerSurface surface = BicubicSurface();
  std::vector<drop_oracle::Triangle> triangles;
  const auto grid = [&](double u0, double u1, double v0, double v1, auto&& map) {
    const int nu = std::max(1, static_cast<int>(std::lround((u1 - u0) / 0.05)));
    const int nv = std::max(1, static_cast<int>(std::lround((v1 - v0) / 0.05)));
    for (int i = 0; i < nu; ++i) {
      for (int j = 0; j < nv; ++j) {
        const double a = u0 + (u1 - u0) * i / nu, b = u0 + (u1 - u0) * (i + 1) / nu;
        const double c = v0 + (v1 - v0) * j / nv, d = v0 + (v1 - v0) * (j + 1) / nv;
        const auto p = [&](double u, double v) { return map(surface.Point(u, v)); };
        triangles.push_back(Facet(p(a, c), p(b, c), p(b, d)));
        triangles.push_back(Facet(p(a, c), p(b, d), p(a, d)));
      }
    }
  };
  const auto same = [](const std::array<double, 3>& p) { return p; };
  // The face [0.2, 3.8] x [-0.8, 1.8] around its hole [1, 2] x [0, 1], in four pieces.
  const double u0 = 0.2 + band, u1 = 3.8 - band, v0 = -0.8 + band, v1 = 1.8 - band;
  const double h0 = 1 - band, h1 = 2 + band, k0 = -band, k1 = 1 + band;
  grid(u0, u1, v0, k0, same);
  grid(u0, u1, k1, v1, same);
  grid(u0, h0, k0, k1, same);
  grid(h1, u1, k0, k1, same);
  grid(0.0, 4.0, -1.0, 2.0, [](const std::array<double, 3>& p) { return Moved(p); });
  return triangles;
}

struct Streamed {
  std::vector<CVector3d> boundary;
  struct Point {
    CVector3d p;
    int feed;
  };
  std::vector<Point> points;
  bool toolpathHeader = false;
  bool failed = false;
};

Streamed Parse(const std::string& out) {
  Streamed s;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int code = 0;
    fields >> code;
    CVector3d p;
    if (code == 900) {
      fields >> p.x >> p.y >> p.z;
      s.boundary.push_back(p);
    } else if (code == 400) {
      int feed = 0;
      fields >> p.x >> p.y >> p.z >> feed;
      s.points.push_back({p, feed});
    } else if (code == 300) {
      s.toolpathHeader = true;
    } else if (code == 100) {
      int value = 0, status = 0;
      fields >> value >> status;
      s.failed |= status != 0;
    }
  }
  return s;
}

class VDAEndToEndTest : public plan_test::PlanDatabaseTest {
protected:
  VDAEndToEndTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterVDAGeometryClasses();
    RegisterVDADatabaseReader();
  }

  // The raster example on the model; `returned` replaces the plan the macro returns.
  Streamed Run(const std::string& name, const std::string& extra, const std::string& returned) {
    std::ifstream in(MILLROOK_SOURCE_DIR "/examples/raster_linking.mco.in");
    std::string macro((std::istreambuf_iterator<char>(in)), {});
    macro.replace(macro.find("@MODEL@"), 7, model_.string());
    // The box of the surfaces, not the example's fixed one.
    const std::string fixedBox = "[s: \"XMin\", \"XMax\", \"YMin\", \"YMax\"], [s: \"0.0000\", \"100.0000\", \"0.0000\", \"60.0000\"]";
    macro.replace(macro.find(fixedBox), fixedBox.size(), "[s: ], [s: ]");
    macro.insert(macro.find("// Detect Top Surfaces Plan"), extra);
    if (!returned.empty()) macro.replace(macro.find("return [e: ekPlan5];"), 20, "return [e: " + returned + "];");
    std::ofstream(folder / (name + ".mco")) << macro;
    const testing_support::ToolRun run =
        testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / (name + ".mco")).string()});
    return Parse(run.out);
  }

  // The face F1 on S1 with its hole, the circle, the curve, and the copy S2 of the surface moved by T1.
  std::filesystem::path model_ = folder.Write("part.vda", ModelText());
};

TEST_F(VDAEndToEndTest, PartIsLoadedBoxedAndMachinedThroughTheEntry) {
  const auto archive = folder / "loaded.kra";
  const std::string archiver = "entity ekArchive = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], "
                               "[e: ekPlan0, GetPlanOutputByIndex(ekPlan0, 0)], [s: \"FileName\"], [s: \"\\\"" +
                               archive.string() + "\\\"\"], bDisplayDialogs);\n";
  const Streamed boxed = Run("box", archiver, "ekPlan3");

  // What the loader read, through the archive: every statement and the face's two loops.
  const CEntityKey loader = plan_test::MakeLoader(db, plan_test::Quoted(archive));
  EvaDatabaseLoaderPlan evaluator(&db, loader);
  ASSERT_TRUE(evaluator.Run(nullptr)) << "the loader of the VDA-FS file wrote no archive";
  std::map<std::int32_t, int> types;
  for (const CEntityKey key : plan_test::MembersOf(db, plan_test::GeometryOf(db, loader))) {
    if (db.GetEntityTypeNumber(key) == 5106)
      for (const CEntityKey member : plan_test::MembersOf(db, key)) ++types[db.GetEntityTypeNumber(member)];
    else
      ++types[db.GetEntityTypeNumber(key)];
  }
  EXPECT_EQ(types[8114], 2);
  EXPECT_EQ(types[8143], 1);
  EXPECT_EQ(types[8141], 2);
  EXPECT_EQ(types[124], 1);

  ASSERT_FALSE(boxed.failed) << "the box run failed";
  // S2 turned a quarter about z and moved by (10, 20): x from 8 to 11, y from 20 to 24; with the face, x from
  // 0.2 and y from -0.8. The face's surface S1 is never machined whole.
  ASSERT_FALSE(boxed.boundary.empty());
  CVector3d lo(1e300, 1e300, 0), hi(-1e300, -1e300, 0);
  for (const CVector3d& p : boxed.boundary) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
  }
  EXPECT_NEAR(lo.x, 0.2, kLoopTolerance);
  EXPECT_NEAR(hi.x, 11.0, 1e-3);
  EXPECT_NEAR(lo.y, -0.8, kLoopTolerance);
  EXPECT_NEAR(hi.y, 24.0, 1e-3);

  const Streamed machined = Run("raster", "", "");
  ASSERT_FALSE(machined.failed);
  ASSERT_TRUE(machined.toolpathHeader);
  // Judged for gouges on the face shrunk by the loops' tolerance, for stock on the face grown by it.
  const std::vector<drop_oracle::Triangle> surely = ClosedFormTriangles(kLoopTolerance);
  const std::vector<drop_oracle::Triangle> possibly = ClosedFormTriangles(-kLoopTolerance);
  const drop_oracle::Cutter ball{kBall, kBall};
  int cutting = 0;
  for (const Streamed::Point& point : machined.points) {
    if (point.feed < 1 || point.feed > 3) continue;
    if (const std::optional<double> drop = drop_oracle::Drop(ball, point.p.x, point.p.y, surely)) {
      EXPECT_GE(point.p.z, *drop - kHeightTolerance) << "gouge at " << point.p.x << ", " << point.p.y;
    }
    if (point.feed != 2) continue;
    if (const std::optional<double> drop = drop_oracle::Drop(ball, point.p.x, point.p.y, possibly)) {
      ++cutting;
      EXPECT_LE(point.p.z, *drop + kHeightTolerance) << "stock left at " << point.p.x << ", " << point.p.y;
    }
  }
  EXPECT_GT(cutting, 10);
}

}  // namespace
