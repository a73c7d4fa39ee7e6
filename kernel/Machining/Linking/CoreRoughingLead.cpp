/*
 * Builds the horizontal and vertical lead moves that take the tool off the end of one fragment and
 * onto the start of another in a core roughing pass. Each lead runs level to an extension
 * boundary, then turns through a vertical quarter arc and a straight vertical move. The level path
 * is planned first, every piece is then probed for gouging, and a raised piece is dropped while
 * the rest is kept. The lead-in is planned outwards like the lead-out, but written in the opposite
 * order.
 */
#include <cmath>

#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

namespace {

// A zero vector comes back as zero, because the divisor becomes 1, so coinciding points give no
// NaN direction.
CVector2d Unit(const CVector2d& v) {
  double l = std::sqrt(v.Dot(v));
  if (l == 0.0) l = 1.0;
  return v / l;
}

// The kernel's trace hook writes nothing; the texts name what a gouge check dropped.
void Trace(const char*) {}

}  // namespace

// Closed fragments and ramps have no trim end. Without trimmed or retyped passes every other end
// counts; with them, only an end near the trim boundary does.
bool LeadBuilder::IsCoreRoughingTrimEnd(EvaToolpathFrag& frag, bool atStart) const {
  const CToolpathFrag& f = frag.Frag();
  if (context_.PassKind() != LinkPassKind::CoreRoughing || f.closed) return false;
  const std::int32_t type = context_.Database()->GetEntityTypeNumber(f.sourceKey);
  if (type == ToolpathType::RampUp || type == ToolpathType::RampDown) return false;
  if (!context_.Host()->passesTrimmedOrRetyped) return true;
  const CVector3d p = atStart ? f.GetStartPoint() : f.GetEndPoint();
  return context_.Host()->IsNearTrimBoundary({p.x, p.y});
}

// Plans the level path from P, travelling along D, to the boundary. The result says which pieces
// it has: 1 a straight P to E, 2 an arc P to T, 3 an arc and then a straight T to E. X is the
// heading at the far end, which the vertical lead arc continues.
int LeadBuilder::CoreRoughingExtensionPath(const CVector2d& P, const CVector2d& D, double r, CVector2d& E, CVector2d& T,
                                           CVector2d& X, bool& side, CVector2d& C) const {
  E = context_.Host()->NearestExtensionBoundaryPoint(P);
  X = Unit(E - P);
  side = false;
  C = P;
  // An arc is used only when the way to the boundary points almost straight back against D. With
  // an angle of 30 degrees the limit is 0.866: X.D = -0.9 gets an arc, X.D = 0 a straight.
  if (r == 0.0 || -(X.Dot(D)) <= std::cos(context_.Link().linkMinSmoothingAngle)) {
    T = P;
    return 1;
  }
  // True puts the centre to the right of D, so the arc runs clockwise. For D = (1,0) and X
  // pointing to negative y, C lies r below P.
  side = X.x * D.y - X.y * D.x > 0.0;
  C = side ? P + CVector2d(D.y, -D.x) * r : P + CVector2d(-D.y, D.x) * r;
  T = CircleTangentPoint(E, P, C, r, side);
  if (!(T == P)) {
    X = Unit(E - T);
    return 3;
  }
  // The boundary lies inside the lead circle: the lead ends on the circle where it comes nearest.
  const CVector2d Q = C + Unit(E - C) * r;
  E = context_.Host()->NearestExtensionBoundaryPoint(Q);
  T = C + Unit(E - C) * r;
  // With E equal to T no straight is left, so X must come from the circle's tangent at T.
  E = T;
  const CVector2d radial = Unit(T - C);
  X = side ? PerpRight(radial) : PerpLeft(radial);
  return 2;
}

void LeadBuilder::BuildCoreRoughingLeads(EvaToolpathFrag* A, EvaToolpathFrag* B, EntityList& outKeys,
                                         EntityList& inKeys, CVector3d& outPoint, CVector3d& inPoint) {
  const LinkParameters& link = context_.Link();
  const double r = double(link.profileLinkRadius);
  const auto probe = [&](double startHeight) { return context_.PlanCutterProbe(startHeight, nullptr); };
  // Height from the fragment's level up to the toolpath top plus the ramp offset; zero or less
  // means no vertical move.
  const auto topAbove = [&](EvaToolpathFrag& F) {
    return context_.GetToolpathTopZ(F.Frag().GetSourceKeyRef().Value(), 0.0f) + double(link.linkRampHeightOffset) -
           F.LevelZ();
  };
  if (A) {
    const CVector3d Q = A->Frag().GetEndPoint();
    const CVector3d d3 = A->GetEndDirection();
    const CVector2d D = Unit({d3.x, d3.y});
    CVector2d E, T, X, C;
    bool side = false;
    int v = CoreRoughingExtensionPath({Q.x, Q.y}, D, r, E, T, X, side, C);
    auto arc = probe(Q.z), line = probe(Q.z);
    if (v != 1) {
      arc->BuildArc(Q, {C, Q.z}, {T, Q.z}, side);
      if (arc->IsRaised()) {
        Trace("FragLinker abandoned a gouging core roughing lead out extension arc\n");
        // Without the arc the straight has to start at the fragment's end itself: 3 becomes 1,
        // while a lone arc, 2, becomes 0.
        T = {Q.x, Q.y};
        v = v == 3 ? 1 : 0;
      }
    }
    if (v == 3 || v == 1) {
      line->Build({T, Q.z}, {E, Q.z}, false);
      if (line->IsRaised()) {
        Trace("FragLinker abandoned a gouging core roughing lead out extension straight\n");
        // Without the straight the level path stops where the arc ends: 3 becomes 2, and a lone
        // straight, 1, becomes 0.
        E = T;
        v = v == 3 ? 2 : 0;
      }
    }
    ToolpathBuilder builder;
    SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
    CVector3d M = Q;
    if (v != 0) {
      builder.AddPoint(Q, true, 25, false);
      if (v != 1) AppendLinkPieces(builder, *arc, arc->Begin(), arc->Last());
      if (v != 2) AppendLinkPieces(builder, *line, line->Begin(), line->Last());
      builder.EndProfile();
      M = {E, Q.z};
    }
    const double Rv = link.linkVerticalLeadOutRadius;
    CVector3d N = M;
    if (Rv > 0.0) {
      // A centre straight above M makes the arc leave level and end vertical. With M = (0,0,0), Rv
      // = 2 and heading (1,0), N is (2,0,2).
      const CVector3d Cv = M + CVector3d(0.0, 0.0, Rv);
      const CVector2d h = v != 0 ? X : D;
      N = Cv + CVector3d(h.x, h.y, 0.0) * Rv;
      if (TestVerticalLeadArc(M, Cv, N)) {
        Trace("FragLinker abandoned a gouging core roughing vertical lead out\n");
        N = M;
      } else {
        builder.AddPoint(M, true, 25, true);
        builder.AddArc3D(N, Cv, Rv, false, 0);
        builder.EndProfile();
      }
    }
    const double lift = topAbove(*A);
    outPoint = N;
    if (lift > 0.0) {
      // The rise is at least 1, so a lift of 0.3 still moves up by 1. It is added to N, on top of
      // the height the arc already gained.
      outPoint = {N.x, N.y, N.z + std::max(lift, 1.0)};
      builder.AddPoint(N, true, 25, true);
      builder.AddLineTo(outPoint, true);
      builder.EndProfile();
    }
    if (!builder.FirstSet().empty()) outKeys.Add(output_.StoreBuilder(builder, ToolpathType::RampUp));
  }
  if (B) {
    const CVector3d Q = B->Frag().GetStartPoint();
    const CVector3d d3 = B->GetStartDirection();
    const CVector2d D0 = Unit({d3.x, d3.y});
    // The path is planned backwards from the start, so D is reversed here, and the pieces below
    // swap their ends and the arc its sense.
    const CVector2d D = D0 * -1.0;
    CVector2d E, T, X, C;
    bool side = false;
    int v = CoreRoughingExtensionPath({Q.x, Q.y}, D, r, E, T, X, side, C);
    auto arc = probe(Q.z), line = probe(Q.z);
    if (v != 1) {
      arc->BuildArc({T, Q.z}, {C, Q.z}, Q, !side);
      if (arc->IsRaised()) {
        Trace("FragLinker abandoned a gouging core roughing lead in extension arc\n");
        T = {Q.x, Q.y};
        v = v == 3 ? 1 : 0;
      }
    }
    if (v == 3 || v == 1) {
      line->Build({E, Q.z}, {T, Q.z}, false);
      if (line->IsRaised()) {
        Trace("FragLinker abandoned a gouging core roughing lead in extension straight\n");
        E = T;
        v = v == 3 ? 2 : 0;
      }
    }
    const CVector3d M = v != 0 ? CVector3d(E, Q.z) : Q;
    const double Rv = link.linkVerticalLeadInRadius;
    CVector3d S = M;
    CVector3d Cv = M;
    bool keptArc = false;
    if (Rv > 0.0) {
      Cv = M + CVector3d(0.0, 0.0, Rv);
      const CVector2d h = v != 0 ? X * -1.0 : D0;
      S = Cv - CVector3d(h.x, h.y, 0.0) * Rv;
      if (TestVerticalLeadArc(S, Cv, M)) {
        Trace("FragLinker abandoned a gouging core roughing vertical lead in\n");
        S = M;
      } else {
        keptArc = true;
      }
    }
    // Writing waits until all checks are done, because the tool meets the pieces in the reverse of
    // their planning order: drop, vertical arc, straight, level arc.
    ToolpathBuilder builder;
    SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
    const double drop = topAbove(*B);
    inPoint = S;
    if (drop > 0.0) {
      inPoint = {S.x, S.y, S.z + std::max(drop, 1.0)};
      builder.AddPoint(inPoint, true, 25, false);
      builder.AddLineTo(S, true);
      builder.EndProfile();
    }
    if (keptArc) {
      builder.AddPoint(S, true, 25, true);
      builder.AddArc3D(M, Cv, Rv, false, 0);
      builder.EndProfile();
    }
    if (v != 0) {
      builder.AddPoint(M, true, 25, true);
      if (v != 2) AppendLinkPieces(builder, *line, line->Begin(), line->Last());
      if (v != 1) AppendLinkPieces(builder, *arc, arc->Begin(), arc->Last());
      builder.EndProfile();
    }
    if (!builder.FirstSet().empty()) inKeys.Add(output_.StoreBuilder(builder, ToolpathType::RampDown));
  }
}
