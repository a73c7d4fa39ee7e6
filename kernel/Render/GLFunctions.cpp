#include "Render/GLFunctions.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Curves/HelicalArc.h"

namespace {
constexpr double kDegreesPerRadian = 57.29577951308232;

template <class Draw>
void Placed(const CVector3f& point, const CVector3f& direction, Draw draw) {
  double degrees = 0.0;
  CVector3d axis;
  GLDirectionRotation(direction, degrees, axis);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(point.x, point.y, point.z);
  glRotated(degrees, axis.x, axis.y, axis.z);
  draw();
  glPopMatrix();
}
}  // namespace

void GLDrawLine(const CVector3f& a, const CVector3f& b) {
  glBegin(GL_LINES);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

void GLDrawBox(const CBox3f& b) {
  glBegin(GL_LINE_LOOP);
  glVertex3f(b.xmin, b.ymin, b.zmin);
  glVertex3f(b.xmin, b.ymax, b.zmin);
  glVertex3f(b.xmin, b.ymax, b.zmax);
  glVertex3f(b.xmax, b.ymax, b.zmax);
  glVertex3f(b.xmax, b.ymax, b.zmin);
  glVertex3f(b.xmax, b.ymin, b.zmin);
  glVertex3f(b.xmax, b.ymin, b.zmax);
  glVertex3f(b.xmin, b.ymin, b.zmax);
  glEnd();
  glBegin(GL_LINES);
  glVertex3f(b.xmin, b.ymin, b.zmax);
  glVertex3f(b.xmin, b.ymax, b.zmax);
  glVertex3f(b.xmax, b.ymax, b.zmax);
  glVertex3f(b.xmax, b.ymin, b.zmax);
  glVertex3f(b.xmin, b.ymax, b.zmin);
  glVertex3f(b.xmax, b.ymax, b.zmin);
  glVertex3f(b.xmin, b.ymin, b.zmin);
  glVertex3f(b.xmax, b.ymin, b.zmin);
  glEnd();
}

void GLDrawSphere(const CVector3f& point, float radius, GLUquadric* quadric) {
  if (!quadric) return;
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(point.x, point.y, point.z);
  gluSphere(quadric, radius, 10, 10);
  glPopMatrix();
}

void GLDirectionRotation(const CVector3f& direction, double& degrees, CVector3d& axis) {
  double length = std::sqrt(double(direction.x) * direction.x + double(direction.y) * direction.y +
                            double(direction.z) * direction.z);
  if (length == 0.0) length = 1.0;
  const CVector3d d(direction.x / length, direction.y / length, direction.z / length);
  const CVector3d turn(-d.y, d.x, 0.0);
  const double turnLength = std::sqrt(turn.x * turn.x + turn.y * turn.y);
  if (turnLength != 0.0) {
    axis = CVector3d(turn.x / turnLength, turn.y / turnLength, 0.0);
    degrees = std::asin(std::min(turnLength, 1.0)) * kDegreesPerRadian;
    if (d.z < 0.0) degrees = 180.0 - degrees;
  } else if (d.z < 0.0) {
    axis = CVector3d(1.0, 0.0, 0.0);
    degrees = 180.0;
  } else {
    axis = CVector3d(0.0, 0.0, 1.0);
    degrees = 0.0;
  }
}

void GLDrawCone(GLUquadric* quadric, const CVector3f& point, const CVector3f& direction, float radius, float height) {
  Placed(point, direction, [&] { gluCylinder(quadric, 0.0, radius, height, 100, 100); });
}

void GLDrawCylinder(GLUquadric* quadric, const CVector3f& point, const CVector3f& direction, double baseRadius,
                    double topRadius, double height, int slices, int stacks) {
  Placed(point, direction, [&] { gluCylinder(quadric, baseRadius, topRadius, height, slices, stacks); });
}

void GLDrawDisk(GLUquadric* quadric, const CVector3f& point, const CVector3f& direction, double radius) {
  Placed(point, direction, [&] { gluDisk(quadric, 0.0, radius, 100, 100); });
}

void GLArcVertices(const CVector3d& start, const CVector3d& end, const CVector3d& centre, const CVector3d& axis,
                   double radius, double tolerance, bool skipFirst) {
  // Kept per thread so that drawing many arcs allocates once.
  thread_local std::vector<CVector3d> points;
  points.clear();
  CHelicalArc(start, centre, end, radius, axis, true).Linearise(points, tolerance);
  for (std::size_t i = skipFirst ? 1 : 0; i < points.size(); ++i)
    glVertex3f(static_cast<float>(points[i].x), static_cast<float>(points[i].y), static_cast<float>(points[i].z));
}

bool GLIsSelectMode() {
  GLint mode = 0;
  glGetIntegerv(GL_RENDER_MODE, &mode);
  return mode == GL_SELECT;
}

void GLRotate(const CQuaternion& rotation) {
  const CAxisAngle turn = rotation.ToAxisAngle();
  glRotatef(static_cast<float>(turn.angle * kDegreesPerRadian), static_cast<float>(turn.axis.x),
            static_cast<float>(turn.axis.y), static_cast<float>(turn.axis.z));
}

void GLMultRotation(const CQuaternion& rotation) {
  const CVector3d x = rotation.AxisX(), y = rotation.AxisY(), z = rotation.AxisZ();
  // Column-major: the rows of the upper 3x3 are the view axes.
  const float m[16] = {float(x.x), float(y.x), float(z.x), 0.0f, float(x.y), float(y.y), float(z.y), 0.0f,
                       float(x.z), float(y.z), float(z.z), 0.0f, 0.0f,       0.0f,       0.0f,       1.0f};
  glMultMatrixf(m);
}

void GLPushTranslate(const CVector3f& point) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glTranslatef(point.x, point.y, point.z);
}

CGLHiddenLineScope::CGLHiddenLineScope(bool active) : active_(active) {
  if (!active_) return;
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_LINE_BIT);
  glEnable(GL_LINE_STIPPLE);
  glDepthFunc(GL_GEQUAL);
  glDepthMask(GL_FALSE);
  glLineStipple(4, 0xAAAA);
}

CGLHiddenLineScope::~CGLHiddenLineScope() {
  if (active_) glPopAttrib();
}

CGLOnTopScope::CGLOnTopScope(bool active) : active_(active) {
  if (!active_) return;
  glPushAttrib(GL_DEPTH_BUFFER_BIT);
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_FALSE);
}

CGLOnTopScope::~CGLOnTopScope() {
  if (active_) glPopAttrib();
}

CGLCullBackScope::CGLCullBackScope(bool active) : active_(active) {
  if (!active_) return;
  wasEnabled_ = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode_);
  if (!wasEnabled_) glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

CGLCullBackScope::~CGLCullBackScope() {
  if (!active_) return;
  if (!wasEnabled_) glDisable(GL_CULL_FACE);
  glCullFace(static_cast<GLenum>(mode_));
}
