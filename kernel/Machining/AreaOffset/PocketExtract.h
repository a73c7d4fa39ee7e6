#pragma once
// The pocket extraction's refinement points and subdivision test.

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/StepCriteria.h"

// A point of a loop segment's refinement: where the boundary lies, the contact's normal there ((0, 0, 1)
// without a contact), whether the contact lies on a cutter segment above the limit, and its parameter along the
// segment.
struct ProbePoint {
  CVector3d pos;
  CVector3f normal{0.0f, 0.0f, 1.0f};
  bool aboveSegment = false;
  float param = 0.0f;
};

// Whether the stretch from p to q needs a point between them: long enough, and the slope band, the contact
// normals, the machining tolerance or the contour's bend beyond the chord (more than chordTolerance, when that
// is above 0) asks for one.
bool NeedsSubdivision(const CStepCriteria& criteria, const ProbePoint& p, const ProbePoint& q, bool checkBand,
                      const double band[2], double chordTolerance);
// How much closer to the part the chord from p to q may run than the contour between them, in the level's
// plane: the horizontal parts of the contact normals are the contour's normals, pointing to the free side, and
// an end whose tangent leaves the chord towards the free side at the angle a bounds the bulge by the arc
// tangent there, (d / 2) tan(a / 2) over a chord of length d. 0 where no end bends that way or has no contact.
double ChordDeviationTowardsPart(const ProbePoint& p, const ProbePoint& q);
// A contact's segment index and slope flag against the segment limit (-1: no limit, every contact counts).
bool ContactSegmentAbove(int segment, bool slope, int limit, bool strict);
