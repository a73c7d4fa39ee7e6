#pragma once
// Planes, cylinders, cones, spheres and tori carry no parameter range of their own; their evaluators take
// the ranges from the trimming curves that lie on them.

#include "Evaluator/EvaSurface.h"

class EvaUnParametricAxialSurface : public EvaSurface {
public:
  using EvaSurface::EvaSurface;

  // The parameter of a model point; `previous` (the polyline's previous vertex) and `hint` keep angles on
  // the previous vertex's branch.
  virtual double ParameterU(const CVector3d& previous, double& hint, const CVector3d& p) = 0;
  virtual double ParameterV(const CVector3d& previous, double& hint, const CVector3d& p) = 0;

  // Sets both ranges from the extent of the curves on this surface (untrimmed parameters get the default
  // ranges), or with `centroid` sums their vertices into it instead. True when any curve lies on the surface;
  // false, nothing changed, for a surface that is not trimmed by curves on surface.
  bool SetRangesFromTrimmingCurves(bool uAngular, bool vAngular, CVector3d* centroid = nullptr);
};

// A plane from an origin and two unit axes in it; u and v are lengths along the axes.
class EvaPlaneCommon : public EvaUnParametricAxialSurface {
public:
  using EvaUnParametricAxialSurface::EvaUnParametricAxialSurface;

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double, double) override { return ApplyTransformToVector(uAxis_); }
  CVector3d DerivativeV(double, double) override { return ApplyTransformToVector(vAxis_); }
  double ParameterU(const CVector3d&, double&, const CVector3d& p) override { return (p - origin_).Dot(uAxis_); }
  double ParameterV(const CVector3d&, double&, const CVector3d& p) override { return (p - origin_).Dot(vAxis_); }

protected:
  CVector3d origin_;
  CVector3d normal_;
  CVector3d reference_;
  CVector3d uAxis_;
  CVector3d vAxis_;
};

// A sphere with u the longitude in [0, 360] and v the latitude in [-90, 90], both in degrees; derivatives
// are per radian.
class EvaSphere : public EvaSurface {
public:
  EvaSphere(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
            int reserved, const CEntityKey& parentKey);

  int GetUBreakPoints(std::vector<double>& breaks) override;
  int GetVBreakPoints(std::vector<double>& breaks) override;
  CVector3d Evaluate(double u, double v) override;
  CVector3d DerivativeU(double u, double v) override;
  CVector3d DerivativeV(double u, double v) override;

protected:
  CVector3d centre_;
  double radius_ = 0.0;
};
