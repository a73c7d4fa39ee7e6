#pragma once
// The material of the pickers' preview sphere, and the small view that draws the lit sphere in it.

#include <QColor>
#include <QImage>
#include <QWidget>

#include "GridColumn.h"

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

class TSpherePreview : public QWidget {
  Q_OBJECT
public:
  explicit TSpherePreview(QWidget* parent = nullptr);
  TPreviewMaterial Material;

protected:
  void paintEvent(QPaintEvent* event) override;
};
