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

void FragLinker::MarkFragLinked(EvaToolpathFrag& frag) {
  const CToolpathFrag& f = frag.Frag();
  chain_.linkedFrags.Add(*f.GetKey());
  rampSearch_.MarkLinked(*f.GetKey());
  if (!context_.IsAreaPassKind()) return;
  const CEntityKey source = f.GetSourceKeyRef();
  const auto it = chain_.pendingGroups.find(source);
  if (it == chain_.pendingGroups.end()) return;
  if (!it->second.Remove(*f.GetKey())) return;
  chain_.fullyLinkedSources.Add(source);
  context_.MarkLevelLinked(source);
}
