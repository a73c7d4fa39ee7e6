// The OpenGL draw context, watched through OpenGL's own feedback mode: which lines, strips, polygons and points
// the primitives become, in which colour and where, on a 100 x 100 picture of 100 model units.

#include <gtest/gtest.h>

#include <functional>

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Database/ColourDefinition.h"
#include "Database/DatabaseTestSupport.h"
#include "Render/OpenGLDrawContext.h"
#include "Render/RenderingState.h"
#include "Templates/TypedDtbObjectPtrW.h"

using testing_support::TestDatabase;

namespace {

const bool kNoDisplay = [] {
  unsetenv("DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  return true;
}();

struct Primitive {
  GLenum token = 0;
  // Window x, y, z and red, green, blue, alpha per vertex.
  std::vector<std::array<float, 7>> vertices;
};

class OpenGLDrawContextTest : public ::testing::Test {
protected:
  OpenGLDrawContextTest() {
    state.SetGeometry(100, 100);
    created = state.Create(CRenderingFormat::Bitmap(), false, 0) && state.MakeCurrent() && state.InitGLState(0) &&
              state.SetViewport() && state.SetOrthoProjection(Scale(), -100.0, 100.0) &&
              state.SetModelView(CQuaternion(), CVector3f());
    red = Colour(1, 0, 0);
    green = Colour(0, 1, 0);
  }

  float Scale() const { return 1.0f / CRenderingState::kPixelsPerMillimetre; }

  CEntityKey Colour(float r, float g, float b) {
    CEntityKey key;
    CEntityHolderW<CColorDefinition> colour(db.get(), key, 5100);
    colour->SetColor(r, g, b, 1.0f);
    return key;
  }

  // Runs the drawing with a fresh context (colours red, green) in feedback mode and returns what OpenGL made.
  template <class Draw>
  std::vector<Primitive> Feedback(Draw draw) {
    std::vector<float> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    {
      COpenGLDrawContext context(CQuaternion(), CVector3f(), Scale(), db.get(), &state, CEntityKey());
      context.SetShadeModel(4);
      EntityList keys(false);
      keys.Add(red);
      keys.Add(green);
      context.AddEntityKeys(keys);
      draw(context);
      context.EndPrimitive();
    }
    const int n = glRenderMode(GL_RENDER);
    std::vector<Primitive> out;
    const auto vertex = [&](int& i) {
      std::array<float, 7> v{};
      for (float& x : v) x = buffer[static_cast<std::size_t>(i++)];
      return v;
    };
    for (int i = 0; i < n;) {
      Primitive p;
      p.token = static_cast<GLenum>(buffer[static_cast<std::size_t>(i++)]);
      int count = 0;
      if (p.token == GL_POINT_TOKEN) count = 1;
      else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN) count = 2;
      else if (p.token == GL_POLYGON_TOKEN) count = static_cast<int>(buffer[static_cast<std::size_t>(i++)]);
      else if (p.token == GL_PASS_THROUGH_TOKEN) ++i;
      for (int k = 0; k < count; ++k) p.vertices.push_back(vertex(i));
      out.push_back(p);
    }
    return out;
  }

  static int CountOf(const std::vector<Primitive>& prims, GLenum token) {
    int n = 0;
    for (const Primitive& p : prims) n += p.token == token;
    return n;
  }

  TestDatabase db;
  CRenderingState state;
  bool created = false;
  CEntityKey red, green;
};

TEST_F(OpenGLDrawContextTest, SegmentsShareAStripUntilTheCallerStopsContinuing) {
  ASSERT_TRUE(created);
  struct Case {
    std::vector<bool> continues;
    std::vector<float> lineStarts;
  };
  // Segment i runs from 4i to 4i + 2 with gaps between: a continuing one is drawn on from the strip's last
  // vertex, one that does not continue begins a strip at its own start.
  const Case cases[] = {{{false, true, true}, {0, 2, 6}}, {{false, false}, {0, 4}}, {{false, true, false, true}, {0, 2, 8, 10}}};
  for (const Case& c : cases) {
    const auto prims = Feedback([&](COpenGLDrawContext& context) {
      for (std::size_t i = 0; i < c.continues.size(); ++i)
        context.DrawLineSegment({float(i) * 4, 0, 0}, {float(i) * 4 + 2, 0, 0}, c.continues[i], 0);
    });
    ASSERT_EQ(prims.size(), c.lineStarts.size());
    for (std::size_t i = 0; i < prims.size(); ++i) EXPECT_NEAR(prims[i].vertices[0][0], 50.0f + c.lineStarts[i], 1e-3f);
  }
}

TEST_F(OpenGLDrawContextTest, AColourBeyondTheListTakesTheLastAndAChangeStartsANewStrip) {
  ASSERT_TRUE(created);
  const auto prims = Feedback([&](COpenGLDrawContext& context) {
    context.DrawLineSegment({0, 0, 0}, {10, 0, 0}, false, 0);
    context.DrawLineSegment({10, 0, 0}, {20, 0, 0}, true, 7);
  });
  ASSERT_EQ(prims.size(), 2u);
  EXPECT_FLOAT_EQ(prims[0].vertices[0][3], 1.0f);
  EXPECT_FLOAT_EQ(prims[1].vertices[0][4], 1.0f) << "green, the last entry";
  EXPECT_FLOAT_EQ(prims[1].vertices[0][3], 0.0f);
}

TEST_F(OpenGLDrawContextTest, TrianglesGivenWhileAStripIsOpenSendNothing) {
  ASSERT_TRUE(created);
  const auto prims = Feedback([&](COpenGLDrawContext& context) {
    context.DrawLineSegment({0, 0, 0}, {10, 0, 0}, false, 0);
    context.DrawTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, GLPrimitive::Triangles, 0);
    context.EndPrimitive();
    context.DrawTriangle({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, GLPrimitive::Triangles, 0);
    context.DrawTriangle({20, 0, 0}, {30, 0, 0}, {20, 10, 0}, GLPrimitive::Triangles, 0);
  });
  EXPECT_EQ(CountOf(prims, GL_POLYGON_TOKEN), 2) << "only the two after the strip ended";
}

TEST_F(OpenGLDrawContextTest, ArrowheadsFollowSegmentsButNotZeroLengthOnes) {
  ASSERT_TRUE(created);
  struct Case {
    CVector3f end;
    int lines;
  };
  // A head adds three lines to the strip: to one barb, to the other, back to the tip.
  const Case cases[] = {{{10, 0, 0}, 4}, {{0, 0, 0}, 1}};
  for (const Case& c : cases) {
    const auto prims = Feedback([&](COpenGLDrawContext& context) {
      context.arrowMode = 2;
      context.DrawLineSegment({0, 0, 0}, c.end, false, 0);
    });
    EXPECT_EQ(CountOf(prims, GL_LINE_TOKEN) + CountOf(prims, GL_LINE_RESET_TOKEN), c.lines) << c.end.x;
  }
}

TEST_F(OpenGLDrawContextTest, ACollectionsRotationIsTakenBackBeforeTheNext) {
  ASSERT_TRUE(created);
  GLint depthBefore = 0, depthAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
  const auto prims = Feedback([&](COpenGLDrawContext& context) {
    context.SetRotation(0, 0, 1.5707963f);
    context.DrawLineSegment({0, 0, 0}, {10, 0, 0}, false, 0);
    context.SetRotation(0, 0, 3.1415927f);
    context.DrawLineSegment({0, 0, 0}, {10, 0, 0}, false, 0);
    context.SetRotation(0, 0, 0);
    context.DrawLineSegment({0, 0, 0}, {10, 0, 0}, false, 0);
  });
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  ASSERT_EQ(prims.size(), 3u);
  // The window centre is (50, 50): a quarter turn puts the end on the Y axis, a half turn at -X, none at +X.
  EXPECT_NEAR(std::fabs(prims[0].vertices[1][1] - 50.0f), 10.0f, 0.01f);
  EXPECT_NEAR(prims[0].vertices[1][0], 50.0f, 0.01f);
  EXPECT_NEAR(prims[1].vertices[1][0], 40.0f, 0.01f) << "the second turn replaces the first";
  EXPECT_NEAR(prims[2].vertices[1][0], 60.0f, 0.01f);
  EXPECT_EQ(depthAfter, depthBefore);
}

TEST_F(OpenGLDrawContextTest, BoxesOutsideThePictureAreCulledAndEmptyOnesNever) {
  ASSERT_TRUE(created);
  COpenGLDrawContext context(CQuaternion(), CVector3f(), Scale(), db.get(), &state, CEntityKey());
  CBox3f inside, outside;
  inside.AddPoint({-10, -10, 0});
  inside.AddPoint({10, 10, 0});
  outside.AddPoint({60, 0, 0});
  outside.AddPoint({70, 1, 0});
  EXPECT_TRUE(context.IsBoxVisible(CBox3f()));
  EXPECT_TRUE(context.IsBoxVisible(inside));
  EXPECT_FALSE(context.IsBoxVisible(outside));
  EXPECT_NEAR(context.chordTolerance, 1.0f, 1e-5f) << "one pixel is one model unit here";
}

TEST_F(OpenGLDrawContextTest, ArcsAreCutToChordsOfOnePixel) {
  ASSERT_TRUE(created);
  const auto prims = Feedback([&](COpenGLDrawContext& context) {
    context.DrawArcStrip(false, {40, 0, 0}, {0, 0, 0}, {-40, 0, 0}, false, 0);
  });
  ASSERT_FALSE(prims.empty());
  // A half circle of radius 40 within one pixel: 40 (1 - cos(pi / 16)) < 1 after three halvings, eight chords.
  EXPECT_EQ(prims.size(), 8u);
  for (const Primitive& p : prims) {
    const float dx = p.vertices[1][0] - 50.0f, dy = p.vertices[1][1] - 50.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 40.0f, 0.01f);
  }
}

// Circles and arcs by angles are single strips on their circle, each chord within a pixel of it.
TEST_F(OpenGLDrawContextTest, CirclesAndArcsByAnglesAreOneStripOnTheirCircle) {
  ASSERT_TRUE(created);
  static constexpr double kPi = 3.14159265358979323846;
  const struct {
    const char* name;
    std::function<void(COpenGLDrawContext&)> draw;
    double from, to;  // the angles the strip runs between, counter-clockwise
  } cases[] = {
      {"half arc", [](COpenGLDrawContext& c) { c.DrawArcByAngles({0, 0, 0}, 40.0f, 0.0, kPi); }, 0.0, kPi},
      {"quarter arc", [](COpenGLDrawContext& c) { c.DrawArcByAngles({0, 0, 0}, 40.0f, kPi / 2, kPi); }, kPi / 2, kPi},
      {"circle", [](COpenGLDrawContext& c) { c.DrawCircle({0, 0, 0}, {0, 0, 1}, 40.0, 0); }, kPi / 2,
       kPi / 2 + 2 * kPi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto prims = Feedback(c.draw);
    ASSERT_GE(prims.size(), 4u);
    const auto angle = [](const std::array<float, 7>& v) { return std::atan2(v[1] - 50.0f, v[0] - 50.0f); };
    const auto radius = [](const std::array<float, 7>& v) { return std::hypot(v[0] - 50.0f, v[1] - 50.0f); };
    double turned = 0.0;
    for (std::size_t i = 0; i < prims.size(); ++i) {
      const Primitive& p = prims[i];
      ASSERT_EQ(p.vertices.size(), 2u);
      // One strip of lines, each starting where the last ended.
      EXPECT_TRUE(p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN);
      if (i > 0) {
        EXPECT_NEAR(p.vertices[0][0], prims[i - 1].vertices[1][0], 1e-3);
        EXPECT_NEAR(p.vertices[0][1], prims[i - 1].vertices[1][1], 1e-3);
      }
      EXPECT_NEAR(radius(p.vertices[0]), 40.0f, 0.01f);
      EXPECT_NEAR(radius(p.vertices[1]), 40.0f, 0.01f);
      const float mx = (p.vertices[0][0] + p.vertices[1][0]) / 2, my = (p.vertices[0][1] + p.vertices[1][1]) / 2;
      EXPECT_LT(40.0f - std::hypot(mx - 50.0f, my - 50.0f), 1.0f) << "chord " << i;
      double step = angle(p.vertices[1]) - angle(p.vertices[0]);
      if (step < -kPi) step += 2 * kPi;
      EXPECT_GT(step, 0.0) << "counter-clockwise, chord " << i;
      turned += step;
    }
    EXPECT_NEAR(turned, c.to - c.from, 1e-4);
    double start = angle(prims.front().vertices[0]);
    if (c.from > 0 && start < 0) start += 2 * kPi;
    EXPECT_NEAR(std::fmod(start + 2 * kPi, 2 * kPi), std::fmod(c.from + 2 * kPi, 2 * kPi), 1e-4);
  }
}

TEST_F(OpenGLDrawContextTest, ALabelOfNoHeightStillDrawsItsFrames) {
  ASSERT_TRUE(created);
  const float text[3] = {1, 1, 1}, back[3] = {0, 0, 0};
  const auto prims = Feedback([&](COpenGLDrawContext& context) {
    context.DrawLabel(CVector3f(0, 0, 0), u"", 0.0, 1.0, 1.0, text, back, 1.0f);
  });
  // Border and background (each one or two polygons as the driver splits them) collapse to the label's point,
  // and nothing becomes not-a-number.
  EXPECT_GE(CountOf(prims, GL_POLYGON_TOKEN), 2);
  for (const Primitive& p : prims)
    for (const auto& v : p.vertices) EXPECT_FALSE(std::isnan(v[0]) || std::isnan(v[1]));
}

TEST_F(OpenGLDrawContextTest, InspectionSymbolsAreShaded) {
  ASSERT_TRUE(created);
  const float blue[3] = {0, 0, 1}, frame[3] = {0.8f, 0.8f, 0.8f};
  struct Case {
    const char* what;
    std::function<void(CGLDrawContext&)> draw;
    bool drawsSomething;
  };
  const Case cases[] = {
      {"sphere", [&](CGLDrawContext& c) { c.DrawSphere({0, 0, 0}, 5, blue, 1.0f); }, true},
      {"cone", [&](CGLDrawContext& c) { c.DrawCone({0, 0, 0}, {0, 1, 0}, 5, 10, blue, 1.0f); }, true},
      {"cone of no height", [&](CGLDrawContext& c) { c.DrawCone({0, 0, 0}, {0, 1, 0}, 5, 0, blue, 1.0f); }, false},
      {"cone without an axis", [&](CGLDrawContext& c) { c.DrawCone({0, 0, 0}, {0, 0, 0}, 5, 10, blue, 1.0f); }, false},
      {"label", [&](CGLDrawContext& c) { c.DrawLabel({0, 0, 0}, u"MP1= +0.05", 5, 1, 0.5, blue, frame, 0.2f); }, true},
      {"sphere in a palette colour", [&](CGLDrawContext& c) { c.DrawSphereInPaletteColour({0, 0, 0}, 5, 7, 1.0f); }, true},
  };
  for (const Case& c : cases) {
    const auto prims = Feedback([&](COpenGLDrawContext& context) { c.draw(context); });
    EXPECT_EQ(CountOf(prims, GL_POLYGON_TOKEN) > 0, c.drawsSomething) << c.what;
    for (const Primitive& p : prims)
      for (const auto& v : p.vertices) EXPECT_FALSE(std::isnan(v[0]) || std::isnan(v[1])) << c.what;
  }
}

}  // namespace
