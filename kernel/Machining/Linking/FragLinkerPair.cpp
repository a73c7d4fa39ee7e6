// The general link between two fragments: the leads each side gets (core roughing extensions, horizontal
// leads, or the leads of the link movement itself), the link between them, the trimming of both fragments
// where a lead runs along them, and the emission in machining order.

#include <cmath>

#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/RampSteps.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

namespace {

bool HasMoves(const ToolpathBuilder& builder) { return !builder.FirstSet().empty(); }

}  // namespace

CEntityKey FragLinker::RampDownOnto(EvaToolpathFrag& frag, const LinkRecord& record, CVector3d& inPoint,
                                    EntityList& inKeys) {
  const LinkParameters& link = host_->link;
  const CVector3d start = frag.Frag().GetStartPoint();
  const double h = double(link.linkRampHeightOffset);
  const int n = ::RampStepCount(start.z + h, start.z, link.profileRampDropPerStep);
  std::vector<CRampStep> steps;
  const bool reversed = BuildRampSteps(frag, n, link.profileRampScanForward, steps, false);
  const CVector3d top = steps.empty() ? start : steps.front().position.point + CVector3d(0.0, 0.0, h);
  ToolpathBuilder ramp;
  SetUpLinkerBuilder(ramp, context_.PlainBuilderParameters());
  AddRampDownMoves(ramp, frag, steps, top.z, reversed);
  CEntityKey rampKey = output_.StoreBuilder(ramp, ToolpathType::RampDown);
  inPoint = top;
  if (rampKey.IsNull()) return rampKey;
  EvaluatorHolder<EvaToolpathFrag> rampFrag = OpenLinkerFrag(database_, rampKey);
  ToolpathBuilder lead;
  SetUpLinkerBuilder(lead, context_.PlainBuilderParameters());
  const double trim = Leads().BuildVerticalLeadIn(*rampFrag, record, lead, top, top, inPoint, true, true);
  if (trim != 0.0) rampKey = output_.TrimFrag(rampKey, trim, true);
  inKeys.Add(output_.StoreBuilder(lead, ToolpathType::RampDown));
  inKeys.Add(rampKey);
  return rampKey;
}

void FragLinker::PlainVerticalLead(bool leadIn, EvaToolpathFrag& frag, const LinkRecord& record, CVector3d& point,
                                   EntityList& keys, bool keepEmpty) {
  ToolpathBuilder lead;
  SetUpLinkerBuilder(lead, context_.PlainBuilderParameters());
  const CVector3d at = leadIn ? frag.Frag().GetStartPoint() : frag.Frag().GetEndPoint();
  if (leadIn) {
    Leads().BuildVerticalLeadIn(frag, record, lead, at, at, point, false, true);
  } else {
    Leads().BuildVerticalLeadOut(frag, record, lead, at, at, point, false, true);
  }
  if (keepEmpty || HasMoves(lead))
    keys.Add(output_.StoreBuilder(lead, leadIn ? ToolpathType::RampDown : ToolpathType::RampUp));
}

CEntityKey FragLinker::LinkFragPair(CEntityKey a, CEntityKey b, const LinkRecord& record, bool emitA,
                                    CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> EA = OpenLinkerFrag(database_, a);
  EvaluatorHolder<EvaToolpathFrag> EB = OpenLinkerFrag(database_, b);
  const CToolpathFrag& fa = EA->Frag();
  const CToolpathFrag& fb = EB->Frag();
  const CVector3d endA = fa.GetEndPoint(), startB = fb.GetStartPoint();
  if (endA == startB) {
    if (emitA) output_.SpoolFrag(a, progress);
    return b;
  }
  const LinkParameters& link = host_->link;
  const LinkerParameters& own = host_->linker;
  const std::int32_t kind = host_->passKind;
  const bool area = context_.IsAreaPassKind();
  const bool coreA = Leads().IsCoreRoughingTrimEnd(*EA, false), coreB = Leads().IsCoreRoughingTrimEnd(*EB, true);
  std::unique_ptr<CLinkMovementConnect> M = context_.LeadMovement(record);

  bool trimOut = link.linkMaxAllowedTrimming > 0.0 && link.linkTrimmingStyle != 0;
  bool trimIn = trimOut;
  if (fa.closed || area) trimOut = false;
  if (fb.closed || area) trimIn = false;
  const bool style2 = link.linkTrimmingStyle == 2;
  bool style2Out = style2 && emitA;
  bool style2In = style2;

  // Which sides lead horizontally.
  bool hOut = false, hIn = false;
  CVector2d cA(endA.x, endA.y), cB(startB.x, startB.y);
  bool sA = false, sB = false, checkOut = false, checkIn = false;
  if (!coreA && !coreB) {
    const bool areaRule = kind == LinkPassKind::Waterline || area;
    const auto eligible = [&](const EvaToolpathFrag& F) {
      return !areaRule ||
             (IsAreaToolpathType(database_->GetEntityTypeNumber(F.Frag().sourceKey)) && F.GetLength() > 0.0);
    };
    if (eligible(*EA) && link.horizontalLeadOutRadius > 0.0) {
      checkOut = Leads().FindHorizontalLeadArc(*EA, fa.GetEndEnd(), link.horizontalLeadOutRadius, cA, sA);
      hOut = Leads().LeadCircleInBounds(cA, link.horizontalLeadOutRadius);
    }
    if (eligible(*EB) && link.horizontalLeadInRadius > 0.0) {
      checkIn = Leads().FindHorizontalLeadArc(*EB, fb.GetStartEnd(), link.horizontalLeadInRadius, cB, sB);
      hIn = Leads().LeadCircleInBounds(cB, link.horizontalLeadInRadius);
    }
  }

  // The leads.
  EntityList outKeys(false), inKeys(false);
  double outTrim = 0.0, inTrim = 0.0;
  CVector3d outPoint = endA, inPoint = startB;
  bool needLink = false;
  if (coreA || coreB) {
    Leads().BuildCoreRoughingLeads(coreA ? EA.get() : nullptr, coreB ? EB.get() : nullptr, outKeys, inKeys, outPoint,
                           inPoint);
    if (coreA != coreB) {
      if (coreA) {
        PlainVerticalLead(true, *EB, record, inPoint, inKeys, false);
      } else {
        PlainVerticalLead(false, *EA, record, outPoint, outKeys, false);
      }
    }
  } else if (!hOut && !hIn) {
    needLink = true;
  } else {
    HorizontalLeadRequest r{.outKeys = &outKeys,
                            .inKeys = &inKeys,
                            .outTrim = &outTrim,
                            .inTrim = &inTrim,
                            .record = &record,
                            .progress = &progress};
    if (hOut) {
      r.from = {.frag = EA.get(),
                .point = endA,
                .centre = cA,
                .radius = link.horizontalLeadOutRadius,
                .side = sA,
                .z = endA.z,
                .check = checkOut,
                .angle = context_.LeadOutLiftAngle(*EA)};
    }
    if (hIn) {
      r.to = {.frag = EB.get(),
              .point = startB,
              .centre = cB,
              .radius = link.horizontalLeadInRadius,
              .side = sB,
              .z = startB.z,
              .check = checkIn,
              .angle = context_.LeadInRampAngle(*EB)};
    }
    needLink = Leads().BuildLeads(r);
    if (hOut) outPoint = r.outPoint;
    if (hIn) inPoint = r.inPoint;
    // The side without a horizontal lead gets a plain one; its key, 0 for an empty lead, counts as a lead.
    if (hOut != hIn) {
      if (hOut) {
        PlainVerticalLead(true, *EB, record, inPoint, inKeys, true);
      } else {
        PlainVerticalLead(false, *EA, record, outPoint, outKeys, true);
      }
    }
  }

  // The link.
  if (own.linkRampDownToPasses) {
    ToolpathBuilder lead;
    SetUpLinkerBuilder(lead, context_.PlainBuilderParameters());
    outTrim = Leads().BuildVerticalLeadOut(*EA, record, lead, endA, endA, outPoint, true, true);
    outKeys.Add(output_.StoreBuilder(lead, ToolpathType::RampUp));
    RampDownOnto(*EB, record, inPoint, inKeys);
    needLink = false;
  } else {
    const auto buildLink = [&] {
      if (link.retractStyleNonZero) {
        M->BuildLeadRetractLead(*EA, *EB, style2Out, style2In, trimOut, trimIn, link.retractStyleTwo, context_.SafeZ(),
                                0.0, 0.0);
      } else {
        M->BuildLeadCurlLead(*EA, *EB, style2Out, style2In, trimOut, trimIn, 0.0, 0.0);
      }
    };
    if (needLink) {
      buildLink();
    } else if (!(outPoint == inPoint)) {
      if (link.retractStyleNonZero) {
        M->BuildRetract(outPoint, inPoint, link.retractStyleTwo, context_.SafeZ());
      } else {
        M->BuildCurl(outPoint, inPoint);
      }
    }
    if (needLink) {
      CLinkMovementConnect::LeadStatistics s = M->GetLeadStatistics();
      const bool allowOut = context_.LeadTrimAllowed(*EA, s.leadOutCurveKey, s.leadOutTrim);
      const bool allowIn = context_.LeadTrimAllowed(*EB, s.leadInCurveKey, s.leadInTrim);
      if (!allowOut || !allowIn) {
        // A trim the fragments cannot take: the link is built again without it.
        M = context_.LeadMovement(record);
        style2Out = style2 && allowOut && emitA;
        style2In = style2 && allowIn;
        trimOut = allowOut && !fa.closed && !area;
        trimIn = allowIn && !fb.closed && !area;
        buildLink();
      }
    }
  }

  return SpoolPairMoves(a, b, emitA, *EA, *EB, *M, needLink, outTrim, inTrim, outKeys, inKeys, progress);
}

CEntityKey FragLinker::SpoolPairMoves(CEntityKey a, CEntityKey b, bool emitA, EvaToolpathFrag& EA,
                                      EvaToolpathFrag& EB, CLinkMovementConnect& M, bool needLink, double outTrim,
                                      double inTrim, const EntityList& outKeys, const EntityList& inKeys,
                                      CProgressScope& progress) {
  const LinkParameters& link = host_->link;
  CEntityKey result = b;
  ToolpathBuilder LB;
  SetUpLinkerBuilder(LB, context_.PlainBuilderParameters());
  CLinkMovementConnect::LeadStatistics s;
  if (needLink) {
    s = M.GetLeadStatistics();
    if (s.leadOutTrim != 0.0) {
      if (!s.leadOutCurveKey.IsNull()) {
        if (emitA) output_.SpoolFrag(a, progress);
        EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, s.leadOutCurveKey);
        Leads().AddTrimMoves(LB, *curve, M, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, 0, false, 0.0);
      } else {
        const CEntityKey trimmed = output_.TrimFrag(a, s.leadOutTrim, false);
        if (trimmed != a || emitA) output_.SpoolFrag(trimmed, progress);
        Leads().AddTrimMoves(LB, EA, M, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps,
                             false, 0.0);
      }
    } else if (emitA) {
      output_.SpoolFrag(a, progress);
    }
  } else {
    if (emitA) output_.SpoolFrag(outTrim != 0.0 ? output_.TrimFrag(a, outTrim, false) : a, progress);
    if (inTrim != 0.0) result = output_.TrimFrag(b, inTrim, true);
  }

  if (outKeys.IsEmpty()) {
    if (link.retractStyleNonZero && HasMoves(LB))
      output_.SpoolFrag(output_.StoreBuilder(LB, ToolpathType::RampUp), progress);
  } else {
    for (const CEntityKey key : outKeys) output_.SpoolFrag(key, progress);
  }

  if (M.Begin() != M.End() && M.LinkResult() != 0.0) {
    EntityList linkKeys(false);
    output_.StoreLinkMovement(LB, M, linkKeys);
    for (const CEntityKey key : linkKeys) output_.SpoolFrag(key, progress);
    if (!s.leadInCurveKey.IsNull()) {
      EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, s.leadInCurveKey);
      Leads().AddTrimMoves(LB, *curve, M, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                           0.0);
    } else if (s.leadInTrim != 0.0) {
      result = output_.TrimFrag(b, s.leadInTrim, true);
      Leads().AddTrimMoves(LB, EB, M, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                           0.0);
    }
    if (HasMoves(LB)) output_.SpoolFrag(output_.StoreBuilder(LB, ToolpathType::RampDown), progress);
  }

  for (const CEntityKey key : inKeys) output_.SpoolFrag(key, progress);
  return result;
}
