/*
 * Turns drawing calls into immediate-mode OpenGL. Lines, arcs, points and triangles share one open
 * glBegin primitive, kept in currentPrimitive, so that neighbouring pieces can continue it. A
 * typical call first selects the colour, which may close the primitive, then opens one if needed,
 * which brings the matrix and shade model up to date, and then sends vertices. Solids, boxes and
 * labels close the primitive first, because OpenGL refuses most state changes between glBegin and
 * glEnd. The context must be current throughout, including at destruction.
 */
#include "Render/OpenGLDrawContext.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "Database/ColourDefinition.h"
#include "Database/EntityDatabase.h"
#include "Render/ArcChords.h"
#include "Render/GLFunctions.h"
#include "Render/RenderingState.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Drawing/ColourMaterial.h"

namespace {

CVector3f Cross(const CVector3f& a, const CVector3f& b) {
  return ToVector3f(CrossProduct(ToVector3d(a), ToVector3d(b)));
}

// Length 0 counts as 1, so a zero vector stays zero.
CVector3f Unit(const CVector3f& v) {
  double length = std::sqrt(v.Dot(v));
  if (length == 0.0) length = 1.0;
  return v / length;
}

// Colour lists may hold keys of other entities; those change nothing.
bool IsColourDefinition(CEntityDatabase* database, CEntityKey key) {
  // Without a database no key counts as a colour, so the current colour simply stays.
  if (!database || key.IsNull()) return false;
  const std::int32_t type = database->GetEntityTypeNumber(key);
  return type == 5100 || type == 5101;
}

}  // namespace

COpenGLDrawContext::COpenGLDrawContext(const CQuaternion& viewRotation, const CVector3f& viewOffset, float scale_,
                                       CEntityDatabase* database, CRenderingState* state,
                                       const CEntityKey& defaultColour)
    : viewRotation_(viewRotation), viewOffset_(viewOffset), database_(database), state_(state),
      defaultColour_(defaultColour) {
  scale = scale_;
  // Stands for "no shade model chosen": BeginPrimitive then leaves OpenGL's setting alone.
  shadeModel = kNoPrimitive;
  const float ppmX = state ? state->pixelsPerMmX : 1.0f, ppmY = state ? state->pixelsPerMmY : 1.0f;
  const int width = state ? state->cx : 1, height = state ? state->cy : 1;
  // Half the visible width in model units: 800 pixels at 4 pixels per mm are 200 mm, at scale 2
  // that is 100 units, so hx is 50.
  const float hx = (static_cast<float>(width) / ppmX) / scale * 0.5f;
  const float hy = (static_cast<float>(height) / ppmY) / scale * 0.5f;
  const CVector3f axisX = ToVector3f(viewRotation.AxisX()), axisY = ToVector3f(viewRotation.AxisY());
  // The middle of the view along each picture axis. With axis (1, 0, 0) and offset (10, 0, 0) it
  // is -10, so with hx = 50 the range runs from -60 to 40.
  const float cx = -static_cast<float>(axisX.Dot(viewOffset)), cy = -static_cast<float>(axisY.Dot(viewOffset));
  const float intervalX[2] = {cx - hx, cx + hx}, intervalY[2] = {cy - hy, cy + hy};
  rangeX = CVectorRange(axisX, intervalX);
  rangeY = CVectorRange(axisY, intervalY);
  // One pixel in model units, taken on the finer axis: 1 / (2 * 4) = 0.125 at scale 2 and 4 pixels
  // per mm. Arcs are cut into chords within this tolerance.
  chordTolerance = 1.0f / (scale * std::max(ppmX, ppmY));
  pixelSize = chordTolerance;
}

// glEnd must come before the matrix calls, which are invalid inside a primitive. The pop leaves
// the model-view stack as deep as it was before SyncTransform pushed.
COpenGLDrawContext::~COpenGLDrawContext() {
  if (currentPrimitive != kNoPrimitive) glEnd();
  if (transformPushed_) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
  if (sphereQuadric_) gluDeleteQuadric(sphereQuadric_);
  if (solidQuadric_) gluDeleteQuadric(solidQuadric_);
}

// The ranges turn along with the geometry so that box tests fit the rotated frame. The OpenGL
// matrix follows later, at the next SyncTransform.
void COpenGLDrawContext::SetRotation(float a, float b, float c) {
  rangeX.SetRotation(a, b, c);
  rangeY.SetRotation(a, b, c);
  CGLDrawContext::SetRotation(a, b, c);
}

// Tests the two picture axes only; depth plays no part.
bool COpenGLDrawContext::IsShiftedBoxVisible(const CBox3f& box) const {
  return rangeX.IsBoxVisible(box) && rangeY.IsBoxVisible(box);
}

// Must run outside glBegin and glEnd. At most one matrix of this object is on the stack: the old
// one is popped before a new one is pushed, so transforms replace each other and do not add up.
// With all values zero nothing is pushed and the caller's matrix applies.
void COpenGLDrawContext::SyncTransform() {
  if (appliedA_ == rotationA && appliedB_ == rotationB && appliedC_ == rotationC && appliedZ_ == zOffset) return;
  glMatrixMode(GL_MODELVIEW);
  if (transformPushed_) glPopMatrix();
  transformPushed_ = rotationA != 0.0f || rotationB != 0.0f || rotationC != 0.0f || zOffset != 0.0f;
  if (transformPushed_) {
    glPushMatrix();
    // Geometry stored in a tool frame is turned back into the model.
    if (rotationA != 0.0f || rotationB != 0.0f || rotationC != 0.0f)
      GLMultRotation(CQuaternion(CRotationAngles(rotationA, rotationB, rotationC)).Conjugate());
    // OpenGL applies the last multiplied matrix first, so a vertex is raised along the tool
    // frame's Z and then turned: with offset 5 the origin becomes (0, 0, 5) before the rotation.
    if (zOffset != 0.0f) glTranslated(0.0, 0.0, zOffset);
  }
  appliedA_ = rotationA;
  appliedB_ = rotationB;
  appliedC_ = rotationC;
  appliedZ_ = zOffset;
}

// Closes an open primitive even of the same kind. Unlike EndPrimitive it adds no arrow head to the
// strip it closes.
void COpenGLDrawContext::BeginPrimitive(int primitive) {
  if (currentPrimitive != kNoPrimitive) glEnd();
  SyncTransform();
  if (shadeModel != appliedShadeModel_ && shadeModel != kNoPrimitive) {
    glShadeModel(static_cast<GLenum>(shadeModel));
    appliedShadeModel_ = shadeModel;
  }
  currentPrimitive = primitive;
  glBegin(static_cast<GLenum>(primitive));
}

void COpenGLDrawContext::EndPrimitive() {
  // In mode 1 a strip gets one head, at its very end. It must be sent before glEnd, since its
  // vertices belong to the strip.
  if (currentPrimitive == kLineStrip && arrowMode == 1) AddArrowHead(0.0f);
  if (currentPrimitive != kNoPrimitive) glEnd();
  currentPrimitive = kNoPrimitive;
}

// Keeps the last two points, from which AddArrowHead takes its direction and DrawArcStrip its
// starting point.
void COpenGLDrawContext::EmitVertex(const CVector3f& p) {
  previousVertex = lastVertex;
  lastVertex = p;
  glVertex3f(p.x, p.y, p.z);
  ++vertexCount;
}

void COpenGLDrawContext::AddArcVertex(const CVector3f& p) {
  // A lone vertex opens a line strip; otherwise it joins whatever primitive is open.
  if (currentPrimitive == kNoPrimitive) BeginPrimitive(kLineStrip);
  EmitVertex(p);
}

void COpenGLDrawContext::AddVertex(const CVector3f& point, const void*) { AddArcVertex(point); }

// Makes the indexed colour current. True means that the primitive has been closed, so a line
// caller must begin a new strip and send its start point again; this can happen even with
// `continues` set, when the colour changes.
bool COpenGLDrawContext::SelectColour(int colourIndex, bool continues) {
  const int n = currentKeys.GetCount();
  if (n > 0) {
    // Out-of-range indices take the nearest key: with 3 keys, 7 gives key 2 and -1 gives key 0.
    const CEntityKey key = currentKeys[std::clamp(colourIndex, 0, n - 1)];
    if (key != currentColour && IsColourDefinition(database_, key)) {
      const CTypedDtbObjectPtrR<CColorDefinition> colour(database_, key, true);
      // What was sent so far, including a closing arrow head, must end in the old colour.
      EndPrimitive();
      ApplyAsMaterial(*colour, drawType, *this);
      currentColour = key;
      return true;
    }
  }
  if (!continues) {
    EndPrimitive();
    return true;
  }
  return false;
}

// Leaves the outputs untouched when there is no usable colour, so callers set their fallback
// beforehand. The index must already be within the key list if that is not empty.
void COpenGLDrawContext::LookupColour(int colourIndex, float& red, float& green, float& blue) const {
  if (currentKeys.GetCount() == 0 || !IsColourDefinition(database_, currentKeys[colourIndex])) return;
  const CTypedDtbObjectPtrR<CColorDefinition> colour(database_, currentKeys[colourIndex], true);
  if (colour->Diffuse().size() < 3) return;
  red = colour->Diffuse()[0];
  green = colour->Diffuse()[1];
  blue = colour->Diffuse()[2];
}

// Falls back to black and does not set rgba[3]; the caller supplies the alpha.
void COpenGLDrawContext::ColourOf(int colourIndex, float* rgba) const {
  rgba[0] = rgba[1] = rgba[2] = 0.0f;
  const int n = currentKeys.GetCount();
  if (n > 0) LookupColour(std::clamp(colourIndex, 0, n - 1), rgba[0], rgba[1], rgba[2]);
}

// Unlike ColourOf, falls back to opaque white.
void COpenGLDrawContext::GetColour(int entry, float* rgba) const {
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  const int n = currentKeys.GetCount();
  if (n > 0) LookupColour(std::clamp(entry, 0, n - 1), rgba[0], rgba[1], rgba[2]);
}

// Draws the head as part of the open strip: from the tip to one corner, to the other and back to
// the tip, so the strip can go on from there. A segment of no length has no direction and gets no
// head.
void COpenGLDrawContext::AddArrowHead(float t) {
  const CVector3f d = lastVertex - previousVertex;
  const double length = std::sqrt(d.Dot(d));
  if (length == 0.0) return;
  // The head is 0.1 long on segments over 1, 0.05 on those over 0.1, and a fifth of the segment
  // below that.
  const CVector3f h = length > 1.0 ? d * (0.1 / length) : length > 0.1 ? d * (0.05 / length) : d * 0.2;
  // Half the head's width, at right angles to it in the XY plane. A segment of length 4 along X
  // gives h = (0.1, 0, 0) and s = (0, -0.05, 0). A segment along Z has no XY direction, so Y is
  // used.
  const CVector3f s = (h.x == 0.0f && h.y == 0.0f) ? CVector3f(0.0f, h.z / 2.0f, 0.0f)
                                                   : CVector3f(h.y / 2.0f, -h.x / 2.0f, 0.0f);
  const CVector3f tip = lastVertex;
  // Bypasses EmitVertex so that lastVertex stays at the tip and previousVertex still marks the
  // segment's direction.
  const auto send = [&](const CVector3f& p) {
    glVertex3f(p.x, p.y, p.z);
    ++vertexCount;
  };
  send(tip - h + s);
  // An extra point on the centre line, nearer the tip: with t = 0.5 it lies half a head length
  // behind it.
  if (t > 0.0f) send(tip - h * (1.0 - t));
  send(tip - h - s);
  send(tip);
}

// A continued line sends only its end, as its start is taken to be the strip's last vertex: A-B
// followed by B-C sends A, B, C.
void COpenGLDrawContext::DrawLineSegment(const CVector3f& start, const CVector3f& end, bool continues, int colour) {
  if (SelectColour(colour, continues) || currentPrimitive != kLineStrip) {
    BeginPrimitive(kLineStrip);
    EmitVertex(start);
  }
  EmitVertex(end);
  if (arrowMode == 2) AddArrowHead(0.0f);
}

void COpenGLDrawContext::DrawArcStrip(bool clockwise, const CVector3f& start, const CVector3f& centre,
                                      const CVector3f& end, bool continues, int colour) {
  // A continued arc starts at the vertex actually sent last, not at `start`, so that the strip has
  // no gap.
  CVector3f from = lastVertex;
  if (SelectColour(colour, continues) || currentPrimitive != kLineStrip) {
    BeginPrimitive(kLineStrip);
    EmitVertex(start);
    from = start;
  }
  ArcXYChordPoints(clockwise, from, centre, end, chordTolerance, [this](const CVector3f& p) { AddArcVertex(p); });
  if (arrowMode == 2) AddArrowHead(0.5f);
}

void COpenGLDrawContext::DrawArcStrip3D(bool direction, const CVector3d& start, const CVector3d& centre,
                                        const CVector3d& end, bool continues, int colour) {
  if (SelectColour(colour, continues) || currentPrimitive != kLineStrip) {
    BeginPrimitive(kLineStrip);
    EmitVertex(ToVector3f(start));
  }
  Arc3DChordPoints(direction, start, centre, end, chordTolerance, [this](const CVector3f& p) { AddArcVertex(p); });
  if (arrowMode == 2) AddArrowHead(0.0f);
}

void COpenGLDrawContext::DrawTriangle(const CVector3f& p0, const CVector3f& p1, const CVector3f& p2, int primitive,
                                      int colour) {
  // The result can be ignored: after a colour change currentPrimitive is kNoPrimitive, and the
  // switch below sends the whole triangle anew.
  SelectColour(colour, true);
  // The normal's length is twice the triangle's area, not 1: (0,0,0), (2,0,0), (0,2,0) gives (0,
  // 0, 4). Fixed-function lighting expects unit normals, so GL_NORMALIZE has to make up for this.
  const CVector3f n = Cross(p1 - p0, p2 - p0);
  switch (currentPrimitive) {
    case kNoPrimitive:
      BeginPrimitive(primitive);
      glNormal3f(n.x, n.y, n.z);
      EmitVertex(p0);
      EmitVertex(p1);
      EmitVertex(p2);
      if (primitive == GLPrimitive::TriangleFan) {
        // In a fan previousVertex holds the centre and lastVertex the newest rim point. Further
        // fan triangles call glVertex3f directly, since EmitVertex would shift the centre out.
        previousVertex = p0;
        lastVertex = p2;
      }
      break;
    case GLPrimitive::Triangles:
      glNormal3f(n.x, n.y, n.z);
      EmitVertex(p0);
      EmitVertex(p1);
      EmitVertex(p2);
      break;
    case GLPrimitive::TriangleStrip:
      glNormal3f(n.x, n.y, n.z);
      // The first two corners must be the strip's last two vertices; only the third is new.
      EmitVertex(p2);
      break;
    case GLPrimitive::TriangleFan:
      glNormal3f(n.x, n.y, n.z);
      glVertex3f(p2.x, p2.y, p2.z);
      ++vertexCount;
      lastVertex = p2;
      break;
    default: break;  // a line strip or points are open: no triangle belongs there
  }
}

void COpenGLDrawContext::DrawTriangleWithNormals(const CVector3f* points, const CVector3f* normals, int colour,
                                                 bool smooth, bool drawNormals) {
  SelectColour(colour, true);
  if (currentPrimitive == kNoPrimitive) BeginPrimitive(GLPrimitive::Triangles);
  // Inside any other open primitive the triangle is left out.
  if (currentPrimitive != GLPrimitive::Triangles) return;
  const CVector3f facet = Cross(points[1] - points[0], points[2] - points[0]);
  for (int i = 0; i < 3; ++i) {
    const CVector3f n = smooth ? normals[i] * -1.0 : facet;
    glNormal3f(n.x, n.y, n.z);
    EmitVertex(points[i]);
  }
  if (!drawNormals) return;
  EndPrimitive();
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  glBegin(GL_LINES);
  for (int i = 0; i < 3; ++i) {
    const CVector3f tip = points[i] + normals[i] * 2.5;
    glVertex3f(points[i].x, points[i].y, points[i].z);
    glVertex3f(tip.x, tip.y, tip.z);
  }
  glEnd();
  glEnable(GL_LIGHTING);
  glEnable(GL_DITHER);
  BeginPrimitive(GLPrimitive::Triangles);
}

void COpenGLDrawContext::DrawPoint(const CVector3f& point, int colour) {
  SelectColour(colour, true);
  // Successive points share one primitive until a colour change or another call closes it.
  if (currentPrimitive == kNoPrimitive) BeginPrimitive(kPoints);
  EmitVertex(point);
}

void COpenGLDrawContext::DrawBox(const CBox3f& box) {
  SelectColour(0, true);
  EndPrimitive();
  // GLDrawBox does not pass through BeginPrimitive, so the matrix has to be brought up to date
  // here.
  SyncTransform();
  GLDrawBox(box);
}

void COpenGLDrawContext::SetPolygonModeLines(bool lines) {
  EndPrimitive();
  glPolygonMode(GL_FRONT_AND_BACK, lines ? GL_LINE : GL_FILL);
}

void COpenGLDrawContext::SetLineStipple(bool on, int factor, std::uint16_t pattern) {
  CGLDrawContext::SetLineStipple(on, factor, pattern);
  // The pattern cannot be changed inside a primitive, so lines already sent keep the old one.
  EndPrimitive();
  if (on) {
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(factor, pattern);
  } else {
    glDisable(GL_LINE_STIPPLE);
  }
}

bool COpenGLDrawContext::IsSelectionMode() const { return GLIsSelectMode(); }

void COpenGLDrawContext::PushName(std::int32_t name) {
  // The name stack cannot be changed between glBegin and glEnd, and the primitive is not closed
  // here: the caller must have ended it.
  if (GLIsSelectMode()) glPushName(static_cast<GLuint>(name));
}

void COpenGLDrawContext::PopName() {
  if (GLIsSelectMode()) glPopName();
}

GLUquadric* COpenGLDrawContext::SolidQuadric() {
  if (!solidQuadric_) solidQuadric_ = gluNewQuadric();
  return solidQuadric_;
}

// Common frame of the solids: `draw` runs with lighting and alpha blending on. Only the current
// colour is restored; lighting and blending are off on return.
template <class Draw>
void COpenGLDrawContext::DrawSolid(const float* rgba, Draw draw) {
  EndPrimitive();
  SyncTransform();
  float saved[4];
  glGetFloatv(GL_CURRENT_COLOR, saved);
  glEnable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(rgba[0], rgba[1], rgba[2], rgba[3]);
  draw();
  glColor4fv(saved);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
}

void COpenGLDrawContext::DrawSphere(const CVector3f& point, float radius, const float* rgba) {
  // Spheres have their own quadric, so a line style left on the shared solid quadric by
  // DrawFrustum does not reach them.
  if (!sphereQuadric_) sphereQuadric_ = gluNewQuadric();
  DrawSolid(rgba, [&] { GLDrawSphere(point, radius, sphereQuadric_); });
}

void COpenGLDrawContext::DrawSphere(const CVector3d& centre, double radius, const float* rgb, float opacity) {
  const float rgba[4] = {rgb[0], rgb[1], rgb[2], opacity};
  DrawSphere(ToVector3f(centre), static_cast<float>(radius), rgba);
}

void COpenGLDrawContext::DrawSphereInPaletteColour(const CVector3f& centre, float radius, int paletteIndex,
                                                   float opacity) {
  float rgba[4];
  ColourOf(paletteIndex, rgba);
  rgba[3] = opacity;
  DrawSphere(centre, radius, rgba);
}

void COpenGLDrawContext::DrawCone(const CVector3d& apex, const CVector3d& axis, double topRadius, double height,
                                  const float* rgb, float opacity) {
  const double length = std::sqrt(axis.Dot(axis));
  // The negated comparison also turns away a height that is not a number.
  if (length == 0.0 || !(height > 0.0)) return;
  const CVector3d direction = axis / length;
  const float rgba[4] = {rgb[0], rgb[1], rgb[2], opacity};
  GLUquadric* quadric = SolidQuadric();
  DrawSolid(rgba, [&] {
    // The quadric is shared and remembers its style, so every user sets it before drawing.
    gluQuadricDrawStyle(quadric, GLU_FILL);
    // An open cone: the symbol's mantle only.
    GLDrawCylinder(quadric, ToVector3f(apex), ToVector3f(direction), 0.0, topRadius, height, 32, 1);
  });
}

void COpenGLDrawContext::DrawLabel(const CVector3d& position, const CString& text, double textSize,
                                   double borderSpace, double borderSize, const float* rgb, const float* frameRgb,
                                   float opacity) {
  DrawLabel(ToVector3f(position), std::u16string_view(text), textSize, borderSpace, borderSize, rgb, frameRgb,
            opacity);
}

void COpenGLDrawContext::DrawPointMarker(const CVector3f& point, float size, int colour) {
  float rgba[4];
  ColourOf(colour, rgba);
  rgba[3] = 1.0f;
  DrawSphere(point, size, rgba);
}

void COpenGLDrawContext::DrawFrustum(const CVector3d& from, const CVector3d& to, double baseRadius, double topRadius,
                                     int colour, float opacity, bool solid, int slices, int stacks) {
  // Equal end points give no direction, and the division by the height below would fail.
  if (from == to) return;
  float rgba[4];
  ColourOf(colour, rgba);
  rgba[3] = opacity;
  const CVector3d along = to - from;
  const double height = std::sqrt(along.Dot(along));
  const CVector3f direction = ToVector3f(along / height), start = ToVector3f(from), end = ToVector3f(to);
  GLUquadric* quadric = SolidQuadric();
  DrawSolid(rgba, [&] {
    gluQuadricDrawStyle(quadric, solid ? GLU_FILL : GLU_LINE);
    if (!solid) {
      GLDrawCylinder(quadric, start, direction, baseRadius, topRadius, height, slices, stacks);
      return;
    }
    // The filled form uses a fixed fine division and closes both ends; `slices` and `stacks` count
    // only for the wire form.
    GLDrawCylinder(quadric, start, direction, baseRadius, topRadius, height, 100, 100);
    // The start cap is turned round so that both caps face outwards.
    GLDrawDisk(quadric, start, direction * -1.0, baseRadius);
    GLDrawDisk(quadric, end, direction, topRadius);
  });
}

void COpenGLDrawContext::DrawDisc(const CVector3d& centre, const CVector3d& normal, double radius, const float* rgba) {
  const float colour[4] = {rgba[0], rgba[1], rgba[2], std::min(rgba[3], 1.0f)};
  GLUquadric* quadric = SolidQuadric();
  DrawSolid(colour, [&] {
    gluQuadricDrawStyle(quadric, GLU_FILL);
    GLDrawDisk(quadric, ToVector3f(centre), ToVector3f(normal), radius);
  });
}

void COpenGLDrawContext::DrawCircle(const CVector3d& centre, const CVector3d& axis, double radius, int colour) {
  SelectColour(colour, true);
  EndPrimitive();
  const CVector3d unitAxis = UnitVector3d(axis);
  CVector3d u = CrossProduct(unitAxis, CVector3d(1, 0, 0));
  // An axis almost along X gives a cross product near zero, useless as a direction, so Y is tried.
  // The two cannot both be parallel to the axis.
  if (std::sqrt(u.Dot(u)) < 0.01) u = CrossProduct(unitAxis, CVector3d(0, 1, 0));
  u = UnitVector3d(u);
  const CVector3d v = UnitVector3d(CrossProduct(u, unitAxis));
  // Four quarter turns counter-clockwise about the axis, each within a pixel; the later three continue from the
  // one before.
  const CVector3d corners[5] = {centre + u * radius, centre - v * radius, centre - u * radius, centre + v * radius,
                                centre + u * radius};
  // For axis (0, 0, 1), u is (0, 1, 0) and v is (1, 0, 0): the corners run +Y, -X, -Y, +X and back
  // to +Y.
  BeginPrimitive(kLineStrip);
  for (int quarter = 0; quarter < 4; ++quarter)
    GLArcVertices(corners[quarter], corners[quarter + 1], centre, unitAxis, radius, chordTolerance, quarter > 0);
  EndPrimitive();
}

void COpenGLDrawContext::DrawArcByAngles(const CVector3f& centre, float radius, double fromAngle, double toAngle) {
  const auto at = [&](double angle) {
    return CVector3f(static_cast<float>(centre.x + radius * std::cos(angle)),
                     static_cast<float>(centre.y + radius * std::sin(angle)), centre.z);
  };
  // In four pieces even a whole circle has pieces with distinct ends: from 0 to 2 pi each spans pi
  // / 2. Angles are in radians in the XY plane.
  const double step = (toAngle - fromAngle) / 4.0;
  for (int piece = 0; piece < 4; ++piece)
    DrawArcStrip(false, at(fromAngle + piece * step), centre, at(fromAngle + (piece + 1) * step), piece > 0, 0);
  EndPrimitive();
}

void COpenGLDrawContext::DrawArrow(const CVector3f& from, const CVector3f& to, float headLength) {
  DrawLineSegment(from, to, false, 0);
  EndPrimitive();
  const CVector3f view = ToVector3f(viewRotation_.AxisZ());
  // Lies across the arrow in the picture plane, so the head is seen flat. If the arrow points
  // exactly along the view it is zero and the head shrinks to a point.
  const CVector3f n = Unit(Cross(view, to - from));
  const CVector3f u = Cross(n, view) * -1.0;
  // u points back from the tip. With an arrow along X seen along Z, ending at (10, 0, 0), a head
  // length of 2.1 puts the corners at (7.9, 1, 0) and (7.9, -1, 0).
  const CVector3f a = to + u * headLength + n * (10.0 / 21.0 * headLength);
  const CVector3f b = to + u * headLength - n * (10.0 / 21.0 * headLength);
  BeginPrimitive(GLPrimitive::Triangles);
  EmitVertex(to);
  EmitVertex(a);
  EmitVertex(b);
  EndPrimitive();
}

void COpenGLDrawContext::BuildGlyphLists() {
  // Set before the attempt, so a missing font or context is not tried again for each label; labels
  // then show no glyphs.
  glyphListsBuilt_ = true;
  if (!state_ || !state_->font || !state_->font->IsUsable() || !state_->MakeCurrent()) return;
  for (unsigned code = 0; code < 256; ++code) {
    const unsigned list = kFirstGlyphList + code;
    // Only lists that were really made are registered, and DrawLabel asks for that before calling
    // one.
    if (state_->font->MakeGlyphList(static_cast<char32_t>(code), list, glyphMetrics_[code]))
      state_->AddDisplayList(static_cast<int>(list));
  }
}

void COpenGLDrawContext::DrawLabel(const CVector3f& point, std::u16string_view text, double height, double margin,
                                   double border, const float* textRgb, const float* backgroundRgb, float alpha) {
  EndPrimitive();
  SyncTransform();
  if (!glyphListsBuilt_) BuildGlyphLists();
  alpha = std::min(alpha, 1.0f);
  float saved[4];
  glGetFloatv(GL_CURRENT_COLOR, saved);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glEnable(GL_POLYGON_SMOOTH);
  glTranslatef(point.x, point.y, point.z);
  // Undoes the view rotation so that the label faces the viewer.
  GLMultRotation(viewRotation_.Conjugate());
  // Glyphs are measured in units of the text height. Dividing by the scale keeps the size in the
  // picture fixed: height 5 at scale 2 is 2.5 model units, shown as 5 mm.
  const double s = height / scale;
  glScaled(s, s, s);
  double width = 0.0, top = 0.0;
  for (char16_t c : text) {
    // There are metrics and lists for codes 0 to 255 only; other characters take no room and are
    // not drawn.
    if (c > 255) continue;
    width += glyphMetrics_[c].advanceX;
    top = std::max(top, static_cast<double>(glyphMetrics_[c].blackBoxY));
  }
  {
    // Drawn over everything, so the order of painting decides: outer rectangle, inner rectangle,
    // then glyphs.
    const CGLOnTopScope onTop(true);
    // A label of no height keeps its margins as whole fractions.
    const double frame = height == 0.0 ? 1.0 : (margin + border) / height;
    // Both distances are in glyph units: height 5, margin 1 and border 0.5 give frame 0.3 and
    // inner 0.2, leaving a rim 0.1 wide in the text colour.
    const double inner = height == 0.0 ? 1.0 : margin / height;
    // Centres the text on the point and lifts it so that the outer rectangle's lower edge is level
    // with the point.
    glTranslated(-width / 2.0, frame, height);
    glColor4f(textRgb[0], textRgb[1], textRgb[2], alpha);
    glRectd(-frame, -frame, width + frame, top + frame);
    glColor4f(backgroundRgb[0], backgroundRgb[1], backgroundRgb[2], alpha);
    glRectd(-inner, -inner, width + inner, top + inner);
    // The glyphs stay opaque even on a translucent label.
    glColor4f(textRgb[0], textRgb[1], textRgb[2], 1.0f);
    for (char16_t c : text) {
      // No shift is made between the calls, so each list has to move on by its own advance.
      if (c <= 255 && state_ && state_->HasDisplayList(kFirstGlyphList + c)) glCallList(kFirstGlyphList + c);
    }
  }
  glDisable(GL_POLYGON_SMOOTH);
  glColor4fv(saved);
  glPopMatrix();
}

// Neither this nor SetLighting closes the open primitive, inside which OpenGL refuses such
// changes; the caller must do so first, as SelectColour does before it applies a material.
void COpenGLDrawContext::SetBlendOpaque(bool opaque) {
  if (opaque)
    glBlendFunc(GL_ONE, GL_ZERO);
  else
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void COpenGLDrawContext::SetLighting(bool lit) {
  if (lit) {
    glEnable(GL_LIGHTING);
    glEnable(GL_DITHER);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
  }
}

void COpenGLDrawContext::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                     float shininess, const float* emission) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  // OpenGL accepts only 0 to 128 and rejects other values, which would leave the former shininess
  // in force.
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(shininess, 0.0f, 128.0f));
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

void COpenGLDrawContext::SetCurrentColour(const float* rgba) { glColor4fv(rgba); }
