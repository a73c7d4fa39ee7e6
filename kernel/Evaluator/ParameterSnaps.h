#pragma once
// Keeps surface evaluations off break points and out of collapsed spans, where derivatives and normals are
// unreliable: a parameter near a break is pushed onto its nearer side, one inside a span whose two ends
// coincide is moved to an end of the widened span.

#include <vector>

#include "Evaluator/CylinderConeRecognition.h"
#include "Geometry/Interval.h"
#include "Runtime/Memory/HeapAllocator.h"

// A parameter p with lo <= p <= hi moves to hi when p > split, else to lo.
struct CParameterSnap {
  double lo = 0.0;
  double hi = 0.0;
  double split = 0.0;
};

// The records live on the creating thread's small-block heap; an evaluator stays on its thread.
class CSurfaceSnaps {
public:
  using SnapVector = std::vector<CParameterSnap, HeapAllocator<CParameterSnap>>;
  using SpanVector = std::vector<CInterval, HeapAllocator<CInterval>>;

  // Appends the snap records of both directions and the collapsed spans, found by evaluating the surface
  // (in its own frame) at the ends of each span across the middle of every span of the other direction.
  void Find(const std::vector<double>& uBreaks, const std::vector<double>& vBreaks,
            const CSurfacePointFunction& evaluate);
  // Moves u and v as the records say. False when a parameter lies in a collapsed span whose two widened
  // ends are both outside the range.
  bool Avoid(double& u, double& v, const CInterval& uRange, const CInterval& vRange) const;

  const SnapVector& USnaps() const { return uSnaps_; }
  const SnapVector& VSnaps() const { return vSnaps_; }
  const SpanVector& CollapsedU() const { return collapsedU_; }
  const SpanVector& CollapsedV() const { return collapsedV_; }

private:
  SnapVector uSnaps_{ThreadHeapAllocator<CParameterSnap>()};
  SnapVector vSnaps_{ThreadHeapAllocator<CParameterSnap>()};
  SpanVector collapsedU_{ThreadHeapAllocator<CInterval>()};
  SpanVector collapsedV_{ThreadHeapAllocator<CInterval>()};
};
