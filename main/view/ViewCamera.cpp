/*
 * Turns mouse events into camera and light movement by plain vector arithmetic. TViewInteraction
 * keeps the last mouse position and passes pixel differences to TViewCamera, which works on
 * Position relative to Target; camera and light belong to the caller and are changed through
 * references. A press must come before a move, because MouseMove ignores everything until
 * MouseDown has stored a starting point.
 */
#include "view/ViewCamera.h"

#include <QQuaternion>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Radians, about 1.4 degrees: at a pitch of exactly 0 or 180 degrees the view would run along Up
// and leave no right axis to turn about.
constexpr float kPitchMargin = 0.025f;

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
float Degrees(float radians) { return radians * 180.0f / std::numbers::pi_v<float>; }

// The distance from the target at which the sphere fits the view around the target.
float ShowingDistance(const TViewCamera& camera, const QVector3D& centre, float radius) {
  // The distance of the centre from the target counts as extra radius. With a sphere of radius 100
  // centred on the target and a 45 degree view this gives 100 / sin(22.5°), about 261; the minimum
  // of 1 keeps an empty scene from pulling the camera onto its target.
  const float reach = (centre - camera.Target).length() + std::max(radius, 1.0f);
  return reach / std::sin(Radians(camera.FieldOfView) / 2);
}

}  // namespace

void TViewCamera::MoveAroundTarget(float pitchDelta, float turnDelta) {
  const QVector3D toCamera = Position - Target;
  const float length = toCamera.length();
  // A camera standing on its target has no direction to orbit from, and the division below would
  // be by zero.
  if (length <= 0) return;
  const QVector3D up = Up.normalized();
  const QVector3D direction = toCamera / length;
  QVector3D right = QVector3D::crossProduct(up, direction);
  // The cross product vanishes when the camera is in line with Up, so X stands in for the
  // direction, and Y where Up itself runs along X.
  if (right.lengthSquared() < 1e-12f) right = QVector3D::crossProduct(up, QVector3D(1, 0, 0).normalized());
  if (right.lengthSquared() < 1e-12f) right = QVector3D::crossProduct(up, QVector3D(0, 1, 0));
  right.normalize();
  // Rounding can push the dot product just past 1, where acos gives NaN.
  const float pitchNow = std::acos(std::clamp(QVector3D::dotProduct(up, direction), -1.0f, 1.0f));
  const float pitch = std::clamp(pitchNow + Radians(pitchDelta), kPitchMargin,
                                 std::numbers::pi_v<float> - kPitchMargin);
  QVector3D moved = QQuaternion::fromAxisAndAngle(right, -Degrees(pitch)).rotatedVector(up);
  moved = QQuaternion::fromAxisAndAngle(up, -turnDelta).rotatedVector(moved);
  Position = Target + moved * length;
}

void TViewCamera::AdjustDistanceToTarget(float ratio) { Position = Target + (Position - Target) * ratio; }

void TViewCamera::ZoomToShow(const QVector3D& centre, float radius) {
  QVector3D direction = Position - Target;
  // A camera on its target looks from the side the default Position lies on.
  if (direction.lengthSquared() <= 0) direction = QVector3D(0, -1, 1);
  direction.normalize();
  // The target stays where it is, so the sphere must fit around it.
  Position = Target + direction * ShowingDistance(*this, centre, radius);
}

void TViewCamera::ZoomOutToShow(const QVector3D& centre, float radius) {
  if (DistanceToTarget() < ShowingDistance(*this, centre, radius)) ZoomToShow(centre, radius);
}

void TViewInteraction::MouseDown(int x, int y) {
  mx_ = x;
  my_ = y;
  mouseDown_ = true;
}

bool TViewInteraction::MouseMove(int x, int y, const TViewButtons& buttons) {
  if (!mouseDown_) return false;
  const int dx = mx_ - x;
  const int dy = my_ - y;
  bool moved = false;
  if (buttons.Left && !buttons.Ctrl && !buttons.Right) {
    XYMode = true;
    camera_.Up = QVector3D(0, 1, 0);
    camera_.MoveAroundTarget(static_cast<float>(dy), static_cast<float>(dx));
    moved = true;
  }
  if (buttons.Left && buttons.Right && !buttons.Ctrl) {
    // Target and Position take the same shift, so distance and angle stay. A drag of 10 pixels to
    // the right gives dx = -10 and moves both by -2 in X.
    QVector3D shift(0.2f * static_cast<float>(dx), 0, 0);
    if (XYMode)
      shift.setY(-0.2f * static_cast<float>(dy));
    else
      shift.setZ(-0.2f * static_cast<float>(dy));
    camera_.Target += shift;
    camera_.Position += shift;
    moved = true;
  }
  if (buttons.Right && !buttons.Left) {
    // Two pixels down multiply the distance by 1.1, two pixels up divide it by 1.1.
    camera_.AdjustDistanceToTarget(std::pow(1.1f, static_cast<float>(y - my_) / 2.0f));
    moved = true;
  }
  if (buttons.Left && buttons.Ctrl && !buttons.Right) {
    XYMode = false;
    camera_.Up = QVector3D(0, 0, 1);
    camera_.MoveAroundTarget(static_cast<float>(dy), static_cast<float>(dx));
    moved = true;
  }
  if (buttons.Ctrl && buttons.Alt) {
    light_ += QVector3D(static_cast<float>(dx), static_cast<float>(dy), 0);
    moved = true;
  }
  // Each event counts from the one before; without this the whole drag would be added again on
  // every move.
  mx_ = x;
  my_ = y;
  return moved;
}

void TViewInteraction::Wheel(int delta) {
  camera_.AdjustDistanceToTarget(std::pow(1.1f, static_cast<float>(delta) / 120.0f));
}

void TViewInteraction::Reset(const QVector3D& sceneCentre, float sceneRadius) {
  // The shift comes before ZoomToShow, which measures its distance from the target.
  const QVector3D shift(-camera_.Target.x(), -camera_.Target.y(), 0);
  camera_.Target += shift;
  camera_.Position += shift;
  light_ = kLampStart;
  camera_.ZoomToShow(sceneCentre, sceneRadius);
}
