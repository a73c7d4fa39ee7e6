// What may follow what: the closeness test with its caches, the overlaps between frags of neighbouring
// levels, the same-level neighbours, level bunches and bunches.

#include <algorithm>
#include <limits>

#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Ordering/FragOrderCloseness.h"
#include "Machining/Ordering/FragOrderIndex.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"

namespace {

// Finds which frags lie close together and grows these relations into bunches. The key is the same
// for both orders of a pair, so AreClose keeps one answer for a and b and for b and a, and
// measures only when its caches and the sweep have none. BuildOverlapMaps records which frags of
// neighbouring levels overlap. Reach spreads from a seed through any such relation: LevelBunch
// uses it within one source, BunchOf across levels, and both keep their results.
std::uint64_t PairKey(CEntityKey a, CEntityKey b) {
  const auto lo = static_cast<std::uint32_t>(std::min(a, b).Value());
  const auto hi = static_cast<std::uint32_t>(std::max(a, b).Value());
  return (static_cast<std::uint64_t>(lo) << 32) | hi;
}

// Bounds the rounds of LevelBunch; BunchOf runs until nothing new is reached.
constexpr int kRoundLimit = 100000;

}  // namespace

// A breadth-first search by rounds. The seed is not marked at the start, so it is in the result
// only if a step leads back to it: if a gives b and b gives a and c, the result from a is a, b and
// c; a seed without neighbours gives an empty list.
EntityList FragOrderer::Reach(CEntityKey seed, int roundLimit,
                              const std::function<void(CEntityKey, EntityList&)>& step) {
  // A new stamp makes all earlier marks stale at once, so nothing has to be cleared between
  // searches.
  ++reachStamp_;
  const auto firstReach = [this](CEntityKey k) {
    const int i = IndexOf(k);
    // Frags without an index, such as those outside the cluster, keep their stamp in a map instead
    // of the array.
    int& stamp = i < 0 ? reachedOutsideStamp_[k] : reachedStamp_[static_cast<std::size_t>(i)];
    if (stamp == reachStamp_) return false;
    stamp = reachStamp_;
    return true;
  };
  std::vector<CEntityKey> reached;
  std::vector<CEntityKey> frontier{seed};
  std::vector<CEntityKey> next;
  for (int round = 0; round < roundLimit && !frontier.empty(); ++round) {
    next.clear();
    for (CEntityKey f : frontier) {
      PollStop();
      EntityList neighbours(true);
      step(f, neighbours);
      for (CEntityKey k : neighbours)
        if (firstReach(k)) next.push_back(k);
    }
    // Each round's frags are stepped from in key order: the closeness caches fill in the same order whatever
    // order the neighbours came in.
    std::sort(next.begin(), next.end());
    reached.insert(reached.end(), next.begin(), next.end());
    frontier.swap(next);
  }
  std::sort(reached.begin(), reached.end());
  EntityList result(true);
  // The elements are put straight into a sorted list, which is why they must be sorted first.
  result.MutableElements() = std::move(reached);
  return result;
}

// Each setting flips the direction, so two flips cancel: a reversed frag with linkReverseDirection
// set in a constant stepover pass still counts as reversed.
bool FragOrderer::EffectiveReversal(CEntityKey p) const {
  bool r = Facts(p).reversed;
  if (link_.linkReverseDirection) r = !r;
  if (options_.passKind == PassesKind::ConstantStepover) r = !r;
  return r;
}

// With local north on, frags of one effective direction head the opposite way from the rest.
bool FragOrderer::Heading(CEntityKey p) const {
  if (order_.linkORLocalNorth && EffectiveReversal(p) == order_.linkORLocalNorthReverseFor) return !headNorthwards_;
  return headNorthwards_;
}

// True means the sweep already rules the pair out. False only means that it cannot tell, and the
// pair must be measured: the sweep has not run, the sources differ, or the two share no group.
bool FragOrderer::SweptApart(CEntityKey a, CEntityKey b) const {
  if (!nearbySwept_) return false;
  const FragFacts& fa = Facts(a);
  const FragFacts& fb = Facts(b);
  if (fa.source != fb.source) return false;
  const auto ga = nearbyGroupsOf_.find(a), gb = nearbyGroupsOf_.find(b);
  if (ga == nearbyGroupsOf_.end() || gb == nearbyGroupsOf_.end()) return false;
  bool shared = false;
  for (int g : ga->second)
    if (std::find(gb->second.begin(), gb->second.end(), g) != gb->second.end()) shared = true;
  if (!shared) return false;
  const double d = order_.linkORSameLevelOverlap;
  // The gap must be strictly greater than the distance, so a pair exactly at the limit is still
  // measured. With a distance of 2, boxes 3 apart give 9 against 4 and are ruled out.
  return d * d == 0.0 ||
         BoxGapSquared(FragIndexBox::OfBox(fa.box), FragIndexBox::OfBox(fb.box), order_.linkORMeasureInUV) > d * d;
}

bool FragOrderer::FragsClose(CEntityKey a, CEntityKey b, double squaredDistance, bool inXY, bool quick) {
  ++statistics_.closenessTests;
  FragClosenessCounts counts;
  const bool r = FragsWithinDistance(toolBoxSet_, *GetEvaluator(a), *GetEvaluator(b), squaredDistance, inXY, quick,
                                     &counts);
  statistics_.accurateSearches += counts.accurateSearches;
  return r;
}

// The caches are keyed by the pair alone, so a stored answer is given whatever distance or mode is
// asked for. Positive answers are read and stored only with useCache, negative ones in either
// case.
bool FragOrderer::AreClose(CEntityKey a, CEntityKey b, double distance, bool inXY, bool accurate, bool useCache) {
  const std::uint64_t pair = PairKey(a, b);
  if (useCache && closeYes_.Contains(pair)) {
    ++statistics_.closenessCacheHits;
    return true;
  }
  if (closeNo_.Contains(pair) || (!plainScans_ && SweptApart(a, b))) {
    ++statistics_.closenessCacheHits;
    return false;
  }
  // As soon as an area frag is involved the accurate setting is ignored: two closed frags get the
  // quick test, and any other pair the exact one.
  const bool quick = (IsAreaFrag(a) || IsAreaFrag(b)) ? (Facts(a).closed && Facts(b).closed) : !accurate;
  if (FragsClose(a, b, distance * distance, inXY, quick)) {
    if (useCache) closeYes_.Insert(pair);
    return true;
  }
  closeNo_.Insert(pair);
  return false;
}

bool FragOrderer::AdjacentLevelOverlap(CEntityKey a, CEntityKey b) {
  // Without the range limit every frag of a neighbouring level counts as overlapping.
  if (!order_.linkORLimitRangeAdjacentLevel) return true;
  return AreClose(a, b, order_.linkORAdjacentLevelOverlap, order_.linkORMeasureInUV, order_.linkORAccurateClosestPair,
                  true);
}

void FragOrderer::FragsOfLevels(const EntityList& levelKeys, EntityList& out) const {
  for (CEntityKey level : levelKeys) {
    const auto it = levelFrags_.find(level);
    if (it != levelFrags_.end() && !it->second.IsEmpty()) AddKeys(out, it->second);
  }
}

// Callers pass headNorthwards_ for the frags that follow p and its opposite for those that must
// come before it.
void FragOrderer::NeighbourLevelFrags(bool before, CEntityKey p, EntityList& out) const {
  const CEntityKey level = Facts(p).level;
  FragsOfLevels(before ? tree_.BeforeList(level) : tree_.AfterList(level), out);
}

// Each frag looks only in its own heading, and each overlap is written twice: f ahead of p, and p
// behind f. The maps are keyed by frag and direction.
void FragOrderer::BuildOverlapMaps(CProgressScope& progress) {
  const int n = clusterFrags_.GetCount();
  for (int i = 0; i < n; ++i) {
    const CEntityKey p = clusterFrags_[i];
    EntityList w(false);
    NeighbourLevelFrags(Heading(p), p, w);
    EntityList& ahead = overlapAhead_.try_emplace({p, headNorthwards_}, false).first->second;
    // Gives p an entry even if no frag turns out to lie behind it.
    overlapBehind_.try_emplace({p, !headNorthwards_}, false);
    for (CEntityKey f : w) {
      if (!AdjacentLevelOverlap(p, f)) continue;
      ahead.Append(f);
      overlapBehind_.try_emplace({f, !headNorthwards_}, false).first->second.Add(p);
    }
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  // The restriction needs the finished lists, since later frags still add to the behind lists of
  // earlier ones.
  if (!order_.linkORRestrictOverlapForReversed) return;
  for (CEntityKey p : clusterFrags_) {
    const bool reversed = Facts(p).reversed;
    for (EntityList* entry : {&overlapAhead_[{p, headNorthwards_}], &overlapBehind_[{p, !headNorthwards_}]}) {
      EntityList same(entry->IsSorted());
      for (CEntityKey f : *entry)
        if (Facts(f).reversed == reversed) same.Append(f);
      // A list that would become empty is kept whole when bunches are to hold together. A reversed
      // p with one reversed and one unreversed frag ahead keeps the first; with only the
      // unreversed one it keeps that.
      if (same.IsEmpty() && order_.linkORCoagulateBunches) continue;
      *entry = same;
    }
  }
}

// Looks in the array by index first, then in the lists stored per source. Those run parallel to
// sourceFrags_, which must be sorted for the binary search to find p. Null means that nothing is
// known of p.
const EntityList* FragOrderer::NearbyListOf(CEntityKey p) {
  const int i = nearbyOf_.empty() ? -1 : IndexOf(p);
  if (i >= 0) return nearbyOf_[static_cast<std::size_t>(i)];
  const CEntityKey source = Facts(p).source;
  const auto it = nearbyCacheMap_.find(source);
  if (it == nearbyCacheMap_.end()) return nullptr;
  const auto& keys = sourceFrags_[source].Elements();
  const auto at = std::lower_bound(keys.begin(), keys.end(), p);
  if (at == keys.end() || *at != p) return nullptr;
  const std::size_t k = static_cast<std::size_t>(at - keys.begin());
  return k < it->second.size() ? &it->second[k] : nullptr;
}

void FragOrderer::SameLevelNeighbours(CEntityKey p, EntityList& out) {
  const CEntityKey source = Facts(p).source;
  if (nearbyReady_) {
    const EntityList* found = NearbyListOf(p);
    if (!found) return;
    const EntityList& list = *found;
    EntityList rest(false);
    // Drops the first element of the list; the test for empty keeps the start from passing the
    // end.
    rest.MutableElements().assign(list.begin() + (list.IsEmpty() ? 0 : 1), list.end());
    AddKeys(out, rest);
    return;
  }
  const EntityList& s = sourceFrags_[source];
  if (!order_.linkORLimitRangeSameLevel) {
    AddKeys(out, s);
    return;
  }
  EntityList near(false);
  if (order_.linkORSameLevelUseApproach) {
    for (CEntityKey f : s)
      if (f != p && AreClose(p, f, order_.linkORSameLevelOverlap, order_.linkORMeasureInUV,
                             order_.linkORAccurateClosestPair, true))
        near.Append(f);
  } else {
    // This measure is one-way: it goes from the end of p to the other frag, so f can be a
    // neighbour of p without p being one of f.
    const CVector3d end = EndPointOf(p);
    for (CEntityKey f : s)
      if (f != p && ApproachDistance(end, f) <= order_.linkORSameLevelOverlap) near.Append(f);
  }
  AddKeys(out, near);
}

void FragOrderer::LevelBunch(CEntityKey p, EntityList& out) {
  auto memo = levelBunchOf_.find(p);
  if (memo == levelBunchOf_.end()) {
    EntityList found(true);
    if (!nearbyReady_ && !order_.linkORLimitRangeSameLevel) {
      // Every frag of the source neighbours every other, so the first round reaches them all.
      found.Assign(sourceFrags_[Facts(p).source]);
    } else {
      found = Reach(p, kRoundLimit, [this](CEntityKey f, EntityList& out) { SameLevelNeighbours(f, out); });
    }
    // A frag without neighbours forms a bunch of its own, so a level bunch is never empty.
    if (found.IsEmpty()) found.InsertSorted(p);
    memo = levelBunchOf_.emplace(p, std::move(found)).first;
  }
  AddKeys(out, memo->second);
}

const EntityList& FragOrderer::BunchOf(CEntityKey seed) {
  const int i = IndexOf(seed);
  if (i >= 0 && firstBunchOf_[static_cast<std::size_t>(i)] >= 0)
    return bunches_[static_cast<std::size_t>(firstBunchOf_[static_cast<std::size_t>(i)])];
  // A seed its own bunch does not reach back to gets the same bunch built again: keep the first one.
  const auto built = bunchBuiltFor_.find(seed);
  if (built != bunchBuiltFor_.end()) return bunches_[static_cast<std::size_t>(built->second)];
  // Steps go both ahead and behind, so the bunch takes in everything linked across levels in
  // either direction.
  EntityList result = Reach(seed, std::numeric_limits<int>::max(), [this](CEntityKey f, EntityList& out) {
    if (order_.linkORWholeLevelBeforeNext) {
      NeighbourLevelFrags(headNorthwards_, f, out);
      NeighbourLevelFrags(!headNorthwards_, f, out);
    } else {
      AddKeys(out, AheadOf(f));
      AddKeys(out, BehindOf(f));
    }
  });
  const int index = static_cast<int>(bunches_.size());
  for (CEntityKey f : result) {
    // A frag already in an earlier bunch keeps that one, so its answer does not change when later
    // bunches overlap it.
    const int j = IndexOf(f);
    if (j >= 0 && firstBunchOf_[static_cast<std::size_t>(j)] < 0) firstBunchOf_[static_cast<std::size_t>(j)] = index;
  }
  // Recorded even for an empty result, so a seed with no overlaps is not searched again.
  bunchBuiltFor_.emplace(seed, index);
  bunches_.push_back(std::move(result));
  return bunches_.back();
}
