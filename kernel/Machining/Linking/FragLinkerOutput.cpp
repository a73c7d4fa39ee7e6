#include <algorithm>
#include <cmath>

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/HorizontalLeadGeometry.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Linking/WrappedLead.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

void PendingFragGroup::Add(CEntityKey key) {
  index_[key].push_back(static_cast<std::int32_t>(keys_.size()));
  keys_.push_back(key);
  alive_.push_back(true);
  ++remaining_;
}

bool PendingFragGroup::Remove(CEntityKey key) {
  const auto it = index_.find(key);
  if (it != index_.end()) {
    for (const std::int32_t i : it->second) {
      alive_[static_cast<std::size_t>(i)] = false;
      --remaining_;
    }
    index_.erase(it);
  }
  return remaining_ == 0;
}

EntityList PendingFragGroup::Keys() const {
  EntityList keys(false);
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (alive_[i]) keys.Append(keys_[i]);
  return keys;
}

void AddPointChainToBuilder(ToolpathBuilder& builder, const RapidChain& chain, bool reverse) {
  if (chain.empty()) return;
  const auto n = static_cast<std::ptrdiff_t>(chain.size());
  const auto at = [&](std::ptrdiff_t i) -> const RapidChainPoint& {
    return chain[static_cast<std::size_t>(reverse ? n - 1 - i : i)];
  };
  builder.AddPoint(at(0).point, true, 25, false);
  for (std::ptrdiff_t i = 1; i < n; ++i) {
    const RapidChainPoint& node = at(i);
    if (node.marker == 0) {
      builder.AddLineTo(node.point, true);
    } else if (node.marker == kChainArcCentre || node.marker == kChainArcCentreOther) {
      if (i + 1 >= n) break;
      const CVector3d& e = at(i + 1).point;
      const CVector3d d = e - node.point;
      builder.AddArc3D(e, node.point, std::sqrt(d.Dot(d)), node.marker == kChainArcCentre, 0);
      ++i;
    }
  }
}

CEntityKey FragLinker::StoreBuilder(ToolpathBuilder& builder, std::int32_t type) {
  if (builder.firstSet.empty()) return CEntityKey();
  EntityList keys(false);
  CEntityKey toolpathKey;
  CProgressScope silent = CProgressScope::ConstructSilent();
  builder.StoreToolpath(toolpathKey, database, keys, type, &silent, 0);
  builder.Clear();
  return keys.IsEmpty() ? CEntityKey() : keys[0];
}

void FragLinker::SpoolFrag(const CEntityKey& key, CProgressScope& progress) {
  if (!key.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(database, key, CQuaternion(0, 0, 0, 1), 0));
    if (database->GetEntityTypeNumber(frag->Frag().sourceKey) != ToolpathType::Rapid)
      emittedLength += frag->GetLength();
    outputKeys.Add(key);
    if (++outputCount > outputBatchLimit) HandOver(progress);
  }
  progress.SetProgress(1.0f);
}

void FragLinker::MarkFragLinked(EvaToolpathFrag& frag) {
  const CToolpathFrag& f = frag.Frag();
  linkedFrags.Add(*f.GetKey());
  linkedSet.insert(*f.GetKey());
  if (!IsAreaPassKind()) return;
  const CEntityKey source = f.GetSourceKeyRef();
  const auto it = pendingGroups.find(source);
  if (it == pendingGroups.end()) return;
  if (!it->second.Remove(*f.GetKey())) return;
  fullyLinkedSources.Add(source);
  if (EvaTessToolpathAreaClear* area = areaClearData.Find(source)) {
    area->finished = true;
    for (LinkLevel& level : linkLevels.entries)
      if (level.region == area) level.fullyLinked = true;
  }
}

CEntityKey FragLinker::TrimFrag(CEntityKey key, double d, bool atStart) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, key, CQuaternion(0, 0, 0, 1), 0));
  const CToolpathFrag& f = frag->Frag();
  if (f.closed) return key;
  CToolpathFragEnd start = f.GetStartEnd(), end = f.GetEndEnd();
  double distance = atStart ? std::fabs(d) : -std::fabs(d);
  if (atStart) {
    start = frag->OffsetPosition(start, &distance);
  } else {
    end = frag->OffsetPosition(end, &distance);
  }
  return CopyToolpathFrag(database, key, start, end, f.reversed, false);
}

void FragLinker::AddTrimMoves(ToolpathBuilder& builder, const EvaToolpathFrag& frag, CLinkMovementConnect& movement,
                              double T, double a, double b, int laps, bool leadIn, double e) {
  const CToolpathFrag& f = frag.Frag();
  const CToolpathFragEnd start = f.GetStartEnd(), end = f.GetEndEnd();
  const auto moved = [&](const CToolpathFragEnd& from, double d) {
    return frag.OffsetPosition(from, &d);
  };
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
  const CVector3d P = leadIn ? CVector3d(X.point.x, X.point.y, L.z) : CVector3d(Y.point.x, Y.point.y, L.z);
  const double R = leadIn ? evaluator->link.linkVerticalLeadInRadius : evaluator->link.linkVerticalLeadOutRadius;
  const double g = CircleAngleAtOffset(b, R);
  builder.AddPoint(leadIn ? P : X.point + CVector3d(0.0, 0.0, e), true, 25, true);
  AddWrappedLead(builder, frag, X, Y, P - CVector3d(0.0, 0.0, e), R, laps, leadIn, b, g, e);
  builder.EndProfile();
}
