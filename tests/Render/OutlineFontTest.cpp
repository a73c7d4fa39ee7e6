// The outline letters of the axes: the system's sans-serif font found and turned into filled display lists with
// metrics in em units; a missing or broken font file leaves the font unusable instead of failing.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Render/OutlineFont.h"
#include "Render/RenderingState.h"
#include "support/TempFolder.h"

namespace {

const bool kNoDisplay = [] {
  unsetenv("DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  return true;
}();

TEST(OutlineFont, MissingAndBrokenFontFilesLeaveTheFontUnusable) {
  TempFolder folder;
  // A TrueType version word followed by garbage.
  std::string bytes(200, 'x');
  bytes[0] = bytes[2] = bytes[3] = '\0';
  bytes[1] = '\1';
  const std::string broken = folder.Write("broken.ttf", bytes).string();
  for (const std::string& path : {std::string(), (folder / "none.ttf").string(), broken}) {
    COutlineFont font(path);
    EXPECT_FALSE(font.IsUsable()) << path;
    COutlineGlyphMetrics metrics;
    EXPECT_FALSE(font.MakeGlyphList(U'X', 1, metrics)) << path;
  }
}

TEST(OutlineFont, TheSystemFontLettersTheAxes) {
  const std::string file = FindSystemFontFile();
  if (file.empty()) GTEST_SKIP() << "no sans-serif font installed";
  CRenderingState state;
  state.SetGeometry(8, 8);
  ASSERT_TRUE(state.Create(CRenderingFormat::Bitmap(), false, 0) && state.MakeCurrent());
  COutlineFont font(file);
  ASSERT_TRUE(font.IsUsable()) << file;
  for (const char32_t letter : {U'X', U'Y', U'Z'}) {
    COutlineGlyphMetrics metrics;
    const GLuint list = glGenLists(1);
    ASSERT_TRUE(font.MakeGlyphList(letter, list, metrics));
    EXPECT_TRUE(glIsList(list));
    // A capital is about 0.73 em high in common sans-serif faces, and narrower than it is high.
    EXPECT_GT(metrics.blackBoxY, 0.5f);
    EXPECT_LT(metrics.blackBoxY, 1.0f);
    EXPECT_GT(metrics.blackBoxX, 0.3f);
    EXPECT_GT(metrics.advanceX, 0.4f);
    std::vector<COutlineFont::Contour> contours;
    bool evenOdd = true;
    ASSERT_TRUE(font.GlyphOutline(letter, contours, metrics, evenOdd));
    ASSERT_FALSE(contours.empty());
    for (const auto& contour : contours)
      for (const auto& p : contour) {
        EXPECT_GE(p[1], -0.01) << "capitals stand on the base line";
        EXPECT_LE(p[1], metrics.blackBoxY + 0.01);
      }
  }
}

}  // namespace
