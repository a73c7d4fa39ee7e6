/*
 * Orders one cluster of frags by greedy choice: each NextFrag call picks the nearest suitable frag
 * to the point where the last cut ended and emits it. The constructor does the heavy reading once,
 * filling arrays that share one index, the frag's position in the sorted key list, and building
 * the groups, overlap maps, Z levels and spatial indexes. The candidate methods only propose; a
 * proposal that is blocked may be swapped by ResolvePrerequisites and then ResolveBlocked before
 * Emit takes it. OrderAll drives this until NextFrag returns false. Choice depends on what was
 * emitted before, so the calls cannot be reordered or skipped.
 */
#include "Machining/Ordering/FragOrderer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Database/EntityDatabase.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Ordering/FragOrderIndex.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

// The factory's evaluator of a frag, refused as the holders refuse one of another class.
EvaToolpathFrag* NewFragEvaluator(CEntityDatabase* database, CEntityKey key) {
  EvaBase* made = CreateTessEvaluator(database, key, CQuaternion(), 0);
  auto* frag = dynamic_cast<EvaToolpathFrag*>(made);
  // A null from the factory ends here too: dynamic_cast of null gives null, and deleting null does
  // nothing.
  if (!frag) {
    delete made;
    ThrowAtSourceLocation("Evaluator\\EvaluatorHolder", 178, MessageId::EntityWrongTypeInEvaluator);
  }
  // The caller owns the raw pointer; both callers in the orderer put it straight into an
  // EvaluatorHolder.
  return frag;
}

}  // namespace

void AddKeys(EntityList& out, const EntityList& in) {
  // An unsorted list keeps its order and takes duplicates as they come; only the sorted branches
  // below drop them.
  if (!out.IsSorted()) {
    auto& e = out.MutableElements();
    e.insert(e.end(), in.begin(), in.end());
    return;
  }
  if (in.IsSorted()) {
    std::vector<CEntityKey> merged;
    merged.reserve(static_cast<std::size_t>(out.GetCount() + in.GetCount()));
    // Both inputs must be ascending. A key in both appears once: {2, 5} with {5, 7} gives {2, 5,
    // 7}. The result needs its own vector because set_union may not write over its inputs.
    std::set_union(out.begin(), out.end(), in.begin(), in.end(), std::back_inserter(merged));
    out.MutableElements() = std::move(merged);
    return;
  }
  // Merged as a whole: inserting one by one moves the list's tail for every key.
  std::vector<CEntityKey> keys(in.begin(), in.end());
  // An unsorted input such as {7, 5, 7} is first brought to {5, 7}, as set_union would otherwise
  // carry the repeated key over.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<CEntityKey> merged;
  merged.reserve(static_cast<std::size_t>(out.GetCount()) + keys.size());
  std::set_union(out.begin(), out.end(), keys.begin(), keys.end(), std::back_inserter(merged));
  out.MutableElements() = std::move(merged);
}

// Levels ---------------------------------------------------------------------------------------------------

void FragLevels::Build(const std::vector<std::pair<double, CEntityKey>>& heightsAndKeys) {
  auto pairs = heightsAndKeys;
  // Pairs compare by height and then by key, which gives both the lowest-first levels and the
  // ascending keys within each.
  std::sort(pairs.begin(), pairs.end());
  levels.clear();
  levelOf.clear();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // A new level opens whenever the height differs from the one before: 1.0, 1.0, 2.5 gives
    // levels 0 and 1. The test for i == 0 comes first so that no element before the start is read.
    if (i == 0 || pairs[i].first != pairs[i - 1].first) levels.emplace_back(false);
    levels.back().Append(pairs[i].second);
    levelOf.emplace(pairs[i].second, static_cast<int>(levels.size()) - 1);
  }
  // Minus one says that no level has been entered yet; Advance sets it.
  current = -1;
}

int FragLevels::LevelOf(CEntityKey p) const {
  const auto it = levelOf.find(p);
  return it == levelOf.end() ? -1 : it->second;
}

bool FragLevels::Advance(CEntityKey p) {
  const int level = LevelOf(p);
  // The level above p is already the current one, so nothing changes. The test current > 0 keeps a
  // frag without a level, whose level is -1, from matching a current of 0.
  if (current > 0 && level == current - 1) return true;
  // A frag without a level or on the top one has nothing above to wait for, and current stays as
  // it was. With three levels, a frag on level 0 moves current to 1, while one on level 2 returns
  // false.
  if (level < 0 || level + 1 >= static_cast<int>(levels.size())) return false;
  current = level + 1;
  return true;
}

bool FragLevels::AdvancePast(CEntityKey p, EntityList& out) {
  if (!Advance(p)) return false;
  // The index is in range because Advance returns true only with current on an existing level
  // directly above p's.
  AddKeys(out, levels[static_cast<std::size_t>(current)]);
  return true;
}

// Set-up ---------------------------------------------------------------------------------------------------

FragOrderer::FragOrderer(const FragStageHost& linker, const EntityList& cluster, const EvaFragAdjacency& adjacencyTree,
                         CProgressScope& progress, bool plainScans)
    : linker_(linker),
      options_(linker.StageOptions()),
      order_(options_.order),
      emission_(options_.emission),
      link_(options_.link),
      tree_(adjacencyTree),
      database_(linker.StageDatabase()),
      toolBoxSet_(linker.FragToolBoxSet()),
      plainScans_(plainScans) {
  headNorthwards_ = order_.linkHeadNorthwards;
  // The order in which the keys arrived is kept apart, since simple order walks it while
  // everything else uses the sorted list.
  clusterInOrder_.MutableElements() = cluster.Elements();
  auto& keys = clusterFrags_.MutableElements();
  keys = cluster.Elements();
  // The elements are written directly into a list declared sorted, so order and uniqueness are
  // established here. A repeated key would otherwise take two slots in the parallel arrays, with
  // indexOf_ knowing only the first.
  if (!std::is_sorted(keys.begin(), keys.end()) || std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }

  const std::size_t n = keys.size();
  evaluators_.reserve(n);
  facts_.reserve(n);
  // A fine raster's cluster holds tens of thousands of frags: every walk over it looks at the stop.
  for (std::size_t i = 0; i < n; ++i) {
    PollStop();
    evaluators_.emplace_back(NewFragEvaluator(database_, keys[i]));
    indexOf_.emplace(keys[i], static_cast<int>(i));
    facts_.push_back(ReadFacts(evaluators_.back()->Frag()));
  }
  emitted_.assign(n, 0);
  // One entry per frag and the closing one: sized once, the large entries are never moved.
  linkEntries_.reserve(n + 1);
  output_.MutableElements().reserve(n);
  // Stamps start at 0 and memoStamp_ at 1, so no frag counts as known to be blocked or free before
  // it has been tested.
  blockedStamp_.assign(n, 0);
  freeStamp_.assign(n, 0);
  firstBunchOf_.assign(n, -1);
  reachedStamp_.assign(n, 0);

  // Simple order needs no relations between frags. The groups then stay empty, and with them
  // initialFrags_ below.
  if (!order_.linkSimpleOrder) {
    for (std::size_t i = 0; i < n; ++i) {
      PollStop();
      // These lists are flagged unsorted, yet their keys ascend because i walks the sorted
      // cluster.
      auto level = levelFrags_.try_emplace(facts_[i].level, false).first;
      level->second.Append(keys[i]);
      auto source = sourceFrags_.try_emplace(facts_[i].source, false).first;
      source->second.Append(keys[i]);
    }
    if (order_.linkORSameLevelUseApproach && order_.linkORAccurateClosestPair) {
      CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::NearbyStage, 0.3f);
      MakeMapNearbyCaches(stage);
      CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag, database_)
          .AppendText(u"MakeMapNearbyCaches finished");
    }
    if (!order_.linkORWholeLevelBeforeNext) {
      CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::NearbyStage, 0.3f);
      BuildOverlapMaps(stage);
      aheadOf_.reserve(n);
      behindOf_.reserve(n);
      for (CEntityKey k : clusterFrags_) {
        PollStop();
        // The stored pointers stay valid because std::map does not move its elements on later
        // insertions. The lists are pushed in cluster order, so a frag's index finds its own, and
        // a frag without overlaps gets an empty one.
        aheadOf_.push_back(&overlapAhead_.try_emplace({k, headNorthwards_}, false).first->second);
        behindOf_.push_back(&overlapBehind_.try_emplace({k, !headNorthwards_}, false).first->second);
      }
    }
  }

  const int kind = options_.passKind;
  if ((kind == PassesKind::Waterline || kind == PassesKind::AreaClearance || kind == PassesKind::HorizontalArea ||
       kind == PassesKind::CoreRoughing) &&
      options_.order.linkByZLevel) {
    std::vector<std::pair<double, CEntityKey>> heights;
    heights.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      PollStop();
      heights.emplace_back(evaluators_[i]->LevelZ(), keys[i]);
    }
    levels_.Build(heights);
    aliveInLevel_.assign(levels_.levels.size(), 0);
    for (const auto& [key, level] : levels_.levelOf) ++aliveInLevel_[static_cast<std::size_t>(level)];
    // Levels run from low to high, so the last index is the top; an empty cluster gives -1.
    topAliveLevel_ = static_cast<int>(levels_.levels.size()) - 1;
  }

  EntityList levelKeys(true);
  for (const auto& [level, frags] : levelFrags_) levelKeys.Append(level);
  const EntityList initialLevels = tree_.KeysWithoutAfter(levelKeys);
  for (CEntityKey level : initialLevels) {
    const auto it = levelFrags_.find(level);
    // Levels named by the tree that hold no frags of this cluster are passed over.
    if (it != levelFrags_.end()) AddKeys(initialFrags_, it->second);
  }

  if (!plainScans_) {
    std::vector<FragNearestIndex::Item> items;
    items.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      const FragFacts& f = facts_[i];
      // An open frag is entered at its start, so a point stands for it. The distance to a closed
      // one comes from its evaluator's DistanceToEntry, so its whole box is given.
      items.push_back({keys[i], f.closed ? FragIndexBox::OfBox(f.box) : FragIndexBox::OfPoint(f.start)});
    }
    clusterIndex_ = std::make_unique<FragNearestIndex>(items);
    // FreshCandidates dereferences initialIndex_ under this same test of the pass kind; the two
    // must change together.
    if (kind == PassesKind::AreaClearance || kind == PassesKind::CoreRoughing) {
      std::vector<FragNearestIndex::Item> initial;
      EntityList sorted(true);
      sorted.Assign(initialFrags_);
      // IndexOf cannot give -1 here, as the initial frags come from levelFrags_, which holds
      // cluster keys only.
      for (CEntityKey k : sorted) initial.push_back(items[static_cast<std::size_t>(IndexOf(k))]);
      initialIndex_ = std::make_unique<FragNearestIndex>(initial);
    }
  }
  progress.SetProgress(1.0f);
}

// Defined here because the header only forward-declares FragNearestIndex, and unique_ptr needs the
// complete type to destroy it.
FragOrderer::~FragOrderer() = default;

FragOrderer::FragFacts FragOrderer::ReadFacts(const CToolpathFrag& frag) {
  FragFacts f;
  f.source = frag.sourceKey;
  // Two different keys: source groups the frags in sourceFrags_, while level groups them in
  // levelFrags_ and is the key looked up in the adjacency tree.
  f.level = frag.GetSourceKeyRef();
  f.sourceType = frag.sourceType;
  f.polylineIndex = frag.GetSubpathIndex();
  f.closed = frag.closed;
  f.reversed = frag.reversed;
  f.box = frag.box;
  f.start = frag.GetStartPoint();
  f.end = frag.GetEndPoint();
  return f;
}

// Minus one marks a key outside the cluster, for which Facts and GetEvaluator take their fallback
// paths and IsEmitted answers false.
int FragOrderer::IndexOf(CEntityKey key) const {
  const auto it = indexOf_.find(key);
  return it == indexOf_.end() ? -1 : it->second;
}

EntityList& FragOrderer::AheadOf(CEntityKey p) {
  const int i = aheadOf_.empty() ? -1 : IndexOf(p);
  // Until the constructor has filled aheadOf_, and for keys outside the cluster, the map itself is
  // used; its operator[] adds an empty list for an unknown key, so even a lookup can grow the map.
  return i >= 0 ? *aheadOf_[static_cast<std::size_t>(i)] : overlapAhead_[{p, headNorthwards_}];
}

EntityList& FragOrderer::BehindOf(CEntityKey p) {
  const int i = behindOf_.empty() ? -1 : IndexOf(p);
  // The heading is negated here as in the constructor; without that, the lookup would miss the
  // lists built for this map.
  return i >= 0 ? *behindOf_[static_cast<std::size_t>(i)] : overlapBehind_[{p, !headNorthwards_}];
}

const FragOrderer::FragFacts& FragOrderer::Facts(CEntityKey key) const {
  const int i = IndexOf(key);
  if (i >= 0) return facts_[static_cast<std::size_t>(i)];
  auto it = extraFacts_.find(key);
  if (it == extraFacts_.end()) {
    // A frag made by emission: its record is read once, without an evaluator of its own.
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(database_, key, true);
    it = extraFacts_.emplace(key, ReadFacts(*frag.get())).first;
  }
  // The reference stays valid as more facts are cached, since unordered_map keeps its elements in
  // place when it rehashes.
  return it->second;
}

EvaluatorHolder<EvaToolpathFrag> FragOrderer::GetEvaluator(CEntityKey key) const {
  const int i = IndexOf(key);
  if (i >= 0 && static_cast<std::size_t>(i) < evaluators_.size()) return evaluators_[static_cast<std::size_t>(i)];
  // Nothing is cached on this path: each call for a frag outside the cluster makes a new
  // evaluator.
  return EvaluatorHolder<EvaToolpathFrag>(NewFragEvaluator(database_, key));
}

bool FragOrderer::IsEmitted(CEntityKey key) {
  const int i = IndexOf(key);
  return i >= 0 && emitted_[static_cast<std::size_t>(i)] != 0;
}

EntityList FragOrderer::NotEmitted(const EntityList& list) {
  // Filtering keeps the order of the keys, so the result can take over the sorted flag of its
  // source.
  EntityList out(list.IsSorted());
  for (CEntityKey k : list)
    if (!IsEmitted(k)) out.Append(k);
  return out;
}

bool FragOrderer::IsAreaFrag(CEntityKey key) const {
  const std::int32_t t = Facts(key).sourceType;
  return t == ToolpathType::AreaClear || t == ToolpathType::HorizontalArea || t == ToolpathType::CoreRoughing;
}

// Narrower than IsAreaFrag: HorizontalArea is left out.
bool FragOrderer::IsAreaClearFrag(CEntityKey key) const {
  const std::int32_t t = Facts(key).sourceType;
  return t == ToolpathType::AreaClear || t == ToolpathType::CoreRoughing;
}

CVector3d FragOrderer::StartPointOf(CEntityKey key) const { return Facts(key).start; }
CVector3d FragOrderer::EndPointOf(CEntityKey key) const { return Facts(key).end; }

CVector3d FragOrderer::CurrentPoint() const {
  // Before the first emission there is no end point to measure from, so the linker's position
  // serves.
  return lastEmitted_.IsNull() ? linker_.CurrentPosition() : EndPointOf(lastEmitted_);
}

double FragOrderer::ApproachDistance(const CVector3d& point, CEntityKey key) const {
  const FragFacts& f = Facts(key);
  if (!f.closed) {
    const CVector3d d = f.start - point;
    // Plain straight-line distance: an offset of (3, 4, 0) gives 5.
    return std::sqrt(d.Dot(d));
  }
  return GetEvaluator(key)->DistanceToEntry(point);
}

// Ordering -------------------------------------------------------------------------------------------------

void FragOrderer::OrderAll(CProgressScope& progress) {
  const float n = static_cast<float>(clusterFrags_.GetCount());
  int k = 0;
  while (NextFrag()) {
    ++k;
    // The closing call counts as a step too: with 4 frags the first one reports 2/5 and the fourth
    // 5/5.
    progress.SetProgress((static_cast<float>(k) + 1.0f) / (n + 1.0f));
  }
}

void FragOrderer::Choose(const CVector3d& point, CEntityKey key, double& best, CEntityKey& choice, bool farthest) {
  if (IsEmitted(key)) return;
  const double d = ApproachDistance(point, key);
  // A negative best means nothing is chosen yet, so callers start from -1. The comparisons are
  // strict, so a tie keeps the frag met first: distances 4, 2, 2 choose the second, which in an
  // ascending list is the smaller key. As best and choice carry over, several lists can be
  // searched in a row as one.
  if (best < 0.0 || (farthest ? d > best : d < best)) best = d, choice = key;
}

void FragOrderer::Nearest(const CVector3d& point, const EntityList& candidates, double& best, CEntityKey& choice) {
  for (CEntityKey k : candidates) Choose(point, k, best, choice, false);
}

void FragOrderer::Farthest(const CVector3d& point, const EntityList& candidates, double& best, CEntityKey& choice) {
  for (CEntityKey k : candidates) Choose(point, k, best, choice, true);
}

void FragOrderer::NearestFromEnd(CEntityKey fragKey, const EntityList& candidates, double& best, CEntityKey& choice) {
  Nearest(EndPointOf(fragKey), candidates, best, choice);
}

template <class Accept>
CEntityKey FragOrderer::IndexedNearest(FragNearestIndex& index, const CVector3d& point, Accept accept) {
  // The index gets the same measure that Choose uses, so both kinds of search rank frags alike.
  return index.Nearest(point, [&](CEntityKey k) { return ApproachDistance(point, k); }, accept);
}

bool FragOrderer::NextFrag() {
  // Raising the stamp voids all blocked and free memos at once without clearing the arrays; the
  // last emission may have changed those answers.
  ++memoStamp_;
  ++callCount_;
  // A cluster of n frags needs n emitting calls and one that closes it. With 5 frags the sixth
  // call is still allowed and the seventh throws, which stops a loop that makes no progress.
  if (callCount_ > clusterFrags_.GetCount() + 1)
    ThrowAtSourceLocation("machining\\FragOrderer", 303, MessageId::GenericAlgorithmFailure);

  if (order_.linkSimpleOrder) {
    const auto& keys = clusterInOrder_.Elements();
    const int n = static_cast<int>(keys.size());
    for (int j = 0; j < n; ++j) {
      // Heading the other way reads the list from its end: for three keys, 2, 1, 0. Each call
      // starts over and skips what is already emitted.
      const CEntityKey k = keys[static_cast<std::size_t>(headNorthwards_ ? j : n - 1 - j)];
      if (IsEmitted(k)) continue;
      Emit(k);
      return true;
    }
    return false;
  }

  // Declared outside the block because ResolvePrerequisites later looks here for a replacement.
  EntityList continuations(true);
  CEntityKey c;
  if (!currentFrag_.IsNull()) {
    continuations = ContinuationCandidates(currentFrag_);
    double best = -1.0;
    Nearest(CurrentPoint(), continuations, best, c);
  }
  if (c.IsNull()) c = BunchCandidates();
  if (c.IsNull()) c = FreshCandidates();
  if (c.IsNull() && output_.GetCount() < clusterFrags_.GetCount()) {
    if (plainScans_) {
      double best = -1.0;
      Nearest(CurrentPoint(), clusterFrags_, best, c);
    } else {
      c = IndexedNearest(*clusterIndex_, CurrentPoint(), [](CEntityKey) { return true; });
    }
  }
  if (c.IsNull()) {
    FragLinkEntry closing(FragLinkKind::Retract);
    // The last entry belongs to no frag; it carries the exit marker still pending.
    closing.ExitMarker = pendingExit_;
    linkEntries_.push_back(closing);
    return false;
  }
  // The cheap swap among the continuations comes first; whatever it returns, blocked or not, then
  // goes through ResolveBlocked, whose answer is the one emitted.
  c = ResolvePrerequisites(c, continuations);
  c = ResolveBlocked(c);
  if (order_.linkORUsePrerequisiteStack) {
    // Keys and groups are parallel stacks and must be popped together. The loop also removes the
    // same key stacked several times in a row.
    while (!prerequisiteKeys_.empty() && prerequisiteKeys_.back() == c) {
      prerequisiteKeys_.pop_back();
      prerequisiteGroups_.pop_back();
    }
  }
  Emit(c);
  return true;
}

EntityList FragOrderer::ContinuationCandidates(CEntityKey p) {
  EntityList group(true);
  if (order_.linkORUsePrerequisiteStack && !prerequisiteKeys_.empty()) group.Assign(prerequisiteGroups_.back());
  EntityList candidates(true);
  candidates.Assign(Continuations(p));
  // With a prerequisite group on top of the stack, only continuations inside it count. If none
  // remain, the empty result sends NextFrag on to BunchCandidates.
  if (!group.IsEmpty()) candidates.Intersect(group);
  return candidates;
}

EntityList FragOrderer::Continuations(CEntityKey p) {
  EntityList r(false);
  if (order_.linkORWholeLevelBeforeNext) {
    EntityList bunch(false);
    LevelBunch(p, bunch);
    r = NotEmitted(bunch);
    // Only when the frag's own level bunch is used up does the search move to the adjoining level,
    // whose side in the tree depends on the heading.
    if (r.IsEmpty()) {
      const CEntityKey level = Facts(p).level;
      EntityList frags(false);
      FragsOfLevels(headNorthwards_ ? tree_.BeforeList(level) : tree_.AfterList(level), frags);
      EntityList kept(false);
      bool closedKept = false;
      for (CEntityKey f : frags) {
        // At most one closed frag is kept, the first that overlaps p; the flag also spares the
        // overlap test for the rest. Open frags are all kept by the next loop.
        if (!Facts(f).closed || closedKept) continue;
        if (AdjacentLevelOverlap(p, f)) kept.Append(f), closedKept = true;
      }
      for (CEntityKey f : frags)
        if (!Facts(f).closed && AdjacentLevelOverlap(p, f)) kept.Append(f);
      EntityList united(true);
      for (CEntityKey f : kept) LevelBunch(f, united);
      r = united;
    }
  } else {
    AddKeys(r, AheadOf(p));
    SameLevelNeighbours(p, r);
  }
  // Needed for the bunches of the adjoining level and for the overlap lists, neither of which has
  // been filtered yet.
  return NotEmitted(r);
}

CEntityKey FragOrderer::BunchCandidates() {
  if (currentFrag_.IsNull()) return CEntityKey();
  const EntityList waiting = NotEmitted(BunchOf(currentFrag_));
  EntityList unblocked(waiting.IsSorted());
  for (CEntityKey f : waiting)
    if (!IsBlocked(f, false)) unblocked.Append(f);
  double best = -1.0;
  CEntityKey choice;
  // If every waiting frag is blocked, the nearest of them is still proposed, and NextFrag resolves
  // the block afterwards.
  Nearest(CurrentPoint(), unblocked.IsEmpty() ? waiting : unblocked, best, choice);
  return choice;
}

CEntityKey FragOrderer::FreshCandidates() {
  // The test is on currentFrag_, while CurrentPoint looks at lastEmitted_; without a current frag
  // the linker's position is used whatever was emitted.
  const CVector3d from = currentFrag_.IsNull() ? linker_.CurrentPosition() : CurrentPoint();
  const int kind = options_.passKind;
  const bool initialOnly = kind == PassesKind::AreaClearance || kind == PassesKind::CoreRoughing;
  if (!plainScans_) {
    auto all = [](CEntityKey) { return true; };
    auto unblocked = [this](CEntityKey k) { return !IsBlocked(k, false); };
    CEntityKey c;
    if (levels_.HasLevels())
      c = IndexedNearest(*clusterIndex_, from, all);
    else if (initialOnly)
      c = IndexedNearest(*initialIndex_, from, unblocked);
    else
      c = IndexedNearest(*clusterIndex_, from, unblocked);
    // Nothing free: the plain scan falls back to every frag, measured from the same point.
    if (c.IsNull()) c = IndexedNearest(*clusterIndex_, from, all);
    return c;
  }
  EntityList list(true);
  if (levels_.HasLevels()) {
    // With Z levels, blocked frags stay in the choice here, as in the indexed search above.
    list = NotEmitted(clusterFrags_);
  } else if (initialOnly) {
    EntityList initial(true);
    initial.Assign(initialFrags_);
    for (CEntityKey f : NotEmitted(initial))
      if (!IsBlocked(f, false)) list.Append(f);
  } else {
    // Emitted frags are not filtered here; Choose passes over them.
    for (CEntityKey f : clusterFrags_)
      if (!IsBlocked(f, false)) list.Append(f);
  }
  double best = -1.0;
  CEntityKey choice;
  Nearest(from, list.IsEmpty() ? clusterFrags_ : list, best, choice);
  return choice;
}

CEntityKey FragOrderer::ResolvePrerequisites(CEntityKey c, EntityList& candidates) {
  if (!IsBlocked(c, false)) return c;
  // Taken out so that the loop cannot propose c again. The list is the caller's own and is used up
  // here.
  candidates.RemoveAllEqual(c);
  for (int i = 0; i < candidates.GetCount(); ++i) {
    double best = -1.0;
    CEntityKey nearest;
    Nearest(CurrentPoint(), candidates, best, nearest);
    if (nearest.IsNull()) break;
    if (!IsBlocked(nearest, false)) return nearest;
    candidates.RemoveAllEqual(nearest);
  }
  // The blocked choice itself comes back when no replacement is found. That is also the case when
  // c came from a later stage, since the continuations were then empty.
  return c;
}
