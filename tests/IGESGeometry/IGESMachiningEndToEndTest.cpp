// An IGES file of a B-spline dome and a trimmed plate with a round hole machined through the kernel's entry
// (kernel-run) with the main program's raster macro: the loader reads the file, the top surfaces are the dome
// and the trimmed plate, they are tessellated, boxed and machined to the end of the toolpath. Every cutting
// point lies at the height of a brute-force drop of the ball on the exact surfaces within the tessellation and
// step tolerances, and none rides over the hole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "IGESCurveFile.h"
#include "../Plans/DatabasePlanTestSupport.h"
#include "support/ToolRun.h"
#include "tests/Machining/DropCutterOracle.h"

using iges_testing::Curve;
using iges_testing::File;

namespace {

constexpr double kBall = 3.0;
constexpr double kTolerance = 0.02;      // the tessellation plan's default
constexpr double kStepTolerance = 0.02;  // the raster plan's default StepMachTolerance

// The dome: a biquadratic Bezier patch over x, y 0..40, its corners at 0, its edge midpoints 8 and its centre
// 24 high (10 at the top).
constexpr double kDomeHeights[3][3] = {{0, 8, 0}, {8, 24, 8}, {0, 8, 0}};

CVector3d Dome(double u, double v) {
  const double bu[3] = {(1 - u) * (1 - u), 2 * u * (1 - u), u * u};
  const double bv[3] = {(1 - v) * (1 - v), 2 * v * (1 - v), v * v};
  double z = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) z += bu[i] * bv[j] * kDomeHeights[i][j];
  return {40 * u, 40 * v, z};
}

std::string DomeRecord() {
  std::string record = "128,2,2,2,2,0,0,1,0,0,0.,0.,0.,1.,1.,1.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,1.,1.,1.,1.,";
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      record += std::to_string(20 * i) + ".," + std::to_string(20 * j) + ".," +
                std::to_string(static_cast<int>(kDomeHeights[i][j])) + ".,";
  return record + "0.,1.,0.,1.;";
}

// The plate: x 50..90, y 0..40 at height 1, a hole of radius 6 round (70, 20) cut by a circle in its (u, v).
constexpr double kPlateX = 50, kPlateY = 0, kPlateSize = 40, kPlateZ = 1;
constexpr double kHoleU = 0.5, kHoleV = 0.5, kHoleRadius = 0.15;

// D1 the dome, D3 the plate's plane, D5 the circle in its (u, v), D7 the circle as a curve on the plate, D9 the
// trimmed plate: its outer boundary the plane's own, one hole.
File Model() {
  File file;
  file.entities = {Curve(128, DomeRecord()),
                   Curve(128, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,50.,0.,1.,90.,0.,1.,"
                              "50.,40.,1.,90.,40.,1.,0.,1.,0.,1.;"),
                   Curve(100, "100,0.,0.5,0.5,0.65,0.5,0.65,0.5;"),
                   Curve(142, "142,0,3,5,0,1;"),
                   Curve(144, "144,3,0,1,0,7;")};
  file.entities[1].directory.status = "00010000";
  file.entities[2].directory.status = "00010500";
  file.entities[3].directory.status = "00010000";
  return file;
}

// The ball's tip height over the plate in closed form: at the plate's height on material, over the hole or
// beyond an edge on the nearest material point within its radius.
std::optional<double> PlateDrop(double x, double y) {
  double distance = 0;
  const double dx = std::max({kPlateX - x, 0.0, x - (kPlateX + kPlateSize)});
  const double dy = std::max({kPlateY - y, 0.0, y - (kPlateY + kPlateSize)});
  const double rho = std::hypot(x - (kPlateX + kHoleU * kPlateSize), y - (kPlateY + kHoleV * kPlateSize));
  if (dx > 0 || dy > 0)
    distance = std::hypot(dx, dy);
  else if (rho < kHoleRadius * kPlateSize)
    distance = kHoleRadius * kPlateSize - rho;
  if (distance > kBall) return std::nullopt;
  return kPlateZ - kBall + std::sqrt(kBall * kBall - distance * distance);
}

bool InHole(double x, double y, double margin) {
  return std::hypot(x - (kPlateX + kHoleU * kPlateSize), y - (kPlateY + kHoleV * kPlateSize)) <
         kHoleRadius * kPlateSize - margin;
}

// The dome as 160 x 160 cells of two triangles.
std::vector<drop_oracle::Triangle> DomeSampling() {
  std::vector<drop_oracle::Triangle> out;
  constexpr int n = 160;
  auto P = [&](int a, int b) {
    const CVector3d p = Dome(static_cast<double>(a) / n, static_cast<double>(b) / n);
    return CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      out.push_back(drop_oracle::Triangle{{P(i, j), P(i + 1, j), P(i + 1, j + 1)}});
      out.push_back(drop_oracle::Triangle{{P(i, j), P(i + 1, j + 1), P(i, j + 1)}});
    }
  return out;
}

// The triangles whose xy box comes within the ball's radius of each 2 mm cell.
class TriangleBuckets {
public:
  explicit TriangleBuckets(const std::vector<drop_oracle::Triangle>& triangles) {
    for (const drop_oracle::Triangle& t : triangles) {
      float x0 = t.p[0].x, x1 = x0, y0 = t.p[0].y, y1 = y0;
      for (const CVector3f& p : t.p) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      for (int i = Cell(x0 - kBall); i <= Cell(x1 + kBall); ++i)
        for (int j = Cell(y0 - kBall); j <= Cell(y1 + kBall); ++j) cells_[{i, j}].push_back(t);
    }
  }
  std::optional<double> Drop(double x, double y) const {
    const auto found = cells_.find({Cell(x), Cell(y)});
    if (found == cells_.end()) return std::nullopt;
    return drop_oracle::Drop(drop_oracle::Cutter{kBall, kBall}, x, y, found->second);
  }

private:
  static int Cell(double c) { return static_cast<int>(std::floor(c / 2.0)); }
  std::map<std::pair<int, int>, std::vector<drop_oracle::Triangle>> cells_;
};

struct Move {
  CVector3d p;
  int feed;
};

class IGESMachiningEndToEndTest : public plan_test::PlanDatabaseTest {};

TEST_F(IGESMachiningEndToEndTest, RasterMacroMachinesTheDomeAndTheTrimmedPlate) {
  const auto model = folder / "part.igs";
  std::ofstream(model, std::ios::binary) << Model().Text();
  std::ifstream in(MILLROOK_SOURCE_DIR "/examples/raster_linking.mco.in");
  std::string macro((std::istreambuf_iterator<char>(in)), {});
  macro.replace(macro.find("@MODEL@"), 7, model.string());
  std::ofstream(folder / "part.mco") << macro;
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / "part.mco").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;

  std::vector<Move> moves;
  bool status = false;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    status |= line.rfind("100 ", 0) == 0;
    if (line.rfind("400 ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    Move move;
    fields >> move.p.x >> move.p.y >> move.p.z >> move.feed;
    moves.push_back(move);
  }
  EXPECT_FALSE(status) << run.out.substr(0, 2000);
  EXPECT_NE(run.out.find("\n700"), std::string::npos);

  const TriangleBuckets dome(DomeSampling());
  int cutting = 0, onHole = 0, onDome = 0, onPlate = 0;
  double worstLow = 0, worstHigh = 0;
  for (const Move& move : moves) {
    if (move.feed < 1 || move.feed > 3) continue;
    if (move.feed == 2 && InHole(move.p.x, move.p.y, kBall + 0.1) && move.p.z > kPlateZ - 0.5) ++onHole;
    std::optional<double> drop = dome.Drop(move.p.x, move.p.y);
    const std::optional<double> plate = PlateDrop(move.p.x, move.p.y);
    if (plate) drop = drop ? std::max(*drop, *plate) : plate;
    if (!drop) continue;
    worstLow = std::max(worstLow, *drop - move.p.z);
    if (move.feed == 2) {
      ++cutting;
      worstHigh = std::max(worstHigh, move.p.z - *drop);
      if (move.p.x < 40 && move.p.z > 2) ++onDome;
      if (move.p.x > 50 && std::abs(move.p.z - kPlateZ) < 1e-3) ++onPlate;
    }
  }
  std::printf("%d cutting points (%d on the dome, %d on the plate), deepest %.5f below and highest %.5f above "
              "the exact drop\n",
              cutting, onDome, onPlate, worstLow, worstHigh);
  EXPECT_GT(cutting, 100) << run.out.substr(0, 3000) << run.err.substr(0, 3000);
  EXPECT_GT(onDome, 20);
  EXPECT_GT(onPlate, 20);
  EXPECT_EQ(onHole, 0);
  EXPECT_LE(worstLow, kTolerance + kStepTolerance + 1e-3);
  EXPECT_LE(worstHigh, kTolerance + kStepTolerance + 1e-3);
}

}  // namespace
