// The bitmap writer example through kernel-run without a display: the raster example's tessellation and linked
// toolpath drawn from the top into a 600 x 450 PNG, read back with libpng. The test fits the picture itself from
// the model's facets and the streamed toolpath, then looks where the flats and the cutting moves must show.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Database/ColourDefinition.h"
#include "Runtime/KernelSettings.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/support/PngImage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

#ifdef MILLROOK_KERNEL_RUN
namespace {

using testing_support::ColourNear;
using testing_support::PngImage;
using testing_support::Rgb;

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
constexpr int kWidth = 600, kHeight = 450;

struct PictureRun {
  PngImage image;
  std::vector<CVector3d> cutting;  // points of feed type 2
  std::vector<CVector3d> all;      // every streamed position
  // The straight moves of feed type 2, each from the point before it.
  std::vector<std::pair<CVector3d, CVector3d>> cuttingMoves;
};

PictureRun RunExample(const TempFolder& folder, bool axes) {
  std::string macro = streamed::ReadText(kSource / "examples" / "bitmap_writer.mco.in");
  const std::filesystem::path image = folder.path() / (axes ? "axes.png" : "plain.png");
  macro.replace(macro.find("@MODEL@"), 7, (kSource / "examples" / "stepped_block.stl").string());
  macro.replace(macro.find("@IMAGE@"), 7, image.string());
  if (axes) macro.replace(macro.find("\"false\"]"), 7, "\"true\"");
  const std::filesystem::path path = folder.Write(axes ? "axes.mco" : "plain.mco", macro);
  // No display: the renderer must find Mesa's surfaceless platform on its own.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  const testing_support::ToolRun tool = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {path.string()});
  PictureRun run;
  EXPECT_EQ(tool.exitCode, 0) << tool.err;
  EXPECT_EQ(tool.out.find("\n100 "), std::string::npos) << "the run reported a status";
  std::istringstream lines(tool.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int code = 0;
    if (!(fields >> code)) continue;
    if (code == 400) {
      CVector3d p;
      int feed = 0;
      fields >> p.x >> p.y >> p.z >> feed;
      if (feed == 2 && !run.all.empty()) run.cuttingMoves.push_back({run.all.back(), p});
      run.all.push_back(p);
      if (feed == 2) run.cutting.push_back(p);
    } else if (code == 500) {
      double v[13];
      for (double& x : v) fields >> x;
      run.all.push_back({v[7], v[8], v[9]});
      run.all.push_back({v[10], v[11], v[12]});
    }
  }
  run.image = testing_support::ReadPng(image.string());
  return run;
}

// The top view's own fit: the drawn box fills the picture along its tighter axis, its centre at the middle.
struct TopViewFit {
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30, scale = 0.0;
  void Add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  void Finish() { scale = std::min(kWidth / (xmax - xmin), kHeight / (ymax - ymin)); }
  int Column(double x) const { return static_cast<int>(std::floor(kWidth / 2.0 + (x - (xmin + xmax) / 2) * scale)); }
  int Row(double y) const { return static_cast<int>(std::floor(kHeight / 2.0 - (y - (ymin + ymax) / 2) * scale)); }
};

Rgb ToRgb(const float c[3]) {
  const auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c[0]), byte(c[1]), byte(c[2])};
}

// The fixed-function lighting of a flat facing the viewer under the plan's one eye-fixed light (0.1, 0.1, 1):
// emission, the scene ambient 0.3 on the tracked colour, diffuse 0.5 and specular 0.5 to the shininess.
Rgb LitFlatColour(const CColorDefinition& colour) {
  const double toLight = 1.0 / std::sqrt(1.02);
  const double half = 1.99015 / std::sqrt(0.02 + 1.99015 * 1.99015);
  const double highlight = 0.5 * std::pow(half, colour.Shininess());
  float c[3];
  for (int i = 0; i < 3; ++i)
    c[i] = static_cast<float>(colour.Emission()[i] + colour.Diffuse()[i] * (0.3 + 0.5 * toLight) +
                              colour.Specular()[i] * highlight);
  return ToRgb(c);
}

std::unique_ptr<CColorDefinition> EntityColour() {
  auto colour = std::make_unique<CColorDefinition>();
  colour->SetFromPackedColor(static_cast<std::uint32_t>(KernelSettings::Get().GetEntityDefaultColor()));
  return colour;
}

class BitmapWriterExample : public testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    plain_ = new PictureRun(RunExample(*folder_, false));
    withAxes_ = new PictureRun(RunExample(*folder_, true));
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete withAxes_;
    delete folder_;
  }
  static TopViewFit Fit() {
    TopViewFit fit;
    for (const auto& t : drop_oracle::ReadBinaryStl((kSource / "examples" / "stepped_block.stl").string()))
      for (const CVector3f& p : t.p) fit.Add(p.x, p.y);
    for (const CVector3d& p : plain_->all) fit.Add(p.x, p.y);
    fit.Finish();
    return fit;
  }
  static TempFolder* folder_;
  static PictureRun* plain_;
  static PictureRun* withAxes_;
};
TempFolder* BitmapWriterExample::folder_ = nullptr;
PictureRun* BitmapWriterExample::plain_ = nullptr;
PictureRun* BitmapWriterExample::withAxes_ = nullptr;

TEST_F(BitmapWriterExample, WritesTheRequestedSizeWithBackgroundCorners) {
  for (const PictureRun* run : {plain_, withAxes_}) {
    const PngImage& image = run->image;
    ASSERT_TRUE(image.ok);
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const Rgb white{255, 255, 255};
    for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
      EXPECT_TRUE(testing_support::Near(image.At(x, y), white, 1)) << x << ", " << y;
  }
}

TEST_F(BitmapWriterExample, EveryUpwardFlatShowsTheLitModelColour) {
  ASSERT_TRUE(plain_->image.ok);
  const TopViewFit fit = Fit();
  const Rgb lit = LitFlatColour(*EntityColour());
  // The largest upward facet of each height stands for its flat; its centroid lies inside it.
  std::map<double, std::pair<double, CVector3d>> flats;
  for (const auto& t : drop_oracle::ReadBinaryStl((kSource / "examples" / "stepped_block.stl").string())) {
    const CVector3d a = drop_oracle::D(t.p[0]), b = drop_oracle::D(t.p[1]), c = drop_oracle::D(t.p[2]);
    const CVector3d n = CrossProduct(b - a, c - a);
    const double area = std::sqrt(n.Dot(n));
    if (area == 0.0 || n.z / area < 0.999) continue;
    auto& best = flats[a.z];
    if (area > best.first) best = {area, (a + b + c) / 3.0};
  }
  ASSERT_GE(flats.size(), 2u);
  for (const auto& [z, flat] : flats) {
    const CVector3d& c = flat.second;
    // A toolpath line may cross the spot: the colour must show within a pixel of it.
    EXPECT_TRUE(ColourNear(plain_->image, fit.Column(c.x), fit.Row(c.y), 1, lit, 3))
        << "flat at z " << z << " around " << c.x << ", " << c.y;
  }
}

// The height of the model's top under (x, y); -1e30 outside it.
double TopAt(const std::vector<drop_oracle::Triangle>& facets, double x, double y) {
  double top = -1e30;
  for (const auto& t : facets) {
    const CVector3d a = drop_oracle::D(t.p[0]), b = drop_oracle::D(t.p[1]), c = drop_oracle::D(t.p[2]);
    const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if (det == 0.0) continue;
    const double u = ((x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y)) / det;
    const double v = ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / det;
    if (u < -1e-9 || v < -1e-9 || u + v > 1 + 1e-9) continue;
    top = std::max(top, a.z + u * (b.z - a.z) + v * (c.z - a.z));
  }
  return top;
}

TEST_F(BitmapWriterExample, CuttingMovesShowInTheCuttingColour) {
  ASSERT_TRUE(plain_->image.ok);
  ASSERT_GT(plain_->cutting.size(), 100u);
  const TopViewFit fit = Fit();
  // From above only the points where the cutter's tip touches the top can show: on a slope the tip lies inside
  // the material, under the surface it machines.
  const auto facets = drop_oracle::ReadBinaryStl((kSource / "examples" / "stepped_block.stl").string());
  // Every toolpath type has one colour with the default settings, so the cutting slot shows the first, unlit.
  const Rgb cuttingColour = ToRgb(EntityColour()->Diffuse().data());
  int seen = 0, sampled = 0;
  for (std::size_t i = 0; i < plain_->cutting.size(); i += 3) {
    const CVector3d& p = plain_->cutting[i];
    if (std::fabs(TopAt(facets, p.x, p.y) - p.z) > 1e-3) continue;
    ++sampled;
    if (ColourNear(plain_->image, fit.Column(p.x), fit.Row(p.y), 2, cuttingColour, 3)) ++seen;
    else ADD_FAILURE() << "cutting point " << i << " at " << p.x << ", " << p.y;
  }
  EXPECT_GT(sampled, 20);
  EXPECT_EQ(seen, sampled);
}

// A pass that runs along a flat lies on the flat's faces: it must show all along, not in pieces where the face's
// depth rounds above the line's.
TEST_F(BitmapWriterExample, CuttingMovesOnAFlatShowAllAlong) {
  ASSERT_TRUE(plain_->image.ok);
  const TopViewFit fit = Fit();
  const auto facets = drop_oracle::ReadBinaryStl((kSource / "examples" / "stepped_block.stl").string());
  const Rgb cuttingColour = ToRgb(EntityColour()->Diffuse().data());
  int sampled = 0, hidden = 0;
  for (const auto& [a, b] : plain_->cuttingMoves) {
    // A move along a flat: both ends and its middle on the top, at one height.
    if (a.z != b.z || std::hypot(b.x - a.x, b.y - a.y) < 2.0) continue;
    const CVector3d m = (a + b) / 2.0;
    if (std::fabs(TopAt(facets, a.x, a.y) - a.z) > 1e-3 || std::fabs(TopAt(facets, b.x, b.y) - b.z) > 1e-3 ||
        std::fabs(TopAt(facets, m.x, m.y) - m.z) > 1e-3)
      continue;
    // Samples a pixel and more away from the ends, where the neighbouring moves and links are drawn.
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = static_cast<int>(length * fit.scale / 3.0);
    for (int k = 1; k < steps; ++k) {
      const CVector3d p = a + (b - a) * (static_cast<double>(k) / steps);
      ++sampled;
      if (!ColourNear(plain_->image, fit.Column(p.x), fit.Row(p.y), 1, cuttingColour, 3)) ++hidden;
    }
  }
  EXPECT_GT(sampled, 200);
  EXPECT_EQ(hidden, 0) << "of " << sampled;
}

TEST_F(BitmapWriterExample, AxesShowAlongTheProjectedXAxisOnlyWhenAsked) {
  ASSERT_TRUE(withAxes_->image.ok);
  const TopViewFit fit = Fit();
  const Rgb black{0, 0, 0};
  // The axis runs from the model origin along +X for 0.45 of the shorter visible extent.
  const double length = 0.45 * std::min(kWidth, kHeight) / fit.scale;
  int withAxis = 0, without = 0, samples = 0;
  for (double x = 0.1 * length; x < 0.9 * length; x += length / 40.0, ++samples) {
    const int column = fit.Column(x), row = fit.Row(0.0);
    if (ColourNear(withAxes_->image, column, row, 1, black, 40)) ++withAxis;
    if (ColourNear(plain_->image, column, row, 1, black, 40)) ++without;
  }
  // Where the axis passes under the surfaces it is drawn dashed.
  EXPECT_GE(withAxis, samples / 3) << "of " << samples;
  EXPECT_EQ(without, 0);
}

// A flat rectangle of two upward triangles, as a binary STL file.
void WriteFlatStl(const std::filesystem::path& path, float x0, float y0, float x1, float y1, float z) {
  std::ofstream out(path, std::ios::binary);
  const char header[80] = {};
  out.write(header, sizeof header);
  const std::uint32_t count = 2;
  out.write(reinterpret_cast<const char*>(&count), 4);
  const float triangles[2][12] = {{0, 0, 1, x0, y0, z, x1, y0, z, x1, y1, z}, {0, 0, 1, x0, y0, z, x1, y1, z, x0, y1, z}};
  for (const auto& t : triangles) {
    out.write(reinterpret_cast<const char*>(t), sizeof t);
    const std::uint16_t attributes = 0;
    out.write(reinterpret_cast<const char*>(&attributes), 2);
  }
}

// Raster passes on a flat plate at 20 seen from the writer's default view, above and to the front left, drawn
// twice: with one added flat and without it. A wider, lower frame in both sets one framing for the two (the
// picture fits all it draws, so an added flat below the frame would shift one picture and fake hidden passes).
// Every pixel of a pass that shows without the added flat shows with it when the flat is the plate the passes
// lie on or lies below them; a flat above the passes hides them.
struct PassOnAFlatCase {
  const char* name;
  float frameZ;  // the framing flat, below the plate at 20
  float addedZ;  // the flat drawn in one picture only: the plate at 20, or one wider than the plate
  bool hides;    // the added flat lies above the passes
};

// The leftmost and rightmost columns and the lowest row that are not background: the frame's corners, where the
// framing of the two pictures shows (an added flat may rise above the frame's far edge, never past the others).
std::array<int, 3> FrameCorners(const PngImage& image) {
  const Rgb white{255, 255, 255};
  std::array<int, 3> corners{image.width, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (!testing_support::Near(image.At(x, y), white, 1)) corners = {std::min(corners[0], x), std::max(corners[1], x), y};
  return corners;
}

class BitmapWriterPassOnAFlat : public testing::TestWithParam<PassOnAFlatCase> {};

TEST_P(BitmapWriterPassOnAFlat, ShowsAsWithoutTheFlatUnlessCovered) {
  const PassOnAFlatCase& c = GetParam();
  TempFolder folder;
  WriteFlatStl(folder / "plate.stl", 0, 0, 100, 60, 20);
  WriteFlatStl(folder / "frame.stl", -60, -60, 160, 120, c.frameZ);
  if (c.addedZ == 20.0f) WriteFlatStl(folder / "added.stl", 0, 0, 100, 60, 20);
  else WriteFlatStl(folder / "added.stl", -10, -10, 110, 70, c.addedZ);
  const auto load = [&](const std::string& name, const std::string& file) {
    return "entity " + name + "Model = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" +
           (folder / file).string() + "\\\"\"], false);\n" + "entity " + name + "Top = CreatePlan(5155, [s: \"Entities\"], [e: " +
           name + "Model], [s: ], [s: ], false);\n" + "entity " + name + " = CreatePlan(5156, [s: \"Geometry\"], [e: " + name +
           "Top], [s: ], [s: ], false);\n";
  };
  const auto picture = [&](const std::string& name, const std::string& plans) {
    return "entity ek" + name + " = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: CreateCollection([e: " + plans +
           "])], [s: ], [s: ], false);\nentity ek" + name + "Picture = CreatePlan(5202, [s: \"Entities\"], [e: ek" + name +
           "], [s: \"FileName\", \"DrawAxes\"], [s: \"\\\"" + (folder / (name + ".png")).string() +
           "\\\"\", \"false\"], false);\n";
  };
  const std::string macro =
      "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n" + load("ekPlate", "plate.stl") +
      load("ekFrame", "frame.stl") + load("ekAdded", "added.stl") +
      "entity ekBox = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlate], [s: ], [s: ], false);\n"
      "entity ekPasses = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekBox, ekPlate], "
      "[s: \"ToolCutterDiameter\", \"ToolCornerRadius\", \"MachStepover\", \"RasterAngle\"], [s: \"6\", \"3\", \"10\", "
      "\"0\"], false);\n"
      "entity ekLinked = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPasses], [s: \"LinkSafeZ\", "
      "\"LinkRetractStyle\"], [s: \"40\", \"2\"], false);\n" +
      picture("WithFlat", "ekFrame, ekAdded, ekLinked") + picture("WithoutFlat", "ekFrame, ekLinked") +
      "return [e: ekLinked];\n}\n";
  const std::filesystem::path path = folder.Write("flat.mco", macro);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  const testing_support::ToolRun tool = testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {"--summary", path.string()});
  ASSERT_EQ(tool.exitCode, 0) << tool.err;
  const PngImage with = testing_support::ReadPng((folder / "WithFlat.png").string());
  const PngImage without = testing_support::ReadPng((folder / "WithoutFlat.png").string());
  ASSERT_TRUE(with.ok && without.ok);
  ASSERT_EQ(with.width, without.width);
  ASSERT_EQ(with.height, without.height);
  // One framing for both, else the pictures do not overlay.
  ASSERT_EQ(FrameCorners(with), FrameCorners(without));
  const Rgb cuttingColour = ToRgb(EntityColour()->Diffuse().data());
  int passPixels = 0, hidden = 0;
  for (int y = 0; y < without.height; ++y)
    for (int x = 0; x < without.width; ++x) {
      if (!testing_support::Near(without.At(x, y), cuttingColour, 3)) continue;
      ++passPixels;
      if (!testing_support::Near(with.At(x, y), cuttingColour, 3)) ++hidden;
    }
  EXPECT_GT(passPixels, 800);
  if (c.hides)
    EXPECT_GT(hidden, passPixels / 2) << "of " << passPixels << " pass pixels";
  else
    EXPECT_EQ(hidden, 0) << "of " << passPixels << " pass pixels";
}

INSTANTIATE_TEST_SUITE_P(Frames, BitmapWriterPassOnAFlat,
                         testing::Values(PassOnAFlatCase{"PlateFrameTwentyBelow", 0.0f, 20.0f, false},
                                         PassOnAFlatCase{"PlateFrameSeventyBelow", -50.0f, 20.0f, false},
                                         PassOnAFlatCase{"FlatSeventyBelow", -100.0f, -50.0f, false},
                                         PassOnAFlatCase{"CoverAbove", 0.0f, 30.0f, true}),
                         [](const testing::TestParamInfo<PassOnAFlatCase>& info) { return info.param.name; });

}  // namespace
#endif
