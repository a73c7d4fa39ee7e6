/*
 * Clips the base surface's parameter ranges to the trimming box, samples points there and fits the
 * recognised axis, diameters and kind to what is left. The samples are projected on the old axis,
 * so the old axis and diameters must be read before they are overwritten.
 */
#include "Evaluator/TrimmedRecognition.h"

#include <algorithm>
#include <utility>

#include "Geometry/Curves/Segment.h"

int NarrowRecognitionToTrimmedRegion(int kind, CCylinderConeResult& result, const CTrimmedRegion& region,
                                     const CSurfacePointFunction& P, double distanceTolerance) {
  using namespace CylinderConeKind;
  if (kind == NotRecognised) return NotRecognised;
  CInterval U = region.uRange, V = region.vRange;
  if (region.shrinkRuling) {
    // The reference picks the local copy to shorten, so the region stays as given: 0..10 becomes
    // 2.5..7.5.
    CInterval& ruling = result.rulingAlongU ? U : V;
    ruling = {ruling.lo + 2.5, ruling.hi - 2.5};
  }
  if (!region.boundaryBoxKnown) return kind;

  // Overlap of range and box: 0..10 with box 2..12 gives 2..10.
  const double uA = U.Clamp(std::max(U.lo, region.uBox.lo));
  const double uB = U.Clamp(std::min(U.hi, region.uBox.hi));
  const double vA = V.Clamp(std::max(V.lo, region.vBox.lo));
  const double vB = V.Clamp(std::min(V.hi, region.vBox.hi));

  // The two ends of the trimmed ruling, projected on the axis.
  const CVector3d R1 = P(uA, vA);
  const CVector3d R2 = result.rulingAlongU ? P(uB, vA) : P(uA, vB);
  const double tA = result.axis.ProjectParameter(R1);
  const double tB = result.axis.ProjectParameter(R2);
  const CVector3d endA = LerpVector3d(result.axis.p0, result.axis.p1, tA);
  const CVector3d endB = LerpVector3d(result.axis.p0, result.axis.p1, tB);
  // Both old diameters are copied first because each new one is interpolated from the pair. With
  // 10 and 20, tA 0.25 and tB 0.75 give 12.5 and 17.5; the swap then makes diameter1 17.5 and
  // starts the axis at endB, keeping the larger diameter first.
  const double d1 = result.diameter1, d2 = result.diameter2;
  result.diameter2 = d1 + (d2 - d1) * tB;
  result.diameter1 = d1 + (d2 - d1) * tA;
  if (result.diameter1 < result.diameter2) {
    std::swap(result.diameter1, result.diameter2);
    result.axis = CSegment3d(endB, endA);
  } else {
    result.axis = CSegment3d(endA, endB);
  }

  // The ends of the trimmed cross direction at the middle of the ruling meet when the face closes on itself.
  const CVector3d M1 = result.rulingAlongU ? P((uA + uB) / 2, vA) : P(uA, (vA + vB) / 2);
  const CVector3d M2 = result.rulingAlongU ? P((uA + uB) / 2, vB) : P(uB, (vA + vB) / 2);
  const CVector3d gap = M2 - M1;
  // Squared lengths are compared, which saves a root. A closed gap keeps the kind as it came, so a
  // partial base stays partial.
  if (gap.Dot(gap) <= distanceTolerance * distanceTolerance) return kind;
  return kind == Cylinder || kind == PartialCylinder ? PartialCylinder : PartialCone;
}
