// Which frags must wait: prerequisites from neighbouring levels and paired polylines, whole Z levels from
// the top down, and the choice of a free frag when the chosen one is held back.

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Ordering/FragOrderIndex.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// Decides whether a frag may be cut now and, if not, which frag goes first. IsBlocked asks for
// open prerequisites and then for waiting levels, and remembers its answer under memoStamp_;
// emitting a frag can change that answer, so it holds only while the stamp stays the same.
// ResolveBlocked follows the prerequisites of a blocked frag to their end and picks a free one,
// through the cluster index or from a list. If none is free, ForbiddenFrag logs the case and gives
// the blocked frag back, so ordering still gets a frag.
constexpr int kRoundLimit = 100000;
constexpr int kErrorLine = LogSeverity::Error | LogSeverity::DiagnosticFlag;

}  // namespace

// Higher level indexes are cut first. The search goes down from topAliveLevel_ to the first level
// with frags left: with counts 4, 0, 2, 0 that is level 2, so a frag of level 1 waits and one of
// level 2 does not. A frag without a level never waits here.
bool FragOrderer::LevelsAboveWait(CEntityKey p) const {
  const int level = levels_.LevelOf(p);
  if (level < 0) return false;
  int top = topAliveLevel_;
  while (top >= 0 && aliveInLevel_[static_cast<std::size_t>(top)] == 0) --top;
  return top > level;
}

// A verbose call skips the remembered answer, because only a full run writes the log lines that
// tell why the frag is blocked.
bool FragOrderer::IsBlocked(CEntityKey p, bool verbose) {
  const int i = IndexOf(p);
  if (!verbose && i >= 0) {
    if (blockedStamp_[static_cast<std::size_t>(i)] == memoStamp_) return true;
    if (freeStamp_[static_cast<std::size_t>(i)] == memoStamp_) return false;
  }
  // Two stamps per frag give three states: blocked, free, or not yet known when neither matches
  // the current stamp.
  auto remember = [&](bool blocked) {
    if (i >= 0) (blocked ? blockedStamp_ : freeStamp_)[static_cast<std::size_t>(i)] = memoStamp_;
    return blocked;
  };
  if (HasOpenPrerequisites(p)) {
    if (verbose) CLogFilePtr(kErrorLine, database_).AppendText(u"Unusedprereq exists!!");
    return remember(true);
  }
  bool waiting = false;
  const int kind = options_.passKind;
  if (levels_.HasLevels()) {
    waiting = LevelsAboveWait(p);
  } else if (!tree_.IsDense() && (kind == PassesKind::AreaClearance || kind == PassesKind::CoreRoughing)) {
    // Takes the frags of all the levels after this one, not just the adjacent ones and whatever
    // the heading, but only those close to p make it wait.
    EntityList frags(false);
    FragsOfLevels(tree_.AllAfterKeys(EntityList(false, {Facts(p).level})), frags);
    for (CEntityKey f : frags)
      if (f != p && !IsEmitted(f) &&
          AreClose(p, f, order_.linkORSameLevelOverlap, order_.linkORMeasureInUV, order_.linkORAccurateClosestPair,
                   true))
        waiting = true;
    if (verbose && waiting) CLogFilePtr(kErrorLine, database_).AppendText(u"Not all IDs used, something is south!!");
  }
  return remember(waiting);
}

// The yes-or-no form of GatherPrerequisites, which for area frags stops at the first open one. A
// neighbour already emitted is passed over together with its bunch, whereas AreaPrerequisites
// takes that bunch in.
bool FragOrderer::HasOpenPrerequisites(CEntityKey p) {
  if (!IsAreaFrag(p)) {
    EntityList out(false);
    GatherPrerequisites(p, out);
    return !out.IsEmpty();
  }
  EntityList n(false);
  NeighbourLevelFrags(!headNorthwards_, p, n);
  // Closed frags are tried first, so a hit among them saves the closeness tests on the open ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (CEntityKey f : n) {
      if (Facts(f).closed != (pass == 0) || IsEmitted(f) || !AdjacentLevelOverlap(p, f)) continue;
      EntityList bunch(false);
      LevelBunch(f, bunch);
      for (CEntityKey b : bunch)
        if (!IsEmitted(b)) return true;
    }
  }
  for (CEntityKey f : PairedNeighbours(p))
    if (!IsEmitted(f)) return true;
  return false;
}

// Adds only frags not yet emitted. As the step of PrerequisiteClosure this also means that the
// search does not go on through frags already cut.
void FragOrderer::GatherPrerequisites(CEntityKey p, EntityList& out) {
  EntityList l(false);
  if (IsAreaFrag(p)) {
    l = AreaPrerequisites(p);
  } else if (order_.linkORWholeLevelBeforeNext) {
    NeighbourLevelFrags(!headNorthwards_, p, l);
  } else {
    for (CEntityKey f : BehindOf(p))
      if (!IsEmitted(f)) out.Add(f);
    return;
  }
  for (CEntityKey f : l)
    if (!IsEmitted(f)) out.Add(f);
}

// One overlapping frag on the neighbouring level brings in its whole level bunch. Emitted frags
// are included; GatherPrerequisites filters them out.
EntityList FragOrderer::AreaPrerequisites(CEntityKey p) {
  EntityList n(false);
  NeighbourLevelFrags(!headNorthwards_, p, n);
  EntityList d(true);
  for (int pass = 0; pass < 2; ++pass)
    for (CEntityKey f : n)
      if (Facts(f).closed == (pass == 0) && AdjacentLevelOverlap(p, f)) LevelBunch(f, d);
  AddKeys(d, PairedNeighbours(p));
  return d;
}

EntityList FragOrderer::PairedNeighbours(CEntityKey p) {
  EntityList s(false);
  // Outside core roughing the other polyline always comes first in the pair. In core roughing it
  // does so only when the frag's direction differs from the link direction.
  const bool otherFirst = options_.passKind != PassesKind::CoreRoughing ||
                          link_.linkReverseDirection != Facts(p).reversed;
  PairedPolylines(p, otherFirst, s);
  // When every polyline of the source is tagged 30 or 31, a frag tagged 30 also waits for those
  // tagged 31.
  if (AllPolylinesCoded(Facts(p).source)) {
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_, Facts(p).source, true);
    const int index = Facts(p).polylineIndex;
    if (index >= 0 && static_cast<std::size_t>(index) < toolpath->polylines.size() &&
        toolpath->polylines[static_cast<std::size_t>(index)].tag == 30)
      PolylineCodeNeighbours(p, 31, s);
  }
  EntityList neighbours(false);
  SameLevelNeighbours(p, neighbours);
  // A pair counts only if the two frags are also same-level neighbours, so the range limits apply
  // to pairs too.
  s.Intersect(neighbours);
  return s;
}

void FragOrderer::PairedPolylines(CEntityKey p, bool otherFirst, EntityList& out) {
  const FragFacts& fp = Facts(p);
  const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> toolpath(database_, fp.source, true);
  for (CEntityKey f : sourceFrags_[fp.source]) {
    if (f == p) continue;
    const int a = Facts(f).polylineIndex, b = fp.polylineIndex;
    if (otherFirst ? toolpath->HasSubpathPair(a, b) : toolpath->HasSubpathPair(b, a)) out.Add(f);
  }
}

void FragOrderer::PolylineCodeNeighbours(CEntityKey p, std::int32_t code, EntityList& out) {
  const CEntityKey source = Facts(p).source;
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_, source, true);
  for (CEntityKey f : sourceFrags_[source]) {
    const int index = Facts(f).polylineIndex;
    if (index >= 0 && static_cast<std::size_t>(index) < toolpath->polylines.size() &&
        toolpath->polylines[static_cast<std::size_t>(index)].tag == code)
      out.Add(f);
  }
}

// Remembers the answer for the last toolpath only, which suits runs of questions about one source.
// The tags must not change meanwhile. A toolpath without polylines counts as coded.
bool FragOrderer::AllPolylinesCoded(CEntityKey toolpathKey) {
  if (!codedToolpath_.IsNull() && codedToolpath_ == toolpathKey) return codedAnswer_;
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_, toolpathKey, true);
  codedAnswer_ = std::all_of(toolpath->polylines.begin(), toolpath->polylines.end(),
                             [](const GridC& p) { return p.tag == 30 || p.tag == 31; });
  codedToolpath_ = toolpathKey;
  return codedAnswer_;
}

void FragOrderer::PrerequisiteClosure(CEntityKey p, EntityList& out) { PrerequisiteClosure(p, out, nullptr); }

void FragOrderer::PrerequisiteClosure(CEntityKey p, EntityList& out, int* levelsFrom) {
  // Follows prerequisites of prerequisites: if p waits for a and a for b, both are added. p itself
  // is added only if something leads back to it.
  AddKeys(out, Reach(p, kRoundLimit, [this](CEntityKey f, EntityList& next) { GatherPrerequisites(f, next); }));
  if (levels_.HasLevels()) {
    EntityList x(true);
    // Every level from the current one up; a caller that can test levels takes the first one instead.
    if (levelsFrom) {
      if (levels_.Advance(p)) *levelsFrom = levels_.current;
    } else if (levels_.AdvancePast(p, x)) {
      for (std::size_t l = static_cast<std::size_t>(levels_.current) + 1; l < levels_.levels.size(); ++l)
        AddKeys(x, levels_.levels[l]);
      AddKeys(out, x);
    }
  }
  const int kind = options_.passKind;
  // Unlike IsBlocked, this takes the later levels without a closeness test, so the closure can
  // hold frags that do not block p.
  if ((kind == PassesKind::AreaClearance || kind == PassesKind::CoreRoughing) && !tree_.IsDense())
    FragsOfLevels(tree_.AllAfterKeys(EntityList(false, {Facts(p).level})), out);
}

// Returns c itself when it is free. Otherwise it returns a free frag among everything c waits for,
// directly or not.
CEntityKey FragOrderer::ResolveBlocked(CEntityKey c) {
  if (!IsBlocked(c, false)) return c;
  EntityList prerequisites(true);
  // By levels and without the prerequisite stack the nearest free prerequisite comes from the cluster index,
  // which meets the whole levels above without listing them.
  const bool indexed = !plainScans_ && levels_.HasLevels() && !order_.linkORUsePrerequisiteStack;
  int levelsFrom = -1;
  PrerequisiteClosure(c, prerequisites, indexed ? &levelsFrom : nullptr);
  if (indexed) {
    const int levelCount = static_cast<int>(levels_.levels.size());
    bool open = false;
    // The counts per level tell whether anything is left to cut without listing the levels. The
    // explicit prerequisites are looked at only if no level has a waiting frag.
    for (int l = std::max(levelsFrom, 0); levelsFrom >= 0 && l < levelCount && !open; ++l)
      open = aliveInLevel_[static_cast<std::size_t>(l)] > 0;
    for (CEntityKey f : prerequisites)
      if (!open && !IsEmitted(f)) open = true;
    if (open) {
      auto isPrerequisite = [&](CEntityKey k) {
        return (levelsFrom >= 0 && levels_.LevelOf(k) >= levelsFrom) || prerequisites.Contains(k);
      };
      const CVector3d from = EndPointOf(c);
      // The index asks IsBlocked only for frags that would improve the answer, which keeps the
      // costly test rare. No result means that every waiting prerequisite is itself blocked.
      const CEntityKey choice = clusterIndex_->Nearest(
          from, [&](CEntityKey k) { return ApproachDistance(from, k); },
          [&](CEntityKey k) { return !IsBlocked(k, false); }, isPrerequisite);
      if (!choice.IsNull()) return choice;
      return ForbiddenFrag(c);
    }
    // Every prerequisite cut already: list them all as the plain path does.
    if (levelsFrom >= 0)
      for (int l = levelsFrom; l < levelCount; ++l) AddKeys(prerequisites, levels_.levels[static_cast<std::size_t>(l)]);
  }
  EntityList open = NotEmitted(prerequisites);
  // With nothing left to cut, the emitted prerequisites stand in, and the choice below may then
  // come back null.
  if (open.IsEmpty()) open = prerequisites;
  EntityList free(true);
  for (CEntityKey f : open)
    if (!IsBlocked(f, false)) free.Append(f);
  if (free.IsEmpty()) return ForbiddenFrag(c);
  if (order_.linkORUsePrerequisiteStack) {
    // Key and group are pushed together and must stay paired. The group holds c as well as its
    // prerequisites.
    prerequisiteKeys_.push_back(c);
    EntityList group = prerequisites;
    group.InsertSorted(c);
    prerequisiteGroups_.push_back(std::move(group));
  }
  double best = -1.0;
  CEntityKey choice;
  // Both measure from the end of c, but with levels the nearest free frag is wanted and without
  // them the farthest.
  if (levels_.HasLevels())
    NearestFromEnd(c, free, best, choice);
  else
    Farthest(EndPointOf(c), free, best, choice);
  // Every free prerequisite cut already: the choice stands.
  return choice.IsNull() ? c : choice;
}

CEntityKey FragOrderer::ForbiddenFrag(CEntityKey c) {
  CLogFilePtr(kErrorLine, database_).AppendText(u"Output forbidden frag!!");
  const CVector3d s = StartPointOf(c);
  CLogFilePtr(kErrorLine, database_).AppendDouble(s.x).AppendDouble(s.y).AppendDouble(s.z);
  // Called only for its log lines; the answer is already known.
  IsBlocked(c, true);
  return c;
}
