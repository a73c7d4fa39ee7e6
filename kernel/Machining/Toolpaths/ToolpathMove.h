#pragma once
// One move of a toolpath under construction: a point, a line, an XY arc (a helix when its end heights
// differ) or an arc in a vertical plane about a 3D centre; with its length, points along it, closest points,
// deviations from a segment or an arc, and splitting.

#include <array>
#include <cstdint>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/Segment.h"

namespace MoveKind {
constexpr std::int32_t Pending = 0;
constexpr std::int32_t Point = 1;
constexpr std::int32_t Line = 2;
constexpr std::int32_t ArcXY = 3;
constexpr std::int32_t Arc3D = 4;
constexpr std::int32_t ProfileMarker = 6;
}  // namespace MoveKind

// A squared distance (or squared cosine) and where it was found: 0 at the start, 1 at the end, or a fraction.
struct MoveDeviation {
  double value = 0.0;
  double parameter = 0.0;
};

struct MoveClosestPoint {
  CVector3d point;
  double parameter = 0.0;
};

class ToolpathMove {
public:
  ToolpathMove() = default;
  ToolpathMove(std::int32_t kind_, std::int32_t direction_, std::int32_t moveClass_)
      : moveClass(moveClass_), kind(kind_), direction(direction_) {}
  ToolpathMove(const ToolpathMove&) = default;
  // A line leaves the arc fields of the target as they were.
  ToolpathMove& operator=(const ToolpathMove& other);

  static ToolpathMove MakePoint(const CVector3d& point, std::int32_t markerTag, std::int32_t direction,
                                std::int32_t moveClass, bool computeLength);
  static ToolpathMove MakeLine(const CVector3d& start, const CVector3d& end, std::int32_t direction,
                               std::int32_t moveClass, bool computeLength);
  // A line instead when the start or end lies within about 0.007 of the centre.
  static ToolpathMove MakeArcXY(const CVector3d& start, const CVector2d& centre, const CVector3d& end, bool clockwise,
                                std::int32_t direction, std::int32_t moveClass, bool computeLength);
  static ToolpathMove MakeArc3D(const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                                std::uint8_t arcDirection, std::int32_t direction, std::int32_t moveClass,
                                bool computeLength);

  CVector3d StartPoint() const;
  CVector3d EndPoint() const;
  // Cached once known; -1 for kinds without a length formula.
  double SquaredLength();
  double Sweep() const { return sweep; }
  // Leaves the output alone where the kind has no point at t.
  void PointAtParameter(double t, CVector3d& out) const;
  double ParameterOf(const CVector3d& p) const;
  MoveClosestPoint ClosestPoint(const CVector3d& p) const;
  // Lines and XY arcs only: this move ends at the point, `second` runs on from it.
  void SplitAt(const CVector3d& p, ToolpathMove& second);

  MoveDeviation MaxDeviationFromSegment(const CVector3d& p0, const CVector3d& p1) const;
  MoveDeviation EndAlignmentWithSegment(const CVector3d& p0, const CVector3d& p1) const;
  MoveDeviation MaxDeviationFromArc(const CArc2d& a) const;
  MoveDeviation EndAlignmentWithArc(const CArc2d& a) const;

  const CVector3d& PointAt(int i) const { return points[static_cast<std::size_t>(i)]; }
  int PointCount() const { return pointCount; }

  std::int32_t moveClass = 0;
  std::int32_t kind = MoveKind::Pending;
  std::int32_t direction = 1;
  // Kind 1: the point; 2: start, end; 4: start, centre, end. Held in place: a move never allocates.
  std::array<CVector3d, 3> points{};
  int pointCount = 0;
  std::int32_t markerTag = 0;
  double sweep = 0.0;
  std::uint8_t arcDirection = 0;
  double squaredLength = -1.0;
  CArc2d arc;
  double startZ = 0.0;
  double endZ = 0.0;
};

MoveDeviation ArcSegmentMaxDeviation(const CSegment2d& segment, const CArc2d& arc, double tolerance);
