// Profile links of pocketing passes: the stay-on-surface link between two frags of one level, and the choice
// between it and the ramp entries when the next frag is a closed profile.

#include <chrono>
#include <cmath>

#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Linking/StayOnSurfacePath.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"

namespace {

CVector2d Plan(const CVector3d& p) { return {p.x, p.y}; }

CVector2d UnitXY(const CVector3d& d) {
  double l = std::sqrt(d.x * d.x + d.y * d.y);
  if (l == 0.0) l = 1.0;
  return {d.x / l, d.y / l};
}

double Cross(const CVector2d& u, const CVector2d& v) { return u.x * v.y - u.y * v.x; }

double Distance3(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d));
}

// The frag's direction of travel at one of its positions.
CVector3d DirectionAt(EvaToolpathFrag& frag, const CToolpathFragEnd& at) {
  if (at.Equals(frag.Frag().GetEndEnd()) && !frag.Frag().closed) return frag.GetEndDirection();
  return frag.GetDirectionAt(at, true);
}

double ArcLengthOf(const CLinkPathNode& node) {
  if (node.entry == node.exit) return 0.0;
  return node.SelectedCircle().radius * NodeSweep(node);
}

}  // namespace

double FragLinker::FragLevelZ(const EvaToolpathFrag& frag) {
  return frag.IsFlatKind() ? frag.LevelZ() : frag.Frag().GetStartPoint().z;
}

EvaTessToolpathAreaClear* FragLinker::AreaOfFrag(const EvaToolpathFrag& frag) {
  return areaClearData.Find(frag.Frag().GetSourceKeyRef());
}

CSurfaceLinkArcs FragLinker::ChooseSurfaceLinkArcs(EvaToolpathFrag& from, const CToolpathFragEnd& a,
                                                   EvaToolpathFrag& to, const CToolpathFragEnd& b,
                                                   EvaTessToolpathAreaClear& area, bool givenCircle,
                                                   const CVector2d& circleCentre, double circleRadius,
                                                   bool circleSense) {
  CSurfaceLinkArcs arcs;
  arcs.A = Plan(a.point);
  arcs.B = Plan(b.point);
  arcs.dA = UnitXY(DirectionAt(from, a));
  arcs.dB = UnitXY(DirectionAt(to, b));
  const CVector2d AB = arcs.B - arcs.A;
  arcs.startSide = Cross(arcs.dA, AB) <= 0.0;
  const CVector2d nA = arcs.startSide ? CVector2d(arcs.dA.y, -arcs.dA.x) : CVector2d(-arcs.dA.y, arcs.dA.x);
  if (!givenCircle) {
    arcs.endSide = Cross(arcs.dB, AB) > 0.0;
  } else {
    const CVector2d v = arcs.B - circleCentre;
    arcs.endSide = circleSense ? Cross(v, AB) < 0.0 : Cross(v, AB) > 0.0;
  }
  const CVector2d nB = arcs.endSide ? CVector2d(arcs.dB.y, -arcs.dB.x) : CVector2d(-arcs.dB.y, arcs.dB.x);
  const double R = double(evaluator->link.profileLinkRadius);
  const double m = double(static_cast<float>(area.tolerance));
  auto variant = [R](int k) { return R / (k >= 2 ? 2.0 : 1.0) * (k % 2 == 1 ? -1.0 : 1.0); };
  auto clearance = [&](const CVector2d& P, const CVector2d& n, double r) {
    const double reach = r > 0.0 ? r + m : r - m;
    return SignedDistanceToToolBoxSet(P + n * reach, std::fabs(reach) + 1.0, &area);
  };
  double rA[4], kA[4];
  for (int k = 0; k < 4; ++k) {
    rA[k] = variant(k);
    kA[k] = clearance(arcs.A, nA, rA[k]);
  }
  double rB = 0.0, kB = 0.0;
  CVector2d cB;
  const int tries = givenCircle ? 4 : 16;
  for (int i = 0; i < tries; ++i) {
    const int j = i / 4, k = i % 4;
    if (k == 0) {
      if (givenCircle) {
        rB = circleRadius;
        cB = circleCentre;
        kB = std::fabs(rB);
      } else {
        rB = variant(j);
        cB = arcs.B + nB * rB;
        kB = clearance(arcs.B, nB, rB);
      }
    }
    const CVector2d cA = arcs.A + nA * rA[k];
    const CVector2d g = cA - cB;
    const double d = std::sqrt(g.Dot(g));
    if (!(std::fabs(rB) <= kB && std::fabs(rA[k]) <= kA[k]) || d == 0.0) continue;
    const bool sameSense = (arcs.startSide == (rA[k] > 0.0)) == (arcs.endSide == (rB > 0.0));
    const double s = sameSense ? std::fabs(rA[k]) - std::fabs(rB) : std::fabs(rA[k]) + std::fabs(rB);
    if (-1.0 < s / d && s / d < 1.0) {
      arcs.startRadius = rA[k];
      arcs.startCentre = cA;
      arcs.endRadius = rB;
      arcs.endCentre = cB;
      return arcs;
    }
  }
  arcs.startRadius = 0.0;
  arcs.startCentre = arcs.A;
  if (!givenCircle) {
    arcs.endRadius = 0.0;
    arcs.endCentre = arcs.B;
  } else {
    arcs.endRadius = circleRadius;
    arcs.endCentre = circleCentre;
  }
  return arcs;
}

bool FragLinker::LinkOnSurface(CProgressScope&, EvaTessToolpathAreaClear* area, const LinkRecord& record,
                               CEntityKey fromKey, const CToolpathFragEnd& from, CEntityKey toKey,
                               const CToolpathFragEnd& to, EntityList& result, CVector2d& arrival, bool noLengthLimits,
                               bool endOnCircle, const CVector2d& circleCentre, double circleRadius, bool circleSense) {
  if (!area) return false;
  EvaluatorHolder<EvaToolpathFrag> fromFrag = OpenLinkerFrag(database, fromKey);
  EvaluatorHolder<EvaToolpathFrag> toFrag = OpenLinkerFrag(database, toKey);
  const double Z = FragLevelZ(*fromFrag);
  ToolpathBuilder builder;
  SetUpLinkerBuilder(builder, plainBuilderParameters);
  builder.SetConstantZ(Z);
  const CSurfaceLinkArcs arcs =
      ChooseSurfaceLinkArcs(*fromFrag, from, *toFrag, to, *area, endOnCircle, circleCentre, circleRadius, circleSense);
  const double maxStay = evaluator->link.maxStayOnSurface;
  if (!noLengthLimits && Distance3(from.point, to.point) > maxStay) return false;
  bool endClockwise = arcs.endSide == (arcs.endRadius > 0.0);
  for (int attempt = 0; attempt < 2; ++attempt) {
    CLinkPath path(arcs.A, arcs.startCentre, std::fabs(arcs.startRadius), arcs.startSide == (arcs.startRadius > 0.0),
                   arcs.endCentre, std::fabs(arcs.endRadius), endClockwise, arcs.B, *area);
    const auto started = std::chrono::steady_clock::now();
    (void)path.Route(*area);
    path.Simplify(*area, double(evaluator->link.minArcAngle));
    const int repaired = path.CheckClearance(*area);
    profileLinkTimes.corridorSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (repaired == -1)
      return LinkOnSurfaceByConnect(builder, *area, record, *fromFrag, from, *toFrag, to, result, arrival,
                                    noLengthLimits, endOnCircle, circleCentre, circleRadius, circleSense);
    if (!noLengthLimits) {
      const double L = path.Length();
      const CVector2d g = path.Last()->entry - path.First()->exit;
      const double D = std::sqrt(g.Dot(g));
      if (L > maxStay || 1.5 * D < L) return false;
    }
    if (!endOnCircle) {
      arrival = path.Emit(builder, false);
      break;
    }
    const CVector2d X = path.Last()->entry;
    const CVector2d v = X - circleCentre;
    const CVector2d along = circleSense ? CVector2d(v.y, -v.x) : CVector2d(-v.y, v.x);
    if (attempt == 1 || along.Dot(X - path.First()->exit) > 0.0) {
      path.Emit(builder, true);
      arrival = X;
      break;
    }
    endClockwise = !endClockwise;
  }
  result.Add(StoreBuilder(builder, ToolpathType::Mill));
  ++profileLinkTimes.surfaceLinks;
  return true;
}

bool FragLinker::LinkOnSurfaceByConnect(ToolpathBuilder& builder, EvaTessToolpathAreaClear& area,
                                        const LinkRecord& record, EvaToolpathFrag& from, const CToolpathFragEnd& a,
                                        EvaToolpathFrag& to, const CToolpathFragEnd& b, EntityList& result,
                                        CVector2d& arrival, bool noLengthLimits, bool endOnCircle,
                                        const CVector2d& circleCentre, double circleRadius, bool circleSense) {
  const double maxStay = evaluator->link.maxStayOnSurface;
  if (!(record.Kind == 5 || noLengthLimits) && Distance3(a.point, b.point) > maxStay) return false;
  const double Z = FragLevelZ(from);
  builder.SetConstantZ(Z);
  const CSurfaceLinkArcs arcs =
      ChooseSurfaceLinkArcs(from, a, to, b, area, endOnCircle, circleCentre, circleRadius, circleSense);
  const CLinkPath path(arcs.A, arcs.startCentre, std::fabs(arcs.startRadius), arcs.startSide == (arcs.startRadius > 0.0),
                       arcs.endCentre, std::fabs(arcs.endRadius), arcs.endSide == (arcs.endRadius > 0.0), arcs.B, area);
  const CLinkPathNode& first = path.nodes.front();
  const CLinkPathNode& last = path.nodes.back();
  const CVector3d P0 = MakeVector3d(first.exit, Z), P1 = MakeVector3d(last.entry, Z);
  CLinkMovementConnect m(evaluator, GetLinkToolBoxSet(), &stepCriteria, 0, toolThicknessZ,
                         MovementRecordOf(LinkRecord(1)), Z, -1.0, true);
  m.Build(P0, P1, false);
  if (m.raised) return false;
  double total = m.linkResult;
  if (arcs.startRadius != 0.0) total += ArcLengthOf(first);
  if (arcs.endRadius != 0.0) total += ArcLengthOf(last);
  if (total > maxStay) return false;
  builder.AddPoint(MakeVector3d(first.entry, Z), true, 25, true);
  if (!(first.entry == first.exit)) {
    const CLinkCircle& c = first.SelectedCircle();
    builder.AddArcXY(P0, c.centre, c.radius, c.clockwise, 0, true, 0);
  }
  AppendLinkPieces(builder, m, m.linkStart, m.linkEnd);
  if (!endOnCircle) {
    if (!(last.entry == last.exit)) {
      const CLinkCircle& c = last.SelectedCircle();
      builder.AddArcXY(MakeVector3d(last.exit, Z), c.centre, c.radius, c.clockwise, 0, true, 0);
    }
    arrival = last.exit;
  } else {
    arrival = last.entry;
  }
  builder.EndProfile();
  result.Add(StoreBuilder(builder, ToolpathType::Mill));
  return true;
}

bool FragLinker::AreRelatedAreaToolpaths(CEntityKey a, CEntityKey b) const {
  auto areaType = [this](CEntityKey k) {
    const std::int32_t t = database->GetEntityTypeNumber(k);
    return t == ToolpathType::AreaClear || t == ToolpathType::CoreRoughing;
  };
  if (!areaType(a) || !areaType(b) || !adjacencyTree || !adjacencyTree->Contains(a)) return false;
  for (const CEntityKey k : adjacencyTree->BeforeList(a))
    if (k == b) return true;
  for (const CEntityKey k : adjacencyTree->AfterKeys(a))
    if (k == b) return true;
  return false;
}

void FragLinker::DiscardFrags(const EntityList& keys, CEntityKey keep) {
  for (const CEntityKey key : keys) {
    if (key.IsNull() || key == keep) continue;
    CEntityKey source;
    {
      const CTypedDtbObjectPtrR<CToolpathFrag> frag(database, key, true);
      source = frag->sourceKey;
    }
    (void)database->RemoveEntity(key);
    if (!source.IsNull()) (void)database->RemoveEntity(source);
  }
}

CEntityKey FragLinker::LinkToNextFrag(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record,
                                      CProgressScope& progress) {
  LinkRecord D = record;
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database, toKey);
  CEntityKey result;
  if (to->Frag().closed) {
    if (record.Kind == 4) result = LinkIntoProfileOnSurface(fromKey, toKey, D, false, true, progress);
    else result = LinkIntoProfile(fromKey, toKey, D, progress);
  } else {
    D.Kind = 2;
    bool made = false;
    if (record.Kind == 4) {
      EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database, fromKey);
      const CToolpathFragEnd a = from->Frag().closed ? from->Frag().GetStartEnd() : from->Frag().GetEndEnd();
      EntityList keys(false);
      CVector2d arrival;
      made = LinkOnSurface(progress, AreaOfFrag(*to), D, fromKey, a, toKey, to->Frag().GetStartEnd(), keys, arrival,
                           false, false, CVector2d(), -1.0, false);
      SpoolFrag(fromKey, progress);
      for (const CEntityKey k : keys) SpoolFrag(k, progress);
    }
    result = made ? toKey : LinkFragPair(fromKey, toKey, D, record.Kind != 4, progress);
  }
  previousRecord = D;
  return result;
}

CEntityKey FragLinker::LinkIntoProfileOnSurface(CEntityKey F, CEntityKey T, LinkRecord& record, bool bypassSearch,
                                                bool spoolFrom, CProgressScope& progress) {
  EntityList L(false);
  if (spoolFrom) L.Append(F);
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database, F);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database, T);
  const CToolpathFragEnd a = from->Frag().closed ? from->Frag().GetStartEnd() : from->Frag().GetEndEnd();
  const CToolpathFragEnd b = to->Frag().closed ? to->Frag().GetEndEnd() : to->Frag().GetStartEnd();
  EvaTessToolpathAreaClear* area = AreaOfFrag(*to);
  CVector2d arrival;
  EntityList link(false);
  const bool made =
      LinkOnSurface(progress, area, record, F, a, T, b, link, arrival, false, false, CVector2d(), -1.0, false);
  for (const CEntityKey k : link) L.Append(k);
  if (made) {
    for (const CEntityKey k : L) SpoolFrag(k, progress);
    return T;
  }
  CHelixRamp helix;
  const bool helixFits =
      !evaluator->link.profileRampStyleZero && PlaceHelix(area, T, helix.centre, helix.radius, helix.sense);
  LinkRecord ramp(6);
  ramp.Height = record.Height;
  record = ramp;
  for (const CEntityKey k : L) SpoolFrag(k, progress);
  CEntityKey rampKey;
  LinkToRampStart(F, T, false, record, helixFits, helix, rampKey, false, bypassSearch, progress);
  if (!rampKey.IsNull()) SpoolFrag(rampKey, progress);
  return T;
}

CEntityKey FragLinker::LinkIntoProfile(CEntityKey F, CEntityKey T, const LinkRecord& record, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database, F);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database, T);
  const bool unrelated =
      (evaluator->passKind == LinkPassKind::HorizontalArea && !evaluator->passesAxiallyOffset) ||
      !AreRelatedAreaToolpaths(from->Frag().GetSourceKeyRef(), to->Frag().GetSourceKeyRef());
  return unrelated ? RampIntoProfile(F, T, record, progress) : LinkIntoProfileWithRamp(F, T, record, progress);
}

CEntityKey FragLinker::ChooseRamp(CEntityKey F, CEntityKey T, CHelixRamp& helix, bool& helixFits) {
  const LinkParameters& link = evaluator->link;
  helixFits = false;
  if (!link.profileRampStyleZero) {
    EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database, T);
    helixFits = PlaceHelix(AreaOfFrag(*to), T, helix.centre, helix.radius, helix.sense);
  }
  return helixFits ? T : FindRampFrag(T, F, link.minProfileRampDiameter);
}

void FragLinker::JoinRampFrag(CEntityKey R, CEntityKey T, double height, CProgressScope& progress) {
  LinkRecord join(4);
  join.Height = height;
  LinkIntoProfileOnSurface(R, T, join, true, false, progress);
}

CEntityKey FragLinker::RampIntoProfile(CEntityKey F, CEntityKey T, const LinkRecord& record, CProgressScope& progress) {
  CHelixRamp helix;
  bool helixFits = false;
  const CEntityKey R = ChooseRamp(F, T, helix, helixFits);
  CEntityKey rampKey;
  LinkToRampStart(F, R, R != T, record, helixFits, helix, rampKey, true, false, progress);
  if (!rampKey.IsNull()) SpoolFrag(rampKey, progress);
  if (R != T) JoinRampFrag(R, T, record.Height, progress);
  return T;
}

CEntityKey FragLinker::LinkIntoProfileWithRamp(CEntityKey F, CEntityKey T, const LinkRecord& record,
                                               CProgressScope& progress) {
  const LinkParameters& link = evaluator->link;
  EvaluatorHolder<EvaToolpathFrag> from = OpenLinkerFrag(database, F);
  EvaluatorHolder<EvaToolpathFrag> to = OpenLinkerFrag(database, T);
  CHelixRamp helix;
  bool helixFits = false;
  const CEntityKey R = ChooseRamp(F, T, helix, helixFits);
  EvaluatorHolder<EvaToolpathFrag> ramp = OpenLinkerFrag(database, R);
  const double fromZ = FragLevelZ(*from), rampZ = FragLevelZ(*ramp);
  CProfileRamp steps;
  CToolpathFragEnd rampStart = ramp->Frag().GetStartEnd();
  if (helixFits) {
    helix.startZ = fromZ;
    helix.endZ = rampZ;
    helix.end = Plan(ramp->Frag().GetStartPoint());
  } else {
    const int n = RampStepCount(fromZ, rampZ, link.profileRampDropPerStep);
    steps.top = fromZ;
    steps.reversed = BuildRampSteps(*ramp, n, link.profileRampScanForward, steps.steps, R != T);
    if (!steps.steps.empty()) rampStart = steps.steps.front().position;
  }
  EntityList linkKeys(false);
  CVector2d arrival;
  const bool made = LinkOnSurface(progress, AreaOfFrag(*from), record, F, from->Frag().GetEndEnd(), R, rampStart,
                                  linkKeys, arrival, false, helixFits, helix.centre,
                                  helix.sense ? helix.radius : -helix.radius, helix.sense);
  CEntityKey rampKey;
  if (made) {
    if (helixFits) {
      helix.start = arrival;
      rampKey = WriteHelixRamp(helix, double(link.dropPerHelixRevolution));
    } else {
      rampKey = WriteProfileRamp(*ramp, steps);
    }
    SpoolFrag(F, progress);
    for (const CEntityKey k : linkKeys) SpoolFrag(k, progress);
  } else {
    LinkRecord kind6(6);
    kind6.Height = record.Height;
    LinkToRampStart(F, R, R != T, kind6, helixFits, helix, rampKey, true, false, progress);
  }
  if (!rampKey.IsNull()) SpoolFrag(rampKey, progress);
  if (R != T) JoinRampFrag(R, T, record.Height, progress);
  return T;
}

void FragLinker::LinkToRampStart(CEntityKey F, CEntityKey R, bool rampElsewhere, const LinkRecord& record,
                                 bool helixFits, CHelixRamp& helix, CEntityKey& rampKey, bool includeFrom,
                                 bool bypassSearch, CProgressScope& progress) {
  if (helixFits) {
    LinkToHelixRamp(F, R, record, helix, rampKey, includeFrom, progress);
    return;
  }
  const CEntityKey P = bypassSearch ? R : FindRampFrag(R, F, evaluator->link.minProfileRampDiameter);
  EntityList L(false);
  if (P != F) LinkToProfileRamp(L, F, P, P != R || rampElsewhere, record, rampKey, includeFrom, progress);
  if (P == R) {
    for (const CEntityKey k : L) SpoolFrag(k, progress);
    return;
  }
  L.Append(rampKey);
  rampKey = CEntityKey();
  EvaluatorHolder<EvaToolpathFrag> p = OpenLinkerFrag(database, P);
  EvaluatorHolder<EvaToolpathFrag> r = OpenLinkerFrag(database, R);
  EntityList join(false);
  CVector2d arrival;
  if (LinkOnSurface(progress, AreaOfFrag(*r), record, P, p->Frag().GetEndEnd(), R, r->Frag().GetStartEnd(), join,
                    arrival, true, false, CVector2d(), -1.0, false)) {
    for (const CEntityKey k : join) L.Append(k);
    for (const CEntityKey k : L) SpoolFrag(k, progress);
    return;
  }
  // The neighbour's ramp and link are not used: they leave the database.
  DiscardFrags(L, F);
  LinkRecord kind6(6);
  kind6.Height = record.Height;
  EntityList direct(false);
  LinkToProfileRamp(direct, F, R, false, kind6, rampKey, includeFrom, progress);
  for (const CEntityKey k : direct) SpoolFrag(k, progress);
}

CEntityKey FragLinker::EnterFirstFrag(CEntityKey K, const LinkRecord& record, CProgressScope& progress) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database, K);
  if (!frag->Frag().closed) return StartChain(K, record, progress);
  const LinkParameters& link = evaluator->link;
  CHelixRamp helix;
  const bool helixFits =
      !link.profileRampStyleZero && PlaceHelix(AreaOfFrag(*frag), K, helix.centre, helix.radius, helix.sense);
  LinkRecord chainRecord = record;
  chainRecord.EntryMarker = CEntityKey();
  if (helixFits) {
    helix.start = helix.end = Plan(frag->Frag().GetStartPoint());
    helix.startZ = record.Height;
    helix.endZ = FragLevelZ(*frag);
    const CEntityKey rampKey = WriteHelixRamp(helix, double(link.dropPerHelixRevolution));
    // A helix with nothing to descend writes nothing: the chain starts on the frag itself.
    if (rampKey.IsNull()) return StartChain(K, chainRecord, progress);
    SpoolFrag(StartChain(rampKey, chainRecord, progress), progress);
    return K;
  }
  const CEntityKey R = FindRampFrag(K, CEntityKey(), link.minProfileRampDiameter);
  EvaluatorHolder<EvaToolpathFrag> ramp = OpenLinkerFrag(database, R);
  CProfileRamp steps;
  steps.top = record.Height;
  const int n = RampStepCount(record.Height, FragLevelZ(*ramp), link.profileRampDropPerStep);
  steps.reversed = BuildRampSteps(*ramp, n, link.profileRampScanForward, steps.steps, R != K);
  const CEntityKey rampKey = WriteProfileRamp(*ramp, steps);
  if (rampKey.IsNull() && R == K) return StartChain(K, chainRecord, progress);
  SpoolFrag(StartChain(rampKey.IsNull() ? R : rampKey, chainRecord, progress), progress);
  if (R != K) JoinRampFrag(R, K, record.Height, progress);
  return K;
}
