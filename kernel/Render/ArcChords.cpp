#include "Render/ArcChords.h"

#include <cmath>

#include "Geometry/Curves/VerticalArc.h"

namespace {
constexpr int kMaxHalvings = 8;
constexpr double kSameAngle = 1e-12;
constexpr double kTwoPi = 6.283185307179586;

int HalvingsFor(double radius, double sweep, double tolerance) {
  int n = 0;
  double piece = sweep;
  while (n < kMaxHalvings && radius * (1.0 - std::cos(piece * 0.5)) >= tolerance) {
    piece *= 0.5;
    ++n;
  }
  return n;
}
}  // namespace

void ArcXYChordPoints(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                      double tolerance, const std::function<void(const CVector3f&)>& point) {
  const double sx = start.x - static_cast<double>(centre.x), sy = start.y - static_cast<double>(centre.y);
  const double ex = end.x - static_cast<double>(centre.x), ey = end.y - static_cast<double>(centre.y);
  const double radius = std::hypot(ex, ey);
  const double startAngle = std::atan2(sy, sx);
  double sweep = clockwise ? startAngle - std::atan2(ey, ex) : std::atan2(ey, ex) - startAngle;
  while (sweep < 0.0) sweep += kTwoPi;
  // Coincident ends in XY: one segment, as the chord rule gives for them.
  if (start.x == end.x && start.y == end.y) sweep = 0.0;
  const int n = sweep <= kSameAngle ? 0 : HalvingsFor(radius, sweep, tolerance);
  const int pieces = 1 << n;
  const double signedStep = (clockwise ? -sweep : sweep) / pieces;
  for (int k = 1; k < pieces; ++k) {
    const double t = static_cast<double>(k) / pieces, angle = startAngle + signedStep * k;
    point(CVector3f{static_cast<float>(centre.x + radius * std::cos(angle)),
                    static_cast<float>(centre.y + radius * std::sin(angle)),
                    static_cast<float>(start.z * (1.0 - t) + end.z * t)});
  }
  point(end);
}

void Arc3DChordPoints(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      double tolerance, const std::function<void(const CVector3f&)>& point) {
  const CVerticalArc arc(start, centre, end, direction);
  const double sweep = std::fabs(arc.endAngle - arc.startAngle);
  const int n = (start == end || sweep <= kSameAngle) ? 0 : HalvingsFor(arc.radius, sweep, tolerance);
  const int pieces = 1 << n;
  for (int k = 1; k < pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    point(ToVector3f(arc.PointAtAngle(arc.startAngle + (arc.endAngle - arc.startAngle) * t)));
  }
  point(ToVector3f(end));
}
