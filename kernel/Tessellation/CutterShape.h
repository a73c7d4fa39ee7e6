#pragma once
// The shape of a milling cutter as the tool-offset smoothing sees it: radius and corner radius, and the kind
// that follows from them.

#include "Geometry/Coordinates.h"

namespace CutterKind {
constexpr int Flat = 1;
constexpr int CornerRadiused = 2;
constexpr int Ball = 3;
constexpr int Profile = 4;
}  // namespace CutterKind

class CCutterShape {
public:
  CCutterShape() = default;
  CCutterShape(double radius, double cornerRadius);
  static CCutterShape ConstructEmpty() { return CCutterShape(); }

  double Radius() const { return radius_; }
  double CornerRadius() const { return cornerRadius_; }
  double FlatRadius() const { return radius_ - cornerRadius_; }
  int Kind() const { return kind_; }

  // Where the cutter's corner centre lies from the contact point for a surface normal: corner radius along the
  // unit normal plus the flat radius along its horizontal direction; zero for a zero normal.
  CVector3d ContactOffsetForNormal(const CVector3d& normal) const;

private:
  double radius_ = 0.0;
  double cornerRadius_ = 0.0;
  int kind_ = CutterKind::Flat;
};

// The mid-edge control point of a smoothed offset edge A'B' with the vertex normals at its ends: (u, z), the
// parameter along A'B' and the height.
struct CEdgeControlPoint {
  double u = 0.5;
  double z = 0.0;
};
CEdgeControlPoint ComputeEdgeControl(double smoothTol, const CVector3d& a, const CVector3d& normalA,
                                     const CVector3d& b, const CVector3d& normalB);
