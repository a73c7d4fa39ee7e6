// Vertical leads at fragment ends, surface-following lines and the test whether the part reaches into a
// vertical lead arc.

#include <algorithm>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathFrag.h"

namespace {

// The squared distance from C to the segment S0..S1, the projection clamped to the segment.
double SquaredDistanceToSegment(const CVector3d& C, const CVector3d& S0, const CVector3d& S1) {
  const CVector3d d = S1 - S0;
  const double dd = d.Dot(d);
  const double t = dd == 0.0 ? 0.0 : (C - S0).Dot(d) / dd;
  const CVector3d q = t <= 0.0 ? S0 : (t >= 1.0 ? S1 : S0 + d * t);
  const CVector3d e = C - q;
  return e.Dot(e);
}

// Writes the movement's lead from linkStart to linkEnd as one profile.
void WriteLeadPieces(ToolpathBuilder& builder, CLinkMovementConnect& m) {
  builder.AddPoint(m.linkStart->Position(), true, 25, true);
  AppendLinkPieces(builder, m, m.linkStart, m.linkEnd);
  builder.EndProfile();
}

bool HasLead(CLinkMovementConnect& m) { return m.linkResult > 0.0 && m.Begin() != m.End(); }

}  // namespace

double LeadBuilder::BuildVerticalLeadOut(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                                         const CVector3d& start, const CVector3d& centre, CVector3d& end,
                                         bool leadFlag, bool useConnect) {
  const LinkParameters& link = linker_.evaluator->link;
  if (!useConnect) {
    builder.AddPoint(start, true, 25, true);
    builder.AddArc3D(end, centre, link.linkVerticalLeadOutRadius, false, 0);
    builder.EndProfile();
    return 0.0;
  }
  const bool closed = frag.Frag().closed;
  auto m = linker_.LeadMovement(record);
  const bool trimming =
      link.linkTrimmingStyle != 0 && link.linkMaxAllowedTrimming > 0.0 && !closed && !linker_.IsAreaPassKind();
  end = m->BuildLeadOut(frag, leadFlag || closed, trimming, 0.0);
  const CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
  if (!s.leadOutCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(linker_.database, s.leadOutCurveKey);
    linker_.AddTrimMoves(builder, *curve, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError,
                         s.leadOutLaps, false, 0.0);
  } else if (s.leadOutTrim != 0.0) {
    linker_.AddTrimMoves(builder, frag, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError,
                         s.leadOutLaps, false, 0.0);
  }
  if (HasLead(*m)) {
    WriteLeadPieces(builder, *m);
    end = m->linkEnd->Position();
  }
  return s.leadOutTrim;
}

double LeadBuilder::BuildVerticalLeadIn(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                                        const CVector3d& end, const CVector3d& centre, CVector3d& start, bool leadFlag,
                                        bool useConnect) {
  const LinkParameters& link = linker_.evaluator->link;
  if (!useConnect) {
    builder.AddPoint(start, true, 25, true);
    builder.AddArc3D(end, centre, link.linkVerticalLeadInRadius, false, 0);
    builder.EndProfile();
    return 0.0;
  }
  auto m = linker_.LeadMovement(record);
  start = m->BuildLeadIn(frag, leadFlag || frag.Frag().closed, false, 0.0);
  const CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
  if (HasLead(*m)) {
    WriteLeadPieces(builder, *m);
    start = m->linkStart->Position();
  }
  if (!s.leadInCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(linker_.database, s.leadInCurveKey);
    linker_.AddTrimMoves(builder, *curve, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps,
                         true, 0.0);
  } else if (s.leadInTrim != 0.0) {
    linker_.AddTrimMoves(builder, frag, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps,
                         true, 0.0);
  }
  return s.leadInTrim;
}

void LeadBuilder::AppendSurfaceLine(ToolpathBuilder& builder, const CVector3d& S, const CVector3d& E) {
  auto m = SurfaceLineMovement(LinkRecord(1));
  m->Build(S, E, false);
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
  const std::int32_t kind = linker_.evaluator->passKind;
  const bool withLevels = kind != LinkPassKind::HorizontalArea && kind != LinkPassKind::CoreRoughing;
  auto m = linker_.PlanCutterProbe(C.z - 1.1 * std::sqrt(r2), withLevels ? linker_.GetLinkToolBoxSet() : nullptr);
  m->BuildAtHeights({A.x, A.y}, {B.x, B.y});
  for (PiecePos p = m->Begin(); p != m->End(); ++p) {
    const PiecePos q = std::next(p);
    if (q == m->End()) break;
    const CVector3d S0 = p->Position(), S1 = q->Position();
    if (S0.z >= C.z || S1.z >= C.z || SquaredDistanceToSegment(C, S0, S1) < r2) return true;
  }
  return false;
}
