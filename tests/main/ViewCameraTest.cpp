/*
 * Checks how mouse input moves the 3D view's camera and light, and how the camera fits a sphere
 * into view. The interaction object works on a camera and a lamp it does not own, so the tests
 * send it mouse events and read the results from those two. A drag needs MouseDown first, and each
 * move is measured from the position of the one before.
 */
#include "view/ViewCamera.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ViewInteractionTest : public ::testing::Test {
protected:
  void SetUp() override {
    camera.Position = {0, -100, 100};
    camera.Target = {0, 0, 0};
  }
  TViewCamera camera;
  QVector3D lamp = TViewInteraction::kLampStart;
  // Bound to `camera` and `lamp`, which must therefore be declared before it.
  TViewInteraction view{camera, lamp};
  // The flags are, in order: left button, right button, Ctrl, Alt.
  TViewButtons left{true, false, false, false};
};

TEST_F(ViewInteractionTest, MovesWithoutAHeldButtonChangeNothing) {
  const QVector3D before = camera.Position;
  // The flags say the left button is down, but only a MouseDown starts a drag; MouseUp and
  // MouseLeave both end it.
  EXPECT_FALSE(view.MouseMove(50, 50, left));  // never pressed
  view.MouseDown(10, 10);
  view.MouseUp();
  EXPECT_FALSE(view.MouseMove(40, 40, left));
  view.MouseDown(10, 10);
  view.MouseLeave();
  EXPECT_FALSE(view.MouseMove(40, 40, left));
  EXPECT_EQ(camera.Position, before);
}

TEST_F(ViewInteractionTest, OrbitingKeepsTheDistanceToTheTarget) {
  const float distance = camera.DistanceToTarget();
  view.MouseDown(100, 100);
  ASSERT_TRUE(view.MouseMove(130, 80, left));
  EXPECT_NEAR(camera.DistanceToTarget(), distance, 1e-3);
  EXPECT_EQ(camera.Up, QVector3D(0, 1, 0));
  EXPECT_TRUE(view.XYMode);
  EXPECT_EQ(camera.Target, QVector3D(0, 0, 0));
}

TEST_F(ViewInteractionTest, CtrlAltAndLeftOrbitAboutZAndMoveTheLight) {
  view.MouseDown(100, 100);
  ASSERT_TRUE(view.MouseMove(90, 95, {true, false, true, true}));
  EXPECT_EQ(camera.Up, QVector3D(0, 0, 1));
  EXPECT_FALSE(view.XYMode);
  // The light moves by the old position less the new one: 100 - 90 = 10 and 100 - 95 = 5.
  EXPECT_EQ(lamp, TViewInteraction::kLampStart + QVector3D(10, 5, 0));
}

TEST_F(ViewInteractionTest, AfterACtrlOrbitVerticalPanningMovesTheTargetInZ) {
  view.MouseDown(100, 100);
  // A move of no distance still switches the mode: Z is up from here on, so the pan changes the
  // target's Z.
  view.MouseMove(100, 100, {true, false, true, false});
  view.MouseMove(100, 90, {true, true, false, false});  // pan: dy = 10
  EXPECT_FLOAT_EQ(camera.Target.z(), -2);
  EXPECT_FLOAT_EQ(camera.Target.y(), 0);
  view.MouseMove(100, 90, left);  // a plain orbit returns to Y panning
  view.MouseMove(100, 80, {true, true, false, false});
  EXPECT_FLOAT_EQ(camera.Target.y(), -2);
}

TEST_F(ViewInteractionTest, RightDragAndWheelZoom) {
  const float distance = camera.DistanceToTarget();
  view.Wheel(240);
  // One wheel notch is 120 and multiplies the distance by 1.1, so 240 gives 1.1 squared = 1.21;
  // one notch back leaves 1.1.
  EXPECT_NEAR(camera.DistanceToTarget() / distance, 1.21, 1e-5);
  view.Wheel(-120);
  EXPECT_NEAR(camera.DistanceToTarget() / distance, 1.1, 1e-5);
  const float before = camera.DistanceToTarget();
  view.MouseDown(0, 100);
  view.MouseMove(0, 104, {false, true, false, false});  // dragging down by 4 moves away by 1.1 squared
  EXPECT_NEAR(camera.DistanceToTarget() / before, 1.21, 1e-5);
}

TEST_F(ViewInteractionTest, ResetCentresTheTargetAndShowsTheScene) {
  camera.Target = {30, 40, 5};
  lamp = {1, 2, 3};
  view.Reset({0, 0, 0}, 50);
  EXPECT_EQ(camera.Target, QVector3D(0, 0, 5));
  EXPECT_EQ(lamp, TViewInteraction::kLampStart);
  // The target keeps its Z of 5, so the far side of the sphere is up to 50 + 5 from it and the
  // camera has to stand beyond that.
  EXPECT_GT(camera.DistanceToTarget(), 50 + 5);
}

// Keeping a sphere in view moves a camera that stands too close back to where the sphere fits, along its line of
// sight, and leaves a camera farther away where it is: it never zooms in on the user.
TEST(ViewCameraTest, KeepingASphereInViewOnlyMovesOut) {
  TViewCamera fitted;
  fitted.ZoomToShow({0, 0, 0}, 50);
  const float fits = fitted.DistanceToTarget();
  for (const float start : {1.0f, fits / 2, fits * 3}) {
    TViewCamera camera;
    camera.Position = QVector3D(0, -1, 1).normalized() * start;
    camera.ZoomOutToShow({0, 0, 0}, 50);
    EXPECT_NEAR(camera.DistanceToTarget(), std::max(start, fits), 1e-3) << start;
    // The dot product of two unit vectors is 1 only when they point the same way, so the line of
    // sight is unchanged.
    EXPECT_NEAR(QVector3D::dotProduct(camera.Position.normalized(), QVector3D(0, -1, 1).normalized()), 1, 1e-5);
  }
}

}  // namespace
