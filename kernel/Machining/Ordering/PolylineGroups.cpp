#include "Machining/Ordering/PolylineGroups.h"

#include <algorithm>

namespace {

struct PolylineGroupRecord {
  int rep = 0;
  std::vector<int> partners;
  std::vector<int> absorbed;
  std::vector<int> members;
  std::vector<CEntityKey> frags;
  int open = -1;
  int parent = -1;
};

}  // namespace

bool SortedIntersects(const std::vector<int>& a, const std::vector<int>& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) return true;
    if (a[i] < b[j])
      ++i;
    else
      ++j;
  }
  return false;
}

void SortedMergeInto(std::vector<int>& dst, std::vector<int>& src) {
  std::size_t position = 0;
  for (int x : src) {
    while (position < dst.size() && dst[position] < x) ++position;
    if (position == dst.size()) {
      dst.push_back(x);
    } else if (dst[position] == x) {
      continue;
    } else {
      dst.insert(dst.begin() + static_cast<std::ptrdiff_t>(position), x);
    }
    ++position;
  }
  src.clear();
}

void SortedInsertUnique(std::vector<int>& v, int x) {
  const auto it = std::lower_bound(v.begin(), v.end(), x);
  if (it == v.end() || *it != x) v.insert(it, x);
}

void SortedErase(std::vector<int>& v, int x) {
  const auto it = std::lower_bound(v.begin(), v.end(), x);
  if (it != v.end() && *it == x) v.erase(it);
}

std::vector<std::vector<CEntityKey>> BuildPolylineGroups(int polylineCount,
                                                         const std::vector<std::pair<std::int32_t, std::int32_t>>& pairs,
                                                         const std::vector<PolylineGroupFrag>& frags) {
  const int n = std::max(0, polylineCount);
  std::vector<PolylineGroupRecord> r(static_cast<std::size_t>(n));
  auto in = [n](int i) { return i >= 0 && i < n; };
  auto at = [&r](int i) -> PolylineGroupRecord& { return r[static_cast<std::size_t>(i)]; };
  for (const auto& [p, q] : pairs)
    if (in(p) && in(q)) at(p).partners.push_back(q);
  for (int i = 0; i < n; ++i) {
    std::sort(at(i).partners.begin(), at(i).partners.end());
    at(i).rep = i;
    at(i).members = {i};
  }
  for (const PolylineGroupFrag& f : frags) {
    if (!in(f.polylineIndex)) continue;
    at(f.polylineIndex).frags.push_back(f.key);
    at(f.polylineIndex).open = f.closed ? 0 : 1;
  }
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      if (at(j).rep != j || !SortedIntersects(at(j).partners, at(i).partners)) continue;
      SortedMergeInto(at(j).partners, at(i).partners);
      SortedMergeInto(at(j).members, at(i).members);
      at(i).rep = j;
      break;
    }
  }
  for (int j = 0; j < n; ++j)
    if (at(j).rep == j)
      for (int q : at(j).partners) at(q).parent = j;
  for (int j = 0; j < n; ++j) {
    if (at(j).open == 0 || at(j).parent == -1) continue;
    const int p = at(j).parent, d = at(j).rep;
    for (int m : at(p).members) at(m).rep = d;
    for (int q : at(p).partners)
      if (q != j) at(q).parent = d;
    // A group pulled into itself keeps its lists.
    if (p != d) {
      SortedMergeInto(at(d).members, at(p).members);
      SortedMergeInto(at(d).partners, at(p).partners);
    }
    SortedErase(at(d).members, j);
    SortedErase(at(d).partners, j);
    if (p != d) SortedMergeInto(at(d).absorbed, at(p).absorbed);
    SortedInsertUnique(at(d).absorbed, j);
    at(j).parent = d;
  }
  std::vector<std::vector<CEntityKey>> groups;
  for (int j = 0; j < n; ++j) {
    if (at(j).rep != j) continue;
    std::vector<CEntityKey> keys;
    for (const std::vector<int>* list : {&at(j).members, &at(j).partners, &at(j).absorbed})
      for (int k : *list) keys.insert(keys.end(), at(k).frags.begin(), at(k).frags.end());
    std::sort(keys.begin(), keys.end());
    groups.push_back(std::move(keys));
  }
  return groups;
}
