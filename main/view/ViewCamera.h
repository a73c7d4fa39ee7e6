#pragma once
// The 3D view's camera: it always looks at its target; orbiting moves it around the target, panning moves the
// target, zooming scales its distance to the target. And the mouse handling that steers camera and light.

#include <QVector3D>

class TViewCamera {
public:
  QVector3D Position{0, -250, 250};
  QVector3D Target{0, 0, 0};
  QVector3D Up{0, 0, 1};
  float FieldOfView = 45;  // vertical, degrees

  // Pitch about the camera's right axis, then turn about its up direction, both in degrees; the pitch stays
  // just short of looking straight along the up direction so that the view never flips.
  void MoveAroundTarget(float pitchDelta, float turnDelta);
  void AdjustDistanceToTarget(float ratio);
  float DistanceToTarget() const { return (Position - Target).length(); }
  // Keeps the target and the viewing direction and moves the camera so that the sphere is in view.
  void ZoomToShow(const QVector3D& centre, float radius);
  // As ZoomToShow where the camera stands closer than that; a camera farther away stays.
  void ZoomOutToShow(const QVector3D& centre, float radius);
};

struct TViewButtons {
  bool Left = false, Right = false, Ctrl = false, Alt = false;
};

// The mouse handlers of the view; positions are view pixels.
class TViewInteraction {
public:
  TViewInteraction(TViewCamera& camera, QVector3D& light) : camera_(camera), light_(light) {}

  void MouseDown(int x, int y);
  void MouseUp() { mouseDown_ = false; }
  void MouseLeave() { mouseDown_ = false; }
  // True when the camera or the light moved.
  bool MouseMove(int x, int y, const TViewButtons& buttons);
  void Wheel(int delta);
  // Target back over the origin (its height kept), light to its start, the whole scene in view.
  void Reset(const QVector3D& sceneCentre, float sceneRadius);

  // True when the camera's up direction is Y; it also makes vertical panning move the target in Y, not Z.
  bool XYMode = true;
  bool IsMouseDown() const { return mouseDown_; }

  static inline const QVector3D kLampStart{-50, -50, 150};

private:
  TViewCamera& camera_;
  QVector3D& light_;
  bool mouseDown_ = false;
  int mx_ = 0, my_ = 0;
};
