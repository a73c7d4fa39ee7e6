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

bool HasMoves(const ToolpathBuilder& builder) { return !builder.FirstSet().empty(); }

}  // namespace

CEntityKey FragLinker::StartChain(CEntityKey fragKey, const LinkRecord& record, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, fragKey);
  const CToolpathFrag& f = frag->Frag();
  const LinkParameters& link = host_->link;
  const LinkerParameters& own = host_->linker;
  const bool closed = f.closed;
  const bool coreEnd = Leads().IsCoreRoughingTrimEnd(*frag, true);
  const CVector3d fragStart = f.GetStartPoint();

  double R = 0.0;
  CVector2d centre(fragStart.x, fragStart.y);
  bool side = false, check = false;
  if (!coreEnd) {
    R = context_.HorizontalLeadRadius(*frag, link.horizontalLeadInRadius);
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
                                  .angle = context_.LeadInRampAngle(*frag)},
                                 record, leads, trim, leadStart, progress);
  }

  LinkRecord kind2 = record;
  kind2.Kind = 2;
  const bool trimming =
      link.linkTrimmingStyle == 1 && link.linkMaxAllowedTrimming > 0.0 && !closed && !context_.IsAreaPassKind();
  ToolpathBuilder chain;
  SetUpLinkerBuilder(chain, context_.PlainBuilderParameters());
  CEntityKey result = fragKey;
  bool trimFromLeads = !leadOk;
  if (own.linkRampDownToPasses) {
    trimFromLeads = true;
    RampDownOnto(*frag, kind2, leadStart, leads);
  } else if (leadOk) {
    auto m = context_.LeadMovement(kind2);
    const bool flag = link.linkTrimmingStyle == 2 && (!context_.IsAreaPassKind() || closed);
    leadStart = m->BuildLeadIn(*frag, flag, trimming, 0.0);
    CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
    if (context_.LeadTrimTooLong(*frag, s.leadInCurveKey, s.leadInTrim)) {
      m = context_.LeadMovement(kind2);
      leadStart = m->BuildLeadIn(*frag, false, false, 0.0);
      s = m->GetLeadStatistics();
      leadOk = false;
    }
    if (m->HasPath()) {
      // The approach comes down to where the written lead begins.
      leadStart = m->GetFirstNode()->Position();
      AppendLinkProfile(chain, *m);
    }
    if (!s.leadInCurveKey.IsNull()) {
      EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, s.leadInCurveKey);
      Leads().AddTrimMoves(chain, *curve, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps,
                           true, 0.0);
    } else if (s.leadInTrim != 0.0 && leadOk) {
      result = output_.TrimFrag(fragKey, s.leadInTrim, true);
      Leads().AddTrimMoves(chain, *frag, *m, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                           0.0);
    }
  }
  if (trimFromLeads && trim != 0.0) result = output_.TrimFrag(fragKey, trim, true);

  EmitApproachRapid(own.linkZClearance, own.linkSafeZ, leadStart, progress);
  if (HasMoves(chain)) {
    output_.SpoolFrag(output_.StoreBuilder(chain, ToolpathType::RampDown), progress);
  } else {
    for (const CEntityKey key : leads) output_.SpoolFrag(key, progress);
  }
  return result;
}

CEntityKey FragLinker::EndChain(CEntityKey pendingKey, const LinkRecord& record, bool midway,
                                CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, pendingKey);
  const CToolpathFrag& f = frag->Frag();
  const LinkParameters& link = host_->link;
  const LinkerParameters& own = host_->linker;
  const bool closed = f.closed;
  const bool coreEnd = Leads().IsCoreRoughingTrimEnd(*frag, false);
  const CVector3d fragEnd = f.GetEndPoint();

  double R = 0.0;
  CVector2d centre(fragEnd.x, fragEnd.y);
  bool side = false, check = false;
  if (!coreEnd) {
    R = context_.HorizontalLeadRadius(*frag, link.horizontalLeadOutRadius);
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
                                          .angle = context_.LeadOutLiftAngle(*frag)},
                                         record, leads, trim, leadEnd, progress);
  }

  LinkRecord kind2 = record;
  kind2.Kind = 2;
  const bool trimming = link.linkTrimmingStyle != 0 && link.linkMaxAllowedTrimming > 0.0 && !closed;
  ToolpathBuilder out;
  SetUpLinkerBuilder(out, context_.PlainBuilderParameters());
  if (own.linkRampDownToPasses) {
    ToolpathBuilder lead;
    SetUpLinkerBuilder(lead, context_.PlainBuilderParameters());
    const double leadTrim = Leads().BuildVerticalLeadOut(*frag, kind2, lead, fragEnd, fragEnd, leadEnd, true, true);
    leads.Add(output_.StoreBuilder(lead, ToolpathType::RampUp));
    if (leadTrim != 0.0) pendingKey = output_.TrimFrag(pendingKey, leadTrim, false);
    output_.SpoolFrag(pendingKey, progress);
  } else if (nothingStored) {
    auto m = context_.LeadMovement(kind2);
    const bool flag = link.linkTrimmingStyle == 2;
    leadEnd = m->BuildLeadOut(*frag, flag, trimming, 0.0);
    CLinkMovementConnect::LeadStatistics s = m->GetLeadStatistics();
    bool trimOk = true;
    if (context_.LeadTrimTooLong(*frag, s.leadOutCurveKey, s.leadOutTrim)) {
      m = context_.LeadMovement(kind2);
      leadEnd = m->BuildLeadOut(*frag, false, false, 0.0);
      s = m->GetLeadStatistics();
      trimOk = false;
    }
    if (!s.leadOutCurveKey.IsNull()) {
      output_.SpoolFrag(pendingKey, progress);
      EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, s.leadOutCurveKey);
      Leads().AddTrimMoves(out, *curve, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps,
                           false, 0.0);
    } else if (s.leadOutTrim != 0.0 && trimOk) {
      output_.SpoolFrag(output_.TrimFrag(pendingKey, s.leadOutTrim, false), progress);
      Leads().AddTrimMoves(out, *frag, *m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps,
                           false, 0.0);
    } else {
      output_.SpoolFrag(pendingKey, progress);
    }
    if (m->HasPath()) {
      AppendLinkProfile(out, *m);
      // The retract rises from where the written lead ends.
      leadEnd = m->GetLastNode()->Position();
    }
  } else {
    if (trim != 0.0) pendingKey = output_.TrimFrag(pendingKey, trim, false);
    output_.SpoolFrag(pendingKey, progress);
  }

  if (HasMoves(out)) {
    output_.SpoolFrag(output_.StoreBuilder(out, ToolpathType::RampUp), progress);
  } else {
    for (const CEntityKey key : leads) output_.SpoolFrag(key, progress);
  }
  EmitRetractRapid(own.linkZClearance, own.linkSafeZ, leadEnd, midway, progress);
  return CEntityKey();
}
