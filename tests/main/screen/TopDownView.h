#pragma once
// What the 3D view's screen tests share: a view shown on the display looking straight down on the scene from
// 300 mm above its origin on a black background, and counting the pixels of a frame that pass a colour test.
#include <QImage>
#include <QtTest>

#include "view/SceneView.h"

// Shows `view` at `size` pixels looking down the Z axis with Y up; false when the display gives no OpenGL.
inline bool ShowTopDown(TSceneView& view, QSize size) {
  view.resize(size);
  view.show();
  if (!QTest::qWaitForWindowExposed(&view) || !view.CanDraw()) return false;
  view.Camera().Position = {0, 0, 300};
  view.Camera().Target = {0, 0, 0};
  view.Camera().Up = {0, 1, 0};
  view.SetBackground({0, 0, 0, 1});
  return true;
}

inline bool IsBackground(QRgb c) { return qRed(c) < 8 && qGreen(c) < 8 && qBlue(c) < 8; }

// Pixels of `image` in the rectangle (as far as it lies inside the image) that pass `test`.
inline int Count(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
  int n = 0;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) n += test(image.pixel(x, y));
  return n;
}
