#pragma once
// A planar circular arc with a direction. Besides the angular fraction it carries the chord parameter, the
// position across the arc's middle line, on which crossing and clipping of swept regions are built.

#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Geometry/Rect2d.h"
#include "Geometry/Curves/Segment.h"

class CArc2d {
public:
  CVector2d centre;
  double radius = 0.0;  // -1 marks an arc that could not be built
  CVector2d midVector;  // length radius, from the centre towards the middle of the arc
  bool clockwise = false;
  CVector2d start, end;
  CVector2d startVector, endVector;
  double cosTerm = 0.0;
  double sinTerm = 0.0;
  CInterval chordRange{kEmptyRangeLo, kEmptyRangeHi};

  CArc2d() = default;
  // The circle form; the ends are set afterwards and `Update` derives the rest.
  CArc2d(const CVector2d& centre_, double radius_, bool clockwise_)
      : centre(centre_), radius(radius_), clockwise(clockwise_) {}
  CArc2d(const CVector2d& start_, const CVector2d& centre_, const CVector2d& end_, bool clockwise_);
  // The arc through three points, or one with radius -1 when they are too close, too straight or too sharp
  // (sweeps outside 1..175 degrees) or the circle is smaller than minDistance.
  static CArc2d FromThreePoints(const CVector2d& start, const CVector2d& through, const CVector2d& end,
                                double minDistance);

  bool IsValid() const { return radius >= 0.0; }
  void Update();
  // In [0, 2 pi).
  double Sweep() const;
  double Length() const { return Sweep() * radius; }
  CVector2d PointAtFraction(double t) const;
  // Angular fraction of a point's direction, unclamped: the nearer way round outside the arc.
  double FractionOf(const CVector2d& q) const;
  CClosestParam Closest(const CVector2d& q) const;
  double ChordParameterOf(const CVector2d& q) const;
  CVector2d PointAtChordFraction(double t) const;
  double ChordFractionAtFraction(double t) const;
  CRect2d Bounds() const;
  // Chords needed to keep the chord error within the tolerance.
  int SegmentCount(double tolerance) const;

private:
  // startVector turned a quarter in the arc's direction.
  CVector2d TurnedStart() const;
  // midVector turned a quarter in the arc's direction.
  CVector2d ChordAxis() const;
};

// Chords for an arc of this radius and sweep to stay within the tolerance. A tolerance that no chord count can
// meet (zero, negative, not a number) gives kMaxArcSegments.
int ArcSegmentCount(double radius, double sweep, double tolerance);
inline constexpr int kMaxArcSegments = 1 << 20;
