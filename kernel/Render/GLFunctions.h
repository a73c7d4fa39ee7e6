#pragma once
// The small OpenGL drawing helpers of the kernel's pictures (lines, boxes, quadric solids, rotations) and the
// attribute scopes that change depth and line state for a while and put it back at their end. All expect a
// current context.

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"

struct GLUquadric;

void GLDrawLine(const CVector3f& a, const CVector3f& b);
void GLDrawBox(const CBox3f& box);
void GLDrawSphere(const CVector3f& point, float radius, GLUquadric* quadric);
// Apex at the point, opening along the direction.
void GLDrawCone(GLUquadric* quadric, const CVector3f& point, const CVector3f& direction, float radius, float height);
void GLDrawCylinder(GLUquadric* quadric, const CVector3f& point, const CVector3f& direction, double baseRadius,
                    double topRadius, double height, int slices, int stacks);
void GLDrawDisk(GLUquadric* quadric, const CVector3f& point, const CVector3f& direction, double radius);
// A planar arc about the axis from start to end, cut to chords within the tolerance, as glVertex3f calls
// inside the caller's primitive; without its first point when `skipFirst` is set (to continue a strip).
void GLArcVertices(const CVector3d& start, const CVector3d& end, const CVector3d& centre, const CVector3d& axis,
                   double radius, double tolerance, bool skipFirst);
bool GLIsSelectMode();
void GLRotate(const CQuaternion& rotation);
// Multiplies by the view matrix of the rotation: a point p goes to (AxisX . p, AxisY . p, AxisZ . p).
void GLMultRotation(const CQuaternion& rotation);
void GLPushTranslate(const CVector3f& point);
// The rotation that takes +Z onto the direction, as degrees and axis for glRotated.
void GLDirectionRotation(const CVector3f& direction, double& degrees, CVector3d& axis);

// Lines dashed, and drawn only where they lie behind what is already there.
class CGLHiddenLineScope {
public:
  explicit CGLHiddenLineScope(bool active);
  ~CGLHiddenLineScope();
  CGLHiddenLineScope(const CGLHiddenLineScope&) = delete;
  CGLHiddenLineScope& operator=(const CGLHiddenLineScope&) = delete;

private:
  bool active_;
};

// What follows is drawn over everything.
class CGLOnTopScope {
public:
  explicit CGLOnTopScope(bool active);
  ~CGLOnTopScope();
  CGLOnTopScope(const CGLOnTopScope&) = delete;
  CGLOnTopScope& operator=(const CGLOnTopScope&) = delete;

private:
  bool active_;
};

class CGLCullBackScope {
public:
  explicit CGLCullBackScope(bool active);
  ~CGLCullBackScope();
  CGLCullBackScope(const CGLCullBackScope&) = delete;
  CGLCullBackScope& operator=(const CGLCullBackScope&) = delete;

private:
  bool active_;
  bool wasEnabled_ = false;
  int mode_ = 0;
};
