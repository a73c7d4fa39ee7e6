/*
 * Ranks the frags that share a source toolpath with a small profile by distance from its start,
 * then takes the first that passes the size and run-up tests. StartRun has to come before Find,
 * which reads the run's order and groups through the pointers set there. MarkLinked calls made
 * between searches can move the run-up limit forward, so a later search may accept a frag that an
 * earlier one refused.
 */
#include "Machining/Linking/RampFragSearch.h"

#include <algorithm>
#include <chrono>

#include "Machining/Linking/LinkContext.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"

void RampFragSearch::StartRun(const EntityList& orderedFrags, const std::map<CEntityKey, EntityList>& fragGroups) {
  ordered_ = &orderedFrags;
  groups_ = &fragGroups;
  orderedIndex_.clear();
  linked_.clear();
  evaluators_.clear();
  const auto& keys = orderedFrags.Elements();
  // try_emplace keeps the first index of a frag listed twice: the order A, B, A stores A at 0.
  for (std::size_t i = 0; i < keys.size(); ++i) orderedIndex_.try_emplace(keys[i], i);
}

void RampFragSearch::GroupOf(CEntityKey frag, EntityList& out) {
  const CTypedDtbObjectPtrR<CToolpathFrag> f(database_, frag, true);
  const auto it = groups_->find(f->GetSourceKeyRef());
  if (it != groups_->end()) out.Union(it->second);
}

CEntityKey RampFragSearch::Find(CEntityKey p, CEntityKey q, float minDiameter, double& seconds) {
  const auto started = std::chrono::steady_clock::now();
  struct Clock {
    std::chrono::steady_clock::time_point start;
    double& total;
    // Sitting in the destructor, this adds the elapsed time on whichever return is taken.
    ~Clock() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }
  } clock{started, seconds};
  EvaluatorHolder<EvaToolpathFrag> small = OpenLinkerFrag(database_, p);
  const CToolpathFragEnd pStart = small->Frag().GetStartEnd();
  if (!(small->GetProfileDiameter(false) < double(minDiameter))) return p;
  // The group is kept between calls, so successive profiles of one source toolpath gather it once.
  if (group_.IsEmpty() || !group_.Contains(p)) {
    group_.Clear();
    GroupOf(p, group_);
  }
  candidates_.clear();
  for (const CEntityKey k : group_) {
    if (k == p) {
      candidates_.push_back({p, 0.0, pStart});
      continue;
    }
    const CToolpathFragEnd at = Evaluator(k).FindNearestPosition(pStart.point, true);
    const CVector3d d = at.point - pStart.point;
    candidates_.push_back({k, d.Dot(d), at});
  }
  std::stable_sort(candidates_.begin(), candidates_.end(),
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  // Everything ordered before the first frag that is neither linked nor of this group has a clear run-up.
  const std::unordered_set<CEntityKey> group(group_.begin(), group_.end());
  // With the order A, B, C, D, where A is linked and B and D are in the group, blocker stops at 2
  // (C): B at 1 is clear, D at 3 is not.
  std::size_t blocker = 0;
  const auto& ordered = ordered_->Elements();
  while (blocker < ordered.size() && (linked_.count(ordered[blocker]) != 0 || group.count(ordered[blocker]) != 0))
    ++blocker;
  auto clearRunUp = [&](CEntityKey k) {
    const auto it = orderedIndex_.find(k);
    return it != orderedIndex_.end() && it->second <= blocker;
  };
  struct Info {
    bool closed;
    double diameter;
  };
  auto info = [&](CEntityKey k) {
    EvaToolpathFrag& f = Evaluator(k);
    return Info{f.Frag().closed, f.GetProfileDiameter(false)};
  };
  const Candidate* chosen = nullptr;
  for (const Candidate& c : candidates_) {
    const Info i = info(c.key);
    if (i.closed && !(i.diameter < double(minDiameter)) && clearRunUp(c.key)) {
      chosen = &c;
      break;
    }
  }
  if (!chosen) {
    for (const Candidate& c : candidates_) {
      if (c.key == q) continue;
      if (!(info(c.key).diameter < double(minDiameter)) && clearRunUp(c.key)) {
        chosen = &c;
        break;
      }
    }
  }
  // Nothing qualifies: the small profile carries its own ramp.
  if (!chosen) return p;
  if (chosen->key == p || chosen->key == q) return chosen->key;
  // A zero-length frag is created only where a closed frag has to be joined somewhere other than
  // pStart.
  if (!info(chosen->key).closed || chosen->position.Equals(pStart)) return chosen->key;
  return CreateZeroLengthFrag(database_, chosen->key, chosen->position);
}

// References stay valid while more evaluators are added, since unordered_map does not move its
// elements; StartRun ends them.
EvaToolpathFrag& RampFragSearch::Evaluator(CEntityKey key) {
  auto it = evaluators_.find(key);
  if (it == evaluators_.end()) it = evaluators_.emplace(key, OpenLinkerFrag(database_, key)).first;
  return *it->second;
}
