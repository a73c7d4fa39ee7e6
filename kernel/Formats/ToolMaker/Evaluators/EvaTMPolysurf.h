/*
 * Declares a patch surface whose evaluation is split in two: untransformed results come from
 * PointAndDerivatives, and the virtual methods transform them. The revolved and ruled surfaces
 * override those virtual methods and use the inherited grid evaluation as their source of profiles
 * or rows.
 */
#pragma once
// ToolMaker polynomial patch surfaces: bicubic Hermite patches between grid nodes whose tangent lengths are
// the stored lengths times span factor times chord. The surface of revolution turns the grid's first row
// about its axis; the ruled surface joins node rows by straight lines.

#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/ToolMaker/Evaluators/AxisRotation.h"

class TMPolysurf;

// A position and its first derivatives, returned together because they come from the same basis
// values.
struct TMSurfacePoint {
  CVector3d point;
  CVector3d du;
  CVector3d dv;
};

class EvaTMPolysurf : public EvaSurface {
public:
  explicit EvaTMPolysurf(const CGeometryEvaluatorArgs& args);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  // Each of these three evaluates the point and both derivatives, then keeps one of them.
  CVector3d DerivativeU(double u, double v) override { return ApplyTransformToVector(PointAndDerivatives(u, v).du); }
  CVector3d DerivativeV(double u, double v) override { return ApplyTransformToVector(PointAndDerivatives(u, v).dv); }
  CVector3d Evaluate(double u, double v) override { return ApplyTransformToPoint(PointAndDerivatives(u, v).point); }

  // Before the transformation.
  TMSurfacePoint PointAndDerivatives(double u, double v) const;
  CVector3d PointAtUV(double u, double v) const { return PointAndDerivatives(u, v).point; }

protected:
  const TMPolysurf& Grid() const { return *grid_; }
  int NU() const { return nu_; }
  int NV() const { return nv_; }

private:
  // Nodes are stored with v running fastest, nv + 1 to a row: with nv = 3, node (2, 1) is at 9.
  // The factors are widened first, so the product is not formed in int.
  std::size_t Index(int a, int b) const {
    return static_cast<std::size_t>(a) * (static_cast<std::size_t>(nv_) + 1) + static_cast<std::size_t>(b);
  }
  void Precompute();
  TMSurfacePoint Interior(int i, int k, double s, double t) const;
  TMSurfacePoint LastColumn(int i, double s) const;
  TMSurfacePoint LastRow(int k, double t) const;

  // Points to the evaluator's entity and is not owned here.
  const TMPolysurf* grid_;
  int nu_ = 0;
  int nv_ = 0;
  // Unit tangent directions, one per node.
  std::vector<CVector3d> uh_, vh_;
  // Tangent magnitudes by patch corner. Entries for which no span exists stay zero.
  std::vector<double> ua_, ub_, uc_, ud_, va_, vb_, vc_, vd_;
};

// Here v is the turn about the axis. The inherited PointAndDerivatives still describes the
// unturned grid.
class EvaTMRevsurf : public EvaTMPolysurf {
public:
  explicit EvaTMRevsurf(const CGeometryEvaluatorArgs& args);

  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;
  CVector3d Evaluate(double u, double v) override;

private:
  AxisPoint Turned(double u, double v, CVector3d& du);

  AxisRotation rotation_;
};

class EvaTMRulsurf : public EvaTMPolysurf {
public:
  explicit EvaTMRulsurf(const CGeometryEvaluatorArgs& args);

  CVector3d DerivativeU(double u, double v) override { return ApplyTransformToVector(Ruled(u, v).du); }
  CVector3d DerivativeV(double u, double v) override { return ApplyTransformToVector(Ruled(u, v).dv); }
  CVector3d Evaluate(double u, double v) override { return ApplyTransformToPoint(Ruled(u, v).point); }

  // The result is untransformed; the three overrides above transform it.
  TMSurfacePoint Ruled(double u, double v) const;
};
