// Off-screen rendering without a display: the EGL context on Mesa's surfaceless platform, the view set-up, the
// read-back into the bitmap rows and the image encoders by type and MIME name.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <GL/gl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Render/GLLight.h"
#include "Render/RenderingState.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/StopPoll.h"
#include "support/PngImage.h"
#include "support/TempFolder.h"

namespace {

// The tests need no display: Mesa's surfaceless platform is asked for, as a machine without one would.
const bool kNoDisplay = [] {
  unsetenv("DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  return true;
}();

std::string Head(const std::filesystem::path& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

class RenderingStateTest : public ::testing::Test {
protected:
  // A state of the size, current, cleared to the packed colour and read back.
  bool Make(int cx, int cy, std::uint32_t background = 0x00FF8000u) {
    state.SetGeometry(cx, cy);
    if (!state.Create(CRenderingFormat::Bitmap(), false, 0) || !state.MakeCurrent()) return false;
    if (!state.InitGLState(background) || !state.SetViewport()) return false;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    return state.ReadPixels();
  }

  CRenderingState state;
  TempFolder folder;
};

TEST_F(RenderingStateTest, ClearsToThePackedColourAndReadsItBackBottomUp) {
  ASSERT_TRUE(Make(8, 4, 0x00FF8000u));
  float clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  // Red 0, green 128, blue 255.
  EXPECT_FLOAT_EQ(clear[0], 0.0f);
  EXPECT_FLOAT_EQ(clear[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(clear[2], 1.0f);
  EXPECT_FLOAT_EQ(clear[3], 0.0f);
  ASSERT_EQ(state.BitmapWidth(), 8);
  const std::uint8_t* pixel = state.Bits();
  EXPECT_EQ(pixel[0], 255) << "blue first";
  EXPECT_EQ(pixel[1], 128);
  EXPECT_EQ(pixel[2], 0);
}

TEST_F(RenderingStateTest, SavesEachImageTypeWithItsEncoderAndRefusesOthers) {
  ASSERT_TRUE(Make(16, 8));
  struct Case {
    int type;
    const char* name;
    std::string magic;
  };
  const Case cases[] = {{0, "a.bmp", "BM"}, {1, "a.gif", "GIF8"}, {2, "a.jpg", "\xFF\xD8"}, {3, "a.png", "\x89PNG"}};
  for (const Case& c : cases) {
    const std::filesystem::path path = folder / c.name;
    ASSERT_TRUE(state.SaveImage(CString::FromUtf8(path.string()), c.type)) << c.name;
    EXPECT_EQ(Head(path, c.magic.size()), c.magic) << c.name;
  }
  const testing_support::PngImage png = testing_support::ReadPng((folder / "a.png").string());
  ASSERT_TRUE(png.ok);
  EXPECT_TRUE(testing_support::Near(png.At(15, 7), {0, 128, 255}, 0));
  for (const int type : {4, -1}) {
    const std::filesystem::path path = folder / ("other" + std::to_string(type));
    EXPECT_FALSE(state.SaveImage(CString::FromUtf8(path.string()), type));
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(state.SaveImage(CString::FromUtf8((folder / "missing" / "a.png").string()), 3)) << "no such folder";
}

// A picture that does not fit the disk fails with the system's reason left in errno for its writer to name,
// whichever encoder writes it.
TEST_F(RenderingStateTest, AFullDiskLeavesTheSystemsReasonForEveryEncoder) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ASSERT_TRUE(Make(64, 64));
  for (const int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    errno = 0;
    EXPECT_FALSE(state.SaveImage(u"/dev/full", type));
    EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
  }
}

class CStoppedRun : public CProgressStatus {
public:
  bool IsStopRequested() override { return true; }
  void SetPercent(int, bool) noexcept override {}
};

// Writing a large picture is long work: a stopped run ends every encoder's rows with the plan's termination.
TEST_F(RenderingStateTest, AStoppedRunEndsTheEncodingOfEachImageType) {
  ASSERT_TRUE(Make(1024, 1024));
  for (const int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    bool terminated = false;
    std::thread thread([&] {
      CStoppedRun stopped;
      const CStopPollScope scope(&stopped);
      try {
        state.SaveImage(CString::FromUtf8((folder / ("stopped" + std::to_string(type))).string()), type);
      } catch (const CPlanTerminationException&) {
        terminated = true;
      }
    });
    thread.join();
    EXPECT_TRUE(terminated);
  }
}

TEST(ImageEncoders, MimeTypesMatchWithoutCaseAndGiveTheFirstEncoder) {
  struct Case {
    const char16_t* mime;
    int index;
  };
  const Case cases[] = {{u"image/bmp", 0}, {u"IMAGE/PNG", 3}, {u"Image/Gif", 2}, {u"image/jpeg", 1}, {u"image/tiff", -1}};
  for (const Case& c : cases) {
    int encoder = -1;
    EXPECT_EQ(GetEncoderClsid(c.mime, encoder), c.index) << CString(c.mime).ToUtf8();
    if (c.index >= 0) {
      EXPECT_EQ(encoder, c.index);
    }
  }
}

TEST_F(RenderingStateTest, ReleaseIsHarmlessOnAFreshStateAndTwice) {
  CRenderingState fresh;
  fresh.Release();
  fresh.Release();
  EXPECT_FALSE(fresh.HasContext());
  ASSERT_TRUE(Make(4, 4));
  // The two further bitmaps come and go with the drawing bitmap, at its size and depth.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(state.FurtherBitmap(i).BitmapWidth(), 4);
    EXPECT_EQ(state.FurtherBitmap(i).BitmapHeight(), 4);
    EXPECT_EQ(state.FurtherBitmap(i).BitCount(), state.BitCount());
  }
  state.Release();
  state.Release();
  EXPECT_FALSE(state.HasContext());
  EXPECT_FALSE(state.HasBits());
  EXPECT_FALSE(state.FurtherBitmap(0).HasBits());
  EXPECT_FALSE(state.FurtherBitmap(1).HasBits());
  EXPECT_EQ(state.Kind(), 0);
}

TEST_F(RenderingStateTest, WithoutAContextEveryOperationFails) {
  // A zero size makes no bitmap, and the state stays released.
  state.SetGeometry(0, 0);
  EXPECT_FALSE(state.Create(CRenderingFormat::Bitmap(), false, 0));
  EXPECT_FALSE(state.HasContext());
  // Nothing may then act on whatever context is current instead.
  EXPECT_FALSE(state.MakeCurrent());
  EXPECT_FALSE(state.SetViewport());
  EXPECT_FALSE(state.InitGLState(0));
  EXPECT_FALSE(state.SetOrthoProjection(1.0f, -1.0, 1.0));
  EXPECT_FALSE(state.SetModelView(CQuaternion(), CVector3f()));
  EXPECT_FALSE(state.ReadPixels());
  EXPECT_FALSE(state.Create(CRenderingFormat{CRenderingFormat::kWindow, 0x24, 32}, false, 0)) << "window kinds";
}

TEST_F(RenderingStateTest, AZeroSizedViewKeepsTheIdentityProjection) {
  ASSERT_TRUE(Make(4, 4));
  struct Case {
    int cx, cy;
    bool identity;
  };
  const Case cases[] = {{0, 4, true}, {4, 0, true}, {4, 4, false}};
  for (const Case& c : cases) {
    state.cx = c.cx;
    state.cy = c.cy;
    ASSERT_TRUE(state.SetOrthoProjection(2.0f, -10.0, 10.0));
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_EQ(m[0] == 1.0f && m[5] == 1.0f && m[10] == 1.0f, c.identity) << c.cx << " x " << c.cy;
  }
}

TEST_F(RenderingStateTest, DisplayListsAreKnownUntilRelease) {
  ASSERT_TRUE(Make(4, 4));
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEndList();
  state.AddDisplayList(static_cast<int>(list));
  EXPECT_TRUE(state.HasDisplayList(static_cast<int>(list)));
  EXPECT_FALSE(state.HasDisplayList(static_cast<int>(list) + 1));
  state.Release();
  EXPECT_FALSE(state.HasDisplayList(static_cast<int>(list)));
}

// Lights: a record is set up completely whether on or not, and one fixed to the eye ignores the model view.
TEST_F(RenderingStateTest, LightsAreSetCompletelyAndEyeFixedOnesIgnoreTheModelView) {
  ASSERT_TRUE(Make(4, 4));
  struct Case {
    bool enabled, fixedToEye;
  };
  for (const Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
    CGLLight light{};
    light.SetAmbient(0, 0, 0, 1);
    light.SetDiffuse(0.5f, 0.25f, 0.125f, 1);
    light.SetSpecular(0.5f, 0.5f, 0.5f, 1);
    light.SetPosition(0, 0, 1, 0);
    light.SetEnabled(c.enabled);
    light.SetFixedToEye(c.fixedToEye);
    glDisable(GL_LIGHT0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    ApplyGLLight(light, 0, 30);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, c.enabled);
    float diffuse[4], position[4];
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(diffuse[1], 0.25f);
    // Eye coordinates: unturned when fixed to the eye, turned onto the Y axis by the model view otherwise.
    EXPECT_NEAR(position[2], c.fixedToEye ? 1.0f : 0.0f, 1e-6f);
  }
}

}  // namespace
