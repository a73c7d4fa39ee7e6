// The simulation's objects of the 3D view: the simulated billet's height field and the tool above it.
#include <QOpenGLFunctions_2_1>
#include <QOpenGLTexture>
#include <cmath>
#include <numbers>

#include "simulation/SimulationField.h"
#include "view/SceneView.h"

// Another field's changed rows say nothing about what the buffers hold now, so a full upload is
// forced. The pointer is read again whenever the grid is drawn, so it must stay valid until it is
// replaced; null stops the drawing.
void TSceneView::SetSimulationField(TSimulationField* field) {
  field_ = field;
  fieldUploadAll_ = true;
  Redraw();
}

// Only keeps the picture. The texture is built in DrawSimGrid, where a context is current.
void TSceneView::SetSimulationTexture(const QImage& picture) {
  simTexture_ = picture;
  simTextureChanged_ = true;
  Redraw();
}

void TSceneView::SetSimTool(const TVector3f& centre, const TSimToolShape& shape) {
  toolCentre_ = centre;
  toolShape_ = shape;
  Redraw();
}

void TSceneView::InitializeSimulationGL() {
  fieldVertices_.create();
  fieldIndices_.create();
  fieldUploadAll_ = true;
}

// Runs with the context current, which deleting the texture needs as well. The zero index count
// keeps DrawSimGrid from drawing out of destroyed buffers, and the flag has the texture built
// again from simTexture_.
void TSceneView::ReleaseSimulationGL() {
  fieldVertices_.destroy();
  fieldIndices_.destroy();
  fieldIndexCount_ = 0;
  glTexture_.reset();
  simTextureChanged_ = true;
}

// Copies the field into the buffers, either whole or only the rows that changed. It is called from
// DrawSimGrid alone, so while the grid is hidden the pending changes stay with the field.
void TSceneView::UploadField() {
  if (!field_ || !fieldVertices_.isCreated()) return;
  const TSimulationField::TPending pending = field_->TakePending();
  const std::vector<TFieldVertex>& vertices = field_->Vertices();
  // A full upload sends the current vertices, which include any pending rows, so it can return
  // without looking at them. The indices are sent only here; a row update leaves them as they are.
  if (fieldUploadAll_ || pending.All) {
    const std::vector<std::uint32_t>& indices = field_->Indices();
    fieldVertices_.bind();
    fieldVertices_.allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(TFieldVertex)));
    fieldVertices_.release();
    fieldIndices_.bind();
    fieldIndices_.allocate(indices.data(), static_cast<int>(indices.size() * sizeof(std::uint32_t)));
    fieldIndices_.release();
    fieldIndexCount_ = static_cast<int>(indices.size());
    fieldUploadAll_ = false;
    ++fieldUploads_;
    return;
  }
  if (pending.Nothing()) return;
  // Rows are contiguous in the buffer: one write covers every changed row.
  const std::size_t first = static_cast<std::size_t>(pending.FirstRow) * static_cast<std::size_t>(field_->SamplesX());
  // LastRow is included, hence the + 1. With 200 samples per row and rows 3 to 5 changed, first is
  // 600 and count is 600, so vertices 600 to 1199 are written.
  const std::size_t count =
      static_cast<std::size_t>(pending.LastRow - pending.FirstRow + 1) * static_cast<std::size_t>(field_->SamplesX());
  fieldVertices_.bind();
  // Writes into the existing storage, which a full upload must have allocated before.
  fieldVertices_.write(static_cast<int>(first * sizeof(TFieldVertex)), vertices.data() + first,
                       static_cast<int>(count * sizeof(TFieldVertex)));
  fieldVertices_.release();
  ++fieldRowUploads_;
}

void TSceneView::DrawSimGrid() {
  UploadField();
  // Checked after the upload, since the first upload is what sets the index count.
  if (!field_ || fieldIndexCount_ == 0) return;
  if (simTextureChanged_) {
    glTexture_.reset();
    if (!simTexture_.isNull()) {
      // QImage stores its top row first while OpenGL's texture coordinates start at the bottom,
      // hence the mirroring. Mipmaps are not needed, because the linear filters set below do not
      // read them.
      glTexture_ = std::make_unique<QOpenGLTexture>(simTexture_.mirrored(), QOpenGLTexture::DontGenerateMipMaps);
      glTexture_->setWrapMode(QOpenGLTexture::Repeat);
      glTexture_->setMinMagFilters(QOpenGLTexture::Linear, QOpenGLTexture::Linear);
    }
    // Cleared for a null picture too; the old texture is already gone and there is nothing to
    // build.
    simTextureChanged_ = false;
  }
  gl_->glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT);
  gl_->glEnable(GL_LIGHTING);
  gl_->glEnable(GL_LIGHT0);
  gl_->glEnable(GL_COLOR_MATERIAL);
  gl_->glEnable(GL_NORMALIZE);
  gl_->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  gl_->glPushMatrix();
  // The same shift as in DrawToolpaths, so that the field and the paths line up.
  gl_->glTranslatef(static_cast<float>(-billetX_ / 2), static_cast<float>(-billetY_ / 2),
                    static_cast<float>(billetZ_ / 2));
  fieldVertices_.bind();
  fieldIndices_.bind();
  gl_->glEnableClientState(GL_VERTEX_ARRAY);
  gl_->glEnableClientState(GL_NORMAL_ARRAY);
  gl_->glEnableClientState(GL_COLOR_ARRAY);
  // The offsets come from offsetof and the stride from sizeof, so they follow changes in the order
  // of TFieldVertex's members, but not changes in their types.
  gl_->glVertexPointer(3, GL_FLOAT, sizeof(TFieldVertex), reinterpret_cast<const void*>(offsetof(TFieldVertex, X)));
  gl_->glNormalPointer(GL_FLOAT, sizeof(TFieldVertex), reinterpret_cast<const void*>(offsetof(TFieldVertex, NX)));
  // OpenGL scales unsigned byte colours from 0..255 to 0..1.
  gl_->glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(TFieldVertex),
                      reinterpret_cast<const void*>(offsetof(TFieldVertex, Colour)));
  if (glTexture_) {
    // The picture modulates the lit colours: the billet's colour where uncut, the cut colour where cut.
    gl_->glEnable(GL_TEXTURE_2D);
    glTexture_->bind();
    gl_->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl_->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl_->glTexCoordPointer(2, GL_FLOAT, sizeof(TFieldVertex), reinterpret_cast<const void*>(offsetof(TFieldVertex, S)));
  }
  // With the index buffer bound, the null pointer means offset 0 in it. GL_UNSIGNED_INT matches
  // the std::uint32_t indices.
  gl_->glDrawElements(GL_TRIANGLES, fieldIndexCount_, GL_UNSIGNED_INT, nullptr);
  if (glTexture_) {
    gl_->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexture_->release();
  }
  // glPushAttrib does not cover the client arrays, so they are switched off by hand. One left on
  // would make later array draws read through a stale pointer.
  gl_->glDisableClientState(GL_COLOR_ARRAY);
  gl_->glDisableClientState(GL_NORMAL_ARRAY);
  gl_->glDisableClientState(GL_VERTEX_ARRAY);
  fieldIndices_.release();
  fieldVertices_.release();
  gl_->glPopMatrix();
  gl_->glPopAttrib();
}

namespace {

// Steps around the tool, each of 360 / 24 = 15 degrees.
constexpr int kToolSegments = 24;

// A cylinder about the Z axis from z0 to z1, its side only.
void DrawCylinder(QOpenGLFunctions_2_1& gl, float radius, float z0, float z1) {
  gl.glBegin(GL_QUAD_STRIP);
  // Runs one step past the last segment: k = 24 repeats the angle of k = 0 and closes the strip,
  // so 25 pairs of points make 24 quads.
  for (int k = 0; k <= kToolSegments; ++k) {
    const double a = 2 * std::numbers::pi * k / kToolSegments;
    const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
    gl.glNormal3f(c, s, 0);
    gl.glVertex3f(radius * c, radius * s, z0);
    gl.glVertex3f(radius * c, radius * s, z1);
  }
  gl.glEnd();
}

// Builds the sphere around the origin from 12 bands of latitude, one strip each. Band 0 reaches
// from -90 to -75 degrees.
void DrawSphere(QOpenGLFunctions_2_1& gl, float radius) {
  constexpr int rings = 12;
  for (int r = 0; r < rings; ++r) {
    const double p0 = std::numbers::pi * (static_cast<double>(r) / rings - 0.5);
    const double p1 = std::numbers::pi * (static_cast<double>(r + 1) / rings - 0.5);
    gl.glBegin(GL_QUAD_STRIP);
    for (int k = 0; k <= kToolSegments; ++k) {
      const double a = 2 * std::numbers::pi * k / kToolSegments;
      for (const double p : {p1, p0}) {
        // The point on the unit sphere serves as the normal and, multiplied by the radius, as the
        // vertex.
        const auto x = static_cast<float>(std::cos(p) * std::cos(a)), y = static_cast<float>(std::cos(p) * std::sin(a)),
                   z = static_cast<float>(std::sin(p));
        gl.glNormal3f(x, y, z);
        gl.glVertex3f(radius * x, radius * y, radius * z);
      }
    }
    gl.glEnd();
  }
}

}  // namespace

// Draws the sphere, the flute and the shaft with one common radius. A shape whose radius is not
// above zero, or is NaN, draws nothing.
void TSceneView::DrawSimTool() {
  const TSimToolShape& shape = toolShape_;
  if (!(shape.SphereRadius > 0)) return;
  const auto r = static_cast<float>(shape.SphereRadius);
  gl_->glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_CURRENT_BIT);
  gl_->glEnable(GL_LIGHTING);
  gl_->glEnable(GL_LIGHT0);
  gl_->glEnable(GL_COLOR_MATERIAL);
  gl_->glPushMatrix();
  // The centre is already in the scene frame, so the billet shift used for the field is not
  // applied here.
  gl_->glTranslatef(toolCentre_.X, toolCentre_.Y, toolCentre_.Z);
  gl_->glColor4f(0.75f, 0.75f, 0.8f, 1.0f);
  DrawSphere(*gl_, r);
  // The flute and the shaft stand along the tool's axis, each centred at its own height above the sphere's centre.
  const auto fluteY = static_cast<float>(shape.FluteY), fluteHalf = static_cast<float>(shape.FluteHeight / 2);
  // The heights are measured along Z from the sphere's centre: FluteY 10 with FluteHeight 20 gives
  // a side from 0 to 20.
  DrawCylinder(*gl_, r, fluteY - fluteHalf, fluteY + fluteHalf);
  gl_->glColor4f(0.55f, 0.55f, 0.6f, 1.0f);
  const auto shaftY = static_cast<float>(shape.ShaftY), shaftHalf = static_cast<float>(shape.ShaftHeight / 2);
  DrawCylinder(*gl_, r, shaftY - shaftHalf, shaftY + shaftHalf);
  gl_->glPopMatrix();
  gl_->glPopAttrib();
}
