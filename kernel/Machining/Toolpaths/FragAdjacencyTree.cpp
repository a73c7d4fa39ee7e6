/*
 * Answers which toolpaths come before or after others, from pairs of pass numbers. Build must run
 * first: it matches pass numbers to toolpaths, then files each pair twice, as direct neighbour
 * lists by toolpath and as partner maps by pass number. The direct lists know only pairs whose two
 * passes both have a toolpath. AfterKeys, BeforeKeys and AllAfterKeys also use the maps, which
 * lets them step across passes that have none. The closure tests stay on the direct lists.
 */
#include "Machining/Toolpaths/FragAdjacencyTree.h"

#include <algorithm>
#include <unordered_set>

#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/StopPoll.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

// One shared empty list, so that lookups returning a reference have something lasting to refer to
// when the toolpath is unknown.
const EntityList& EmptyList() {
  static const EntityList empty(false);
  return empty;
}

const std::vector<std::int32_t>& PartnersOf(const std::unordered_map<std::int32_t, std::vector<std::int32_t>>& map,
                                            std::int32_t index) {
  static const std::vector<std::int32_t> none;
  const auto found = map.find(index);
  return found == map.end() ? none : found->second;
}

}  // namespace

EvaFragAdjacency::EvaFragAdjacency(CEntityDatabase* database, const CEntityKey& key, const CQuaternion&, int depth)
    : EvaGeometryBase(database, key, CEntityKey(), depth, 0, CEntityKey()), database_(database) {}

EvaFragAdjacency::~EvaFragAdjacency() = default;

// Creates the entry when it is missing. Build relies on this, while the const queries use find so
// that asking never adds a toolpath.
AdjacencyLists& EvaFragAdjacency::ListsOf(const CEntityKey& toolpath) { return lists_[toolpath]; }

// Replaces the result of any earlier call. When the entity is no CFragAdjacency it returns before
// clearing anything.
void EvaFragAdjacency::Build(const EntityList& toolpaths) {
  const auto* adjacency = dynamic_cast<const CFragAdjacency*>(Entity());
  if (!adjacency) return;
  Clear();
  std::vector<AdjacencySlot> table;
  table.reserve(static_cast<std::size_t>(toolpaths.GetCount()));
  // A linker builds this over every pass of the plan, tens of thousands of them: both loops look at the stop.
  for (const CEntityKey key : toolpaths) {
    PollStop();
    const CEntityHolderR<CTessToolpath> toolpath(database_, key, true);
    const std::int32_t passIndex = toolpath->toolpathValue;
    // -1 is what boundary, drilling and linker toolpaths carry: they take part in no pair.
    if (passIndex < 0) continue;
    table.push_back({passIndex, key});
  }
  // Stable, so among toolpaths with the same pass number the one listed first in `toolpaths` stays
  // in front and is the one kept below.
  std::stable_sort(table.begin(), table.end(),
                   [](const AdjacencySlot& a, const AdjacencySlot& b) { return a.passIndex < b.passIndex; });
  for (const AdjacencySlot& slot : table) {
    if (!slots_.empty() && slots_.back().passIndex == slot.passIndex) {
      CLogFilePtr(LogSeverity::Warning, database_)
          .AppendText(u"Pass number ")
          .AppendInt(slot.passIndex)
          .AppendText(u" is carried by more than one toolpath; only the first is linked by it.");
      continue;
    }
    slots_.push_back(slot);
    passIndexOf_[slot.toolpath] = slot.passIndex;
  }
  // One past the highest pass number, not the number of slots: passes 2 and 5 give 6.
  slotCount_ = slots_.empty() ? 0 : slots_.back().passIndex + 1;
  // Empty slots may only lead the table.
  isDense_ = slots_.empty() || slots_.back().passIndex - slots_.front().passIndex + 1 ==
                                   static_cast<std::int32_t>(slots_.size());

  for (std::size_t position = 0; position < adjacency->pairs.size(); ++position) {
    PollStop();
    const CFragAdjacency::PassPair& pair = adjacency->pairs[position];
    const CEntityKey a = SlotToolpath(pair.first);
    const CEntityKey b = SlotToolpath(pair.second);
    if (!a.IsNull()) {
      // The entry is made even when the partner has no toolpath. An entry with an empty list tells
      // AfterKeys and BeforeKeys that the toolpath is part of a pair and that the search should go
      // on by pass number.
      AdjacencyLists& lists = ListsOf(a);
      if (!b.IsNull()) lists.after.Add(b);
    }
    if (!b.IsNull()) {
      AdjacencyLists& lists = ListsOf(b);
      if (!a.IsNull()) lists.before.Add(a);
    }
    // Kept by number whether or not a toolpath carries it, so chains through such passes stay
    // whole. The position saved with each first pass lets BeforeKeys restore the order of the
    // pairs.
    if (pair.second >= 0) secondsOf_[pair.first].push_back(pair.second);
    if (pair.first >= 0) firstsOf_[pair.second].emplace_back(position, pair.first);
  }
}

void EvaFragAdjacency::Clear() {
  lists_.clear();
  slots_.clear();
  passIndexOf_.clear();
  secondsOf_.clear();
  firstsOf_.clear();
  slotCount_ = -1;
  isDense_ = false;
}

CEntityKey EvaFragAdjacency::SlotToolpath(std::int64_t passIndex) const {
  if (passIndex < 0 || passIndex >= slotCount_) return CEntityKey();
  // The search relies on slots_ being sorted and stops at the first number not below the one asked
  // for, so equality must still be checked: with slots 2 and 5, asking for 3 lands on 5 and gives
  // a null key.
  const auto found = std::lower_bound(slots_.begin(), slots_.end(), passIndex,
                                      [](const AdjacencySlot& s, std::int64_t v) { return s.passIndex < v; });
  return found != slots_.end() && found->passIndex == passIndex ? found->toolpath : CEntityKey();
}

// Toolpaths dropped as duplicates or never given to Build are not in the map; their number is read
// from the entity and may be negative.
std::int32_t EvaFragAdjacency::PassIndexOf(const CEntityKey& toolpath) const {
  const auto found = passIndexOf_.find(toolpath);
  if (found != passIndexOf_.end()) return found->second;
  const CEntityHolderR<CTessToolpath> held(database_, toolpath, true);
  return held->toolpathValue;
}

// The reference points into lists_ when the toolpath is known, so it must not be kept across a
// Build or Clear.
const EntityList& EvaFragAdjacency::BeforeList(const CEntityKey& toolpath) const {
  const auto found = lists_.find(toolpath);
  return found == lists_.end() ? EmptyList() : found->second.before;
}

const EntityList& EvaFragAdjacency::AfterList(const CEntityKey& toolpath) const {
  const auto found = lists_.find(toolpath);
  return found == lists_.end() ? EmptyList() : found->second.after;
}

// Direct neighbours win. Without any, the walk goes on through passes that have no toolpath: with
// pairs (1,2) and (2,3) and no toolpath for pass 2, the toolpath of pass 1 gets that of pass 3.
// Only the first partner of each pass is followed, so this walk adds at most one key.
EntityList EvaFragAdjacency::AfterKeys(const CEntityKey& toolpath) const {
  const auto found = lists_.find(toolpath);
  if (found == lists_.end()) return EntityList(false);
  if (!found->second.after.IsEmpty()) return found->second.after;
  EntityList result(false);
  std::int32_t p = PassIndexOf(toolpath);
  // Each pass number is looked through once, so a ring of passes ends the walk.
  std::unordered_set<std::int32_t> visited{p};
  for (;;) {
    const std::vector<std::int32_t>& seconds = PartnersOf(secondsOf_, p);
    if (seconds.empty()) return result;
    const std::int32_t q = seconds.front();
    const CEntityKey next = SlotToolpath(q);
    if (!next.IsNull()) {
      result.Add(next);
      return result;
    }
    if (!visited.insert(q).second) return result;
    p = q;
  }
}

// Unlike AfterKeys, this follows all partners, level by level, and stops at the first level that
// has a toolpath. With pairs (1,3), (2,3) and (3,4) and no toolpath for pass 3, the toolpath of
// pass 4 gets those of passes 1 and 2.
EntityList EvaFragAdjacency::BeforeKeys(const CEntityKey& toolpath) const {
  const auto found = lists_.find(toolpath);
  if (found == lists_.end()) return EntityList(false);
  if (!found->second.before.IsEmpty()) return found->second.before;
  EntityList result(false);
  std::vector<std::int32_t> frontier{PassIndexOf(toolpath)};
  std::unordered_set<std::int32_t> visited{frontier.front()};
  while (!frontier.empty()) {
    // Pair order first, then frontier order: a number twice in the frontier takes its pairs twice.
    std::vector<std::pair<std::size_t, std::int32_t>> found;
    for (const std::int32_t index : frontier) {
      const auto partners = firstsOf_.find(index);
      if (partners == firstsOf_.end()) continue;
      for (const auto& entry : partners->second)
        if (!visited.count(entry.second)) found.push_back(entry);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::int32_t> next;
    for (const auto& entry : found) next.push_back(entry.second);
    if (next.empty()) return result;
    for (const std::int32_t index : next) {
      const CEntityKey key = SlotToolpath(index);
      if (!key.IsNull()) result.Add(key);
    }
    if (!result.IsEmpty()) return result;
    // Numbers in `next` were all unvisited until now, so each round uses some up and a ring of
    // pairs runs dry.
    visited.insert(next.begin(), next.end());
    frontier = std::move(next);
  }
  return result;
}

// A toolpath that takes part in no pair also counts as having none after it, since AfterKeys
// returns an empty list for it.
EntityList EvaFragAdjacency::KeysWithoutAfter(const EntityList& toolpaths) const {
  EntityList result(false);
  for (const CEntityKey key : toolpaths)
    if (AfterKeys(key).IsEmpty()) result.Add(key);
  return result;
}

// Uses the direct lists only, so passes without a toolpath are not bridged here.
EntityList EvaFragAdjacency::BeforeListUnion(const EntityList& toolpaths) const {
  EntityList result(false);
  for (const CEntityKey key : toolpaths) result.Merge(BeforeList(key));
  return result;
}

// Collects all that can be reached forwards, in rising order of pass number. With pairs (1,2),
// (2,3) and (3,1), starting from pass 1 gives 1, 2 and 3, the start included because the ring
// leads back to it.
EntityList EvaFragAdjacency::AllAfterKeys(const EntityList& toolpaths) const {
  std::vector<std::int32_t> frontier;
  for (const CEntityKey key : toolpaths) frontier.push_back(PassIndexOf(key));
  std::sort(frontier.begin(), frontier.end());
  frontier.erase(std::unique(frontier.begin(), frontier.end()), frontier.end());
  // A pass number is followed on once; the starts count as followed but still appear when reached.
  std::unordered_set<std::int32_t> followed(frontier.begin(), frontier.end());
  std::vector<std::int32_t> reached;
  while (!frontier.empty()) {
    std::vector<std::int32_t> next;
    for (const std::int32_t v : frontier)
      for (const std::int32_t second : PartnersOf(secondsOf_, v)) {
        reached.push_back(second);
        if (followed.insert(second).second) next.push_back(second);
      }
    std::sort(next.begin(), next.end());
    frontier = std::move(next);
  }
  std::sort(reached.begin(), reached.end());
  reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
  EntityList result(false);
  for (const std::int32_t v : reached) {
    const CEntityKey key = SlotToolpath(v);
    if (!key.IsNull()) result.Add(key);
  }
  return result;
}

// True when no toolpath of `set` can be reached backwards over direct neighbours. The starting
// toolpath itself is tested only if a ring leads back to it.
bool EvaFragAdjacency::BeforeClosureAvoids(const CEntityKey& toolpath, const EntityList& set) const {
  std::vector<CEntityKey> level{toolpath};
  std::unordered_set<CEntityKey> expanded{toolpath};
  for (;;) {
    EntityList next(false);
    for (const CEntityKey key : level) next.Merge(BeforeList(key));
    if (next.IsEmpty()) return true;
    level.clear();
    // Has to come before Intersect, which cuts `next` down to the members of `set` and would lose
    // the toolpaths still to be expanded.
    for (const CEntityKey key : next)
      if (expanded.insert(key).second) level.push_back(key);
    next.Intersect(set);
    if (!next.IsEmpty()) return false;
    if (level.empty()) return true;
  }
}

// Two things must hold: the chain of first after entries never meets `set`, and some toolpath
// before this one is in it. In a chain 1, 2, 3 the toolpath of pass 2 is after the set {1}, but
// not after {1, 3}.
bool EvaFragAdjacency::IsAfterSet(const CEntityKey& toolpath, const EntityList& set) const {
  CEntityKey k = toolpath;
  std::unordered_set<CEntityKey> walked{k};
  for (;;) {
    const EntityList& after = AfterList(k);
    if (after.IsEmpty()) break;
    k = after[0];
    if (set.Contains(k)) return false;
    // A ring of first entries ends the chain like an empty list.
    if (!walked.insert(k).second) break;
  }
  return !BeforeClosureAvoids(toolpath, set);
}

// The sources come out in sorted order, not in the order of the frags.
EntityList CollectSourceToolpaths(CEntityDatabase* database, const EntityList& frags) {
  EntityList sources(true);
  for (const CEntityKey key : frags) {
    PollStop();
    const CEntityHolderR<CToolpathFrag> frag(database, key, true);
    sources.InsertSorted(frag->GetSourceKeyRef());
  }
  return sources;
}

// An evaluator made here starts with empty tables; its user has to call Build before querying it.
void RegisterFragAdjacencyEvaluator() {
  RegisterTessEvaluator(CFragAdjacency::kTypeNumber,
                        [](CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                           int depth) -> EvaBase* { return new EvaFragAdjacency(database, key, rotation, depth); });
}
