#pragma once
// The 3D view: the program's own small scene layer drawn by an OpenGL widget (compatibility profile). The model
// mesh and the toolpath lines live in vertex buffers that are uploaded again only when their content changed;
// the billet, the cutting plane and the bounds boxes are a few vertices drawn directly. On a platform without
// OpenGL the view keeps its scene but draws nothing.

#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QRect>
#include <QSurfaceFormat>
#include <QVector3D>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/Billet.h"
#include "simulation/Simulation.h"
#include "view/SceneObjects.h"
#include "view/SceneToolpaths.h"
#include "view/ViewCamera.h"

class QOpenGLFunctions_2_1;
class QOpenGLTexture;
class TSceneCanvas;
class TSimulationField;

struct TSceneCorners {
  QVector3D Min, Max;
};

class TSceneView : public QWidget {
  Q_OBJECT
public:
  explicit TSceneView(QWidget* parent = nullptr);
  ~TSceneView() override;

  // The surface format every view asks for: OpenGL 2.1, compatibility profile, depth and multisampling.
  static QSurfaceFormat Format();

  // Billet size in millimetres; the billet is centred on the origin with its top at Z = size Z / 2.
  void SetBillet(double x, double y, double z);
  // The loaded model and the cut model's display mesh, triangles in the scene frame, three vertices each.
  void SetLoadedModel(std::vector<TVector3f> vertices) { SetMesh(loaded_, std::move(vertices)); }
  void SetDisplayModel(std::vector<TVector3f> vertices) { SetMesh(display_, std::move(vertices)); }
  // The toolpaths in the billet frame; drawn shifted to the billet frame's origin in the scene.
  void SetToolpaths(TToolpathLines lines);
  // Z of the cutting plane in the scene frame and its half extent.
  void SetCuttingPlane(float z, float halfSize);
  void SetCustomBounds(const TSceneCorners& box) {
    customBounds_ = box;
    Redraw();
  }
  // The billet's four walls (TheBillet, solid in the billet colour, see-through on request) around the machining
  // region; none are drawn until they are set. The outline (BilletOutline) follows the billet size.
  void SetBilletWalls(const TBilletWalls& walls) {
    walls_ = walls;
    hasWalls_ = true;
    Redraw();
  }
  // The cut model's box (CutModelBounds, a wire box) and its border slab (CutModelBase, in the model colour).
  void SetCutModelBoxes(const TSceneBox& bounds, const TSceneBox& base) {
    cutModelBounds_ = bounds;
    cutModelBase_ = base;
    Redraw();
  }
  // The datum (program zero) in the scene frame, drawn as DatumSymbol: three short axes in red, green and blue.
  void SetDatum(const TVector3f& scenePoint) {
    datum_ = scenePoint;
    Redraw();
  }
  const TVector3f& Datum() const { return datum_; }
  static constexpr float kDatumAxisLength = 10.0f;
  static constexpr float kSeeThroughWallAlpha = 0.3f;
  // The simulated billet drawn as the object SimGrid at the billet frame's origin (the field stays the
  // caller's); call FieldChanged after updating it so that its changed rows are uploaded with the next frame.
  void SetSimulationField(TSimulationField* field);
  void FieldChanged() { Redraw(); }
  // The simulated billet's material picture, modulating the field's colours; a null picture draws the colours
  // alone.
  void SetSimulationTexture(const QImage& picture);
  const QImage& SimulationTexture() const { return simTexture_; }
  // The drawn tool (ToolTip): its sphere's centre in the scene frame and its shape.
  void SetSimTool(const TVector3f& centre, const TSimToolShape& shape);
  int FieldUploads() const { return fieldUploads_; }
  int FieldRowUploads() const { return fieldRowUploads_; }
  void SetVisible(TSceneObjects visible);
  TSceneObjects Visible() const { return visible_; }
  void SetObjectVisible(TSceneObject object, bool visible);
  bool ObjectDrawn(TSceneObject object) const { return SceneObjectDrawn(visible_, object); }

  void SetBackground(const TSceneColour& colour) {
    background_ = colour;
    Redraw();
  }
  void SetBilletColour(const TSceneColour& colour) {
    billetColour_ = colour;
    Redraw();
  }
  void SetModelColour(const TSceneColour& colour) {
    modelColour_ = colour;
    Redraw();
  }
  const TSceneColour& Background() const { return background_; }
  const TSceneColour& BilletColour() const { return billetColour_; }
  const TSceneColour& ModelColour() const { return modelColour_; }
  // Billet walls drawn see-through (the machining page) or opaque.
  void SetBilletWallsOpaque(bool opaque) {
    billetOpaque_ = opaque;
    Redraw();
  }

  // Camera and perspective for a view of `width` x `height` pixels, and the pixel rectangle that the box between
  // two scene-frame corners covers in the view as it is now.
  QMatrix4x4 ViewProjection(int width, int height) const;
  QRect ProjectedBox(const TVector3f& a, const TVector3f& b) const;

  // The centre and radius of the sphere that holds what is drawn, for "View" > "Reset" and the fit after a load.
  QVector3D SceneCentre() const { return {0, 0, 0}; }
  float SceneRadius() const;
  void ResetView();
  // Moves the camera back along its line of sight until what is drawn fits the view; never closer.
  void KeepSceneInView();

  TViewCamera& Camera() { return camera_; }
  TViewInteraction& Interaction() { return interaction_; }
  QVector3D& Lamp() { return lamp_; }

  // Called after every frame drawn.
  std::function<void()> OnAfterRender;
  int FramesDrawn() const { return frames_; }
  // How often each buffer was uploaded: the model and toolpath buffers follow their content, not the frames.
  int ModelUploads() const { return loaded_.Uploads + display_.Uploads; }
  int ToolpathUploads() const { return toolpathUploads_; }
  // Whether the view has a drawing surface at all, and whether it has drawn with it.
  bool CanDraw() const { return canvas_ != nullptr; }
  bool HasGL() const { return gl_ != nullptr; }
  // The last frame as drawn; empty without OpenGL.
  QImage GrabFrame();
  // The view drawn afresh into a picture of `size` pixels (the same camera and field of view, so a larger
  // picture shows the same scene in more detail); empty without OpenGL.
  QImage RenderImage(QSize size);
  // The view's size in pixels.
  QSize ViewSize() const;
  // Schedules a frame.
  void Redraw();
  // Draws a frame at once into the view's surface and waits until OpenGL has finished it; false without OpenGL.
  bool DrawFrameNow();

  // Whether this platform can make an OpenGL context at all.
  static bool OpenGLAvailable();

private:
  friend class TSceneCanvas;
  struct TSceneMesh {
    std::vector<TVector3f> Vertices;
    std::vector<float> Normals;
    QOpenGLBuffer Buffer{QOpenGLBuffer::VertexBuffer};
    bool Changed = true;
    int Uploads = 0;
  };
  void SetMesh(TSceneMesh& mesh, std::vector<TVector3f> vertices);
  void UploadMesh(TSceneMesh& mesh);
  void DrawMesh(TSceneMesh& mesh);
  void InitializeGL(QOpenGLFunctions_2_1* gl);
  void ReleaseGL();
  void PaintGL(int width, int height);
  void PaintScene(int width, int height);
  void UploadBuffers();
  void DrawBillet();
  void DrawBilletWalls();
  void DrawSolidBox(const TSceneBox& box, const TSceneColour& colour);
  void DrawToolpaths();
  void DrawCuttingPlane();
  void DrawBox(const TSceneCorners& box);
  void DrawDatum();
  void InitializeSimulationGL();
  void ReleaseSimulationGL();
  void UploadField();
  void DrawSimGrid();
  void DrawSimTool();

  TSceneCanvas* canvas_ = nullptr;
  QOpenGLFunctions_2_1* gl_ = nullptr;
  TViewCamera camera_;
  QVector3D lamp_ = TViewInteraction::kLampStart;
  TViewInteraction interaction_{camera_, lamp_};

  double billetX_ = 100, billetY_ = 100, billetZ_ = 20;
  TSceneMesh loaded_, display_;
  TToolpathLines toolpaths_;
  float planeZ_ = 0, planeHalf_ = 50;
  TSceneCorners customBounds_;
  TVector3f datum_;
  TBilletWalls walls_;
  bool hasWalls_ = false;
  TSceneBox cutModelBounds_, cutModelBase_;
  TSceneObjects visible_ = SceneSet(TSceneObject::LoadedModel, TSceneObject::DisplayModel, TSceneObject::TheBillet,
                                    TSceneObject::BilletOutline);
  TSceneColour background_{0, 0, 0, 1};
  TSceneColour billetColour_{1.0f, 0.5f, 0, 1};
  TSceneColour modelColour_{0.94f, 0.77f, 0.2f, 1};
  bool billetOpaque_ = true;

  QOpenGLBuffer toolpathBuffer_{QOpenGLBuffer::VertexBuffer};
  bool toolpathsChanged_ = true;
  int toolpathUploads_ = 0, frames_ = 0;

  TSimulationField* field_ = nullptr;
  QOpenGLBuffer fieldVertices_{QOpenGLBuffer::VertexBuffer};
  QOpenGLBuffer fieldIndices_{QOpenGLBuffer::IndexBuffer};
  bool fieldUploadAll_ = true;
  int fieldIndexCount_ = 0, fieldUploads_ = 0, fieldRowUploads_ = 0;
  TVector3f toolCentre_;
  TSimToolShape toolShape_;
  QImage simTexture_;
  std::unique_ptr<QOpenGLTexture> glTexture_;
  bool simTextureChanged_ = true;
};
