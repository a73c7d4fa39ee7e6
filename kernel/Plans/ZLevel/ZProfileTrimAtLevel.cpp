// Storing a level's offset profiles as toolpaths: undercuts against the level above removed, trimmed to the
// surfaces when that is done level by level, split into one toolpath per connected outline group, registered
// as outputs and linked to the toolpath of the level above that encloses each of them.

#include "Plans/ZLevel/ZProfileTrimAtLevel.h"

#include <algorithm>
#include <numeric>

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/CutterQueries/ToolBoxSignedDistance.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Passes/UndercutTrim.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kOutlineTag = 30;
constexpr std::int32_t kIslandTag = 31;
constexpr float kUndercutMinLength = 0.0003f;

bool IsProfileTag(std::int32_t tag) { return tag == kOutlineTag || tag == kIslandTag; }

// The cursors are built on the polylines' own views, so the list has to outlive them. Polylines
// with any other tag, such as the passes, are left out, while an outline that was emptied but kept
// its tag still gets a cursor.
std::vector<CGridCCursor> ProfileCursors(const std::vector<WorkGridC>& polylines) {
  std::vector<CGridCCursor> cursors;
  for (const WorkGridC& p : polylines)
    if (IsProfileTag(p.tag)) cursors.emplace_back(p.View());
  return cursors;
}

// A positive result means inside: StoreGroupedToolpaths tests it against zero, and
// FindParentProfile compares it between records to find the deepest enclosure. Passes in the list
// do not influence the distance.
double SignedDistanceToOutlines(const CVector2f& point, const CMsArrayView& store,
                                const std::vector<WorkGridC>& polylines) {
  std::vector<CGridCCursor> cursors = ProfileCursors(polylines);
  return SignedDistanceToProfiles(point, store, cursors);
}

// False for an empty polyline or an index beyond the store, with the point left as it was. Callers
// then treat the polyline as lying inside nothing.
bool FirstPoint(const CMsArrayView& store, const WorkGridC& polyline, CVector2f& point) {
  if (polyline.count == 0) return false;
  CGridCCursor cursor(polyline.View());
  const int index = GridVal::Index(cursor.GetVertex(0));
  if (index >= store.Count()) return false;
  const CVector3f p = store.Get(index);
  point = {p.x, p.y};
  return true;
}

// Frags of a stored toolpath into the list: over the pieces when the profile was trimmed to the surfaces, else
// over every sub-path. Either way the frags run reversed.
void CreateStoredFrags(CEntityDatabase* database, const CEntityKey& key, EntityList& frags, bool trimmed,
                       const std::vector<std::vector<PositionSpan>>& pieces) {
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, key, true);
  if (trimmed)
    CreateFragsFromPieces(*toolpath.get(), frags, pieces, true);
  else
    CreateFrags(*toolpath.get(), frags, true, true);
}

// Registers a stored toolpath as an output with its two open pairs named by its own number, which the links
// to it name too: numbers skipped by profiles that stored nothing must not shift them.
void AddNumberedPass(EvaMachiningBasePlan& plan, const CEntityKey& key) {
  plan.outputPasses.Add(key);
  if (!plan.fragAdjacency.get()) return;
  // The number is read in a scope of its own, so the toolpath is released before the adjacency
  // pairs are added. The key may belong to any group, so its number cannot be derived from its
  // place in the output list.
  std::int32_t number = -1;
  {
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(plan.GetDatabase(), key, true);
    number = toolpath->toolpathValue;
  }
  plan.fragAdjacency->AddPair(number, -1);
  plan.fragAdjacency->AddPair(-1, number);
}

}  // namespace

// A union-find over the polylines: each starts as its own root, and containment merges the roots.
// With island 1 inside outline 0, outline 2 inside island 1 and outline 3 apart, the result is {0,
// 1, 2} and {3}. Groups come in the order of their lowest member and list their members ascending.
// A polyline not kept is in no group; a kept one without points forms its own.
std::vector<std::vector<int>> GroupConnectedPolylines(const CMsArrayView& store,
                                                      const std::vector<WorkGridC>& polylines,
                                                      const std::vector<bool>& kept) {
  const int n = static_cast<int>(polylines.size());
  std::vector<int> parent(static_cast<std::size_t>(n));
  std::iota(parent.begin(), parent.end(), 0);
  // Finds the representative of a set and, on the way, points each visited entry at its
  // grandparent, so chains stay short over the pairwise tests.
  const auto root = [&](int i) {
    while (parent[static_cast<std::size_t>(i)] != i) i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
    return i;
  };
  // A polyline joins the one whose inside its first point lies in: islands their outline, nested outlines theirs.
  for (int i = 0; i < n; ++i) {
    CVector2f p;
    if (!kept[static_cast<std::size_t>(i)] || !FirstPoint(store, polylines[static_cast<std::size_t>(i)], p)) continue;
    for (int j = 0; j < n; ++j) {
      if (j == i || !kept[static_cast<std::size_t>(j)]) continue;
      CGridCCursor other(polylines[static_cast<std::size_t>(j)].View());
      // Only the cursor is retagged, not the polyline. An island is thus measured as an outline,
      // and a positive distance means inside its ring for both tags.
      other.tag = kOutlineTag;
      // Roots are joined, not the two polylines themselves. Setting the parent of i directly would
      // cut it off from polylines it was already grouped with.
      if (SignedDistanceToProfiles(p, store, std::span<CGridCCursor>(&other, 1)) > 0.0) parent[static_cast<std::size_t>(root(i))] = root(j);
    }
  }
  std::vector<std::vector<int>> groups;
  std::vector<int> groupOf(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    if (!kept[static_cast<std::size_t>(i)]) continue;
    // The reference points into groupOf, whose size is fixed, and not into groups, so it stays
    // valid when a group is appended below. The group number is kept at the root, which makes all
    // members of a set find the same one.
    int& g = groupOf[static_cast<std::size_t>(root(i))];
    if (g < 0) {
      g = static_cast<int>(groups.size());
      groups.emplace_back();
    }
    groups[static_cast<std::size_t>(g)].push_back(i);
  }
  return groups;
}

// Each polyline gets its own copies of its points, even where two source polylines share one. An
// empty polyline yields an empty copy with the same tag, so positions in the appended list keep
// matching the source list. Points already in the target are untouched.
void RebasePolylines(WorkMsArray& target, std::vector<WorkGridC>& targetPolylines, const CMsArrayView& source,
                     const std::vector<WorkGridC>& sourcePolylines) {
  for (const WorkGridC& polyline : sourcePolylines) {
    CGridCCursor cursor(polyline.View());
    WorkGridC copy(polyline.tag);
    const int count = cursor.Count();
    // The last word of a closed polyline names its first point again and must not add a point. A
    // closed square has five words and four points: appended to a store of 10 points, it takes
    // indices 10 to 13 and its fifth word names 10 again.
    const int last = polyline.closed && count > 1 ? count - 1 : count;
    int first = -1;
    for (int i = 0; i < last; ++i) {
      const CGridVal w = cursor.GetVertex(i);
      target.Append(source.Get(GridVal::Index(w)));
      const int index = target.Count() - 1;
      if (first < 0) first = index;
      // The flags carry the kind of the vertex, such as an arc centre, and are kept; only the
      // index part is replaced by the place in the target store.
      copy.Append(GridVal::Flags(w) | static_cast<CGridVal>(index));
    }
    if (last < count) {
      copy.Append(GridVal::Flags(cursor.GetVertex(count - 1)) | static_cast<CGridVal>(first));
      copy.closed = true;
    }
    targetPolylines.push_back(std::move(copy));
  }
}

// Works on the second geometry, so the caller must have filled it: TrimProfileToSurfaces copies
// the first geometry there when nothing was trimmed against the level above. Without an outline no
// toolpath is stored, the list is empty and the counter stays. A single outline skips the
// grouping, since everything belongs to it.
EntityList StoreGroupedToolpaths(ZPocketResult& record, CEntityDatabase* database, std::int32_t& counter,
                                 bool clearance, bool trimmed) {
  EntityList out;
  const std::vector<WorkGridC>& second = record.secondGeometryCodes;
  const CMsArrayView store = record.secondGeometry.View();
  int groupCount = static_cast<int>(std::count_if(second.begin(), second.end(),
                                                  [](const WorkGridC& p) { return p.tag == kOutlineTag; }));
  std::vector<std::vector<int>> groups;
  if (groupCount > 1) {
    std::vector<bool> kept(second.size());
    for (std::size_t i = 0; i < second.size(); ++i) kept[i] = IsProfileTag(second[i].tag);
    groups = GroupConnectedPolylines(store, second, kept);
    groupCount = static_cast<int>(groups.size());
  }
  for (int g = 0; g < groupCount; ++g) {
    std::vector<WorkGridC> chosen;
    if (groupCount == 1) {
      // With one group the whole record is stored, passes included, without testing whether they
      // lie inside the outline.
      chosen = second;
    } else {
      chosen.reserve(second.size());
      // Each group gets a list of full length in which foreign polylines are empty but keep their
      // tags. Indices therefore mean the same polyline in every group, which the nesting pairs and
      // the surface pieces rely on. Without clearance the passes stay empty here.
      for (const WorkGridC& p : second) chosen.emplace_back(p.tag);
      for (const int i : groups[static_cast<std::size_t>(g)]) chosen[static_cast<std::size_t>(i)] = second[static_cast<std::size_t>(i)];
      if (clearance) {
        // The passes inside any outline of the record go with every group.
        for (std::size_t i = 0; i < second.size(); ++i) {
          CVector2f start;
          if (IsProfileTag(second[i].tag) || !FirstPoint(store, second[i], start)) continue;
          // The test runs against all outlines of the record and not just those of this group, so
          // a pass inside group 1 is also stored with group 0.
          if (SignedDistanceToOutlines(start, store, second) > 0.0) chosen[i] = second[i];
        }
      }
    }
    if (trimmed) {
      std::vector<std::pair<std::int32_t, std::int32_t>> renumbered;
      const auto mapped = [&](std::int32_t first) {
        for (const auto& [a, b] : record.reserved)
          if (a == first) return b;
        return -1;
      };
      for (const auto& [a, b] : record.nesting) {
        const std::int32_t ma = mapped(a), mb = mapped(b);
        if (ma >= 0 && mb >= 0) renumbered.emplace_back(ma, mb);
      }
      record.nesting = std::move(renumbered);
    }
    // The region codes index the first geometry's store. They fit the store passed here only while
    // the second geometry is a plain copy of the first; after trimming they go into the separate
    // region toolpath below.
    const std::vector<WorkGridC> regions = trimmed ? std::vector<WorkGridC>() : record.secondCodes;
    const CEntityKey key = record.StoreToolpath(database, counter, store, chosen, regions, record.nesting, clearance);
    if (clearance && trimmed && !key.IsNull()) {
      // The region toolpath combines passes and region polylines of the first geometry in one new
      // store. The plane is copied first because the appended points have to be read in the same
      // plane as those of the record. It is stored under the same counter value as the toolpath it
      // belongs to, since the counter advances only at the end of the round.
      WorkMsArray regionStore;
      regionStore.planar = record.geometry.planar;
      regionStore.dirX = record.geometry.dirX;
      regionStore.dirY = record.geometry.dirY;
      regionStore.offset = record.geometry.offset;
      std::vector<WorkGridC> passes, regionPolylines;
      RebasePolylines(regionStore, passes, record.geometry.View(), record.codes);
      RebasePolylines(regionStore, regionPolylines, record.geometry.View(), record.secondCodes);
      const CEntityKey region =
          record.StoreToolpath(database, counter, regionStore.View(), passes, regionPolylines, {}, clearance);
      {
        CEntityHolderW<CTessToolpathHorizontalArea> stored(database, key, true);
        stored->regionKey = region;
      }
      if (!region.IsNull()) database->MarkEntityChanged(region);
    }
    if (!key.IsNull()) database->MarkEntityChanged(key);
    // The counter and the list advance for a null key as well, so the keys stay aligned with the
    // groups and the toolpath numbers can have gaps.
    ++counter;
    out.Add(key);
  }
  return out;
}

// Measures the record's peak point against the outlines of each carried record and takes the
// largest signed distance. Distances of -2, 1.5 and 0.4 give index 1. A point outside all of them
// still gets the nearest one: -3 and -1 also give 1. The result is -1 only when nothing is
// carried, and a tie keeps the earlier record.
int EvaZProfilePlan::FindParentProfile(int pocket, int record) {
  const WeaveStackEntry& entry = *stack.currentLevel;
  const ZPocketResult& r = entry.pocketResults.at(static_cast<std::size_t>(pocket)).at(static_cast<std::size_t>(record));
  const CVector2f point(r.peakX, r.peakY);
  int best = -1;
  double bestDistance = 0.0;
  for (std::size_t i = 0; i < entry.results.size(); ++i) {
    const ZPocketResult& carried = entry.results[i];
    const double d = SignedDistanceToOutlines(point, carried.geometry.View(), carried.codes);
    if (best < 0 || d > bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

// Trims the polylines of the second geometry, or of the first when nothing was cut against the
// level above, and leaves the second geometry ready for storing in both cases. Passes without a
// remaining piece are emptied in both geometries, so that the region toolpath loses them too.
void EvaZProfilePlan::TrimProfileToSurfaces(ZPocketResult& record, bool second,
                                            std::vector<std::vector<PositionSpan>>& pieces, CProgressScope& progress) {
  std::vector<WorkGridC>& source = second ? record.secondGeometryCodes : record.codes;
  const WorkMsArray& store = second ? record.secondGeometry : record.geometry;
  if (surfaceTrimmer.TrimsPerLevel()) {
    CProgressScope prepare = CProgressScope::ConstructStage(progress, MessageId::DunnoStage, 0.1f);
    surfaceTrimmer.PrepareZLevel(store.offset, prepare);
  }
  std::vector<std::vector<PositionSpan>> trimmed;
  {
    CProgressScope trim = CProgressScope::ConstructStage(progress, MessageId::TrimBySurfacesStage, 0.1f);
    std::vector<CGridCView> views;
    for (const WorkGridC& p : source) views.push_back(p.View());
    trimmed = surfaceTrimmer.TrimProfiles(store.View(), views, trim);
  }
  // The pieces are looked up by polyline index, so there must be one entry per polyline even if
  // the trimmer returned fewer.
  trimmed.resize(source.size());
  pieces.insert(pieces.end(), trimmed.begin(), trimmed.end());
  if (!second) {
    // The copy has to precede the loop below, which empties entries of the second geometry by the
    // index of the source.
    record.secondGeometry = record.geometry;
    record.secondGeometryCodes = record.codes;
  }
  // A pass with no piece left is replaced by an empty polyline of the same tag and not erased,
  // because erasing would shift the indices in the pieces, the nesting and the map. Outlines and
  // islands stay even without a piece, since the grouping needs them.
  for (std::size_t i = source.size(); i-- > 0;) {
    if (!trimmed[i].empty() || IsProfileTag(source[i].tag)) continue;
    record.secondGeometryCodes.at(i) = WorkGridC(record.secondGeometryCodes[i].tag);
    // The first-geometry polyline it came from; a trimmed polyline the map does not name has none.
    std::int32_t match = static_cast<std::int32_t>(i);
    if (second) {
      // The map holds pairs of first and trimmed index. With the pair (4, 2), an emptied trimmed
      // polyline 2 also empties polyline 4 of the first geometry and, in clearance mode, region
      // polyline 4.
      const auto it = std::find_if(record.reserved.begin(), record.reserved.end(),
                                   [&](const auto& pair) { return pair.second == static_cast<std::int32_t>(i); });
      if (it == record.reserved.end()) continue;
      match = it->first;
    }
    if (match < 0 || static_cast<std::size_t>(match) >= record.codes.size()) continue;
    record.codes[static_cast<std::size_t>(match)] = WorkGridC(record.codes[static_cast<std::size_t>(match)].tag);
    if (clearance && static_cast<std::size_t>(match) < record.secondCodes.size())
      record.secondCodes[static_cast<std::size_t>(match)] = WorkGridC(record.secondCodes[static_cast<std::size_t>(match)].tag);
  }
}

// Gathers pairs of stored toolpath and parent for each record of the pockets that did not fail,
// then registers and links them. Mode 1 stores nothing and takes the key the record already has.
// Otherwise the record is trimmed against the carried toolpaths when there are any and undercuts
// are to be removed, or else stored as it is with the parent found by its peak point.
void EvaZProfilePlan::TrimAtAdjacentLevel(int mode, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const bool simultaneous =
      ReadBool(ParameterId::EnableTrimToSurfaces) && ReadBool(ParameterId::TrimToSurfaceSimultanious);
  WeaveStackEntry& entry = *stack.currentLevel;
  EntityList all;
  const int pocketCount = static_cast<int>(entry.pocketResults.size());
  for (int n = 0; n < pocketCount; ++n) {
    // The failure list may be shorter than the list of pockets; a pocket without an entry counts
    // as not failed.
    const bool failed = static_cast<std::size_t>(n) < entry.pocketFailed.size() && entry.pocketFailed[static_cast<std::size_t>(n)];
    std::vector<ZPocketResult>& records = entry.pocketResults[static_cast<std::size_t>(n)];
    for (int q = 0; !failed && q < static_cast<int>(records.size()); ++q) {
      ZPocketResult& record = records[static_cast<std::size_t>(q)];
      std::vector<std::pair<CEntityKey, CEntityKey>> pairs;
      if (mode == 1) {
        pairs.emplace_back(record.status, CEntityKey());
      } else if (!entry.results.empty() && ReadBool(ParameterId::ProfileRemoveUndercuts)) {
        StoreTrimmedAgainstCarried(record, simultaneous, pairs, progress);
      } else {
        std::vector<std::vector<PositionSpan>> pieces;
        if (simultaneous) {
          {
            CProgressScope dunno = CProgressScope::ConstructStage(progress, MessageId::DunnoStage, 0.1f);
            TrimProfileToSurfaces(record, false, pieces, dunno);
          }
          const EntityList keys = StoreGroupedToolpaths(record, database, trimCounter, clearance, false);
          record.status = keys.IsEmpty() ? 0 : keys[0].Value();
        } else {
          record.status = record.StoreNumberedToolpath(database, trimCounter, clearance).Value();
        }
        if (record.status != 0) CreateStoredFrags(database, record.status, record.keys1, simultaneous, pieces);
        record.keys3.Merge(record.keys1);
        // This list is what StoreTrimmedAgainstCarried walks on carried records. A null key may be
        // added, as that walk skips it.
        record.keys2.Add(record.status);
        const int parent = FindParentProfile(n, q);
        pairs.emplace_back(record.status, parent < 0 ? CEntityKey() : CEntityKey(entry.results[static_cast<std::size_t>(parent)].status));
      }
      all.Merge(record.keys3);
      // The pair is taken by value, so the parent looked up for mode 1 below changes only this
      // local copy. Null keys end here, before an output or a precedence could name them.
      for (auto [key, parent] : pairs) {
        if (key.IsNull()) continue;
        AddNumberedPass(*this, key);
        if (mode == 1) {
          const int p = FindParentProfile(n, q);
          parent = p < 0 ? CEntityKey() : CEntityKey(entry.results[static_cast<std::size_t>(p)].status);
        }
        if (!parent.IsNull()) AddPassPrecedence(parent, key);
      }
    }
    progress.SetProgress(static_cast<float>(n + 1) / static_cast<float>(pocketCount));
  }
  // Runs once, after all pockets, on the frags collected from every record handled above.
  TrimPassesToBoundaries(all, progress);
}

// Each toolpath linked to a carried record gets its own round: the first geometry is trimmed
// against it, stored, and paired with it as parent. The second geometry and the index map are
// overwritten per round, so storing and frag creation must finish within it. A round whose outcome
// is not Trimmed still stores its result and is the last.
void EvaZProfilePlan::StoreTrimmedAgainstCarried(ZPocketResult& record, bool simultaneous,
                                                 std::vector<std::pair<CEntityKey, CEntityKey>>& pairs,
                                                 CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const WeaveStackEntry& entry = *stack.currentLevel;
  EntityList gathered;
  bool ok = true;
  for (std::size_t x = 0; ok && x < entry.results.size(); ++x) {
    const EntityList& linked = entry.results[x].keys2;
    for (int l = 0; ok && l < linked.GetCount(); ++l) {
      const CEntityKey above = linked[l];
      if (above.IsNull()) continue;
      UndercutTrimContext context;
      context.log = database;
      context.maxUndercut = ReadReal(ParameterId::ProfileMaxUndercut);
      context.duplicateDistance = kUndercutMinLength;
      // The trimmer writes in its result store's form: the plane of the record's own store.
      MsArray trimmedStore;
      trimmedStore.planar = record.geometry.planar;
      trimmedStore.dirX = record.geometry.dirX;
      trimmedStore.dirY = record.geometry.dirY;
      trimmedStore.offset = record.geometry.offset;
      std::vector<GridC> trimmedPolylines;
      std::vector<std::pair<int, int>> map;
      UndercutTrimOutcome outcome;
      {
        // The reference views point into the polylines of the toolpath above, so the trimming has
        // to run while that toolpath is held.
        const CTypedDtbObjectPtrR<CTessToolpath> upper(database, above, true);
        std::vector<CGridCView> passes, reference;
        for (const WorkGridC& p : record.codes) passes.push_back(p.View());
        for (const GridC& p : upper->polylines) reference.push_back(p.View());
        outcome = TrimWaterlinePassUndercuts(context, record.geometry.View(), passes, upper->points.View(), reference,
                                             trimmedStore, trimmedPolylines, clearance, map);
      }
      // The second geometry starts empty in the first one's plane.
      record.secondGeometry = WorkMsArray();
      record.secondGeometry.planar = record.geometry.planar;
      record.secondGeometry.dirX = record.geometry.dirX;
      record.secondGeometry.dirY = record.geometry.dirY;
      record.secondGeometry.offset = record.geometry.offset;
      record.secondGeometry.values.assign(trimmedStore.values.begin(), trimmedStore.values.end());
      record.secondGeometryCodes.clear();
      for (const GridC& p : trimmedPolylines) record.secondGeometryCodes.emplace_back(p.View());
      record.reserved.assign(map.begin(), map.end());
      const bool trimmed = outcome == UndercutTrimOutcome::Trimmed;
      ok = trimmed;
      std::vector<std::vector<PositionSpan>> pieces;
      EntityList stored;
      if (trimmed || simultaneous) {
        if (simultaneous) {
          CProgressScope dunno = CProgressScope::ConstructStage(progress, MessageId::DunnoStage, 0.1f);
          // The outcome selects the geometry: the trimmed one if there is one, else the first,
          // which then replaces the second before it is stored.
          TrimProfileToSurfaces(record, trimmed, pieces, dunno);
        }
        stored = StoreGroupedToolpaths(record, database, trimCounter, clearance, trimmed);
      } else {
        stored.Add(record.StoreNumberedToolpath(database, trimCounter, clearance));
      }
      EntityList frags;
      for (int k = 0; k < stored.GetCount(); ++k)
        if (!stored[k].IsNull()) CreateStoredFrags(database, stored[k], frags, simultaneous, pieces);
      if (!stored.IsEmpty()) gathered.Merge(frags);
      // Null keys are paired too; the caller drops them when it registers the outputs.
      for (int k = 0; k < stored.GetCount(); ++k) pairs.emplace_back(stored[k], above);
    }
  }
  record.keys3.Merge(gathered);
  // Nothing to trim against leaves no pair. The blank one gives the record a null entry in its key
  // list, and the caller skips it.
  if (pairs.empty()) pairs.emplace_back(CEntityKey(), CEntityKey());
  for (const auto& pair : pairs) record.keys2.Add(pair.first);
}
