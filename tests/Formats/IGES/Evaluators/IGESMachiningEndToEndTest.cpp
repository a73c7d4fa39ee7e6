// An IGES part of trimmed NURBS surfaces machined through the kernel's entry (kernel-run) with the main
// program's raster macro: a 100 x 60 mm bicubic plate with a raised bump, trimmed by a 144 whose outer
// boundary is a curve on it given in parameter space (126) and model space (102) and whose two round holes are
// curves on it in parameter space, and a rational fillet strip beside it. The loader reads the file, the top
// surfaces are the trimmed plate and the strip, they are tessellated, boxed and machined. The streamed box is
// the closed-form box, and every cutting point lies at the height of a brute-force drop of the ball on the
// exact surfaces (the test's own evaluation of the NURBS) within the tessellation and step tolerances; none
// rides on the plate inside a hole.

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

#include "IGESBRepBox.h"
#include "IGESNurbsPart.h"
#include "tests/Plans/DatabasePlanTestSupport.h"
#include "support/ToolRun.h"
#include "tests/Machining/DropCutterOracle.h"

using namespace iges_testing::nurbs_part;

namespace {

constexpr double kBall = 3.0;
constexpr double kTolerance = 0.02;      // the tessellation plan's default
constexpr double kStepTolerance = 0.02;  // the raster plan's default StepMachTolerance
constexpr double kThickness = 0.5;       // the macro's ToolThickness

// The plate as 200 x 120 cells of two triangles, the vertices inside a hole moved out onto its rim and the
// triangles wholly inside left out, the rims as fine polylines; the strip as 90 x 60 cells.
std::vector<drop_oracle::Triangle> ExactSampling() {
  std::vector<drop_oracle::Triangle> out;
  auto F = [](const CVector3d& p) {
    return CVector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
  };
  struct Vertex {
    CVector3f p;
    bool inside;
  };
  auto PlateVertex = [&](int a, int b) {
    double x = kPlateLength * a / 200, y = kPlateWidth * b / 120;
    bool inside = false;
    for (const CVector2d& centre : kHoles) {
      const double rho = std::hypot(x - centre.x, y - centre.y);
      if (rho < kHoleRadius) {
        inside = true;
        if (rho > 0) x = centre.x + (x - centre.x) * kHoleRadius / rho, y = centre.y + (y - centre.y) * kHoleRadius / rho;
      }
    }
    return Vertex{F(Plate(x / kPlateLength, y / kPlateWidth)), inside};
  };
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 120; ++j) {
      const Vertex a = PlateVertex(i, j), b = PlateVertex(i + 1, j), c = PlateVertex(i + 1, j + 1), d = PlateVertex(i, j + 1);
      if (!(a.inside && b.inside && c.inside)) out.push_back(drop_oracle::Triangle{{a.p, b.p, c.p}});
      if (!(a.inside && c.inside && d.inside)) out.push_back(drop_oracle::Triangle{{a.p, c.p, d.p}});
    }
  for (const CVector2d& centre : kHoles)
    for (int k = 0; k < 720; ++k) {
      auto Rim = [&](int step) {
        const double angle = 2 * kPi * step / 720;
        return F(Plate((centre.x + kHoleRadius * std::cos(angle)) / kPlateLength,
                       (centre.y + kHoleRadius * std::sin(angle)) / kPlateWidth));
      };
      out.push_back(drop_oracle::Triangle{{Rim(k), Rim(k + 1), Rim(k + 1)}});
    }
  for (int i = 0; i < 90; ++i)
    for (int j = 0; j < 60; ++j) {
      auto P = [&](int a, int b) { return F(Strip(kPi / 2 * a / 90, kPlateWidth * b / 60)); };
      out.push_back(drop_oracle::Triangle{{P(i, j), P(i + 1, j), P(i + 1, j + 1)}});
      out.push_back(drop_oracle::Triangle{{P(i, j), P(i + 1, j + 1), P(i, j + 1)}});
    }
  return out;
}

// The toolpath's tolerance: the tessellation's and the passes' together.
constexpr double kAllowed = kTolerance + kStepTolerance;

// The machining ball grown by the thickness the macro leaves.
constexpr double kReach = kBall + kThickness;

// The triangles whose xy box comes within the reach (with its tolerance) of each 2 mm cell, by index.
class TriangleBuckets {
public:
  explicit TriangleBuckets(std::vector<drop_oracle::Triangle> triangles) : triangles_(std::move(triangles)) {
    constexpr double reach = kReach + kAllowed;
    for (std::size_t index = 0; index < triangles_.size(); ++index) {
      const drop_oracle::Triangle& t = triangles_[index];
      float x0 = t.p[0].x, x1 = x0, y0 = t.p[0].y, y1 = y0;
      for (const CVector3f& p : t.p) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      for (int i = Cell(x0 - reach); i <= Cell(x1 + reach); ++i)
        for (int j = Cell(y0 - reach); j <= Cell(y1 + reach); ++j) cells_[{i, j}].push_back(index);
    }
  }
  // The tip height at which a ball of the given radius, its centre the thickness and `grow` further from the
  // surfaces than the machining ball's, touches them, as the machining ball's tip height; nothing where no
  // surface is within reach.
  std::optional<double> Drop(double x, double y, double grow) const {
    const auto found = cells_.find({Cell(x), Cell(y)});
    if (found == cells_.end()) return std::nullopt;
    std::vector<drop_oracle::Triangle> near;
    for (std::size_t index : found->second) near.push_back(triangles_[index]);
    const double radius = kReach + grow;
    const std::optional<double> tip = drop_oracle::Drop(drop_oracle::Cutter{radius, radius}, x, y, near);
    if (!tip) return std::nullopt;
    return *tip + radius - kBall;
  }

private:
  static int Cell(double c) { return static_cast<int>(std::floor(c / 2.0)); }
  std::vector<drop_oracle::Triangle> triangles_;
  std::map<std::pair<int, int>, std::vector<std::size_t>> cells_;
};

struct Move {
  CVector3d p;
  int feed;
};

class IGESMachiningEndToEndTest : public plan_test::PlanDatabaseTest {
protected:
  // Runs the main program's raster macro over the part, returning the plan `returned`; the streamed lines.
  std::string RunRaster(const std::filesystem::path& model, const std::string& returned) {
    std::ifstream in(MILLROOK_SOURCE_DIR "/tests/data/main/macros/temp_Raster.mco");
    std::string macro((std::istreambuf_iterator<char>(in)), {});
    const std::string placeholder = "/home/user/.local/share/Quarrow/temp.stl";
    macro.replace(macro.find(placeholder), placeholder.size(), model.string());
    macro.replace(macro.find("return [e: ekPlan5];"), 20, "return [e: " + returned + "];");
    // The box plan boxes the surfaces rather than the main program's fixed rectangle, and the passes may
    // rise over the bump.
    auto replace = [&](const std::string& from, const std::string& to) {
      ASSERT_NE(macro.find(from), std::string::npos) << from;
      macro.replace(macro.find(from), from.size(), to);
    };
    replace(R"([s: "XMin", "XMax", "YMin", "YMax"], [s: "0.0000", "100.0000", "0.0000", "80.0000"])", "[s: ], [s: ]");
    replace(R"("-19.5000", "0.0000")", R"("-19.5000", "60.0000")");
    std::ofstream(folder / "temp_Raster.mco") << macro;
    const testing_support::ToolRun run = testing_support::RunTool(
        KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / "temp_Raster.mco").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("\n100 "), std::string::npos) << "a plan failed:\n" << run.out.substr(0, 3000);
    return run.out;
  }
};

TEST_F(IGESMachiningEndToEndTest, RasterMacroBoxesAndMachinesTheTrimmedNurbsPart) {
  const auto model = folder / "part.igs";
  std::ofstream(model, std::ios::binary) << NurbsPart().Text();

  // The box: the plate and the strip span x 0..110, y 0..60.
  {
    const std::string out = RunRaster(model, "ekPlan3");
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    int points = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("900 ", 0) != 0) continue;
      std::istringstream fields(line.substr(4));
      CVector3d p;
      fields >> p.x >> p.y >> p.z;
      ++points;
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x), ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
    ASSERT_GT(points, 0) << out.substr(0, 3000);
    EXPECT_NEAR(xmin, 0, kTolerance);
    EXPECT_NEAR(xmax, 110, kTolerance);
    EXPECT_NEAR(ymin, 0, kTolerance);
    EXPECT_NEAR(ymax, 60, kTolerance);
  }

  const std::string out = RunRaster(model, "ekPlan5");
  EXPECT_NE(out.find("\n700"), std::string::npos);
  std::vector<Move> moves;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("400 ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    Move move;
    fields >> move.p.x >> move.p.y >> move.p.z >> move.feed;
    moves.push_back(move);
  }
  const TriangleBuckets exact(ExactSampling());
  // A gouge: the ball comes closer to the surfaces than the thickness less the tolerance, so that the ball
  // shrunk by the tolerance about the same centre meets them. Riding high: the cutting ball stays further than
  // the thickness and the tolerance, so that the ball grown by the tolerance does not reach them.
  int cutting = 0, onBump = 0, onStrip = 0;
  double worstLow = -1e9, worstHigh = -1e9;
  for (const Move& move : moves) {
    if (move.feed < 1 || move.feed > 3) continue;
    if (const std::optional<double> shrunk = exact.Drop(move.p.x, move.p.y, -kAllowed))
      worstLow = std::max(worstLow, *shrunk - move.p.z);
    if (move.feed != 2) continue;
    ++cutting;
    const std::optional<double> grown = exact.Drop(move.p.x, move.p.y, kAllowed);
    if (grown) worstHigh = std::max(worstHigh, move.p.z - *grown);
    if (move.p.x > 40 && move.p.x < 60 && move.p.y > 20 && move.p.y < 40) ++onBump;
    if (move.p.x > 101) ++onStrip;
  }
  // Along the cutting moves, no contact on the plate inside a hole where the ball fits through it.
  int overHole = 0, onHole = 0;
  for (std::size_t i = 1; i < moves.size(); ++i) {
    if (moves[i].feed != 2) continue;
    for (int k = 0; k <= 20; ++k) {
      const CVector3d p = moves[i - 1].p + (moves[i].p - moves[i - 1].p) * (k / 20.0);
      if (!InHole(p.x, p.y, kReach + 0.1)) continue;
      ++overHole;
      if (p.z > Plate(p.x / kPlateLength, p.y / kPlateWidth).z - 0.5) ++onHole;
    }
  }
  std::printf("%d cutting points (%d on the bump, %d on the strip), %d samples over a hole; the worst "
              "%.5f deeper and %.5f higher than the tolerance allows (negative: within it)\n",
              cutting, onBump, onStrip, overHole, worstLow, worstHigh);
  EXPECT_GT(cutting, 1000) << out.substr(0, 3000);
  EXPECT_GT(onBump, 50);
  EXPECT_GT(onStrip, 50);
  EXPECT_GT(overHole, 100);
  EXPECT_EQ(onHole, 0);
  EXPECT_LE(worstLow, 1e-3);
  EXPECT_LE(worstHigh, 1e-3);
}

// A B-rep box of 10 mm at the origin, a sphere (158) of radius 5 about (30, 5, 0), and a flat 10 mm square
// defined at y 30..40 and placed by a subfigure instance at x 50..60, y 0..10, 2 high, through the main
// program's raster macro (examples/raster_linking.mco.in): cutting moves ride on the box's top, the sphere's
// crown and the placed square, never above the box nor on the definition's own square.
TEST_F(IGESMachiningEndToEndTest, RasterMacroMachinesABRepBoxASphereAndASubfigureCopy) {
  using iges_testing::brep_box::BoxSolid;
  using iges_testing::brep_box::Piece;
  iges_testing::File file = BoxSolid();
  const int first = static_cast<int>(2 * file.entities.size() + 1);
  file.entities.push_back(Piece(128, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,30.,0.,10.,30.,"
                                     "0.,0.,40.,0.,10.,40.,0.,0.,1.,0.,1.;"));
  // The definition's entities depend on it physically, as CAD systems write them.
  file.entities.back().directory.status = "00010000";
  file.entities.push_back(Piece(308, "308,0,6HSQUARE,1," + std::to_string(first) + ";"));
  file.entities.back().directory.status = "00000200";
  file.entities.push_back(Piece(408, "408," + std::to_string(first + 2) + ",50.,-30.,2.,1.;"));
  file.entities.push_back(Piece(158, "158,5.,30.,5.,0.;"));
  const auto model = folder / "assembly.igs";
  std::ofstream(model, std::ios::binary) << file.Text();
  std::ifstream in(MILLROOK_SOURCE_DIR "/examples/raster_linking.mco.in");
  std::string macro((std::istreambuf_iterator<char>(in)), {});
  macro.replace(macro.find("@MODEL@"), 7, model.string());
  std::ofstream(folder / "assembly.mco") << macro;
  const testing_support::ToolRun run =
      testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / "assembly.mco").string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("\n100 "), std::string::npos) << run.out.substr(0, 3000);
  int onBox = 0, onCrown = 0, onCopy = 0, onDefinition = 0, aboveBox = 0;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("400 ", 0) != 0) continue;
    std::istringstream fields(line.substr(4));
    Move move;
    fields >> move.p.x >> move.p.y >> move.p.z >> move.feed;
    if (move.feed != 2) continue;
    const CVector3d& p = move.p;
    onBox += p.x > -0.1 && p.x < 10.1 && p.y > 1 && p.y < 9 && std::abs(p.z - 10) < 0.05;
    // Over the box nothing stands higher than its top: the planes of its faces are no surfaces of their own.
    aboveBox += p.x > -3 && p.x < 13 && p.y > -3 && p.y < 13 && p.z > 10.05;
    onCrown += std::hypot(p.x - 30, p.y - 5) < 1.5 && p.z > 4.8 && p.z < 5.05;
    // A pass over a flat top is one cutting move: its ends lie on the top's edges.
    onCopy += p.x > 49.9 && p.x < 60.1 && p.y > 1 && p.y < 9 && std::abs(p.z - 2) < 0.05;
    onDefinition += p.x > 1 && p.x < 9 && p.y > 31 && p.y < 39 && std::abs(p.z) < 0.05;
  }
  std::printf("cutting moves on the box %d (above it %d), the crown %d, the placed square %d, the definition's "
              "square %d\n",
              onBox, aboveBox, onCrown, onCopy, onDefinition);
  EXPECT_GT(onBox, 0) << run.out.substr(run.out.size() > 4000 ? run.out.size() - 4000 : 0);
  EXPECT_GT(onCrown, 0);
  EXPECT_GT(onCopy, 0);
  EXPECT_EQ(aboveBox, 0);
  EXPECT_EQ(onDefinition, 0);
}

}  // namespace
