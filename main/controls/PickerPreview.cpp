/*
 * Draws a lit, optionally textured sphere into an image by computing each pixel, without a 3D
 * pipeline. For each sample point the renderer derives the unit normal from its place in the disc,
 * and the shading turns that normal into a colour. The widget renders anew at each paint from its
 * public material, so a changed material shows only after the next paint.
 */
#include "controls/PickerPreview.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Rgba = std::array<float, 4>;

Rgba Channels(const QColor& colour) {
  return {static_cast<float>(colour.redF()), static_cast<float>(colour.greenF()), static_cast<float>(colour.blueF()),
          static_cast<float>(colour.alphaF())};
}

// Subtracting the floor keeps negative coordinates repeating in the same direction: -0.25 gives
// 0.75.
float Fraction(float value) { return value - std::floor(value); }

// Nearest texel at (s, t), repeating; t runs up the picture.
Rgba Texel(const QImage& texture, float s, float t) {
  const int x = std::clamp(static_cast<int>(Fraction(s) * static_cast<float>(texture.width())), 0, texture.width() - 1);
  // Image rows run downwards, hence 1 - t. At t = 0 the product equals the height, one past the
  // last row, and the clamp brings it back.
  const int y =
      std::clamp(static_cast<int>((1 - Fraction(t)) * static_cast<float>(texture.height())), 0, texture.height() - 1);
  return Channels(texture.pixelColor(x, y));
}

// The colour of the sphere where its unit normal is n.
Rgba Shade(const TPreviewMaterial& material, const QVector3D& n, const Rgba& background) {
  const Rgba diffuse = Channels(material.Diffuse), ambient = Channels(material.Ambient),
             specular = Channels(material.Specular);
  const QVector3D& light = kPreviewLightDirection;
  const QVector3D half = (light + QVector3D(0, 0, 1)).normalized();
  const float lambert = std::max(QVector3D::dotProduct(n, light), 0.0f);
  // A point turned away from the light gets no highlight, even where the half vector would still
  // give one.
  const float shine =
      lambert > 0 ? std::pow(std::max(QVector3D::dotProduct(n, half), 0.0f), static_cast<float>(material.Shininess)) : 0;
  Rgba colour;
  for (int c = 0; c < 3; ++c)
    colour[c] = std::clamp(ambient[c] * kPreviewSceneAmbient + diffuse[c] * lambert + specular[c] * shine, 0.0f, 1.0f);
  colour[3] = diffuse[3];
  if (material.TextureEnabled && !material.Texture.isNull()) {
    float s, t;
    if (material.UserPlaneMapping) {
      // The object's x is 0.5 * n.x, so s and t run from -5 to 5 and the texture repeats ten times
      // across the sphere.
      s = t = 10 * 0.5f * n.x();  // both planes (10, 0, 0, 0) over the object's x
    } else {
      // The middle of the visible side gets s = 0.5 and its edges 0.25 and 0.75; t runs from 0 at
      // the bottom to 1 at the top.
      s = std::atan2(n.x(), n.z()) / (2 * std::numbers::pi_v<float>) + 0.5f;
      t = std::asin(std::clamp(n.y(), -1.0f, 1.0f)) / std::numbers::pi_v<float> + 0.5f;
    }
    const Rgba texel = Texel(material.Texture, s, t);
    for (int c = 0; c < 4; ++c) colour[c] *= texel[c];
  }
  if (!material.Blending) return colour;
  for (int c = 0; c < 3; ++c) colour[c] = colour[c] * colour[3] + background[c] * (1 - colour[3]);
  return colour;
}

}  // namespace

// The radius is 45% of the shorter side in whole pixels, 43 for 96; the minimum of 1 keeps the
// renderer's division valid.
int PreviewSphereRadius(QSize size) { return std::max(1, std::min(size.width(), size.height()) * 9 / 20); }

QImage RenderSpherePreview(const TPreviewMaterial& material, QSize size) {
  QImage image(size, QImage::Format_RGB32);
  const Rgba background = Channels(kPreviewBackground);
  const float radius = static_cast<float>(PreviewSphereRadius(size));
  const float cx = static_cast<float>(size.width()) / 2, cy = static_cast<float>(size.height()) / 2;
  constexpr float kOffsets[] = {0.25f, 0.75f};
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      Rgba sum{};
      for (float oy : kOffsets)
        for (float ox : kOffsets) {
          const float nx = (static_cast<float>(x) + ox - cx) / radius;
          const float ny = (cy - static_cast<float>(y) - oy) / radius;
          const float r2 = nx * nx + ny * ny;
          // Outside the unit disc there is no normal, and the square root would get a negative
          // number.
          const Rgba sample = r2 > 1 ? background : Shade(material, QVector3D(nx, ny, std::sqrt(1 - r2)), background);
          for (int c = 0; c < 3; ++c) sum[c] += sample[c];
        }
      const auto byte = [&](int c) { return static_cast<int>(std::lround(sum[c] / 4 * 255)); };
      line[x] = qRgb(byte(0), byte(1), byte(2));
    }
  }
  return image;
}

TSpherePreview::TSpherePreview(QWidget* parent) : QWidget(parent) { setMinimumSize(96, 96); }

void TSpherePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, RenderSpherePreview(Material, size()));
}
