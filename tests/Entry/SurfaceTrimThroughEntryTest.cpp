// Machining plans that keep their passes clear of protected surfaces, run through the kernel's entry: a block
// and a boss, the boss alone as the protected surfaces (the raster plans machine the block alone, so that their
// passes run through the boss). The streamed cutting moves are judged by a drop of
// the ball, grown by the trimming thickness, over every protected triangle: kept clear of the boss (keep
// exterior), or touching it (keep interior, within the extension and tolerance of a piece end).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "abi/EntryAbi.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/support/TempFolder.h"


namespace {

using streamed::Event;
constexpr double kBall = 3.0;
constexpr double kOver = 0.5;
constexpr double kResolution = 0.5;
// A kept piece may run on past its last touching point by the extension (1) plus the bisection tolerance.
constexpr double kPieceEndReach = 1.0 + 0.1 + kResolution;

void AddBox(std::vector<drop_oracle::Triangle>& out, double x0, double y0, double z0, double x1, double y1, double z1) {
  const double c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
  const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  for (const auto& t : f) {
    drop_oracle::Triangle tri;
    for (int k = 0; k < 3; ++k) tri.p[k] = CVector3f(float(c[t[k]][0]), float(c[t[k]][1]), float(c[t[k]][2]));
    out.push_back(tri);
  }
}

void WriteStl(const std::filesystem::path& path, const std::vector<drop_oracle::Triangle>& triangles) {
  std::ofstream stl(path);
  stl << "solid model\n";
  for (const auto& t : triangles) {
    stl << "facet normal 0 0 0\nouter loop\n";
    for (const auto& p : t.p) stl << "vertex " << p.x << " " << p.y << " " << p.z << "\n";
    stl << "endloop\nendfacet\n";
  }
  stl << "endsolid model\n";
}

struct TrimCase {
  const char* name;
  int passesType;   // 5124 raster, 5174 waterline
  int linkingType;  // 5163 raster linking, 5148 waterline linking
  const char* names;
  const char* values;
  bool keepExterior;
  bool bossMachined;  // the machined surfaces hold the boss as well as the block
};

// The tool: a 6 mm ball with 3 mm of flute under a 10 mm shank, so that beside the boss the shank meets it.
constexpr double kFlute = 3.0, kShank = 5.0;
constexpr const char* kToolNames =
    "\"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"ContactAngleLo\", \"ContactAngleHi\", \"PosContactOnly\", "
    "\"ToolBodyLength\", \"ToolFluteLength\", \"ToolShankDiameter\", \"ToolCutterDiameter\", \"ToolThickness\", "
    "\"ToolHolderThickness\", \"OverThickness\", \"EnableTrimToSurfaces\"";
constexpr const char* kToolValues =
    "\"3\", \"-1\", \"60\", \"0\", \"90\", \"false\", \"100\", \"3\", \"10\", \"6\", \"0\", \"0\", \"0.5\"";

class SurfaceTrimRun : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    AddBox(boss_, 40, 20, 10, 60, 40, 20);
    AddBox(block_, 0, 0, 0, 100, 60, 10);
  }

  // The cutting points of the linked toolpath, sampled every resolution along the cutting moves.
  std::vector<CVector3d> Run(const TrimCase& c, bool trim, const std::string& edit = "") {
    std::vector<drop_oracle::Triangle> machined = block_;
    if (c.bossMachined) machined.insert(machined.end(), boss_.begin(), boss_.end());
    WriteStl(folder_.path() / "block.stl", machined);
    WriteStl(folder_.path() / "boss.stl", boss_);
    const auto load = [&](const std::string& var, const char* file) {
      return "entity " + var + "0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
             (folder_.path() / file).string() + "\\\"\"], bDisplayDialogs);\n" + "entity " + var +
             "1 = CreatePlan(5155, [s: \"Entities\"], [e: " + var + "0], [s: ], [s: ], bDisplayDialogs);\n" +
             "entity " + var + " = CreatePlan(5156, [s: \"Geometry\"], [e: " + var + "1], [s: ], [s: ], bDisplayDialogs);\n";
    };
    std::ostringstream macro;
    macro << "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
          << "bool bDisplayDialogs = false;\n"
          << load("ekBlock", "block.stl") << load("ekBoss", "boss.stl")
          << "entity ekBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekBlock], [s: \"XMin\", \"XMax\", \"YMin\", "
             "\"YMax\"], [s: \"0\", \"100\", \"0\", \"60\"], bDisplayDialogs);\n"
          << "entity ekPasses = CreatePlan(" << c.passesType
          << ", [s: \"ConstraintBoundaries\", \"Surfaces\", \"ProtectedSurfaces\"], [e: ekBox, ekBlock, ekBoss], [s: "
          << kToolNames << ", " << c.names << "], [s: " << kToolValues << ", " << (trim ? "\"true\"" : "\"false\"")
          << ", " << c.values << "], bDisplayDialogs);\n"
          << (edit.empty() ? "entity ekLinked = ekPasses;\n" : edit)
          << "entity ekLink = CreatePlan(" << c.linkingType
          << ", [s: \"MachiningPasses\"], [e: ekLinked], [s: \"LinkSafeZ\", \"LinkZClearance\"], [s: \"60\", "
             "\"60\"], bDisplayDialogs);\nreturn ekLink;\n}\n";
    const auto path = folder_.path() / (std::string(c.name) + (trim ? "" : "Untrimmed") + std::to_string(edit.size()) + ".mco");
    std::ofstream(path) << macro.str();
    streamed::Events().clear();
    const std::string narrow = path.string();
    const std::u16string wide(narrow.begin(), narrow.end());
    entry(wide.c_str(), streamed::Collect);
    const std::vector<Event>& events = streamed::Events();
    EXPECT_FALSE(events.empty());
    for (const Event& e : events) EXPECT_NE(e.code, CallbackCode::Status) << "the run reported a status";
    if (!events.empty()) {
      EXPECT_EQ(events.back().code, CallbackCode::ToolpathEnd);
    }
    std::vector<CVector3d> points;
    const CVector3d* previous = nullptr;
    for (const Event& e : events) {
      const bool position = e.code == CallbackCode::Point || e.code == CallbackCode::Arc;
      if (position && e.feed == 2) {
        const CVector3d d = previous ? e.point - *previous : CVector3d();
        const int n = e.code == CallbackCode::Point && previous
                          ? std::max(1, int(std::sqrt(d.Dot(d)) / kResolution)) : 1;
        for (int k = 1; k <= n; ++k) points.push_back(n == 1 ? e.point : *previous + d * (double(k) / n));
      }
      if (position) previous = &e.point;
      if (e.code == CallbackCode::RapidBreak) previous = nullptr;
    }
    return points;
  }

  // The ball grown by t, its tip lowered by t, meets a boss triangle.
  static bool BallTouches(const CVector3d& p, double t) {
    const std::optional<double> drop = drop_oracle::Drop(drop_oracle::Cutter{kBall + t, kBall + t}, p.x, p.y, boss_);
    return drop && *drop > p.z - t + 1e-6;
  }
  // The shank above the flute, grown by t: with the plan's own tool, all that counts when keeping the exterior.
  static bool ShankTouches(const CVector3d& p, double t) {
    const std::optional<double> drop = drop_oracle::Drop(drop_oracle::Cutter{kShank + t, 0.0}, p.x, p.y, boss_);
    return drop && *drop > p.z + kFlute - t + 1e-6;
  }
  static bool Touches(const TrimCase& c, const CVector3d& p, double t) {
    return c.keepExterior ? ShankTouches(p, t) : BallTouches(p, t) || ShankTouches(p, t);
  }

  TempFolder folder_;
  static std::vector<drop_oracle::Triangle> block_, boss_;
};
std::vector<drop_oracle::Triangle> SurfaceTrimRun::block_, SurfaceTrimRun::boss_;

class SurfaceTrimThroughEntry : public SurfaceTrimRun, public ::testing::WithParamInterface<TrimCase> {};
using EditPlansThroughEntry = SurfaceTrimRun;
using LevelByLevelThroughEntry = SurfaceTrimRun;

const TrimCase kCases[] = {
    {"RasterAfterPassesKeepInterior", 5124, 5163,
     "\"RasterAngle\", \"MachStepover\", \"SurfaceTrimKeepExterior\", \"TrimToSurfaceSimultanious\"",
     "\"0\", \"2\", \"false\", \"false\"", false, false},
    {"RasterWhileStoringKeepInterior", 5124, 5163,
     "\"RasterAngle\", \"MachStepover\", \"SurfaceTrimKeepExterior\", \"TrimToSurfaceSimultanious\"",
     "\"0\", \"2\", \"false\", \"true\"", false, false},
    {"RasterAfterPassesKeepExterior", 5124, 5163,
     "\"RasterAngle\", \"MachStepover\", \"SurfaceTrimKeepExterior\", \"TrimToSurfaceSimultanious\"",
     "\"0\", \"2\", \"true\", \"false\"", true, false},
    {"RasterWhileStoringKeepExterior", 5124, 5163,
     "\"RasterAngle\", \"MachStepover\", \"SurfaceTrimKeepExterior\", \"TrimToSurfaceSimultanious\"",
     "\"0\", \"2\", \"true\", \"true\"", true, false},
    {"WaterlinePerZLevel", 5174, 5148, "\"Stepdown\", \"SurfaceTrimKeepExterior\", \"TrimToSurfacePerZLevel\"",
     "\"2\", \"false\", \"true\"", false, true},
};

// Kept points are on the kept side (within a piece end's reach for the touching side), and every point of
// the untrimmed toolpath clearly on the kept side has a kept point beside it: nothing is lost.
TEST_P(SurfaceTrimThroughEntry, KeepsTheSideTheModeAsksAndLosesNothingOfIt) {
  const TrimCase& c = GetParam();
  const std::vector<CVector3d> kept = Run(c, true);
  const std::vector<CVector3d> all = Run(c, false);
  ASSERT_GT(kept.size(), 20u) << "nothing was kept";
  ASSERT_GT(all.size(), kept.size()) << "nothing was trimmed";
  constexpr double kMargin = 0.3;
  int wrong = 0;
  for (const CVector3d& p : kept) {
    const bool ok = c.keepExterior ? !Touches(c, p, kOver - kMargin) : Touches(c, p, kOver + kPieceEndReach);
    if (!ok && ++wrong <= 5) ADD_FAILURE() << c.name << ": kept " << p.x << ", " << p.y << ", " << p.z;
  }
  EXPECT_EQ(wrong, 0);
  int lost = 0;
  for (const CVector3d& p : all) {
    const bool keep = c.keepExterior ? !Touches(c, p, kOver + kPieceEndReach + kMargin) : Touches(c, p, kOver - kMargin);
    if (!keep) continue;
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const CVector3d& q) {
      const CVector3d d = q - p;
      return d.Dot(d) <= (kResolution + kMargin) * (kResolution + kMargin);
    });
    if (!near && ++lost <= 5) ADD_FAILURE() << c.name << ": lost " << p.x << ", " << p.y << ", " << p.z;
  }
  EXPECT_EQ(lost, 0);
}

// An edit plan over the untrimmed raster plan trims its passes instead, keeping them (or, moved to a primary
// output, the trimmed-out rest) for the raster linking plan: together they are the raster plan's passes.
TEST_F(EditPlansThroughEntry, KeepTheSameAndMoveTheRestToAnOutputOfItsOwn) {
  const TrimCase& c = kCases[0];
  const std::vector<CVector3d> direct = Run(c, true);
  const std::string edit =
      "entity ekEdit = CreatePlan(5151, [s: \"MachiningPassesIn\", \"ProtectedSurfaces\"], [e: ekPasses, ekBoss], "
      "[s: \"EnableTrimToSurfaces\", \"OverThickness\", \"TrimToSurfaceSimultanious\"], [s: \"true\", \"0.5\", "
      "\"false\"], bDisplayDialogs);\n";
  const std::vector<CVector3d> kept = Run(c, false, edit + "entity ekLinked = ekEdit;\n");
  const std::vector<CVector3d> rest =
      Run(c, false,
          edit + "entity ekLinked = CreatePlan(5208, [s: \"SourcePlan\"], [e: ekEdit], [s: \"OutputID\"], [s: "
                 "\"7346\"], bDisplayDialogs);\n");
  const std::vector<CVector3d> all = Run(c, false);
  ASSERT_GT(kept.size(), 20u);
  ASSERT_GT(rest.size(), 20u);
  int wrong = 0;
  for (const CVector3d& p : kept)
    if (!Touches(c, p, kOver + kPieceEndReach) && ++wrong <= 5) ADD_FAILURE() << "kept " << p.x << ", " << p.y;
  for (const CVector3d& p : rest)
    if (Touches(c, p, kOver - 0.3) && ++wrong <= 5) ADD_FAILURE() << "trimmed out " << p.x << ", " << p.y;
  EXPECT_EQ(wrong, 0);
  // Every point of the raster plan is in one of the two.
  int lost = 0;
  for (const CVector3d& p : all) {
    const auto near = [&](const std::vector<CVector3d>& points) {
      return std::any_of(points.begin(), points.end(), [&](const CVector3d& q) {
        const CVector3d d = q - p;
        return d.Dot(d) <= 0.8 * 0.8;
      });
    };
    if (!near(kept) && !near(rest) && ++lost <= 5) ADD_FAILURE() << "lost " << p.x << ", " << p.y;
  }
  EXPECT_EQ(lost, 0);
  EXPECT_NEAR(double(kept.size()), double(direct.size()), 0.05 * double(direct.size()));
}

// Trimming the raster plan's passes to a smaller box keeps the cutter centre inside it, and all of the passes
// that were inside.
TEST_F(EditPlansThroughEntry, TrimToBoundariesKeepsThePassesInsideTheBox) {
  const TrimCase& c = kCases[0];
  const std::string edit =
      "entity ekInner = CreatePlan(5157, [s: \"Surfaces\"], [e: ekBlock], [s: \"XMin\", \"XMax\", \"YMin\", "
      "\"YMax\"], [s: \"20\", \"80\", \"10\", \"50\"], bDisplayDialogs);\n"
      "entity ekLinked = CreatePlan(5142, [s: \"MachiningPassesIn\", \"TrimBoundaries\"], [e: ekPasses, ekInner], "
      "[s: \"EnableTrimToBoundaries\", \"KeepExteriorOfPasses\"], [s: \"true\", \"false\"], bDisplayDialogs);\n";
  const std::vector<CVector3d> kept = Run(c, false, edit);
  const std::vector<CVector3d> all = Run(c, false);
  ASSERT_GT(kept.size(), 20u);
  ASSERT_GT(all.size(), kept.size());
  const auto inside = [](const CVector3d& p, double margin) {
    return p.x >= 20 + margin && p.x <= 80 - margin && p.y >= 10 + margin && p.y <= 50 - margin;
  };
  int wrong = 0, lost = 0;
  for (const CVector3d& p : kept)
    if (!inside(p, -0.05) && ++wrong <= 5) ADD_FAILURE() << "kept " << p.x << ", " << p.y;
  for (const CVector3d& p : all) {
    if (!inside(p, 0.5)) continue;
    const bool near = std::any_of(kept.begin(), kept.end(), [&](const CVector3d& q) {
      const CVector3d d = q - p;
      return d.Dot(d) <= 0.8 * 0.8;
    });
    if (!near && ++lost <= 5) ADD_FAILURE() << "lost " << p.x << ", " << p.y;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(lost, 0);
}

// Level by level the waterline plan keeps the very toolpath it keeps with a drop of the cutter at every point.
TEST_F(LevelByLevelThroughEntry, KeepsTheToolpathADropAtEveryPointKeeps) {
  TrimCase everyPoint = kCases[4];
  everyPoint.name = "WaterlineEveryPoint";
  everyPoint.values = "\"2\", \"false\", \"false\"";
  const std::vector<CVector3d> levels = Run(kCases[4], true);
  const std::vector<CVector3d> points = Run(everyPoint, true);
  ASSERT_GT(levels.size(), 20u);
  ASSERT_EQ(levels.size(), points.size());
  int differ = 0;
  for (std::size_t i = 0; i < levels.size(); ++i)
    if (!(levels[i] == points[i]) && ++differ <= 5)
      ADD_FAILURE() << "point " << i << ": " << levels[i].x << ", " << levels[i].y << ", " << levels[i].z << " against "
                    << points[i].x << ", " << points[i].y << ", " << points[i].z;
  EXPECT_EQ(differ, 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceTrimThroughEntry, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
