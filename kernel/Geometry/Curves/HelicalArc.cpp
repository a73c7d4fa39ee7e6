/*
 * Turns two points, a centre and an axis into an arc in space that can be sampled or broken into
 * chords. The constructor splits each end into a height along the axis and a radial part, and lays
 * a flat frame with the start on its y axis. The sweep and the sampled points work in that frame,
 * while linearising halves chords in space and needs no angles.
 */
#include "Geometry/Curves/HelicalArc.h"

#include <cmath>

#include "Geometry/AngleConstants.h"
#include "Geometry/Curves/Arc2d.h"

CHelicalArc::CHelicalArc(const CVector3d& start_, const CVector3d& centre_, const CVector3d& end_, double radius_,
                         const CVector3d& axis_, bool planar_)
    : start(start_), centre(centre_), end(end_), radius(radius_), axis(axis_), planar(planar_) {
  if (!planar) {
    startHeight = (start - centre).Dot(axis);
    endHeight = (end - centre).Dot(axis);
  }
  startRadial = start - centre - axis * startHeight;
  endRadial = end - centre - axis * endHeight;
  tangentAxis = CrossProduct(startRadial / radius, axis);
  start2d = CVector2d(0.0, radius);
  end2d = CVector2d(endRadial.Dot(tangentAxis), endRadial.Dot(UnitVector3d(startRadial)));
  clockwise = UnitVector3d(CrossProduct(startRadial, endRadial)).Dot(axis) < 0.0;
  cosTerm = end2d.Dot(start2d);
  sinTerm = end2d.Dot(TurnedStart());
}

double CHelicalArc::Sweep() const {
  double sweep = std::atan2(sinTerm, cosTerm);
  if (sweep < 0.0) sweep += kTwoPi;
  // A tiny negative angle such as -1e-17 plus a full turn rounds to the full turn itself, which
  // must become 0.
  if (sweep >= kTwoPi) sweep -= kTwoPi;
  return sweep;
}

int CHelicalArc::SegmentCount(double tolerance) const { return ArcSegmentCount(radius, Sweep(), tolerance); }

CVector3d CHelicalArc::PointAtFraction(double t) const {
  const double a = Sweep() * t;
  const CVector2d p = start2d * std::cos(a) + TurnedStart() * std::sin(a);
  const double height = startHeight == endHeight ? startHeight : startHeight * (1.0 - t) + endHeight * t;
  return centre + startRadial * (p.y / radius) + tangentAxis * p.x + axis * height;
}

void CHelicalArc::Linearise(std::vector<CVector3d>& points, double tolerance) const {
  constexpr int kLevels = 8;
  constexpr int kFinest = 1 << kLevels;
  // Outwards from the centre across a chord: to the right of it for a counter-clockwise turn about the axis.
  auto outwards = [this](const CVector3d& chord) {
    return UnitVector3d(clockwise ? CrossProduct(axis, chord) : CrossProduct(chord, axis));
  };
  auto heightAt = [this](int k) {
    if (startHeight == endHeight) return startHeight;
    return startHeight + (endHeight - startHeight) * k / kFinest;
  };
  struct Piece {
    CVector3d a, b;
    int level, kEnd;
  };
  // A split takes one piece off and puts two on, and splits nest at most kLevels deep, so 9
  // entries are the most held.
  Piece stack[kLevels + 2];
  int top = 0;
  const CVector3d first = centre + startRadial, last = centre + endRadial;
  points.push_back(first + axis * heightAt(0));
  stack[top++] = {first, last, 0, kFinest};
  while (top > 0) {
    const Piece piece = stack[--top];
    const CVector3d m = (piece.a + piece.b) / 2.0;
    const CVector3d fromCentre = m - centre;
    const double error = radius - std::sqrt(fromCentre.Dot(fromCentre));
    if (piece.level < kLevels && error >= tolerance) {
      // The error is the chord's sagitta, so the split point lands on the circle: at radius 10 a
      // quarter-turn chord has its midpoint 7.07 from the centre and moves out 2.93. The direction
      // comes from the chord because the midpoint of a half turn is the centre itself.
      const CVector3d split = m + outwards(piece.b - piece.a) * error;
      // kEnd counts 256ths of the sweep: the whole arc ends at 256, so its first split is at 256 -
      // 128 = 128.
      const int midK = piece.kEnd - (kFinest >> (piece.level + 1));
      // Depth first, the first half on top so that points come out in order.
      stack[top++] = {split, piece.b, piece.level + 1, piece.kEnd};
      stack[top++] = {piece.a, split, piece.level + 1, midK};
      continue;
    }
    const double height = piece.kEnd == kFinest ? endHeight : heightAt(piece.kEnd);
    points.push_back(piece.b + axis * height);
  }
}
