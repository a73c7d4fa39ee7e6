// Vertical leads at fragment ends, surface-following lines and the test whether the part reaches into a
// vertical lead arc.

#include <algorithm>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/WrappedLead.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathFrag.h"

namespace {

// The squared distance from C to the segment S0..S1, the projection clamped to the segment.
double SquaredDistanceToSegment(const CVector3d& C, const CVector3d& S0, const CVector3d& S1) {
  const CVector3d d = S1 - S0;
  const double dd = d.Dot(d);
  // A segment of no length gives t = 0, so the distance is taken to S0.
  const double t = dd == 0.0 ? 0.0 : (C - S0).Dot(d) / dd;
  const CVector3d q = t <= 0.0 ? S0 : (t >= 1.0 ? S1 : S0 + d * t);
  const CVector3d e = C - q;
  return e.Dot(e);
}

}  // namespace

// Without useConnect the given arc is added as it is and the trim is 0. Otherwise the movement
// decides the shape, end is overwritten with the point where the lead really stops, and the
// returned trim is the signed distance along the frag.
double LeadBuilder::BuildVerticalLeadOut(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                                         const CVector3d& start, const CVector3d& centre, CVector3d& end,
                                         bool leadFlag, bool useConnect) {
  const LinkParameters& link = context_.Link();
  if (!useConnect) {
    builder.AddPoint(start, true, 25, true);
    builder.AddArc3D(end, centre, link.linkVerticalLeadOutRadius, false, 0);
    builder.EndProfile();
    return 0.0;
  }
  const bool closed = frag.Frag().closed;
  auto m = context_.LeadMovement(record);
  const bool trimming =
      link.linkTrimmingStyle != 0 && link.linkMaxAllowedTrimming > 0.0 && !closed && !context_.IsAreaPassKind();
  end = m->BuildLeadOut(frag, leadFlag || closed, trimming, 0.0);
  const CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
  // A curve key means that the trim runs along another frag, so its moves are added even when the
  // trim is 0. They come before the link profile, as the tool leaves the frag first.
  if (!s.leadOutCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(context_.Database(), s.leadOutCurveKey);
    AddTrimMoves(builder, *curve, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps, false,
                 0.0);
  } else if (s.leadOutTrim != 0.0) {
    AddTrimMoves(builder, frag, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps, false,
                 0.0);
  }
  if (m->HasPath()) {
    AppendLinkProfile(builder, *m);
    end = m->GetLastNode()->Position();
  }
  return s.leadOutTrim;
}

double LeadBuilder::BuildVerticalLeadIn(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                                        const CVector3d& end, const CVector3d& centre, CVector3d& start, bool leadFlag,
                                        bool useConnect) {
  const LinkParameters& link = context_.Link();
  if (!useConnect) {
    builder.AddPoint(start, true, 25, true);
    builder.AddArc3D(end, centre, link.linkVerticalLeadInRadius, false, 0);
    builder.EndProfile();
    return 0.0;
  }
  auto m = context_.LeadMovement(record);
  start = m->BuildLeadIn(frag, leadFlag || frag.Frag().closed, false, 0.0);
  const CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
  if (m->HasPath()) {
    AppendLinkProfile(builder, *m);
    start = m->GetFirstNode()->Position();
  }
  // The order is the reverse of the lead-out's: the link profile comes first, and then the moves
  // that run down onto the frag.
  if (!s.leadInCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(context_.Database(), s.leadInCurveKey);
    AddTrimMoves(builder, *curve, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true, 0.0);
  } else if (s.leadInTrim != 0.0) {
    AddTrimMoves(builder, frag, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true, 0.0);
  }
  return s.leadInTrim;
}

void LeadBuilder::AppendSurfaceLine(ToolpathBuilder& builder, const CVector3d& S, const CVector3d& E) {
  auto m = SurfaceLineMovement(LinkRecord(1));
  m->Build(S, E, false);
  // An empty movement has no first piece to read, and returning here leaves the builder without an
  // open profile.
  if (m->Begin() == m->End()) return;
  builder.AddPoint(m->Begin()->Position(), true, 25, true);
  AppendLinkPieces(builder, *m, m->Begin(), m->Last());
  builder.EndProfile();
}

bool LeadBuilder::TestVerticalLeadArc(const CVector3d& A, const CVector3d& C, const CVector3d& B) {
  // The arc's radius, the lesser of its two end radii: an arc touching the path at either end (a lead-in's foot
  // on a level floor) does not reach into it, whichever end the radius is measured at.
  const CVector3d a = A - C, b = B - C;
  const double r2 = std::min(a.Dot(a), b.Dot(b));
  const std::int32_t kind = context_.PassKind();
  const bool withLevels = kind != LinkPassKind::HorizontalArea && kind != LinkPassKind::CoreRoughing;
  // The height passed is 0.1 r below the circle's lowest point: with r = 10 and the centre at 30
  // it is 19, while the arc goes down to 20.
  auto m = context_.PlanCutterProbe(C.z - 1.1 * std::sqrt(r2), withLevels ? context_.GetLinkToolBoxSet() : nullptr);
  m->BuildAtHeights({A.x, A.y}, {B.x, B.y});
  for (PiecePos p = m->Begin(); p != m->End(); ++p) {
    const PiecePos q = std::next(p);
    if (q == m->End()) break;
    const CVector3d S0 = p->Position(), S1 = q->Position();
    // The arc is taken to be reached when the cutter's path comes up to centre height or closer to
    // the centre than the radius. A path at exactly the radius only touches and does not count.
    if (S0.z >= C.z || S1.z >= C.z || SquaredDistanceToSegment(C, S0, S1) < r2) return true;
  }
  return false;
}

// Finds the stretch X to Y of the frag that the lead is wrapped along. T is the signed trim, a the
// extra length and b the length error. For a lead-out on an open frag with T = -16 and a = 2, it
// runs from 16 to 2 before the end. On a closed frag a is not used, and the stretch begins or ends
// at the frag's own start or end.
void LeadBuilder::AddTrimMoves(ToolpathBuilder& builder, const EvaToolpathFrag& frag, CLinkMovementConnect& movement,
                               double T, double a, double b, int laps, bool leadIn, double e) {
  const CToolpathFrag& f = frag.Frag();
  const CToolpathFragEnd start = f.GetStartEnd(), end = f.GetEndEnd();
  const auto moved = [&](const CToolpathFragEnd& from, double d) { return frag.OffsetPosition(from, &d); };
  CToolpathFragEnd X, Y;
  if (!leadIn) {
    const CToolpathFragEnd base = f.closed ? start : end;
    X = f.closed ? start : moved(base, T);
    Y = f.closed ? moved(base, T) : moved(end, -a);
  } else {
    const CToolpathFragEnd base = f.closed ? end : start;
    X = f.closed ? moved(base, T) : moved(start, a);
    Y = f.closed ? end : moved(base, T);
  }
  const CVector3d L = leadIn ? movement.GetLinkEndPoint() : movement.GetLinkStartPoint();
  // P is the upper end of the lead: over the far end of the stretch for a lead-out and over its
  // beginning for a lead-in, at the height where the link meets it.
  const CVector3d P = leadIn ? CVector3d(X.point.x, X.point.y, L.z) : CVector3d(Y.point.x, Y.point.y, L.z);
  const double R = leadIn ? context_.Link().linkVerticalLeadInRadius : context_.Link().linkVerticalLeadOutRadius;
  const double g = CircleAngleAtOffset(b, R);
  // A lead-in begins its profile up at P, a lead-out down on the frag at X.
  builder.AddPoint(leadIn ? P : X.point + CVector3d(0.0, 0.0, e), true, 25, true);
  AddWrappedLead(builder, frag, X, Y, P - CVector3d(0.0, 0.0, e), R, laps, leadIn, b, g, e);
  builder.EndProfile();
}
