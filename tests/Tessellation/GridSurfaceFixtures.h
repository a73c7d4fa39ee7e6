#pragma once
// Grid tessellations sampled from a synthetic bicubic NURBS bump over [0, 1] x [0, 1], and their trimming by a
// loop in parameter space: cells wholly inside stay present, cells the loop cuts become strip triangles.

#include <cmath>
#include <vector>

#include "Evaluator/Nurbs/NurbsSurface.h"
#include "Tessellation/Drawing/StripDrawing.h"
#include "Tessellation/Entities/TessGridSurface.h"

namespace tess_testing {

inline CNurbsSurface BumpSurface() {
  std::vector<std::vector<double>> x(4), y(4), z(4);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      x[static_cast<std::size_t>(i)].push_back(10.0 * i);
      y[static_cast<std::size_t>(i)].push_back(10.0 * j);
      z[static_cast<std::size_t>(i)].push_back((i == 1 || i == 2) && (j == 1 || j == 2) ? 8.0 : 0.0);
    }
  CNurbsSurface surface;
  surface.SetSizes(3, 3, 1, 3, 3, 1);
  surface.SetControlPointGrid(x, y, z);
  surface.SetUniformKnots();
  surface.SetUnitWeights();
  surface.SetFullParameterRanges();
  return surface;
}

struct CSampledGrid {
  std::vector<CVector3f> points, normals;
  std::vector<CVector2d> uv;
  CTessGridPatch patch;
};

// nu x nv nodes at evenly spaced parameters; every cell present.
inline CSampledGrid SampleGrid(CNurbsSurface& surface, int nu, int nv) {
  CSampledGrid g;
  g.patch.nu = nu;
  g.patch.nv = nv;
  for (int k = 0; k < nv; ++k)
    for (int j = 0; j < nu; ++j) {
      const double u = nu > 1 ? double(j) / (nu - 1) : 0.0, v = nv > 1 ? double(k) / (nv - 1) : 0.0;
      CVector3d p, du, dv;
      surface.EvaluateWithDerivatives(u, v, p, du, dv);
      CVector3d n = CrossProduct(du, dv);
      n = n / std::sqrt(n.Dot(n));
      g.points.push_back(ToVector3f(p));
      g.normals.push_back(ToVector3f(n));
      g.uv.push_back({u, v});
      g.patch.words.push_back(GridWord::Make(static_cast<int>(g.points.size()) - 1));
    }
  return g;
}

inline bool InsideLoop(const std::vector<CVector2d>& loop, const CVector2d& p) {
  bool inside = false;
  for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
    const CVector2d& a = loop[i];
    const CVector2d& b = loop[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// Cells with every corner inside the loop stay present; cut cells move into one strip of independent triangles
// (the cell's own two triangles); `failed` cut cells are marked as failed instead.
inline CTessStrip TrimByLoop(CSampledGrid& g, const std::vector<CVector2d>& loop, int failedCells = 0) {
  CTessStrip strip;
  CTessGridPatch& patch = g.patch;
  for (int a = 0; a + 1 < patch.nu; ++a)
    for (int b = 0; b + 1 < patch.nv; ++b) {
      int inside = 0;
      for (auto [j, k] : {std::pair{a, b}, {a + 1, b}, {a, b + 1}, {a + 1, b + 1}})
        inside += InsideLoop(loop, g.uv[static_cast<std::size_t>(GridWord::Index(patch.Word(j, k)))]);
      std::uint32_t& corner = patch.words[static_cast<std::size_t>(a + b * patch.nu)];
      const int index = GridWord::Index(corner);
      if (inside == 4) continue;
      if (inside == 0) {
        corner = GridWord::Make(index, 0);
        continue;
      }
      if (failedCells > 0) {
        --failedCells;
        corner = GridWord::Make(index, GridWord::kOutlined);
        continue;
      }
      int c[6];
      PatchCellTriangles(patch, a, b, c);
      corner = GridWord::Make(index, 5);
      for (int t = 0; t < 6; ++t)
        strip.words.push_back(StripWord::Make(c[t], strip.words.empty() ? StripWord::kTriangles : 0));
    }
  return strip;
}

// A square loop around the middle of the parameter square.
inline std::vector<CVector2d> MiddleSquare(double half) {
  return {{0.5 - half, 0.5 - half}, {0.5 + half, 0.5 - half}, {0.5 + half, 0.5 + half}, {0.5 - half, 0.5 + half}};
}

// A trimmed surface of one 2 x 2 patch whose one cell is outlined, a strip triangle beside it, normals, a
// net and three pcurves.
inline void FillTrimmedSample(CTessTrimmedSurface& s) {
  CTessGridPatch patch;
  patch.nu = 2;
  patch.nv = 2;
  patch.words = {GridWord::Make(0), GridWord::Make(1), GridWord::Make(2), GridWord::Make(3, 6)};
  CTessStrip strip;
  strip.words = {StripWord::Make(1, StripWord::kTriangles), 3, 4};
  s.Assign({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}, {2, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}},
           {patch}, {strip}, CEntityKey(17));
  s.normals.assign(5, CVector3f{0, 0, 1});
  s.normalsValid = true;
  s.uMin = 0;
  s.uMax = 2;
  s.vMin = 0;
  s.vMax = 1;
  s.netKey = CEntityKey(21);
  s.exteriorPCurveKey = CEntityKey(22);
  s.interiorPCurveKeys = EntityList(false, {CEntityKey(24), CEntityKey(23)});
}

}  // namespace tess_testing
