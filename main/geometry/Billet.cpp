/*
 * Computes the boxes that show the billet, the cut model and its base slab in the scene, plus the
 * limits for the datum and cut plane. Each function derives its result from the placement alone;
 * boxes are a size and a centre, with the billet's middle at Z 0.
 */
#include "geometry/Billet.h"

#include <algorithm>

TBilletWalls ComputeBilletWalls(const TModelPlacement& p, bool defineBilletPage) {
  TBilletWalls walls;
  const double bx = p.BilletSizeX, by = p.BilletSizeY, bz = p.BilletSizeZ;
  double hx = std::max(0.0, p.CutModelSizeX / 2), hy = std::max(0.0, p.CutModelSizeY / 2);
  if (!p.BilletBoundsDown) {
    hx += p.XBorderSize;
    hy += p.YBorderSize;
  }
  if (defineBilletPage) hx = hy = 0;
  double h = bz, zc = 0;
  if (p.BilletBoundsDown) {
    // Only material below the cut model remains: a billet 50 high with a cut model 20 high placed
    // 5 deep leaves h = 25 and zc = -12.5, so the walls span -25 to 0.
    h = bz - p.CutModelSizeZ - p.ModelPosZ;
    zc = -(bz - h) / 2;
  }
  if (h < 0) h = 0.005;
  const auto f = [](double v) { return static_cast<float>(v); };
  if (defineBilletPage) {
    // Left and Right each cover half the billet; Top and Bottom have no width here.
    walls.Left = {{f(bx / 2), f(by), f(h)}, {f(-bx / 4), 0, f(zc)}};
    walls.Right = {{f(bx / 2), f(by), f(h)}, {f(bx / 4), 0, f(zc)}};
    walls.Bottom = {{0, f(by / 2), f(h)}, {0, f(-by / 4), f(zc)}};
    walls.Top = {{0, f(by / 2), f(h)}, {0, f(by / 4), f(zc)}};
  } else {
    const TVector3f at = p.DisplayModelPosition();
    const double mx = at.X, my = at.Y;
    // Each gap runs from the billet's edge to the region's, and is 0 where the region reaches past
    // it. With bx 100, mx 10 and hx 20, left is 40 (-50 to -10) and right 20 (30 to 50).
    const double left = std::max(0.0, mx + bx / 2 - hx), right = std::max(0.0, bx / 2 - hx - mx);
    const double top = std::max(0.0, by / 2 - hy - my), bottom = std::max(0.0, my + by / 2 - hy);
    walls.Left = {{f(left), f(by), f(h)}, {f(mx - hx - left / 2), 0, f(zc)}};
    walls.Right = {{f(right), f(by), f(h)}, {f(mx + hx + right / 2), 0, f(zc)}};
    // Only as wide as the region, since Left and Right already fill the corners over the full Y
    // size.
    walls.Bottom = {{f(2 * hx), f(bottom), f(h)}, {f(mx), f(my - hy - bottom / 2), f(zc)}};
    walls.Top = {{f(2 * hx), f(top), f(h)}, {f(mx), f(my + hy + top / 2), f(zc)}};
  }
  walls.Outline = {f(bx), f(by), f(bz)};
  return walls;
}

TSceneBox CutModelBoundsBox(const TModelPlacement& p) {
  const TVector3f at = p.DisplayModelPosition();
  return {{static_cast<float>(p.CutModelSizeX), static_cast<float>(p.CutModelSizeY), static_cast<float>(p.CutModelSizeZ)},
          {at.X, at.Y, static_cast<float>(p.BilletSizeZ / 2 - p.CutModelSizeZ / 2 - p.ModelPosZ)}};
}

TSceneBox CutModelBaseBox(const TModelPlacement& p) {
  const TVector3f at = p.DisplayModelPosition();
  const double bx = p.BilletBoundsDown ? 0 : p.XBorderSize, by = p.BilletBoundsDown ? 0 : p.YBorderSize;
  // Centred on the cut model's underside, so half the thickness lies above it.
  return {{static_cast<float>(p.CutModelSizeX + 2 * bx), static_cast<float>(p.CutModelSizeY + 2 * by),
           kCutModelBaseThickness},
          {at.X, at.Y, static_cast<float>(p.BilletSizeZ / 2 - p.CutModelSizeZ - p.ModelPosZ)}};
}

TDatumRanges DatumRanges(const TModelPlacement& p) {
  // Z gets no margin below the billet: 300 x 200 x 50 allows X -150 to 450, Y -150 to 350, Z -50
  // to 150.
  return {-150, p.BilletSizeX + 150, -150, p.BilletSizeY + 150, -p.BilletSizeZ, 150};
}

TVector3f DatumScenePosition(const TModelPlacement& p, const TVector3f& datum) { return p.BilletToScene(datum); }

TCutPlaneRange CutPlaneRange(const TModelPlacement& p, bool inch) { return {-p.ModelSizeZ, inch ? -0.005 : -1.0}; }
