// The linker's standard way from one fragment to another when the tool does not stay on the surface: a
// lead-out from the end of the from-fragment, a link across (a retract, or a curl that stays down), and a
// lead-in to a position on the to-fragment or to a bare point such as the top of a ramp.

#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"

bool FragLinker::HorizontalAreaLeadOut(EvaToolpathFrag& frag, const LinkRecord& record, EntityList& keys,
                                       double& trim, CVector3d& end, CProgressScope& progress) {
  if (host_->passKind != LinkPassKind::HorizontalArea ||
      database_->GetEntityTypeNumber(frag.Frag().sourceKey) != ToolpathType::HorizontalArea)
    return false;
  double radius = 0.0;
  CVector2d centre;
  bool side = false, check = false;
  if (!Leads().HorizontalLeadOutCentre(frag, radius, centre, side, check)) return false;
  const CVector3d e = frag.Frag().GetEndPoint();
  const bool nothing = Leads().BuildLeadOut({.frag = &frag,
                                             .point = e,
                                             .centre = centre,
                                             .radius = radius,
                                             .side = side,
                                             .z = e.z,
                                             .check = check,
                                             .angle = host_->link.liftAngle},
                                            record, keys, trim, end, progress);
  return !nothing;
}

void FragLinker::WriteLeadOutAlongFrag(ToolpathBuilder& builder, EvaToolpathFrag& frag, CLinkMovementConnect& m) {
  const CLinkMovementConnect::LeadStatistics s = m.GetLeadStatistics();
  if (!s.leadOutCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, s.leadOutCurveKey);
    Leads().AddTrimMoves(builder, *curve, m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps,
                         false, 0.0);
  } else if (s.leadOutTrim != 0.0) {
    Leads().AddTrimMoves(builder, frag, m, s.leadOutTrim, s.leadOutExtraLength, s.leadOutLengthError, s.leadOutLaps,
                         false, 0.0);
  }
}

// Stays down: up to the top of the from-fragment's toolpath first, then a curl to the end.
void FragLinker::CurlLinkFrom(ToolpathBuilder& builder, CVector3d E, const CVector3d& target, double top,
                              EntityList& keys) {
  if (top > E.z) {
    builder.AddPoint(E, true, 25, true);
    E.z = top;
    builder.AddLineTo(E, true);
    builder.EndProfile();
  }
  auto C = context_.LeadLinkLeadMovement(LinkRecord(2));
  C->BuildCurl(E, target);
  output_.StoreLinkMovement(builder, *C, keys);
}

void FragLinker::BuildLeadOutLinkLeadIn(EntityList& result, CEntityKey fromKey, const CToolpathFragEnd&,
                                        CEntityKey toKey, const CToolpathFragEnd& toPosition, double height,
                                        const LinkRecord& record, bool includeFrom, CProgressScope& progress) {
  const LinkParameters& link = host_->link;
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, fromKey);
  auto L = context_.LeadLinkLeadMovement(record);
  auto I = context_.LeadLinkLeadMovement(record);

  EntityList H(false);
  double trim = 0.0;
  CVector3d E = from->Frag().GetEndPoint();
  if (HorizontalAreaLeadOut(*from, record, H, trim, E, progress)) {
    if (trim != 0.0) {
      fromKey = output_.TrimFrag(fromKey, -trim, false);
      from = OpenLinkerFrag(database_, fromKey);
    }
  } else {
    const bool flag = host_->link.linkTrimmingStyle == 2 && from->Frag().closed;
    E = L->BuildLeadOut(*from, flag, false, 0.0);
    WriteLeadOutAlongFrag(builder, *from, *L);
    if (L->HasPath()) {
      AppendLinkProfile(builder, *L);
      E = L->GetLastNode()->Position();
    }
  }
  if (includeFrom) result.Add(fromKey);
  if (builder.FirstSet().empty()) {
    for (const CEntityKey key : H) result.Add(key);
  } else {
    result.Add(output_.StoreBuilder(builder, ToolpathType::RampUp));
  }

  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, toKey);
  if (!toPosition.Equals(to->Frag().GetStartEnd()))
    to = OpenLinkerFrag(database_, CreateZeroLengthFrag(database_, toKey, toPosition));
  CVector3d S = I->BuildLeadIn(*to, host_->link.linkTrimmingStyle == 2, false, height);
  if (I->HasPath()) S = I->GetFirstNode()->Position();

  if (link.retractStyleNonZero) {
    StoreRetractLink(result, E, S);
  } else {
    const double top = host_->passKind == LinkPassKind::HorizontalArea
                           ? double(link.linkRampHeightOffset) + from->LevelZ()
                           : context_.GetToolpathTopZ(from->Frag().GetSourceKeyRef().Value(), 0.0f);
    CurlLinkFrom(builder, E, S, top, result);
  }
  if (I->HasPath()) AppendLinkProfile(builder, *I);
  const CLinkMovementConnect::LeadStatistics s = I->GetLeadStatistics();
  if (!s.leadInCurveKey.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> curve = OpenLinkerFrag(database_, s.leadInCurveKey);
    Leads().AddTrimMoves(builder, *curve, *I, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps,
                         true, height);
  } else if (s.leadInTrim != 0.0) {
    Leads().AddTrimMoves(builder, *to, *I, s.leadInTrim, s.leadInExtraLength, s.leadInLengthError, s.leadInLaps, true,
                         height);
  }
  result.Add(output_.StoreBuilder(builder, ToolpathType::RampDown));
}

void FragLinker::BuildLeadOutAndLinkToPoint(EntityList& result, CEntityKey fromKey, const CVector3d& target,
                                            const LinkRecord& record, bool includeFrom, CProgressScope& progress) {
  const LinkParameters& link = host_->link;
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, context_.PlainBuilderParameters());
  LinkRecord kind2 = record;
  kind2.Kind = 2;
  auto M = context_.LeadLinkLeadMovement(kind2);
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, fromKey);
  EntityList H(false);
  double trim = 0.0;
  CVector3d E = from->Frag().GetEndPoint();
  if (!HorizontalAreaLeadOut(*from, record, H, trim, E, progress)) {
    const bool closed = from->Frag().closed;
    E = M->BuildLeadOut(*from, closed, closed, 0.0);
    WriteLeadOutAlongFrag(builder, *from, *M);
    if (M->HasPath()) {
      AppendLinkProfile(builder, *M);
      E = M->GetLastNode()->Position();
    }
    if (!builder.FirstSet().empty()) H.Add(output_.StoreBuilder(builder, ToolpathType::RampUp));
  }
  if (includeFrom) result.Add(fromKey);
  for (const CEntityKey key : H) result.Add(key);
  if (link.retractStyleNonZero) {
    StoreRetractLink(result, E, target);
    return;
  }
  double top;
  if (host_->passKind != LinkPassKind::HorizontalArea) {
    top = context_.GetToolpathTopZ(from->Frag().GetSourceKeyRef().Value(), 0.0f);
  } else if (database_->GetEntityTypeNumber(from->Frag().sourceKey) == ToolpathType::HorizontalArea) {
    top = double(link.linkRampHeightOffset) + from->LevelZ();
  } else {
    top = double(link.linkRampHeightOffset) + from->Frag().GetEndPoint().z;
  }
  CurlLinkFrom(builder, E, target, top, result);
  result.Add(output_.StoreBuilder(builder, ToolpathType::RampDown));
}
