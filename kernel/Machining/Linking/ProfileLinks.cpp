// Profile links of pocketing passes: the stay-on-surface link to the next frag of one level or, when that frag
// is a closed profile, the choice between it and the ramp entries.

#include <cmath>

#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/StayOnSurfacePath.h"
#include "Machining/Linking/SurfaceLink.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"

namespace {

CVector2d Plan(const CVector3d& p) { return {p.x, p.y}; }

}  // namespace

// The target decides the route. A closed frag is entered over the surface or by a ramp; an open
// one gets a surface link when kind 4 was asked for, with LinkFragPair as the fallback. On the
// closed branch the returned key is toKey, which has not been spooled yet.
CEntityKey FragLinker::LinkToNextFrag(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record,
                                      CProgressScope& progress) {
  // A working copy, because LinkIntoProfileOnSurface may replace it with a kind 6 record while the
  // caller's record has to stay as it was.
  LinkRecord D = record;
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, toKey);
  CEntityKey result;
  if (to->Frag().closed) {
    if (record.Kind == 4) result = LinkIntoProfileOnSurface(fromKey, toKey, D, false, true, progress);
    else result = LinkIntoProfile(fromKey, toKey, D, progress);
  } else {
    // From here D no longer tells which kind was asked for, so the tests below read record.Kind
    // instead.
    D.Kind = 2;
    bool made = false;
    if (record.Kind == 4) {
      EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, fromKey);
      const CToolpathFragEnd a = from->Frag().closed ? from->Frag().GetStartEnd() : from->Frag().GetEndEnd();
      EntityList keys(false);
      CVector2d arrival;
      made = Surface().LinkOnSurface({.area = context_.AreaOfFrag(*to),
                                      .record = &D,
                                      .fromKey = fromKey,
                                      .from = a,
                                      .toKey = toKey,
                                      .to = to->Frag().GetStartEnd()},
                                     keys, arrival);
      // The frag being left goes out whether or not the surface link was made. LinkFragPair is
      // therefore told to include it only when the incoming kind was not 4; changing one without
      // the other would output it twice or not at all.
      output_.SpoolFrag(fromKey, progress);
      for (const CEntityKey k : keys) output_.SpoolFrag(k, progress);
    }
    result = made ? toKey : LinkFragPair(fromKey, toKey, D, record.Kind != 4, progress);
  }
  // Keeps the record as the branches left it: after a surface entry into a profile that failed
  // this is the kind 6 record, not the kind 4 that came in.
  chain_.previousRecord = D;
  return result;
}

// Tries the surface link first and falls back to a ramp entry. With spoolFrom false, F is left out
// of the output; with bypassSearch true, the fallback ramps along T itself and looks for no
// neighbour. T is returned, never spooled here.
CEntityKey FragLinker::LinkIntoProfileOnSurface(CEntityKey F, CEntityKey T, LinkRecord& record, bool bypassSearch,
                                                bool spoolFrom, CProgressScope& progress) {
  EntityList L(false);
  if (spoolFrom) L.Append(F);
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, F);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, T);
  const CToolpathFragEnd a = from->Frag().closed ? from->Frag().GetStartEnd() : from->Frag().GetEndEnd();
  const CToolpathFragEnd b = to->Frag().closed ? to->Frag().GetEndEnd() : to->Frag().GetStartEnd();
  EvaTessToolpathAreaClear* area = context_.AreaOfFrag(*to);
  CVector2d arrival;
  EntityList link(false);
  const bool made = Surface().LinkOnSurface(
      {.area = area, .record = &record, .fromKey = F, .from = a, .toKey = T, .to = b}, link, arrival);
  for (const CEntityKey k : link) L.Append(k);
  if (made) {
    for (const CEntityKey k : L) output_.SpoolFrag(k, progress);
    return T;
  }
  CHelixRamp helix;
  const bool helixFits =
      !host_->link.profileRampStyleZero && PlaceHelix(area, T, helix.centre, helix.radius, helix.sense);
  // The new record takes over nothing but the height. As record is a reference, LinkToNextFrag
  // sees the change and stores it; JoinRampFrag passes a local record, so there it is dropped.
  LinkRecord ramp(6);
  ramp.Height = record.Height;
  record = ramp;
  // L has to go out before LinkToRampStart, which spools links of its own. That call gets
  // includeFrom false because F is either in L already or was not wanted by the caller.
  for (const CEntityKey k : L) output_.SpoolFrag(k, progress);
  CEntityKey rampKey;
  LinkToRampStart(F, T, false, record, helixFits, helix, rampKey, false, bypassSearch, progress);
  if (!rampKey.IsNull()) output_.SpoolFrag(rampKey, progress);
  return T;
}

// Related toolpaths first try to reach the ramp's top by a surface link from F's level; unrelated
// ones go straight to the link at the record's height. Horizontal area passes without axial offset
// count as unrelated without being looked up.
CEntityKey FragLinker::LinkIntoProfile(CEntityKey F, CEntityKey T, const LinkRecord& record, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, F);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, T);
  const bool unrelated =
      (host_->passKind == LinkPassKind::HorizontalArea && !host_->passesAxiallyOffset) ||
      !context_.AreRelatedAreaToolpaths(from->Frag().GetSourceKeyRef(), to->Frag().GetSourceKeyRef());
  return unrelated ? RampIntoProfile(F, T, record, progress) : LinkIntoProfileWithRamp(F, T, record, progress);
}

// Returns the frag whose profile carries the ramp. A helix that fits belongs to T itself;
// otherwise the search may answer with another frag, and callers compare the result with T to see
// whether a join is still needed. The helix values mean something only when helixFits comes back
// true.
CEntityKey FragLinker::ChooseRamp(CEntityKey F, CEntityKey T, CHelixRamp& helix, bool& helixFits) {
  const LinkParameters& link = host_->link;
  helixFits = false;
  if (!link.profileRampStyleZero) {
    EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, T);
    helixFits = PlaceHelix(context_.AreaOfFrag(*to), T, helix.centre, helix.radius, helix.sense);
  }
  return helixFits ? T : rampSearch_.Find(T, F, link.minProfileRampDiameter, output_.Times().rampSearchSeconds);
}

// Leads from the foot of the ramp on R over to T. R itself is not spooled, as only the ramp along
// it is used, and the search is bypassed because it has already picked R. The height matters only
// if the surface link fails and a ramp on T is needed after all.
void FragLinker::JoinRampFrag(CEntityKey R, CEntityKey T, double height, CProgressScope& progress) {
  LinkRecord join(4);
  join.Height = height;
  LinkIntoProfileOnSurface(R, T, join, true, false, progress);
}

// The output order is the tool's order: F and the link come out of LinkToRampStart, then the ramp,
// then the join from R to T if the ramp lies on another frag.
CEntityKey FragLinker::RampIntoProfile(CEntityKey F, CEntityKey T, const LinkRecord& record, CProgressScope& progress) {
  CHelixRamp helix;
  bool helixFits = false;
  const CEntityKey R = ChooseRamp(F, T, helix, helixFits);
  CEntityKey rampKey;
  LinkToRampStart(F, R, R != T, record, helixFits, helix, rampKey, true, false, progress);
  if (!rampKey.IsNull()) output_.SpoolFrag(rampKey, progress);
  if (R != T) JoinRampFrag(R, T, record.Height, progress);
  return T;
}

// The ramp here starts at F's own level instead of the record's height, so the tool can cross on
// the surface and descend from there. If that link can't be made, LinkToRampStart builds a new
// entry from the record's height.
CEntityKey FragLinker::LinkIntoProfileWithRamp(CEntityKey F, CEntityKey T, const LinkRecord& record,
                                               CProgressScope& progress) {
  const LinkParameters& link = host_->link;
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database_, F);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database_, T);
  CHelixRamp helix;
  bool helixFits = false;
  const CEntityKey R = ChooseRamp(F, T, helix, helixFits);
  EvaluatorHolder<EvaToolpathFrag> ramp = OpenLinkerFrag(database_, R);
  const double fromZ = LinkContext::FragLevelZ(*from), rampZ = LinkContext::FragLevelZ(*ramp);
  CProfileRamp steps;
  // Stays the frag's own start when there are no steps; then WriteProfileRamp writes nothing and
  // the link ends on the profile itself.
  CToolpathFragEnd rampStart = ramp->Frag().GetStartEnd();
  if (helixFits) {
    helix.startZ = fromZ;
    helix.endZ = rampZ;
    helix.end = Plan(ramp->Frag().GetStartPoint());
  } else {
    const int n = ::RampStepCount(fromZ, rampZ, link.profileRampDropPerStep);
    steps.top = fromZ;
    steps.reversed = BuildRampSteps(*ramp, n, link.profileRampScanForward, steps.steps, R != T);
    if (!steps.steps.empty()) rampStart = steps.steps.front().position;
  }
  EntityList linkKeys(false);
  CVector2d arrival;
  SurfaceLinkRequest toRamp{.area = context_.AreaOfFrag(*from),
                            .record = &record,
                            .fromKey = F,
                            .from = from->Frag().GetEndEnd(),
                            .toKey = R,
                            .to = rampStart};
  if (helixFits) {
    // The link may meet the helix circle at a point of its own choosing, which comes back in
    // arrival. The sign of the radius carries the turning sense: for a radius of 5 it is 5 when
    // sense is set and -5 when not.
    toRamp.endCircle = SurfaceLinkCircle{
        .centre = helix.centre, .radius = helix.sense ? helix.radius : -helix.radius, .sense = helix.sense};
  }
  const bool made = Surface().LinkOnSurface(toRamp, linkKeys, arrival);
  CEntityKey rampKey;
  if (made) {
    if (helixFits) {
      // The helix can be written only after the link, since its start is the point where the link
      // arrived.
      helix.start = arrival;
      rampKey = WriteHelixRamp(helix, double(link.dropPerHelixRevolution));
    } else {
      rampKey = WriteProfileRamp(*ramp, steps);
    }
    output_.SpoolFrag(F, progress);
    for (const CEntityKey k : linkKeys) output_.SpoolFrag(k, progress);
  } else {
    // The ramp heights set above are not used on this path: LinkToHelixRamp and LinkToProfileRamp
    // set them again from the record's height.
    LinkRecord kind6(6);
    kind6.Height = record.Height;
    LinkToRampStart(F, R, R != T, kind6, helixFits, helix, rampKey, true, false, progress);
  }
  if (!rampKey.IsNull()) output_.SpoolFrag(rampKey, progress);
  if (R != T) JoinRampFrag(R, T, record.Height, progress);
  return T;
}

// Spools everything up to the top of the ramp and leaves the ramp in rampKey for the caller to
// spool. A null rampKey on return means there is nothing left to spool, either because no ramp was
// written or because it went out here with the neighbour's link.
void FragLinker::LinkToRampStart(CEntityKey F, CEntityKey R, bool rampElsewhere, const LinkRecord& record,
                                 bool helixFits, CHelixRamp& helix, CEntityKey& rampKey, bool includeFrom,
                                 bool bypassSearch, CProgressScope& progress) {
  if (helixFits) {
    LinkToHelixRamp(F, R, record, helix, rampKey, includeFrom, progress);
    return;
  }
  const CEntityKey P =
      bypassSearch ? R : rampSearch_.Find(R, F, host_->link.minProfileRampDiameter, output_.Times().rampSearchSeconds);
  EntityList L(false);
  // When the search answers F itself, no ramp is built and the surface link below starts from F.
  if (P != F) LinkToProfileRamp(L, F, P, P != R || rampElsewhere, record, rampKey, includeFrom, progress);
  if (P == R) {
    for (const CEntityKey k : L) output_.SpoolFrag(k, progress);
    return;
  }
  // The ramp along P must stand between the link to P and the link from P to R, so it joins the
  // list here. Clearing rampKey keeps the caller from spooling it a second time.
  L.Append(rampKey);
  rampKey = CEntityKey();
  EvaluatorHolder<EvaToolpathFrag> p = OpenLinkerFrag(database_, P);
  EvaluatorHolder<EvaToolpathFrag> r = OpenLinkerFrag(database_, R);
  EntityList join(false);
  CVector2d arrival;
  // Nothing in L has been spooled yet, so a failed link from P to R can still drop the whole
  // detour.
  if (Surface().LinkOnSurface({.area = context_.AreaOfFrag(*r),
                               .record = &record,
                               .fromKey = P,
                               .from = p->Frag().GetEndEnd(),
                               .toKey = R,
                               .to = r->Frag().GetStartEnd(),
                               .noLengthLimits = true},
                              join, arrival)) {
    for (const CEntityKey k : join) L.Append(k);
    for (const CEntityKey k : L) output_.SpoolFrag(k, progress);
    return;
  }
  // The neighbour's ramp and link are not used: they leave the database_.
  output_.DiscardFrags(L, F);
  // Second choice: a ramp along R itself. This sets rampKey again, so the caller spools that ramp
  // after the link.
  LinkRecord kind6(6);
  kind6.Height = record.Height;
  EntityList direct(false);
  LinkToProfileRamp(direct, F, R, false, kind6, rampKey, includeFrom, progress);
  for (const CEntityKey k : direct) output_.SpoolFrag(k, progress);
}

// There is no previous frag to link from, so the chain starts on the ramp, or on the frag itself
// when no ramp is written. An open frag starts the chain with the record unchanged. The returned
// key is the one still to be spooled.
CEntityKey FragLinker::EnterFirstFrag(CEntityKey K, const LinkRecord& record, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, K);
  if (!frag->Frag().closed) return StartChain(K, record, progress);
  const LinkParameters& link = host_->link;
  CHelixRamp helix;
  const bool helixFits =
      !link.profileRampStyleZero && PlaceHelix(context_.AreaOfFrag(*frag), K, helix.centre, helix.radius, helix.sense);
  LinkRecord chainRecord = record;
  // The StartChain calls below for a closed frag get this copy without the entry marker.
  chainRecord.EntryMarker = CEntityKey();
  if (helixFits) {
    helix.start = helix.end = Plan(frag->Frag().GetStartPoint());
    helix.startZ = record.Height;
    helix.endZ = LinkContext::FragLevelZ(*frag);
    const CEntityKey rampKey = WriteHelixRamp(helix, double(link.dropPerHelixRevolution));
    // A helix with nothing to descend writes nothing: the chain starts on the frag itself.
    if (rampKey.IsNull()) return StartChain(K, chainRecord, progress);
    output_.SpoolFrag(StartChain(rampKey, chainRecord, progress), progress);
    return K;
  }
  // The null key stands for the previous frag, which doesn't exist at the start of a chain.
  const CEntityKey R =
      rampSearch_.Find(K, CEntityKey(), link.minProfileRampDiameter, output_.Times().rampSearchSeconds);
  EvaluatorHolder<EvaToolpathFrag> ramp = OpenLinkerFrag(database_, R);
  CProfileRamp steps;
  steps.top = record.Height;
  const int n = ::RampStepCount(record.Height, LinkContext::FragLevelZ(*ramp), link.profileRampDropPerStep);
  steps.reversed = BuildRampSteps(*ramp, n, link.profileRampScanForward, steps.steps, R != K);
  const CEntityKey rampKey = WriteProfileRamp(*ramp, steps);
  if (rampKey.IsNull() && R == K) return StartChain(K, chainRecord, progress);
  // If the neighbour R gave no ramp, the chain starts on R itself, and the join then leads from R
  // to K.
  output_.SpoolFrag(StartChain(rampKey.IsNull() ? R : rampKey, chainRecord, progress), progress);
  if (R != K) JoinRampFrag(R, K, record.Height, progress);
  return K;
}
