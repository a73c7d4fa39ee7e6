/*
 * Draws a 3D scene with fixed-function OpenGL 2.1 and turns mouse input on it into camera moves.
 * The setters only store values, mark buffers as changed and schedule a frame; they touch no
 * OpenGL, so they work without a current context. At paint time PaintGL calls PaintScene, which
 * first uploads what changed, then loads the camera matrix, then draws the visible objects in a
 * fixed order. The child canvas owns the context, while the view owns the buffers in it, so the
 * canvas has to call InitializeGL before any drawing and ReleaseGL before the context goes. A null
 * canvas_ or gl_ means that nothing can be drawn, and the methods that draw check for it.
 */
#include "view/SceneView.h"

#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLTexture>
#include <QOpenGLVersionFunctionsFactory>
#include <QOpenGLWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Turns centre and size into two opposite corners: centre 10 with size 4 on an axis gives 8 and
// 12.
TSceneCorners CornersOf(const TSceneBox& box) {
  const QVector3D centre(box.Centre.X, box.Centre.Y, box.Centre.Z), half(box.Size.X / 2, box.Size.Y / 2, box.Size.Z / 2);
  return {centre - half, centre + half};
}

TViewButtons ButtonsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  TViewButtons held;
  held.Left = buttons & Qt::LeftButton;
  held.Right = buttons & Qt::RightButton;
  held.Ctrl = modifiers & Qt::ControlModifier;
  held.Alt = modifiers & Qt::AltModifier;
  return held;
}

}  // namespace

// The OpenGL surface of the view: it draws the view's scene and hands the mouse to the view's interaction.
class TSceneCanvas : public QOpenGLWidget {
public:
  // The format has to be set before the widget is first shown, because Qt creates the context
  // then.
  explicit TSceneCanvas(TSceneView& view) : QOpenGLWidget(&view), view_(view) { setFormat(TSceneView::Format()); }
  // Buffers can only be destroyed while their context is current. A canvas that was never
  // initialised has no context, and then there is nothing to release.
  ~TSceneCanvas() override {
    if (!context()) return;
    makeCurrent();
    view_.ReleaseGL();
    doneCurrent();
  }

protected:
  // The factory gives null when the context cannot offer the 2.1 functions; InitializeGL takes
  // that as "no drawing".
  void initializeGL() override {
    view_.InitializeGL(QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context()));
  }
  void paintGL() override { view_.PaintGL(width(), height()); }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    view_.interaction_.MouseDown(p.x(), p.y());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    // A repaint is scheduled only when the interaction reports a change, so plain hovering costs
    // no frames.
    if (view_.interaction_.MouseMove(p.x(), p.y(), ButtonsOf(event->buttons(), event->modifiers()))) update();
  }
  void mouseReleaseEvent(QMouseEvent*) override { view_.interaction_.MouseUp(); }
  void leaveEvent(QEvent*) override { view_.interaction_.MouseLeave(); }
  void wheelEvent(QWheelEvent* event) override {
    // Qt reports the angle in eighths of a degree, so a usual wheel notch of 15 degrees arrives as
    // 120 or -120.
    view_.interaction_.Wheel(event->angleDelta().y());
    // Accepting the event keeps it from travelling on to a parent widget, which might scroll as
    // well.
    event->accept();
    update();
  }

private:
  TSceneView& view_;
};

// Without OpenGL the canvas is not made and canvas_ stays null; the setters still store the scene.
TSceneView::TSceneView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(200, 200);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (OpenGLAvailable()) {
    canvas_ = new TSceneCanvas(*this);
    layout->addWidget(canvas_);
  }
}

// The canvas must go here and not with the other child widgets: QWidget deletes its children only
// after this class's members are destroyed, and the canvas's destructor still calls ReleaseGL,
// which uses the buffers among them.
TSceneView::~TSceneView() {
  delete canvas_;
  canvas_ = nullptr;
}

// Finds out by trying: it creates a throwaway context in the view's own format and makes it
// current on an offscreen surface. Both are gone on return.
bool TSceneView::OpenGLAvailable() {
  QOpenGLContext context;
  context.setFormat(Format());
  if (!context.create()) return false;
  QOffscreenSurface surface;
  // The surface takes the format the context really got, which may differ from the one asked for,
  // so that the two match.
  surface.setFormat(context.format());
  surface.create();
  return surface.isValid() && context.makeCurrent(&surface);
}

void TSceneView::Redraw() {
  if (canvas_) canvas_->update();
}

// Paints without waiting for the event loop. It goes through PaintGL, so the frame is counted and
// OnAfterRender runs before this returns. Until the canvas has been initialised gl_ is null and
// the result is false.
bool TSceneView::DrawFrameNow() {
  if (!canvas_ || !gl_) return false;
  canvas_->makeCurrent();
  PaintGL(canvas_->width(), canvas_->height());
  gl_->glFinish();
  canvas_->doneCurrent();
  return true;
}

QImage TSceneView::GrabFrame() { return canvas_ && gl_ ? canvas_->grabFramebuffer() : QImage(); }

QSize TSceneView::ViewSize() const { return canvas_ ? canvas_->size() : size(); }

// Draws into an offscreen framebuffer through PaintScene rather than PaintGL, so the picture
// neither counts as a frame nor calls OnAfterRender. A size with a zero or negative side, or a
// framebuffer that cannot be made, gives a null image.
QImage TSceneView::RenderImage(QSize size) {
  if (!canvas_ || !gl_ || size.isEmpty()) return {};
  canvas_->makeCurrent();
  QImage picture;
  {
    // The inner block destroys the framebuffer object while the context is still current, before
    // doneCurrent. The depth attachment is needed because PaintScene relies on the depth test.
    QOpenGLFramebufferObject target(size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (target.isValid() && target.bind()) {
      gl_->glViewport(0, 0, size.width(), size.height());
      PaintScene(size.width(), size.height());
      gl_->glFinish();
      picture = target.toImage();
      target.release();
    }
  }
  canvas_->doneCurrent();
  return picture;
}

// Shared by the canvas and the probe in OpenGLAvailable, so that the probe tests what the canvas
// will ask for. The drawing uses glBegin, the matrix stacks and built-in lighting, which a core
// profile does not have.
QSurfaceFormat TSceneView::Format() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(2, 1);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setDepthBufferSize(24);
  return format;
}

// No buffer is marked as changed: the toolpaths and the simulated field are shifted by the billet
// size while drawing, not in their stored vertices.
void TSceneView::SetBillet(double x, double y, double z) {
  billetX_ = x;
  billetY_ = y;
  billetZ_ = z;
  Redraw();
}

// Gives the three vertices of a triangle the same face normal, which makes the shading flat.
// Normals holds three floats per vertex and runs parallel to Vertices. The upload waits for the
// next paint.
void TSceneView::SetMesh(TSceneMesh& mesh, std::vector<TVector3f> vertices) {
  mesh.Vertices = std::move(vertices);
  mesh.Normals.assign(mesh.Vertices.size() * 3, 0.0f);
  const auto& v = mesh.Vertices;
  // Testing t + 2 avoids the unsigned underflow that size() - 2 would have on an empty mesh. With
  // 7 vertices the loop handles t = 0 and t = 3; the leftover vertex keeps its zero normal, and
  // OpenGL ignores the incomplete triangle.
  for (std::size_t t = 0; t + 2 < v.size(); t += 3) {
    const QVector3D n = QVector3D::normal(QVector3D(v[t].X, v[t].Y, v[t].Z), QVector3D(v[t + 1].X, v[t + 1].Y, v[t + 1].Z),
                                          QVector3D(v[t + 2].X, v[t + 2].Y, v[t + 2].Z));
    for (std::size_t k = 0; k < 3; ++k) {
      mesh.Normals[(t + k) * 3] = n.x();
      mesh.Normals[(t + k) * 3 + 1] = n.y();
      mesh.Normals[(t + k) * 3 + 2] = n.z();
    }
  }
  mesh.Changed = true;
  Redraw();
}

void TSceneView::SetToolpaths(TToolpathLines lines) {
  toolpaths_ = std::move(lines);
  toolpathsChanged_ = true;
  Redraw();
}

void TSceneView::SetCuttingPlane(float z, float halfSize) {
  planeZ_ = z;
  planeHalf_ = halfSize;
  Redraw();
}

void TSceneView::SetVisible(TSceneObjects visible) {
  // Setting the same objects again schedules no frame.
  if (visible == visible_) return;
  visible_ = visible;
  Redraw();
}

void TSceneView::SetObjectVisible(TSceneObject object, bool visible) {
  SetVisible(visible ? (visible_ | SceneBit(object)) : (visible_ & ~SceneBit(object)));
}

// Measures from the origin, which is also SceneCentre, to the farthest vertex of the meshes drawn.
// It walks through their vertices on every call, so it is too costly to call for each frame of a
// large model.
float TSceneView::SceneRadius() const {
  float radius = 0;
  // What is drawn: the loaded model stays at its own size, hidden, while the display model is scaled.
  for (const auto& [mesh, object] : {std::pair{&loaded_, TSceneObject::LoadedModel},
                                     std::pair{&display_, TSceneObject::DisplayModel}})
    if (ObjectDrawn(object))
      for (const TVector3f& v : mesh->Vertices) radius = std::max(radius, QVector3D(v.X, v.Y, v.Z).length());
  // TheBillet counts only once walls are set, since nothing is drawn for it before. The field and
  // the toolpaths count as the billet because they are placed in its frame. The billet's radius is
  // half its diagonal: 100 x 100 x 20 gives sqrt(20400) / 2, about 71.4.
  const bool billetDrawn = (ObjectDrawn(TSceneObject::TheBillet) && hasWalls_) ||
                           ObjectDrawn(TSceneObject::BilletOutline) || ObjectDrawn(TSceneObject::SimGrid) ||
                           ObjectDrawn(TSceneObject::ToolPathDirect);
  // With no mesh drawn (a picture's plane is none), the view holds the billet the picture will be cut from.
  if (billetDrawn || radius <= 0)
    radius = std::max(radius, static_cast<float>(std::sqrt(billetX_ * billetX_ + billetY_ * billetY_ +
                                                           billetZ_ * billetZ_) / 2));
  return radius;
}

void TSceneView::ResetView() {
  interaction_.Reset(SceneCentre(), SceneRadius());
  Redraw();
}

void TSceneView::KeepSceneInView() {
  camera_.ZoomOutToShow(SceneCentre(), SceneRadius());
  Redraw();
}

// Both painting and ProjectedBox use this matrix, so computed rectangles agree with what is drawn.
// A height of zero falls back to an aspect of 1 instead of dividing by zero.
QMatrix4x4 TSceneView::ViewProjection(int width, int height) const {
  QMatrix4x4 projection;
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const float distance = camera_.DistanceToTarget();
  // The clipping planes follow the camera distance to keep depth precision usable at any zoom: at
  // distance 500 they lie at 0.5 and 6000. The lower limit of 0.1 keeps the near plane above zero,
  // which a perspective matrix requires.
  projection.perspective(camera_.FieldOfView, aspect, std::max(0.1f, distance / 1000.0f), distance * 10.0f + 1000.0f);
  QMatrix4x4 view;
  view.lookAt(camera_.Position, camera_.Target, camera_.Up);
  // The view matrix stands on the right because it applies to a point first.
  return projection * view;
}

// Projects the eight corners and takes the rectangle around them, rounded outwards so that partly
// covered pixels are included. The corners a and b may come in any order.
QRect TSceneView::ProjectedBox(const TVector3f& a, const TVector3f& b) const {
  const QWidget* surface = canvas_ ? static_cast<const QWidget*>(canvas_) : this;
  const int w = surface->width(), h = surface->height();
  const QMatrix4x4 m = ViewProjection(w, h);
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  for (int k = 0; k < 8; ++k) {
    // The three bits of k choose between a and b on X, Y and Z: k = 5 takes b.X, a.Y and b.Z.
    const QVector3D corner(k & 1 ? b.X : a.X, k & 2 ? b.Y : a.Y, k & 4 ? b.Z : a.Z);
    const QVector3D ndc = m.map(corner);
    // Maps -1..1 to 0..w and 0..h. Y is flipped because it points up in OpenGL but down in widget
    // pixels.
    const float x = (ndc.x() + 1) / 2 * static_cast<float>(w), y = (1 - ndc.y()) / 2 * static_cast<float>(h);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  return QRect(QPoint(static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY))),
               QPoint(static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY))));
}

// Needs the context to be current. If the functions cannot be resolved, gl_ stays null and PaintGL
// does nothing.
void TSceneView::InitializeGL(QOpenGLFunctions_2_1* gl) {
  gl_ = gl;
  if (gl_ && !gl_->initializeOpenGLFunctions()) gl_ = nullptr;
  if (!gl_) return;
  loaded_.Buffer.create();
  display_.Buffer.create();
  toolpathBuffer_.create();
  // New buffers are empty, so content set earlier has to be uploaded even if it has not changed
  // since.
  loaded_.Changed = display_.Changed = toolpathsChanged_ = true;
  InitializeSimulationGL();
}

// Needs the context to be current. The scene data in the vectors stays; clearing gl_ stops further
// drawing.
void TSceneView::ReleaseGL() {
  loaded_.Buffer.destroy();
  display_.Buffer.destroy();
  toolpathBuffer_.destroy();
  ReleaseSimulationGL();
  gl_ = nullptr;
}

// Interleaves position and normal as six floats per vertex, the layout that DrawMesh describes to
// OpenGL; the two must change together. Changed stays set while there is no buffer, so the upload
// is made up for later.
void TSceneView::UploadMesh(TSceneMesh& mesh) {
  if (!mesh.Changed || !mesh.Buffer.isCreated()) return;
  std::vector<float> data;
  data.reserve(mesh.Vertices.size() * 6);
  for (std::size_t i = 0; i < mesh.Vertices.size(); ++i)
    data.insert(data.end(), {mesh.Vertices[i].X, mesh.Vertices[i].Y, mesh.Vertices[i].Z, mesh.Normals[i * 3],
                             mesh.Normals[i * 3 + 1], mesh.Normals[i * 3 + 2]});
  mesh.Buffer.bind();
  mesh.Buffer.allocate(data.data(), static_cast<int>(data.size() * sizeof(float)));
  mesh.Buffer.release();
  mesh.Changed = false;
  ++mesh.Uploads;
}

void TSceneView::UploadBuffers() {
  UploadMesh(loaded_);
  UploadMesh(display_);
  if (toolpathsChanged_ && toolpathBuffer_.isCreated()) {
    // The buffer holds the block of points, then the block of colours. Two vertices take 2 * 3
    // floats, or 24 bytes, and 2 * 4 floats, or 32 bytes, so the colours start at byte 24.
    // DrawToolpaths works out the same offset from Points.size().
    const int points = static_cast<int>(toolpaths_.Points.size() * sizeof(float));
    const int colours = static_cast<int>(toolpaths_.Colours.size() * sizeof(float));
    toolpathBuffer_.bind();
    toolpathBuffer_.allocate(points + colours);
    if (points > 0) toolpathBuffer_.write(0, toolpaths_.Points.data(), points);
    if (colours > 0) toolpathBuffer_.write(points, toolpaths_.Colours.data(), colours);
    toolpathBuffer_.release();
    toolpathsChanged_ = false;
    ++toolpathUploads_;
  }
}

void TSceneView::PaintGL(int width, int height) {
  if (!gl_) return;
  PaintScene(width, height);
  ++frames_;
  if (OnAfterRender) OnAfterRender();
}

void TSceneView::PaintScene(int width, int height) {
  // Must come before the drawing, which takes its vertex counts from the vectors and would
  // otherwise read past the end of an older, smaller buffer.
  UploadBuffers();
  gl_->glClearColor(background_[0], background_[1], background_[2], 1.0f);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_->glEnable(GL_DEPTH_TEST);

  // Camera and perspective both go into the projection matrix and the model-view matrix stays the
  // identity, so eye coordinates equal scene coordinates. That keeps the lamp fixed in the scene
  // instead of turning with the camera.
  const QMatrix4x4 projection = ViewProjection(width, height);
  gl_->glMatrixMode(GL_PROJECTION);
  gl_->glLoadMatrixf(projection.constData());
  gl_->glMatrixMode(GL_MODELVIEW);
  gl_->glLoadIdentity();

  // A fourth component of 1 makes this a lamp at a point; 0 would make it a direction.
  const GLfloat lamp[4] = {lamp_.x(), lamp_.y(), lamp_.z(), 1.0f};
  gl_->glLightfv(GL_LIGHT0, GL_POSITION, lamp);
  const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  gl_->glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);

  if (ObjectDrawn(TSceneObject::LoadedModel)) DrawMesh(loaded_);
  if (ObjectDrawn(TSceneObject::DisplayModel)) DrawMesh(display_);
  if (ObjectDrawn(TSceneObject::CuttingPlane)) DrawCuttingPlane();
  if (ObjectDrawn(TSceneObject::ToolPathDirect)) DrawToolpaths();
  if (ObjectDrawn(TSceneObject::CustomBounds)) DrawBox(customBounds_);
  if (ObjectDrawn(TSceneObject::SimGrid)) DrawSimGrid();
  if (ObjectDrawn(TSceneObject::ToolTip)) DrawSimTool();
  if (ObjectDrawn(TSceneObject::CutModelBase)) DrawSolidBox(cutModelBase_, modelColour_);
  if (ObjectDrawn(TSceneObject::CutModelBounds)) DrawBox(CornersOf(cutModelBounds_));
  if (ObjectDrawn(TSceneObject::DatumSymbol)) DrawDatum();
  if (ObjectDrawn(TSceneObject::BilletOutline)) DrawBillet();
  // See-through walls last, so that what stands inside them shows through.
  if (ObjectDrawn(TSceneObject::TheBillet)) DrawBilletWalls();
}

void TSceneView::DrawMesh(TSceneMesh& mesh) {
  if (mesh.Vertices.empty()) return;
  gl_->glEnable(GL_LIGHTING);
  gl_->glEnable(GL_LIGHT0);
  // With colour material on, glColor sets the material; lighting would otherwise ignore it.
  gl_->glEnable(GL_COLOR_MATERIAL);
  gl_->glEnable(GL_NORMALIZE);
  // Lights back faces with the reversed normal, so the inside of an open mesh is not left dark.
  gl_->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  gl_->glColor4fv(modelColour_.data());
  const bool seeThrough = modelColour_[3] < 1.0f;
  if (seeThrough) {
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  mesh.Buffer.bind();
  gl_->glEnableClientState(GL_VERTEX_ARRAY);
  gl_->glEnableClientState(GL_NORMAL_ARRAY);
  // With a buffer bound, the pointers are byte offsets into it: vertices are 24 bytes apart and
  // the normal starts at byte 12.
  gl_->glVertexPointer(3, GL_FLOAT, 6 * sizeof(float), nullptr);
  gl_->glNormalPointer(GL_FLOAT, 6 * sizeof(float), reinterpret_cast<const void*>(3 * sizeof(float)));
  gl_->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.Vertices.size()));
  gl_->glDisableClientState(GL_NORMAL_ARRAY);
  gl_->glDisableClientState(GL_VERTEX_ARRAY);
  mesh.Buffer.release();
  if (seeThrough) gl_->glDisable(GL_BLEND);
  // Lighting has to be off again here, because DrawCuttingPlane sets a plain colour and does not
  // switch lighting off itself.
  gl_->glDisable(GL_LIGHTING);
}

void TSceneView::DrawToolpaths() {
  if (toolpaths_.Points.empty()) return;
  // Saves the enables, the line width and the blend function, which the matching pop restores for
  // the objects drawn next.
  gl_->glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
  gl_->glDisable(GL_LIGHTING);
  gl_->glEnable(GL_LINE_SMOOTH);
  gl_->glEnable(GL_BLEND);
  gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_->glPushMatrix();
  // Moves the billet frame's origin to the corner of smallest X and Y on the top face. For a 100 x
  // 100 x 20 billet the shift is (-50, -50, 10).
  gl_->glTranslatef(static_cast<float>(-billetX_ / 2), static_cast<float>(-billetY_ / 2),
                    static_cast<float>(billetZ_ / 2));
  toolpathBuffer_.bind();
  gl_->glEnableClientState(GL_VERTEX_ARRAY);
  gl_->glEnableClientState(GL_COLOR_ARRAY);
  gl_->glVertexPointer(3, GL_FLOAT, 0, nullptr);
  gl_->glColorPointer(4, GL_FLOAT, 0, reinterpret_cast<const void*>(toolpaths_.Points.size() * sizeof(float)));
  // Each strip has its own line width, and that can only change between draw calls, so strips are
  // drawn one by one.
  for (const TSceneStrip& strip : toolpaths_.Strips) {
    if (strip.Count == 0) continue;
    gl_->glLineWidth(strip.Width);
    gl_->glDrawArrays(GL_LINE_STRIP, strip.First, strip.Count);
  }
  gl_->glDisableClientState(GL_COLOR_ARRAY);
  gl_->glDisableClientState(GL_VERTEX_ARRAY);
  toolpathBuffer_.release();
  gl_->glPopMatrix();
  gl_->glPopAttrib();
}

void TSceneView::DrawBox(const TSceneCorners& box) {
  const QVector3D& a = box.Min;
  const QVector3D& b = box.Max;
  // Corners 0 to 3 go round the lower face and 4 to 7 round the upper one in the same order, so
  // the edges are two rings and four uprights joining k to k + 4.
  const float corners[8][3] = {{a.x(), a.y(), a.z()}, {b.x(), a.y(), a.z()}, {b.x(), b.y(), a.z()},
                               {a.x(), b.y(), a.z()}, {a.x(), a.y(), b.z()}, {b.x(), a.y(), b.z()},
                               {b.x(), b.y(), b.z()}, {a.x(), b.y(), b.z()}};
  static constexpr int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  gl_->glDisable(GL_LIGHTING);
  gl_->glColor4f(1, 1, 1, 1);
  gl_->glLineWidth(1.0f);
  gl_->glBegin(GL_LINES);
  for (const auto& e : edges) {
    gl_->glVertex3fv(corners[e[0]]);
    gl_->glVertex3fv(corners[e[1]]);
  }
  gl_->glEnd();
}

void TSceneView::DrawBillet() {
  const float hx = static_cast<float>(billetX_ / 2), hy = static_cast<float>(billetY_ / 2),
              hz = static_cast<float>(billetZ_ / 2);
  DrawBox({{-hx, -hy, -hz}, {hx, hy, hz}});
}

void TSceneView::DrawBilletWalls() {
  if (!hasWalls_) return;
  TSceneColour colour = billetColour_;
  if (!billetOpaque_) {
    // Without depth writes, so that the model and the toolpaths behind a wall stay drawn.
    colour[3] = kSeeThroughWallAlpha;
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glDepthMask(GL_FALSE);
  }
  // The blend state set above survives DrawSolidBox, which saves and restores the enables around
  // its own changes.
  for (const TSceneBox* wall : {&walls_.Left, &walls_.Right, &walls_.Top, &walls_.Bottom}) DrawSolidBox(*wall, colour);
  // Depth writes must be on again: glClear obeys the depth mask too, so the next frame's depth
  // buffer would not be cleared.
  gl_->glDepthMask(GL_TRUE);
  gl_->glDisable(GL_BLEND);
}

void TSceneView::DrawSolidBox(const TSceneBox& box, const TSceneColour& colour) {
  // Boxes without volume, such as ones not set yet, are skipped. Written as a negation, the test
  // also rejects NaN.
  if (!(box.Size.X > 0) || !(box.Size.Y > 0) || !(box.Size.Z > 0)) return;
  const TSceneCorners c = CornersOf(box);
  const QVector3D& a = c.Min;
  const QVector3D& b = c.Max;
  gl_->glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
  gl_->glEnable(GL_LIGHTING);
  gl_->glEnable(GL_LIGHT0);
  gl_->glEnable(GL_COLOR_MATERIAL);
  gl_->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  gl_->glColor4fv(colour.data());
  // Each face: its normal, then its corners counter-clockwise seen from outside.
  const float faces[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  gl_->glBegin(GL_QUADS);
  for (const auto& n : faces) {
    gl_->glNormal3f(n[0], n[1], n[2]);
    const int axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
    // Taking the other two axes in cyclic order makes the corners run counter-clockwise when seen
    // from the positive side. For the normal (0, -1, 0) the axis is 1, u is 2 and v is 0.
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const float fixed = n[axis] < 0 ? a[axis] : b[axis];
    const float corners[4][2] = {{a[u], a[v]}, {b[u], a[v]}, {b[u], b[v]}, {a[u], b[v]}};
    for (int k = 0; k < 4; ++k) {
      // Faces on the negative side are seen from the other direction, so their corners run
      // backwards, 3 to 0. Two-sided lighting tells front from back by this order and would
      // reverse the normal of a wrongly wound face.
      const int kk = n[axis] < 0 ? 3 - k : k;
      float p[3];
      p[axis] = fixed;
      p[u] = corners[kk][0];
      p[v] = corners[kk][1];
      gl_->glVertex3fv(p);
    }
  }
  gl_->glEnd();
  gl_->glPopAttrib();
}

// A square around the Z axis with sides of twice planeHalf_, blended over what is already drawn;
// it therefore comes after the meshes.
void TSceneView::DrawCuttingPlane() {
  gl_->glEnable(GL_BLEND);
  gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl_->glColor4f(0.2f, 0.4f, 1.0f, 0.4f);
  gl_->glBegin(GL_QUADS);
  gl_->glVertex3f(-planeHalf_, -planeHalf_, planeZ_);
  gl_->glVertex3f(planeHalf_, -planeHalf_, planeZ_);
  gl_->glVertex3f(planeHalf_, planeHalf_, planeZ_);
  gl_->glVertex3f(-planeHalf_, planeHalf_, planeZ_);
  gl_->glEnd();
  gl_->glDisable(GL_BLEND);
}

void TSceneView::DrawDatum() {
  // The enable bit includes the depth test, so the pop switches it on again for the outline and
  // the walls that follow.
  gl_->glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  gl_->glDisable(GL_LIGHTING);
  gl_->glDisable(GL_DEPTH_TEST);  // the datum shows through the billet it usually sits on
  gl_->glLineWidth(3.0f);
  gl_->glBegin(GL_LINES);
  const float l = kDatumAxisLength;
  const float axes[3][3] = {{l, 0, 0}, {0, l, 0}, {0, 0, l}};
  for (int a = 0; a < 3; ++a) {
    gl_->glColor4f(a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f, 1.0f);
    gl_->glVertex3f(datum_.X, datum_.Y, datum_.Z);
    gl_->glVertex3f(datum_.X + axes[a][0], datum_.Y + axes[a][1], datum_.Z + axes[a][2]);
  }
  gl_->glEnd();
  gl_->glPopAttrib();
}
