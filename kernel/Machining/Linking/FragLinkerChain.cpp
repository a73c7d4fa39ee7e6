// The chain start, which brings the tool from the rapid height down into a chain's first fragment, and the chain
// end, which takes it out of the last fragment and back up.

#include <algorithm>
#include <cmath>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

namespace {

constexpr double kQuarterPi = 0.78539816339744830962;

// The slope of a direction against the horizontal, within a quarter turn either way.
double ClampedSlope(const CVector3d& direction) {
  const double l = std::sqrt(direction.Dot(direction));
  const CVector3d t = l == 0.0 ? direction : direction / l;
  const double h = std::sqrt(t.x * t.x + t.y * t.y);
  if (h == 0.0) return kQuarterPi;
  return std::clamp(std::atan(t.z / h), -kQuarterPi, kQuarterPi);
}

bool HasMoves(const ToolpathBuilder& builder) { return !builder.firstSet.empty(); }

}  // namespace

double FragLinker::LeadInRampAngle(const EvaToolpathFrag& frag) const {
  return frag.IsFlatKind() ? evaluator->link.maxRampAngle : ClampedSlope(frag.GetStartDirection() * -1.0);
}

double FragLinker::LeadOutLiftAngle(const EvaToolpathFrag& frag) const {
  return frag.IsFlatKind() ? evaluator->link.liftAngle : ClampedSlope(frag.GetEndDirection());
}

double FragLinker::HorizontalLeadRadius(const EvaToolpathFrag& frag, double radius) const {
  const std::int32_t kind = evaluator->passKind;
  if (kind == LinkPassKind::Waterline || IsAreaPassKind())
    if (!IsAreaToolpathType(database->GetEntityTypeNumber(frag.Frag().sourceKey))) return 0.0;
  return radius;
}

bool FragLinker::LeadTrimTooLong(const EvaToolpathFrag& frag, const CEntityKey& curveKey, double trim) const {
  if (frag.Frag().closed || !curveKey.IsNull()) return false;
  return std::fabs(trim) > evaluator->link.linkMaxAllowedTrimming || !(std::fabs(trim) < frag.GetLength());
}

CEntityKey FragLinker::StartChain(CEntityKey fragKey, const LinkRecord& record, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database, fragKey);
  const CToolpathFrag& f = frag->Frag();
  const LinkParameters& link = evaluator->link;
  const LinkerParameters& own = evaluator->linker;
  const bool closed = f.closed;
  const bool coreEnd = Leads().IsCoreRoughingTrimEnd(*frag, true);
  const CVector3d fragStart = f.GetStartPoint();

  double R = 0.0;
  CVector2d centre(fragStart.x, fragStart.y);
  bool side = false, check = false;
  if (!coreEnd) {
    R = HorizontalLeadRadius(*frag, link.horizontalLeadInRadius);
    if (R > 0.0) check = Leads().FindHorizontalLeadArc(*frag, f.GetStartEnd(), R, centre, side);
    if (R > 0.0 && !Leads().LeadCircleInBounds(centre, R)) R = 0.0;
  }

  EntityList leads(false);
  double trim = 0.0;
  bool leadOk = true;
  CVector3d leadStart = fragStart;
  if (coreEnd) {
    EntityList none(false);
    CVector3d unused;
    Leads().BuildCoreRoughingLeads(nullptr, frag.get(), none, leads, unused, leadStart);
    leadOk = false;
  } else if (R > 0.0) {
    leadOk = Leads().BuildLeadIn({.frag = frag.get(),
                                  .point = fragStart,
                                  .centre = centre,
                                  .radius = R,
                                  .side = side,
                                  .z = fragStart.z,
                                  .check = check,
                                  .angle = LeadInRampAngle(*frag)},
                                 record, leads, trim, leadStart, progress);
  }

  LinkRecord kind2 = record;
  kind2.Kind = 2;
  const bool trimming =
      link.linkTrimmingStyle == 1 && link.linkMaxAllowedTrimming > 0.0 && !closed && !IsAreaPassKind();
  ToolpathBuilder chain;
  SetUpLinkerBuilder(chain, plainBuilderParameters);
  CEntityKey result = fragKey;
  bool trimFromLeads = !leadOk;
  if (own.linkRampDownToPasses) {
    trimFromLeads = true;
    RampDownOnto(*frag, kind2, leadStart, leads);
  } else if (leadOk) {
    auto m = LeadMovement(kind2);
    const bool flag = link.linkTrimmingStyle == 2 && (!IsAreaPassKind() || closed);
    leadStart = m->BuildLeadIn(*frag, flag, trimming, 0.0);
    CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
    if (LeadTrimTooLong(*frag, s.leadInCurveKey, s.leadInTrim)) {
      m = LeadMovement(kind2);
      leadStart = m->BuildLeadIn(*frag, false, false, 0.0);
      s = m->GetLeadStatistics();
      leadOk = false;
    }
    if (m->Begin() != m->End() && m->linkResult > 0.0) {
      // The approach comes down to where the written lead begins.
      leadStart = m->linkStart->Position();
      chain.AddPoint(leadStart, true, 25, true);
      AppendLinkPieces(chain, *m, m->linkStart, m->linkEnd);
      chain.EndProfile();
    }
    if (!s.leadInCurveKey.IsNull()) {
      EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database, s.leadInCurveKey);
      AddTrimMoves(chain, *curve, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                   0.0);
    } else if (s.leadInTrim != 0.0 && leadOk) {
      result = TrimFrag(fragKey, s.leadInTrim, true);
      AddTrimMoves(chain, *frag, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                   0.0);
    }
  }
  if (trimFromLeads && trim != 0.0) result = TrimFrag(fragKey, trim, true);

  EmitApproachRapid(own.linkZClearance, own.linkSafeZ, leadStart, progress);
  if (HasMoves(chain)) {
    SpoolFrag(StoreBuilder(chain, ToolpathType::RampDown), progress);
  } else {
    for (const CEntityKey key : leads) SpoolFrag(key, progress);
  }
  return result;
}

CEntityKey FragLinker::EndChain(CEntityKey pendingKey, const LinkRecord& record, bool midway,
                                CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database, pendingKey);
  const CToolpathFrag& f = frag->Frag();
  const LinkParameters& link = evaluator->link;
  const LinkerParameters& own = evaluator->linker;
  const bool closed = f.closed;
  const bool coreEnd = Leads().IsCoreRoughingTrimEnd(*frag, false);
  const CVector3d fragEnd = f.GetEndPoint();

  double R = 0.0;
  CVector2d centre(fragEnd.x, fragEnd.y);
  bool side = false, check = false;
  if (!coreEnd) {
    R = HorizontalLeadRadius(*frag, link.horizontalLeadOutRadius);
    if (R > 0.0) check = Leads().FindHorizontalLeadArc(*frag, f.GetEndEnd(), R, centre, side);
    if (R > 0.0 && !Leads().LeadCircleInBounds(centre, R)) R = 0.0;
  }

  EntityList leads(false);
  double trim = 0.0;
  bool nothingStored = true;
  CVector3d leadEnd = fragEnd;
  if (coreEnd) {
    EntityList none(false);
    CVector3d unused;
    Leads().BuildCoreRoughingLeads(frag.get(), nullptr, leads, none, leadEnd, unused);
    nothingStored = false;
  } else if (R > 0.0) {
    nothingStored = Leads().BuildLeadOut({.frag = frag.get(),
                                          .point = fragEnd,
                                          .centre = centre,
                                          .radius = R,
                                          .side = side,
                                          .z = fragEnd.z,
                                          .check = check,
                                          .angle = LeadOutLiftAngle(*frag)},
                                         record, leads, trim, leadEnd, progress);
  }

  LinkRecord kind2 = record;
  kind2.Kind = 2;
  const bool trimming = link.linkTrimmingStyle != 0 && link.linkMaxAllowedTrimming > 0.0 && !closed;
  ToolpathBuilder out;
  SetUpLinkerBuilder(out, plainBuilderParameters);
  if (own.linkRampDownToPasses) {
    ToolpathBuilder lead;
    SetUpLinkerBuilder(lead, plainBuilderParameters);
    const double leadTrim = Leads().BuildVerticalLeadOut(*frag, kind2, lead, fragEnd, fragEnd, leadEnd, true, true);
    leads.Add(StoreBuilder(lead, ToolpathType::RampUp));
    if (leadTrim != 0.0) pendingKey = TrimFrag(pendingKey, leadTrim, false);
    SpoolFrag(pendingKey, progress);
  } else if (nothingStored) {
    auto m = LeadMovement(kind2);
    const bool flag = link.linkTrimmingStyle == 2;
    leadEnd = m->BuildLeadOut(*frag, flag, trimming, 0.0);
    CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
    bool trimOk = true;
    if (LeadTrimTooLong(*frag, s.leadOutCurveKey, s.leadOutTrim)) {
      m = LeadMovement(kind2);
      leadEnd = m->BuildLeadOut(*frag, false, false, 0.0);
      s = m->GetLeadStatistics();
      trimOk = false;
    }
    if (!s.leadOutCurveKey.IsNull()) {
      SpoolFrag(pendingKey, progress);
      EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database, s.leadOutCurveKey);
      AddTrimMoves(out, *curve, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps, false,
                   0.0);
    } else if (s.leadOutTrim != 0.0 && trimOk) {
      SpoolFrag(TrimFrag(pendingKey, s.leadOutTrim, false), progress);
      AddTrimMoves(out, *frag, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps, false,
                   0.0);
    } else {
      SpoolFrag(pendingKey, progress);
    }
    if (m->Begin() != m->End() && m->linkResult > 0.0) {
      out.AddPoint(m->linkStart->Position(), true, 25, true);
      AppendLinkPieces(out, *m, m->linkStart, m->linkEnd);
      out.EndProfile();
      // The retract rises from where the written lead ends.
      leadEnd = m->linkEnd->Position();
    }
  } else {
    if (trim != 0.0) pendingKey = TrimFrag(pendingKey, trim, false);
    SpoolFrag(pendingKey, progress);
  }

  if (HasMoves(out)) {
    SpoolFrag(StoreBuilder(out, ToolpathType::RampUp), progress);
  } else {
    for (const CEntityKey key : leads) SpoolFrag(key, progress);
  }
  EmitRetractRapid(own.linkZClearance, own.linkSafeZ, leadEnd, midway, progress);
  return CEntityKey();
}
