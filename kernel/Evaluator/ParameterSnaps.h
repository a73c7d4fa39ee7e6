#pragma once
// Keeps surface evaluations off break points and out of collapsed spans, where derivatives and normals are
// unreliable: a parameter near a break is pushed onto its nearer side, one inside a span whose two ends
// coincide is moved to an end of the widened span.

#include <vector>

#include "Evaluator/CylinderConeRecognition.h"
#include "Geometry/Interval.h"

// A parameter p with lo <= p <= hi moves to hi when p > split, else to lo.
struct CParameterSnap {
  double lo = 0.0;
  double hi = 0.0;
  double split = 0.0;
};

class CSurfaceSnaps {
public:
  // Appends the snap records of both directions and the collapsed spans, found by evaluating the surface
  // (in its own frame) at the ends of each span across the middle of every span of the other direction.
  void Find(const std::vector<double>& uBreaks, const std::vector<double>& vBreaks,
            const CSurfacePointFunction& evaluate);
  // Moves u and v as the records say. False when a parameter lies in a collapsed span whose two widened
  // ends are both outside the range.
  bool Avoid(double& u, double& v, const CInterval& uRange, const CInterval& vRange) const;

  const std::vector<CParameterSnap>& USnaps() const { return uSnaps_; }
  const std::vector<CParameterSnap>& VSnaps() const { return vSnaps_; }
  const std::vector<CInterval>& CollapsedU() const { return collapsedU_; }
  const std::vector<CInterval>& CollapsedV() const { return collapsedV_; }

private:
  std::vector<CParameterSnap> uSnaps_, vSnaps_;
  std::vector<CInterval> collapsedU_, collapsedV_;
};
