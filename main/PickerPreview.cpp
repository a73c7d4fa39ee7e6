/*
 * Draws a shaded ball as a preview of Material. The layers go on in a fixed order, each over the
 * last: grey background, texture or diffuse colour, shade, highlight.
 */
#include "PickerPreview.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

TSpherePreview::TSpherePreview(QWidget* parent) : QWidget(parent) { setMinimumSize(96, 96); }

void TSpherePreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
  // A 96 by 96 widget gives side 88, leaving 4 pixels around the ball.
  const int side = std::min(width(), height()) - 8;
  const QRectF ball((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  QPainterPath circle;
  circle.addEllipse(ball);
  painter.setClipPath(circle);
  // The opacity stays set, so it also thins the shade and the highlight drawn later.
  if (Material.Blending) painter.setOpacity(Material.Diffuse.alphaF());
  if (Material.TextureEnabled && !Material.Texture.isNull()) {
    painter.drawImage(ball, Material.Texture);
  } else {
    painter.fillRect(ball, Material.Diffuse);
  }
  // Light from the upper left: a shade towards the far side and a highlight in the specular colour.
  QRadialGradient shade(ball.center() - QPointF(side / 5.0, side / 5.0), side * 0.75);
  shade.setColorAt(0, QColor(255, 255, 255, 0));
  shade.setColorAt(1, QColor(0, 0, 0, 170));
  painter.fillRect(ball, shade);
  QColor highlight = Material.Specular;
  highlight.setAlpha(200);
  QRadialGradient spot(ball.center() - QPointF(side / 4.0, side / 4.0), side / 6.0);
  spot.setColorAt(0, highlight);
  // The same colour at alpha 0 lets the spot fade without darkening.
  spot.setColorAt(1, QColor(highlight.red(), highlight.green(), highlight.blue(), 0));
  painter.fillRect(ball, spot);
}
