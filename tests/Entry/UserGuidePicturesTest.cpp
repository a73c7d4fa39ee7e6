// The user guide's pictures of the strategies: each strategy's macros as the main program writes them, run
// through kernel-run on the strategy relief, with a Bitmap Writer plan that draws the model and the linked
// toolpath seen from the front left, above. Each picture must show the toolpath and match the one docs/strategies holds, so a
// change to what a strategy cuts shows up here; MILLROOK_SCREENSHOTS=$PWD/docs writes them anew.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "slow/StrategyModels.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/support/PngImage.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

#ifdef MILLROOK_KERNEL_RUN
namespace {

using testing_support::PngImage;

const std::filesystem::path kGuideSource = MILLROOK_SOURCE_DIR;
constexpr const char* kWindowModelPath = "/home/user/.local/share/Quarrow/temp.stl";
constexpr int kPictureWidth = 400, kPictureHeight = 320;

// The name of the variable a line of the form "entity NAME = CreatePlan(TYPE, ..." makes.
std::string PlanVariable(const std::string& macro, const std::string& type) {
  const std::size_t call = macro.find("= CreatePlan(" + type + ",");
  if (call == std::string::npos) return {};
  const std::size_t start = macro.rfind("entity ", call) + 7;
  return macro.substr(start, call - 1 - start);
}

// The macro with a plan of plans of its tessellation and its returned toolpath, and a Bitmap Writer plan
// drawing them into `image`, before the macro returns.
std::string WithPicture(std::string macro, const std::filesystem::path& model, const std::filesystem::path& image) {
  macro.replace(macro.find(kWindowModelPath), std::string(kWindowModelPath).size(), model.string());
  const std::size_t ret = macro.rfind("return [e: ");
  const std::size_t end = macro.find(']', ret);
  const std::string toolpath = macro.substr(ret + 11, end - ret - 11);
  const std::string tessellation = PlanVariable(macro, "5156");
  const std::string picture =
      "entity ekGuidePlans = CreateCollection([e: " + tessellation + ", " + toolpath + "]);\n" +
      "entity ekGuideAll = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekGuidePlans], [s: ], [s: ], false);\n" +
      "entity ekGuidePicture = CreatePlan(5202, [s: \"Entities\"], [e: ekGuideAll], [s: \"FileName\", \"BitmapWidth\", "
      "\"BitmapHeight\", \"ViewToolAxis\", \"BitmapDrawType\", \"DrawAxes\"], [s: \"\\\"" +
      image.string() + "\\\"\", \"" + std::to_string(kPictureWidth) + "\", \"" + std::to_string(kPictureHeight) +
      "\", \"[r: -45, 0, -30]\", \"2\", \"false\"], false);\n";
  macro.insert(ret, picture);
  return macro;
}

// Pixels whose colour differs by more than a rounding of the renderer.
double ShareOfDifferentPixels(const PngImage& a, const PngImage& b) {
  int different = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const testing_support::Rgb p = a.At(x, y), q = b.At(x, y);
      if (!testing_support::Near(p, q, 24)) ++different;
    }
  return static_cast<double>(different) / (a.width * a.height);
}

struct GuidePicture {
  const char* macro;  // the main program's macro in tests/data/main/macros, and the picture's name
  std::vector<strategy_models::Triangle> (*model)() = strategy_models::SineReliefWithBoss;
};

const GuidePicture kGuidePictures[] = {
    {"temp_Raster"},        {"temp_BaseRaster", strategy_models::SteppedBlockWithPocket},
    {"temp_RasterRoughing3"}, {"temp_Spiral"},      {"temp_WaterLine"},   {"temp_Combi1"},
    {"temp_Combi2"},        {"temp_AreaClear"},       {"temp_Horizontal"}, {"temp_ConstStepover"},
    {"temp_Pencil"},        {"temp_ParallelPencil"},  {"temp_CornerOffset"},
};

class UserGuidePicture : public ::testing::TestWithParam<GuidePicture> {};

TEST_P(UserGuidePicture, ShowsTheToolpathAsTheGuideDoes) {
  const std::string name = GetParam().macro;
  TempFolder folder;
  const std::filesystem::path model = folder / "temp.stl", image = folder / (name + ".png");
  strategy_models::WriteBinaryStl(model, GetParam().model());
  const std::string macro = streamed::ReadText(kGuideSource / "tests" / "data" / "main" / "macros" / (name + ".mco"));
  const std::filesystem::path path = folder.Write(name + ".mco", WithPicture(macro, model, image));
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  // The window's macros, as it writes them, give the constant stepover linking plan MachConstStepover2D and the
  // pencil passes plan MachConstStepoverHorizontal, which those plans do not have: the window lets the kernel
  // ignore them, and so does this run.
  const testing_support::ToolRun run =
      testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, {"--allow-unknown-parameters", path.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.out.find("\n100 "), std::string::npos) << run.out;
  const PngImage drawn = testing_support::ReadPng(image.string());
  ASSERT_EQ(drawn.width, kPictureWidth);
  ASSERT_EQ(drawn.height, kPictureHeight);

  if (const char* docs = std::getenv("MILLROOK_SCREENSHOTS")) {
    std::filesystem::create_directories(std::filesystem::path(docs) / "strategies");
    std::filesystem::copy_file(image, std::filesystem::path(docs) / "strategies" / (name + ".png"),
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  const std::filesystem::path shipped = kGuideSource / "docs" / "strategies" / (name + ".png");
  ASSERT_TRUE(std::filesystem::exists(shipped))
      << shipped << " is missing: MILLROOK_SCREENSHOTS=$PWD/docs ctest -R UserGuidePicture writes it";
  const PngImage guide = testing_support::ReadPng(shipped.string());
  ASSERT_EQ(guide.width, drawn.width);
  ASSERT_EQ(guide.height, drawn.height);
  EXPECT_LT(ShareOfDifferentPixels(drawn, guide), 0.01)
      << "the strategy no longer draws as the user guide shows it: MILLROOK_SCREENSHOTS=$PWD/docs ctest -R "
         "UserGuidePicture renders the pictures anew";
}

void PrintTo(const GuidePicture& picture, std::ostream* os) { *os << picture.macro; }

INSTANTIATE_TEST_SUITE_P(Strategies, UserGuidePicture, ::testing::ValuesIn(kGuidePictures),
                         [](const auto& info) { return std::string(info.param.macro).substr(5); });

}  // namespace
#endif
