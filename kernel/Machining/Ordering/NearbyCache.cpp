// The nearby caches: for every source toolpath, which of its frags lie near each one, worked out once at
// set-up so that the same-level neighbour query needs no closeness tests. Area toolpaths compare frags only
// within their polyline groups.

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Machining/Ordering/FragOrderIndex.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Machining/Ordering/PolylineGroups.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

// Reduces each frag to its key, subpath index and closed flag, and leaves the grouping to the free
// function of the same name.
std::vector<EntityList> FragOrderer::BuildPolylineGroups(CEntityKey toolpathKey, const EntityList& frags) const {
  const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> toolpath(database_, toolpathKey, true);
  std::vector<PolylineGroupFrag> pieces;
  pieces.reserve(static_cast<std::size_t>(frags.GetCount()));
  for (CEntityKey f : frags) {
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(database_, f, true);
    pieces.push_back({f, frag->GetSubpathIndex(), frag->closed});
  }
  // The leading :: is needed, as the plain name would find this member function.
  const auto groups = ::BuildPolylineGroups(static_cast<int>(toolpath->polylines.size()), toolpath->subpathPairs, pieces);
  std::vector<EntityList> out;
  out.reserve(groups.size());
  for (const auto& g : groups) {
    EntityList list(false);
    list.MutableElements() = g;
    out.push_back(std::move(list));
  }
  return out;
}

// Takes one source toolpath at a time: forms its groups, tests pairs inside each group, then
// enters every near pair in the lists of both frags. Frags of different toolpaths are not
// compared.
void FragOrderer::MakeMapNearbyCaches(CProgressScope& progress) {
  const std::size_t sources = sourceFrags_.size();
  float done = 0.0f;
  const double d = order_.linkORSameLevelOverlap;
  const bool inXY = order_.linkORMeasureInUV;
  if (!plainScans_) nearbySwept_ = true;
  int groupId = 0;
  for (const auto& [toolpath, frags] : sourceFrags_) {
    EntityList s(true);
    s.Assign(frags);
    std::vector<EntityList> groups;
    const std::int32_t type = database_->GetEntityTypeNumber(toolpath);
    if (type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea || type == ToolpathType::CoreRoughing)
      groups = BuildPolylineGroups(toolpath, s);
    else
      groups.push_back(s);

    std::vector<std::pair<CEntityKey, CEntityKey>> near;
    for (const EntityList& g : groups) {
      const int size = g.GetCount();
      for (CEntityKey k : g) {
        auto& ids = nearbyGroupsOf_[k];
        // Group ids run on across the toolpaths, so looking at the last id is enough to keep a key
        // repeated within a group from getting the id twice.
        if (ids.empty() || ids.back() != groupId) ids.push_back(groupId);
      }
      ++groupId;
      if (size < 2) continue;
      auto test = [&](int i, int j) {
        if (AreClose(g[i], g[j], d, inXY, order_.linkORAccurateClosestPair, false)) near.emplace_back(g[i], g[j]);
      };
      if (plainScans_) {
        for (int i = 1; i < size; ++i)
          for (int j = 0; j < i; ++j) test(i, j);
        continue;
      }
      // Only pairs whose boxes come within the distance can be near; the others are never tested.
      std::vector<FragNearestIndex::Item> items;
      items.reserve(static_cast<std::size_t>(size));
      // The item key is the position in the group, not the frag's own key, so the query hands back
      // positions.
      for (int i = 0; i < size; ++i) items.push_back({CEntityKey(i), FragIndexBox::OfBox(Facts(g[i]).box)});
      const FragNearestIndex index(items);
      std::vector<int> partners;
      for (int i = 1; i < size; ++i) {
        partners.clear();
        index.Within(items[static_cast<std::size_t>(i)].box, d * d, inXY, [&](CEntityKey j) {
          // Keeping only positions below i leaves out the frag itself and takes each pair once.
          if (j.Value() < i) partners.push_back(j.Value());
        });
        // Puts the tests in the same order as the plain scan.
        std::sort(partners.begin(), partners.end());
        statistics_.sweptPairs += static_cast<std::int64_t>(partners.size());
        for (int j : partners) test(i, j);
      }
    }

    std::vector<EntityList>& lists = nearbyCacheMap_[toolpath];
    const int m = s.GetCount();
    lists.resize(static_cast<std::size_t>(m), EntityList(false));
    // Each list begins with the frag itself, even when nothing lies near it.
    for (int k = 0; k < m; ++k) lists[static_cast<std::size_t>(k)].Add(s[k]);
    std::sort(near.begin(), near.end());
    std::size_t at = 0;
    for (int k = 0; k < m; ++k) {
      // Needs s in ascending key order like the sorted pairs, or the cursor stops at a pair whose
      // first key has gone by. For keys 10, 20 and 30, all near each other, the pairs (20,10),
      // (30,10), (30,20) give 20 its 10, and 30 its 10 and 20. The swap happens behind the cursor,
      // so the unread pairs stay sorted.
      while (at < near.size() && near[at].first == s[k]) {
        lists[static_cast<std::size_t>(k)].Add(near[at].second);
        std::swap(near[at].first, near[at].second);
        ++at;
      }
    }
    // Serves the other side of each pair: (10,20), (10,30), (20,30) now give 10 its 20 and 30, and
    // 20 its 30.
    std::sort(near.begin(), near.end());
    at = 0;
    for (int k = 0; k < m; ++k)
      for (; at < near.size() && near[at].first == s[k]; ++at) lists[static_cast<std::size_t>(k)].Add(near[at].second);
    done += 1.0f;
    progress.SetProgress(done / static_cast<float>(sources));
  }
  nearbyReady_ = true;
  // The caches are complete: each cluster frag's list is looked up once here instead of at every query.
  std::vector<const EntityList*> lists;
  lists.reserve(static_cast<std::size_t>(clusterFrags_.GetCount()));
  // Entry k belongs to the k-th frag of clusterFrags_, so that list must keep its order while the
  // entries are in use.
  for (CEntityKey k : clusterFrags_) lists.push_back(NearbyListOf(k));
  nearbyOf_ = std::move(lists);
}
