#pragma once
// CAD surfaces for the tessellation plan tests, registered in the test program only (no CAD reader brings
// its classes yet): a rational Bezier patch entity with its evaluator, archived and evaluated by the
// kernel's spline code, and its closed form written here independently (de Casteljau in homogeneous
// coordinates) for the brute-force checks.

#include <cmath>
#include <cstdint>
#include <vector>

#include "../Tessellation/Surfaces/SplineSurfaces.h"
#include "Database/EntityArchive.h"
#include "Database/EntityBase.h"
#include "Database/EntityFactory.h"
#include "Evaluator/EvaRationalBSplineSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Plans/Database/DetectTopSurfacesPlan.h"
#include "Runtime/Exceptions.h"

namespace cad_testing {

// An untrimmed surface type of the exchange toolkit's table, which has no class in the kernel yet.
constexpr std::int32_t kPatchType = 2099;

// (degree u + 1) x (degree v + 1) control points, u major, with their weights.
struct PatchShape {
  // The closed form at (u, v) in [0, 1]^2.
  CVector3d Exact(double u, double v) const {
    std::vector<CVector3d> column;
    std::vector<double> columnWeights;
    for (std::size_t i = 0; i < points.size(); ++i) {
      std::vector<CVector3d> h;
      std::vector<double> w = weights[i];
      for (std::size_t j = 0; j < points[i].size(); ++j) h.push_back(points[i][j] * w[j]);
      Casteljau(h, w, v);
      column.push_back(h[0]);
      columnWeights.push_back(w[0]);
    }
    Casteljau(column, columnWeights, u);
    return column[0] / columnWeights[0];
  }

  std::vector<std::vector<CVector3d>> points;
  std::vector<std::vector<double>> weights;

private:
  static void Casteljau(std::vector<CVector3d>& h, std::vector<double>& w, double t) {
    for (std::size_t r = 1; r < h.size(); ++r)
      for (std::size_t i = 0; i + r < h.size(); ++i) {
        h[i] = h[i] * (1 - t) + h[i + 1] * t;
        w[i] = w[i] * (1 - t) + w[i + 1] * t;
      }
  }
};

class CTestPatch : public CEntityBase {
public:
  CTestPatch() : CEntityBase(kPatchType) {}
  void Write(EntityArchive& archive) const override {
    const auto& points = shape.points;
    const auto& weights = shape.weights;
    archive.WriteInt(static_cast<std::int32_t>(points.size()));
    archive.WriteInt(static_cast<std::int32_t>(points.empty() ? 0 : points[0].size()));
    for (std::size_t i = 0; i < points.size(); ++i)
      for (std::size_t j = 0; j < points[i].size(); ++j) {
        archive.WriteDouble(points[i][j].x), archive.WriteDouble(points[i][j].y), archive.WriteDouble(points[i][j].z);
        archive.WriteDouble(weights[i][j]);
      }
  }
  void Read(EntityArchive& archive) override {
    auto& points = shape.points;
    auto& weights = shape.weights;
    const std::int32_t nu = archive.ReadInt(), nv = archive.ReadInt();
    points.assign(static_cast<std::size_t>(nu), std::vector<CVector3d>(static_cast<std::size_t>(nv)));
    weights.assign(static_cast<std::size_t>(nu), std::vector<double>(static_cast<std::size_t>(nv)));
    for (std::int32_t i = 0; i < nu; ++i)
      for (std::int32_t j = 0; j < nv; ++j) {
        CVector3d& p = points[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
        archive.ReadDouble(p.x), archive.ReadDouble(p.y), archive.ReadDouble(p.z);
        archive.ReadDouble(weights[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      }
  }

  PatchShape shape;
};

class EvaTestPatch : public EvaRationalBSplineSurface {
public:
  explicit EvaTestPatch(const CGeometryEvaluatorArgs& a)
      : EvaRationalBSplineSurface(a.database, a.key, a.workPlane, a.depth, a.reserved, a.parent) {
    const auto* patch = dynamic_cast<const CTestPatch*>(Entity());
    if (!patch || patch->shape.points.size() < 2 || patch->shape.points[0].size() < 2)
      ThrowAtSourceLocation("tests\\EvaTestPatch", 1, MessageId::EntityWrongTypeInEvaluator);
    spline_ = surface_testing::BezierPatch(patch->shape.points, patch->shape.weights);
    SetFullParameterRanges();
  }
};

inline void RegisterTestSurfaceClasses() {
  RegisterEntityClass(kPatchType, [](std::int32_t) -> CEntityBase* { return new CTestPatch(); });
  RegisterGeometryEvaluator(kPatchType, GeometryEvaluatorInputs::Parent,
                            [](const CGeometryEvaluatorArgs& a) -> EvaBase* { return new EvaTestPatch(a); });
  // Visible and independent: every test surface is a top surface.
  RegisterTopSurfaceFactReader(kPatchType, [](const CEntityBase&, CTopSurfaceFacts&) {});
}

// A bicubic dome over [x0, x0 + size] x [y0, y0 + size]: flat rim at z0, the four inner control points
// raised by height.
inline PatchShape Dome(double x0, double y0, double size, double z0, double height) {
  PatchShape patch;
  patch.points.assign(4, std::vector<CVector3d>(4));
  patch.weights.assign(4, std::vector<double>(4, 1.0));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const bool inner = i > 0 && i < 3 && j > 0 && j < 3;
      patch.points[i][j] = CVector3d(x0 + size * i / 3, y0 + size * j / 3, z0 + (inner ? height : 0.0));
    }
  return patch;
}

// A bilinear plane patch at height z.
inline PatchShape PlanePatch(double x0, double y0, double sizeX, double sizeY, double z) {
  PatchShape patch;
  patch.points = {{CVector3d(x0, y0, z), CVector3d(x0, y0 + sizeY, z)},
                  {CVector3d(x0 + sizeX, y0, z), CVector3d(x0 + sizeX, y0 + sizeY, z)}};
  patch.weights.assign(2, std::vector<double>(2, 1.0));
  return patch;
}

}  // namespace cad_testing
