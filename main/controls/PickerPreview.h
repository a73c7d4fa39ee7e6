#pragma once
// The material of the pickers' preview sphere, and the small view that shows the lit sphere: a sphere of radius
// 0.5 facing a camera on its axis, one light at the upper left in front, lit as a fixed-function pipeline lights
// it (scene ambient, diffuse, specular with the material's shininess), its texture modulating the lit colour.

#include <QColor>
#include <QImage>
#include <QVector3D>
#include <QWidget>

#include "controls/GridColumn.h"

struct TPreviewMaterial {
  QColor Diffuse = Qt::white;
  QColor Ambient = QColor(51, 51, 51);
  QColor Specular = Qt::black;
  bool TextureEnabled = false;
  QImage Texture;
  bool TextureIsDefault = false;  // the stand-in picture of a missing texture file
  bool UserPlaneMapping = false;  // texture coordinates from the S and T planes (10, 0, 0, 0)
  bool Blending = false;          // drawn see-through with the diffuse alpha
  int Shininess = 97;
};

// Towards the light, in view space (x right, y up, z towards the camera).
inline const QVector3D kPreviewLightDirection = QVector3D(-1, 1, 2).normalized();
inline constexpr float kPreviewSceneAmbient = 0.2f;
inline const QColor kPreviewBackground = QColor(0xC0, 0xC0, 0xC0);
// The sphere's radius in pixels in a view of the given size.
int PreviewSphereRadius(QSize size);
// The preview as drawn: the sphere on the view's background, 2 × 2 samples a pixel.
QImage RenderSpherePreview(const TPreviewMaterial& material, QSize size);

class TSpherePreview : public QWidget {
  Q_OBJECT
public:
  explicit TSpherePreview(QWidget* parent = nullptr);
  TPreviewMaterial Material;

protected:
  void paintEvent(QPaintEvent* event) override;
};
