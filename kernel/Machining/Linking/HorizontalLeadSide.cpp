// The side of a fragment end on which its horizontal lead circle lies.

#include <cmath>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

// Picks the circle on which a horizontal lead leaves or enters a fragment end, and reports through
// the return value whether that circle still needs checking. Flat fragments take their side from
// the source toolpath, while others probe the tool's path from the end to a centre on either side.
// The lead-out entry point runs this search with the link's radius, then drops the lead if the
// chosen circle strays too far outside the source box.
bool LeadBuilder::FindHorizontalLeadArc(EvaToolpathFrag& frag, const CToolpathFragEnd& E, double R, CVector2d& centre,
                                        bool& side) {
  const CToolpathFrag& f = frag.Frag();
  const CVector3d D = frag.GetDirectionAt(E, E.Equals(f.GetStartEnd()));
  const CVector2d P(E.point.x, E.point.y);
  if (frag.IsFlatKind()) {
    const CTypedDtbObjectPtrR<CTessToolpath> source(context_.Database(), f.GetSourceKeyRef(), true);
    const bool found = OffsetToClearSide(*source.get(), 0.0012f, P, {D.x, D.y}, R, centre, side);
    // The check is waived only when a clear side was found and both host flags are unset.
    return !(found && !context_.Host()->toolDiffers && !context_.Host()->passesTrimmedOrRetyped);
  }
  double l = std::sqrt(D.x * D.x + D.y * D.y);
  // A vertical direction has no plan part; dividing by 1 leaves u zero, so both centres fall on P.
  if (l == 0.0) l = 1.0;
  const CVector2d u(D.x / l, D.y / l);
  // With P (0,0), u (1,0) and R 5, CL is (0,5) and CR is (0,-5); side is true for the right,
  // clockwise circle.
  const CVector2d CL = P + CVector2d(-u.y, u.x) * R, CR = P + CVector2d(u.y, -u.x) * R;
  auto left = context_.PlanCutterProbe(double(context_.ReferenceHeight()), context_.GetLinkToolBoxSet());
  auto right = context_.PlanCutterProbe(double(context_.ReferenceHeight()), context_.GetLinkToolBoxSet());
  left->BuildAtHeights(P, CL);
  right->BuildAtHeights(P, CR);
  // A free side whose circle would take the tool out past the toolpaths is the second choice.
  const bool leftFree = !left->IsRaised() && LeadCircleInBounds(CL, R);
  const bool rightFree = !right->IsRaised() && LeadCircleInBounds(CR, R);
  // An unraised left probe wins even out of bounds, unless the right is fully free.
  if (leftFree || (!left->IsRaised() && !rightFree)) {
    centre = CL;
    side = false;
  } else if (!right->IsRaised()) {
    centre = CR;
    // Both probes are raised here: the lower top wins, and a tie goes right.
    side = true;
  } else if (left->TopHeight() < right->TopHeight()) {
    centre = CL;
    side = false;
  } else {
    centre = CR;
    side = true;
  }
  return true;
}

bool LeadBuilder::LeadCircleInBounds(const CVector2d& centre, double R) const {
  if (context_.SourceBox().IsEmpty()) return true;
  // The circle may overhang the box by the cutter radius, plus a margin for rounding.
  const double grow = context_.Host()->PlanCutter().radius + 1e-6;
  return centre.x - R >= context_.SourceBox().xmin - grow && centre.x + R <= context_.SourceBox().xmax + grow &&
         centre.y - R >= context_.SourceBox().ymin - grow && centre.y + R <= context_.SourceBox().ymax + grow;
}

bool LeadBuilder::HorizontalLeadOutCentre(EvaToolpathFrag& frag, double& radius, CVector2d& centre, bool& side,
                                          bool& checkNeeded) {
  radius = context_.Link().horizontalLeadOutRadius;
  if (radius > 0.0) {
    checkNeeded = FindHorizontalLeadArc(frag, frag.Frag().GetEndEnd(), radius, centre, side);
    if (!LeadCircleInBounds(centre, radius)) radius = 0.0;
  }
  // Also reached when the bounds test zeroed the radius, so centre collapses onto the end point.
  if (!(radius > 0.0)) {
    const CVector3d e = frag.Frag().GetEndPoint();
    centre = {e.x, e.y};
    checkNeeded = false;
  }
  return radius > 0.0;
}
