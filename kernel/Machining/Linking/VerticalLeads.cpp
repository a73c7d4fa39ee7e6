// Vertical leads at fragment ends, surface-following lines and the test whether the part reaches into a
// vertical lead arc.

#include <algorithm>

#include "Machining/Linking/FragLinker.h"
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

std::unique_ptr<CLinkMovementConnect> FragLinker::LeadMovement(const LinkRecord& record) const {
  const LinkParameters& link = evaluator->link;
  auto m = std::make_unique<CLinkMovementConnect>(evaluator, GetLinkToolBoxSet(), &stepCriteria, MovementRecordOf(record),
                                                  LinkConnectOptions{.planOffset = toolThicknessZ,
                                                                     .linkOffset = linkClearance,
                                                                     .clearSurfaceWithin = link.clearSurfaceWithin,
                                                                     .minArcAngle = link.minArcAngle,
                                                                     .guideBlend = link.surfaceRampSmooth,
                                                                     .chordTolerance = 0.0,
                                                                     .trimOverlapDiff = link.trimMinOverlapDiff,
                                                                     .smoothingRadius = link.smoothingRadius,
                                                                     .minSmoothingAngle = link.minSmoothingAngle,
                                                                     .thinningTolerance = link.minThinningTolerance,
                                                                     .wanderOffset = link.wanderInitialOffset,
                                                                     .wanderRatios = link.wanderDistanceRatio,
                                                                     .dropFloor = sourceBox.zmin});
  m->SetToolpathLevels(this);
  return m;
}

std::unique_ptr<CLinkMovementConnect> FragLinker::PlanCutterProbe(double startHeight,
                                                                  const LinkLevelSet* levels) const {
  auto m = std::make_unique<CLinkMovementConnect>(evaluator, levels, &stepCriteria, 0, toolThicknessZ,
                                                  MovementRecordOf(LinkRecord(1)), startHeight, -1.0, false);
  m->SetToolpathLevels(this);
  return m;
}

double FragLinker::BuildVerticalLeadOut(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                                        const CVector3d& start, const CVector3d& centre, CVector3d& end,
                                        bool leadFlag, bool useConnect) {
  const LinkParameters& link = evaluator->link;
  if (!useConnect) {
    builder.AddPoint(start, true, 25, true);
    builder.AddArc3D(end, centre, link.verticalLeadOutRadius, false, 0);
    builder.EndProfile();
    return 0.0;
  }
  const bool closed = frag.Frag().closed;
  auto m = LeadMovement(record);
  const bool trimming = !link.trimmingStyleZero && link.maxAllowedTrimming > 0.0 && !closed && !IsAreaPassKind();
  end = m->BuildLeadOut(frag, leadFlag || closed, trimming, 0.0);
  const CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
  if (!s.leadOutCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database, s.leadOutCurveKey);
    AddTrimMoves(builder, *curve, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps,
                 false, 0.0);
  } else if (s.leadOutTrim != 0.0) {
    AddTrimMoves(builder, frag, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps, false,
                 0.0);
  }
  if (HasLead(*m)) {
    WriteLeadPieces(builder, *m);
    end = m->linkEnd->Position();
  }
  return s.leadOutTrim;
}

double FragLinker::BuildVerticalLeadIn(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                                       const CVector3d& end, const CVector3d& centre, CVector3d& start, bool leadFlag,
                                       bool useConnect) {
  const LinkParameters& link = evaluator->link;
  if (!useConnect) {
    builder.AddPoint(start, true, 25, true);
    builder.AddArc3D(end, centre, link.verticalLeadInRadius, false, 0);
    builder.EndProfile();
    return 0.0;
  }
  auto m = LeadMovement(record);
  start = m->BuildLeadIn(frag, leadFlag || frag.Frag().closed, false, 0.0);
  const CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
  if (HasLead(*m)) {
    WriteLeadPieces(builder, *m);
    start = m->linkStart->Position();
  }
  if (!s.leadInCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database, s.leadInCurveKey);
    AddTrimMoves(builder, *curve, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                 0.0);
  } else if (s.leadInTrim != 0.0) {
    AddTrimMoves(builder, frag, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true, 0.0);
  }
  return s.leadInTrim;
}

void FragLinker::AppendSurfaceLine(ToolpathBuilder& builder, const CVector3d& S, const CVector3d& E) {
  auto m = SurfaceLineMovement(LinkRecord(1));
  m->Build(S, E, false);
  if (m->Begin() == m->End()) return;
  builder.AddPoint(m->Begin()->Position(), true, 25, true);
  AppendLinkPieces(builder, *m, m->Begin(), m->Last());
  builder.EndProfile();
}

bool FragLinker::TestVerticalLeadArc(const CVector3d& A, const CVector3d& C, const CVector3d& B) {
  // The arc's radius, the lesser of its two end radii: an arc touching the path at either end (a lead-in's foot
  // on a level floor) does not reach into it, whichever end the radius is measured at.
  const CVector3d a = A - C, b = B - C;
  const double r2 = std::min(a.Dot(a), b.Dot(b));
  const std::int32_t kind = evaluator->passKind;
  const bool withLevels = kind != LinkPassKind::HorizontalArea && kind != LinkPassKind::CoreRoughing;
  auto m = PlanCutterProbe(C.z - 1.1 * std::sqrt(r2), withLevels ? GetLinkToolBoxSet() : nullptr);
  m->BuildAtHeights({A.x, A.y}, {B.x, B.y});
  for (PiecePos p = m->Begin(); p != m->End(); ++p) {
    const PiecePos q = std::next(p);
    if (q == m->End()) break;
    const CVector3d S0 = p->Position(), S1 = q->Position();
    if (S0.z >= C.z || S1.z >= C.z || SquaredDistanceToSegment(C, S0, S1) < r2) return true;
  }
  return false;
}
